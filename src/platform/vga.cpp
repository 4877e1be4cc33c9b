#include "platform/vga.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/vga_timing.h"

VgaState Vga;

const uint8_t kDefaultAttrPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 64 EGA-compatible colours of registers 0..63: bits 0-2 give blue, green, red at 2/3
// intensity, bits 3-5 add 1/3. The registers above stay black.
void VgaDefaultDacColor(uint8_t i, uint8_t rgb[3]) {
  if (i >= 64) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  rgb[0] = static_cast<uint8_t>(42 * ((i >> 2) & 1) + 21 * ((i >> 5) & 1));
  rgb[1] = static_cast<uint8_t>(42 * ((i >> 1) & 1) + 21 * ((i >> 4) & 1));
  rgb[2] = static_cast<uint8_t>(42 * (i & 1) + 21 * ((i >> 3) & 1));
}

namespace {

void LoadDefaultDac() {
  for (int i = 0; i < 256; ++i) VgaDefaultDacColor(static_cast<uint8_t>(i), Vga.dac[i]);
  ++Vga.dac_generation;
}

// Phase of the status register at a moment: two per frame, display then retrace.
int64_t StatusPhaseAt(int64_t time_us) {
  int64_t frame = FrameAtUs(time_us);
  bool retrace = time_us >= FrameStartUs(frame + 1) - kRetrace_us;
  return frame * 2 + (retrace ? 1 : 0);
}

int64_t PhaseStartUs(int64_t phase) {
  int64_t frame = phase / 2;
  return (phase & 1) ? FrameStartUs(frame + 1) - kRetrace_us : FrameStartUs(frame);
}

constexpr int kSpinReads = 16;

uint8_t ReadInputStatus() {
  // A read of input status 1 puts the attribute controller's flip-flop back to the index.
  Vga.attr_data_next = false;
  int64_t phase = StatusPhaseAt(ClockNowUs());
  // A busy loop on this register reads the same value over and over until the beam moves
  // on. Instead of spinning, a run of reads that all see one phase sleeps, once it is
  // longer than any sequence of waits the program makes in a row, until the status next
  // changes and reports that change. The reads before that still see the phase as it is,
  // so a wait for the retrace that starts while one is in progress returns at once, and
  // a wait for its end sleeps until it ends, as on the hardware. The sleep is the
  // machine's own pacing: the real clock runs ahead through a short one (the end of the
  // retrace) and stops the host for a long one.
  if (phase <= Vga.last_status_phase) {
    if (++Vga.status_repeats >= kSpinReads) {
      phase = Vga.last_status_phase + 1;
      ClockPassUntilUs(PhaseStartUs(phase));
      Vga.status_repeats = 0;
    } else {
      phase = Vga.last_status_phase;
    }
  } else {
    Vga.status_repeats = 0;
  }
  Vga.last_status_phase = phase;
  return (phase & 1) ? kStatusRetrace : 0;
}

// The registers of the 80 x 25 colour text mode with 400 scan lines, as the mode set
// programs them.
constexpr uint8_t kTextModeCrtc[kCrtcStandardRegisters] = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t kTextModeSeq[kSeqRegisters] = {0x03, 0x00, 0x03, 0x00, 0x02};
constexpr uint8_t kTextModeAttr[kAttrRegisters] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                   0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                   0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};

// The CRTC register a write to 3D5h reaches; null for an index the adapter has not.
uint8_t* CrtcRegister(uint8_t index) {
  if (index < kCrtcStandardRegisters) return &Vga.crtc[index];
  if (!Vga.extended) return nullptr;
  if (index == kCrtcOffsetExtension) return &Vga.crtc_offset_extension;
  if (index == kCrtcStartExtension) return &Vga.crtc_start_extension;
  return nullptr;
}

