// The page as text, end to end: the real binary exports art of our own as UTF-8 with
// colours, as code page 437, as glyphs alone and as a web page, and prints it with --cat.
// What a terminal (tmux) shows of the UTF-8 text is the screen the viewer shows, cell by
// cell and colour by colour; the code page 437 copy reads back to the same page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "frontend/cell_view.h"
#include "frontend/term_colors.h"
#include "platform/cp437.h"
#include "platform/text_colors.h"
#include "tmux_session.h"

namespace {

// A SAUCE record (with the end-of-file mark before it) for character art of the given
// flags, as the art files of the time carry it.
std::string Sauce(uint8_t flags, const std::string& title = "") {
  std::string record =
      "\x1A"
      "SAUCE00";
  record += title.substr(0, 35) + std::string(35 - std::min<size_t>(title.size(), 35), ' ');
  record += std::string(20, ' ') + std::string(20, ' ') + "19960704";
  record += std::string(4, '\0');                // file size, not trusted
  record += std::string("\x01\x01", 2);          // character, ANSi
  record += std::string("\x50\x00\x00\x00", 4);  // 80 columns
  record += std::string(4, '\0');
  record += '\0';  // no comments
  record += static_cast<char>(flags);
  record += std::string(22, '\0');
  return record;
}

std::string Sgr(const std::string& params) {
  return "\x1b[" + params + "m";
}

// Every colour on every background with a shade and a letter, blinking cells, every glyph
// the interpreter draws, a row of 80 cells that wraps by itself, cursor moves, an erase
// and blanks: 17 rows.
std::string ColoursArt() {
  std::string art;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      art += Sgr(std::string(fg >= 8 ? "0;1;" : "0;") + std::to_string(30 + fg % 8) + ";" +
                 std::to_string(40 + bg));
      art += static_cast<char>(0xB0 + (fg + bg) % 4);
      art += static_cast<char>('A' + fg);
    }
    art += Sgr("5;" + std::to_string(31 + bg % 7)) + "blink" + Sgr("0") + " x\r\n";
  }
  std::string glyphs;
  for (int ch = 1; ch < 256; ++ch) {
    const bool control = (ch >= 0x07 && ch <= 0x0D) || ch == 0x1A || ch == 0x1B;
    if (!control) glyphs += static_cast<char>(ch);
  }
  for (size_t at = 0; at < glyphs.size(); at += 64)
    art += Sgr("0;37;40") + glyphs.substr(at, 64) + "\r\n";
  art += std::string("\x00\xFF", 2) + "<&>\r\n";
  art += Sgr("1;32") + std::string(80, '=');  // wraps: no line end
  art += Sgr("0;36") + "left\x1b[5Cmoved\x1b[s\x1b[10Cfar\x1b[uback\r\n";
  art += Sgr("44") + "blue tail   " + Sgr("0") + "   \r\n";
  art += Sgr("33;41") + "erased to the end" + "\x1b[K" + Sgr("0") + "\r\n";
  return art;
}

// Bright backgrounds through the iCE flag: bit 7 on every background.
std::string IceArt() {
  std::string art;
  for (int bg = 0; bg < 8; ++bg) {
    art += Sgr("0;5;" + std::to_string(40 + bg));
    for (int fg = 0; fg < 16; ++fg)
      art += Sgr(std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + fg % 8)) +
             static_cast<char>(0xDB - fg % 4) + "i";
    art += "\r\n";
  }
  return art + Sauce(0x01, "ice");
}

// 40 lines, some of them full rows, with a clear of the screen after the third (which
// takes the cursor home): 37 rows.
std::string TallArt() {
  std::string art;
  for (int line = 0; line < 40; ++line) {
    if (line == 3) art += "\x1b[2J";
    art += Sgr("0;" + std::to_string(30 + line % 8) + ";" + std::to_string(40 + (line / 8) % 8));
    if (line % 4 == 1) {
      art += std::string(80, static_cast<char>(0xB0 + line % 3));
      continue;
    }
    art += "row " + std::to_string(line + 1) + Sgr("1;5") + " *" + Sgr("0") + "\r\n";
  }
  return art;
}

