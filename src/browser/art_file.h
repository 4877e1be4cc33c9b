// An art file as the viewer and the exports take it: its bytes up to the read limit, the
// SAUCE record behind them, the text the viewer's reader reads (up to the first Ctrl-Z;
// with the extensions, not the record, and with LF line ends read as CR LF), the set-up
// of the adapter the record asks for, and the rendering of the text into the text page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/art_loader.h"
#include "formats/sauce.h"

// No art is more than a few megabytes. Reading stops after this many characters, so that
// a huge file whose text never reaches the row limit (a run of TABs takes the column past
// the edge, and no row is ever added) still shows within a moment: the page holds what was
// rendered by then.
inline constexpr size_t kReadLimit_bytes = 16u * 1024u * 1024u;

struct ArtFile {
  std::vector<uint8_t> bytes;      // the file's first bytes, at most kReadLimit_bytes of them
  uint64_t file_size = 0;          // the whole file's
  SauceRecord sauce;               // its record (valid or not)
  size_t text_bytes = 0;           // of bytes, what the reader reads as text
  bool lf_line_ends = false;       // a text of LF line ends and no CR: each LF reads as CR LF
  int page_columns = 80;           // the page it is drawn on: 80, or its SAUCE width when wider
  bool cut_by_read_limit = false;  // the file is longer than what is read of it
  // A file of another format than ANSI (with the formats extension): its format and what
  // its loader made of it; null image when the loader refused it (said at the run's end).
  const ArtFormat* format = nullptr;
  std::shared_ptr<const ArtImage> image;
  int error = 0;                   // kDosOk, or why the file could not be opened or read
  bool opened = false;             // the file was opened (an error came while it was read)
};

// Reads the art file (a DOS path; or a host path, outside the drives, for the exports).
// The extensions that are on decide what of it is text.
ArtFile ReadArtFile(std::string_view dos_path);
ArtFile ReadArtHostFile(const std::string& host_path);

// The widest page the adapter's rows hold (its CRTC offset reaches 1023 words).
inline constexpr int kMaxPageColumns = 2046;

// Renders the file's text into the text page from row 1, on a page of the file's width,
// in chunks through the ANSI interpreter, until 201 rows are reached (with the tall-art
// extension: until the text ends). Returns the row count.
int32_t RenderArtText(const ArtFile& art);

// The adapter as the file's SAUCE record asks (the extensions that are on): bright
// backgrounds for its iCE flag, its letter spacing, its aspect for the window, and a page
// of its width (the CRTC's row width). Call after the viewer has saved the video state.
void SetUpAdapterForArt(const ArtFile& art);
