#include "frontend/terminal/key_parser.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxParamBytes = 16;

// Scan codes of the letter keys a..z, for Alt+letter (Escape prefix).
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void Plain(std::vector<Key>* keys, uint8_t code) {
  keys->push_back(PlainKey(code));
}
void Special(std::vector<Key>* keys, uint8_t code) {
  keys->push_back(SpecialKey(code));
}

// The key of a VT220-style "CSI n ~" sequence; 0 for none.
uint8_t TildeKey(int n) {
  switch (n) {
    case 1:  // Home (VT220 Find)
    case 7:  // Home (rxvt)
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:  // End (VT220 Select)
    case 8:  // End (rxvt)
      return kScanEnd;
    case 5:
      return kScanPgUp;
    case 6:
      return kScanPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:  // F1..F5
      return static_cast<uint8_t>(kScanF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:  // F6..F10
      return static_cast<uint8_t>(kScanF1 + 5 + n - 17);
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
    default:
      return 0;
  }
}

// Cursor keys by final byte, shared by CSI and SS3 forms; lower case is rxvt's
// shifted/controlled form. 0 for none.
uint8_t CursorKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
    case 'a':
      return kScanUp;
    case 'B':
    case 'b':
      return kScanDown;
    case 'C':
    case 'c':
      return kScanRight;
    case 'D':
    case 'd':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    default:
      return 0;
  }
}

}  // namespace

void KeyParser::Feed(uint8_t byte, std::vector<Key>* keys) {
  switch (state_) {
    case State::kGround:
      Ground(byte, keys);
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == '_' || byte == 'P' || byte == ']' || byte == 'X' || byte == '^') {
        // A control string (APC, DCS, OSC, SOS, PM): a terminal's reply, never a key. The
        // keys that would start so (Alt with one of these) mean nothing to the program.
        state_ = State::kString;
        string_escape_ = false;
      } else if (byte == kEsc) {
        // Escape pressed twice: the first one is a key, the second may start a sequence.
        Plain(keys, kEsc);
      } else if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') {
        Special(keys, kLetterScan[(byte | 0x20) - 'a']);  // Alt+letter
        state_ = State::kGround;
      } else {
        Plain(keys, kEsc);
        state_ = State::kGround;
        Ground(byte, keys);
      }
      params_.clear();
      drop_sequence_ = false;
      return;
    case State::kCsi:
    case State::kSs3:
      if (byte == kEsc) {  // a new sequence starts: the unfinished one is dropped
        state_ = State::kEscape;
      } else if (byte >= 0x30 && byte <= 0x3F) {  // parameter bytes
        if (params_.size() < kMaxParamBytes) {
          params_ += static_cast<char>(byte);
        } else {
          drop_sequence_ = true;
        }
      } else if (byte == '$' && state_ == State::kCsi && !params_.empty() && params_[0] < '<') {
        // rxvt ends Shift+key with $, a byte that would otherwise be an intermediate.
        state_ = State::kGround;
        if (!drop_sequence_) DispatchCsi(byte, keys);
      } else if (byte >= 0x20 && byte <= 0x2F) {  // intermediate bytes: nothing we know
        drop_sequence_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {  // final byte
        if (state_ == State::kCsi && byte == '[' && params_.empty()) {
          state_ = State::kLinuxFunction;  // Linux console F1..F5: ESC [ [ A..E
          return;
        }
        bool csi = state_ == State::kCsi;
        state_ = State::kGround;
        if (!drop_sequence_) {
          if (csi) {
            DispatchCsi(byte, keys);
          } else {
            DispatchSs3(byte, keys);
          }
        }
      } else {  // a control byte inside a sequence: the sequence was garbled
        state_ = State::kGround;
      }
      return;
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') Special(keys, static_cast<uint8_t>(kScanF1 + byte - 'A'));
      return;
    case State::kString:
      if (string_escape_ && byte == '\\') {  // ESC \ ends the string
        state_ = State::kGround;
      } else if (string_escape_) {
        // ESC followed by anything else ends the string and starts a sequence of its own.
        state_ = State::kEscape;
        Feed(byte, keys);
      } else if (byte == 0x07) {  // BEL ends it the way some terminals end their replies
        state_ = State::kGround;
      } else {
        string_escape_ = byte == kEsc;
      }
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {  // the sequence broke off: drop it, take the byte anew
        state_ = State::kGround;
        Ground(byte, keys);
        return;
      }
      utf8_ += static_cast<char>(byte);
      if (utf8_.size() == utf8_length_) {
        state_ = State::kGround;
        size_t at = 0;
        const int32_t code_point = DecodeUtf8(utf8_, &at);
        uint8_t ch = 0;
        if (code_point >= 0 && UnicodeToCp437(static_cast<char32_t>(code_point), &ch) && ch != 0)
          Plain(keys, ch);
      }
      return;
  }
}

void KeyParser::Ground(uint8_t byte, std::vector<Key>* keys) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == 0x00) {
    Special(keys, kScanCtrl2);  // a plain 0 would read as the start of a special key
  } else if (byte == 0x0A) {
    Plain(keys, 13);  // Ctrl-J and terminals that send LF for Enter
  } else if (byte == 0x7F) {
    Plain(keys, 8);  // Backspace
  } else if (byte < 0x80) {
    Plain(keys, byte);
  } else if (Utf8SequenceLength(byte) > 1) {
    state_ = State::kUtf8;
    utf8_.assign(1, static_cast<char>(byte));
    utf8_length_ = static_cast<size_t>(Utf8SequenceLength(byte));
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void KeyParser::DispatchCsi(uint8_t final_byte, std::vector<Key>* keys) {
  // Private markers (<=>?) introduce reports and modes, never keys.
  if (!params_.empty() && params_[0] >= '<') return;
  if (uint8_t scan = CursorKey(final_byte)) {
    Special(keys, scan);  // modifier parameters (CSI 1;5A) do not change the key
    return;
  }
  if (final_byte == 'Z') {
    Special(keys, kScanShiftTab);
    return;
  }
  // VT220 keys; rxvt ends the same numbers with ^ (Ctrl), $ (Shift) or @ (both).
  if (final_byte != '~' && final_byte != '^' && final_byte != '$' && final_byte != '@') return;
  int n = 0;
  size_t i = 0;
  // No key has a number above two digits; a longer run only has to stay out of range.
  for (; i < params_.size() && params_[i] >= '0' && params_[i] <= '9'; ++i)
    if (n < 1000) n = n * 10 + (params_[i] - '0');
  if (i == 0) return;
  if (uint8_t scan = TildeKey(n)) Special(keys, scan);
}

void KeyParser::DispatchSs3(uint8_t final_byte, std::vector<Key>* keys) {
  if (uint8_t scan = CursorKey(final_byte)) {
    Special(keys, scan);
  } else if (final_byte >= 'P' && final_byte <= 'S') {
    Special(keys, static_cast<uint8_t>(kScanF1 + final_byte - 'P'));
  } else if (final_byte == 'M') {
    Plain(keys, 13);  // keypad Enter
  }
}

void KeyParser::Timeout(int64_t idle_ms, std::vector<Key>* keys) {
  if (state_ == State::kGround || idle_ms < PendingTimeout_ms()) return;
  if (state_ == State::kEscape) {
    Plain(keys, kEsc);
  } else if (state_ == State::kSs3 && params_.empty()) {
    Special(keys, kLetterScan['o' - 'a']);  // Alt+O
  }
  // Anything else left unfinished is dropped whole.
  state_ = State::kGround;
  params_.clear();
  drop_sequence_ = false;
}
