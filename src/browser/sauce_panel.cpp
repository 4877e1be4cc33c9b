#include "browser/sauce_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "screen/builtin_screens.h"
#include "screen/crunched_screen.h"

namespace {

// The panel stands over the logo, below the list: rows 11 to 24 of the screen.
constexpr int kFirstRow = 11;
constexpr int kLastRow = 24;
constexpr int kWidth = 80;
constexpr int kLabelColumn = 3;
constexpr int kValueColumn = 13;
constexpr size_t kValueChars = 66;

constexpr uint8_t kFrameAttr = 0x1B;  // light cyan on blue
constexpr uint8_t kLabelAttr = 0x1E;  // yellow on blue
constexpr uint8_t kValueAttr = 0x1F;  // white on blue

// A text the console shows as it is: control bytes (which the console would act on) as
// blanks, cut to the room it has.
std::string Printable(std::string text, size_t room) {
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  if (text.size() > room) text.resize(room);
  return text;
}

void Put(int column, int row, uint8_t attr, const std::string& text) {
  TextAttr = attr;
  ConGotoXY(column, row);
  ConWrite(text);
}

void Field(int row, const char* label, const std::string& value) {
  Put(kLabelColumn, row, kLabelAttr, label);
  Put(kValueColumn, row, kValueAttr, Printable(value, kValueChars));
}

const char* DataTypeName(const SauceRecord& r) {
  static const char* const kCharacter[] = {"ASCII",  "ANSI", "ANSiMation", "RIP script", "PCBoard",
                                           "Avatar", "HTML", "source",     "TundraDraw"};
  switch (r.data_type) {
    case kSauceCharacter:
      return r.file_type < std::size(kCharacter) ? kCharacter[r.file_type] : "character";
    case 2:
      return "bitmap";
    case 3:
      return "vector";
    case 4:
      return "audio";
    case kSauceBinaryText:
      return "binary text";
    case kSauceXBin:
      return "XBin";
    case 7:
      return "archive";
    case 8:
      return "executable";
    default:
      return "none";
  }
}

// The size in columns x lines where the record tells them.
std::string SizeText(const SauceRecord& r) {
  const int columns = SauceColumns(r);
  std::string size;
  if (columns > 0) size = std::to_string(columns) + " columns";
  if ((r.data_type == kSauceCharacter || r.data_type == kSauceXBin) && r.tinfo[1] > 0)
    size += (size.empty() ? "" : " x ") + std::to_string(r.tinfo[1]) + " lines";
  return size.empty() ? "not said" : size;
}

std::string FlagsText(const SauceRecord& r) {
  if (r.data_type != kSauceCharacter && r.data_type != kSauceBinaryText) return "none";
  std::string flags = r.ice_colours ? "iCE colours (bright backgrounds)" : "blinking";
  if (r.letter_spacing_px != 0)
    flags += ", " + std::to_string(r.letter_spacing_px) + "-dot letters";
  if (r.aspect == SauceAspect::kLegacy) flags += ", legacy aspect (4:3)";
  if (r.aspect == SauceAspect::kSquare) flags += ", square pixels";
  return flags;
}

// Whether a font the record names is the one shown: IBM VGA, with or without a code page.
bool IsVgaFont(const std::string& name) {
  return name == "IBM VGA" || name.rfind("IBM VGA ", 0) == 0;
}

std::string FontText(const SauceRecord& r) {
  if (r.font_name.empty()) return "not said (IBM VGA)";
  if (IsVgaFont(r.font_name)) return r.font_name;
  return r.font_name + " (asked for; shown with IBM VGA)";
}

std::string ByteCount(uint64_t bytes) {
  std::string digits = std::to_string(bytes);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits + " bytes";
}

// A line of the panel in colour: glyphs and the attribute of each.
struct ColouredLine {
  std::string glyphs;
  std::string attrs;
};

// The PC colour of each of the eight ANSI colours.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int HexValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

uint8_t ApplySgr(uint8_t attr, int code) {
  if (code == 0) return 0x07;
  if (code == 1) return attr | 0x08;
  if (code == 5) return attr | 0x80;
  if (code == 22) return attr & ~0x08;
  if (code == 25) return attr & ~0x80;
  if (code >= 30 && code <= 37) return (attr & 0xF8) | kAnsiToPc[code - 30];
  if (code >= 40 && code <= 47) return (attr & 0x8F) | kAnsiToPc[code - 40] << 4;
  if (code >= 90 && code <= 97) return (attr & 0xF0) | 0x08 | kAnsiToPc[code - 90];
  return attr;
}

// What a pack carries (its FILE_ID.DIZ, its comment) as lines of at most `width` cells:
// CP437 text in the colours its codes give (ANSI colour sequences, PCBoard's @X codes);
// other sequences are skipped, as are cursor moves, which a panel line cannot follow. CR
// and LF end a line, TAB goes to the next multiple of 8, Ctrl-Z ends the text, and a line
// longer than the width is cut.
std::vector<ColouredLine> ColouredText(const std::vector<uint8_t>& text, size_t width) {
  std::vector<ColouredLine> lines(1);
  uint8_t attr = 0x07;
  auto put = [&](uint8_t glyph) {
    ColouredLine& line = lines.back();
    if (line.glyphs.size() >= width) return;
    line.glyphs += static_cast<char>(glyph);
    line.attrs += static_cast<char>(attr);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t ch = text[i];
    if (ch == 0x1A) break;
    if (ch == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        int code = 0;
        for (size_t k = i + 2; k <= end; ++k) {
          if (text[k] >= '0' && text[k] <= '9') {
            code = std::min(code * 10 + (text[k] - '0'), 1000);
          } else {
            attr = ApplySgr(attr, code);
            code = 0;
          }
        }
      }
      i = end;
    } else if (ch == '@' && i + 3 < text.size() && (text[i + 1] == 'X' || text[i + 1] == 'x') &&
               HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
      attr = static_cast<uint8_t>(HexValue(text[i + 2]) << 4 | HexValue(text[i + 3]));
      i += 3;
    } else if (ch == '\n') {
      lines.emplace_back();
    } else if (ch == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (ch == '\t') {
      do put(' ');
      while (lines.back().glyphs.size() % 8 != 0 && lines.back().glyphs.size() < width);
    } else if (ch >= 0x20 || ch == 0) {
      put(ch == 0 ? ' ' : ch);
    } else if (ch != 0x1B) {
      put(ch);
    }
  }
  while (!lines.empty() && lines.back().glyphs.find_first_not_of(' ') == std::string::npos)
    lines.pop_back();
  return lines;
}

// A coloured line from a column, each run of one attribute in one write.
void PutColoured(int column, int row, const ColouredLine& line) {
  size_t start = 0;
  while (start < line.glyphs.size()) {
    size_t end = start + 1;
    while (end < line.glyphs.size() && line.attrs[end] == line.attrs[start]) ++end;
    Put(column + static_cast<int>(start), row, static_cast<uint8_t>(line.attrs[start]),
        line.glyphs.substr(start, end - start));
    start = end;
  }
}

void Frame(const std::string& title) {
  std::string top(kWidth, '\xCD');
  top[0] = '\xC9';
  top[kWidth - 1] = '\xBB';
  top.replace(2, title.size() + 2, " " + title + " ");
  Put(1, kFirstRow, kFrameAttr, top);
  // A write into the last column moves the cursor to the next row; on these rows that
  // scrolls nothing.
  for (int row = kFirstRow + 1; row < kLastRow; ++row)
    Put(1, row, kFrameAttr, "\xBA" + std::string(kWidth - 2, ' ') + "\xBA");
  std::string bottom(kWidth, '\xCD');
  bottom[0] = '\xC8';
  bottom[kWidth - 1] = '\xBC';
  Put(1, kLastRow, kFrameAttr, bottom);
}

// The lines of *comment_page that fit from row to the panel's last row, out of `lines`, from
// column;
// the page is brought into range, and the page count is shown in the frame when there are
// more than one.
void PagedLines(int row, int column, const std::vector<ColouredLine>& lines, int* comment_page) {
  const int room = kLastRow - row;
  const int count = static_cast<int>(lines.size());
  const int pages = count == 0 ? 1 : (count + room - 1) / room;
  *comment_page = std::clamp(*comment_page, 0, pages - 1);
  for (int i = 0; i < room && *comment_page * room + i < count; ++i)
    PutColoured(column, row + i, lines[static_cast<size_t>(*comment_page * room + i)]);
  if (pages > 1)
    Put(kWidth - 22, kLastRow, kFrameAttr,
        " \x11 " + std::to_string(*comment_page + 1) + "/" + std::to_string(pages) + " \x10 ");
}

ColouredLine Heading(const std::string& text) {
  return {text, std::string(text.size(), static_cast<char>(kLabelAttr))};
}

// A pack: its format, what is wrong with it, its FILE_ID.DIZ and its comment.
void DrawPackPart(const FileEntry& entry, int row, int* comment_page) {
  DosPackAbout about;
  DosPackInfo(entry.Name, &about);
  Field(row++, "Pack", about.format.empty() ? std::string("not known") : about.format);
  if (!about.problem.empty()) Field(row++, "Problem", Utf8ToCp437(about.problem));
  const size_t width = kWidth - 2 * kLabelColumn + 1;
  std::vector<ColouredLine> lines;
  if (!about.file_id_diz.empty()) {
    lines.push_back(Heading("FILE_ID.DIZ"));
    for (ColouredLine& line : ColouredText(about.file_id_diz, width))
      lines.push_back(std::move(line));
  }
  if (!about.comment.empty()) {
    lines.push_back(Heading("Comment"));
    for (ColouredLine& line : ColouredText(about.comment, width)) lines.push_back(std::move(line));
  }
  if (lines.empty()) {
    Field(row, "Carries", "no FILE_ID.DIZ and no comment");
    return;
  }
  PagedLines(row, kLabelColumn, lines, comment_page);
}

}  // namespace