// A colour as the terminal holds it.
struct TermColour {
  enum Kind { kDefault, kAnsi, kIndexed, kRgb } kind = kDefault;
  uint32_t value = 0;  // ANSI 0..15, xterm index 16..255, or 0xRRGGBB
  bool operator==(const TermColour&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TermColour& c) {
  const char* kinds[] = {"default", "ansi", "indexed", "rgb"};
  return out << kinds[c.kind] << " " << std::hex << c.value << std::dec;
}

struct PaneCell {
  char32_t ch = U' ';
  TermColour fg;
  TermColour bg;
  bool blink = false;
};

// The rows of capture-pane -e -N: the glyphs and the colours each cell was drawn in.
std::vector<std::vector<PaneCell>> PaneCells(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  size_t pos = 0;
  while (pos < capture.size()) {
    if (capture[pos] == '\n') {
      rows.emplace_back();
      ++pos;
      continue;
    }
    if (capture.compare(pos, 2, "\x1b[") == 0) {
      const size_t end = capture.find('m', pos);
      std::vector<int> p;
      std::stringstream params(capture.substr(pos + 2, end - pos - 2));
      std::string number;
      while (std::getline(params, number, ';')) p.push_back(number.empty() ? 0 : std::stoi(number));
      if (p.empty()) p.push_back(0);
      for (size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        if (n == 0) {
          pen = PaneCell{};
        } else if (n == 5) {
          pen.blink = true;
        } else if (n == 25) {
          pen.blink = false;
        } else if (n >= 30 && n <= 37) {
          pen.fg = {TermColour::kAnsi, static_cast<uint32_t>(n - 30)};
        } else if (n >= 90 && n <= 97) {
          pen.fg = {TermColour::kAnsi, static_cast<uint32_t>(n - 90 + 8)};
        } else if (n >= 40 && n <= 47) {
          pen.bg = {TermColour::kAnsi, static_cast<uint32_t>(n - 40)};
        } else if (n >= 100 && n <= 107) {
          pen.bg = {TermColour::kAnsi, static_cast<uint32_t>(n - 100 + 8)};
        } else if (n == 39) {
          pen.fg = {};
        } else if (n == 49) {
          pen.bg = {};
        } else if ((n == 38 || n == 48) && i + 1 < p.size()) {
          TermColour colour;
          if (p[i + 1] == 5 && i + 2 < p.size()) {
            colour = {TermColour::kIndexed, static_cast<uint32_t>(p[i + 2])};
            i += 2;
          } else if (p[i + 1] == 2 && i + 4 < p.size()) {
            colour = {TermColour::kRgb,
                      static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4])};
            i += 4;
          }
          (n == 38 ? pen.fg : pen.bg) = colour;
        }
      }
      pos = end + 1;
      continue;
    }
    PaneCell cell = pen;
    const int32_t code_point = DecodeUtf8(capture, &pos);
    cell.ch = code_point < 0 ? U'?' : static_cast<char32_t>(code_point);
    rows.back().push_back(cell);
  }
  return rows;
}

// The colour a text colour of the dump takes in the terminal's mode, as the terminal
// front end would send it.
TermColour Expected(ColorMode mode, const uint8_t dac[3]) {
  const uint8_t rgb[3] = {DacToRgb8(dac[0]), DacToRgb8(dac[1]), DacToRgb8(dac[2])};
  const uint32_t colour = TermColor(mode, rgb);
  if (mode == ColorMode::kTrueColor) return {TermColour::kRgb, colour};
  if (mode == ColorMode::kPalette256) return {TermColour::kIndexed, colour};
  return {TermColour::kAnsi, static_cast<uint32_t>(kAnsiToTextColor[colour & 7] | (colour & 8))};
}

