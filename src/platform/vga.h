// The VGA adapter as the program reaches it: through I/O ports. The CRTC (3D4h/3D5h),
// the sequencer (3C4h/3C5h), the attribute controller (3C0h/3C1h), input status register 1
// (3DAh) and the DAC (3C7h/3C8h/3C9h) behave as on real hardware, auto-increment and the
// attribute controller's flip-flop included, so register writes stay exactly as a DOS
// program makes them.
//
// Two machines: the VGA itself, with its 32 KB of text display memory, and the extended
// machine of later VGA-compatible adapters, whose display memory is as large as the art
// needs and whose start address reaches all of it through the CRTC's extension register
// (kCrtcStartExtension). Everything else is the same on both.
#pragma once

#include <cstdint>

inline constexpr uint16_t kPortAttrIndexData = 0x3C0;  // write: index, then data (flip-flop)
inline constexpr uint16_t kPortAttrDataRead = 0x3C1;
inline constexpr uint16_t kPortSeqIndex = 0x3C4;
inline constexpr uint16_t kPortSeqData = 0x3C5;
inline constexpr uint16_t kPortCrtcIndex = 0x3D4;
inline constexpr uint16_t kPortCrtcData = 0x3D5;
inline constexpr uint16_t kPortInputStatus1 = 0x3DA;
inline constexpr uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr uint16_t kPortDacData = 0x3C9;

// CRTC registers.
inline constexpr uint8_t kCrtcHorizontalDisplayEnd = 0x01;  // shown character columns - 1
inline constexpr uint8_t kCrtcOverflow = 0x07;  // bits 1 and 6: vertical display end 8, 9
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;
inline constexpr uint8_t kCrtcMaxScanLine = 0x09;  // bits 0-4: scan lines per character row - 1
inline constexpr uint8_t kCrtcCursorStart = 0x0A;
inline constexpr uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr uint8_t kCrtcStartHigh = 0x0C;
inline constexpr uint8_t kCrtcStartLow = 0x0D;
inline constexpr uint8_t kCrtcCursorHigh = 0x0E;
inline constexpr uint8_t kCrtcCursorLow = 0x0F;
inline constexpr uint8_t kCrtcVerticalDisplayEnd = 0x12;  // shown scan lines - 1, bits 0-7
inline constexpr uint8_t kCrtcOffset = 0x13;  // logical row width in words (2 cells each)
inline constexpr uint8_t kCrtcStandardRegisters = 0x19;  // 00h..18h
// The extended machine's two extension registers, at the indices later S3-compatible
// adapters gave the same bits, so a program written for those finds them where it looks:
// 51h bits 4-5 hold bits 8-9 of the offset (rows of up to 2046 cells), 69h holds bits
// 16-23 of the start address (a start anywhere in 16 M cells, 32 MB of display memory).
inline constexpr uint8_t kCrtcOffsetExtension = 0x51;
inline constexpr uint8_t kCrtcStartExtension = 0x69;

// Sequencer registers.
inline constexpr uint8_t kSeqClockingMode = 0x01;  // bit 0: 8-dot character clocks
inline constexpr uint8_t kSeqCharMapSelect = 0x03;
inline constexpr uint8_t kSeqRegisters = 0x05;

// Attribute controller registers (00h..0Fh are the palette).
inline constexpr uint8_t kAttrModeControl = 0x10;
inline constexpr uint8_t kAttrOverscan = 0x11;
inline constexpr uint8_t kAttrColorPlaneEnable = 0x12;
inline constexpr uint8_t kAttrHorizontalPanning = 0x13;
inline constexpr uint8_t kAttrColorSelect = 0x14;
inline constexpr uint8_t kAttrRegisters = 0x15;
inline constexpr uint8_t kAttrPaletteAddressSource = 0x20;  // index bit 5: the screen shows
inline constexpr uint8_t kAttrModeBlinkEnable = 0x08;       // attribute bit 7 blinks
inline constexpr uint8_t kAttrModeLineGraphics = 0x04;      // 9th dot of C0h..DFh repeats the 8th

inline constexpr uint8_t kStatusRetrace = 0x08;  // input status 1, bit 3: vertical retrace

// Font memory: plane 2 of the display memory, eight character maps of 256 glyphs with 32
// bytes (scan lines) each. The sequencer's character map select register picks the map of
// attribute bit 3 = 0 (map B) and = 1 (map A); two different maps give 512 glyphs.
inline constexpr int kFontMaps = 8;
inline constexpr int kGlyphBytes = 32;
inline constexpr uint32_t kFontPlaneBytes = kFontMaps * 256 * kGlyphBytes;  // 64 KB

