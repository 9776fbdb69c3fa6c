// savetool: prints and changes save files.
//   savetool kv dump FILE
//   savetool kv set FILE TYPE ID VALUE      TYPE: int uint long ulong float double string vector3 (x,y,z)
//   savetool kv delete FILE TYPE ID
//   savetool prefs dump [--data-dir DIR]
//   savetool prefs get [--data-dir DIR] KEY
//   savetool prefs set [--data-dir DIR] KEY int|float|string VALUE
//   savetool prefs delete [--data-dir DIR] KEY
// Exit status: 0 done, 1 the file is damaged, unreadable or could not be
// written (or the key is absent), 2 wrong usage.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/json_record.h"
#include "engine/platform/player_prefs.h"
#include "persistence/savable_api.h"
#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kUsage =
    "usage: savetool kv dump FILE\n"
    "       savetool kv set FILE TYPE ID VALUE   (TYPE: int uint long ulong float double string vector3; vector3 as x,y,z)\n"
    "       savetool kv delete FILE TYPE ID\n"
    "       savetool prefs dump [--data-dir DIR]\n"
    "       savetool prefs get [--data-dir DIR] KEY\n"
    "       savetool prefs set [--data-dir DIR] KEY int|float|string VALUE\n"
    "       savetool prefs delete [--data-dir DIR] KEY\n";

// Carries an exit status and a message up to main. It does not derive from std::exception, so
// handlers for that type let it pass.
struct Failure {
  int status;
  std::string message;
};

// Being marked noreturn, this lets functions that return a value end in a call to it, as Run does
// with Usage.
[[noreturn]] void Fail(int status, std::string message) { throw Failure{status, std::move(message)}; }
[[noreturn]] void Usage(const std::string& why) { Fail(2, why + "\n" + kUsage); }

// JSON has no notation for NaN or the infinities, and the library would write them as null. They
// are turned into strings so that the dump still tells them apart.
Json Number(double v) {
  if (std::isfinite(v)) return v;
  return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
}
// Plain widening would show digits the float never had: 0.1f as a double prints as
// 0.10000000149011612.
Json FloatNumber(float v) { return std::isfinite(v) ? Json(engine::json::ShortestDouble(v)) : Number(v); }

// The branch is chosen at compile time from the section's value type. Integers and strings need no
// special care and go straight to the library.
template <class T>
Json ValueJson(const T& v) {
  if constexpr (std::is_same_v<T, float>) return FloatNumber(v);
  else if constexpr (std::is_same_v<T, double>) return Number(v);
  else if constexpr (std::is_same_v<T, Vector3>) return Json::array({FloatNumber(v.x), FloatNumber(v.y), FloatNumber(v.z)});
  else return Json(v);
}

// The file's content, refusing damaged and unreadable files.
ReadResult ReadStore(const std::string& file, bool mustExist) {
  bool exists = false;
  std::vector<unsigned char> bytes;
  // A read error becomes a Failure with status 1, so that the message names the file.
  try {
    bytes = engine::platform::ReadWholeFile(file, &exists);
  } catch (const std::exception& e) {
    Fail(1, std::string("cannot read ") + file + ": " + e.what());
  }
  // A missing file is an error only when the caller needs one. Setting a value passes false, which
  // lets it start a new store.
  if (!exists && mustExist) Fail(1, "no such file: " + file);
  ReadResult r = ReadDataSource(bytes.data(), bytes.size());
  if (r.damaged) Fail(1, "damaged save file " + file + ": " + r.damage);
  // An empty file holds nothing to lose; anything else must be one whole store file.
  if (!bytes.empty() && r.cutShort) Fail(1, "damaged save file " + file + ": cut short inside a section");
  // Bytes after the last section are accepted only as padding. This catches files of another kind
  // whose start happens to parse.
  if (!bytes.empty() && !r.onlyPaddingAfter)
    Fail(1, "not a save file: " + file + " has other bytes after its sections (at byte " + std::to_string(r.end) + ")");
  return r;
}

int KvDump(const std::string& file) {
  const ReadResult r = ReadStore(file, true);
  Json sections = Json::array();
  // kSections is a tuple with one description per value type, each holding pointers to members of
  // the data. The fold calls the inner lambda on each in tuple order, so the output follows that
  // order.
  std::apply(
      [&](const auto&... s) {
        (
            [&](const auto& section) {
              Json entries = Json::array();
              // ids and values run in parallel: the entry at i pairs ids[i] with values[i].
              const auto& ids = r.data.*(section.ids);
              const auto& values = r.data.*(section.values);
              for (std::size_t i = 0; i < ids.size(); ++i)
                entries.push_back({{"id", ids[i]}, {"value", ValueJson(values[i])}});
              // count is the number stored in the data, printed as it stands and not worked out
              // from the entries.
              sections.push_back({{"type", section.name}, {"count", r.data.*(section.count)}, {"entries", entries}});
            }(s),
            ...);
      },
      kSections);
  // The replace handler puts a substitute character where a string is not valid UTF-8. With the
  // default handler the dump would throw on such a string.
  std::cout << Json{{"file", file}, {"sections", sections}}.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return 0;
}

