// The table of art formats the loaders read, found by a file's extension or by the data
// type and file type of its SAUCE record.
#include <cctype>

#include "formats/art_loader.h"

namespace {

// SAUCE file types of character data that name a format of this table.
constexpr int kSaucePcBoard = 4;
constexpr int kSauceAvatar = 5;
constexpr int kSauceTundraDraw = 8;
constexpr int kAnyFileType = -1;

}  // namespace

const std::vector<ArtFormat>& ArtFormats() {
  // Artworx and iCE Draw files have no data type of their own in SAUCE.
  static const std::vector<ArtFormat> kFormats = {
      {"XB", "XBin", LoadXBin, kSauceXBin, kAnyFileType},
      {"BIN", "Binary text", LoadBinaryText, kSauceBinaryText, kAnyFileType},
      {"ADF", "Artworx", LoadArtworx, 0, kAnyFileType},
      {"IDF", "iCE Draw", LoadIceDraw, 0, kAnyFileType},
      {"TND", "TundraDraw", LoadTundraDraw, kSauceCharacter, kSauceTundraDraw},
      {"PCB", "PCBoard", LoadPcBoard, kSauceCharacter, kSaucePcBoard},
      {"AVT", "Avatar", LoadAvatar, kSauceCharacter, kSauceAvatar},
  };
  return kFormats;
}

const ArtFormat* ArtFormatByExtension(std::string_view extension) {
  for (const ArtFormat& format : ArtFormats()) {
    const std::string_view name = format.extension;
    if (name.size() != extension.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(extension[i])) == name[i];
    if (same) return &format;
  }
  return nullptr;
}

const ArtFormat* ArtFormatBySauce(const SauceRecord& sauce) {
  if (!sauce.valid) return nullptr;
  for (const ArtFormat& format : ArtFormats()) {
    if (format.sauce_data_type == 0 || format.sauce_data_type != sauce.data_type) continue;
    if (format.sauce_file_type == kAnyFileType || format.sauce_file_type == sauce.file_type)
      return &format;
  }
  return nullptr;
}
