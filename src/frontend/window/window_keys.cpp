#include "frontend/window/window_keys.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

struct KeyEntry {
  SDL_Keycode sym;
  bool special;
  uint8_t code;
};

constexpr KeyEntry kKeys[] = {
    {SDLK_RETURN, false, kKeyEnter},
    {SDLK_KP_ENTER, false, kKeyEnter},
    {SDLK_ESCAPE, false, kKeyEscape},
    {SDLK_BACKSPACE, false, kKeyBackspace},
    {SDLK_TAB, false, kKeyTab},
    {SDLK_UP, true, kScanUp},
    {SDLK_DOWN, true, kScanDown},
    {SDLK_LEFT, true, kScanLeft},
    {SDLK_RIGHT, true, kScanRight},
    {SDLK_HOME, true, kScanHome},
    {SDLK_END, true, kScanEnd},
    {SDLK_PAGEUP, true, kScanPgUp},
    {SDLK_PAGEDOWN, true, kScanPgDn},
    {SDLK_INSERT, true, kScanInsert},
    {SDLK_DELETE, true, kScanDelete},
    {SDLK_F11, true, kScanF11},
    {SDLK_F12, true, kScanF12},
};

// The keypad's navigation keys while Num Lock is off; with it on they type digits.
constexpr KeyEntry kKeypad[] = {
    {SDLK_KP_7, true, kScanHome},   {SDLK_KP_8, true, kScanUp},
    {SDLK_KP_9, true, kScanPgUp},   {SDLK_KP_4, true, kScanLeft},
    {SDLK_KP_6, true, kScanRight},  {SDLK_KP_1, true, kScanEnd},
    {SDLK_KP_2, true, kScanDown},   {SDLK_KP_3, true, kScanPgDn},
    {SDLK_KP_0, true, kScanInsert}, {SDLK_KP_PERIOD, true, kScanDelete},
};

bool Found(const KeyEntry& entry, Key* key) {
  key->special = entry.special;
  key->code = entry.code;
  return true;
}

}  // namespace

bool MapKeyDown(SDL_Keycode sym, uint16_t modifiers, Key* key) {
  for (const KeyEntry& entry : kKeys)
    if (entry.sym == sym) return Found(entry, key);
  if ((modifiers & KMOD_NUM) == 0)
    for (const KeyEntry& entry : kKeypad)
      if (entry.sym == sym) return Found(entry, key);
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return Found({sym, true, static_cast<uint8_t>(kScanF1 + (sym - SDLK_F1))}, key);
  // Ctrl with a letter types its control code (Ctrl-A is 1), as on the PC keyboard; the
  // host sends no text for it.
  if ((modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z)
    return Found({sym, false, static_cast<uint8_t>(sym - SDLK_a + 1)}, key);
  return false;
}

void MapTextInput(const char* utf8, std::vector<Key>* keys) {
  const std::string_view text(utf8);
  size_t at = 0;
  while (at < text.size()) {
    const int32_t code_point = DecodeUtf8(text, &at);
    uint8_t ch = 0;
    if (code_point >= 0 && UnicodeToCp437(static_cast<char32_t>(code_point), &ch))
      keys->push_back(PlainKey(ch));
  }
}

WindowCommand WindowCommandOfKey(SDL_Keycode sym, uint16_t modifiers) {
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (enter && (modifiers & KMOD_ALT) != 0))
    return WindowCommand::kToggleFullScreen;
  return WindowCommand::kNone;
}

bool IsModifierKey(SDL_Keycode sym) {
  return (sym >= SDLK_LCTRL && sym <= SDLK_RGUI) || sym == SDLK_MODE || sym == SDLK_CAPSLOCK ||
         sym == SDLK_NUMLOCKCLEAR || sym == SDLK_SCROLLLOCK;
}
