// Frames as PNG files: indexed colour with the 16 text colours as the palette, 4 bits a pixel
// (and full colour for pictures whose colours are mixed, such as thumbnails).
#pragma once

#include <cstdint>
#include <string>

#include "frontend/frame_renderer.h"
#include "platform/output_file.h"

// Writes the frame to host_path. On failure returns false with a one-line reason in *error.
// A file is replaced only once the new one is complete (platform/output_file.h), so a
// failed write leaves whatever was there; a device or pipe is written in place.
bool WritePng(const std::string& host_path, const FrameImage& image, std::string* error);

// Encodes the frame into an open output (the caller closes it); false with the reason in
// *error.
bool WritePngOutput(OutputFile* file, const FrameImage& image, std::string* error);

// Appends the frame as a PNG to *out, packed tighter than the files (it crosses the link
// to a terminal). False, with nothing appended, for a frame without pixels or when memory
// runs out.
bool AppendPng(const FrameImage& image, std::string* out);

// Fills scan line y of a picture being written: width_px text colours.
using PngLineSource = void (*)(const void* context, int y, uint8_t* line);
// The same for a picture made line by line as it is written (a tall export need not exist
// in memory as a whole), in the given palette.
bool WritePngLines(const std::string& host_path, int width_px, int height_px,
                   const uint8_t palette_rgb[16][3], PngLineSource source, const void* context,
                   std::string* error);
// The same in full colour: each line of width_px pixels as red, green and blue bytes.
bool WritePngRgbLines(const std::string& host_path, int width_px, int height_px,
                      PngLineSource source, const void* context, std::string* error);
