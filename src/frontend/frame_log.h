// The frame log for automation: one JSON line at each frame start at which the picture
// differs from the one the previous frame line recorded, and one line per speaker tone,
// all in time order.
#pragma once

#include <cstdint>
#include <string>

// Opens the log and starts writing it as frames pass and tones sound; it is completed when
// the run ends. A file keeps its old content until then, when the complete log takes its
// place; a pipe or a device (also /dev/fd/N, a descriptor the run was given) is written
// line by line as the run goes. False with a one-line reason when the file cannot be
// written. A write that fails later ends the run with exit code 2 and the reason.
bool FrameLogOpen(const std::string& host_path, std::string* error);

// Bytes a front end wrote to a terminal for the frame being presented; reported in that
// frame's line (front ends that write to no terminal leave it unset).
void FrameLogTtyBytes(size_t bytes);
