// The video BIOS services the program uses (interrupt 10h).
#pragma once

#include <cstdint>
#include <memory>

uint8_t BiosGetVideoMode();
// Sets the mode: clears the display memory, resets every register of the adapter and the
// DAC, programs the text mode's cell width and loads the ROM font, homes the cursor.
void BiosSetVideoMode(uint8_t mode);

// The dots of a character cell in the BIOS's text modes, 8 or 9, as the setup of some
// adapters' BIOSes let the user choose: every mode set programs it (the sequencer's
// clocking mode) and loads the ROM font drawn for it.
void BiosSetTextCellWidth(int dots);
int BiosTextCellWidth();

// Font services. Loads count glyphs of bytes_per_glyph scan lines (1..32) into character
// map 0..7 from first on; the rest of each glyph's 32 lines stays as it was.
void BiosLoadUserFont(int map, int first, int count, int bytes_per_glyph, const uint8_t* glyphs);
// The ROM's 8 x 16 font into a character map, with the 9-dot alternates when the cells
// are 9 dots wide.
void BiosLoadRomFont(int map);
// The sequencer's character map select register: which maps attribute bit 3 chooses.
void BiosSetCharacterMaps(uint8_t select);

// Save and restore of the video state, as the BIOS's video state service keeps it: the
// registers of the CRTC, the sequencer and the attribute controller, the DAC, and here
// the font memory too, so a program that loads a font of its own gives the screen back
// as it found it.
struct VideoState;
std::shared_ptr<const VideoState> BiosSaveVideoState();
void BiosRestoreVideoState(const VideoState& state);
// Cursor shape in scan lines; bit 5 of the start line turns the cursor off.
void BiosSetCursorShape(uint8_t start_line, uint8_t end_line);
// Cursor position, 0-based column and row on the 80 x 25 screen. The console keeps its
// cursor here, as DOS's console does, so a mode set moves the console's cursor home too.
void BiosSetCursorPosition(uint8_t column, uint8_t row);
void BiosGetCursorPosition(uint8_t* column, uint8_t* row);
