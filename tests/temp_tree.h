// A temporary host directory tree for a test, removed with everything in it at the end.
// It lies in /tmp, where the end-to-end runs look for files a run wrote by mistake.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/vektest-XXXXXX";
    if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    chmod(root_.c_str(), 0755);
  }
  ~TempTree() {
    std::error_code ignored;
    // Tests take rights away: every permission comes back first, so nothing in the tree
    // stops its removal. A link is left alone (a chmod would change what it points at).
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // A directory (with its parents), mode 0755 whatever the umask.
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    chmod(Path(relative).c_str(), 0755);
  }
  // A file with the content (its directories made as needed), mode 0644.
  void Write(const std::string& relative, const std::string& content = "x") const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), 0644);
  }
  // A symbolic link at relative to target (taken as it is written).
  void Link(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, Path(relative));
  }

 private:
  std::string root_;
};
