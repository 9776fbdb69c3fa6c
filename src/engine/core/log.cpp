/*
 * Writes log lines to spdlog and to the innermost live LogCapture, and turns code addresses into
 * readable names. The two meet in CaughtException, which rethrows the exception in flight to read
 * its message and adds the stack that RecordThrowSite last saved on this thread. Symbol lookup
 * goes through libbacktrace when it is built in and through dladdr otherwise. One mutex guards the
 * current capture pointer and each write, while throw traces are per thread and need no lock.
 */
#include "engine/core/log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>
#if BREACHLINE_LIBBACKTRACE
#include <backtrace.h>
#endif
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define BREACHLINE_EXECINFO 1
#endif

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// Innermost live capture, or null. Captures chain through previous_, so they must end in the
// reverse order of their creation.
LogCapture* g_capture = nullptr;
// Lines may come from worker threads (the autosave worker) as well.
std::mutex g_logMutex;

// Fixed storage, so saving a trace needs no container growth during a throw. Frames beyond the
// innermost 48 are cut off.
struct ThrowTrace {
  std::array<void*, 48> frames{};
  int size = 0;
};
thread_local ThrowTrace t_lastThrow;

std::string Demangled(const char* name) {
  if (!name) return "??";
  int status = 0;
  // __cxa_demangle returns malloc'ed memory, hence std::free. A name that is not mangled, such as
  // main, fails with a nonzero status and is returned unchanged.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return (status == 0 && d) ? std::string(d.get()) : std::string(name);
}

#if BREACHLINE_LIBBACKTRACE
// libbacktrace reads the executable's own symbol table and line tables, so
// functions with internal linkage get their names too.
backtrace_state* State() {
  // Built once on first use and kept for the life of the process; the 1 asks for a state that
  // several threads may use. Errors are ignored here and in the lookups, so a failed lookup just
  // leaves its fields empty.
  static backtrace_state* state = backtrace_create_state(nullptr, 1, [](void*, const char*, int) {}, nullptr);
  return state;
}

struct FrameText {
  std::string symbol;    // qualified, from the symbol table
  std::string function;  // from the line tables
  std::string where;     // file:line
};

std::string Describe(void* pc) {
  FrameText out;
  const auto address = reinterpret_cast<uintptr_t>(pc) - 1;  // inside the call, not after it
  backtrace_syminfo(
      State(), address,
      [](void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
        if (symbol) static_cast<FrameText*>(data)->symbol = Demangled(symbol);
      },
      [](void*, const char*, int) {}, &out);
  backtrace_pcinfo(
      State(), address,
      [](void* data, uintptr_t, const char* file, int line, const char* function) -> int {
        auto& o = *static_cast<FrameText*>(data);
        // Inlined calls can report several functions for one address, innermost first. The empty
        // checks keep the first, and returning 0 lets the walk go on.
        if (function && o.function.empty()) o.function = Demangled(function);
        if (file && o.where.empty()) o.where = fmt::format("{}:{}", file, line);
        return 0;
      },
      [](void*, const char*, int) {}, &out);
  // Falls back from symbol to line-table function to the raw address, so a frame still gets a line
  // when nothing is known about it.
  std::string text = !out.symbol.empty() ? out.symbol : !out.function.empty() ? out.function : fmt::format("{}", pc);
  if (!out.where.empty()) text += "  " + out.where;
  return text;
}

#else
std::string Describe(void* pc) {
  // The dynamic symbol table (the build links with -rdynamic).
  Dl_info info{};
  if (dladdr(pc, &info) && info.dli_sname) return Demangled(info.dli_sname);
  return fmt::format("{}", pc);
}

#endif

// Frames run from innermost outwards, so skip drops the helpers nearest the capture point. A skip
// of size or more gives an empty string.
std::string Format(void* const* frames, int size, int skip) {
  std::string out;
  for (int i = skip; i < size; ++i) {
    out += "  at ";
    out += Describe(frames[i]);
    out += '\n';
  }
  return out;
}

}  // namespace

