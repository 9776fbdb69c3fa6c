#include "engine/platform/player_prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/prefs_format.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using prefs::Values;
using prefs::ValidUtf8;

// One whole set of values to be written to one file.
struct Snapshot {
  fs::path file;
  Values values;
};

// Writes the file through a symlink to its target, keeping the previous
// generation beside it. Throws on failure.
void WriteSnapshot(const Snapshot& snap) {
  fs::path target = snap.file;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target);
  fs::create_directories(target.parent_path());
  const std::string text = prefs::Serialise(snap.values);
  platform::WriteFileAtomically(target, text.data(), text.size(), true);
}

// The thread that writes the files, so a frame never waits on the disk. The
// newest snapshot wins: one still waiting is replaced by a later one.
class Writer {
 public:
  // Hands a snapshot over; the number to wait for.
  std::uint64_t Post(Snapshot snap) {
    std::unique_lock lock(mutex_);
    const std::uint64_t seq = ++posted_;
    if (owner_ != 0 && owner_ != ::getpid()) {
      // A forked child has no writer thread: it writes itself.
      Finish(seq, Attempt(snap));
      return seq;
    }
    if (owner_ == 0) {
      stop_ = false;
      owner_ = ::getpid();
      thread_ = std::make_unique<std::thread>([this] { Run(); });
    }
    pending_ = std::move(snap);
    wake_.notify_all();
    return seq;
  }

  // Waits until every write handed over is over; whether the last succeeded.
  bool WaitAll(std::string* error = nullptr) {
    std::uint64_t seq;
    {
      std::lock_guard lock(mutex_);
      seq = posted_;
    }
    return Wait(seq, error);
  }

