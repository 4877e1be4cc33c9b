#include "frontend/dump.h"

#include <cstdio>
#include <vector>

#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace {

std::string RowText(const CellView& p, int row) {
  std::string line;
  for (int c = 0; c < p.columns; ++c) AppendUtf8(line, Cp437ToUnicode(ViewCell(p, row, c)[0]));
  return line;
}

// FNV-1a of the glyphs of both character maps in use.
uint32_t FontChecksum(const CellView& p) {
  uint32_t hash = 2166136261u;
  for (const uint8_t* map : {p.font_b, p.font_a}) {
    if (map == nullptr) continue;
    for (size_t i = 0; i < 256 * 32; ++i) hash = (hash ^ map[i]) * 16777619u;
  }
  return hash;
}

// What the screen shows beyond the DOS program's text mode: only written when the adapter
// is set up otherwise, so the dump of the DOS text mode stays as it always was.
std::string ScreenJson(const CellView& p) {
  if (ViewIsDosTextMode(p)) return {};
  std::string out = "  \"screen\": {\"columns\": " + std::to_string(p.columns) +
                    ", \"rows\": " + std::to_string(p.rows) +
                    ", \"scan_lines\": " + std::to_string(p.scan_lines) +
                    ", \"cell_width_px\": " + std::to_string(p.cell_width_px) +
                    ", \"cell_height_px\": " + std::to_string(p.cell_height_px) +
                    ", \"row_width\": " + std::to_string(p.row_width_cells) +
                    ", \"pan_px\": " + std::to_string(p.pan_px) +
                    ", \"blink\": " + (p.blink_enabled ? "true" : "false") +
                    ", \"screen_on\": " + (p.screen_on ? "true" : "false") + ", \"font\": \"" +
                    (p.rom_font ? "rom" : "loaded") + "\"";
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08x", FontChecksum(p));
  out += std::string(", \"font_checksum\": \"") + checksum + "\"},\n";
  return out;
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (char byte : utf8) {
    const auto ch = static_cast<unsigned char>(byte);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", ch);
      out += esc;
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

std::string PictureJson(const CellView& p, int exit_code) {
  std::string out = "{\n";
  out += "  \"exit_code\": " + std::to_string(exit_code) + ",\n";
  out += "  \"video_mode\": " + std::to_string(p.video_mode) + ",\n";
  out += "  \"start_address\": " + std::to_string(p.start_address) + ",\n";
  out += "  \"preset_row_scan\": " + std::to_string(p.preset_row_scan) + ",\n";
  out += ScreenJson(p);
  out += "  \"cursor\": {\"column\": " + std::to_string(p.cursor_column + 1) +
         ", \"row\": " + std::to_string(p.cursor_row + 1) +
         ", \"visible\": " + (p.cursor_visible ? "true" : "false") + "},\n";
  out += "  \"palette\": [";
  for (int i = 0; i < 16; ++i) {
    out += i ? ", [" : "[";
    out += std::to_string(p.palette[i][0]) + ", " + std::to_string(p.palette[i][1]) + ", " +
           std::to_string(p.palette[i][2]) + "]";
  }
  out += "],\n  \"cells\": [\n";
  for (int r = 0; r < p.rows; ++r) {
    out += "    [";
    for (int c = 0; c < p.columns; ++c) {
      if (c) out += ", ";
      const uint8_t* cell = ViewCell(p, r, c);
      out += "[" + std::to_string(cell[0]) + ", " + std::to_string(cell[1]) + "]";
    }
    out += r < p.rows - 1 ? "],\n" : "]\n";
  }
  out += "  ],\n  \"text\": [\n";
  for (int r = 0; r < p.rows; ++r) {
    out += "    ";
    AppendJsonString(out, RowText(p, r));
    out += r < p.rows - 1 ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

// The visible rows as UTF-8 lines.
std::string PictureText(const CellView& p) {
  std::string out;
  for (int r = 0; r < p.rows; ++r) {
    out += RowText(p, r);
    out += '\n';
  }
  return out;
}

}  // namespace

bool OpenDump(const std::string& host_path, DumpFile* dump, std::string* error) {
  dump->json = host_path.size() >= 5 && host_path.compare(host_path.size() - 5, 5, ".json") == 0;
  dump->png = host_path.size() >= 4 && host_path.compare(host_path.size() - 4, 4, ".png") == 0;
  if (host_path == "-") {
    OutputUseStdout(&dump->file);
    return true;
  }
  std::string reason;
  if (!OutputOpen(host_path, &dump->file, &reason)) {
    *error = "cannot write the dump file " + host_path + ": " + reason;
    return false;
  }
  return true;
}

bool DumpIsOpen(const DumpFile& dump) {
  return OutputIsOpen(dump.file);
}

bool WriteDump(DumpFile* dump, const CellView& picture, int exit_code, std::string* error) {
  std::string reason;
  bool ok = true;
  if (dump->png) {
    FrameImage image;
    RenderCellView(picture, &image);
    ok = WritePngOutput(&dump->file, image, &reason);
  } else {
    const std::string content = dump->json ? PictureJson(picture, exit_code) : PictureText(picture);
    ok = OutputWrite(&dump->file, content.data(), content.size());
    if (!ok) reason = OutputFailure(dump->file);
  }
  if (ok) {
    ok = OutputClose(&dump->file, &reason);
  } else {
    OutputDiscard(&dump->file);
  }
  if (!ok) *error = "cannot write the dump file " + dump->file.path + ": " + reason;
  return ok;
}

namespace {

DumpFile end_dump;

void WriteDumpAtEnd(int exit_code) {
  std::string error;
  if (!WriteDump(&end_dump, CaptureCellView(ClockNowUs()), exit_code, &error))
    ProcessOutputFailed(error);
}

}  // namespace

void DumpAtEnd(const DumpFile& file) {
  end_dump = file;
  ProcessOnEnd(WriteDumpAtEnd);
}

std::string FinalScreenText(const CellView& view) {
  std::vector<std::string> lines(static_cast<size_t>(view.rows));
  for (int r = 0; r < view.rows; ++r) {
    int end = view.columns;
    while (end > 0 && (ViewCell(view, r, end - 1)[0] == ' ' || ViewCell(view, r, end - 1)[0] == 0 ||
                       ViewCell(view, r, end - 1)[0] == 0xFF))
      --end;
    for (int c = 0; c < end; ++c)
      AppendUtf8(lines[static_cast<size_t>(r)], Cp437ToUnicode(ViewCell(view, r, c)[0]));
  }
  int rows = view.rows;
  while (rows > 0 && lines[static_cast<size_t>(rows - 1)].empty()) --rows;
  std::string out;
  for (int r = 0; r < rows; ++r) out += lines[static_cast<size_t>(r)] + "\n";
  return out;
}
