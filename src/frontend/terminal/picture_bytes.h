// The encoding the kitty picture sends its images in: base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends the base64 form of size bytes to *out.
void AppendBase64(const uint8_t* bytes, size_t size, std::string* out);
