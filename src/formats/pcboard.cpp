// PCBoard (.PCB): text with the board's @ codes, drawn on the 80-column page with the
// line rules of the ANSI interpreter. @X and two hex digits set the attribute
// (background, then foreground; a background digit of 8-F blinks), except @X00, which
// saves the current attribute, and @XFF, which brings the saved one back. Of the action
// macros, @CLS@ clears the page, @CLREOL@ clears to the end of the row and @POS:nn@
// advances the cursor to column nn; the rest (@BEEP@, @DELAY:nn@, @MORE@, @PAUSE@ and
// the like) act on a caller's session and show nothing. Macros that stand for what the
// board knows of its caller (@USER@ and the like) have no value here and show as
// written, as does any @ that starts no code. The text ends at the first Ctrl-Z.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "formats/art_loader.h"
#include "formats/art_page.h"

namespace {

constexpr uint8_t kSaveAttr = 0x00;
constexpr uint8_t kRestoreAttr = 0xFF;
// The longest macro looked for between its two @ signs ("AUTOMORE", "DELAY:nnn").
constexpr size_t kLongestMacro = 12;

int HexDigit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

bool SameLetters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  return true;
}

// "NAME:digits" with NAME matched without regard to case; the number, or -1.
int MacroNumber(std::string_view macro, std::string_view name) {
  if (macro.size() <= name.size() + 1 || !SameLetters(macro.substr(0, name.size()), name) ||
      macro[name.size()] != ':')
    return -1;
  int value = 0;
  for (const char ch : macro.substr(name.size() + 1)) {
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// Acts on an action macro (the text between the @ signs); false when it is none.
bool ActOnMacro(std::string_view macro, ArtTextPage* page) {
  static constexpr std::string_view kSilent[] = {"AUTOMORE", "BEEP", "HANGUP", "MORE", "PAUSE",
                                                 "POFF",     "PON",  "QOFF",   "QON",  "WAIT"};
  if (SameLetters(macro, "CLS")) {
    ArtPageClear(page);
    return true;
  }
  if (SameLetters(macro, "CLREOL")) {
    ArtPageClearToEndOfRow(page);
    return true;
  }
  const int column = MacroNumber(macro, "POS");
  if (column >= 0) {
    const int target = std::min(column, kArtTextColumns) - 1;
    if (target > page->column) page->column = target;
    return true;
  }
  if (MacroNumber(macro, "DELAY") >= 0) return true;
  for (const std::string_view silent : kSilent)
    if (SameLetters(macro, silent)) return true;
  return false;
}

// The code that starts at an @ sign (bytes[pos]); the bytes it takes, 0 when it is no
// code and the @ is a glyph.
size_t TakeCode(const uint8_t* bytes, size_t size, size_t pos, ArtTextPage* page,
                uint8_t* saved_attr) {
  const size_t left = size - pos;
  if (left >= 4 && (bytes[pos + 1] == 'X' || bytes[pos + 1] == 'x')) {
    const int high = HexDigit(bytes[pos + 2]);
    const int low = HexDigit(bytes[pos + 3]);
    if (high >= 0 && low >= 0) {
      const auto value = static_cast<uint8_t>(high << 4 | low);
      if (value == kSaveAttr) {
        *saved_attr = page->attr;
      } else if (value == kRestoreAttr) {
        page->attr = *saved_attr;
      } else {
        page->attr = value;
      }
      return 4;
    }
  }
  const auto* first = bytes + pos + 1;
  const auto* end =
      static_cast<const uint8_t*>(std::memchr(first, '@', std::min(left - 1, kLongestMacro + 1)));
  if (end == nullptr) return 0;
  const std::string_view macro(reinterpret_cast<const char*>(first),
                               static_cast<size_t>(end - first));
  return ActOnMacro(macro, page) ? macro.size() + 2 : 0;
}

}  // namespace

bool LoadPcBoard(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                 std::string* error) {
  ArtTextPage page;
  uint8_t saved_attr = page.attr;
  for (size_t pos = 0; pos < size;) {
    const uint8_t byte = bytes[pos];
    if (byte == 0x1A) break;  // end of the text
    if (byte == '@') {
      const size_t taken = TakeCode(bytes, size, pos, &page, &saved_attr);
      if (taken > 0) {
        pos += taken;
        continue;
      }
    }
    ArtPageByte(&page, byte);
    ++pos;
  }
  if (!ArtFinishTextPage("PCBoard file", &page, image, error)) return false;
  ArtTakeSauceFlags(sauce, image);
  return true;
}
