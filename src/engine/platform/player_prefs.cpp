#include "engine/platform/player_prefs.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"

namespace engine {
namespace {

using Json = nlohmann::json;

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    if ((c >> 5) == 0x6) n = 1, cp = c & 0x1Fu;
    else if ((c >> 4) == 0xE) n = 2, cp = c & 0x0Fu;
    else if ((c >> 3) == 0x1E) n = 3, cp = c & 0x07u;
    else return false;
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Finite floats are plain JSON numbers (a float widened to double prints and
// parses back exactly); NaN and infinities keep their bits as "0x7fc00000".
Json FloatToJson(float f) {
  if (std::isfinite(f)) return static_cast<double>(f);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(f)));
  return buf;
}

std::optional<float> FloatFromJson(const Json& j) {
  if (j.is_number()) return static_cast<float>(j.get<double>());
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return std::nullopt;
    char* end = nullptr;
    unsigned long bits = std::strtoul(s.c_str() + 2, &end, 16);
    if (*end != '\0') return std::nullopt;
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  }
  return std::nullopt;
}

// Empty when the text is a sound preferences file.
std::string ParsePrefs(const std::string& text, std::map<std::string, PlayerPrefs::Value, std::less<>>& values) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return "not JSON";
  if (!j.is_object()) return "not a JSON object";
  for (const auto& [section, members] : j.items()) {
    if (section != "ints" && section != "floats" && section != "strings") return "unknown section " + section;
    if (!members.is_object()) return "section " + section + " is not an object";
    for (const auto& [key, v] : members.items()) {
      if (section == "ints") {
        if (!v.is_number_integer()) return "int " + key + " is not an integer";
        auto n = v.get<std::int64_t>();
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) return "int " + key + " out of range";
        if (n < INT32_MIN || n > INT32_MAX) return "int " + key + " out of range";
        values[key] = static_cast<std::int32_t>(n);
      } else if (section == "floats") {
        auto f = FloatFromJson(v);
        if (!f) return "float " + key + " is not a number";
        values[key] = *f;
      } else {
        if (!v.is_string()) return "text " + key + " is not a string";
        values[key] = v.get<std::string>();
      }
    }
  }
  return {};
}


struct Store {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
  bool loaded = false;
  bool dirty = false;
  bool failing = false;  // the last write failed: log again only after a success
  std::map<std::string, PlayerPrefs::Value, std::less<>> values;
  Engine* hooked = nullptr;

  ~Store() {
    // Exit: nothing may be lost. The log may already be gone, so report to stderr.
    if (!dirty) return;
    try {
      WriteNow();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "PlayerPrefs: the preferences could not be saved at exit: %s\n", e.what());
    }
  }

  std::filesystem::path Folder() {
    if (!folder) folder = PlayerPrefs::DefaultDataFolder();
    return *folder;
  }
  std::filesystem::path File() { return Folder() / PlayerPrefs::kFileName; }

  void EnsureLoaded() {
    if (loaded) return;
    loaded = true;
    values.clear();
    dirty = false;
    const auto path = File();
    std::string problem;
    try {
      bool exists = false;
      auto bytes = platform::ReadWholeFile(path, &exists);
      if (!exists) return;
      problem = ParsePrefs(std::string(bytes.begin(), bytes.end()), values);
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (problem.empty()) return;
    values.clear();
    const auto aside = platform::SetAside(path, false);
    if (aside.empty()) {
      Log::Error("PlayerPrefs: damaged preferences file {} ({}) could not be set aside; starting empty",
                 path.string(), problem);
    } else {
      Log::Error("PlayerPrefs: damaged preferences file {} ({}) was set aside as {}; starting empty",
                 path.string(), problem, aside.string());
    }
  }

  std::string Serialise() const {
    Json j = {{"ints", Json::object()}, {"floats", Json::object()}, {"strings", Json::object()}};
    for (const auto& [key, v] : values) {
      if (auto* i = std::get_if<std::int32_t>(&v)) j["ints"][key] = *i;
      else if (auto* f = std::get_if<float>(&v)) j["floats"][key] = FloatToJson(*f);
      else j["strings"][key] = std::get<std::string>(v);
    }
    return j.dump(2) + "\n";
  }

  void WriteNow() {
    const auto folderPath = Folder();
    std::filesystem::create_directories(folderPath);
    const std::string text = Serialise();
    platform::WriteFileAtomically(File(), text.data(), text.size());
    dirty = false;
  }

  bool Flush() {
    if (!dirty) return true;
    try {
      WriteNow();
      failing = false;
      return true;
    } catch (const std::exception& e) {
      if (!failing) Log::Error("PlayerPrefs: cannot save {}: {}; retrying every frame", File().string(), e.what());
      failing = true;
      return false;
    }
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
    s.Flush();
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
  return s.Flush();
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
  s.Flush();
  s.folder = folder;
  s.loaded = false;
  s.dirty = false;
  s.failing = false;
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
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "breachline";
  return std::filesystem::path(".") / "breachline";
}
std::string PlayerPrefs::CheckFile(const std::filesystem::path& file) {
  try {
    bool exists = false;
    auto bytes = platform::ReadWholeFile(file, &exists);
    if (!exists) return {};
    std::map<std::string, Value, std::less<>> values;
    return ParsePrefs(std::string(bytes.begin(), bytes.end()), values);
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

}  // namespace engine
