// The kit's module loaders on outside bytes under valgrind, which sees a library read
// memory that nothing wrote (the sanitizers of the debug build do not): the module corpus,
// and each of its modules cut short at lengths around the headers of the formats.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_util.h"  // ReadHostFile
#include "temp_tree.h"

namespace {

TEST(ModuleValgrind, TheLoadersReadNoMemoryThatNothingWrote) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh test installs it): "
                    "the module loaders were not checked for reads of unwritten memory";
  TempTree tree;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VEK_MODULE_CORPUS)) {
    const std::string name = entry.path().filename().string();
    const std::string module = ReadHostFile(entry.path().string());
    tree.Write("in/" + name, module);
    ++inputs;
    for (size_t cut : {size_t{56}, size_t{106}, size_t{200}, size_t{255}, size_t{256},
                       module.size() / 2, module.size() - 1}) {
      if (cut == 0 || cut >= module.size()) continue;
      tree.Write("in/" + name + "_cut_at_" + std::to_string(cut), module.substr(0, cut));
      ++inputs;
    }
  }
  ASSERT_GT(inputs, 10);
  const std::string log = tree.Path("valgrind.log");
  const std::string command = "valgrind -q --error-exitcode=99 --leak-check=no " +
                              std::string(VEK_MODULE_REPLAY) + " " + tree.Path("in") + " >" +
                              log + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << ReadHostFile(log);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadHostFile(log);
  EXPECT_NE(ReadHostFile(log).find(std::to_string(inputs) + " inputs replayed"),
            std::string::npos)
      << ReadHostFile(log);
}

}  // namespace
