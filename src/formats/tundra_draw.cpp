// TundraDraw (.TND): the byte 24 and "TUNDRA24", then glyphs on an 80-column page and
// four commands among them: 1 with two 32-bit big-endian numbers moves the cursor (row,
// then column, from 0); 2 with a glyph and a colour draws the glyph in that foreground,
// 4 likewise with a background, 6 with a glyph and both. A colour is 32 bits, 00h then
// red, green and blue. Every other byte is a glyph; drawing in the last column goes on
// at the start of the next row.
//
// The adapter shows 16 colours from DAC registers of 6 bits a channel, so the piece's
// colours are brought down to the DAC's scale first (each channel to the 6-bit level
// whose shown value is nearest). If more than 16 remain, the palette starts with the one
// that shows in the most cells and grows by the colour that takes the most off the error
// left; every colour then shows as its nearest palette entry (in distance on the shown
// 0..255 scale). Foreground and background choose from all 16, so the page has bright
// backgrounds. Cells never drawn are blanks in light grey on black, the colours drawing
// starts with.
#include "formats/tundra_draw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "formats/art_page.h"

namespace {

constexpr size_t kHeaderBytes = 9;
constexpr uint8_t kMoveTo = 1;
constexpr uint8_t kForeground = 2;
constexpr uint8_t kBackground = 4;
constexpr uint8_t kBoth = 6;
constexpr uint32_t kLightGrey = 0xAAAAAA;
constexpr uint32_t kBlack = 0x000000;
constexpr int kPaletteSize = 16;

// A cell of the page as the file draws it, its colours in 3 bytes each (7 bytes a cell
// while the palette is chosen).
struct Colour24 {
  uint8_t rgb[3] = {};
  explicit Colour24(uint32_t value = 0)
      : rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)} {}
  uint32_t Value() const {
    return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
  }
};

struct Cell {
  uint8_t glyph = kArtBlankGlyph;
  Colour24 foreground{kLightGrey};
  Colour24 background{kBlack};
  bool operator==(const Cell& other) const {
    return glyph == other.glyph && foreground.Value() == other.foreground.Value() &&
           background.Value() == other.background.Value();
  }
};

// The page as the file draws it: a row gets its cells when something is drawn in it, so
// a move far down the page costs nothing for the rows it passes over.
struct Page {
  int column = 0;
  uint32_t row = 0;
  uint32_t foreground = kLightGrey;
  uint32_t background = kBlack;
  std::vector<std::vector<Cell>> rows;  // as far as the lowest row drawn in
};

// Returns false when the glyph would lie below the tallest page.
bool Draw(Page* page, uint8_t glyph) {
  if (page->row >= static_cast<uint32_t>(kArtMaxTextRows)) return false;
  if (page->rows.size() <= page->row) page->rows.resize(page->row + 1u);
  std::vector<Cell>& cells = page->rows[page->row];
  if (cells.empty()) cells.resize(kArtTextColumns);
  cells[static_cast<size_t>(page->column)] =
      Cell{glyph, Colour24(page->foreground), Colour24(page->background)};
  if (++page->column == kArtTextColumns) {
    page->column = 0;
    ++page->row;
  }
  return true;
}

uint32_t ColourAt(const uint8_t* bytes) {
  return ArtLongBe(bytes) & 0xFFFFFF;
}

// The bytes each command takes after its code.
size_t CommandBytes(uint8_t code) {
  switch (code) {
    case kMoveTo:
      return 8;
    case kForeground:
    case kBackground:
      return 5;
    case kBoth:
      return 9;
    default:
      return 0;
  }
}

