// The replies to the graphics query at start, told apart from the keys typed meanwhile,
// however the bytes are split.
#include "frontend/terminal/graphics_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kKittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr const char* kAttributes = "\x1b[?62;22c";
constexpr const char* kSixelAttributes = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr const char* kTextArea = "\x1b[4;400;720t";

TEST(GraphicsProbe, RepliesAreTakenOutAndKeysKept) {
  struct {
    const char* what;
    std::vector<std::string> arrivals;  // bytes of each read
    bool done, kitty, sixel;
    int width_px, height_px;
    std::string keys;
  } kCases[] = {
      {"kitty", {std::string(kKittyOk) + kTextArea + kAttributes}, true, true, false, 720, 400, ""},
      {"sixel, no kitty",
       {std::string(kTextArea) + kSixelAttributes},
       true,
       false,
       true,
       720,
       400,
       ""},
      {"attributes alone (tmux, the Linux console)", {kAttributes}, true, false, false, 0, 0, ""},
      {"an error reply is no",
       {std::string("\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       ""},
      {"another image's OK is no",
       {std::string("\x1b_Gi=7;OK\x1b\\") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       ""},
      {"nothing answers", {}, false, false, false, 0, 0, ""},
      {"keys before, between and after the replies",
       {std::string("a\x1b[A") + kKittyOk + "b" + kAttributes + "c\x1b[B"},
       true,
       true,
       false,
       0,
       0,
       "a\x1b[Ab"
       "c\x1b[B"},
      {"every byte a read of its own",
       {"\x1b", "_", "G", "i", "=", "3", "1",    ";", "O", "K", "\x1b", "\\", "\x1b", "[",
        "4",    ";", "9", ";", "8", "t", "\x1b", "[", "?", "6", "2",    ";",  "4",    "c"},
       true,
       true,
       true,
       8,
       9,
       ""},
      {"escape typed as the replies arrive",
       {std::string("\x1b") + kKittyOk, kAttributes},
       true,
       true,
       false,
       0,
       0,
       "\x1b"},
      {"a key sequence that looks like the start of a reply",
       {"\x1b[4;5~x", kAttributes},
       true,
       false,
       false,
       0,
       0,
       "\x1b[4;5~x"},
      {"an escape left at the end when the waiting is over",
       {"q\x1b"},
       false,
       false,
       false,
       0,
       0,
       "q\x1b"},
      // Replies nobody asked for go whole, whatever they hold (an ESC in them would end
      // the view were it a key).
      {"a status string (DCS) among the replies",
       {std::string("\x1bP1$r0m\x1b\\") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       ""},
      {"a colour report (OSC) ended by BEL, split",
       {"\x1b]11;rgb:0000/0000/0000", std::string("\x07x") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       "x"},
      {"other reports: secondary attributes, a mode, a window size",
       {std::string("\x1b[>1;10;0c\x1b[?2026;2$y\x1b[8;25;80t") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       ""},
      {"an escape inside a string ends it and starts a key",
       {std::string("\x1bPx\x1b[A") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       "\x1b[A"},
      // A size no terminal has is no size.
      {"a text area beyond any screen",
       {std::string("\x1b[4;9999999;9999999t\x1b[?62;4c")},
       true,
       false,
       true,
       0,
       0,
       ""},
      {"a text area of no pixels",
       {std::string("\x1b[4;0;0t") + kAttributes},
       true,
       false,
       false,
       0,
       0,
       ""},
      {"a text area as large as a window can be",
       {std::string("\x1b[4;32767;32767t") + kAttributes},
       true,
       false,
       false,
       32767,
       32767,
       ""},
      {"a reply cut off when the waiting is over",
       {"\x1b_Gi=31;O"},
       false,
       false,
       false,
       0,
       0,
       "\x1b_Gi=31;O"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ProbeReplies replies;
    std::string keys;
    for (const std::string& bytes : c.arrivals) {
      replies.Feed(bytes);
      keys += replies.TakeKeys(false);
    }
    keys += replies.TakeKeys(true);
    EXPECT_EQ(replies.Done(), c.done);
    EXPECT_EQ(replies.Found().answered, c.done);
    EXPECT_EQ(replies.Found().kitty, c.kitty);
    EXPECT_EQ(replies.Found().sixel, c.sixel);
    EXPECT_EQ(replies.Found().text_area_width_px, c.width_px);
    EXPECT_EQ(replies.Found().text_area_height_px, c.height_px);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(GraphicsProbe, ACellIsOnlyWhatARealTerminalHas) {
  struct {
    int area_width_px, area_height_px, columns, rows;
    bool valid;
    int cell_width_px, cell_height_px;
  } kCases[] = {
      {720, 400, 80, 25, true, 9, 16},
      {1920, 1080, 213, 56, true, 9, 19},
      {7680, 4320, 80, 25, true, 96, 172},  // an 8K screen filled by 80 x 25 cells
      {7680, 4320, 40, 20, false, 0, 0},    // cells larger than that
      {9999999, 9999999, 80, 25, false, 0, 0},
      {32767, 32767, 80, 25, false, 0, 0},  // a window that large has smaller cells
      {0, 400, 80, 25, false, 0, 0},
      {79, 400, 80, 25, false, 0, 0},  // less than a pixel a column
      {720, 400, 0, 25, false, 0, 0},
  };
  for (const auto& c : kCases) {
    int width_px = 0, height_px = 0;
    EXPECT_EQ(CellSizeFromTextArea(c.area_width_px, c.area_height_px, c.columns, c.rows, &width_px,
                                   &height_px),
              c.valid)
        << c.area_width_px << " x " << c.area_height_px << " in " << c.columns << " x " << c.rows;
    if (c.valid) {
      EXPECT_EQ(width_px, c.cell_width_px);
      EXPECT_EQ(height_px, c.cell_height_px);
    }
  }
}

TEST(GraphicsProbe, TheQueryEndsWithTheAttributesRequest) {
  const std::string query = kGraphicsQuery;
  EXPECT_EQ(query.rfind("\x1b[c"), query.size() - 3) << "the request every terminal answers last";
  EXPECT_NE(query.find("a=q"), std::string::npos) << "the image is checked, not kept";
}

}  // namespace
