// The code page 437 copy of a page whose cells came from elsewhere than the interpreter:
// the glyphs whose bytes a reader takes for controls are written as glyphs like them, and
// every other cell as it is, so nothing in the copy moves the cursor or ends the text.
#include "export/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/text_page.h"

namespace {

TEST(PageText, GlyphsOfControlBytesAreWrittenAsGlyphsLikeThem) {
  ClockUseVirtual(true);
  MachineSetup machine;
  PowerOn(machine);
  TextPageClear();
  const std::string glyphs =
      "A\x07\x08\x09\x0A\x0B\x0C\x0D\x1A\x1B"
      "B";
  for (size_t i = 0; i < glyphs.size(); ++i)
    PokeCell(static_cast<int64_t>(i) * 2, static_cast<uint8_t>(glyphs[i]), 0x07);
  // A cell never written between two that were: it stays what it is, nothing on black.
  PokeCell(static_cast<int64_t>(glyphs.size() + 1) * 2, 'C', 0x07);
  TempTree out;
  PageTextSetup setup;
  setup.format = ExportFormat::kAnsi;
  std::string error;
  ASSERT_TRUE(WritePageText(out.Path("copy.ans"), 1, setup, &error)) << error;
  const std::string copy = ReadHostFile(out.Path("copy.ans"));
  const std::string text = copy.substr(0, copy.find('\x1A'));
  EXPECT_EQ(text, std::string("A\xF9\xDBo\xDBo+\x0E\x10\x11"
                              "B\x1b[30m") +
                      '\0' + "\x1b[37mC\r\n");
}

}  // namespace
