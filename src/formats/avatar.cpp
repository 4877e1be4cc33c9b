// Avatar (.AVT), level 0: text with the board's control codes, drawn on the 80-column
// page with the line rules of the ANSI interpreter. ^L clears the page and sets the
// attribute to 3 (cyan on black); ^Y, a glyph and a count draw the glyph count times;
// ^V starts a command: ^A and a byte set the attribute (its low seven bits: blink has a
// command of its own), ^B turns blink on, ^C, ^D, ^E and ^F move the cursor up, down,
// left and right by one, ^G clears to the end of the row, ^H, a row and a column (from 1)
// place the cursor on the screen's 25 rows. The text ends at the first Ctrl-Z.
#include <algorithm>

#include "formats/art_loader.h"
#include "formats/art_page.h"

namespace {

constexpr uint8_t kClearScreen = 0x0C;  // ^L
constexpr uint8_t kRepeat = 0x19;       // ^Y
constexpr uint8_t kCommand = 0x16;      // ^V
constexpr uint8_t kAttrAfterClear = 0x03;
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kScreenRows = 25;

// The bytes each ^V command takes after its code.
size_t CommandBytes(uint8_t code) {
  switch (code) {
    case 0x01:
      return 1;
    case 0x08:
      return 2;
    default:
      return 0;
  }
}

// Acts on ^V code args; commands of the later levels are passed over.
void ActOnCommand(uint8_t code, const uint8_t* args, ArtTextPage* page) {
  switch (code) {
    case 0x01:  // ^A: attribute
      page->attr = static_cast<uint8_t>(args[0] & ~kBlinkBit);
      break;
    case 0x02:  // ^B: blink on
      page->attr = static_cast<uint8_t>(page->attr | kBlinkBit);
      break;
    case 0x03:  // ^C: up, not past the top
      page->row = std::max(page->row - 1, 0);
      break;
    case 0x04:  // ^D: down
      ArtPageLineFeed(page);
      break;
    case 0x05:  // ^E: left, not past the first column
      ArtPageBackspace(page);
      break;
    case 0x06:  // ^F: right, not past the last column
      page->column = std::min(page->column + 1, kArtTextColumns - 1);
      break;
    case 0x07:  // ^G: clear to the end of the row
      ArtPageClearToEndOfRow(page);
      break;
    case 0x08:  // ^H: row and column from 1, kept on the screen as ESC [ H keeps them
      page->row = std::clamp<int>(args[0], 1, kScreenRows) - 1;
      page->column = std::clamp<int>(args[1], 1, kArtTextColumns) - 1;
      break;
    default:
      break;
  }
}

}  // namespace

bool LoadAvatar(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                std::string* error) {
  ArtTextPage page;
  for (size_t pos = 0; pos < size;) {
    const uint8_t byte = bytes[pos];
    if (byte == 0x1A) break;  // end of the text
    const size_t left = size - pos - 1;
    switch (byte) {
      case kClearScreen:
        ArtPageClear(&page);
        page.attr = kAttrAfterClear;
        break;
      case kRepeat:
        if (left < 2)
          return ArtRefuse(
              error, "the Avatar repeat (^Y) at byte " + std::to_string(pos) + " is cut short");
        for (int i = 0; i < bytes[pos + 2]; ++i) ArtPageGlyph(&page, bytes[pos + 1]);
        pos += 2;
        break;
      case kCommand: {
        if (left < 1 || left - 1 < CommandBytes(bytes[pos + 1]))
          return ArtRefuse(
              error, "the Avatar command (^V) at byte " + std::to_string(pos) + " is cut short");
        const uint8_t code = bytes[pos + 1];
        ActOnCommand(code, bytes + pos + 2, &page);
        pos += 1 + CommandBytes(code);
        break;
      }
      default:
        ArtPageByte(&page, byte);
        break;
    }
    ++pos;
  }
  if (!ArtFinishTextPage("Avatar file", &page, image, error)) return false;
  ArtTakeSauceFlags(sauce, image);
  return true;
}