// Accepts a number only if it fills the whole text and fits T. "12x" stops before the end,
// 2147483648 is out of range for a 32-bit int, and a leading space or plus sign is refused too.
template <class T>
T ParseNumber(const std::string& text, const char* type) {
  T v{};
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || text.empty())
    Usage("not a " + std::string(type) + " value: " + text);
  return v;
}

// Parsed in a wider type and checked before narrowing, because 65536 cast to 16 bits would quietly
// become ID 0.
std::uint16_t ParseId(const std::string& text) {
  unsigned long v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || text.empty() || v > 65535) Usage("an ID is 0 to 65535: " + text);
  return static_cast<std::uint16_t>(v);
}

Vector3 ParseVector(const std::string& text) {
  Vector3 v;
  // When there is no first comma, b takes npos as well. Searching from npos + 1 would wrap round
  // to the start of the text. For "1,2,3" a is 1 and b is 3, and a third comma is refused.
  std::size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
  if (a == std::string::npos || b == std::string::npos || text.find(',', b + 1) != std::string::npos)
    Usage("a vector3 is x,y,z: " + text);
  v.x = ParseNumber<float>(text.substr(0, a), "float");
  v.y = ParseNumber<float>(text.substr(a + 1, b - a - 1), "float");
  v.z = ParseNumber<float>(text.substr(b + 1), "float");
  return v;
}

// Sets or deletes one entry; a null value means delete. The arguments for ID and type and the
// existing file are checked before the store is opened, and the file is read back at the end to
// prove the write.
int KvChange(const std::string& file, const std::string& type, const std::string& idText, const std::string* value) {
  const std::uint16_t id = ParseId(idText);
  static const std::vector<std::string> types = {"int", "uint", "long", "ulong", "float", "double", "string", "vector3"};
  // Since unknown types stop here, the last else in both chains below can only mean vector3.
  if (std::find(types.begin(), types.end(), type) == types.end()) Usage("unknown TYPE: " + type);
  ReadStore(file, value == nullptr);  // refuse before the store could rewrite a damaged file

  engine::LogCapture log(true);
  SavableAPI store(SavableContext{file}, std::make_shared<PlatformFileInterface>());
  // The store's save counter serves as the sign of success: if it has not moved after the call,
  // the change was not taken.
  const std::uint64_t before = store.SavedTimes();
  if (value) {
    const std::string& v = *value;
    if (type == "int") store.SaveInt(id, ParseNumber<std::int32_t>(v, "int"));
    else if (type == "uint") store.SaveUInt(id, ParseNumber<std::uint32_t>(v, "uint"));
    else if (type == "long") store.SaveLong(id, ParseNumber<std::int64_t>(v, "long"));
    else if (type == "ulong") store.SaveULong(id, ParseNumber<std::uint64_t>(v, "ulong"));
    else if (type == "float") store.SaveFloat(id, ParseNumber<float>(v, "float"));
    else if (type == "double") store.SaveDouble(id, ParseNumber<double>(v, "double"));
    else if (type == "string") store.SaveString(id, v);
    else store.SaveVector3(id, ParseVector(v));
  } else {
    if (type == "int") store.DeleteInt(id);
    else if (type == "uint") store.DeleteUInt(id);
    else if (type == "long") store.DeleteLong(id);
    else if (type == "ulong") store.DeleteULong(id);
    else if (type == "float") store.DeleteFloat(id);
    else if (type == "double") store.DeleteDouble(id);
    else if (type == "string") store.DeleteString(id);
    else store.DeleteVector(id);
  }
  if (store.SavedTimes() == before) Fail(1, "the change was refused");
  // Copied before Dispose, so that there is something to compare the re-read file with.
  const DataSource expected = store.DataSource();
  store.Dispose();  // writes the change
  const ReadResult after = ReadStore(file, true);
  // Compares the encoded forms, so any difference in what would be stored counts as a failed
  // write.
  if (EncodeDataSource(after.data) != EncodeDataSource(expected)) Fail(1, "could not write " + file);
  return 0;
}

// Keeps the stored type beside the value, so that int 1 and float 1 can be told apart in the dump.
// What is neither int nor float must be a string.
Json PrefValue(const engine::PlayerPrefs::Value& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return {{"type", "int"}, {"value", *i}};
  if (auto* f = std::get_if<float>(&v)) return {{"type", "float"}, {"value", FloatNumber(*f)}};
  return {{"type", "string"}, {"value", std::get<std::string>(v)}};
}

