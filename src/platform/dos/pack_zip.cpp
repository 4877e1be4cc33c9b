// ZIP files read from their central directory: the end record found from the end of the
// file, the members' names, sizes, methods and offsets, the archive comment; a member of
// the methods zlib reads (store, deflate) inflated from its offset, so any member is
// reached at once, however many the pack holds, and checked against its CRC.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/pack.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;        // PK 5 6
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;  // PK 6 7
constexpr uint32_t kEnd64Signature = 0x06064b50;      // PK 6 6
constexpr uint32_t kCentralSignature = 0x02014b50;    // PK 1 2
constexpr uint32_t kLocalSignature = 0x04034b50;      // PK 3 4
constexpr size_t kEndBytes = 22;
constexpr size_t kEnd64LocatorBytes = 20;
constexpr size_t kEnd64Bytes = 56;
constexpr size_t kCentralBytes = 46;
constexpr size_t kLocalBytes = 30;
constexpr size_t kMostCommentBytes = 65535;
// A central directory larger than this is not read: 100,000 members with long names fit.
constexpr uint64_t kMostCentralBytes = 64u * 1024u * 1024u;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Names = 0x0800;
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraUnicodePath = 0x7075;
constexpr uint16_t kMethodStore = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMethodAes = 99;
constexpr size_t kInflateChunkBytes = 64 * 1024;

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) {
  return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

// The systems whose ZIP writers stored names in the PC's code page (MS-DOS, OS/2, NTFS,
// VFAT), by the high byte of "version made by"; the others stored their own, nowadays
// UTF-8.
bool MadeOnPc(uint16_t made_by) {
  const int host = made_by >> 8;
  return host == 0 || host == 6 || host == 11 || host == 14;
}

// The member's name in UTF-8: as flagged, from its Unicode path field when that matches the
// name, as the system that wrote it stored names, else as code page 437.
std::string NameInUtf8(std::string_view stored, uint16_t flags, uint16_t made_by,
                       const std::string& unicode_path) {
  if ((flags & kFlagUtf8Names) != 0 && DosValidUtf8(stored)) return std::string(stored);
  if (!unicode_path.empty() && DosValidUtf8(unicode_path)) return unicode_path;
  if (!MadeOnPc(made_by) && DosValidUtf8(stored)) return std::string(stored);
  return DosCp437ToUtf8(stored);
}

void Damaged(DosPackIndex* index, const char* what) {
  index->error = kDosInvalidData;
  index->problem = std::string("is damaged: ") + what;
}

// The extra fields of a central directory entry: the 64-bit sizes and offset where the
// 32-bit ones are full, and the Unicode path of the name.
void ReadExtras(const uint8_t* extra, size_t size, std::string_view stored, DosPackMember* m,
                std::string* unicode_path, bool size_full, bool compressed_full,
                bool offset_full) {
  size_t pos = 0;
  while (pos + 4 <= size) {
    const uint16_t id = Get16(extra + pos);
    const size_t length = Get16(extra + pos + 2);
    pos += 4;
    if (pos + length > size) break;
    const uint8_t* field = extra + pos;
    if (id == kExtraZip64) {
      size_t at = 0;
      if (size_full && at + 8 <= length) m->size = Get64(field + at), at += 8;
      if (compressed_full && at + 8 <= length) m->compressed = Get64(field + at), at += 8;
      if (offset_full && at + 8 <= length) m->local_offset = Get64(field + at);
    } else if (id == kExtraUnicodePath && length > 5 && field[0] == 1) {
      const auto name_crc =
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(stored.data()),
                                      static_cast<uInt>(stored.size())));
      if (Get32(field + 1) == name_crc)
        unicode_path->assign(reinterpret_cast<const char*>(field + 5), length - 5);
    }
    pos += length;
  }
}

// The end record nearest the end whose comment ends with the file; failing that, the one
// nearest the end whose comment fits in it. Its offset in tail, or npos.
size_t FindEndRecord(const std::vector<uint8_t>& tail) {
  if (tail.size() < kEndBytes) return std::string::npos;
  size_t fitting = std::string::npos;
  for (size_t pos = tail.size() - kEndBytes + 1; pos-- > 0;) {
    if (Get32(tail.data() + pos) != kEndSignature) continue;
    const size_t end = pos + kEndBytes + Get16(tail.data() + pos + 20);
    if (end == tail.size()) return pos;
    if (end < tail.size() && fitting == std::string::npos) fitting = pos;
  }
  return fitting;
}