bool Parse(const uint8_t* bytes, size_t size, Page* page, std::string* error) {
  for (size_t pos = kHeaderBytes; pos < size;) {
    const uint8_t code = bytes[pos];
    const size_t extra = CommandBytes(code);
    if (size - pos - 1 < extra)
      return ArtRefuse(error, "the TundraDraw command " + std::to_string(code) + " at byte " +
                                  std::to_string(pos) + " is cut short");
    const uint8_t* args = bytes + pos + 1;
    bool drawn = true;
    switch (code) {
      case kMoveTo: {
        const uint32_t row = ArtLongBe(args);
        const uint32_t column = ArtLongBe(args + 4);
        if (column >= static_cast<uint32_t>(kArtTextColumns) ||
            row >= static_cast<uint32_t>(kArtMaxTextRows))
          return ArtRefuse(error, "the TundraDraw cursor move at byte " + std::to_string(pos) +
                                      " to row " + std::to_string(row) + ", column " +
                                      std::to_string(column) + " leaves the page");
        page->row = row;
        page->column = static_cast<int>(column);
        break;
      }
      case kForeground:
        page->foreground = ColourAt(args + 1);
        drawn = Draw(page, args[0]);
        break;
      case kBackground:
        page->background = ColourAt(args + 1);
        drawn = Draw(page, args[0]);
        break;
      case kBoth:
        page->foreground = ColourAt(args + 1);
        page->background = ColourAt(args + 5);
        drawn = Draw(page, args[0]);
        break;
      default:
        drawn = Draw(page, code);
        break;
    }
    if (!drawn)
      return ArtRefuse(error, "the TundraDraw draws below row " + std::to_string(kArtMaxTextRows) +
                                  ", more than a page holds");
    pos += 1 + extra;
  }
  if (page->rows.empty()) return ArtRefuse(error, "the TundraDraw draws nothing");
  return true;
}

// The DAC's 6-bit value whose shown level (the top bits repeated into the low ones, as
// the screen widens it) is nearest to an 8-bit one, and back.
constexpr uint8_t ShownLevel(uint8_t dac) {
  return static_cast<uint8_t>(dac << 2 | dac >> 4);
}

constexpr std::array<uint8_t, 256> kNearestDacLevel = [] {
  std::array<uint8_t, 256> nearest{};
  for (int value = 0; value < 256; ++value) {
    int best = 0;
    for (int dac = 1; dac < 64; ++dac) {
      const int off = ShownLevel(static_cast<uint8_t>(dac)) - value;
      const int best_off = ShownLevel(static_cast<uint8_t>(best)) - value;
      if (off * off < best_off * best_off) best = dac;
    }
    nearest[static_cast<size_t>(value)] = static_cast<uint8_t>(best);
  }
  return nearest;
}();

uint8_t NearestDacLevel(uint8_t level) {
  return kNearestDacLevel[level];
}

// A colour on the DAC's scale: 6 bits a channel, red highest.
uint32_t ToDac(uint32_t rgb) {
  return static_cast<uint32_t>(NearestDacLevel(static_cast<uint8_t>(rgb >> 16))) << 12 |
         static_cast<uint32_t>(NearestDacLevel(static_cast<uint8_t>(rgb >> 8))) << 6 |
         NearestDacLevel(static_cast<uint8_t>(rgb));
}

int Channel(uint32_t dac, int channel) {
  return ShownLevel(static_cast<uint8_t>(dac >> (12 - 6 * channel) & 0x3F));
}

int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int c = 0; c < 3; ++c) {
    const int d = Channel(a, c) - Channel(b, c);
    sum += d * d;
  }
  return sum;
}

// Glyphs of the ROM font without dots show only their background, the full block only
// its foreground.
bool ForegroundShows(uint8_t glyph) {
  return glyph != 0x00 && glyph != 0x20 && glyph != 0xFF;
}

bool BackgroundShows(uint8_t glyph) {
  return glyph != 0xDB;
}

// Calls act(cell, first, count) for each run of equal cells along a row, first to last
// (first counted in cells from the page's start); rows never drawn in come as one run of
// blanks. Strokes of one glyph in one colour and the untouched rows are weighed once a run.
template <typename Act>
void ForEachRun(const Page& page, Act act) {
  const auto columns = static_cast<size_t>(kArtTextColumns);
  for (size_t row = 0; row < page.rows.size();) {
    const std::vector<Cell>& cells = page.rows[row];
    if (cells.empty()) {
      size_t end = row + 1;
      while (end < page.rows.size() && page.rows[end].empty()) ++end;
      act(Cell{}, row * columns, (end - row) * columns);
      row = end;
      continue;
    }
    for (size_t first = 0; first < columns;) {
      size_t end = first + 1;
      while (end < columns && cells[end] == cells[first]) ++end;
      act(cells[first], row * columns + first, end - first);
      first = end;
    }
    ++row;
  }
}