bool IsBlank(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// How many cells of the art's first `rows` rows the pane (from pane_row) shows otherwise
// than the dump; each of the first few is named.
int CellsUnlikeTheDump(const std::vector<std::vector<PaneCell>>& pane, size_t pane_row, int rows,
                       const DumpCells& dump, ColorMode mode, const std::string& what) {
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    const std::vector<PaneCell>& line = pane.size() > pane_row + static_cast<size_t>(r)
                                            ? pane[pane_row + static_cast<size_t>(r)]
                                            : std::vector<PaneCell>{};
    for (int c = 0; c < 80; ++c) {
      const uint8_t ch = dump.cells[(static_cast<size_t>(r) * 80 + static_cast<size_t>(c)) * 2];
      const uint8_t attr =
          dump.cells[(static_cast<size_t>(r) * 80 + static_cast<size_t>(c)) * 2 + 1];
      const int bg = dump.blink_enabled ? (attr >> 4) & 7 : attr >> 4;
      const PaneCell shown =
          static_cast<size_t>(c) < line.size() ? line[static_cast<size_t>(c)] : PaneCell{};
      const TermColour want_bg = Expected(mode, dump.palette[bg]);
      bool same = false;
      if (IsBlank(ch)) {
        // A blank shows its background; blanks on background 0 at the end of a row are
        // left out, and show the terminal's own.
        same = shown.ch == U' ' &&
               (shown.bg == want_bg || (bg == 0 && shown.bg.kind == TermColour::kDefault));
      } else {
        same = shown.ch == Cp437ToUnicode(ch) &&
               shown.fg == Expected(mode, dump.palette[attr & 15]) && shown.bg == want_bg &&
               shown.blink == (dump.blink_enabled && (attr & 0x80) != 0);
      }
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << what << ": row " << r + 1 << ", column " << c + 1 << ": cell [" << int{ch}
                      << ", " << int{attr} << "] shows U+" << std::hex << uint32_t{shown.ch}
                      << std::dec << " fg " << shown.fg << " bg " << shown.bg << " blink "
                      << shown.blink << " (background wanted: " << want_bg << ")";
    }
  }
  return wrong;
}

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class TextExport : public ::testing::Test {
 protected:
  void SetUp() override {
    art_.Write("VekVIEW.EXB", "");
    art_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    art_.Write("COLOURS.ANS", ColoursArt());
    art_.Write("ICE.ANS", IceArt());
    art_.Write("TALL.ANS", TallArt());
  }

  // A run in the art's directory (its settings: every extension off) with no drives.
  RunResult Run(const std::vector<std::string>& args) {
    RunSetup setup;
    setup.automation = false;
    setup.cwd = art_.root();
    setup.args = args;
    return RunVekview(setup);
  }

  // The viewer's screen of an art file after the given keys.
  DumpCells ViewerScreen(const std::string& art, const std::vector<std::string>& options,
                         const std::string& keys = "wait=5000") {
    RunSetup view;
    view.cwd = art_.root();
    view.drives = "C=" + art_.root();
    view.args = options;
    view.args.push_back(art_.Path(art));
    view.keys = keys;
    const RunResult run = RunVekview(view);
    EXPECT_EQ(run.exit_code, 125) << run.err;
    DumpCells dump;
    EXPECT_TRUE(ParseDump(run.json, &dump)) << art;
    return dump;
  }

  TempTree art_;
  TempTree out_;
};

