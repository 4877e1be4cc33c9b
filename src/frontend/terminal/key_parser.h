// Turns the bytes a terminal sends into the keys of the system: plain keys as one byte,
// special keys as a scan code (the keyboard queue stores them as 0 followed by the code).
// The parser is fed bytes and told how long the input has been idle, so a lone Escape
// is told from the start of an escape sequence without the parser reading a clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

class KeyParser {
 public:
  // Bytes that arrive closer together than this belong to one sequence.
  static constexpr int64_t kEscapeTimeout_ms = 40;
  // A reply of the terminal in a control string (ESC _, ESC P, ESC ], ESC X or ESC ^ up
  // to ESC \), such as the answer to the graphics query, is never a key: it is dropped
  // whole, however late it comes, unless its end fails to come for this long.
  static constexpr int64_t kStringTimeout_ms = 500;

  void Feed(uint8_t byte, std::vector<Key>* keys);
  // No byte has arrived for idle_ms since the last one: a sequence left unfinished that
  // long was a key of its own (Escape, Alt+O) or is dropped.
  void Timeout(int64_t idle_ms, std::vector<Key>* keys);
  // True while bytes wait for the rest of their sequence.
  bool Pending() const { return state_ != State::kGround; }
  // How long the bytes waiting now wait for the rest of their sequence.
  int64_t PendingTimeout_ms() const {
    return state_ == State::kString ? kStringTimeout_ms : kEscapeTimeout_ms;
  }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kString };

  void Ground(uint8_t byte, std::vector<Key>* keys);
  void DispatchCsi(uint8_t final_byte, std::vector<Key>* keys);
  void DispatchSs3(uint8_t final_byte, std::vector<Key>* keys);

  State state_ = State::kGround;
  std::string params_;          // parameter bytes of the sequence in progress
  bool drop_sequence_ = false;  // intermediates, private markers or overlong parameters
  std::string utf8_;            // bytes of the UTF-8 character being assembled
  size_t utf8_length_ = 0;      // bytes that character has
  bool string_escape_ = false;  // inside a string: the last byte was ESC
};
