// The adapter's registers as a DOS program reaches them through the ports: the attribute
// controller with its flip-flop, the sequencer's cell width, the CRTC's row width, cell
// height and extension registers, font memory, and the extended machine's growing page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_font.h"

namespace {

void PowerOnMachine(bool extended, int cell_width_px = 9) {
  ClockUseVirtual(true);
  MachineSetup setup;
  setup.extended = extended;
  setup.text_cell_width_px = cell_width_px;
  PowerOn(setup);
}

void WriteAttr(uint8_t index, uint8_t value) {
  PortIn(kPortInputStatus1);  // the flip-flop to the index
  PortOut(kPortAttrIndexData, static_cast<uint8_t>(index | kAttrPaletteAddressSource));
  PortOut(kPortAttrIndexData, value);
}

void WriteCrtc(uint8_t index, uint8_t value) {
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>(value << 8 | index));
}

TEST(VgaRegisters, TheModeSetLeavesThe80By25TextMode) {
  PowerOnMachine(false);
  EXPECT_EQ(VgaShownColumns(), 80);
  EXPECT_EQ(VgaShownScanLines(), 400);
  EXPECT_EQ(VgaCellHeight_px(), 16);
  EXPECT_EQ(VgaCellWidth_px(), 9);
  EXPECT_EQ(VgaRowWidthCells(), 80);
  EXPECT_EQ(VgaPanning_px(), 0);
  EXPECT_TRUE(VgaBlinkEnabled());
  EXPECT_TRUE(VgaLineGraphics());
  EXPECT_TRUE(VgaScreenOn());
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(VgaColorDacIndex(static_cast<uint8_t>(i)), kDefaultAttrPalette[i]) << i;
  // The 8-dot setup programs the sequencer and loads the 8-dot ROM glyphs.
  PowerOnMachine(false, 8);
  EXPECT_EQ(VgaCellWidth_px(), 8);
  EXPECT_EQ(VgaPanning_px(), 0);
  EXPECT_EQ(std::memcmp(VgaGlyph('M', 0x07), kVgaFont8Dot['M'], 16), 0);
  PowerOnMachine(false, 9);
  EXPECT_EQ(std::memcmp(VgaGlyph('M', 0x07), kVgaFont9Dot['M'], 16), 0);
}

TEST(VgaRegisters, AttributeControllerTakesIndexThenDataUntilStatusIsRead) {
  PowerOnMachine(false);
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, 0x20 | kAttrModeControl);
  PortOut(kPortAttrIndexData, 0x04);  // data: blink off, line graphics on
  EXPECT_FALSE(VgaBlinkEnabled());
  // The flip-flop is back at the index: this write selects the panning register.
  PortOut(kPortAttrIndexData, 0x20 | kAttrHorizontalPanning);
  PortOut(kPortAttrIndexData, 0x03);
  EXPECT_EQ(Vga.attr[kAttrHorizontalPanning], 0x03);
  EXPECT_EQ(PortIn(kPortAttrIndexData), 0x20 | kAttrHorizontalPanning);
  EXPECT_EQ(PortIn(kPortAttrDataRead), 0x03);
  // A status read in between puts the flip-flop back: the value goes in as an index.
  PortOut(kPortAttrIndexData, 0x20 | kAttrModeControl);
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, 0x20 | 0x01);
  PortOut(kPortAttrIndexData, 0x3F);
  EXPECT_EQ(Vga.attr[1], 0x3F);
  EXPECT_EQ(Vga.attr[kAttrModeControl], 0x04);
  // The index without its palette address source bit blanks the screen.
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, 0x01);
  EXPECT_FALSE(VgaScreenOn());
}

TEST(VgaRegisters, PanningRegisterGivesThePixelsAsTheVgaCounts) {
  struct {
    int cell_width_px;
    uint8_t value;
    int pixels;
  } kCases[] = {{9, 8, 0}, {9, 0, 1}, {9, 3, 4}, {9, 7, 8}, {9, 12, 0},
                {8, 0, 0}, {8, 1, 1}, {8, 7, 7}, {8, 8, 0}};
  for (const auto& c : kCases) {
    PowerOnMachine(false, c.cell_width_px);
    WriteAttr(kAttrHorizontalPanning, c.value);
    EXPECT_EQ(VgaPanning_px(), c.pixels) << c.cell_width_px << " dots, value " << int{c.value};
  }
}

