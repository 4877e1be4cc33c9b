#include "browser/art_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/dos/dos.h"
#include "platform/process.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/ansi.h"
#include "settings/extensions.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kArtStartAttr = 0x07;  // light grey on black
// Reading stops at the first chunk boundary at which the art is this tall.
constexpr int32_t kRowLimit = 201;
constexpr size_t kChunkChars = 255;

int32_t NextRow(int32_t row) {
  return static_cast<int32_t>(static_cast<uint32_t>(row) + 1u);
}

// Reads the open file: its first bytes, and its last ones for the record when the file is
// longer than what is read of it.
void ReadOpenFile(DosFile& file, ArtFile* art) {
  const int64_t size = DosFileSize(file);
  art->file_size = size > 0 ? static_cast<uint64_t>(size) : 0;
  const size_t wanted =
      art->file_size < kReadLimit_bytes ? static_cast<size_t>(art->file_size) : kReadLimit_bytes;
  art->bytes.resize(wanted);
  size_t have = 0;
  while (have < wanted) {
    size_t got = 0;
    art->error = DosRead(file, art->bytes.data() + have, wanted - have, &got);
    if (art->error != kDosOk || got == 0) break;
    have += got;
  }
  // A file that shrank since its size was read gives fewer bytes.
  art->bytes.resize(have);
  if (have < wanted) art->file_size = have;
  std::vector<uint8_t> tail_storage;
  const uint8_t* tail = art->bytes.data();
  size_t tail_size = art->bytes.size();
  if (art->file_size > art->bytes.size()) {
    tail_size = kSauceMaxTailBytes;
    tail_storage.resize(tail_size);
    size_t got = 0;
    if (DosSeek(file, static_cast<int64_t>(art->file_size - tail_size)) == kDosOk &&
        DosRead(file, tail_storage.data(), tail_size, &got) == kDosOk && got == tail_size) {
      tail = tail_storage.data();
    } else {
      tail_size = 0;
    }
  } else if (tail_size > kSauceMaxTailBytes) {
    tail += tail_size - kSauceMaxTailBytes;
    tail_size = kSauceMaxTailBytes;
  }
  art->sauce = ReadSauce(tail, tail_size, art->file_size);
}

// What of the bytes the reader reads as text: up to the first Ctrl-Z, and with the
// extension not the record, its comments and the Ctrl-Z before them, Ctrl-Z or not.
bool Holds(const ArtFile& art, uint8_t byte, size_t end) {
  return end > 0 && std::memchr(art.bytes.data(), byte, end) != nullptr;
}

void FindText(ArtFile* art) {
  size_t end = art->bytes.size();
  if (ExtensionOn(Extension::kSauceNotDrawn) && art->sauce.valid && art->sauce.art_bytes < end)
    end = static_cast<size_t>(art->sauce.art_bytes);
  const void* ctrl_z = end > 0 ? std::memchr(art->bytes.data(), kCtrlZ, end) : nullptr;
  if (ctrl_z != nullptr)
    end = static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - art->bytes.data());
  art->text_bytes = end;
  if (ExtensionOn(Extension::kUnixLineEnds)) {
    art->lf_line_ends = Holds(*art, kLineFeed, end) && !Holds(*art, kCarriageReturn, end);
  }
}

// A wide page where the record gives a width above 80 and the adapter's rows hold it.
void FindPageWidth(ArtFile* art, std::string_view name) {
  const SauceRecord& sauce = art->sauce;
  if (!ExtensionOn(Extension::kWidePages) || !sauce.valid || sauce.data_type != kSauceCharacter)
    return;
  const int columns = SauceColumns(sauce);
  if (columns <= kTextColumns) return;
  if (columns > kMaxPageColumns) {
    ProcessNoteAtEnd(std::string(name) + ": its SAUCE record gives a width of " +
                     std::to_string(columns) + " columns, more than the " +
                     std::to_string(kMaxPageColumns) +
                     " a row of the adapter holds: shown 80 columns wide");
    return;
  }
  art->page_columns = columns;
}

// The extension of a file name, without its dot; empty for none.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

bool IsAnsiExtension(std::string_view extension) {
  for (const char* known : {"ANS", "ASC", "NFO", "DIZ", "VEK"}) {
    const std::string_view k = known;
    if (k.size() != extension.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i) same = (extension[i] & ~0x20) == k[i];
    if (same) return true;
  }
  return false;
}

