#pragma once
// The engine's log: info, warning and error lines on spdlog, with a capture
// sink that tests read. Errors caught from handlers and routines carry the
// place they were caught and the stack of the throw site.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view message);

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }

  // Call inside a catch block: logs the exception in flight as an error,
  // naming `where` (for example "DoorController.OnStartGame"), with the stack
  // of the place it was thrown from.
  static void CaughtException(std::string_view where);
};

// Stack of the most recent throw on this thread, one frame a line.
std::string LastThrowStackTrace();
// Stack of the caller, one frame a line.
std::string CurrentStackTrace(int skip = 1);
// Unqualified name of the function at `code` ("Fail" for Listener::Fail(int)),
// or "" when the symbol table does not know it.
std::string FunctionNameAt(const void* code);

// While alive, every log line is also kept here; console output is muted
// unless `echo` is set, so test output stays readable. Read the entries from
// the thread that made the capture once other threads have stopped logging.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> Messages(LogLevel level) const;
  // Number of lines of `level` that contain `text`.
  int Count(LogLevel level, std::string_view text = {}) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
  bool echo_;
  LogCapture* previous_;
};

}  // namespace engine
