// Fuzz target for the DOS names of host directories and for search masks: any bytes, split
// at NUL into host names (a directory holds each name once). Every name must get a valid
// 8.3 DOS name of its own, looking that name up must find the same host entry, and the
// name taken as a mask must match itself, as "*.*" matches every name. The entries stand in
// byte order of their host names, and a plain upper-case host name keeps itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::set<std::string> unique;
  std::string name;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      // "/" cannot stand in a host name; "." and ".." are not entries of their own.
      if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos)
        unique.insert(name);
      name.clear();
    } else {
      name += static_cast<char>(data[i]);
    }
  }
  // The first piece as it stands, taken as a mask and matched against every name.
  const std::string first(reinterpret_cast<const char*>(data),
                          strnlen(reinterpret_cast<const char*>(data), size));
  const DosFcbName raw_mask = DosFcbFromMask(first);
  size_t raw_matches = 0;
  DosDirTable table;
  DosAssignNames(std::vector<std::string>(unique.begin(), unique.end()), &table);
  if (table.entries.size() != unique.size()) std::abort();
  std::set<std::string> dos_names;
  for (size_t i = 1; i < table.entries.size(); ++i) {
    if (!(table.entries[i - 1].host_name < table.entries[i].host_name)) std::abort();
  }
  for (const DosDirEntry& entry : table.entries) {
    // A plain upper-case name is looked up on the host as it stands: it must be its own.
    if (DosPlainName(entry.host_name) && entry.dos_name != entry.host_name) std::abort();
    if (entry.dos_name.empty() || !DosValidName(entry.dos_name)) std::abort();
    if (DosUpperCase(entry.dos_name) != entry.dos_name) std::abort();
    if (!dos_names.insert(entry.dos_name).second) std::abort();
    if (table.Find(entry.dos_name) != &entry) std::abort();
    const DosFcbName fcb = DosFcbFromName(entry.dos_name);
    if (!DosFcbMatch(DosFcbFromMask(entry.dos_name), fcb)) std::abort();
    if (!DosFcbMatch(DosFcbFromMask("*.*"), fcb)) std::abort();
    if (DosFcbMatch(raw_mask, fcb)) ++raw_matches;
  }
  if (raw_matches > table.entries.size()) std::abort();
  return 0;
}
