// The built game and savetool run as processes: signals, the exit status
// when the preferences could not be saved, and the data folder both find.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/temp_content.h"
#include "engine/platform/player_prefs.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::TempContent;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment of this process with some variables set (a value) or removed (nullopt).
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::optional<std::string>>>& change) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool changed = false;
    for (const auto& [name, value] : change) changed = changed || entry.rfind(name + "=", 0) == 0;
    if (!changed) env.push_back(entry);
  }
  for (const auto& [name, value] : change)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

// A program run as a child. Its stdout is a pipe read here; with `blockStdout`
// the pipe is full before it starts, so its first write to stdout blocks until
// Drain(). Its stderr goes to a file.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, bool blockStdout = false,
        const std::vector<std::string>& env = Environment({}), const fs::path& cwd = {})
      : errFile_(errDir_.root() / "stderr.txt") {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    out_ = fds[0];
    if (blockStdout) {
      ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
      const std::string filler(4096, '.');
      for (std::size_t size : {filler.size(), std::size_t{1}})  // to the last byte
        while (::write(fds[1], filler.data(), size) > 0) {
        }
      ::fcntl(fds[1], F_SETFL, 0);  // the child's write must block, not fail
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs, cenv;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string err = errFile_.string(), dir = cwd.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fds[1], 1);
      ::dup2(errFd, 2);
      if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(cargs[0], cargs.data(), cenv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  std::string Stderr() const { return ReadText(errFile_); }
  std::string Stdout() const { return stdout_; }

  // Whether the child sits in a write to its stdout (and so has not died).
  bool BlockedOnStdout() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    long number = -1;
    std::string fd;
    in >> number >> fd;
    return number == SYS_write && fd == "0x1";
  }
  bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }
  // Whether the signal `sig` waits to be handled.
  bool Pending(int sig) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        if ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1) return true;
    return false;
  }
  void Signal(int sig) const { ::kill(pid_, sig); }

  // Reads what the child wrote so far (without waiting for more).
  void Drain() {
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    char buf[65536];
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) stdout_.append(buf, static_cast<std::size_t>(n));
  }

  // The wait status once the child ended within `limit`; nullopt when it still
  // runs. Reads its stdout meanwhile unless `keepBlocked`.
  std::optional<int> Wait(std::chrono::seconds limit, bool keepBlocked = false) {
    std::optional<int> status;
    WaitUntil(
        [&] {
          if (!keepBlocked) Drain();
          int s = 0;
          if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
          status = s;
          pid_ = -1;
          return true;
        },
        limit);
    return status;
  }

 private:
  TempContent errDir_;
  fs::path errFile_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string stdout_;
};

std::string Describe(std::optional<int> status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
  return "status " + std::to_string(*status);
}

constexpr auto kStart = 120s;  // content loads slowly in a sanitizer build
const char* const kUntilInterrupted = "running headless until interrupted";

// A headless run with no frame limit, its first write to stdout held up: the
// frame loop never comes round, as in a run blocked in the middle of a frame.
TEST(GameProcessTest, ASecondSigtermEndsABlockedRunAtOnceAndOneEndsItCleanly) {
  for (const int times : {1, 2}) {
    SCOPED_TRACE(std::to_string(times) + " SIGTERM");
    TempContent data;
    Child game(BREACHLINE_GAME, {"--headless", "--data-dir", data.root().string()}, true);
    ASSERT_TRUE(game.WaitUntil([&] { return game.BlockedOnStdout(); }, kStart)) << game.Stderr();
    game.Signal(SIGTERM);
    // Handled (not merged with the next one), and the run goes on waiting.
    ASSERT_TRUE(game.WaitUntil([&] { return !game.Pending(SIGTERM); }, 10s));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(game.BlockedOnStdout()) << "one SIGTERM must not end the run inside its frame: "
                                        << Describe(game.Wait(0s, true)) << "\n" << game.Stderr();
    if (times == 2) {
      game.Signal(SIGTERM);
      const auto status = game.Wait(10s, true);  // the pipe is still full: nothing but the signal ends it
      ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
          << Describe(status) << "\n" << game.Stderr();
    } else {
      const auto status = game.Wait(60s);  // reads the pipe: the frame ends, then the run
      ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
          << Describe(status) << "\n" << game.Stderr();
      EXPECT_NE(game.Stdout().find(kUntilInterrupted), std::string::npos) << "the held write went through";
    }
  }
}