// Reads the central directory entries into the index; false (with the index's error) when
// the directory is damaged.
bool ReadCentralDirectory(const std::vector<uint8_t>& central, uint64_t entries, uint64_t bias,
                          DosPackIndex* index) {
  size_t pos = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    if (pos + kCentralBytes > central.size() || Get32(central.data() + pos) != kCentralSignature) {
      Damaged(index, "its central directory is cut short");
      return false;
    }
    const uint8_t* p = central.data() + pos;
    const size_t name_length = Get16(p + 28);
    const size_t extra_length = Get16(p + 30);
    const size_t comment_length = Get16(p + 32);
    const size_t entry_bytes = kCentralBytes + name_length + extra_length + comment_length;
    if (pos + entry_bytes > central.size()) {
      Damaged(index, "its central directory is cut short");
      return false;
    }
    DosPackMember member;
    const uint16_t made_by = Get16(p + 4);
    member.flags = Get16(p + 8);
    member.method = Get16(p + 10);
    member.time = static_cast<uint32_t>(Get16(p + 14)) << 16 | Get16(p + 12);
    member.crc = Get32(p + 16);
    member.compressed = Get32(p + 20);
    member.size = Get32(p + 24);
    member.local_offset = Get32(p + 42);
    const std::string_view stored(reinterpret_cast<const char*>(p + kCentralBytes), name_length);
    member.stored_name.assign(stored);
    std::string unicode_path;
    ReadExtras(p + kCentralBytes + name_length, extra_length, stored, &member, &unicode_path,
               member.size == 0xFFFFFFFF, member.compressed == 0xFFFFFFFF,
               member.local_offset == 0xFFFFFFFF);
    member.local_offset += bias;
    member.encrypted = (member.flags & kFlagEncrypted) != 0 || member.method == kMethodAes;
    member.order = static_cast<uint32_t>(i);
    const std::string name = NameInUtf8(stored, member.flags, made_by, unicode_path);
    member.directory = !name.empty() && (name.back() == '/' || name.back() == '\\');
    DosAddPackMember(index, std::move(member), name);
    pos += entry_bytes;
  }
  return true;
}

}  // namespace

bool DosPackSource::Read(uint64_t offset, void* out, size_t count) const {
  if (offset > size || count > size - offset) return false;
  if (count == 0) return true;
  if (bytes != nullptr) {
    std::memcpy(out, bytes + offset, count);
    return true;
  }
  auto* to = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, to + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool DosReadZipIndex(const DosPackSource& source, DosPackIndex* index) {
  const uint64_t tail_size = std::min<uint64_t>(source.size, kEndBytes + kMostCommentBytes);
  std::vector<uint8_t> tail(static_cast<size_t>(tail_size));
  if (!source.Read(source.size - tail_size, tail.data(), tail.size())) return false;
  const size_t at = FindEndRecord(tail);
  if (at == std::string::npos) {
    // A ZIP that lost its end (a download cut short) still starts as one.
    uint8_t start[4] = {};
    if (!source.Read(0, start, sizeof start) || Get32(start) != kLocalSignature) return false;
    index->zip = true;
    index->format = "ZIP";
    Damaged(index, "its central directory is missing (the file is cut short)");
    return true;
  }
  index->zip = true;
  index->format = "ZIP";
  const uint8_t* end = tail.data() + at;
  const uint64_t end_offset = source.size - tail_size + at;
  uint32_t disk = Get16(end + 4);
  uint32_t central_disk = Get16(end + 6);
  uint64_t entries = Get16(end + 10);
  uint64_t central_size = Get32(end + 12);
  uint64_t central_offset = Get32(end + 16);
  index->comment.assign(reinterpret_cast<const char*>(end + kEndBytes), Get16(end + 20));
  uint64_t central_end = end_offset;
  uint8_t locator[kEnd64LocatorBytes] = {};
  if ((entries == 0xFFFF || central_size == 0xFFFFFFFF || central_offset == 0xFFFFFFFF) &&
      end_offset >= kEnd64LocatorBytes &&
      source.Read(end_offset - kEnd64LocatorBytes, locator, sizeof locator) &&
      Get32(locator) == kEnd64LocatorSignature) {
    uint8_t end64[kEnd64Bytes] = {};
    const uint64_t end64_offset = Get64(locator + 8);
    if (!source.Read(end64_offset, end64, sizeof end64) || Get32(end64) != kEnd64Signature) {
      Damaged(index, "its ZIP64 end record is missing");
      return true;
    }
    disk = Get32(end64 + 16);
    central_disk = Get32(end64 + 20);
    entries = Get64(end64 + 32);
    central_size = Get64(end64 + 40);
    central_offset = Get64(end64 + 48);
    central_end = end64_offset;
  }
  if (disk != 0 || central_disk != 0) {
    index->error = kDosNotSupported;
    index->problem = "is one part of a ZIP split over several files: it is not read";
    return true;
  }
  // The directory ends where the end record starts; what lies before the offsets it gives
  // (a self-extractor's program) shifts every offset by the same bias.
  if (central_size > central_end || central_end - central_size < central_offset ||
      entries > central_size / kCentralBytes + (central_size == 0 ? 0 : 1)) {
    Damaged(index, "its central directory is cut short");
    return true;
  }
  if (entries > kPackMostMembers || central_size > kMostCentralBytes) {
    index->error = kDosNotSupported;
    index->problem = "holds more than " + std::to_string(kPackMostMembers) +
                     " members: it is not read";
    return true;
  }
  const uint64_t central_start = central_end - central_size;
  std::vector<uint8_t> central(static_cast<size_t>(central_size));
  if (!source.Read(central_start, central.data(), central.size())) {
    Damaged(index, "its central directory is cut short");
    return true;
  }
  if (!ReadCentralDirectory(central, entries, central_start - central_offset, index))
    index->members.clear();
  return true;
}

bool DosZipMethodReadHere(uint16_t method) {
  return method == kMethodStore || method == kMethodDeflate;
}

bool DosZipMethodForUnzip(uint16_t method) {
  // Shrink, Implode, Deflate64 and bzip2: what Debian's unzip reads beyond the two above.
  // (It is built without Reduce, 2 to 5.)
  return method == 1 || method == 6 || method == 9 || method == 12;
}

const char* DosZipMethodName(uint16_t method) {
  switch (method) {
    case 0:
      return "Store";
    case 1:
      return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5:
      return "Reduce";
    case 6:
      return "Implode";
    case 8:
      return "Deflate";
    case 9:
      return "Deflate64";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "Zstandard";
    case 95:
      return "xz";
    case 98:
      return "PPMd";
    case 99:
      return "AES";
    default:
      return "unknown";
  }
}

namespace {


// Inflates the member's raw deflate data: at most `most` bytes come out.
void Inflate(const DosPackSource& source, uint64_t offset, uint64_t compressed, size_t most,
             DosMemberBytes* out, bool* ended) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    DosFailMember(out, kDosNotSupported, "cannot be inflated (no memory)");
    return;
  }
  std::vector<uint8_t> input(kInflateChunkBytes);
  std::vector<uint8_t>& bytes = out->bytes;
  size_t have = 0;
  uint64_t left = compressed;
  int status = Z_OK;
  while (have < most) {
    if (z.avail_in == 0 && left > 0) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, input.size()));
      if (!source.Read(offset, input.data(), chunk)) {
        DosFailMember(out, kDosReadFault, "could not be read");
        break;
      }
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(chunk);
      offset += chunk;
      left -= chunk;
    }
    if (bytes.size() == have) bytes.resize(std::min(most, std::max<size_t>(have * 2, 64 * 1024)));
    z.next_out = bytes.data() + have;
    z.avail_out = static_cast<uInt>(bytes.size() - have);
    status = inflate(&z, Z_NO_FLUSH);
    have = bytes.size() - z.avail_out;
    if (status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0) {
      DosFailMember(out, kDosInvalidData, "is damaged: its data are cut short");
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      DosFailMember(out, kDosInvalidData, "is damaged: its data do not inflate");
      break;
    }
  }
  inflateEnd(&z);
  if (out->error == kDosOk) bytes.resize(have);
  *ended = status == Z_STREAM_END;
}

}  // namespace

