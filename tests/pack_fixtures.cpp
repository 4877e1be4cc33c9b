/*
 * Builds archive images in memory as strings, then puts them on disk or hands a shell command to
 * the system. Integers go out low byte first through two small helpers that append to a string, so
 * a header is simply the order of the calls. The ZIP writer picks a packer by method number, while
 * the LHA writer copies its data unpacked. Time stamps are constants, so equal input gives equal
 * headers.
 */
#include "pack_fixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace {

void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Codes packed from the lowest bit up, as Shrink and deflate pack them.
struct BitWriter {
  std::string bytes;
  uint32_t pending = 0;
  int count = 0;
  // The code must fit in its width, or its high bits would spill into the next one. Fewer than 8
  // bits stay pending between calls, so a 13-bit code reaches bit 20 at most.
  void Put(uint32_t code, int bits) {
    pending |= code << count;
    count += bits;
    while (count >= 8) {
      bytes.push_back(static_cast<char>(pending & 0xFF));
      pending >>= 8;
      count -= 8;
    }
  }
  // Pads the last partial byte with zero bits; without this call up to 7 bits of the final code
  // would be lost.
  void Flush() {
    if (count > 0) bytes.push_back(static_cast<char>(pending & 0xFF));
    pending = 0;
    count = 0;
  }
};

// CRC-16 of LHA (the reflected polynomial 0xA001).
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (char ch : data) {
    crc ^= static_cast<uint8_t>(ch);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

// DOS packing halves the seconds: 3 << 11 | 17 << 5 | 11 is 0x1A2B. Years in the date count from
// 1980.
constexpr uint32_t kTime = 0x1A2B;  // 03:17:22
constexpr uint32_t kDate = 0x1A4F;  // 1993-02-15

}  // namespace

std::string DeflateBytes(const std::string& data) {
  z_stream z{};
  // Negative window bits leave out the zlib header and trailer, as a ZIP member holds the bare
  // deflate stream.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer holds the worst case, so one call with Z_FINISH can end the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// LZW of 9 to 13 bits: codes 0 to 255 stand for the bytes, 257 on for the strings added,
// one a code; a code too wide for the current size is preceded by 256, 1, which widens the
// codes by one bit. The table is never cleared: art files do not fill it.
std::string ShrinkBytes(const std::string& data) {
  BitWriter out;
  if (data.empty()) return {};
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> strings;
  uint32_t next = 257;
  int bits = 9;
  const auto emit = [&](uint32_t code) {
    // Code 512 is the first too wide for 9 bits: 256 and 1 go out in 9 bits, then 512 in 10.
    while (code >= (1u << bits)) {
      out.Put(256, bits);
      out.Put(1, bits);
      ++bits;
    }
    out.Put(code, bits);
  };
  uint32_t prefix = static_cast<uint8_t>(data[0]);
  for (size_t i = 1; i < data.size(); ++i) {
    const auto ch = static_cast<uint8_t>(data[i]);
    const auto found = strings.find({prefix, ch});
    if (found != strings.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    // Codes stop at 8191, the largest that 13 bits hold; later text still uses the strings already
    // there.
    if (next < 8192) strings[{prefix, ch}] = next++;
    prefix = ch;
  }
  // The loop emits only on a mismatch, so the last match is still waiting here.
  emit(prefix);
  out.Flush();
  return out.bytes;
}

std::string ZipBytes(const std::vector<ZipMember>& members, const std::string& comment) {
  std::string file;
  std::string central;
  for (const ZipMember& m : members) {
    std::string packed = m.data;
    if (m.method == 8) packed = DeflateBytes(m.data);
    if (m.method == 1) packed = ShrinkBytes(m.data);
    // Checksum and declared size describe the unpacked data unless the member overrides them; the
    // packed size is the real one.
    const uint32_t crc = m.crc.value_or(Crc32(m.data));
    const uint32_t size = m.size.value_or(static_cast<uint32_t>(m.data.size()));
    // Taken before the local header is appended, since the central entry must point at its first
    // byte.
    const auto offset = static_cast<uint32_t>(file.size());
    const uint16_t version = m.method == 1 ? 10 : 20;
    Put32(&file, 0x04034b50);
    Put16(&file, version);
    Put16(&file, m.flags);
    Put16(&file, m.method);
    Put16(&file, kTime);
    Put16(&file, kDate);
    Put32(&file, crc);
    Put32(&file, static_cast<uint32_t>(packed.size()));
    Put32(&file, size);
    Put16(&file, static_cast<uint32_t>(m.name.size()));
    Put16(&file, 0);
    file += m.name;
    file += packed;
    Put32(&central, 0x02014b50);
    Put16(&central, m.made_by);
    Put16(&central, version);
    Put16(&central, m.flags);
    Put16(&central, m.method);
    Put16(&central, kTime);
    Put16(&central, kDate);
    Put32(&central, crc);
    Put32(&central, static_cast<uint32_t>(packed.size()));
    Put32(&central, size);
    Put16(&central, static_cast<uint32_t>(m.name.size()));
    Put16(&central, 0);  // extra
    Put16(&central, 0);  // comment
    Put16(&central, 0);  // disk
    Put16(&central, 0);  // internal attributes
    // DOS attributes: directory for a name ending in a slash, archive otherwise.
    Put32(&central, !m.name.empty() && m.name.back() == '/' ? 0x10 : 0x20);
    Put32(&central, offset);
    central += m.name;
  }
  const auto central_offset = static_cast<uint32_t>(file.size());
  file += central;
  Put32(&file, 0x06054b50);
  Put16(&file, 0);
  Put16(&file, 0);
  // Entries on this disk, then entries in total: equal, as there is one disk.
  Put16(&file, static_cast<uint32_t>(members.size()));
  Put16(&file, static_cast<uint32_t>(members.size()));
  Put32(&file, static_cast<uint32_t>(central.size()));
  Put32(&file, central_offset);
  Put16(&file, static_cast<uint32_t>(comment.size()));
  file += comment;
  return file;
}

std::string LhaBytes(const std::vector<LhaMember>& members) {
  std::string file;
  for (const LhaMember& m : members) {
    std::string header = "-lh0-";
    Put32(&header, static_cast<uint32_t>(m.data.size()));
    Put32(&header, static_cast<uint32_t>(m.data.size()));
    Put32(&header, kDate << 16 | kTime);
    header.push_back(0x20);  // attribute: archive
    header.push_back(0);     // header level 0
    header.push_back(static_cast<char>(m.name.size()));
    header += m.name;
    Put16(&header, Crc16(m.data));
    // Size and checksum cover the header from "-lh0-" on, not their own two bytes. The size is 22
    // plus the name's length, 27 for "A.ANS", and has one byte, so a name can have 233 bytes at
    // most.
    uint8_t sum = 0;
    for (char ch : header) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(ch));
    file.push_back(static_cast<char>(header.size()));
    file.push_back(static_cast<char>(sum));
    file += header;
    file += m.data;
  }
  // A header size of 0 marks the end of the archive.
  file.push_back('\0');
  return file;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const std::filesystem::path where(path);
  // A bare file name has no parent, and an empty path is nothing to create.
  if (where.has_parent_path()) std::filesystem::create_directories(where.parent_path());
  // The stream is a temporary, closed at the end of this statement, so a command run next finds
  // the bytes written.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool RunQuiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
