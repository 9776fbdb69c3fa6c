#pragma once
// The persistent preference store: text keys to 32-bit ints, 32-bit floats
// and texts, kept in one human-readable JSON file in the game's data folder.
// Changes are written at the end of every frame in which something changed
// (the engine's EndOfFrame stage, joined on the first change while an engine
// runs), on Save(), and at exit. The end of a frame hands a copy of the values
// to a writer thread and waits for nothing; Save() and exit wait for the disk.
// Writes are atomic, and the previous file is kept as "prefs.json.bak", read
// when the file is damaged. Main thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Engine;

class PlayerPrefs {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  static constexpr const char* kFileName = "prefs.json";

  // A read of an absent key, or of a key that holds another type, returns the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // A key holds one value; setting another type replaces it. Keys and texts
  // must be valid UTF-8 (anything else is refused with an error line, so the
  // file always says what memory holds).
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes pending changes now and waits for the disk; false when the write
  // failed (it is retried later) or the file is kept as it is (it could not be read).
  static bool Save();
  // Every entry, keys in sorted order.
  static std::vector<Entry> Entries();

  // The data folder: set by --data-dir; by default $XDG_DATA_HOME/breachline,
  // or ~/.local/share/breachline (a relative $XDG_DATA_HOME or $HOME is ignored;
  // without $HOME, the account's home). Pending changes go to the old folder first.
  static void SetDataFolder(const std::filesystem::path& folder);
  static std::filesystem::path DataFolder();
  static std::filesystem::path FilePath();
  static std::filesystem::path DefaultDataFolder();

  // Why a preferences file cannot be read; empty when it is sound or absent.
  // Touches nothing (for tools that must not set a file aside).
  static std::string CheckFile(const std::filesystem::path& file);

  // Joins the engine's EndOfFrame stage now (the app does this at start-up;
  // a change while an engine runs joins it too). Once per engine.
  static void JoinEngine(Engine& engine);

  // Whether a change waits to be handed to the writer.
  static bool IsDirty();
  // Waits until the writer thread has written everything handed to it.
  static void WaitForWrites();
};

}  // namespace engine
