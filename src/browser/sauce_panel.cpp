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
  Frame(art ? "SAUCE" : (entry.Kind == KindDrive ? "drive" : "directory"));
  int row = kFirstRow + 1;
  const std::string host_name = entry.HostName.empty() ? entry.Name : Utf8ToCp437(entry.HostName);
  Field(row++, "Name", host_name + (host_name != entry.Name ? "  (" + entry.Name + ")" : ""));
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
      const int room = kLastRow - row;
      const int lines = static_cast<int>(r.comments.size());
      const int pages = lines == 0 ? 1 : (lines + room - 1) / room;
      *comment_page = std::clamp(*comment_page, 0, pages - 1);
      if (lines == 0) {
        Field(row, "Comments", "none");
      } else {
        for (int i = 0; i < room && *comment_page * room + i < lines; ++i)
          Field(row + i, i == 0 ? "Comments" : "",
                r.comments[static_cast<size_t>(*comment_page * room + i)]);
        if (pages > 1)
          Put(kWidth - 22, kLastRow, kFrameAttr,
              " \x11 " + std::to_string(*comment_page + 1) + "/" + std::to_string(pages) +
                  " \x10 ");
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
