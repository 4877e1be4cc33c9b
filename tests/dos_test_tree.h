// A temporary host directory tree for the tests of the DOS view, removed afterwards, and
// a way to act as an ordinary user when the tests run as root (root may read and write
// everything, so permissions would otherwise show nothing).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

class HostTree {
 public:
  HostTree() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vekdos_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    chmod(root_.c_str(), 0755);
  }
  ~HostTree() {
    std::error_code ignored;
    // Give back every permission first, so nothing in the tree stops its removal.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_, ignored);
  }
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Dir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    chmod(Path(relative).c_str(), 0755);
  }
  void File(const std::string& relative, const std::string& content = "x") const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), 0644);
  }
  void Link(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, Path(relative));
  }

 private:
  std::string root_;
};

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
inline void MountTree(const HostTree& tree, bool with_d = false) {
  DosReset();
  std::string map = "C=" + tree.Root();
  if (with_d) map += ";D=" + tree.Path("d");
  std::string error;
  ASSERT_TRUE(DosMountDrives(map.c_str(), nullptr, &error)) << error;
}
