#include "frontend/terminal/terminal.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/frame_log.h"
#include "frontend/terminal/graphics_probe.h"
#include "frontend/terminal/host_terminal.h"
#include "frontend/terminal/key_parser.h"
#include "frontend/terminal/kitty_renderer.h"
#include "frontend/terminal/picture.h"
#include "frontend/terminal/renderer.h"
#include "frontend/terminal/sixel_renderer.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_page.h"

namespace {

// The terminal of columns x rows cells, with the size of one cell in pixels (for the
// sixel picture) from what the system says of the window, else from the terminal's own
// report, else (none of them a size a terminal has) the adapter's own cell.
TerminalSize SizeOf(int columns, int rows, const TerminalGraphics& found) {
  TerminalSize size;
  size.columns = columns;
  size.rows = rows;
  int area_width_px = 0, area_height_px = 0;
  if (HostTerminalSizePx(&area_width_px, &area_height_px) &&
      CellSizeFromTextArea(area_width_px, area_height_px, columns, rows, &size.cell_width_px,
                           &size.cell_height_px))
    return size;
  CellSizeFromTextArea(found.text_area_width_px, found.text_area_height_px, columns, rows,
                       &size.cell_width_px, &size.cell_height_px);
  return size;
}

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(ColorMode mode, std::unique_ptr<TerminalPicture> picture,
                  const TerminalSize& size, const TerminalGraphics& found, std::string typed)
      : mode_(mode),
        picture_(std::move(picture)),
        size_(size),
        found_(found),
        typed_(std::move(typed)) {
    // Every way out deletes the images the terminal holds.
    HostTerminalSetLeaveExtra(picture_->LeaveSequence());
  }

  void Present(int64_t time_us) override {
    TakeSignals();
    // The terminal has not taken the last frame yet (a slow link): this one is skipped,
    // and the next one shows what is on the screen by then.
    if (!HostTerminalFlush()) {
      FrameLogTtyBytes(0);
      return;
    }
    const CellView view = CaptureCellView(time_us);
    if (!shown_.NeedsPresent(view) && !picture_->WantsRender(view)) {
      FrameLogTtyBytes(0);
      return;
    }
    frame_.clear();
    picture_->Render(view, &frame_);
    HostTerminalSend(frame_);
    shown_.Shown(view);
    FrameLogTtyBytes(frame_.size());
  }

  bool PollInput(int64_t timeout_us) override {
    const int64_t deadline_us = HostTerminalNowUs() + (timeout_us > 0 ? timeout_us : 0);
    for (;;) {
      TakeSignals();
      int64_t now_us = HostTerminalNowUs();
      std::string bytes;
      if (!typed_.empty()) {
        // Keys typed while the terminal was asked what it can draw come first, at once.
        bytes.swap(typed_);
      } else {
        int64_t wait_us = deadline_us > now_us ? deadline_us - now_us : 0;
        if (parser_.Pending()) {
          // Wake when the bytes waiting for the rest of a sequence time out.
          int64_t left_us = last_byte_us_ + parser_.PendingTimeout_ms() * 1000 - now_us;
          if (left_us < wait_us) wait_us = left_us > 0 ? left_us : 0;
        }
        // One look at the terminal that waits as well: it is read only when input is
        // there, so a wait without keys costs one system call.
        bool readable = false;
        if (!HostTerminalWaitInput(wait_us, &readable) ||
            (readable && !HostTerminalRead(&bytes))) {
          // The terminal is gone: the run ends as a hang-up does, at the keyboard's wait.
          ProcessRequestEndAtOnce(128 + SIGHUP);
          return false;
        }
        now_us = HostTerminalNowUs();
      }
      keys_.clear();
      if (!bytes.empty()) last_byte_us_ = now_us;
      for (char byte : bytes) parser_.Feed(static_cast<uint8_t>(byte), &keys_);
      parser_.Timeout((now_us - last_byte_us_) / 1000, &keys_);
      for (const Key& key : keys_) KeyboardPush(key);
      if (!keys_.empty()) return true;
      if (now_us >= deadline_us) return false;
    }
  }

  void Close(int) override {
    std::string rows;
    AppendRowsAboveCursor(CaptureCellView(ClockNowUs()), mode_, &rows);
    HostTerminalLeave();
    HostTerminalWrite(rows);
  }