// With the formats extension: the format of the file, by its extension, or for a name of
// none of the art extensions by its SAUCE record; and the loader's image of it.
void LoadOtherFormat(ArtFile* art, std::string_view name) {
  if (!ExtensionOn(Extension::kMoreFormats) || !art->opened) return;
  const std::string_view extension = ExtensionOf(name);
  art->format = ArtFormatByExtension(extension);
  if (art->format == nullptr && !IsAnsiExtension(extension))
    art->format = ArtFormatBySauce(art->sauce);
  if (art->format == nullptr) return;
  // The loader reads the art without its record: up to where the record's Ctrl-Z stands.
  const size_t size = art->sauce.valid && art->sauce.art_bytes < art->bytes.size()
                          ? static_cast<size_t>(art->sauce.art_bytes)
                          : art->bytes.size();
  auto image = std::make_shared<ArtImage>();
  std::string error;
  if (!art->format->load(art->bytes.data(), size, art->sauce, image.get(), &error)) {
    ProcessNoteAtEnd(std::string(name) + " is no " + art->format->name +
                     " file the viewer reads (" + error + "): its view stayed empty");
    return;
  }
  if (image->columns > kMaxPageColumns) {
    ProcessNoteAtEnd(std::string(name) + ": its " + std::to_string(image->columns) +
                     " columns are more than the " + std::to_string(kMaxPageColumns) +
                     " a row of the adapter holds: its view stayed empty");
    return;
  }
  art->image = std::move(image);
  art->page_columns = art->image->columns;
}

ArtFile ReadOpened(DosFile& file, int opened, std::string_view name) {
  ArtFile art;
  art.error = opened;
  art.opened = opened == kDosOk;
  if (art.opened) ReadOpenFile(file, &art);
  DosClose(file);
  FindText(&art);
  LoadOtherFormat(&art, name);
  if (art.format == nullptr) FindPageWidth(&art, name);
  art.cut_by_read_limit = art.file_size > art.bytes.size();
  if (art.cut_by_read_limit && ExtensionOn(Extension::kTallArt))
    ProcessNoteAtEnd(std::string(name) + " is longer than the " +
                     std::to_string(kReadLimit_bytes >> 20) +
                     " MB the viewer reads of a file: it was shown up to there");
  return art;
}

// The text as the viewer's reader reads it: character by character, a line end where the
// next character is a CR or the text is at its end; with LF line ends, each LF reads as a
// CR before it.
struct TextReader {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool lf_line_ends = false;
  bool cr_given = false;  // the CR read in front of the LF at pos

  bool Eof() const { return pos >= size; }
  uint8_t Peek() const {
    if (Eof()) return kCtrlZ;
    if (lf_line_ends && bytes[pos] == kLineFeed && !cr_given) return kCarriageReturn;
    return bytes[pos];
  }
  bool Eoln() const { return Eof() || Peek() == kCarriageReturn; }
  uint8_t Get() {
    const uint8_t ch = Peek();
    if (Eof()) return ch;
    if (lf_line_ends && bytes[pos] == kLineFeed && !cr_given) {
      cr_given = true;
      return ch;
    }
    cr_given = false;
    ++pos;
    return ch;
  }
};

// The same chunk as RenderChunk takes, for a text read as it stands: it is the bytes
// themselves (a CR can only be its first character, which is left out), so it goes to the
// interpreter without a copy, and its end is found in one pass over its bytes.
size_t RenderChunkInPlace(TextReader& text, size_t most_bytes) {
  const uint8_t* bytes = text.bytes;
  const size_t size = text.size;
  size_t pos = text.pos;
  size_t taken = 0;
  if (bytes[pos] == kCarriageReturn) {
    ++pos;
    ++taken;
    if (pos >= size || bytes[pos] == kCarriageReturn || taken >= most_bytes) {
      text.pos = pos;
      return taken;
    }
  }
  // At most 255 characters, and no more than the read limit leaves.
  size_t room = most_bytes - taken < kChunkChars ? most_bytes - taken : kChunkChars;
  if (room > size - pos) room = size - pos;
  // It ends after an "m", before a CR, or where the room ends.
  size_t end = pos + room;
  if (const void* m = std::memchr(bytes + pos, 'm', room))
    end = static_cast<size_t>(static_cast<const uint8_t*>(m) - bytes) + 1;
  if (const void* cr = std::memchr(bytes + pos, kCarriageReturn, end - pos))
    end = static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes);
  AnsiWriteText(std::string_view(reinterpret_cast<const char*>(bytes + pos), end - pos));
  taken += end - pos;
  text.pos = end;
  return taken;
}

