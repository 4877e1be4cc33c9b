// The window's keyboard: SDL key and text events turned into the keys of the system, plain
// keys as one byte of code page 437, special keys as a scan code (the queue stores them as
// 0 followed by the code). Key repeat needs nothing of its own: every repeated key-down
// the host sends is one more key.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <vector>

#include "platform/keyboard.h"

// The key for a key-down event, or false when the event gives none: a modifier alone, or a
// printable key whose character arrives as text input instead.
bool MapKeyDown(SDL_Keycode sym, uint16_t modifiers, Key* key);

// Keys the window keeps for itself, taken before MapKeyDown: they never reach the program.
enum class WindowCommand {
  kNone,
  kToggleFullScreen,  // F11, and Alt+Enter
};
WindowCommand WindowCommandOfKey(SDL_Keycode sym, uint16_t modifiers);
// A modifier or lock key, which is pressed with another key rather than on its own.
bool IsModifierKey(SDL_Keycode sym);
// Every character of typed text that code page 437 has, as a plain key.
void MapTextInput(const char* utf8, std::vector<Key>* keys);
