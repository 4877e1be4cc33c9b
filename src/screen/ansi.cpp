#include "screen/ansi.h"

#include "platform/console.h"
#include "platform/text_colors.h"
#include "platform/text_page.h"

AnsiState Ansi;

namespace {

using ParserState = AnsiParserState;

constexpr int32_t kLastScreenRow = kTextRows;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kPlainAttr = 0x07;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint32_t kBellFrequency_hz = 2000;
constexpr uint32_t kBellDuration_ms = 75;

// The cursor is unchecked and may be taken to the ends of the 32-bit range (by the viewer,
// by long runs after a TAB, by 16-bit negative parameters); sums wrap there rather than
// overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The page's last column: 80, or the width of a wider page.
int32_t LastColumn() {
  return Ansi.PageColumns;
}

// Cells from one row of the page to the next: the adapter's rows are whole words of two
// cells, so a page of odd width keeps one cell more.
int64_t RowPitch() {
  return (static_cast<int64_t>(Ansi.PageColumns) + 1) & ~int64_t{1};
}

// (row - 1) * 160 + (column - 1) * 2 on the 80-column page, exact; PokeCell keeps the low
// 16 bits on the VGA's page, which is the same as taking it modulo 65536, and a larger page
// grows to hold it.
int64_t CellOffset(int32_t column, int32_t row) {
  return (static_cast<int64_t>(row) - 1) * RowPitch() * 2 + (static_cast<int64_t>(column) - 1) * 2;
}

void BlankCell(int32_t column, int32_t row) {
  PokeCell(CellOffset(column, row), kBlank, TextAttr);
}

void ClearBackground() {
  TextAttr = static_cast<uint8_t>(TextAttr & ~kBackgroundBits);
}

void RaiseMaxRow() {
  if (Ansi.AnsiRow > Ansi.AnsiMaxRow) Ansi.AnsiMaxRow = Ansi.AnsiRow;
}

void DrawGlyph(uint8_t glyph) {
  PokeCell(CellOffset(Ansi.AnsiColumn, Ansi.AnsiRow), glyph, TextAttr);
  Ansi.AnsiColumn = WrapAdd(Ansi.AnsiColumn, 1);
  // Only exactly 81 wraps: a column pushed past 80 by a TAB keeps growing, and its glyphs
  // land in the cells of the following rows.
  if (Ansi.AnsiColumn == LastColumn() + 1) {
    Ansi.AnsiColumn = 1;
    Ansi.AnsiRow = WrapAdd(Ansi.AnsiRow, 1);
  }
}

void ControlOrGlyph(uint8_t byte) {
  switch (byte) {
    case 0x07:  // BEL
      ConSound(kBellFrequency_hz);
      ConDelay(kBellDuration_ms);
      ConNoSound();
      break;
    case 0x08:  // BS: erases the cell it steps back onto, climbing to the row above
      if (Ansi.AnsiColumn > 1) {
        Ansi.AnsiColumn = WrapSub(Ansi.AnsiColumn, 1);
        BlankCell(Ansi.AnsiColumn, Ansi.AnsiRow);
      } else if (Ansi.AnsiRow > 1) {
        Ansi.AnsiColumn = LastColumn();
        Ansi.AnsiRow = WrapSub(Ansi.AnsiRow, 1);
        BlankCell(Ansi.AnsiColumn, Ansi.AnsiRow);
      }
      break;
    case 0x0A:  // LF
      ClearBackground();
      Ansi.AnsiRow = WrapAdd(Ansi.AnsiRow, 1);
      break;
    case 0x0B:  // VT
      Ansi.AnsiColumn = 1;
      Ansi.AnsiRow = 1;
      break;
    case 0x0C:  // FF: home only, the page is not cleared
      ClearBackground();
      Ansi.AnsiColumn = 1;
      Ansi.AnsiRow = 1;
      break;
    case 0x0D:  // CR
      ClearBackground();
      Ansi.AnsiColumn = 1;
      break;
    default:
      DrawGlyph(byte);
      break;
  }
  RaiseMaxRow();
}

void EndSequence() {
  Ansi.ParserState = ParserState::kNormal;
  Ansi.ParamLength = 0;
  Ansi.ParamNext = 0;
}

bool ParamsLeft() {
  return Ansi.ParamNext < Ansi.ParamLength;
}

// The digits up to the next semicolon (none read as 0), and the semicolon is passed. The
// value is the decimal number modulo 65536 read as signed 16 bits, however many digits
// it has: accumulating modulo 2^32 and keeping the low 16 bits gives exactly that.
int32_t NextParam() {
  uint32_t value = 0;
  while (Ansi.ParamNext < Ansi.ParamLength && Ansi.ParamText[Ansi.ParamNext] != ';') {
    value = value * 10u + static_cast<uint32_t>(Ansi.ParamText[Ansi.ParamNext] - '0');
    ++Ansi.ParamNext;
  }
  if (Ansi.ParamNext < Ansi.ParamLength) ++Ansi.ParamNext;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// A count for the cursor moves: a missing or zero parameter means 1.
int32_t NextCount() {
  const int32_t count = NextParam();
  return count == 0 ? 1 : count;
}

// ESC [ row ; column H. Zero or missing means 1, rows stop at 25 and columns at 80, and
// negative values (16-bit parameters of 32768 and up) pass unclamped.
void CursorPosition() {
  int32_t row = NextParam();
  int32_t column = NextParam();
  if (row == 0) row = 1;
  if (row > kLastScreenRow) row = kLastScreenRow;
  if (column == 0) column = 1;
  if (column > LastColumn()) column = LastColumn();
  Ansi.AnsiColumn = column;
  Ansi.AnsiRow = row;
}

// ESC [ K. Columns 0..80 are blanked up to 80; any other column (81 and beyond after a
// TAB or a large C, or negative) blanks only the cell under the cursor, so a wild column
// never sweeps through the rest of the page.
void EraseToEndOfLine() {
  if (Ansi.AnsiColumn >= 0 && Ansi.AnsiColumn <= LastColumn()) {
    for (int32_t column = Ansi.AnsiColumn; column <= LastColumn(); ++column)
      BlankCell(column, Ansi.AnsiRow);
  } else {
    BlankCell(Ansi.AnsiColumn, Ansi.AnsiRow);
  }
}

void ApplyAttribute(int32_t param) {
  uint32_t attr = TextAttr;
  if (param == 0) {
    attr = kPlainAttr;
  } else if (param == 1) {
    attr |= kBrightBit;
  } else if (param == 5) {
    attr |= kBlinkBit;
  } else if (param == 7) {
    // Inverse: bright goes first, then foreground and background change places.
    const uint32_t foreground = attr & 0x07u;
    const uint32_t background = (attr >> 4) & 0x07u;
    attr = (attr & kBlinkBit) | (foreground << 4) | background;
  } else if (param >= 30 && param <= 37) {
    attr = (attr & 0xF8u) | kAnsiToTextColor[param - 30];
  } else if (param >= 40 && param <= 47) {
    attr = (attr & 0x8Fu) | (static_cast<uint32_t>(kAnsiToTextColor[param - 40]) << 4);
  }
  TextAttr = static_cast<uint8_t>(attr);
}

void SetAttributes() {
  if (Ansi.ParamLength == 0) {
    ApplyAttribute(0);
    return;
  }
  while (ParamsLeft()) ApplyAttribute(NextParam());
}

bool IsParamChar(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}

void KeepParamChar(uint8_t byte) {
  if (Ansi.ParamLength < kAnsiMaxParamChars)
    Ansi.ParamText[Ansi.ParamLength++] = static_cast<char>(byte);
}

void StartSequence() {
  Ansi.ParserState = ParserState::kSequence;
  Ansi.ParamLength = 0;
  Ansi.ParamNext = 0;
}

void SequenceByte(uint8_t byte) {
  if (IsParamChar(byte)) {
    KeepParamChar(byte);
    return;
  }
  if (byte == '?') return;  // private marker: ESC [ ? 7 h reads like ESC [ 7 h
  int32_t row = 0;
  int32_t column = 0;
  switch (byte) {
    case 'H':
    case 'f':
      CursorPosition();
      break;
    case 'A':
      row = WrapSub(Ansi.AnsiRow, NextCount());
      Ansi.AnsiRow = row < 1 ? 1 : row;
      break;
    case 'B':
      // Clamps to the bottom of the screen whatever the current row.
      row = WrapAdd(Ansi.AnsiRow, NextCount());
      Ansi.AnsiRow = row > kLastScreenRow ? kLastScreenRow : row;
      break;
    case 'C':
      // Past the right edge the column goes back to 1 on the same row.
      column = WrapAdd(Ansi.AnsiColumn, NextCount());
      Ansi.AnsiColumn = column > LastColumn() ? 1 : column;
      break;
    case 'D':
      column = WrapSub(Ansi.AnsiColumn, NextCount());
      Ansi.AnsiColumn = column < 1 ? 1 : column;
      break;
    case 'J':
      if (Ansi.PageColumns == kTextColumns) {
        ConClearScreen();
      } else {
        // The console's window is 80 columns of the text mode: a wider page clears its own
        // first 25 rows, and the console's cursor goes home as the console's clear sends it.
        for (int32_t r = 1; r <= kLastScreenRow; ++r)
          for (int32_t c = 1; c <= LastColumn(); ++c) BlankCell(c, r);
        ConGotoXY(1, 1);
      }
      Ansi.AnsiColumn = 1;
      Ansi.AnsiRow = 1;
      break;
    case 'K':
      EraseToEndOfLine();
      break;
    case 'm':
      SetAttributes();
      break;
    case 's':
      Ansi.SavedColumn = Ansi.AnsiColumn;
      Ansi.SavedRow = Ansi.AnsiRow;
      break;
    case 'u':
      Ansi.AnsiColumn = Ansi.SavedColumn;
      Ansi.AnsiRow = Ansi.SavedRow;
      break;
    default:
      // Any other letter, and control bytes such as CR, LF and ESC, end the sequence
      // without acting.
      break;
  }
  EndSequence();
}

inline void HandleByte(uint8_t byte) {
  switch (Ansi.ParserState) {
    case ParserState::kNormal:
      if (byte == 0x1B) {
        Ansi.ParserState = ParserState::kEscape;
      } else if (byte == 0x09) {
        // TAB: next multiple of 8, no upper bound, Ansi.AnsiMaxRow untouched.
        Ansi.AnsiColumn = static_cast<int32_t>(static_cast<uint32_t>(Ansi.AnsiColumn / 8 + 1) * 8u);
      } else {
        ControlOrGlyph(byte);
      }
      break;
    case ParserState::kEscape:
      if (byte == '[') {
        StartSequence();
      } else {
        Ansi.ParserState = ParserState::kNormal;  // the byte is swallowed
      }
      break;
    case ParserState::kSequence:
      SequenceByte(byte);
      break;
  }
}

// Bytes that the Normal state draws as they are: all but ESC, TAB and the controls
// BEL, BS, LF, VT, FF and CR.
bool IsPlainGlyph(uint8_t byte) {
  return byte != 0x1B && (byte < 0x07 || byte > 0x0D);
}

// Plain glyphs are most of every picture, so a run of them is drawn with the cursor held
// in locals; the effect is that of DrawGlyph and RaiseMaxRow byte by byte. Returns where
// the run ends.
size_t DrawGlyphRun(std::string_view text, size_t pos) {
  int32_t column = Ansi.AnsiColumn;
  int32_t row = Ansi.AnsiRow;
  int32_t max_row = Ansi.AnsiMaxRow;
  const uint8_t attr = TextAttr;
  const int32_t last_column = LastColumn();
  // Cells of a row and of the row below follow each other, so the offset only steps on; a
  // page of odd width skips the cell that rounds its rows up at each wrap.
  const int64_t wrap_skip = (RowPitch() - last_column) * 2;
  int64_t offset = CellOffset(column, row);
  while (pos < text.size()) {
    const auto glyph = static_cast<uint8_t>(text[pos]);
    if (!IsPlainGlyph(glyph)) break;
    PokeCell(offset, glyph, attr);
    offset += 2;
    column = WrapAdd(column, 1);
    if (column == last_column + 1) {
      column = 1;
      row = WrapAdd(row, 1);
      offset += wrap_skip;
    }
    if (row > max_row) max_row = row;
    ++pos;
  }
  Ansi.AnsiColumn = column;
  Ansi.AnsiRow = row;
  Ansi.AnsiMaxRow = max_row;
  return pos;
}

// The digits, semicolons and "?" of a sequence, taken as SequenceByte takes them. Returns
// where they end, at the byte that ends the sequence.
size_t CollectParams(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (IsParamChar(byte)) {
      KeepParamChar(byte);
    } else if (byte != '?') {
      break;
    }
    ++pos;
  }
  return pos;
}

}  // namespace

