// Asking the terminal at start what it can draw: whether it speaks the kitty graphics
// protocol, whether it draws sixels, and how large its text area is in pixels. The
// replies are taken out of the input, so neither are the user's keys typed meanwhile
// lost nor do reply bytes reach the key parser as keys; a reply nobody asked for (a
// control string, a report) is dropped whole.
#pragma once

#include <cstdint>
#include <string>

struct TerminalGraphics {
  bool answered = false;        // the device attributes came: the terminal answers queries
  bool kitty = false;           // the graphics query was answered OK before the attributes
  bool sixel = false;           // the device attributes name sixel graphics
  int text_area_width_px = 0;   // from the text-area size report; 0 when none came or
  int text_area_height_px = 0;  // when it named a size no terminal has
};

// The largest figures a real terminal reports: a text area no wider or taller than the
// largest window a display server makes, and a character cell no larger than one of 80
// columns and 25 rows filling an 8K screen. A report beyond them is no report.
inline constexpr int kMaxTextAreaPx = 32767;
inline constexpr int kMaxCellWidthPx = 96;
inline constexpr int kMaxCellHeightPx = 176;

// The size of one character cell of a terminal whose text area of area_width_px x
// area_height_px pixels holds columns x rows cells; false when the figures give no cell a
// real terminal has (none of them 0 or beyond the limits above).
bool CellSizeFromTextArea(int area_width_px, int area_height_px, int columns, int rows,
                          int* cell_width_px, int* cell_height_px);

// The query: a one-pixel image the terminal is asked to check but not keep, the request
// for the text-area size in pixels, and last the primary device attributes request,
// which every terminal answers, and answers after the others.
extern const char kGraphicsQuery[];

// Takes the replies out of what arrives after the query.
class ProbeReplies {
 public:
  // Adds bytes that have arrived.
  void Feed(const std::string& bytes);
  // True once the device attributes have come: no further reply is to be expected.
  bool Done() const { return found_.answered; }
  const TerminalGraphics& Found() const { return found_; }
  // The bytes that were no reply, in the order they came. With final, the start of a
  // reply still waiting for its end is taken for keys as well (the waiting is over).
  std::string TakeKeys(bool final);

 private:
  enum class Match { kNone, kPartial, kReply };
  Match MatchReply(size_t at, size_t* length);
  void Scan(bool final);

  std::string buffer_;  // bytes not yet told apart
  std::string keys_;
  TerminalGraphics found_;
};

// How long the start waits for the device attributes when they do not come. The wait
// ends as soon as they come: every terminal answers that request, tmux, screen and the
// Linux console included, and answers in the order asked, so once its reply is in the
// others have come or never will. This bound is reached only where nothing answers at
// all; it is long enough for a terminal busy with its own start (kitty, started the first
// time on a machine with its shader cache empty, answers after some hundred milliseconds)
// or a slow link, and short enough to pass as part of the start. Replies that come later still are
// dropped by the key parser, never taken for keys.
inline constexpr int64_t kProbeTimeout_ms = 1000;

// Sends the query and waits until the device attributes reply has come, the terminal
// hangs up, or timeout_ms pass. The keys typed meanwhile are appended to *typed.
TerminalGraphics ProbeTerminal(int64_t timeout_ms, std::string* typed);