struct Mapping {
  uint32_t palette[kPaletteSize] = {};
  int entries = 0;
};

// The colours a pick may take, and the colours whose error a pick is weighed by: the
// most used ones, so that a piece of thousands of shades is still mapped in well under a
// millisecond.
constexpr size_t kCandidates = 64;
constexpr size_t kWeighed = 1024;

void ChoosePalette(const Page& page, Mapping* mapping) {
  std::unordered_map<uint32_t, uint64_t> uses;
  ForEachRun(page, [&uses](const Cell& cell, size_t, size_t count) {
    if (ForegroundShows(cell.glyph)) uses[ToDac(cell.foreground.Value())] += count;
    if (BackgroundShows(cell.glyph)) uses[ToDac(cell.background.Value())] += count;
  });
  std::vector<std::pair<uint32_t, uint64_t>> ranked(uses.begin(), uses.end());
  // Most used first; equal counts in colour order, so the palette never depends on the
  // order of the map.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  mapping->entries = 1;  // black when nothing shows
  if (ranked.empty()) return;
  // The most used colour first; then, one at a time, the candidate that takes the most
  // off the error left (each weighed colour's squared distance to its nearest entry,
  // times the cells it shows in). A rare colour far from all the others thus wins over a
  // common one that a near entry already stands in for well.
  const size_t weighed = std::min(ranked.size(), kWeighed);
  const size_t candidates = std::min(ranked.size(), kCandidates);
  // distance[c * weighed + i]: from candidate c to weighed colour i.
  std::vector<uint32_t> distance(candidates * weighed);
  for (size_t c = 0; c < candidates; ++c)
    for (size_t i = 0; i < weighed; ++i)
      distance[c * weighed + i] = static_cast<uint32_t>(Distance(ranked[c].first, ranked[i].first));
  std::vector<uint64_t> error(distance.begin(), distance.begin() + static_cast<ptrdiff_t>(weighed));
  std::vector<bool> taken(candidates, false);
  mapping->palette[0] = ranked[0].first;
  taken[0] = true;
  while (mapping->entries < kPaletteSize) {
    uint64_t best_gain = 0;
    size_t best = 0;
    for (size_t c = 0; c < candidates; ++c) {
      if (taken[c]) continue;
      const uint32_t* from_c = distance.data() + c * weighed;
      uint64_t gain = 0;
      for (size_t i = 0; i < weighed; ++i)
        if (from_c[i] < error[i]) gain += (error[i] - from_c[i]) * ranked[i].second;
      if (gain > best_gain) {
        best_gain = gain;
        best = c;
      }
    }
    if (best_gain == 0) break;  // every weighed colour has its own entry
    taken[best] = true;
    mapping->palette[mapping->entries++] = ranked[best].first;
    const uint32_t* from_best = distance.data() + best * weighed;
    for (size_t i = 0; i < weighed; ++i) error[i] = std::min<uint64_t>(error[i], from_best[i]);
  }
}

// The palette entry nearest to a DAC colour (the first of equals).
uint8_t NearestEntry(const Mapping& mapping, uint32_t dac) {
  uint8_t best = 0;
  for (int i = 1; i < mapping.entries; ++i)
    if (Distance(dac, mapping.palette[i]) < Distance(dac, mapping.palette[best]))
      best = static_cast<uint8_t>(i);
  return best;
}

// NearestEntry of the file's colours, remembered for the last ones seen: a piece uses few
// colours, and each is looked up for every run of cells.
class EntryCache {
 public:
  explicit EntryCache(const Mapping& mapping) : mapping_(mapping) {}
  uint8_t Of(uint32_t rgb) {
    Slot& slot = slots_[(rgb ^ rgb >> 11 ^ rgb >> 19) % kSlots];
    if (!slot.used || slot.rgb != rgb) slot = {true, rgb, NearestEntry(mapping_, ToDac(rgb))};
    return slot.entry;
  }