// In tmux, the text of three pieces (every colour and glyph, the bright backgrounds of
// iCE) shows the cells and colours of the viewer's screen: exported in each colour form
// and shown with cat, and printed with --cat in the colours the terminal's names choose.
TEST_F(TextExport, ATerminalShowsTheViewersCellsAndColours) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string ice = "--extension=ice-colours=on";
  struct {
    const char* art;
    std::vector<std::string> options;  // the viewer's and the export's
    const char* colors;                // --colors of the export; nullptr: --cat
    const char* env;                   // the terminal's names for --cat
    ColorMode mode;
  } kCases[] = {
      {"COLOURS.ANS", {}, "24bit", "", ColorMode::kTrueColor},
      {"COLOURS.ANS", {}, "256", "", ColorMode::kPalette256},
      {"COLOURS.ANS", {}, "16", "", ColorMode::kAnsi16},
      {"ICE.ANS", {ice}, "24bit", "", ColorMode::kTrueColor},
      {"ICE.ANS", {ice}, "16", "", ColorMode::kAnsi16},
      {"COLOURS.ANS", {}, nullptr, "TERM=tmux-256color COLORTERM=", ColorMode::kPalette256},
      {"ICE.ANS", {ice}, nullptr, "TERM=tmux-256color COLORTERM=truecolor", ColorMode::kTrueColor},
      {"COLOURS.ANS", {}, nullptr, "TERM=screen COLORTERM=", ColorMode::kPalette256},
  };
  for (const auto& c : kCases) {
    std::string what = std::string(c.art) + (c.colors ? std::string(" --colors=") + c.colors
                                                      : std::string(" --cat ") + c.env);
    std::string options;
    for (const std::string& option : c.options) options += " " + option;
    std::string show;
    int rows = 0;
    if (c.colors != nullptr) {
      const std::string text = out_.Path("art.utf8.ans");
      std::vector<std::string> args = c.options;
      args.insert(args.begin(), {"--export=" + text, std::string("--colors=") + c.colors});
      args.push_back(art_.Path(c.art));
      const RunResult run = Run(args);
      ASSERT_EQ(run.exit_code, 0) << what << ": " << run.err;
      rows = LineCount(ReadHostFile(text));
      show = "cat " + text;
    } else {
      std::vector<std::string> args = c.options;
      args.insert(args.begin(), "--cat");
      args.push_back(art_.Path(c.art));
      const RunResult run = Run(args);
      ASSERT_EQ(run.exit_code, 0) << what << ": " << run.err;
      rows = LineCount(run.out);
      show =
          std::string("env ") + c.env + " " + VEK_BINARY + options + " --cat " + art_.Path(c.art);
    }
    ASSERT_GE(rows, 8) << what;
    ASSERT_LE(rows, 25) << what;
    const DumpCells dump = ViewerScreen(c.art, c.options);
    ASSERT_EQ(dump.cells.size(), 25u * 80u * 2u);

    Tmux tmux(80, 40);
    ASSERT_TRUE(tmux.WaitForText("$"));
    tmux.Type("clear; echo BE\"\"FORE; cd " + art_.root() + " && " + show + "; echo AF\"\"TER");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) {
      return s.find("\nAFTER") != std::string::npos;
    })) << what
        << "\n"
        << tmux.Screen();
    const auto pane = PaneCells(tmux.Command("capture-pane -t vek -p -e -N"));
    size_t first = 0;
    while (first < pane.size() && (pane[first].size() < 6 || pane[first][0].ch != U'B')) ++first;
    ASSERT_LT(first, pane.size()) << what;
    EXPECT_EQ(CellsUnlikeTheDump(pane, first + 1, rows, dump, c.mode, what), 0) << what;
    // Nothing taken over: the line before the art and the one after it are on the normal
    // screen with the art between them.
    const std::string screen = tmux.Screen();
    EXPECT_EQ(tmux.Flag("alternate_on"), "0") << what;
    std::vector<std::string> lines;
    std::stringstream ss(screen);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), first + 1 + static_cast<size_t>(rows)) << screen;
    EXPECT_EQ(lines[first], "BEFORE") << screen;
    EXPECT_EQ(lines[first + 1 + static_cast<size_t>(rows)], "AFTER") << screen;
  }
}

// Cells show alike when they are the same, or both blanks on background 0.
bool SameLook(const uint8_t* a, const uint8_t* b, bool blink_enabled) {
  const int background = blink_enabled ? 0x70 : 0xF0;
  const bool a_blank = IsBlank(a[0]) && (a[1] & background) == 0;
  const bool b_blank = IsBlank(b[0]) && (b[1] & background) == 0;
  return (a[0] == b[0] && a[1] == b[1]) || (a_blank && b_blank);
}

