// Every test program keeps its saves in a folder of its own, so tests running
// side by side never read each other's saves, nor the player's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

struct IsolatedDataHome {
  std::string folder;
  pid_t owner = 0;

  IsolatedDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "breachline-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    owner = getpid();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }

  ~IsolatedDataHome() {
    // A forked child exits through here too: the folder is its parent's.
    if (folder.empty() || getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

IsolatedDataHome isolatedDataHome;

}  // namespace
