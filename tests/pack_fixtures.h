// Packs made by the tests themselves: a ZIP writer of our own (store and deflate through
// zlib, and Shrink, the LZW method of the first PKZIP, which no packer on Debian writes any
// more), with every field open to a lie, and an LHA writer for stored members (no LHA
// packer on Debian writes without Java). The benchmarks use them too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ZipMember {
  std::string name;  // the stored name's bytes
  std::string data;  // what the member holds
  uint16_t method = 8;  // 0 store, 8 deflate, 1 Shrink, anything else: data as given
  uint16_t flags = 0;
  uint16_t made_by = 0x0014;  // MS-DOS, as the packs of the time were made
  std::optional<uint32_t> crc;   // in place of the data's own
  std::optional<uint32_t> size;  // the declared size in place of the data's
};

// A ZIP file of the members and the archive comment.
std::string ZipBytes(const std::vector<ZipMember>& members, const std::string& comment = "");
// The raw deflate and Shrink streams of data.
std::string DeflateBytes(const std::string& data);
std::string ShrinkBytes(const std::string& data);

struct LhaMember {
  std::string name;  // stored as is (level 0 header, -lh0-, no compression)
  std::string data;
};
std::string LhaBytes(const std::vector<LhaMember>& members);

// Writes bytes to a host file (its directories made as needed).
void WriteBytes(const std::string& path, const std::string& bytes);
// Runs a shell command line of the test's own making (a packer on test files); true when
// it exits with 0.
bool RunQuiet(const std::string& command);