// By hand, over a collection of art (VEK_TEXT_EXPORT_ART=DIR, every file below it), with
// the extensions that change the page on: the first screen of each file's UTF-8 text in
// tmux shows the viewer's first screen, and its code page 437 copy draws the picture the
// file draws.
TEST_F(TextExport, ATerminalShowsTheViewersFirstScreenOfEveryPieceOfACollection) {
  const char* dir = std::getenv("VEK_TEXT_EXPORT_ART");
  if (dir == nullptr) GTEST_SKIP() << "VEK_TEXT_EXPORT_ART names no collection";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> options = {
      "--extension=ice-colours=on", "--extension=letter-spacing=on",
      "--extension=sauce-not-drawn=on", "--extension=unix-line-ends=on"};
  int pieces = 0;
  int unlike_pieces = 0;
  int unlike_copies = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    // Under its own name, which may choose how it is read.
    const std::string art = entry.path().string();
    const std::string name = entry.path().filename().string();
    art_.Write(name, ReadHostFile(art));
    auto exported = [&](const std::string& from, const std::string& to) {
      std::vector<std::string> args = options;
      args.push_back("--export=" + to);
      args.push_back(from);
      EXPECT_EQ(Run(args).exit_code, 0) << art << " to " << to;
      return ReadHostFile(to);
    };
    const std::string text = out_.Path("piece.utf8.ans");
    exported(art_.Path(name), text);
    const int rows = std::min(25, LineCount(ReadHostFile(text)));
    const DumpCells dump = ViewerScreen(name, options);
    // Its code page 437 copy draws the same picture of the whole page.
    exported(art_.Path(name), out_.Path("piece.ans"));
    if (exported(art_.Path(name), out_.Path("piece.png")) !=
        exported(out_.Path("piece.ans"), out_.Path("copy.png"))) {
      ++unlike_copies;
      ADD_FAILURE() << art << ": its code page 437 copy draws another picture";
    }
    std::filesystem::remove(art_.Path(name));
    if (dump.cells.size() != 25u * 80u * 2u || dump.start_row != 0) {
      ADD_FAILURE() << art << ": no first screen in the dump";
      continue;
    }
    Tmux tmux(80, 40);
    ASSERT_TRUE(tmux.WaitForText("$"));
    tmux.Type("clear; echo BE\"\"FORE; head -n 25 " + text + "; echo AF\"\"TER");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) {
      return s.find("\nAFTER") != std::string::npos;
    })) << art;
    const auto pane = PaneCells(tmux.Command("capture-pane -t vek -p -e -N"));
    size_t first = 0;
    while (first < pane.size() && (pane[first].size() < 6 || pane[first][0].ch != U'B')) ++first;
    ++pieces;
    if (CellsUnlikeTheDump(pane, first + 1, rows, dump, ColorMode::kTrueColor, art) != 0)
      ++unlike_pieces;
  }
  std::printf(
      "%d pieces, %d shown otherwise than the viewer shows them, %d copies read back "
      "otherwise\n",
      pieces, unlike_pieces, unlike_copies);
  EXPECT_EQ(unlike_pieces, 0);
  EXPECT_EQ(unlike_copies, 0);
}