  // Waits until the write `seq` (or a later one) is over; whether it succeeded.
  bool Wait(std::uint64_t seq, std::string* error = nullptr) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ >= seq; });
    if (error) *error = error_;
    return succeeded_ >= seq;
  }

  // The last write's failure since the previous call; empty when none.
  std::optional<std::string> TakeFailure() {
    std::lock_guard lock(mutex_);
    if (!failureUnread_) return std::nullopt;
    failureUnread_ = false;
    return error_;
  }
  bool LastFailed() {
    std::lock_guard lock(mutex_);
    return finished_ == posted_ && succeeded_ < finished_;
  }

  // Waits for the last write, then ends the thread.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!thread_) return;
      // A forked child holds only a copy of the parent's handle: leave it be
      // (the writer is never destroyed, so the handle is never either).
      if (owner_ != ::getpid()) return;
      stop_ = true;
      wake_.notify_all();
    }
    thread_->join();
    thread_.reset();
    owner_ = 0;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return pending_ || stop_; });
      if (!pending_) return;  // stopping, nothing left
      Snapshot snap = std::move(*pending_);
      pending_.reset();
      const std::uint64_t seq = posted_;
      lock.unlock();
      std::string error = Attempt(snap);
      lock.lock();
      Finish(seq, error);
    }
  }

  static std::string Attempt(const Snapshot& snap) {
    try {
      WriteSnapshot(snap);
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  void Finish(std::uint64_t seq, const std::string& error) {
    finished_ = seq;
    if (error.empty()) {
      succeeded_ = seq;
    } else {
      error_ = error;
      failureUnread_ = true;
    }
    done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::optional<Snapshot> pending_;
  std::uint64_t posted_ = 0, finished_ = 0, succeeded_ = 0;
  std::string error_;
  bool failureUnread_ = false;
  bool stop_ = false;
  pid_t owner_ = 0;
  std::unique_ptr<std::thread> thread_;
};

struct Store {
  std::mutex mutex;
  std::optional<fs::path> folder;
  bool loaded = false;
  bool dirty = false;
  bool failing = false;   // the last write failed: log again only after a success
  bool readOnly = false;  // the file could not be read, or damaged and not set aside: never write over it
  bool readOnlyNoted = false;
  Values values;
  Engine* hooked = nullptr;
  // Never destroyed: a forked child's copy of its condition variables shows
  // the parent's waiting thread, and destroying them would wait forever.
  Writer& writer = *new Writer;

  ~Store() {
    // Exit: nothing may be lost. The log may already be gone, so report to stderr.
    failing = readOnlyNoted = true;  // keeps SaveNow from logging
    std::string error;
    if (!SaveNow(&error))
      std::fprintf(stderr, "PlayerPrefs: the preferences could not be saved at exit: %s\n", error.c_str());
    writer.Stop();
  }

  fs::path Folder() {
    if (!folder) folder = PlayerPrefs::DefaultDataFolder();
    return *folder;
  }
  fs::path File() { return Folder() / PlayerPrefs::kFileName; }

  // Reads `path` into `into`. Returns false with `why` when it cannot be read
  // at all (`unreadable`) or is damaged as a whole.
  static bool ReadInto(const fs::path& path, Values& into, bool& exists, bool& unreadable, std::string& why,
                       std::vector<std::string>& dropped) {
    exists = false;
    unreadable = false;
    std::vector<unsigned char> bytes;
    try {
      bytes = platform::ReadWholeFile(path, &exists);
    } catch (const std::exception& e) {
      unreadable = true;
      why = e.what();
      return false;
    }
    if (!exists) return true;
    auto r = prefs::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), into);
    if (!r.damage.empty()) {
      into.clear();
      why = r.damage;
      return false;
    }
    dropped = std::move(r.dropped);
    return true;
  }

  void EnsureLoaded() {
    if (loaded) return;
    loaded = true;
    values.clear();
    dirty = false;
    readOnly = false;
    readOnlyNoted = false;
    const auto path = File();
    platform::RemoveStaleTemporaries(path);
    bool exists = false, unreadable = false;
    std::string why;
    std::vector<std::string> dropped;
    if (ReadInto(path, values, exists, unreadable, why, dropped)) {
      if (dropped.empty()) return;
      // The bad entries leave memory; the file as it was is kept beside.
      const auto copy = platform::SetAside(path, true);
      for (const auto& d : dropped)
        Log::Error("PlayerPrefs: {}: left out {}; {}", path.string(), d,
                   copy.empty() ? std::string("no copy of the file could be kept") : "the file is kept as " + copy.string());
      return;
    }
    if (unreadable) {
      // Not damage: the file may be whole. Never set aside, never written over.
      readOnly = true;
      Log::Error("PlayerPrefs: {} cannot be read ({}); running without saving over it", path.string(), why);
      return;
    }
    fs::path backup = path;
    backup += ".bak";
    Values previous;
    bool bakExists = false, bakUnreadable = false;
    std::string bakWhy;
    std::vector<std::string> bakDropped;
    const bool fromBackup = ReadInto(backup, previous, bakExists, bakUnreadable, bakWhy, bakDropped) && bakExists;
    // With a previous file, the damaged one is copied aside and replaced by it at
    // once, so no moment of a crash leaves the folder without a sound file.
    const auto aside = platform::SetAside(path, fromBackup);
    if (aside.empty()) {
      readOnly = true;
      Log::Error("PlayerPrefs: damaged preferences file {} ({}) could not be set aside; running without saving over it",
                 path.string(), why);
      return;
    }
    if (fromBackup) {
      values = std::move(previous);
      try {
        const std::string text = prefs::Serialise(values);
        platform::WriteFileAtomically(path, text.data(), text.size());
      } catch (const std::exception&) {
        dirty = true;  // written at the first save
      }
      Log::Error("PlayerPrefs: damaged preferences file {} ({}) was set aside as {}; started from the previous one, {}",
                 path.string(), why, aside.string(), backup.string());
      return;
    }
    Log::Error("PlayerPrefs: damaged preferences file {} ({}) was set aside as {}; starting empty", path.string(),
               why, aside.string());
  }

  // Notes the failure of a write handed over earlier, so it is retried.
  void Collect() {
    if (auto failure = writer.TakeFailure()) {
      if (!failing) Log::Error("PlayerPrefs: cannot save {}: {}; retrying every frame", File().string(), *failure);
      failing = true;
    }
    if (failing) {
      if (writer.LastFailed()) dirty = true;
      else failing = false;
    }
  }

  bool BlockedByReadOnly() {
    if (!readOnly || !dirty) return false;
    if (!readOnlyNoted) Log::Error("PlayerPrefs: changes are not saved: {} is kept as it is", File().string());
    readOnlyNoted = true;
    return true;
  }

  // End of a frame: hands a copy to the writer, waits for nothing.
  void FlushAsync() {
    Collect();
    if (!dirty || BlockedByReadOnly()) return;
    writer.Post({File(), values});
    dirty = false;
  }

  // Writes pending changes and waits for every write handed over.
  bool SaveNow(std::string* error = nullptr) {
    if (readOnly && dirty) {
      BlockedByReadOnly();
      if (error) *error = File().string() + " could not be read and is kept as it is";
      return false;
    }
    if (dirty) {
      writer.Post({File(), values});
      dirty = false;
    }
    std::string err;
    const bool ok = writer.WaitAll(&err);
    writer.TakeFailure();
    if (!ok) {
      if (!failing) Log::Error("PlayerPrefs: cannot save {}: {}; retrying every frame", File().string(), err);
      failing = true;
      dirty = true;
      if (error) *error = err;
      return false;
    }
    failing = false;
    return true;
  }

  void Changed();
  void Join(Engine* e);
};

