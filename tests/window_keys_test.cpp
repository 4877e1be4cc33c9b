// The window's keys: SDL key and text events to the system's key codes.
#include "frontend/window/window_keys.h"

#include <gtest/gtest.h>

#include "frontend/window/window_geometry.h"
#include "platform/keyboard.h"

namespace {

TEST(Keys, KeyDownGivesPlainAndSpecialKeys) {
  struct {
    SDL_Keycode sym;
    uint16_t modifiers;
    bool mapped;
    Key key;
  } kCases[] = {
      {SDLK_RETURN, 0, true, {false, 13}},
      {SDLK_KP_ENTER, 0, true, {false, 13}},
      {SDLK_ESCAPE, 0, true, {false, 27}},
      {SDLK_BACKSPACE, 0, true, {false, 8}},
      {SDLK_TAB, 0, true, {false, 9}},
      {SDLK_UP, 0, true, {true, kScanUp}},
      {SDLK_DOWN, KMOD_SHIFT, true, {true, kScanDown}},
      {SDLK_PAGEUP, 0, true, {true, kScanPgUp}},
      {SDLK_PAGEDOWN, 0, true, {true, kScanPgDn}},
      {SDLK_HOME, 0, true, {true, kScanHome}},
      {SDLK_END, 0, true, {true, kScanEnd}},
      {SDLK_F1, 0, true, {true, 59}},
      {SDLK_F10, 0, true, {true, 68}},
      {SDLK_F12, 0, true, {true, 134}},
      // The keypad navigates while Num Lock is off; with it on its digits come as text.
      {SDLK_KP_8, 0, true, {true, kScanUp}},
      {SDLK_KP_3, 0, true, {true, kScanPgDn}},
      {SDLK_KP_8, KMOD_NUM, false, {}},
      // Ctrl with a letter types the control code; the host sends no text for it.
      {SDLK_a, KMOD_LCTRL, true, {false, 1}},
      {SDLK_z, KMOD_RCTRL, true, {false, 26}},
      // Printable keys arrive as text input, and modifiers alone are no key.
      {SDLK_a, 0, false, {}},
      {SDLK_SPACE, 0, false, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, false, {}},
  };
  for (const auto& c : kCases) {
    Key key;
    EXPECT_EQ(MapKeyDown(c.sym, c.modifiers, &key), c.mapped) << "key " << c.sym;
    if (c.mapped) EXPECT_EQ(key, c.key) << "key " << c.sym;
  }
}

TEST(Keys, TextBecomesCodePage437Keys) {
  struct {
    const char* utf8;
    std::vector<uint8_t> codes;
  } kCases[] = {
      {"a", {'a'}},
      {" ", {' '}},
      {"A1*", {'A', '1', '*'}},
      {"\xC3\xA9", {0x82}},          // é
      {"\xE2\x96\x91", {0xB0}},      // light shade
      {"\xE2\x82\xAC", {}},          // the euro sign is not in code page 437
      {"\xF0\x9F\x98\x80x", {'x'}},  // nor is an emoji; the rest still counts
  };
  for (const auto& c : kCases) {
    std::vector<Key> keys;
    MapTextInput(c.utf8, &keys);
    std::vector<uint8_t> codes;
    for (const Key& key : keys) {
      EXPECT_FALSE(key.special);
      codes.push_back(key.code);
    }
    EXPECT_EQ(codes, c.codes) << c.utf8;
  }
}

TEST(WindowGeometry, LargestWholeScaleThatFitsOrTheOneAskedForWhenItFits) {
  struct {
    int frame_width_px, requested, usable_width_px, usable_height_px;
    bool aspect;
    WindowGeometry expected;
  } kCases[] = {
      {720, 0, 1920, 1080, false, {2, 1440, 800}},
      {720, 0, 2560, 1440, false, {3, 2160, 1200}},
      {640, 0, 1920, 1080, false, {2, 1280, 800}},
      {720, 0, 1024, 768, false, {1, 720, 400}},
      {720, 0, 1920, 1080, true, {2, 1440, 1080}},
      {720, 0, 1920, 1050, true, {1, 720, 540}},
      {640, 0, 1920, 1080, true, {2, 1280, 960}},
      {720, 2, 1920, 1080, false, {2, 1440, 800}},
      {720, 3, 0, 0, true, {3, 2160, 1620}},  // no screen size known: as asked
      // A scale larger than the screen gives way to the largest that fits, and a screen
      // smaller than the picture at scale 1 gets the picture shrunk into it, shape kept.
      {720, 4, 1024, 768, false, {1, 720, 400}},
      {720, 3, 1600, 1000, true, {1, 720, 540}},
      {720, 3, 1920, 1200, true, {2, 1440, 1080}},
      {720, 0, 600, 300, false, {1, 540, 300}},
      {720, 2, 640, 480, true, {1, 640, 480}},
  };
  for (const auto& c : kCases) {
    const WindowGeometry g = ChooseWindowGeometry(c.frame_width_px, 400, c.requested, c.aspect,
                                                  c.usable_width_px, c.usable_height_px);
    SCOPED_TRACE(std::to_string(c.requested) + " in " + std::to_string(c.usable_width_px) + "x" +
                 std::to_string(c.usable_height_px));
    EXPECT_EQ(g.scale, c.expected.scale);
    EXPECT_EQ(g.width_px, c.expected.width_px);
    EXPECT_EQ(g.height_px, c.expected.height_px);
  }
}

// A window of any size (resized, full screen) shows the picture at the largest whole
// scale that fits, centred.
TEST(WindowGeometry, PictureAtTheLargestWholeScaleCentredInTheWindow) {
  struct {
    int frame_width_px, window_width_px, window_height_px;
    bool aspect;
    PicturePlace expected;
  } kCases[] = {
      {720, 720, 400, false, {1, 0, 0, 720, 400}},
      {720, 1024, 768, false, {1, 152, 184, 720, 400}},
      {720, 1920, 1080, false, {2, 240, 140, 1440, 800}},
      {720, 1439, 1080, false, {1, 359, 340, 720, 400}},  // one pixel short of scale 2
      {640, 1280, 800, false, {2, 0, 0, 1280, 800}},
      {720, 1000, 1000, true, {1, 140, 230, 720, 540}},
      {720, 1440, 1080, true, {2, 0, 0, 1440, 1080}},
      {720, 2560, 1440, true, {2, 560, 180, 1440, 1080}},
      // Smaller than scale 1: shrunk into the window, shape kept.
      {720, 360, 400, false, {1, 0, 100, 360, 200}},
  };
  for (const auto& c : kCases) {
    const PicturePlace p =
        PlacePicture(c.frame_width_px, 400, c.aspect, c.window_width_px, c.window_height_px);
    SCOPED_TRACE(std::to_string(c.window_width_px) + "x" + std::to_string(c.window_height_px));
    EXPECT_EQ(p.scale, c.expected.scale);
    EXPECT_EQ(p.x_px, c.expected.x_px);
    EXPECT_EQ(p.y_px, c.expected.y_px);
    EXPECT_EQ(p.width_px, c.expected.width_px);
    EXPECT_EQ(p.height_px, c.expected.height_px);
  }
}

TEST(Keys, TheWindowKeepsF11AndAltEnterForFullScreen) {
  struct {
    SDL_Keycode sym;
    uint16_t modifiers;
    WindowCommand command;
  } kCases[] = {
      {SDLK_F11, 0, WindowCommand::kToggleFullScreen},
      {SDLK_RETURN, KMOD_LALT, WindowCommand::kToggleFullScreen},
      {SDLK_KP_ENTER, KMOD_RALT, WindowCommand::kToggleFullScreen},
      {SDLK_RETURN, 0, WindowCommand::kNone},  // Enter alone is the program's
      {SDLK_RETURN, KMOD_LCTRL, WindowCommand::kNone},
      {SDLK_F10, 0, WindowCommand::kNone},
      {SDLK_a, KMOD_LALT, WindowCommand::kNone},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(WindowCommandOfKey(c.sym, c.modifiers), c.command) << c.sym << " " << c.modifiers;
  EXPECT_TRUE(IsModifierKey(SDLK_LALT));
  EXPECT_TRUE(IsModifierKey(SDLK_RSHIFT));
  EXPECT_TRUE(IsModifierKey(SDLK_NUMLOCKCLEAR));
  EXPECT_FALSE(IsModifierKey(SDLK_a));
  EXPECT_FALSE(IsModifierKey(SDLK_ESCAPE));
}

}  // namespace
