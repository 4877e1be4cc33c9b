#include "frontend/png_image.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng reports errors by jumping back to where the encoding started; the message is kept
// for the caller.
struct EncodeErrors {
  jmp_buf jump;
  char message[200] = {};
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<EncodeErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  longjmp(errors->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// A picture in text colours (with their palette), or in full colour when palette_rgb is
// null: its lines then hold red, green and blue bytes.
struct LinePicture {
  int width_px = 0;
  int height_px = 0;
  const uint8_t (*palette_rgb)[3] = nullptr;
  PngLineSource source = nullptr;
  const void* context = nullptr;
};

// Packs two pixels a byte, as the file stores them: eight pixels at a time, each pair's
// first pixel into the high nibble.
void PackLine(const uint8_t* in, int width_px, png_bytep out) {
  static_assert(std::endian::native == std::endian::little,
                "pixels are read as little-endian words");
  int x = 0;
  for (; x + 8 <= width_px; x += 8) {
    uint64_t pixels;
    std::memcpy(&pixels, in + x, sizeof pixels);
    // Each 16-bit lane becomes (first << 4 | second) in its low byte ...
    uint64_t pairs =
        ((pixels & 0x000F000F000F000Full) << 4) | ((pixels >> 8) & 0x000F000F000F000Full);
    // ... and the four low bytes are gathered into 32 bits.
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
    pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFull;
    const auto packed = static_cast<uint32_t>(pairs);
    std::memcpy(out + x / 2, &packed, sizeof packed);
  }
  for (; x + 1 < width_px; x += 2)
    out[x / 2] = static_cast<png_byte>((in[x] & 0x0F) << 4 | (in[x + 1] & 0x0F));
  if (width_px % 2 != 0) out[width_px / 2] = static_cast<png_byte>((in[width_px - 1] & 0x0F) << 4);
}

// libpng hands the encoded bytes here; a failed write ends the encoding with the
// writer's own reason, the one every output gives ("No space left on device"). The jump
// out skips destructors, so the reason is no std::string.
void WriteToOutput(png_structp png, png_bytep bytes, png_size_t size) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!OutputWrite(file, bytes, size)) png_error(png, std::strerror(file->failure));
}

void FlushNothing(png_structp) {}

// The sink of a picture kept in memory: the end of a string.
void AppendToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// The encoding itself, kept free of objects with destructors because libpng's errors jump
// out of it. The bytes go to write with sink (an output file, or any other place); line
// and packed are buffers of one scan line.
bool EncodeLines(png_rw_ptr write, void* sink, const LinePicture& picture, uint8_t* line,
                 png_bytep packed, EncodeErrors* errors) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, errors, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (setjmp(errors->jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (info == nullptr) png_error(png, "out of memory");
  png_set_write_fn(png, sink, write, FlushNothing);
  const bool indexed = picture.palette_rgb != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width_px),
               static_cast<png_uint_32>(picture.height_px), indexed ? 4 : 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
      palette[i] = {picture.palette_rgb[i][0], picture.palette_rgb[i][1],
                    picture.palette_rgb[i][2]};
    png_set_PLTE(png, info, palette, 16);
    // Text-mode pictures repeat a few glyph patterns in few colours: the fastest
    // compression without filters finds them at a fraction of the usual cost, with a
    // window that reaches back a whole row of cells of a wide page (16 lines of 1,463
    // bytes at 325 columns), where the same glyph's lines repeat. A picture in memory goes
    // to a terminal, perhaps over a slow link: deflate's usual level packs it about a
    // third tighter, at a few milliseconds a screen.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (write != AppendToString) {
      png_set_compression_level(png, 1);
      png_set_compression_window_bits(png, 15);
      png_set_compression_mem_level(png, 6);
    } else {
      png_set_compression_level(png, 6);
    }
  }
  png_write_info(png, info);
  for (int y = 0; y < picture.height_px; ++y) {
    picture.source(picture.context, y, line);
    if (indexed) PackLine(line, picture.width_px, packed);
    png_write_row(png, indexed ? packed : line);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes the picture into an open output; false with *error on any failure.
// EncodeLines with the buffers of one scan line it needs.
bool Encode(png_rw_ptr write, void* sink, const LinePicture& picture, EncodeErrors* errors) {
  std::vector<uint8_t> line(static_cast<size_t>(picture.width_px) *
                            (picture.palette_rgb != nullptr ? 1 : 3));
  std::vector<png_byte> packed((static_cast<size_t>(picture.width_px) + 1) / 2);
  return EncodeLines(write, sink, picture, line.data(), packed.data(), errors);
}

bool EncodeInto(OutputFile* file, const LinePicture& picture, std::string* error) {
  EncodeErrors errors;
  if (!Encode(WriteToOutput, file, picture, &errors)) {
    *error = errors.message;
    return false;
  }
  return true;
}

void ImageLine(const void* context, int y, uint8_t* line) {
  const auto* image = static_cast<const FrameImage*>(context);
  std::memcpy(line,
              image->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width_px),
              static_cast<size_t>(image->width_px));
}