// Takes its own copy of the arguments because the --data-dir pair is cut out of it. What remains
// is the command followed by its operands.
int Prefs(std::vector<std::string> args) {
  std::optional<std::string> dataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) Usage("--data-dir needs a folder");
      dataDir = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      // Looks at the same position again, which now holds the next argument. At index 0 the
      // unsigned value wraps round and the loop's increment brings it back to 0: "--data-dir",
      // "d", "dump" becomes just "dump".
      --i;
    }
  }
  if (args.empty()) Usage("prefs needs a command");
  // Expected argument count, with the command itself included: "set KEY TYPE VALUE" is 4. Zero
  // marks an unknown command.
  const std::size_t want = args[0] == "dump" ? 1 : args[0] == "get" || args[0] == "delete" ? 2 : args[0] == "set" ? 4 : 0;
  if (want == 0 || args.size() != want) Usage("unknown prefs command or wrong arguments");
  using engine::PlayerPrefs;
  // Must come before FilePath, so that the check and all later access use the chosen folder.
  if (dataDir) PlayerPrefs::SetDataFolder(*dataDir);
  const auto file = PlayerPrefs::FilePath();
  // Checked before any entry is read or changed, so a damaged file is reported and not replaced by
  // the Save at the end.
  if (const std::string problem = PlayerPrefs::CheckFile(file); !problem.empty())
    Fail(1, "damaged or unreadable preferences file " + file.string() + ": " + problem);
  engine::LogCapture log(true);
  const std::string& command = args[0];
  if (command == "dump" && args.size() == 1) {
    Json out = Json::object();
    for (const auto& e : PlayerPrefs::Entries()) out[e.key] = PrefValue(e.value);
    std::cout << out.dump(2) << "\n";
    return 0;
  }
  if (command == "get" && args.size() == 2) {
    for (const auto& e : PlayerPrefs::Entries())
      if (e.key == args[1]) {
        // Strings are printed bare, without JSON quotes. That includes a float that is not finite,
        // since PrefValue has already turned it into text such as NaN.
        const Json v = PrefValue(e.value)["value"];
        std::cout << (v.is_string() ? v.get<std::string>() : v.dump()) << "\n";
        return 0;
      }
    Fail(1, "no key " + args[1] + " in " + file.string());
  }
  if (command == "set" && args.size() == 4) {
    const std::string &key = args[1], &type = args[2], &value = args[3];
    if (type == "int") PlayerPrefs::SetInt(key, ParseNumber<std::int32_t>(value, "int"));
    else if (type == "float") PlayerPrefs::SetFloat(key, ParseNumber<float>(value, "float"));
    else if (type == "string") PlayerPrefs::SetString(key, value);
    else Usage("a preference TYPE is int, float or string: " + type);
    // A refusal by the setters is recognised by an error in the log, so the capture has to be in
    // place before they are called.
    if (log.Count(engine::LogLevel::Error) > 0) Fail(1, "the value was refused");
  } else if (command == "delete" && args.size() == 2) {
    // Tested first so that deleting an absent key ends with status 1 and writes nothing.
    if (!PlayerPrefs::HasKey(args[1])) Fail(1, "no key " + args[1] + " in " + file.string());
    PlayerPrefs::DeleteKey(args[1]);
  } else {
    Usage("unknown prefs command");
  }
  // Only set and delete get this far, as dump and get have already returned.
  if (!PlayerPrefs::Save()) Fail(1, "could not write " + file.string());
  return 0;
}

// The argument counts must match exactly. Both kv changes share KvChange, where a pointer to the
// sixth argument means set and a null pointer means delete.
int Run(const std::vector<std::string>& a) {
  if (a.size() >= 1 && a[0] == "prefs") return Prefs(std::vector<std::string>(a.begin() + 1, a.end()));
  if (a.size() == 3 && a[0] == "kv" && a[1] == "dump") return KvDump(a[2]);
  if (a.size() == 6 && a[0] == "kv" && a[1] == "set") return KvChange(a[2], a[3], a[4], &a[5]);
  if (a.size() == 5 && a[0] == "kv" && a[1] == "delete") return KvChange(a[2], a[3], a[4], nullptr);
  Usage("unknown command");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Failure& f) {
    // Usage messages already end in a line break, so one is added only where it is lacking.
    std::cerr << "savetool: " << f.message << (f.message.ends_with("\n") ? "" : "\n");
    return f.status;
  } catch (const std::exception& e) {
    std::cerr << "savetool: " << e.what() << "\n";
    return 1;
  }
}