TEST(VgaRegisters, RowWidthCellHeightAndCellWidthFromTheirRegisters) {
  PowerOnMachine(false);
  WriteCrtc(kCrtcOffset, 0x50);
  EXPECT_EQ(VgaRowWidthCells(), 160);
  WriteCrtc(kCrtcMaxScanLine, 0x47);  // 8 scan lines, line compare bit kept
  EXPECT_EQ(VgaCellHeight_px(), 8);
  PortOutWord(kPortSeqIndex, 0x0101);
  EXPECT_EQ(VgaCellWidth_px(), 8);
  // The VGA has no extension registers: 51h reads back nothing and changes nothing.
  WriteCrtc(kCrtcOffsetExtension, 0x30);
  EXPECT_EQ(VgaRowWidthCells(), 160);  // index 51h is 11h to the VGA
  PowerOnMachine(true);
  WriteCrtc(kCrtcOffset, 0xFF);
  WriteCrtc(kCrtcOffsetExtension, 0x30);
  EXPECT_EQ(VgaRowWidthCells(), 1023 * 2);
}

TEST(VgaRegisters, StartAddressExtensionOnlyOnTheExtendedMachine) {
  PowerOnMachine(false);
  WriteCrtc(kCrtcStartHigh, 0x12);
  WriteCrtc(kCrtcStartLow, 0x34);
  WriteCrtc(kCrtcStartExtension, 0x05);  // index 69h is 09h to the VGA: maximum scan line
  EXPECT_EQ(VgaStartAddress(), 0x1234u);
  EXPECT_EQ(VgaCellHeight_px(), 6);
  PowerOnMachine(true);
  WriteCrtc(kCrtcStartHigh, 0x12);
  WriteCrtc(kCrtcStartLow, 0x34);
  WriteCrtc(kCrtcStartExtension, 0x05);
  EXPECT_EQ(VgaStartAddress(), 0x051234u);
  EXPECT_EQ(VgaCellHeight_px(), 16);
  PortOut(kPortCrtcIndex, kCrtcStartExtension);
  EXPECT_EQ(PortIn(kPortCrtcData), 0x05);
}

TEST(VgaRegisters, CharacterMapsChosenByAttributeBit3) {
  PowerOnMachine(false);
  std::vector<uint8_t> block(32, 0xFF);
  BiosLoadUserFont(1, 'A', 1, 32, block.data());
  // Map B (bit 3 clear) is 0, map A (bit 3 set) is 1.
  BiosSetCharacterMaps(0x04);
  EXPECT_EQ(VgaGlyph('A', 0x07)[0], kVgaFont9Dot['A'][0]);
  EXPECT_EQ(VgaGlyph('A', 0x0F)[0], 0xFF);
  // Map numbers 4-7 take the high bits of the register.
  BiosLoadUserFont(5, 'B', 1, 32, block.data());
  BiosSetCharacterMaps(0x10 | 0x01);  // map B = 5
  EXPECT_EQ(VgaGlyph('B', 0x07)[31], 0xFF);
  EXPECT_EQ(VgaFontMapOffset(5), 0x6000u);
}

TEST(VgaRegisters, ColourPlaneEnableAndColourSelectShapeTheDacIndex) {
  PowerOnMachine(false);
  WriteAttr(kAttrColorPlaneEnable, 0x07);
  EXPECT_EQ(VgaColorDacIndex(9), kDefaultAttrPalette[1]);
  WriteAttr(kAttrColorPlaneEnable, 0x0F);
  WriteAttr(kAttrColorSelect, 0x0C);
  EXPECT_EQ(VgaColorDacIndex(1), 0xC0 | 0x01);
}

TEST(TextPageGrowth, VgaPageWrapsExtendedPageGrows) {
  PowerOnMachine(false);
  PokeCell(65536 + 10, 'a', 0x1F);
  EXPECT_EQ(TextPage[10], 'a');
  EXPECT_EQ(TextPageBytes(), 65536u);
  PokeCell(-162, 'b', 0x07);
  EXPECT_EQ(TextPage[65536 - 162], 'b');

  PowerOnMachine(true);
  EXPECT_EQ(DisplayMemoryBytes(), TextPageBytes());
  PokeCell(65536 + 10, 'c', 0x1F);
  EXPECT_EQ(TextPageBytes(), 131072u);
  EXPECT_EQ(TextPage[65536 + 10], 'c');
  EXPECT_NE(TextPage[10], 'c');  // never into its own top
  PokeCell(-162, 'd', 0x07);     // below 0 still wraps at the page's size
  EXPECT_EQ(TextPage[131072 - 162], 'd');
  // Past the largest page a store is dropped.
  PokeCell(static_cast<int64_t>(kMaxTextPageBytes) + 4, 'e', 0x07);
  EXPECT_EQ(TextPageBytes(), 131072u);
  TextPageClear();
  EXPECT_EQ(TextPageBytes(), 65536u);
}

}  // namespace