// The code page 437 copy, read back by the viewer, is the same page: the PNG export of the
// whole page (every cell, the colours, the cell width, the blink bit, the height) is the
// same file, the viewer's screens hold the same cells and attributes (trailing blanks left
// out of the copy read back as nothing written), and a copy of the copy is the copy. The
// copy holds colour sequences alone, no cursor moves, and CR LF line ends.
TEST_F(TextExport, TheCodePage437CopyReadsBackToTheSamePage) {
  art_.Write("EIGHT.ANS", Sgr("1;31") + "eight dots \xC4\xC5\xC4 " + Sgr("0;5;32") + "b\r\n" +
                              Sauce(0x02 | 0x08, "eight"));
  // A cleared screen: the page is 25 rows of blanks, most of them trailing.
  art_.Write("CLEARED.ANS", "\x1b[2J" + Sgr("1;35") + "cleared\r\n");
  const std::string ice = "--extension=ice-colours=on";
  struct {
    const char* art;
    std::vector<std::string> options;
    std::vector<const char*> keys;
  } kCases[] = {
      {"COLOURS.ANS", {}, {"wait=5000"}},
      {"ICE.ANS", {ice}, {"wait=5000"}},
      {"ICE.ANS", {}, {"wait=5000"}},  // the same file, blinking
      {"TALL.ANS", {}, {"wait=5000", "wait=5000,End,wait=500"}},
      {"CLEARED.ANS", {}, {"wait=5000"}},
      {"EIGHT.ANS",
       {"--extension=letter-spacing=on", "--extension=aspect-ratio=on"},
       {"wait=5000"}},
  };
  for (const auto& c : kCases) {
    const std::string what = std::string(c.art) + (c.options.empty() ? "" : " " + c.options[0]);
    auto exported = [&](const std::string& from, const std::string& to) {
      std::vector<std::string> args = c.options;
      args.push_back("--export=" + to);
      args.push_back(from);
      const RunResult run = Run(args);
      EXPECT_EQ(run.exit_code, 0) << what << ": " << run.err;
      return ReadHostFile(to);
    };
    const std::string copy = exported(art_.Path(c.art), art_.Path("COPY.ANS"));
    ASSERT_FALSE(copy.empty()) << what;
    EXPECT_TRUE(exported(art_.Path(c.art), out_.Path("art.png")) ==
                exported(art_.Path("COPY.ANS"), out_.Path("copy.png")))
        << what << ": the pictures of the whole page differ";
    EXPECT_EQ(exported(art_.Path("COPY.ANS"), out_.Path("COPY2.ANS")), copy) << what;

    const size_t text_end = copy.find('\x1A');
    ASSERT_NE(text_end, std::string::npos) << what;
    EXPECT_EQ(copy.compare(copy.size() - 128, 7, "SAUCE00"), 0) << what;
    for (size_t i = 0; i < text_end; ++i) {
      const auto byte = static_cast<uint8_t>(copy[i]);
      if (byte == 0x1B) {
        const size_t end = copy.find_first_not_of("0123456789;", i + 2);
        EXPECT_TRUE(copy[i + 1] == '[' && end < text_end && copy[end] == 'm')
            << what << ": a sequence other than a colour at " << i;
      } else if (byte == '\n') {
        EXPECT_EQ(copy[i - 1], '\r') << what << ": LF alone at " << i;
      } else {
        EXPECT_FALSE(byte >= 0x07 && byte <= 0x0D && byte != '\r') << what << " at " << i;
      }
    }

    for (const char* keys : c.keys) {
      const DumpCells art = ViewerScreen(c.art, c.options, keys);
      const DumpCells back = ViewerScreen("COPY.ANS", c.options, keys);
      ASSERT_EQ(art.cells.size(), back.cells.size()) << what;
      EXPECT_EQ(art.start_row, back.start_row) << what << " " << keys;
      EXPECT_EQ(art.blink_enabled, back.blink_enabled) << what;
      EXPECT_EQ(std::memcmp(art.palette, back.palette, sizeof art.palette), 0) << what;
      int unlike = 0;
      for (size_t i = 0; i < art.cells.size(); i += 2)
        if (!SameLook(&art.cells[i], &back.cells[i], art.blink_enabled) && ++unlike <= 5)
          ADD_FAILURE() << what << " " << keys << ": row " << i / 160 + 1 << ", column "
                        << i % 160 / 2 + 1 << ": [" << int{art.cells[i]} << ", "
                        << int{art.cells[i + 1]} << "] read back as [" << int{back.cells[i]} << ", "
                        << int{back.cells[i + 1]} << "]";
      EXPECT_EQ(unlike, 0) << what << " " << keys;
    }
  }
}