// One chunk: up to a line end or a lower-case "m" (the end of a colour sequence), CR left
// out. A chunk that fills up before either goes to the interpreter as it is; the
// interpreter keeps its state, so the next chunk carries on where it stopped. Takes at
// most most_bytes characters (at least one) and returns how many it took.
size_t RenderChunk(TextReader& text, size_t most_bytes) {
  if (!text.lf_line_ends) return RenderChunkInPlace(text, most_bytes);
  char chunk[kChunkChars];
  size_t length = 0;
  size_t taken = 0;
  uint8_t ch = 0;
  do {
    ch = text.Get();
    ++taken;
    if (ch != kCarriageReturn) chunk[length++] = static_cast<char>(ch);
  } while (!text.Eoln() && ch != 'm' && length < kChunkChars && taken < most_bytes);
  AnsiWriteText(std::string_view(chunk, length));
  return taken;
}

void RenderText(TextReader& text, int32_t row_limit) {
  size_t left_bytes = kReadLimit_bytes;
  while (left_bytes > 0 && !text.Eof() && Ansi.AnsiMaxRow < row_limit) {
    left_bytes -= RenderChunk(text, left_bytes);
    if (left_bytes > 0 && text.Eoln() && !text.Eof()) {
      // The file's own line end: CR and one LF after it, then column 1 of the next row.
      text.Get();
      --left_bytes;
      if (left_bytes > 0 && text.Peek() == kLineFeed) {
        text.Get();
        --left_bytes;
      }
      Ansi.AnsiRow = NextRow(Ansi.AnsiRow);
      Ansi.AnsiMaxRow = NextRow(Ansi.AnsiMaxRow);
      Ansi.AnsiColumn = 1;
    }
  }
}

// The attribute controller's mode control register, read and written through 3C0h/3C1h.
uint8_t ReadModeControl() {
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, kAttrPaletteAddressSource | kAttrModeControl);
  const uint8_t value = PortIn(kPortAttrDataRead);
  PortIn(kPortInputStatus1);
  return value;
}

void WriteAttribute(uint8_t index, uint8_t value) {
  PortIn(kPortInputStatus1);
  PortOut(kPortAttrIndexData, static_cast<uint8_t>(kAttrPaletteAddressSource | index));
  PortOut(kPortAttrIndexData, value);
}

// 8 or 9 dots a cell: the sequencer's clocking mode, the panning register's neutral value
// for that width, and the ROM font drawn for it, as a mode set of that width leaves them.
void SetCellWidth(int dots) {
  PortOut(kPortSeqIndex, kSeqClockingMode);
  const uint8_t clocking = PortIn(kPortSeqData);
  const bool eight = dots == 8;
  if (((clocking & 0x01) != 0) == eight) return;
  PortOut(kPortSeqData, static_cast<uint8_t>(eight ? clocking | 0x01 : clocking & ~0x01));
  WriteAttribute(kAttrHorizontalPanning, eight ? 0x00 : 0x08);
  BiosLoadRomFont(0);
}

// The CRTC's row width, in words of two cells (a row of odd width keeps one cell more).
void SetRowWidth(int columns) {
  const int words = (columns + 1) / 2;
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>((words & 0xFF) << 8 | kCrtcOffset));
  // The VGA has no extension register (its index would reach another register).
  if (!TextPageExtended()) return;
  PortOut(kPortCrtcIndex, kCrtcOffsetExtension);
  const uint8_t extension = PortIn(kPortCrtcData);
  PortOut(kPortCrtcData, static_cast<uint8_t>((extension & ~0x30) | (((words >> 8) & 0x03) << 4)));
}

