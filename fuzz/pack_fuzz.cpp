// Fuzz target for the pack readers: any bytes as a pack (the ZIP reader from the central
// directory, else libarchive), then its members read. Every member listed must have a
// clean path (no "..", not absolute, no control characters), no member comes out larger
// than the read limit, and a member that reads without error within the limit is exactly
// as large as it declares when the pack is a ZIP (its CRC checked).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DosPackIndex index = DosReadPackIndex(data, size);
  if (index.error != kDosOk && !index.members.empty()) std::abort();
  for (const DosPackMember& member : index.members) {
    std::string clean;
    if (member.path.empty() || !DosCleanMemberPath(member.path, &clean) || clean != member.path)
      std::abort();
  }
  // A few members are enough to reach every reader; a pack of thousands adds nothing.
  for (size_t i = 0; i < index.members.size() && i < 16; ++i) {
    const DosMemberBytes read = DosReadPackMember(data, size, index, i);
    if (read.bytes.size() > kPackReadLimit_bytes) std::abort();
    if (read.error != kDosOk && !read.bytes.empty()) std::abort();
    const DosPackMember& member = index.members[i];
    if (index.zip && read.error == kDosOk && !read.cut_short && read.bytes.size() != member.size)
      std::abort();
  }
  return 0;
}
