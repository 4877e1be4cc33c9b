// The frame log for automation: one JSON line per presented frame, and one per tone.
#pragma once

#include <cstdint>
#include <string>

bool FrameLogOpen(const std::string& host_path);
void FrameLogClose();
void FrameLogFrame(int64_t time_us, uint16_t start_address, uint8_t preset_row_scan,
                   bool dac_changed);
void FrameLogTone(int64_t start_us, uint32_t frequency_hz, int64_t duration_us);
