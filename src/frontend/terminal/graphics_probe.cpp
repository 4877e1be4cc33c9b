#include "frontend/terminal/graphics_probe.h"

#include "frontend/terminal/host_terminal.h"

namespace {

constexpr char kEsc = '\x1b';
// The query image's id; the reply names it.
constexpr char kQueryId[] = "i=31";
// A reply longer than this is no reply of ours.
constexpr size_t kMaxReplyBytes = 512;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal number at text[at]; 0 for a number beyond what a terminal reports in
// pixels, however long it is.
int PixelsAt(const std::string& text, size_t at) {
  int n = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at)
    if (n <= kMaxTextAreaPx) n = n * 10 + (text[at] - '0');
  return n <= kMaxTextAreaPx ? n : 0;
}

// The bytes after ESC that open a control string: DCS (P), OSC (]), SOS (X), PM (^) and
// APC (_). The keys that start so (Alt with one of them) mean nothing to the program.
bool OpensString(char c) {
  return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_';
}

}  // namespace

bool CellSizeFromTextArea(int area_width_px, int area_height_px, int columns, int rows,
                          int* cell_width_px, int* cell_height_px) {
  if (columns <= 0 || rows <= 0 || area_width_px <= 0 || area_height_px <= 0 ||
      area_width_px > kMaxTextAreaPx || area_height_px > kMaxTextAreaPx)
    return false;
  const int width_px = area_width_px / columns;
  const int height_px = area_height_px / rows;
  if (width_px <= 0 || height_px <= 0 || width_px > kMaxCellWidthPx || height_px > kMaxCellHeightPx)
    return false;
  *cell_width_px = width_px;
  *cell_height_px = height_px;
  return true;
}

// a=q: check the image, keep nothing; one RGB pixel of three zero bytes (AAAA).
const char kGraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c";

ProbeReplies::Match ProbeReplies::MatchReply(size_t at, size_t* length) {
  const std::string& s = buffer_;
  const size_t size = s.size();
  if (at + 1 >= size) return Match::kPartial;
  if (OpensString(s[at + 1])) {
    // A control string, up to ESC backslash or BEL (as some terminals end theirs); an ESC
    // followed by anything else ends it too and starts a sequence of its own. Only the
    // graphics reply (ESC _ G <keys> ; <message>) means something; the rest go whole.
    size_t end = at + 2;
    while (end < size && s[end] != '\x07' && s[end] != kEsc) ++end;
    if (end >= size || (s[end] == kEsc && end + 1 >= size))
      return size - at > kMaxReplyBytes ? Match::kNone : Match::kPartial;
    size_t terminator = 0;
    if (s[end] == '\x07') terminator = 1;
    if (s[end] == kEsc && s[end + 1] == '\\') terminator = 2;
    if (s[at + 1] == '_' && at + 2 < end && s[at + 2] == 'G') {
      const std::string body = s.substr(at + 3, end - at - 3);
      const size_t semicolon = body.find(';');
      const std::string control = body.substr(0, semicolon);
      const std::string message = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
      if (control.find(kQueryId) != std::string::npos && message.rfind("OK", 0) == 0)
        found_.kitty = true;
    }
    *length = end + terminator - at;
    return Match::kReply;
  }
  if (s[at + 1] != '[') return Match::kNone;
  // A control sequence: parameter bytes, intermediate bytes, a final byte.
  size_t i = at + 2;
  const bool private_marker = i < size && (s[i] == '?' || s[i] == '>' || s[i] == '=');
  if (private_marker) ++i;
  const size_t params_start = i;
  while (i < size && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const size_t params_end = i;
  while (i < size && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i - at > kMaxReplyBytes) return Match::kNone;
  if (i >= size) return Match::kPartial;
  if (s[i] < 0x40 || s[i] > 0x7E) return Match::kNone;  // no sequence: a broken one, or keys
  const std::string params = s.substr(params_start, params_end - params_start);
  const bool intermediates = params_end != i;
  const char final_byte = s[i];
  *length = i + 1 - at;
  if (s[at + 2] == '?' && final_byte == 'c' && !intermediates) {
    // Primary device attributes: ESC [ ? class ; feature ; ... c, where 4 is sixel.
    found_.answered = true;
    size_t from = 0;
    bool first = true;
    while (from <= params.size()) {
      size_t to = params.find(';', from);
      if (to == std::string::npos) to = params.size();
      if (!first && params.compare(from, to - from, "4") == 0) found_.sixel = true;
      first = false;
      from = to + 1;
    }
    return Match::kReply;
  }
  // Reports with a private marker (other device attributes, modes) are never keys.
  if (private_marker) return Match::kReply;
  if (final_byte == 't' && !intermediates) {
    // The text area in pixels: ESC [ 4 ; height ; width t. A size no terminal has is
    // left out; other window reports go unread.
    const size_t second = params.find(';', 2);
    if (params.rfind("4;", 0) == 0 && second != std::string::npos) {
      const int height_px = PixelsAt(params, 2);
      const int width_px = PixelsAt(params, second + 1);
      if (height_px > 0 && width_px > 0) {
        found_.text_area_height_px = height_px;
        found_.text_area_width_px = width_px;
      }
    }
    return Match::kReply;
  }
  return Match::kNone;
}

void ProbeReplies::Scan(bool final) {
  size_t i = 0;
  while (i < buffer_.size()) {
    if (buffer_[i] != kEsc || found_.answered) {
      // Nothing comes after the device attributes: the rest is keys.
      keys_ += buffer_[i++];
      continue;
    }
    size_t length = 0;
    const Match match = MatchReply(i, &length);
    if (match == Match::kReply) {
      i += length;
    } else if (match == Match::kPartial && !final) {
      break;  // the rest of it may still come
    } else {
      keys_ += buffer_[i++];
    }
  }
  buffer_.erase(0, i);
}

void ProbeReplies::Feed(const std::string& bytes) {
  buffer_ += bytes;
  Scan(false);
}

std::string ProbeReplies::TakeKeys(bool final) {
  if (final) Scan(true);
  std::string keys;
  keys.swap(keys_);
  return keys;
}

TerminalGraphics ProbeTerminal(int64_t timeout_ms, std::string* typed) {
  ProbeReplies replies;
  HostTerminalWrite(kGraphicsQuery);
  const int64_t deadline_us = HostTerminalNowUs() + timeout_ms * 1000;
  for (;;) {
    std::string bytes;
    const bool alive = HostTerminalRead(&bytes);
    replies.Feed(bytes);
    const int64_t now_us = HostTerminalNowUs();
    if (replies.Done() || !alive || now_us >= deadline_us) break;
    if (!HostTerminalWaitInput(deadline_us - now_us)) break;
  }
  *typed += replies.TakeKeys(true);
  return replies.Found();
}