void AnsiInit() {
  // The page is the platform's TextPage, which every store below addresses directly.
  AnsiReset();
}

void AnsiReset() {
  Ansi = AnsiState{};
}

void AnsiSetPageColumns(int32_t columns) {
  Ansi.PageColumns = columns;
}

void AnsiSetCursor(int32_t column, int32_t row) {
  Ansi.AnsiColumn = column;
  Ansi.AnsiRow = row;
}

// The same as AnsiWriteByte on each byte in turn. Runs of glyphs and of parameter
// characters, which make up most of a picture, are taken in inner loops, and the ESC [
// between them in one step.
void AnsiWriteText(std::string_view text) {
  const size_t size = text.size();
  size_t pos = 0;
  while (pos < size) {
    if (Ansi.ParserState == ParserState::kNormal) {
      if (IsPlainGlyph(static_cast<uint8_t>(text[pos]))) pos = DrawGlyphRun(text, pos);
      if (pos + 1 < size && text[pos] == '\x1B' && text[pos + 1] == '[') {
        StartSequence();
        pos += 2;
        // A sequence without parameters (ESC [ C, ESC [ m) is acted on at once.
        if (pos < size) {
          const auto byte = static_cast<uint8_t>(text[pos]);
          if (!IsParamChar(byte) && byte != '?') {
            ++pos;
            SequenceByte(byte);
            continue;
          }
        }
      }
    }
    if (Ansi.ParserState == ParserState::kSequence) pos = CollectParams(text, pos);
    if (pos < size) HandleByte(static_cast<uint8_t>(text[pos++]));
  }
}

void AnsiWriteByte(uint8_t byte) {
  HandleByte(byte);
}
