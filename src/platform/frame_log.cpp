#include "platform/frame_log.h"

#include <cinttypes>
#include <cstdio>

namespace {
FILE* log_file = nullptr;

// Milliseconds with up to three decimals and no trailing zeros: 14.268, 2, 1000.5
void PrintMs(int64_t time_us) {
  int64_t whole = time_us / 1000;
  int64_t frac = time_us % 1000;
  if (frac < 0) frac = -frac;
  std::fprintf(log_file, "%" PRId64, whole);
  if (frac != 0) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03" PRId64, frac);
    int len = 3;
    while (len > 0 && digits[len - 1] == '0') --len;
    std::fprintf(log_file, ".%.*s", len, digits);
  }
}
}  // namespace

bool FrameLogOpen(const std::string& host_path) {
  FrameLogClose();
  log_file = std::fopen(host_path.c_str(), "w");
  // Line by line, so a run ended by a signal leaves every line it wrote.
  if (log_file != nullptr) std::setvbuf(log_file, nullptr, _IOLBF, 0);
  return log_file != nullptr;
}

void FrameLogClose() {
  if (log_file != nullptr) std::fclose(log_file);
  log_file = nullptr;
}

void FrameLogFrame(int64_t time_us, uint16_t start_address, uint8_t preset_row_scan,
                   bool dac_changed) {
  if (log_file == nullptr) return;
  std::fputs("{\"t_ms\": ", log_file);
  PrintMs(time_us);
  std::fprintf(log_file, ", \"start_address\": %u, \"preset_row_scan\": %u, \"dac_changed\": %s}\n",
               start_address, preset_row_scan, dac_changed ? "true" : "false");
}

void FrameLogTone(int64_t start_us, uint32_t frequency_hz, int64_t duration_us) {
  if (log_file == nullptr) return;
  std::fputs("{\"t_ms\": ", log_file);
  PrintMs(start_us);
  std::fprintf(log_file, ", \"tone_hz\": %u, \"tone_ms\": ", frequency_hz);
  PrintMs(duration_us);
  std::fputs("}\n", log_file);
}