struct VgaState {
  bool extended = false;                      // the extended machine (see the top of this file)
  uint8_t crtc[kCrtcStandardRegisters] = {};  // CRTC registers 00h..18h
  uint8_t crtc_offset_extension = 0;          // CRTC 51h (extended machine)
  uint8_t crtc_start_extension = 0;           // CRTC 69h (extended machine)
  uint8_t crtc_index = 0;                     // 3D4h
  uint8_t seq[kSeqRegisters] = {};            // sequencer registers 00h..04h
  uint8_t seq_index = 0;                      // 3C4h
  uint8_t attr[kAttrRegisters] = {};          // attribute controller registers 00h..14h
  uint8_t attr_index = 0;                     // 3C0h index with its palette address source bit
  bool attr_data_next = false;                // flip-flop: the next write to 3C0h is data
  uint8_t dac[256][3] = {};                   // DAC colour registers, 6 bits per channel
  uint8_t dac_write_index = 0;                // 3C8h
  uint8_t dac_read_index = 0;                 // 3C7h
  uint8_t dac_component = 0;                  // 0 red, 1 green, 2 blue of the register in progress
  bool dac_reading = false;                   // last index port written was 3C7h
  uint8_t font[kFontPlaneBytes] = {};         // plane 2: the character generator
  uint8_t video_mode = 3;                     // as the video BIOS reports it
  uint32_t dac_generation = 0;                // counts DAC writes, so a front end can tell a change
  uint32_t font_generation = 0;               // counts font memory loads, likewise
  bool rom_font = false;                      // font memory holds the ROM font the mode set loaded
  int64_t last_status_phase = -1;             // phase of the previous 3DAh read (see PortIn)
  int status_repeats = 0;                     // reads in a row that saw that same phase
};

extern VgaState Vga;

void PortOut(uint16_t port, uint8_t value);
// One 16-bit write: low byte to the port, high byte to port + 1 (index/data pairs).
void PortOutWord(uint16_t port, uint16_t value);
uint8_t PortIn(uint16_t port);

// The attribute controller's power-on palette: text colour -> DAC register.
extern const uint8_t kDefaultAttrPalette[16];
// The colour the BIOS loads into a DAC register for the text modes, 0..63 per channel.
void VgaDefaultDacColor(uint8_t dac_register, uint8_t rgb[3]);

// Resets every register to what a mode set of the 80 x 25 colour text mode leaves behind
// (9-dot cells), the DAC included. Font memory is left alone.
void VgaResetRegisters();

// ---- Read-outs for the presenter ------------------------------------------------------

// The CRTC start address in character cells: 16 bits, and on the extended machine the
// extension register's bits 16-23 above them.
uint32_t VgaStartAddress();
uint8_t VgaPresetRowScan();   // 0..31
uint16_t VgaCursorAddress();  // in character cells
bool VgaCursorVisible();
// Cells from the start of one row of the display to the next (CRTC offset, in words).
int VgaRowWidthCells();
// Character columns and scan lines the screen shows (the display end registers).
int VgaShownColumns();
int VgaShownScanLines();
// Scan lines per character row (maximum scan line register + 1), 1..32.
int VgaCellHeight_px();
// Dots per character: 8 or 9 (the sequencer's clocking mode).
int VgaCellWidth_px();
// Pixels the picture is moved left by the horizontal pixel panning register: in 9-dot
// cells the values 0..7 move it 1..8 pixels and 8 leaves it, in 8-dot cells 0..7 move it
// that many.
int VgaPanning_px();
// Attribute bit 7 blinks the foreground (true), or selects the bright backgrounds 8..15.
bool VgaBlinkEnabled();
// The 9th dot of the glyphs C0h..DFh repeats their 8th, so line graphics join.
bool VgaLineGraphics();
// The attribute controller shows the picture (its palette address source bit is set).
bool VgaScreenOn();
// The DAC register that shows text colour 0..15 (after the colour plane enable mask).
uint8_t VgaColorDacIndex(uint8_t text_colour);
// The glyph lines of a character as the attribute selects its character map: kGlyphBytes
// bytes, bit 7 of a line the leftmost dot.
const uint8_t* VgaGlyph(uint8_t ch, uint8_t attr);
// Font memory offset of a character map 0..7, as the map select bits number them.
uint32_t VgaFontMapOffset(int map);
