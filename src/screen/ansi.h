// The ANSI interpreter: turns the bytes of an art file into cells of the text page.
//
// It keeps its own cursor in page coordinates (column 1..80, row from 1 and growing far
// below the 25 visible rows), understands cursor movement, erase, colour and save/restore
// sequences, and draws every other byte as a glyph straight into TextPage in the console's
// current attribute (TextAttr), which the colour sequences also change.
//
// The parser state survives between calls, so a sequence may be split across chunks and
// even across pictures; the interpreter never resets itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_page.h"

enum class AnsiParserState : uint8_t { kNormal, kEscape, kSequence };

inline constexpr uint32_t kAnsiMaxParamChars = 255;

// The interpreter's state, one record for the whole program. It persists from one text to
// the next and from one picture to the next; nothing resets it but AnsiReset.
struct AnsiState {
  // Cursor in page coordinates, 1-based. Nothing keeps them in range: the viewer and the
  // sequences may take them anywhere a 32-bit value reaches, and cells are addressed
  // modulo the 64 KB of the page.
  int32_t AnsiColumn = 0;
  int32_t AnsiRow = 0;
  // Highest AnsiRow seen after a control byte or glyph; the viewer resets it per picture
  // and adds its own line ends, and reads it afterwards as the height of the art.
  int32_t AnsiMaxRow = 0;
  // ESC [ s stores here; (0, 0) until the first one, so ESC [ u before it goes to (0, 0).
  int32_t SavedColumn = 0;
  int32_t SavedRow = 0;
  AnsiParserState ParserState = AnsiParserState::kNormal;
  // Digits and semicolons collected inside ESC [ ... ; later ones are dropped once full.
  char ParamText[kAnsiMaxParamChars] = {};
  uint32_t ParamLength = 0;
  // Where the next parameter starts; taking a parameter moves it past its semicolon.
  uint32_t ParamNext = 0;
  // The page's width in columns: 80, or a wider page's where the art asks for one. Where
  // the interpreter acts on column 80 (the wrap, the moves, the erase, BS) it acts on this.
  int32_t PageColumns = kTextColumns;

  // Same state, field by field, as the compiler writes it: a hand-written list can read
  // the program-wide record where it means this one, or miss a field added later. The
  // whole parameter buffer counts: the same bytes fed in any chunks leave the same bytes
  // in it, past its length too.
  bool operator==(const AnsiState&) const = default;
};

extern AnsiState Ansi;

// Puts the interpreter in its start state, as AnsiReset does; the program calls it once
// before the interpreter's first use. It draws into the platform's TextPage, which needs
// no setting up.
void AnsiInit();

// Back to the zeroed start state: cursor and saved cursor (0, 0), AnsiMaxRow 0, parser
// Normal with no parameter text. Leaves the page and the attribute alone.
void AnsiReset();

// The width of the page the next picture is drawn on (80 for the text mode's page).
void AnsiSetPageColumns(int32_t columns);

// Sets AnsiColumn and AnsiRow, unchecked.
void AnsiSetCursor(int32_t column, int32_t row);

// Each byte, first to last, through AnsiWriteByte. The viewer hands over chunks of at
// most 255 bytes; longer texts are handled in full all the same.
void AnsiWriteText(std::string_view text);

// One byte through the state machine.
void AnsiWriteByte(uint8_t byte);
