// Build-time generator of the VGA character generator tables.
//
//   font_table VGA8.ttf VGA9.ttf OUT.cpp
//
// Rasterises the IBM VGA 8 x 16 ROM font from its pixel-outline TrueType conversions
// (Debian's fonts-pc: Px_IBM_VGA8.ttf for 8-dot cells, Px_IBM_VGA9.ttf for 9-dot cells,
// which carries the alternate glyphs the VGA BIOS loads for 9-dot text) and writes them as
// C++ tables in code page 437 order, 16 scan lines per glyph, bit 7 the leftmost dot.
//
// Each outline is a union of squares of 100 font units at 16 pixels per em, so rendering
// at that size reproduces the ROM's dots exactly. The tool refuses a font that does not
// fit that grid, lacks a glyph, or whose 9th column breaks the VGA's rule (the 8th dot
// repeated for C0h..DFh, blank otherwise): the renderer derives that column by the rule,
// so the table keeps 8 dots per line.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/cp437.h"

namespace {

constexpr int kGlyphs = 256;
constexpr int kLines = 16;
constexpr int kAscentPx = 12;  // baseline sits 12 lines below the cell's top

struct GlyphLines {
  uint16_t line[kLines] = {};  // bit 8 = dot 1 (leftmost) .. bit 0 = dot 9
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "font_table: %s\n", message.c_str());
  return false;
}

std::string Hex(int ch) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", ch);
  return text;
}

// The code point whose glyph the font draws for byte ch. 00h and FFh show as blanks.
char32_t CodePointOf(int ch) {
  if (ch == 0x00 || ch == 0xFF) return U' ';
  return Cp437ToUnicode(static_cast<uint8_t>(ch));
}

bool RasteriseFont(FT_Library library, const char* path, int cell_width_px,
                   GlyphLines (&glyphs)[kGlyphs]) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, 0, &face) != 0) return Fail(std::string("cannot open ") + path);
  bool ok = true;
  if (FT_Set_Pixel_Sizes(face, 0, kLines) != 0 || face->size->metrics.ascender != kAscentPx * 64 ||
      face->size->metrics.height != kLines * 64) {
    ok = Fail(std::string(path) + " is not an 8 x 16 pixel font at 16 pixels per em");
  }
  for (int ch = 0; ok && ch < kGlyphs; ++ch) {
    const FT_UInt index = FT_Get_Char_Index(face, CodePointOf(ch));
    if (index == 0) {
      ok = Fail(std::string(path) + " has no glyph for " + Hex(ch));
      break;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) !=
        0) {
      ok = Fail(std::string(path) + ": cannot render " + Hex(ch));
      break;
    }
    const FT_GlyphSlot slot = face->glyph;
    if (slot->advance.x != cell_width_px * 64 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      ok = Fail(std::string(path) + ": " + Hex(ch) + " is not " + std::to_string(cell_width_px) +
                " dots wide");
      break;
    }
    for (unsigned row = 0; ok && row < slot->bitmap.rows; ++row) {
      for (unsigned column = 0; column < slot->bitmap.width; ++column) {
        const uint8_t byte =
            slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + column / 8];
        if (((byte >> (7 - column % 8)) & 1) == 0) continue;
        const int y = kAscentPx - slot->bitmap_top + static_cast<int>(row);
        const int x = slot->bitmap_left + static_cast<int>(column);
        if (y < 0 || y >= kLines || x < 0 || x >= cell_width_px) {
          ok = Fail(std::string(path) + ": " + Hex(ch) + " reaches outside its cell");
          break;
        }
        glyphs[ch].line[y] = static_cast<uint16_t>(glyphs[ch].line[y] | (0x100 >> x));
      }
    }
  }
  FT_Done_Face(face);
  return ok;
}

bool CheckNinthColumn(const GlyphLines (&glyphs)[kGlyphs]) {
  for (int ch = 0; ch < kGlyphs; ++ch) {
    const bool repeats = ch >= 0xC0 && ch <= 0xDF;
    for (int y = 0; y < kLines; ++y) {
      const int eighth = (glyphs[ch].line[y] >> 1) & 1;
      const int ninth = glyphs[ch].line[y] & 1;
      if (ninth != (repeats ? eighth : 0))
        return Fail("9th column of " + Hex(ch) + " does not follow the VGA's rule");
    }
  }
  return true;
}

void AppendTable(std::string& out, const char* name, const GlyphLines (&glyphs)[kGlyphs]) {
  out += "const uint8_t ";
  out += name;
  out += "[256][16] = {\n";
  for (int ch = 0; ch < kGlyphs; ++ch) {
    out += "    {";
    for (int y = 0; y < kLines; ++y) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", (glyphs[ch].line[y] >> 1) & 0xFF);
      out += byte;
      out += y + 1 < kLines ? ", " : "";
    }
    out += "},  // " + Hex(ch) + "\n";
  }
  out += "};\n\n";
}

bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return Fail("cannot create " + temporary);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return Fail("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail("cannot rename " + temporary + " to " + path);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: font_table VGA8.ttf VGA9.ttf OUT.cpp\n");
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    Fail("cannot start FreeType");
    return 1;
  }
  static GlyphLines eight_dot[kGlyphs];
  static GlyphLines nine_dot[kGlyphs];
  const bool ok = RasteriseFont(library, argv[1], 8, eight_dot) &&
                  RasteriseFont(library, argv[2], 9, nine_dot) && CheckNinthColumn(nine_dot);
  FT_Done_FreeType(library);
  if (!ok) return 1;

  std::string out =
      "// Generated at build time by tools/font_table.cpp from the IBM VGA 8 x 16 ROM font\n"
      "// (Debian's fonts-pc). Do not edit.\n"
      "#include \"platform/vga_font.h\"\n\n";
  AppendTable(out, "kVgaFont8Dot", eight_dot);
  AppendTable(out, "kVgaFont9Dot", nine_dot);
  return WriteWhole(argv[3], out) ? 0 : 1;
}
