#pragma once
// The text form of the preference store: {"ints": {...}, "floats": {...}, "strings": {...}}.
// Kept apart from the store so the reader can be checked on its own.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/player_prefs.h"

namespace engine::prefs {

using Values = std::map<std::string, PlayerPrefs::Value, std::less<>>;

struct ParseResult {
  // Why the file as a whole cannot be read (not JSON, not an object); empty when it can.
  std::string damage;
  // One line per entry or section that was left out, naming it ("ints.PlayerMoney: out of range").
  std::vector<std::string> dropped;
};

// Reads every sound entry into `values`; a bad entry costs only itself.
ParseResult Parse(std::string_view text, Values& values);
std::string Serialise(const Values& values);
bool ValidUtf8(std::string_view s);
// `s` in double quotes with control characters and invalid UTF-8 escaped, for messages.
std::string QuoteForLog(std::string_view s);

}  // namespace engine::prefs