void LoadSauceDetails(FileEntry& entry) {
  if (entry.Details != nullptr) return;
  auto record = std::make_shared<SauceRecord>();
  DosFile file;
  if (DosOpenRead(entry.Name, file) == kDosOk) {
    const int64_t size = DosFileSize(file);
    entry.FileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    const size_t tail_size =
        static_cast<size_t>(std::min<uint64_t>(entry.FileSize, kSauceMaxTailBytes));
    std::vector<uint8_t> tail(tail_size);
    size_t got = 0;
    if (tail_size > 0 &&
        DosSeek(file, static_cast<int64_t>(entry.FileSize - tail_size)) == kDosOk &&
        DosRead(file, tail.data(), tail.size(), &got) == kDosOk && got == tail.size())
      *record = ReadSauce(tail.data(), tail.size(), entry.FileSize);
    DosClose(file);
  }
  entry.Details = std::move(record);
}

void DrawSaucePanel(FileEntry& entry, int* comment_page) {
  const uint8_t saved_attr = TextAttr;
  const bool art = entry.Kind == KindArtFile || entry.Kind == KindSauceFile;
  Frame(art ? "SAUCE" : entry.Pack ? "pack" : (entry.Kind == KindDrive ? "drive" : "directory"));
  int row = kFirstRow + 1;
  const std::string host_name = entry.HostName.empty() ? entry.Name : Utf8ToCp437(entry.HostName);
  Field(row++, "Name", host_name + (host_name != entry.Name ? "  (" + entry.Name + ")" : ""));
  if (entry.Pack) DrawPackPart(entry, row, comment_page);
  if (art) {
    LoadSauceDetails(entry);
    const SauceRecord& r = *entry.Details;
    if (!r.valid) {
      Field(row++, "File", ByteCount(entry.FileSize) + ", no SAUCE record");
    } else {
      Field(row++, "Title", r.title);
      Field(row++, "Creator", r.author + (r.group.empty() ? "" : "   Group: " + r.group));
      const std::string date = SauceDateText(r);
      Field(row++, "Date",
            (date.empty() ? std::string("not said") : date) +
                "   File: " + ByteCount(entry.FileSize) + "   Type: " + DataTypeName(r));
      Field(row++, "Size", SizeText(r));
      Field(row++, "Flags", FlagsText(r));
      Field(row++, "Font", FontText(r));
      // The comment lines, as many pages of them as they fill.
      if (r.comments.empty()) {
        Field(row, "Comments", "none");
      } else {
        std::vector<ColouredLine> lines;
        for (const std::string& comment : r.comments) {
          const std::string text = Printable(comment, kValueChars);
          lines.push_back({text, std::string(text.size(), static_cast<char>(kValueAttr))});
        }
        Field(row, "Comments", "");
        PagedLines(row, kValueColumn, lines, comment_page);
      }
    }
  }
  Put(3, kLastRow, kFrameAttr, " Tab closes ");
  TextAttr = saved_attr;
}

void CloseSaucePanel() {
  // The header's code draws the whole screen's frame and logo again; the list rows are
  // drawn over it by the picker's redraw.
  DrawCrunchedScreen(HeaderScreen, 0, kHeaderScreenBytes);
}

std::string ShownName(const FileEntry& entry) {
  return entry.Shown.empty() ? entry.Name : entry.Shown;
}