 private:
  // A resize or the return from a suspend: the whole screen is drawn again at the next
  // retrace, whether or not the program changes anything.
  void TakeSignals() {
    bool redraw = false;
    if (HostTerminalTakeResized()) {
      int columns = 0, rows = 0;
      if (HostTerminalSize(&columns, &rows)) size_ = SizeOf(columns, rows, found_);
      redraw = true;
    }
    // After a suspend the images went with the leave sequence: all is sent again.
    if (HostTerminalTakeResumed()) redraw = true;
    if (redraw) {
      picture_->Resize(size_);
      shown_.Forget();
    }
  }

  ColorMode mode_;
  std::unique_ptr<TerminalPicture> picture_;  // chosen at start
  TerminalSize size_;
  TerminalGraphics found_;
  std::string typed_;  // keys that came in while the terminal was asked
  ShownScreen shown_;
  KeyParser parser_;
  std::vector<Key> keys_;
  std::string frame_;
  int64_t last_byte_us_ = 0;
};

// Stands in when the terminal cannot show the screen: the display check ends the run at
// once, and the reason is told as it ends.
class UnusableTerminalDisplay : public Display {
 public:
  explicit UnusableTerminalDisplay(std::string reason) : reason_(std::move(reason)) {}

  bool CanShowText(std::string* reason) const override {
    if (reason != nullptr) *reason = reason_;
    return false;
  }

  void Present(int64_t) override {}

  bool PollInput(int64_t timeout_us) override {
    if (timeout_us > 0) {
      timespec pause = {static_cast<time_t>(timeout_us / 1000000),
                        static_cast<long>(timeout_us % 1000000 * 1000)};
      nanosleep(&pause, nullptr);
    }
    return false;
  }

  void Close(int) override { std::fprintf(stderr, "vekview: %s\n", reason_.c_str()); }

 private:
  std::string reason_;
};

Display* Unusable(const std::string& reason) {
  return new UnusableTerminalDisplay(reason);
}

}  // namespace

Display* CreateTerminalDisplay(ColorChoice colors, GraphicsChoice graphics) {
  const char* hint = "; use --display=headless for automation";
  if (!isatty(STDIN_FILENO))
    return Unusable(std::string("standard input is not a terminal") + hint);
  if (!isatty(STDOUT_FILENO))
    return Unusable(std::string("standard output is not a terminal") + hint);
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
    return Unusable(std::string("the terminal (TERM=") + (term ? term : "") +
                    ") cannot show a full screen" + hint);
  int columns = 0, rows = 0;
  if (!HostTerminalSize(&columns, &rows)) {
    // Some pseudo-terminals report no size; trust the shell's idea of it, if any.
    const char* env_columns = std::getenv("COLUMNS");
    const char* env_rows = std::getenv("LINES");
    columns = env_columns ? std::atoi(env_columns) : kTextColumns;
    rows = env_rows ? std::atoi(env_rows) : kTextRows;
    if (columns > kMaxTerminalColumns) columns = kMaxTerminalColumns;
    if (rows > kMaxTerminalRows) rows = kMaxTerminalRows;
  }
  if (columns < kTextColumns || rows < kTextRows)
    return Unusable("the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
                    ", smaller than the 80 x 25 screen");
  if (!HostTerminalEnter())
    return Unusable(std::string("cannot switch the terminal to raw mode") + hint);
  // The terminal is asked in raw mode, so that its replies are neither echoed nor held
  // back for a line end.
  // The kitty picture and the cells need nothing of the answer when they are asked for.
  TerminalGraphics found;
  std::string typed;
  if (graphics == GraphicsChoice::kAuto || graphics == GraphicsChoice::kSixel)
    found = ProbeTerminal(kProbeTimeout_ms, &typed);
  const ColorMode mode = ChooseColorMode(colors, std::getenv("COLORTERM"), term);
  const TerminalSize size = SizeOf(columns, rows, found);
  std::unique_ptr<TerminalPicture> picture;
  if (graphics == GraphicsChoice::kKitty || (graphics == GraphicsChoice::kAuto && found.kitty)) {
    picture = std::make_unique<KittyRenderer>(size);
  } else if (graphics == GraphicsChoice::kSixel ||
             (graphics == GraphicsChoice::kAuto && found.sixel)) {
    picture = std::make_unique<SixelRenderer>(mode, size);
  } else {
    picture = std::make_unique<TerminalRenderer>(mode, size);
  }
  return new TerminalDisplay(mode, std::move(picture), size, found, std::move(typed));
}