DosMemberBytes DosReadZipMember(const DosPackSource& source, const DosPackMember& member) {
  DosMemberBytes out;
  if (member.encrypted) {
    DosFailMember(&out, kDosAccessDenied, kDosEncryptedProblem);
    return out;
  }
  if (!DosZipMethodReadHere(member.method)) {
    DosFailMember(&out, kDosNotSupported,
         std::string("uses the method ") + DosZipMethodName(member.method) +
             ", which this program does not read");
    return out;
  }
  uint8_t local[kLocalBytes] = {};
  if (!source.Read(member.local_offset, local, sizeof local) ||
      Get32(local) != kLocalSignature) {
    DosFailMember(&out, kDosInvalidData, "is damaged: its local header is missing");
    return out;
  }
  const uint64_t data = member.local_offset + kLocalBytes + Get16(local + 26) + Get16(local + 28);
  if (data > source.size || member.compressed > source.size - data) {
    DosFailMember(&out, kDosInvalidData, "is damaged: its data are cut short");
    return out;
  }
  out.cut_short = member.size > kPackReadLimit_bytes;
  const size_t wanted =
      out.cut_short ? kPackReadLimit_bytes : static_cast<size_t>(member.size);
  bool ended = true;
  if (member.method == kMethodStore) {
    if (member.compressed != member.size) {
      DosFailMember(&out, kDosInvalidData, "is damaged: its stored and declared sizes differ");
      return out;
    }
    out.bytes.resize(wanted);
    if (!source.Read(data, out.bytes.data(), wanted)) DosFailMember(&out, kDosReadFault, "could not be read");
  } else {
    // One byte more than it declares tells a member that inflates past its size.
    Inflate(source, data, member.compressed, out.cut_short ? wanted : wanted + 1, &out, &ended);
  }
  if (out.error != kDosOk) return out;
  DosCheckZipMember(member, ended, &out);
  return out;
}

void DosCheckZipMember(const DosPackMember& member, bool ended, DosMemberBytes* out) {
  if (out->bytes.size() > member.size) {
    DosFailMember(out, kDosInvalidData, "is damaged: it inflates past the size it declares");
  } else if ((ended || !out->cut_short) && out->bytes.size() != member.size) {
    DosFailMember(out, kDosInvalidData, "is damaged: it inflates to less than the size it declares");
  } else if (!out->cut_short &&
             crc32(0, out->bytes.data(), static_cast<uInt>(out->bytes.size())) != member.crc) {
    DosFailMember(out, kDosCrcError, "fails its CRC check: it is damaged");
  }
}
