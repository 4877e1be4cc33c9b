#include "e2e_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// Every file and directory below the drive roots that lie in /tmp (the tests' own trees),
// with size and modification time, to tell that a run wrote nothing there.
std::string Snapshot(const std::string& drives) {
  std::string listing;
  std::stringstream ss(drives);
  std::string mapping;
  while (std::getline(ss, mapping, ';')) {
    size_t eq = mapping.find('=');
    if (eq == std::string::npos || mapping.compare(eq + 1, 5, "/tmp/") != 0) continue;
    std::error_code ec;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it =
             std::filesystem::recursive_directory_iterator(mapping.substr(eq + 1), options, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      struct stat st {};
      if (lstat(it->path().c_str(), &st) != 0) continue;
      listing += it->path().string() + " " + std::to_string(st.st_size) + " " +
                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                 "\n";
    }
  }
  return listing;
}

}  // namespace

std::string BinaryOpenToAll(const TempTree& dir) {
  const std::string binary = dir.Path("vekview");
  std::filesystem::copy_file(VEK_BINARY, binary);
  chmod(binary.c_str(), 0755);
  return binary;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

RunResult RunVekview(const RunSetup& setup) {
  TempTree out_dir;
  std::string dump_json = out_dir.Path("screen.json");
  std::string frames = out_dir.Path("frames.jsonl");
  std::string out_file = out_dir.Path("stdout");
  std::string err_file = out_dir.Path("stderr");

  std::vector<std::string> argv_s = {setup.binary.empty() ? VEK_BINARY : setup.binary};
  if (setup.automation) {
    argv_s.push_back("--display=headless");
    argv_s.push_back("--dump=" + dump_json);
    argv_s.push_back("--frames=" + frames);
  }
  if (!setup.keys.empty()) argv_s.push_back("--keys=" + setup.keys);
  for (const std::string& a : setup.args) argv_s.push_back(a);

  const std::string before = Snapshot(setup.drives);
  pid_t pid = fork();
  if (pid == 0) {
    int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(101);
    // A test acting as an ordinary user has switched only its effective ids; the run is
    // that user through and through, as a user's own run would be (the sanitizer runtime
    // also cannot work in a process whose real and effective users differ).
    const gid_t gid = getegid();
    const uid_t uid = geteuid();
    if (uid != getuid() && (setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0))
      _exit(103);
    setenv("VEKVIEW_DRIVES", setup.drives.c_str(), 1);
    unsetenv("PATH");
    // A user's own settings file of whoever runs the tests stays out of them.
    setenv("XDG_CONFIG_HOME", out_dir.Path("config").c_str(), 1);
    for (const auto& [name, value] : setup.env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (setup.time_limit_s > 0) alarm(setup.time_limit_s);  // the alarm outlives exec
    execv(argv[0], argv.data());
    _exit(102);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The program never writes to the filesystem it shows.
  EXPECT_EQ(Snapshot(setup.drives), before) << "the run changed files on its drives";
  RunResult r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadHostFile(out_file);
  r.err = ReadHostFile(err_file);
  r.json = ReadHostFile(dump_json);
  r.frames = Lines(ReadHostFile(frames));
  // The "text" rows of the JSON dump are the screen as UTF-8 lines.
  size_t text = r.json.find("\"text\": [");
  if (text != std::string::npos) {
    std::stringstream ss(r.json.substr(text + 9));
    std::string line;
    while (std::getline(ss, line) && r.screen.size() < 25) {
      size_t a = line.find('"');
      size_t b = line.rfind('"');
      if (a == std::string::npos || b == a) continue;
      std::string row = line.substr(a + 1, b - a - 1);
      std::string unescaped;
      for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size()) ++i;
        unescaped += row[i];
      }
      r.screen.push_back(unescaped);
    }
  }
  return r;
}

std::string ScreenColumns(const RunResult& r, int row, int column, int count) {
  if (row < 1 || static_cast<size_t>(row) > r.screen.size()) return {};
  const std::string& text = r.screen[static_cast<size_t>(row - 1)];
  std::string out;
  int at = 1;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at >= column && at < column + count) out += text.substr(i, length);
    i += length;
    ++at;
  }
  return out;
}

std::vector<std::string> PickerNames(const RunResult& r) {
  std::vector<std::string> names;
  for (int row = 3; row <= 9; ++row) names.push_back(Trimmed(ScreenColumns(r, row, 4, 15)));
  return names;
}

int CellAttr(const RunResult& r, int column, int row) {
  const size_t cells = r.json.find("\"cells\": [");
  if (cells == std::string::npos || column < 1 || column > 80 || row < 1 || row > 25) return -1;
  // The cells are 25 rows of 80 [char, attr] pairs: the attribute is the second number.
  size_t at = cells + 10;
  const int wanted = ((row - 1) * 80 + (column - 1)) * 2 + 1;
  int number = -1;
  for (int seen = 0; seen <= wanted; ++seen) {
    at = r.json.find_first_of("0123456789", at);
    if (at == std::string::npos) return -1;
    size_t end = r.json.find_first_not_of("0123456789", at);
    number = std::stoi(r.json.substr(at, end - at));
    at = end;
  }
  return number;
}