 private:
  static constexpr size_t kSlots = 256;
  struct Slot {
    bool used = false;
    uint32_t rgb = 0;
    uint8_t entry = 0;
  };
  const Mapping& mapping_;
  std::array<Slot, kSlots> slots_{};
};

// The largest channel difference between a file colour and the entry shown for it.
int ChannelError(uint32_t rgb, uint32_t shown_dac) {
  int most = 0;
  for (int c = 0; c < 3; ++c)
    most = std::max(most,
                    std::abs(static_cast<int>(rgb >> (16 - 8 * c) & 0xFF) - Channel(shown_dac, c)));
  return most;
}

void Measure(const Page& page, const Mapping& mapping, TundraColourLoss* loss) {
  std::unordered_map<uint32_t, bool> colours;
  std::unordered_map<uint32_t, bool> dac_colours;
  loss->cells = page.rows.size() * kArtTextColumns;
  ForEachRun(page, [&](const Cell& cell, size_t, size_t count) {
    bool changed = false;
    const bool shows[2] = {ForegroundShows(cell.glyph), BackgroundShows(cell.glyph)};
    const uint32_t rgb[2] = {cell.foreground.Value(), cell.background.Value()};
    for (int part = 0; part < 2; ++part) {
      if (!shows[part]) continue;
      const uint32_t dac = ToDac(rgb[part]);
      const uint32_t shown = mapping.palette[NearestEntry(mapping, dac)];
      colours[rgb[part]] = true;
      dac_colours[dac] = true;
      changed = changed || shown != dac;
      loss->max_channel_error = std::max(loss->max_channel_error, ChannelError(rgb[part], shown));
    }
    if (changed) loss->changed_cells += count;
  });
  loss->colours = static_cast<int>(colours.size());
  loss->dac_colours = static_cast<int>(dac_colours.size());
}

}  // namespace

bool LoadTundraDrawMeasured(const uint8_t* bytes, size_t size, const SauceRecord& sauce,
                            ArtImage* image, std::string* error, TundraColourLoss* loss) {
  if (size < kHeaderBytes)
    return ArtRefuse(error,
                     "the TundraDraw header is cut short (" + ArtBytesOf(size, kHeaderBytes) + ")");
  if (bytes[0] != 24 || std::memcmp(bytes + 1, "TUNDRA24", 8) != 0)
    return ArtRefuse(error, "not a TundraDraw file: it does not start with 24 and \"TUNDRA24\"");
  Page page;
  if (!Parse(bytes, size, &page, error)) return false;
  const size_t rows = page.rows.size();
  if (!ArtStartPage("TundraDraw", kArtTextColumns, rows, image, error)) return false;

  Mapping mapping;
  ChoosePalette(page, &mapping);
  EntryCache entries(mapping);
  ForEachRun(page, [&](const Cell& cell, size_t first, size_t count) {
    const auto attr = static_cast<uint8_t>(entries.Of(cell.background.Value()) << 4 |
                                           entries.Of(cell.foreground.Value()));
    for (size_t i = first; i < first + count; ++i) {
      image->cells[2 * i] = cell.glyph;
      image->cells[2 * i + 1] = attr;
    }
  });
  image->has_palette = true;
  for (int i = 0; i < kPaletteSize; ++i)
    for (int c = 0; c < 3; ++c)
      image->palette[i][c] = static_cast<uint8_t>(mapping.palette[i] >> (12 - 6 * c) & 0x3F);
  ArtTakeSauceFlags(sauce, image);
  image->ice_colours = true;
  if (loss != nullptr) Measure(page, mapping, loss);
  return true;
}

bool LoadTundraDraw(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                    std::string* error) {
  return LoadTundraDrawMeasured(bytes, size, sauce, image, error, nullptr);
}