void WriteAttributeController(uint8_t value) {
  if (!Vga.attr_data_next) {
    Vga.attr_index = value & 0x3F;
  } else {
    const uint8_t index = Vga.attr_index & 0x1F;
    if (index < kAttrRegisters) Vga.attr[index] = value;
  }
  Vga.attr_data_next = !Vga.attr_data_next;
}

}  // namespace

void VgaResetRegisters() {
  std::memcpy(Vga.crtc, kTextModeCrtc, sizeof Vga.crtc);
  Vga.crtc_offset_extension = 0;
  Vga.crtc_start_extension = 0;
  Vga.crtc_index = 0;
  std::memcpy(Vga.seq, kTextModeSeq, sizeof Vga.seq);
  Vga.seq_index = 0;
  std::memcpy(Vga.attr, kTextModeAttr, sizeof Vga.attr);
  Vga.attr_index = kAttrPaletteAddressSource;
  Vga.attr_data_next = false;
  Vga.dac_write_index = Vga.dac_read_index = 0;
  Vga.dac_component = 0;
  Vga.dac_reading = false;
  LoadDefaultDac();
}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case kPortAttrIndexData:
      WriteAttributeController(value);
      break;
    case kPortSeqIndex:
      Vga.seq_index = value & 0x07;
      break;
    case kPortSeqData:
      if (Vga.seq_index < kSeqRegisters) Vga.seq[Vga.seq_index] = value;
      break;
    case kPortCrtcIndex:
      // The VGA decodes five bits of the index; the extended machine all eight, for its
      // extension registers.
      Vga.crtc_index = Vga.extended ? value : static_cast<uint8_t>(value & 0x1F);
      break;
    case kPortCrtcData:
      if (uint8_t* reg = CrtcRegister(Vga.crtc_index)) *reg = value;
      break;
    case kPortDacReadIndex:
      Vga.dac_read_index = value;
      Vga.dac_component = 0;
      Vga.dac_reading = true;
      break;
    case kPortDacWriteIndex:
      Vga.dac_write_index = value;
      Vga.dac_component = 0;
      Vga.dac_reading = false;
      break;
    case kPortDacData:
      Vga.dac[Vga.dac_write_index][Vga.dac_component] = value & 0x3F;
      if (++Vga.dac_component == 3) {
        Vga.dac_component = 0;
        ++Vga.dac_write_index;  // wraps at 256 like the hardware index
        ++Vga.dac_generation;
      }
      break;
    default:
      break;
  }
}