bool WritePicture(const std::string& host_path, const LinePicture& picture, std::string* error) {
  if (picture.width_px <= 0 || picture.height_px <= 0) {
    *error = "no picture to write to " + host_path;
    return false;
  }
  OutputFile file;
  std::string reason;
  bool ok = OutputOpen(host_path, &file, &reason);
  if (ok && !EncodeInto(&file, picture, &reason)) {
    OutputDiscard(&file);
    ok = false;
  } else if (ok) {
    ok = OutputClose(&file, &reason);
  }
  if (!ok) *error = "cannot write " + host_path + ": " + reason;
  return ok;
}

}  // namespace

bool WritePngLines(const std::string& host_path, int width_px, int height_px,
                   const uint8_t palette_rgb[16][3], PngLineSource source, const void* context,
                   std::string* error) {
  return WritePicture(host_path, {width_px, height_px, palette_rgb, source, context}, error);
}

bool WritePngRgbLines(const std::string& host_path, int width_px, int height_px,
                      PngLineSource source, const void* context, std::string* error) {
  return WritePicture(host_path, {width_px, height_px, nullptr, source, context}, error);
}

bool WritePngOutput(OutputFile* file, const FrameImage& image, std::string* error) {
  const size_t pixel_count =
      static_cast<size_t>(image.width_px) * static_cast<size_t>(image.height_px);
  if (image.width_px <= 0 || image.height_px <= 0 || image.pixels.size() != pixel_count) {
    *error = "no picture to write";
    return false;
  }
  const LinePicture picture = {image.width_px, image.height_px, image.palette_rgb, ImageLine,
                               &image};
  return EncodeInto(file, picture, error);
}

bool WritePng(const std::string& host_path, const FrameImage& image, std::string* error) {
  const size_t pixel_count =
      static_cast<size_t>(image.width_px) * static_cast<size_t>(image.height_px);
  if (image.pixels.size() != pixel_count) {
    *error = "no picture to write to " + host_path;
    return false;
  }
  return WritePngLines(host_path, image.width_px, image.height_px, image.palette_rgb, ImageLine,
                       &image, error);
}

bool AppendPng(const FrameImage& image, std::string* out) {
  const size_t pixel_count =
      static_cast<size_t>(image.width_px) * static_cast<size_t>(image.height_px);
  if (image.width_px <= 0 || image.height_px <= 0 || image.pixels.size() != pixel_count)
    return false;
  const LinePicture picture = {image.width_px, image.height_px, image.palette_rgb, ImageLine,
                               &image};
  EncodeErrors errors;
  const size_t start = out->size();
  if (!Encode(AppendToString, out, picture, &errors)) {
    out->resize(start);
    return false;
  }
  return true;
}