// A loaded file's own look on the adapter: bright backgrounds, its cell width, its font in
// font memory (the cell height its rows, 512 glyphs through two character maps and eight
// foreground colours), its palette in the DAC registers its text colours show.
void SetUpForImage(const ArtImage& image) {
  if (image.ice_colours)
    WriteAttribute(kAttrModeControl,
                   static_cast<uint8_t>(ReadModeControl() & ~kAttrModeBlinkEnable));
  if (image.cell_width_px != 0) SetCellWidth(image.cell_width_px);
  if (image.font_height_px > 0) {
    const int height = image.font_height_px;
    BiosLoadUserFont(0, 0, 256, height, image.font.data());
    if (image.font_glyphs == 512) {
      BiosLoadUserFont(1, 0, 256, height, image.font.data() + 256 * static_cast<size_t>(height));
      BiosSetCharacterMaps(0x04);  // attribute bit 3 set: map 1
      WriteAttribute(kAttrColorPlaneEnable, 0x07);
    }
    PortOut(kPortCrtcIndex, kCrtcMaxScanLine);
    const uint8_t max_scan_line = PortIn(kPortCrtcData);
    PortOut(kPortCrtcData, static_cast<uint8_t>((max_scan_line & 0xE0) | ((height - 1) & 0x1F)));
  }
  if (image.has_palette) {
    for (int colour = 0; colour < 16; ++colour) {
      // The DAC register this text colour shows: the attribute controller's palette.
      PortIn(kPortInputStatus1);
      PortOut(kPortAttrIndexData, static_cast<uint8_t>(kAttrPaletteAddressSource | colour));
      const uint8_t dac_register = PortIn(kPortAttrDataRead) & 0x3F;
      PortIn(kPortInputStatus1);
      PortOut(kPortDacWriteIndex, dac_register);
      for (int channel = 0; channel < 3; ++channel)
        PortOut(kPortDacData, image.palette[colour][channel]);
    }
  }
}

}  // namespace

ArtFile ReadArtFile(std::string_view dos_path) {
  DosFile file;
  const int opened = DosOpenRead(dos_path, file);
  return ReadOpened(file, opened, DosPathForMessages(dos_path));
}

ArtFile ReadArtHostFile(const std::string& host_path) {
  DosFile file;
  const int opened = DosOpenHostFile(host_path, file);
  return ReadOpened(file, opened, host_path);
}

int32_t RenderArtText(const ArtFile& art) {
  if (art.format != nullptr) {
    // The loader's cells into the page at its row width; nothing for a refused file.
    if (art.image == nullptr) return 0;
    const ArtImage& image = *art.image;
    const int64_t pitch = (static_cast<int64_t>(image.columns) + 1) & ~int64_t{1};
    for (int r = 0; r < image.rows; ++r)
      for (int c = 0; c < image.columns; ++c) {
        const uint8_t* cell =
            image.cells.data() +
            (static_cast<size_t>(r) * static_cast<size_t>(image.columns) + static_cast<size_t>(c)) *
                2;
        PokeCell((r * pitch + c) * 2, cell[0], cell[1]);
      }
    return image.rows;
  }
  TextAttr = kArtStartAttr;
  Ansi.AnsiMaxRow = 0;
  // The rest of the interpreter's state carries over from the previous picture.
  AnsiSetCursor(1, 1);
  AnsiSetPageColumns(art.page_columns);
  TextReader text;
  text.bytes = art.bytes.data();
  text.size = art.text_bytes;
  text.lf_line_ends = art.lf_line_ends;
  // Tall art is read to its end: the page grows to hold it, and the read limit bounds it.
  RenderText(text, ExtensionOn(Extension::kTallArt) ? INT32_MAX : kRowLimit);
  return Ansi.AnsiMaxRow;
}

void SetUpAdapterForArt(const ArtFile& art) {
  if (art.image != nullptr) SetUpForImage(*art.image);
  if (art.page_columns != kTextColumns) {
    SetRowWidth(art.page_columns);
    // A display that shows more than 80 columns at once (a window opened wider) shows as
    // many of the page as it may: the CRTC's horizontal display end.
    const int shown = std::min(art.page_columns, std::max(WidestShownColumns(), kTextColumns));
    if (shown > kTextColumns)
      PortOutWord(kPortCrtcIndex,
                  static_cast<uint16_t>(((shown - 1) & 0xFF) << 8 | kCrtcHorizontalDisplayEnd));
  }
  const SauceRecord& sauce = art.sauce;
  if (!sauce.valid) return;
  if (ExtensionOn(Extension::kIceColours) && sauce.ice_colours)
    WriteAttribute(kAttrModeControl,
                   static_cast<uint8_t>(ReadModeControl() & ~kAttrModeBlinkEnable));
  if (ExtensionOn(Extension::kLetterSpacing) && sauce.letter_spacing_px != 0)
    SetCellWidth(sauce.letter_spacing_px);
  if (ExtensionOn(Extension::kAspectRatio) && sauce.aspect != SauceAspect::kNone)
    SetMonitorAspect(sauce.aspect == SauceAspect::kLegacy ? MonitorAspect::kStretched
                                                          : MonitorAspect::kSquare);
}