namespace detail {
extern const int kThrowSiteHook;
void RecordThrowSite() {
#if BREACHLINE_EXECINFO
  // Each call overwrites this thread's previous trace, so only the latest one can be reported.
  t_lastThrow.size = backtrace(t_lastThrow.frames.data(), static_cast<int>(t_lastThrow.frames.size()));
#endif
}
}  // namespace detail

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(g_logMutex);
  bool echo = true;
  // Only the innermost capture receives the line, and its echo_ alone decides whether spdlog sees
  // it too; outer captures get nothing meanwhile.
  if (g_capture) {
    g_capture->entries_.push_back({level, std::string(message)});
    echo = g_capture->echo_;
  }
  if (!echo) return;
  switch (level) {
    // The message goes in as an argument, so braces inside it are not read as format fields.
    case LogLevel::Info: spdlog::info("{}", message); break;
    case LogLevel::Warning: spdlog::warn("{}", message); break;
    case LogLevel::Error: spdlog::error("{}", message); break;
  }
}

void Log::CaughtException(std::string_view where) {
  std::string what = "unknown error";
  try {
    // A bare throw needs an exception in flight; without one the program terminates. Types not
    // derived from std::exception keep the text "unknown error".
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string trace = LastThrowStackTrace();
  Write(LogLevel::Error, fmt::format("{} in {}\n{}", what, where, trace.empty() ? "  (no stack trace)\n" : trace));
}

std::string LastThrowStackTrace() {
  if (!detail::kThrowSiteHook) return {};
  // Skip the recorder and the interposed throw hook.
  return Format(t_lastThrow.frames.data(), t_lastThrow.size, 2);
}

std::string CurrentStackTrace(int skip) {
  std::array<void*, 48> frames{};
#if BREACHLINE_EXECINFO
  int n = backtrace(frames.data(), static_cast<int>(frames.size()));
#else
  int n = 0;  // no way to walk the stack here
#endif
  // The extra 1 drops this function's own frame, so skip counts only the callers to leave out.
  return Format(frames.data(), n, skip + 1);
}

std::string FunctionNameAt(const void* code) {
  std::string name;
#if BREACHLINE_LIBBACKTRACE
  // The address is taken as given, with no 1 subtracted as in Describe, because it is a function's
  // entry and not a return address.
  backtrace_syminfo(
      State(), reinterpret_cast<uintptr_t>(code),
      [](void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
        if (symbol) *static_cast<std::string*>(data) = Demangled(symbol);
      },
      [](void*, const char*, int) {}, &name);
  if (name.empty()) {  // internal linkage: only the line tables know it
    backtrace_pcinfo(
        State(), reinterpret_cast<uintptr_t>(code),
        [](void* data, uintptr_t, const char*, int, const char* function) -> int {
          auto& n = *static_cast<std::string*>(data);
          if (function && n.empty()) n = Demangled(function);
          return 0;
        },
        [](void*, const char*, int) {}, &name);
  }
#else
  Dl_info info{};
  if (dladdr(code, &info) && info.dli_sname) name = Demangled(info.dli_sname);
#endif
  // "ns::Class::Method(args) const" -> "Method", minding template brackets.
  for (std::size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;)
    name.erase(at, sizeof("(anonymous namespace)::") - 1);
  // The first '(' outside template brackets starts the parameter list. "ns::Box<void (int)>::Get()
  // const" is cut after Get, and the last "::" then leaves "Get". The anonymous namespace marker
  // had to go first, since its own '(' would end the scan too early.
  int depth = 0;
  std::size_t end = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (name[i] == '(' && depth == 0) {
      end = i;
      break;
    }
  }
  name.resize(end);
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  std::lock_guard lock(g_logMutex);
  previous_ = g_capture;
  g_capture = this;
}
LogCapture::~LogCapture() {
  std::lock_guard lock(g_logMutex);
  g_capture = previous_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == level) out.push_back(e.message);
  return out;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  // An empty text is found in every message, so the default argument counts all lines of the
  // level.
  for (const auto& e : entries_)
    if (e.level == level && e.message.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine

