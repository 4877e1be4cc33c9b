// Every picture follows the adapter's registers as a DOS program writes them through the
// ports: the blink bit, the row width, the horizontal panning, the extended machine's start
// address and font memory show in the cell view, the PNG picture and the kitty picture, and
// the viewer gives the adapter back as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/browser_state.h"
#include "browser/viewer.h"
#include "dos_test_tree.h"
#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/terminal/kitty_renderer.h"
#include "kitty_model.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_font.h"

namespace {

void PowerOnMachine(bool extended) {
  ClockUseVirtual(true);
  MachineSetup setup;
  setup.extended = extended;
  PowerOn(setup);
}

void WriteCrtc(uint8_t index, uint8_t value) {
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>(value << 8 | index));
}

void WriteAttr(uint8_t index, uint8_t value) {
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, static_cast<uint8_t>(index | kAttrPaletteAddressSource));
  PortOut(kPortAttrIndexData, value);
}

// Cells of a page whose rows are `width` cells wide: a different glyph and colour in each.
void FillPage(int rows, int width) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c)
      PokeCell((static_cast<int64_t>(r) * width + c) * 2, static_cast<uint8_t>('A' + (r + c) % 26),
               static_cast<uint8_t>(((r % 7) + 1) << 4 | ((c % 15) + 1)));
}

FrameImage Picture() {
  FrameImage image;
  RenderCellView(CaptureCellView(ClockNowUs()), &image);
  return image;
}

uint8_t PixelAt(const FrameImage& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width_px) +
                      static_cast<size_t>(x)];
}

TEST(AdapterPictures, BlinkBitClearedShowsBrightBackgrounds) {
  PowerOnMachine(false);
  PokeCell(0, ' ', 0x9F);  // background 1 with bit 7: blink, or light blue
  const CellView blinking = CaptureCellView(0);
  EXPECT_TRUE(AnyBlinkingCell(blinking));
  EXPECT_EQ(PixelAt(Picture(), 2, 2), 1);
  WriteAttr(kAttrModeControl, 0x04);  // blink enable off, line graphics on
  const CellView bright = CaptureCellView(0);
  EXPECT_FALSE(bright.blink_enabled);
  EXPECT_FALSE(AnyBlinkingCell(bright));
  EXPECT_EQ(ViewCell(bright, 0, 0)[1], 0x9F) << "the cell keeps its attribute byte";
  EXPECT_EQ(PixelAt(Picture(), 2, 2), 9);
}

TEST(AdapterPictures, OffsetRegisterGivesTheRowWidth) {
  PowerOnMachine(false);
  FillPage(20, 160);
  WriteCrtc(kCrtcOffset, 0x50);  // 80 words: 160 cells a row
  const CellView view = CaptureCellView(0);
  EXPECT_EQ(view.row_width_cells, 160);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(ViewCell(view, r, 5)[0], 'A' + (r + 5) % 26) << r;
  // The start address picks a column of the wide row.
  WriteCrtc(kCrtcStartLow, 80);
  EXPECT_EQ(ViewCell(CaptureCellView(0), 1, 0)[0], 'A' + (1 + 80) % 26);
}

TEST(AdapterPictures, PanningMovesThePictureByItsPixelsInThePngAndKitty) {
  PowerOnMachine(false);
  FillPage(30, 80);
  const FrameImage unpanned = Picture();
  const std::string nothing;
  for (int pixels = 1; pixels <= 8; ++pixels) {
    // 9-dot cells: register values 0..7 move the picture 1..8 pixels.
    WriteAttr(kAttrHorizontalPanning, static_cast<uint8_t>(pixels - 1));
    const CellView view = CaptureCellView(0);
    ASSERT_EQ(view.pan_px, pixels);
    const FrameImage panned = Picture();
    ASSERT_EQ(panned.width_px, unpanned.width_px);
    for (int y = 0; y < 400; y += 37)
      for (int x = 0; x + pixels < 720; x += 13)
        ASSERT_EQ(PixelAt(panned, x, y), PixelAt(unpanned, x + pixels, y))
            << pixels << " px, at " << x << "," << y;
    // The column that comes in at the right is the next cell in display memory.
    EXPECT_EQ(ViewCell(view, 0, 80)[0], 'A' + 1 % 26);

    KittyRenderer kitty({80, 25});
    KittyModel model;
    std::string out;
    kitty.Render(view, &out);
    model.Apply(out);
    ASSERT_EQ(model.placements.size(), 1u);
    const ModelPlacement& placement = model.placements.begin()->second;
    EXPECT_EQ(placement.x_px, pixels);
    EXPECT_EQ(placement.width_px, 720);
    const ModelImage& image = model.images.at(model.placements.begin()->first.first);
    for (int y = 0; y < 400; y += 41)
      for (int x = 0; x < 720; x += 17) {
        const uint8_t* rgb =
            image.rgb.data() + (static_cast<size_t>(placement.y_px + y) * image.width_px +
                                static_cast<size_t>(placement.x_px + x)) *
                                   3;
        const uint8_t* want = panned.palette_rgb[PixelAt(panned, x, y)];
        ASSERT_EQ(std::memcmp(rgb, want, 3), 0) << pixels << " px, kitty at " << x << "," << y;
      }
  }
}

TEST(AdapterPictures, ExtendedStartAddressShowsRowsPast64K) {
  PowerOnMachine(true);
  // Row 1000 of an 80-column page lies at cell 80,000, past the 16 bits of the VGA.
  const int64_t row = 1000;
  PokeCell(row * 160, 'X', 0x1E);
  PokeCell(row * 160 + 2, 'Y', 0x1E);
  const uint32_t start = static_cast<uint32_t>(row * 80);
  WriteCrtc(kCrtcStartHigh, static_cast<uint8_t>(start >> 8));
  WriteCrtc(kCrtcStartLow, static_cast<uint8_t>(start));
  WriteCrtc(kCrtcStartExtension, static_cast<uint8_t>(start >> 16));
  const CellView view = CaptureCellView(0);
  EXPECT_EQ(view.start_address, start);
  EXPECT_EQ(ViewCell(view, 0, 0)[0], 'X');
  EXPECT_EQ(ViewCell(view, 0, 1)[0], 'Y');
  // The extended page did not wrap: the top rows are untouched.
  EXPECT_NE(TextPage[(row * 160) & 0xFFFF], 'X');
  // The VGA's page and start address have 16 bits: the same row lands 64 KB lower, in
  // the page's own top, and the extension register is the maximum scan line to it.
  PowerOnMachine(false);
  PokeCell(row * 160, 'X', 0x1E);
  EXPECT_EQ(TextPage[(row * 160) & 0xFFFF], 'X');
  WriteCrtc(kCrtcStartHigh, static_cast<uint8_t>(start >> 8));
  WriteCrtc(kCrtcStartLow, static_cast<uint8_t>(start));
  EXPECT_EQ(CaptureCellView(0).start_address, start & 0xFFFF);
}

TEST(AdapterPictures, AGlyphChangedInFontMemoryIsDrawnChanged) {
  PowerOnMachine(false);
  PokeCell(0, 'A', 0x0F);
  const FrameImage before = Picture();
  EXPECT_EQ(PixelAt(before, 0, 0), 0) << "the ROM's A has no dot in its top-left corner";
  std::vector<uint8_t> block(16, 0xFF);
  BiosLoadUserFont(0, 'A', 1, 16, block.data());
  const CellView view = CaptureCellView(0);
  EXPECT_FALSE(view.rom_font);
  const FrameImage after = Picture();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(after, x, y), 15) << x << "," << y;
  // The ninth dot of a letter stays the background.
  EXPECT_EQ(PixelAt(after, 8, 3), 0);
  // An 8-scan-line font: the screen's 400 lines hold 50 rows.
  WriteCrtc(kCrtcMaxScanLine, 0x47);
  EXPECT_EQ(CaptureCellView(0).rows, 50);
}

class ViewerAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerOnMachine(false);
    MountTree(tree_);
    Browser = BrowserState{};
    KeyboardClear();
  }
  TempTree tree_;
};

TEST_F(ViewerAdapterTest, TheViewerLeavesTheAdapterAsItFoundIt) {
  std::string art;
  for (int line = 0; line < 60; ++line) art += "\x1b[1;3" + std::to_string(line % 8) + "mLine\r\n";
  tree_.Write("TALL.ANS", art);
  const std::vector<uint8_t> registers_before(
      reinterpret_cast<const uint8_t*>(&Vga.crtc[0]),
      reinterpret_cast<const uint8_t*>(&Vga.crtc[0]) + sizeof Vga.crtc);
  uint8_t dac_before[256][3];
  std::memcpy(dac_before, Vga.dac, sizeof dac_before);
  uint8_t attr_before[kAttrRegisters];
  std::memcpy(attr_before, Vga.attr, sizeof attr_before);
  Browser.ChosenFile = "TALL.ANS";
  ClearTextPage();
  // Scrolled down and left with Escape.
  KeyboardPush(SpecialKey(kScanPgDn));
  KeyboardPush(PlainKey(kKeyEscape));
  ViewArt();
  EXPECT_EQ(std::memcmp(registers_before.data(), Vga.crtc, sizeof Vga.crtc), 0);
  EXPECT_EQ(std::memcmp(dac_before, Vga.dac, sizeof dac_before), 0);
  EXPECT_EQ(std::memcmp(attr_before, Vga.attr, sizeof attr_before), 0);
}

TEST(AdapterPictures, VideoStateSaveAndRestoreGiveBackRegistersPaletteAndFont) {
  PowerOnMachine(true);
  const auto saved = BiosSaveVideoState();
  WriteCrtc(kCrtcOffset, 0x50);
  WriteCrtc(kCrtcStartExtension, 3);
  WriteAttr(kAttrModeControl, 0x04);
  WriteAttr(kAttrHorizontalPanning, 2);
  PortOutWord(kPortSeqIndex, 0x0101);
  PortOut(kPortDacWriteIndex, 0);
  for (int i = 0; i < 3; ++i) PortOut(kPortDacData, 63);
  std::vector<uint8_t> block(32, 0xAA);
  BiosLoadUserFont(0, 'Q', 1, 32, block.data());
  BiosRestoreVideoState(*saved);
  const CellView view = CaptureCellView(0);
  EXPECT_EQ(view.row_width_cells, 80);
  EXPECT_EQ(VgaStartAddress(), 0u);
  EXPECT_TRUE(view.blink_enabled);
  EXPECT_EQ(view.pan_px, 0);
  EXPECT_EQ(view.cell_width_px, 9);
  EXPECT_EQ(view.palette[0][0], 0);
  EXPECT_TRUE(view.rom_font);
  EXPECT_EQ(std::memcmp(VgaGlyph('Q', 0x07), kVgaFont9Dot['Q'], 16), 0);
}

}  // namespace
