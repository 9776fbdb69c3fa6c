#include "engine/platform/browser.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "engine/core/log.h"

namespace engine {
namespace {

std::shared_ptr<UrlOpener>& Opener() {
  static std::shared_ptr<UrlOpener> o = std::make_shared<SystemUrlOpener>();
  return o;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// What a log line shows of a refused address: printable and short.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (s.size() > 200) out += "...";
  return out;
}

}  // namespace

bool Browser::IsWebAddress(std::string_view url) {
  if (url.empty() || url.size() > 2048) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;  // no spaces or control characters
  }
  std::size_t rest;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  // A host must follow.
  return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#';
}

bool Browser::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Refused to open \"{}\": only http and https addresses are opened", Printable(url));
    return false;
  }
  const std::string address(url);
  if (!Opener()->Open(address)) {
    Log::Error("Could not open \"{}\" in the browser", address);
    return false;
  }
  return true;
}

void Browser::SetOpener(std::shared_ptr<UrlOpener> opener) {
  Opener() = opener ? std::move(opener) : std::make_shared<SystemUrlOpener>();
}

bool SystemUrlOpener::Open(const std::string& url) {
  // Everything the child needs is made before fork: after it only
  // async-signal-safe calls are allowed (other threads may hold locks).
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // A grandchild runs the opener, so nobody has to wait for the browser.
    close(report[0]);
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // The browser gets none of the game's descriptors: everything from 3 up
    // closes at exec (the report pipe too, which must stay open until then).
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
      const long top = sysconf(_SC_OPEN_MAX);
      for (int fd = 3; fd < (top > 0 ? top : 1024); ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    const int err = errno;  // exec failed: tell the parent through the pipe
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without data when exec succeeded.
  int err = 0;
  ssize_t got;
  while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace engine
