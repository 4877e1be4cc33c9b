// Fuzz target for the SAUCE reader: any bytes as the end of a file of any size. The art
// it leaves never ends past the file, the comments it takes fit in the tail, and the
// flags it reports are only the valid ones.
#include <cstdint>
#include <cstdlib>

#include "formats/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t file_sizes[] = {size, static_cast<uint64_t>(size) + 1000};
  for (uint64_t file_size : file_sizes) {
    const SauceRecord r = ReadSauce(data, size, file_size);
    if (r.art_bytes > file_size) std::abort();
    if (!r.valid && r.art_bytes != file_size) std::abort();
    if (r.comments.size() * kSauceCommentLineBytes > size) std::abort();
    if (r.letter_spacing_px != 0 && r.letter_spacing_px != 8 && r.letter_spacing_px != 9)
      std::abort();
    if (r.font_name.size() >= 22) std::abort();
  }
  return 0;
}