// Both ways the store refuses: a file it cannot read is never written over,
// and a folder that takes no new file fails every write (even as root).
TEST(GameProcessTest, AnExitWhosePreferencesCouldNotBeSavedFails) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> folder;  // from a fresh temporary folder
    const char* why;  // in the log
  };
  const std::vector<Case> cases = {
      {"prefs.json is a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "prefs.json");
         return d;
       },
       "cannot be read"},
      {"the data folder takes no new file", [](const fs::path&) { return fs::path("/proc/self/fdinfo"); },
       "cannot create a temporary file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempContent data;
    const fs::path folder = c.folder(data.root());
    Child game(BREACHLINE_GAME, {"--headless", "--frames", "30", "--data-dir", folder.string()});
    const auto status = game.Wait(kStart);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << Describe(status) << "\n" << game.Stdout() << game.Stderr();
    EXPECT_NE(game.Stderr().find("breachline: the preferences could not be saved to " +
                                 (folder / "prefs.json").string() + "\n"),
              std::string::npos)
        << game.Stderr();
    EXPECT_NE(game.Stdout().find(c.why), std::string::npos) << game.Stdout();
    if (folder == data.root()) {
      EXPECT_TRUE(fs::is_directory(folder / "prefs.json")) << "left as it was";
    }
    EXPECT_FALSE(fs::exists(data.root() / "prefs.json.damaged")) << "nothing set aside";
  }
}

// Sets or removes environment variables for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST(DataFolderTest, OneRuleOverTheEnvironment) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const fs::path account = fs::path(pw->pw_dir) / ".local/share/breachline";
  struct Case {
    const char *xdg, *home;  // nullptr: unset
    fs::path folder;
  };
  const std::vector<Case> cases = {
      {"/x/data", "/h", "/x/data/breachline"},
      {"/x/data", nullptr, "/x/data/breachline"},
      {nullptr, "/h", "/h/.local/share/breachline"},
      {"", "/h", "/h/.local/share/breachline"},
      {"relative/data", "/h", "/h/.local/share/breachline"},  // XDG: a relative path is ignored
      {"./data", "/h", "/h/.local/share/breachline"},
      {"relative/data", nullptr, account},  // not the working folder: the account's home
      {nullptr, "", account},
      {nullptr, "relative", account},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(engine::PlayerPrefs::DefaultDataFolder(), c.folder);
  }
}

// savetool writes a key, the game then runs in the same environment and keeps
// it beside its own board in the one file both found.
TEST(DataFolderTest, TheGameAndSavetoolUseTheSameFolder) {
  TempContent home, elsewhere;
  const auto env = Environment({{"HOME", home.root().string()}, {"XDG_DATA_HOME", "relative/data"}});
  {
    Child tool(BREACHLINE_SAVETOOL, {"prefs", "set", "FromTool", "int", "41"}, false, env, elsewhere.root());
    const auto status = tool.Wait(30s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status) << tool.Stderr();
  }
  Child game(BREACHLINE_GAME, {"--headless", "--frames", "10"}, false, env, elsewhere.root());
  const auto status = game.Wait(kStart);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status) << game.Stderr();
  const std::string text = ReadText(home.root() / ".local/share/breachline/prefs.json");
  EXPECT_NE(text.find("\"FromTool\": 41"), std::string::npos) << text;
  EXPECT_NE(text.find("unitlist"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(elsewhere.root() / "relative")) << "nothing in the working folder";
  Child tool(BREACHLINE_SAVETOOL, {"prefs", "get", "unitlist"}, false, env, elsewhere.root());
  const auto toolStatus = tool.Wait(30s);
  EXPECT_TRUE(toolStatus && WIFEXITED(*toolStatus) && WEXITSTATUS(*toolStatus) == 0) << tool.Stderr();
  EXPECT_NE(tool.Stdout().find("container"), std::string::npos) << tool.Stdout();
}

}  // namespace