// Each form of a small piece, whole: colours from the DAC in the UTF-8 forms, the
// attribute's own numbers in the code page 437 copy, classes of the DAC's colours in the
// web page; trailing blanks on background 0 left out, a blank on a colour kept.
TEST_F(TextExport, EachFormWritesTheRowsAsTheAdapterShowsThem) {
  art_.Write("SMALL.ANS", Sgr("1;33;44") + "Hi" + Sgr("0") + "  " + Sgr("5;31") + "B" + Sgr("0") +
                              "   \r\n\r\n" + Sgr("47") + " " + Sgr("0") + "\r\n<&>\r\n");
  struct {
    const char* file;
    const char* colors;
    std::string expected;  // the whole file; the web page's rows; the copy before its record
  } kCases[] = {
      {"small.utf8.ans", nullptr,
       "\x1b[38;2;255;255;85;48;2;0;0;170mHi\x1b[48;2;0;0;0m  \x1b[5;38;2;170;0;0mB\x1b[0m\n"
       "\n"
       "\x1b[48;2;170;170;170m \x1b[0m\n"
       "\x1b[38;2;170;170;170;48;2;0;0;0m<&>\x1b[0m\n"},
      {"small.utf8.ans", "16",
       "\x1b[93;44mHi\x1b[40m  \x1b[5;31mB\x1b[0m\n\n\x1b[47m \x1b[0m\n\x1b[37;40m<&>\x1b[0m\n"},
      {"small.utf8.ans", "256",
       "\x1b[38;5;227;48;5;19mHi\x1b[48;5;16m  \x1b[5;38;5;124mB\x1b[0m\n\n"
       "\x1b[48;5;248m \x1b[0m\n\x1b[38;5;248;48;5;16m<&>\x1b[0m\n"},
      {"small.txt", nullptr, "Hi  B\n\n\n<&>\n"},
      {"small.html", nullptr,
       "<span class=\"f14 b1\">Hi</span><span class=\"f4 k\">  B</span>\n\n"
       "<span class=\"b7\"> </span>\n&lt;&amp;&gt;\n"},
      {"small.ans", nullptr,
       "\x1b[1;33;44mHi\x1b[0m  \x1b[5;31mB\r\n\r\n\x1b[0;47m \r\n\x1b[40m<&>\r\n"},
  };
  for (const auto& c : kCases) {
    const std::string path = out_.Path(c.file);
    std::vector<std::string> args = {"--export=" + path, art_.Path("SMALL.ANS")};
    if (c.colors != nullptr) args.push_back(std::string("--colors=") + c.colors);
    const RunResult run = Run(args);
    ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.err;
    std::string text = ReadHostFile(path);
    if (std::string(c.file).ends_with(".html")) {
      const size_t rows = text.find("<pre>\n");
      ASSERT_NE(rows, std::string::npos);
      EXPECT_NE(text.find("<title>SMALL.ANS</title>"), std::string::npos);
      EXPECT_NE(text.find("font-family:\"Px IBM VGA9\""), std::string::npos);
      text = text.substr(rows + 6, text.find("</pre>") - rows - 6);
    }
    if (std::string(c.file).ends_with(".ans") && !std::string(c.file).ends_with(".utf8.ans")) {
      ASSERT_NE(text.find('\x1A'), std::string::npos);
      text = text.substr(0, text.find('\x1A'));
    }
    EXPECT_EQ(text, c.expected) << c.file << (c.colors ? c.colors : "");
  }

  // A tall piece is written whole, in every form: its 37 rows, full ones included.
  for (const char* file : {"tall.utf8.ans", "tall.txt", "tall.html", "tall.ans"}) {
    const std::string path = out_.Path(file);
    ASSERT_EQ(Run({"--export=" + path, art_.Path("TALL.ANS")}).exit_code, 0) << file;
    const std::string text = ReadHostFile(path);
    EXPECT_NE(text.find("row 40"), std::string::npos) << file;
    if (std::string(file).ends_with(".txt")) EXPECT_EQ(LineCount(text), 37) << file;
  }
}

// An export into a directory names each file as the picture is named (NAME.EXT and the
// format's end) and writes what the single export writes.
TEST_F(TextExport, ADirectoryExportWritesWhatTheSingleExportWrites) {
  const std::vector<std::string> art = {art_.Path("COLOURS.ANS"), art_.Path("TALL.ANS")};
  struct {
    const char* format;
    const char* extension;
  } kCases[] = {{"utf8", ".utf8.ans"}, {"ans", ".ans"}, {"txt", ".txt"}, {"html", ".html"}};
  for (const auto& c : kCases) {
    const std::string dir = out_.Path(std::string(c.format) + "/");
    std::vector<std::string> args = {"--export=" + dir, std::string("--export-format=") + c.format};
    args.insert(args.end(), art.begin(), art.end());
    const RunResult run = Run(args);
    ASSERT_EQ(run.exit_code, 0) << c.format << ": " << run.err;
    for (const char* name : {"COLOURS.ANS", "TALL.ANS"}) {
      const std::string single = out_.Path(std::string("single") + c.extension);
      ASSERT_EQ(Run({"--export=" + single, art_.Path(name)}).exit_code, 0);
      const std::string batch = ReadHostFile(dir + name + c.extension);
      EXPECT_FALSE(batch.empty()) << dir << name << c.extension;
      EXPECT_EQ(batch, ReadHostFile(single)) << c.format << " " << name;
    }
  }
}

