#include "platform/bios.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_font.h"

namespace {

int text_cell_width_px = 9;

}  // namespace

uint8_t BiosGetVideoMode() {
  return Vga.video_mode;
}

void BiosSetVideoMode(uint8_t mode) {
  Vga.video_mode = mode;
  // The mode set blanks the whole display memory in light grey on black; the extended
  // page starts again at its first size.
  if (TextPageExtended()) TextPageClear();
  for (uint32_t offset = 0; offset < DisplayMemoryBytes(); offset += 2)
    PokeCell(offset, 0x20, 0x07);
  VgaResetRegisters();
  if (text_cell_width_px == 8) {
    Vga.seq[kSeqClockingMode] |= 0x01;
    Vga.attr[kAttrHorizontalPanning] = 0x00;  // no panning in 8-dot cells
  }
  BiosLoadRomFont(0);
  BiosSetCursorPosition(0, 0);
}

void BiosSetTextCellWidth(int dots) {
  text_cell_width_px = dots == 8 ? 8 : 9;
}

int BiosTextCellWidth() {
  return text_cell_width_px;
}

void BiosLoadUserFont(int map, int first, int count, int bytes_per_glyph, const uint8_t* glyphs) {
  if (bytes_per_glyph < 1 || bytes_per_glyph > kGlyphBytes || first < 0 || count < 0) return;
  const uint32_t base = VgaFontMapOffset(map);
  for (int i = 0; i < count && first + i < 256; ++i)
    std::memcpy(Vga.font + base + static_cast<uint32_t>(first + i) * kGlyphBytes,
                glyphs + static_cast<size_t>(i) * static_cast<size_t>(bytes_per_glyph),
                static_cast<size_t>(bytes_per_glyph));
  ++Vga.font_generation;
  Vga.rom_font = false;
}

void BiosLoadRomFont(int map) {
  const uint8_t(*rom)[16] = VgaCellWidth_px() == 9 ? kVgaFont9Dot : kVgaFont8Dot;
  const uint32_t base = VgaFontMapOffset(map);
  std::memset(Vga.font + base, 0, 256 * kGlyphBytes);
  BiosLoadUserFont(map, 0, 256, 16, &rom[0][0]);
  Vga.rom_font = map == 0;
}

void BiosSetCharacterMaps(uint8_t select) {
  Vga.seq[kSeqCharMapSelect] = select;
}

struct VideoState {
  uint8_t crtc[kCrtcStandardRegisters] = {};
  uint8_t crtc_offset_extension = 0;
  uint8_t crtc_start_extension = 0;
  uint8_t seq[kSeqRegisters] = {};
  uint8_t attr[kAttrRegisters] = {};
  uint8_t attr_index = 0;
  uint8_t dac[256][3] = {};
  std::vector<uint8_t> font;
  bool rom_font = false;
};

std::shared_ptr<const VideoState> BiosSaveVideoState() {
  auto state = std::make_shared<VideoState>();
  std::memcpy(state->crtc, Vga.crtc, sizeof state->crtc);
  state->crtc_offset_extension = Vga.crtc_offset_extension;
  state->crtc_start_extension = Vga.crtc_start_extension;
  std::memcpy(state->seq, Vga.seq, sizeof state->seq);
  std::memcpy(state->attr, Vga.attr, sizeof state->attr);
  state->attr_index = Vga.attr_index;
  std::memcpy(state->dac, Vga.dac, sizeof state->dac);
  state->font.assign(Vga.font, Vga.font + kFontPlaneBytes);
  state->rom_font = Vga.rom_font;
  return state;
}

void BiosRestoreVideoState(const VideoState& state) {
  std::memcpy(Vga.crtc, state.crtc, sizeof Vga.crtc);
  Vga.crtc_offset_extension = state.crtc_offset_extension;
  Vga.crtc_start_extension = state.crtc_start_extension;
  std::memcpy(Vga.seq, state.seq, sizeof Vga.seq);
  std::memcpy(Vga.attr, state.attr, sizeof Vga.attr);
  Vga.attr_index = state.attr_index;
  Vga.attr_data_next = false;
  // Only what changed counts as a change of the DAC or of the font.
  if (std::memcmp(Vga.dac, state.dac, sizeof Vga.dac) != 0) {
    std::memcpy(Vga.dac, state.dac, sizeof Vga.dac);
    ++Vga.dac_generation;
  }
  if (std::memcmp(Vga.font, state.font.data(), kFontPlaneBytes) != 0) {
    std::memcpy(Vga.font, state.font.data(), kFontPlaneBytes);
    ++Vga.font_generation;
  }
  Vga.rom_font = state.rom_font;
}

void BiosSetCursorShape(uint8_t start_line, uint8_t end_line) {
  Vga.crtc[kCrtcCursorStart] = start_line;
  Vga.crtc[kCrtcCursorEnd] = end_line;
}

void BiosSetCursorPosition(uint8_t column, uint8_t row) {
  uint16_t address = static_cast<uint16_t>(row * kTextColumns + column);
  Vga.crtc[kCrtcCursorHigh] = static_cast<uint8_t>(address >> 8);
  Vga.crtc[kCrtcCursorLow] = static_cast<uint8_t>(address & 0xFF);
}

void BiosGetCursorPosition(uint8_t* column, uint8_t* row) {
  const uint16_t address =
      static_cast<uint16_t>(Vga.crtc[kCrtcCursorHigh] << 8 | Vga.crtc[kCrtcCursorLow]);
  *column = static_cast<uint8_t>(address % kTextColumns);
  *row = static_cast<uint8_t>(address / kTextColumns > 255 ? 255 : address / kTextColumns);
}