Store& S() {
  static Store store;
  return store;
}

// Ends the registration when the engine drops its stages, so a later engine
// (even at the same address) is joined afresh.
struct HookToken {
  explicit HookToken(Engine* e) : engine(e) {}
  HookToken(const HookToken&) = delete;
  HookToken& operator=(const HookToken&) = delete;
  Engine* engine;
  ~HookToken() {
    Store& s = S();
    if (s.hooked == engine) s.hooked = nullptr;
  }
};

void Store::Changed() {
  dirty = true;
  Join(Engine::TryCurrent());
}

void Store::Join(Engine* e) {
  if (!e || hooked == e) return;
  hooked = e;
  auto token = std::make_shared<HookToken>(e);
  e->AddStage(Stage::EndOfFrame, [token] {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.FlushAsync();
  });
}

template <class T>
void Set(std::string_view key, T value) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    if (auto* cur = std::get_if<T>(&it->second)) {
      // Same value (bit for bit for floats): nothing to write.
      if constexpr (std::is_same_v<T, float>) {
        if (std::bit_cast<std::uint32_t>(*cur) == std::bit_cast<std::uint32_t>(value)) return;
      } else if (*cur == value) {
        return;
      }
    }
    it->second = std::move(value);
  } else {
    s.values.emplace(std::string(key), std::move(value));
  }
  s.Changed();
}

template <class T>
std::optional<T> Get(std::string_view key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

bool CheckKey(std::string_view key) {
  if (ValidUtf8(key)) return true;
  Log::Error("PlayerPrefs: a key that is not valid UTF-8 was refused");
  return false;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Get<std::int32_t>(key).value_or(defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return Get<float>(key).value_or(defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto v = Get<std::string>(key);
  return v ? *v : std::string(defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (CheckKey(key)) Set<std::int32_t>(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (CheckKey(key)) Set<float>(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (!CheckKey(key)) return;
  if (!ValidUtf8(value)) {
    Log::Error("PlayerPrefs: the text for key {} is not valid UTF-8 and was refused", key);
    return;
  }
  Set<std::string>(key, std::string(value));
}
bool PlayerPrefs::HasKey(std::string_view key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  return s.values.find(key) != s.values.end();
}
void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  s.Changed();
}
void PlayerPrefs::DeleteAll() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  if (s.values.empty()) return;
  s.values.clear();
  s.Changed();
}
bool PlayerPrefs::Save() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.SaveNow();
}
std::vector<PlayerPrefs::Entry> PlayerPrefs::Entries() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.EnsureLoaded();
  std::vector<Entry> out;
  for (const auto& [k, v] : s.values) out.push_back({k, v});
  return out;
}
void PlayerPrefs::SetDataFolder(const std::filesystem::path& folder) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.SaveNow();
  s.folder = folder;
  s.loaded = false;
  s.dirty = false;
  s.failing = false;
  s.readOnly = false;
  s.values.clear();
}
std::filesystem::path PlayerPrefs::DataFolder() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.Folder();
}
std::filesystem::path PlayerPrefs::FilePath() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.File();
}
std::filesystem::path PlayerPrefs::DefaultDataFolder() {
  // XDG: a relative $XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "breachline";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h == '/') home = h;
  if (home.empty()) {
    // Without $HOME the account's own home, so a run from another folder or
    // with a stripped environment still finds the player's progress.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / "breachline";
  return std::filesystem::path(".") / "breachline";
}
std::string PlayerPrefs::CheckFile(const std::filesystem::path& file) {
  try {
    bool exists = false;
    auto bytes = platform::ReadWholeFile(file, &exists);
    if (!exists) return {};
    prefs::Values values;
    auto r = prefs::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), values);
    if (!r.damage.empty()) return r.damage;
    std::string out;
    for (const auto& d : r.dropped) out += (out.empty() ? "" : "; ") + d;
    return out;
  } catch (const std::exception& e) {
    return e.what();
  }
}

void PlayerPrefs::JoinEngine(Engine& engine) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.Join(&engine);
}

bool PlayerPrefs::IsDirty() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.dirty;
}

void PlayerPrefs::WaitForWrites() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.writer.WaitAll();
}

}  // namespace engine
