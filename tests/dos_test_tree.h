// For the tests of the DOS view: a temporary host tree mounted as drive C:, its listings,
// and a way to act as an ordinary user when the tests run as root (root may read and write
// everything, so permissions would otherwise show nothing).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "temp_tree.h"

// While alive, the process acts as the user "nobody" when it runs as root.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (geteuid() == 0) {
      switched_ = setegid(65534) == 0 && seteuid(65534) == 0;
      if (!switched_) ADD_FAILURE() << "could not act as an ordinary user";
    }
  }
  ~AsOrdinaryUser() {
    if (switched_) {
      if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool switched_ = false;
};

// Every match of a search, as "NAME attr" texts in the order found.
inline std::vector<std::string> ListDos(std::string_view mask, uint8_t attr) {
  std::vector<std::string> names;
  DosSearchRec rec;
  for (int error = DosFindFirst(mask, attr, rec); error == kDosOk; error = DosFindNext(rec)) {
    char attr_text[8];
    std::snprintf(attr_text, sizeof attr_text, " %02X", rec.Attr);
    names.push_back(rec.Name + attr_text);
  }
  return names;
}

// Maps C: to the tree's root (and D: to its "d" directory when asked) on a fresh state.
inline void MountTree(const TempTree& tree, bool with_d = false) {
  DosReset();
  std::string map = "C=" + tree.root();
  if (with_d) map += ";D=" + tree.Path("d");
  std::string error;
  ASSERT_TRUE(DosMountDrives(map.c_str(), nullptr, &error)) << error;
}