// Where the text cannot go, the run says so and fails; --cat goes on with the files after
// one it cannot read, and says so.
TEST_F(TextExport, FailuresAreSaidAndTheOtherFilesStillPrinted) {
  out_.Link("/dev/full", "full.html");
  struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"--export=" + out_.Path("none/x.txt"), art_.Path("COLOURS.ANS")}, "cannot write"},
      {{"--export=" + out_.Path("full.html"), art_.Path("TALL.ANS")}, ": No space left on device"},
      {{"--export=" + out_.Path("x.ans"), art_.Path("MISSING.ANS")}, "cannot read the art file"},
      {{"--export=" + out_.Path("x.gif"), art_.Path("TALL.ANS")}, "must end in .png, .utf8.ans"},
  };
  for (const auto& c : kCases) {
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(ReadHostFile(out_.Path("x.ans")).empty());
  }

  const RunResult cat = Run({"--cat", art_.Path("MISSING.ANS"), art_.Path("TALL.ANS")});
  EXPECT_EQ(cat.exit_code, 2);
  EXPECT_NE(cat.err.find("cannot read the art file '" + art_.Path("MISSING.ANS")),
            std::string::npos)
      << cat.err;
  EXPECT_EQ(LineCount(cat.out), 37);

  // Standard output on a full disk.
  const std::string command = "cd " + art_.root() + " && " + VEK_BINARY + " --cat " +
                              art_.Path("TALL.ANS") + " >/dev/full 2>" + out_.Path("err");
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(ReadHostFile(out_.Path("err")).find("standard output: No space left on device"),
            std::string::npos)
      << ReadHostFile(out_.Path("err"));
}

// Headless Chromium's screenshot of a page in a window of the given size, with a profile
// of its own; blinking held in its shown phase (the reduced-motion preference). False
// when it wrote none within a minute.
bool Screenshot(const std::string& page, int width, int height, const std::string& png,
                const std::string& profile) {
  std::vector<std::string> args = {
      "chromium",
      "--headless",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + profile,
      "--force-device-scale-factor=1",
      "--hide-scrollbars",
      "--force-prefers-reduced-motion",
      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
      "--screenshot=" + png,
      "file://" + page};
  // Its sandbox needs a user other than root.
  if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    alarm(60);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(png);
}

// The web page in a real browser: where it has the IBM VGA font (Debian's fonts-pc),
// Chromium draws the page dot for dot as the PNG export does, in 9- and 8-dot cells,
// blinking and bright backgrounds, a tall page whole.
TEST_F(TextExport, ABrowserShowsTheWebPageAsThePictureShowsTheArt) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "chromium is not installed";
  if (std::system("fc-list | grep -q 'Px IBM VGA9'") != 0)
    GTEST_SKIP() << "the IBM VGA font (fonts-pc) is not installed";
  struct {
    const char* art;
    std::vector<std::string> options;
  } kCases[] = {
      {"COLOURS.ANS", {}},
      {"COLOURS.ANS", {"--cell-width=8"}},
      {"ICE.ANS", {"--extension=ice-colours=on"}},
      {"TALL.ANS", {}},
  };
  int shot = 0;
  for (const auto& c : kCases) {
    const std::string what = std::string(c.art) + (c.options.empty() ? "" : " " + c.options[0]);
    const std::string page = out_.Path("page.html");
    const std::string picture = out_.Path("picture.png");
    for (const std::string& out : {page, picture}) {
      std::vector<std::string> args = c.options;
      args.push_back("--export=" + out);
      args.push_back(art_.Path(c.art));
      ASSERT_EQ(Run(args).exit_code, 0) << what;
    }
    RgbPicture want;
    ASSERT_TRUE(ReadRgbPng(picture, &want)) << what;
    // A window of at least 600 rows: in a smaller one the browser leaves the bottom of the
    // page out of its screenshot. Below the page it shows the page's background.
    const std::string png = out_.Path("shot" + std::to_string(++shot) + ".png");
    ASSERT_TRUE(Screenshot(page, want.width, std::max(want.height, 600), png,
                           out_.Path("profile" + std::to_string(shot))))
        << what;
    RgbPicture got;
    ASSERT_TRUE(ReadRgbPng(png, &got)) << what;
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_GE(got.height, want.height) << what;
    const int cell_width = want.width / 80;
    int pixels = 0;
    std::vector<bool> cells(static_cast<size_t>(want.height / 16 * 80), false);
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        const size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(want.width) + static_cast<size_t>(x)) * 3;
        if (std::memcmp(&want.rgb[at], &got.rgb[at], 3) == 0) continue;
        ++pixels;
        cells[static_cast<size_t>(y / 16 * 80 + x / cell_width)] = true;
      }
    }
    const long unlike = std::count(cells.begin(), cells.end(), true);
    EXPECT_EQ(unlike, 0) << what << ": " << pixels << " of " << want.width * want.height
                         << " pixels differ, in " << unlike << " of " << cells.size() << " cells";
  }
}

}  // namespace
