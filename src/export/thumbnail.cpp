// A thumbnail: the art's first screen, made small for a file manager. Each pixel of the
// small picture is the average of the dots it covers, taken in linear light, so that the
// shade characters (a quarter, half or three quarters of their dots lit) blend into the
// colours they were drawn to give, and the picture keeps its brightness.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "export/page_picture.h"
#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"

namespace {

float SrgbToLinear(uint8_t value) {
  const float c = static_cast<float>(value) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint8_t LinearToSrgb(float linear) {
  const float l = std::clamp(linear, 0.0f, 1.0f);
  const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

// The dots of the source that one pixel of the small picture covers along one axis, and
// the share of each (the shares add up to 1).
struct Span {
  int first = 0;
  std::vector<float> shares;
};

std::vector<Span> Spans(int source_px, int out_px) {
  std::vector<Span> spans(static_cast<size_t>(out_px));
  const double step = static_cast<double>(source_px) / out_px;
  for (int o = 0; o < out_px; ++o) {
    const double low = o * step;
    const double high = std::min(static_cast<double>(source_px), (o + 1) * step);
    Span& span = spans[static_cast<size_t>(o)];
    span.first = static_cast<int>(low);
    for (int s = span.first; s < source_px && s < high; ++s) {
      const double covered = std::min(high, s + 1.0) - std::max(low, static_cast<double>(s));
      span.shares.push_back(static_cast<float>(covered / step));
    }
  }
  return spans;
}

struct SmallPicture {
  std::vector<uint8_t> dots;  // the first screen in text colours, source_width_px a line
  int source_width_px = 0;
  float linear[16][3] = {};  // the text colours in linear light
  std::vector<Span> columns;
  std::vector<Span> lines;
};

void SmallLine(const void* context, int y, uint8_t* line) {
  const auto* picture = static_cast<const SmallPicture*>(context);
  const Span& rows = picture->lines[static_cast<size_t>(y)];
  const size_t width = picture->columns.size();
  for (size_t x = 0; x < width; ++x) {
    const Span& cols = picture->columns[x];
    float sum[3] = {0, 0, 0};
    for (size_t r = 0; r < rows.shares.size(); ++r) {
      const uint8_t* dots = picture->dots.data() +
                            static_cast<size_t>(rows.first + static_cast<int>(r)) *
                                static_cast<size_t>(picture->source_width_px) +
                            static_cast<size_t>(cols.first);
      for (size_t c = 0; c < cols.shares.size(); ++c) {
        const float share = rows.shares[r] * cols.shares[c];
        const float* colour = picture->linear[dots[c] & 0x0F];
        for (int channel = 0; channel < 3; ++channel) sum[channel] += share * colour[channel];
      }
    }
    for (int channel = 0; channel < 3; ++channel)
      line[x * 3 + static_cast<size_t>(channel)] = LinearToSrgb(sum[channel]);
  }
}

}  // namespace

bool WritePageThumbnail(const std::string& host_path, int32_t row_count, int size_px,
                        std::string* error) {
  const ExportPage page = ReadExportPage(row_count);
  // The first screen: what the viewer shows before it scrolls.
  const int rows = std::min(page.rows, kTextRows);
  const int columns = std::min(page.columns, kTextColumns);
  std::vector<uint8_t> cells(static_cast<size_t>(rows) * static_cast<size_t>(page.columns) * 2);
  for (int r = 0; r < rows; ++r)
    ReadExportRow(page, r,
                  cells.data() + static_cast<size_t>(r) * static_cast<size_t>(page.columns) * 2);
  SmallPicture picture;
  picture.source_width_px = columns * page.look.cell_width_px;
  const int source_height_px = rows * page.look.cell_height_px;
  picture.dots.resize(static_cast<size_t>(picture.source_width_px) *
                      static_cast<size_t>(source_height_px));
  const CellGrid grid = {cells.data(), page.columns, rows, page.columns};
  RenderText(grid, 0, picture.source_width_px, source_height_px, page.look, picture.dots.data(),
             picture.source_width_px);
  uint8_t palette_rgb[16][3];
  std::memcpy(palette_rgb, page.palette_rgb, sizeof palette_rgb);
  for (int i = 0; i < 16; ++i)
    for (int channel = 0; channel < 3; ++channel)
      picture.linear[i][channel] = SrgbToLinear(palette_rgb[i][channel]);
  // The longer side becomes size_px; a size larger than the picture leaves it as it is.
  const int longer_px = std::max(picture.source_width_px, source_height_px);
  const double factor = std::min(1.0, static_cast<double>(size_px) / longer_px);
  const int width_px = std::max(1, static_cast<int>(std::lround(picture.source_width_px * factor)));
  const int height_px = std::max(1, static_cast<int>(std::lround(source_height_px * factor)));
  picture.columns = Spans(picture.source_width_px, width_px);
  picture.lines = Spans(source_height_px, height_px);
  return WritePngRgbLines(host_path, width_px, height_px, SmallLine, &picture, error);
}
