#include "frontend/frame_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "frontend/cell_view.h"
#include "platform/clock.h"
#include "platform/output_file.h"
#include "platform/process.h"
#include "platform/speaker.h"

namespace {

OutputFile log_file;
CellView logged;  // what the last frame line recorded
bool logged_valid = false;
bool tty_bytes_set = false;
size_t tty_bytes = 0;
// While a tone sounds, the frame lines wait behind its line, which can only be written
// when the tone stops: so the lines stay in time order.
bool tone_on = false;
int64_t tone_start_us = 0;
std::string held_lines;

// Milliseconds with up to three decimals and no trailing zeros: 14.268, 2, 1000.5
void AppendMs(std::string* out, int64_t time_us) {
  char text[32];
  int64_t whole = time_us / 1000;
  int64_t frac = time_us % 1000;
  if (frac < 0) frac = -frac;
  std::snprintf(text, sizeof text, "%" PRId64, whole);
  *out += text;
  if (frac != 0) {
    std::snprintf(text, sizeof text, "%03" PRId64, frac);
    int len = 3;
    while (len > 0 && text[len - 1] == '0') --len;
    out->push_back('.');
    out->append(text, static_cast<size_t>(len));
  }
}

void Write(const std::string& lines) {
  if (!OutputIsOpen(log_file) || lines.empty()) return;
  // A file takes its name once the log is complete; a pipe or a device gets each line as
  // it comes, so whoever reads it follows the frames as they pass. A failed write ends the
  // run rather than leave a log that looks whole.
  bool ok = OutputWrite(&log_file, lines.data(), lines.size());
  if (ok && !log_file.replacing) ok = OutputFlush(&log_file);
  if (!ok) {
    const std::string reason = OutputFailure(log_file);
    OutputDiscard(&log_file);
    ProcessOutputFailed("cannot write the frame log " + log_file.path + ": " + reason);
  }
}

void LogFrame(int64_t frame_start_us) {
  if (!OutputIsOpen(log_file)) return;
  const CellView view = CaptureCellView(frame_start_us);
  if (logged_valid && SameScreen(view, logged)) return;
  const bool dac_changed =
      logged_valid && std::memcmp(view.palette, logged.palette, sizeof view.palette) != 0;
  std::string line = "{\"t_ms\": ";
  AppendMs(&line, frame_start_us);
  line += ", \"start_address\": " + std::to_string(view.start_address) +
          ", \"preset_row_scan\": " + std::to_string(view.preset_row_scan) +
          ", \"dac_changed\": " + (dac_changed ? "true" : "false");
  // The adapter's set-up, where it is not the DOS text mode's: the position of a frame is
  // then start_address / row_width * cell_height_px + preset_row_scan, its pixel column
  // start_address % row_width * cell_width_px + pan_px.
  if (!ViewIsDosTextMode(view))
    line += ", \"row_width\": " + std::to_string(view.row_width_cells) +
            ", \"pan_px\": " + std::to_string(view.pan_px) +
            ", \"cell_width_px\": " + std::to_string(view.cell_width_px) +
            ", \"cell_height_px\": " + std::to_string(view.cell_height_px) +
            ", \"columns\": " + std::to_string(view.columns) +
            ", \"rows\": " + std::to_string(view.rows) +
            ", \"blink\": " + (view.blink_enabled ? "true" : "false") + ", \"font\": \"" +
            (view.rom_font ? "rom" : "loaded") + "\"";
  if (tty_bytes_set) line += ", \"tty_bytes\": " + std::to_string(tty_bytes);
  line += "}\n";
  tty_bytes_set = false;
  logged = view;
  logged_valid = true;
  if (tone_on) {
    held_lines += line;
  } else {
    Write(line);
  }
}

void LogTone(bool on, int64_t at_us, uint32_t frequency_hz) {
  if (on) {
    tone_on = true;
    tone_start_us = at_us;
    return;
  }
  tone_on = false;
  std::string line = "{\"t_ms\": ";
  AppendMs(&line, tone_start_us);
  line += ", \"tone_hz\": " + std::to_string(frequency_hz) + ", \"tone_ms\": ";
  AppendMs(&line, at_us - tone_start_us);
  line += "}\n";
  Write(line + held_lines);
  held_lines.clear();
}

void CloseAtEnd(int) {
  if (!OutputIsOpen(log_file)) return;
  Write(held_lines);
  held_lines.clear();
  std::string reason;
  if (OutputIsOpen(log_file) && !OutputClose(&log_file, &reason))
    ProcessOutputFailed("cannot write the frame log " + log_file.path + ": " + reason);
}

}  // namespace

bool FrameLogOpen(const std::string& host_path, std::string* error) {
  if (OutputIsOpen(log_file)) {
    *error = "the frame log is open already";
    return false;
  }
  std::string reason;
  if (!OutputOpen(host_path, &log_file, &reason)) {
    *error = "cannot write the frame log " + host_path + ": " + reason;
    return false;
  }
  ClockOnFrameStart(LogFrame);
  SpeakerWatchTones(LogTone);
  ProcessOnEnd(CloseAtEnd);
  return true;
}

void FrameLogTtyBytes(size_t bytes) {
  tty_bytes = bytes;
  tty_bytes_set = true;
}
