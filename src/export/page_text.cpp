#include "export/page_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "export/page_picture.h"
#include "platform/cp437.h"
#include "platform/output_file.h"
#include "platform/text_colors.h"

namespace {

// A blank glyph shows no foreground, so any foreground colour draws it.
constexpr int kAnyColor = -1;

bool IsBlankGlyph(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// A cell as the adapter shows it: its glyph, the text colours of its foreground and its
// background, and whether its foreground blinks.
struct ShownCell {
  uint8_t glyph = 0x20;
  int fg = kAnyColor;
  int bg = 0;
  bool blink = false;
};

ShownCell ShowCell(const ExportPage& page, const uint8_t* cell) {
  const uint8_t ch = cell[0];
  const uint8_t attr = cell[1];
  ShownCell shown;
  shown.glyph = ch;
  // Bit 7 blinks the foreground, or with blinking off (the attribute controller's blink
  // bit clear) selects the bright backgrounds 8..15.
  shown.bg = page.look.blink_enabled ? (attr >> 4) & 0x07 : attr >> 4;
  if (!IsBlankGlyph(ch)) {
    shown.fg = attr & 0x0F;
    shown.blink = page.look.blink_enabled && (attr & 0x80) != 0;
  }
  return shown;
}

// The cells of a row up to the last one that shows more than a blank on background 0.
int ShownEnd(const ExportPage& page, const uint8_t* cells) {
  int end = page.columns;
  while (end > 0) {
    const ShownCell cell = ShowCell(page, cells + static_cast<size_t>(end - 1) * 2);
    if (cell.fg != kAnyColor || cell.bg != 0) break;
    --end;
  }
  return end;
}

// The cells of a row up to the last one the page has written (any byte not 0).
int WrittenEnd(const uint8_t* cells, int columns) {
  int end = columns;
  while (end > 0 && cells[static_cast<size_t>(end - 1) * 2] == 0 &&
         cells[static_cast<size_t>(end - 1) * 2 + 1] == 0)
    --end;
  return end;
}

void AppendGlyph(std::string* out, uint8_t ch) {
  AppendUtf8(*out, Cp437ToUnicode(ch));
}

// --- UTF-8 with colour sequences, and the glyphs alone -----------------------------------

void AppendParam(std::string* params, const char* param) {
  if (!params->empty()) *params += ';';
  *params += param;
}

// Each line starts in the terminal's own colours and ends back in them, so no colour runs
// on into the next line, into a line the terminal adds when it scrolls, or into the shell
// prompt after the art.
void AppendColourRow(const ExportPage& page, const uint8_t* cells, int end, ColorMode mode,
                     const uint32_t colors[16], std::string* out) {
  constexpr uint32_t kUnknown = 0xFFFFFFFF;
  uint32_t pen_fg = kUnknown;
  uint32_t pen_bg = kUnknown;
  bool pen_blink = false;
  std::string params;
  for (int c = 0; c < end; ++c) {
    const ShownCell cell = ShowCell(page, cells + static_cast<size_t>(c) * 2);
    params.clear();
    if (cell.fg != kAnyColor && cell.blink != pen_blink) {
      AppendParam(&params, cell.blink ? "5" : "25");
      pen_blink = cell.blink;
    }
    if (cell.fg != kAnyColor && colors[cell.fg] != pen_fg) {
      if (!params.empty()) params += ';';
      AppendSgrColor(&params, mode, colors[cell.fg], false);
      pen_fg = colors[cell.fg];
    }
    if (colors[cell.bg] != pen_bg) {
      if (!params.empty()) params += ';';
      AppendSgrColor(&params, mode, colors[cell.bg], true);
      pen_bg = colors[cell.bg];
    }
    if (!params.empty()) {
      *out += "\x1b[";
      *out += params;
      *out += 'm';
    }
    AppendGlyph(out, cell.fg == kAnyColor ? 0x20 : cell.glyph);
  }
  if (end > 0) *out += "\x1b[0m";
  *out += '\n';
}

void AppendPlainRow(const uint8_t* cells, int columns, std::string* out) {
  int end = columns;
  while (end > 0 && IsBlankGlyph(cells[static_cast<size_t>(end - 1) * 2])) --end;
  for (int c = 0; c < end; ++c) {
    const uint8_t ch = cells[static_cast<size_t>(c) * 2];
    AppendGlyph(out, IsBlankGlyph(ch) ? 0x20 : ch);
  }
  *out += '\n';
}

// --- code page 437 with the art files' own colour sequences ---------------------------

// The glyphs whose bytes the reader takes for controls (BEL, BS, TAB, LF, VT, FF, CR, the
// end-of-file mark, ESC) cannot stand in the file as themselves; the interpreter never
// draws them, but a page loaded cell by cell may hold them. Each is written as the glyph
// that looks most like it.
struct StandIn {
  uint8_t glyph;
  uint8_t written;
};
constexpr StandIn kControlGlyphs[] = {
    {0x07, 0xF9},  // bullet: the small bullet
    {0x08, 0xDB},  // inverse bullet: a full block
    {0x09, 'o'},   // circle
    {0x0A, 0xDB},  // inverse circle: a full block
    {0x0B, 'o'},   // male sign
    {0x0C, '+'},   // female sign
    {0x0D, 0x0E},  // quaver: two of them
    {0x1A, 0x10},  // arrow right: the triangle right
    {0x1B, 0x11},  // arrow left: the triangle left
};

uint8_t FileGlyph(uint8_t ch) {
  if (ch > 0x1B) return ch;
  for (const StandIn& stand_in : kControlGlyphs)
    if (stand_in.glyph == ch) return stand_in.written;
  return ch;
}

// The colour sequence that takes the interpreter's attribute from `from` to `to`: SGR 1
// (bright) and 5 (bit 7) can only be cleared by SGR 0, which gives light grey on black.
void AppendAttributeChange(uint8_t from, uint8_t to, std::string* out) {
  std::string params;
  const uint8_t lost = static_cast<uint8_t>(from & ~to & 0x88);
  if (lost != 0) {
    AppendParam(&params, "0");
    from = 0x07;
  }
  if ((to & 0x08) && !(from & 0x08)) AppendParam(&params, "1");
  if ((to & 0x80) && !(from & 0x80)) AppendParam(&params, "5");
  char number[4];
  if ((to & 0x07) != (from & 0x07)) {
    std::snprintf(number, sizeof number, "%d", 30 + kAnsiToTextColor[to & 0x07]);
    AppendParam(&params, number);
  }
  if ((to & 0x70) != (from & 0x70)) {
    std::snprintf(number, sizeof number, "%d", 40 + kAnsiToTextColor[(to >> 4) & 0x07]);
    AppendParam(&params, number);
  }
  *out += "\x1b[";
  *out += params;
  *out += 'm';
}

// Each cell exactly as the page holds it (glyph and attribute), so the interpreter writes
// the same cells back; the attribute carries over the line ends, as the reader keeps it.
// A full row needs no line end: the interpreter wraps there.
void AppendCp437Row(const ExportPage& page, const uint8_t* cells, int end, uint8_t* pen,
                    std::string* out) {
  for (int c = 0; c < end; ++c) {
    const uint8_t* cell = cells + static_cast<size_t>(c) * 2;
    if (cell[1] != *pen) AppendAttributeChange(*pen, cell[1], out);
    *pen = cell[1];
    *out += static_cast<char>(FileGlyph(cell[0]));
  }
  if (end < page.columns) *out += "\r\n";
}

void AppendField(std::string* out, const std::string& text, size_t bytes) {
  const size_t used = std::min(text.size(), bytes);
  out->append(text, 0, used);
  out->append(bytes - used, ' ');
}

void AppendLittleEndian(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint16_t Word(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// The end-of-file mark and the record behind the text: the page's width and height, its
// iCE flag (the adapter's blink bit clear), letter spacing and aspect, so that another
// viewer sets up the screen as this one did; the art file's own credits and comments.
std::string SauceBlock(const ExportPage& page, const SauceRecord& art, uint64_t text_bytes,
                       int rows) {
  std::string out(1, '\x1A');
  const size_t comments = art.valid ? std::min<size_t>(art.comments.size(), 255) : 0;
  if (comments > 0) {
    out += "COMNT";
    for (size_t i = 0; i < comments; ++i)
      AppendField(&out, art.comments[i], kSauceCommentLineBytes);
  }
  out += "SAUCE00";
  AppendField(&out, art.valid ? art.title : "", 35);
  AppendField(&out, art.valid ? art.author : "", 20);
  AppendField(&out, art.valid ? art.group : "", 20);
  AppendField(&out, art.valid && art.date_valid ? art.date : "", 8);
  AppendLittleEndian(&out, static_cast<uint32_t>(std::min<uint64_t>(text_bytes, 0xFFFFFFFFu)), 4);
  out += static_cast<char>(kSauceCharacter);
  out += static_cast<char>(1);  // file type ANSi
  AppendLittleEndian(&out, Word(page.columns), 2);
  AppendLittleEndian(&out, Word(rows), 2);
  AppendLittleEndian(&out, 0, 4);  // TInfo3, TInfo4
  out += static_cast<char>(comments);
  uint8_t flags = page.look.blink_enabled ? 0x00 : 0x01;
  flags |= page.look.cell_width_px == 8 ? 0x02 : 0x04;
  if (art.valid && art.aspect == SauceAspect::kLegacy) flags |= 0x08;
  if (art.valid && art.aspect == SauceAspect::kSquare) flags |= 0x10;
  out += static_cast<char>(flags);
  const std::string font = "IBM VGA";
  out += font;
  out.append(22 - font.size(), '\0');
  return out;
}

// --- one web page ------------------------------------------------------------------------

void AppendHtmlText(std::string* out, uint8_t ch) {
  if (ch == '<') {
    *out += "&lt;";
  } else if (ch == '>') {
    *out += "&gt;";
  } else if (ch == '&') {
    *out += "&amp;";
  } else {
    AppendGlyph(out, ch);
  }
}

// The file's name as UTF-8 text for the title: a byte that begins no character shows as
// U+FFFD, the rest as it is.
void AppendHtmlTitle(std::string* out, const std::string& name) {
  size_t pos = 0;
  while (pos < name.size()) {
    const int32_t code_point = DecodeUtf8(name, &pos);
    if (code_point == '<') {
      *out += "&lt;";
    } else if (code_point == '>') {
      *out += "&gt;";
    } else if (code_point == '&') {
      *out += "&amp;";
    } else {
      AppendUtf8(*out, code_point < 0x20 ? 0xFFFD : static_cast<char32_t>(code_point));
    }
  }
}

void AppendCssColour(std::string* out, const uint8_t rgb[3]) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  *out += text;
}

// The adapter's character blink: 16 frames of 70.086 Hz shown, 16 hidden.
constexpr const char* kBlinkPeriod = "457ms";

std::string HtmlHead(const ExportPage& page, const std::string& title) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  AppendHtmlTitle(&out, title);
  out += "</title>\n<style>\nhtml,body{margin:0;padding:0;background:";
  AppendCssColour(&out, page.palette_rgb[0]);
  // The IBM VGA font where the browser has it (Debian's fonts-pc installs it), in the
  // adapter's cell width first; 16 px a row, as the adapter draws its cells.
  out += "}\npre{margin:0;width:" + std::to_string(page.columns) + "ch;font-family:";
  out += page.look.cell_width_px == 8 ? "\"Px IBM VGA8\",\"Px IBM VGA9\""
                                      : "\"Px IBM VGA9\",\"Px IBM VGA8\"";
  out += ",monospace;font-size:16px;line-height:16px;color:";
  AppendCssColour(&out, page.palette_rgb[7]);
  out += ";background:";
  AppendCssColour(&out, page.palette_rgb[0]);
  out += "}\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + "{color:";
    AppendCssColour(&out, page.palette_rgb[i]);
    out += "}.b" + std::to_string(i) + "{background:";
    AppendCssColour(&out, page.palette_rgb[i]);
    out += "}\n";
  }
  out += std::string(".k{animation:k ") + kBlinkPeriod +
         " step-end infinite}\n@keyframes k{50%{color:transparent}}\n"
         "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n"
         "</style>\n</head>\n<body><pre>\n";
  return out;
}

// A run of cells of one look, in one span: its colours and blinking, which a blank takes
// from the cells beside it when their background is its own.
struct HtmlRun {
  int fg = kAnyColor;
  int bg = 0;
  bool blink = false;
  std::string text;
};

// The pre's own colours (7 on 0) need no class.
void AppendHtmlRun(const HtmlRun& run, std::string* out) {
  if (run.text.empty()) return;
  std::string classes;
  if (run.fg != kAnyColor && run.fg != 7) classes += "f" + std::to_string(run.fg);
  if (run.bg != 0) classes += (classes.empty() ? "b" : " b") + std::to_string(run.bg);
  if (run.blink) classes += classes.empty() ? "k" : " k";
  if (classes.empty()) {
    *out += run.text;
    return;
  }
  *out += "<span class=\"" + classes + "\">" + run.text + "</span>";
}

void AppendHtmlRow(const ExportPage& page, const uint8_t* cells, int end, std::string* out) {
  HtmlRun run;
  for (int c = 0; c < end; ++c) {
    const ShownCell cell = ShowCell(page, cells + static_cast<size_t>(c) * 2);
    const bool joins = !run.text.empty() && cell.bg == run.bg &&
                       (cell.fg == kAnyColor || run.fg == kAnyColor ||
                        (cell.fg == run.fg && cell.blink == run.blink));
    if (!joins) {
      AppendHtmlRun(run, out);
      run = HtmlRun{};
      run.bg = cell.bg;
    }
    if (run.fg == kAnyColor && cell.fg != kAnyColor) {
      run.fg = cell.fg;
      run.blink = cell.blink;
    }
    AppendHtmlText(&run.text, cell.fg == kAnyColor ? 0x20 : cell.glyph);
  }
  AppendHtmlRun(run, out);
  *out += '\n';
}

}  // namespace

bool WritePageText(const std::string& host_path, int32_t row_count, const PageTextSetup& setup,
                   std::string* error) {
  const ExportPage page = ReadExportPage(row_count);
  const std::string name = host_path == "-" ? "standard output" : host_path;
  OutputFile file;
  std::string reason;
  if (host_path == "-") {
    OutputUseStdout(&file);
  } else if (!OutputOpen(host_path, &file, &reason)) {
    *error = "cannot write " + name + ": " + reason;
    return false;
  }
  uint32_t colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = TermColor(setup.color_mode, page.palette_rgb[i]);
  std::vector<uint8_t> cells(static_cast<size_t>(page.columns) * 2);
  std::string out;
  if (setup.format == ExportFormat::kHtml) out = HtmlHead(page, setup.title);
  uint64_t text_bytes = 0;
  uint8_t pen = 0x07;  // the attribute the reader starts every file in
  for (int r = 0; r < page.rows; ++r) {
    ReadExportRow(page, r, cells.data());
    int end = ShownEnd(page, cells.data());
    // The copy ends where the page does: its last row keeps its blanks up to its last
    // written cell, so the reader counts that row too.
    if (setup.format == ExportFormat::kAnsi && r == page.rows - 1)
      end = std::max(end, WrittenEnd(cells.data(), page.columns));
    switch (setup.format) {
      case ExportFormat::kUtf8Ansi:
        AppendColourRow(page, cells.data(), end, setup.color_mode, colors, &out);
        break;
      case ExportFormat::kAnsi:
        AppendCp437Row(page, cells.data(), end, &pen, &out);
        break;
      case ExportFormat::kText:
        AppendPlainRow(cells.data(), page.columns, &out);
        break;
      case ExportFormat::kHtml:
        AppendHtmlRow(page, cells.data(), end, &out);
        break;
      case ExportFormat::kPng:
        break;
    }
    text_bytes += out.size();
    OutputWrite(&file, out.data(), out.size());
    out.clear();
  }
  if (setup.format == ExportFormat::kHtml) out = "</pre></body>\n</html>\n";
  if (setup.format == ExportFormat::kAnsi)
    out = SauceBlock(page, setup.sauce, text_bytes, page.rows);
  OutputWrite(&file, out.data(), out.size());
  if (!OutputClose(&file, &reason)) {
    *error = "cannot write " + name + ": " + reason;
    return false;
  }
  return true;
}