void PortOutWord(uint16_t port, uint16_t value) {
  PortOut(port, static_cast<uint8_t>(value & 0xFF));
  PortOut(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t PortIn(uint16_t port) {
  switch (port) {
    case kPortInputStatus1:
      return ReadInputStatus();
    case kPortAttrIndexData:
      return Vga.attr_index;
    case kPortAttrDataRead: {
      const uint8_t index = Vga.attr_index & 0x1F;
      return index < kAttrRegisters ? Vga.attr[index] : 0xFF;
    }
    case kPortSeqIndex:
      return Vga.seq_index;
    case kPortSeqData:
      return Vga.seq_index < kSeqRegisters ? Vga.seq[Vga.seq_index] : 0xFF;
    case kPortCrtcIndex:
      return Vga.crtc_index;
    case kPortCrtcData: {
      const uint8_t* reg = CrtcRegister(Vga.crtc_index);
      return reg != nullptr ? *reg : 0xFF;
    }
    case kPortDacReadIndex:
      return Vga.dac_reading ? 3 : 0;
    case kPortDacWriteIndex:
      return Vga.dac_write_index;
    case kPortDacData: {
      uint8_t v = Vga.dac[Vga.dac_read_index][Vga.dac_component];
      if (++Vga.dac_component == 3) {
        Vga.dac_component = 0;
        ++Vga.dac_read_index;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

uint32_t VgaStartAddress() {
  uint32_t start = static_cast<uint32_t>(Vga.crtc[kCrtcStartHigh] << 8 | Vga.crtc[kCrtcStartLow]);
  if (Vga.extended) start |= static_cast<uint32_t>(Vga.crtc_start_extension) << 16;
  return start;
}

uint8_t VgaPresetRowScan() {
  return Vga.crtc[kCrtcPresetRowScan] & 0x1F;
}

uint16_t VgaCursorAddress() {
  return static_cast<uint16_t>(Vga.crtc[kCrtcCursorHigh] << 8 | Vga.crtc[kCrtcCursorLow]);
}

bool VgaCursorVisible() {
  uint8_t start = Vga.crtc[kCrtcCursorStart];
  return (start & 0x20) == 0 && (start & 0x1F) <= (Vga.crtc[kCrtcCursorEnd] & 0x1F);
}

int VgaRowWidthCells() {
  int words = Vga.crtc[kCrtcOffset];
  if (Vga.extended) words |= ((Vga.crtc_offset_extension >> 4) & 0x03) << 8;
  return words * 2;
}

int VgaShownColumns() {
  return Vga.crtc[kCrtcHorizontalDisplayEnd] + 1;
}

int VgaShownScanLines() {
  const uint8_t overflow = Vga.crtc[kCrtcOverflow];
  const int end =
      Vga.crtc[kCrtcVerticalDisplayEnd] | ((overflow >> 1) & 1) << 8 | ((overflow >> 6) & 1) << 9;
  return end + 1;
}

int VgaCellHeight_px() {
  return (Vga.crtc[kCrtcMaxScanLine] & 0x1F) + 1;
}

int VgaCellWidth_px() {
  return (Vga.seq[kSeqClockingMode] & 0x01) ? 8 : 9;
}

int VgaPanning_px() {
  const int value = Vga.attr[kAttrHorizontalPanning] & 0x0F;
  if (VgaCellWidth_px() == 8) return value & 0x07;
  return value < 8 ? value + 1 : 0;
}

bool VgaBlinkEnabled() {
  return (Vga.attr[kAttrModeControl] & kAttrModeBlinkEnable) != 0;
}

bool VgaLineGraphics() {
  return (Vga.attr[kAttrModeControl] & kAttrModeLineGraphics) != 0;
}

bool VgaScreenOn() {
  return (Vga.attr_index & kAttrPaletteAddressSource) != 0;
}

uint8_t VgaColorDacIndex(uint8_t text_colour) {
  const uint8_t colour = text_colour & Vga.attr[kAttrColorPlaneEnable] & 0x0F;
  const uint8_t palette = Vga.attr[colour] & 0x3F;
  const uint8_t select = Vga.attr[kAttrColorSelect];
  // Bits 6-7 of the DAC register come from the colour select register; bits 4-5 too when
  // the mode control register's bit 7 says so.
  if (Vga.attr[kAttrModeControl] & 0x80)
    return static_cast<uint8_t>((select & 0x0C) << 4 | (select & 0x03) << 4 | (palette & 0x0F));
  return static_cast<uint8_t>((select & 0x0C) << 4 | palette);
}

uint32_t VgaFontMapOffset(int map) {
  // Maps 0-3 lie at 0, 16, 32 and 48 KB, maps 4-7 8 KB above each.
  static constexpr uint32_t kMapOffset[kFontMaps] = {0x0000, 0x4000, 0x8000, 0xC000,
                                                     0x2000, 0x6000, 0xA000, 0xE000};
  return kMapOffset[map & 7];
}

const uint8_t* VgaGlyph(uint8_t ch, uint8_t attr) {
  const uint8_t select = Vga.seq[kSeqCharMapSelect];
  const int map = (attr & 0x08) ? ((select >> 2) & 0x03) | ((select >> 3) & 0x04)
                                : (select & 0x03) | ((select >> 2) & 0x04);
  return Vga.font + VgaFontMapOffset(map) + static_cast<uint32_t>(ch) * kGlyphBytes;
}
