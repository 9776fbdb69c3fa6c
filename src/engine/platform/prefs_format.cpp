/*
 * Converts preference values to and from JSON text with one section each for ints, floats and
 * strings. Parse separates damage to the whole text, which ends the read, from bad sections or
 * entries, which are listed in the result while the rest is still read. Serialise picks the
 * section from the type held, so a whole-number float comes back as a float. ValidUtf8 and
 * QuoteForLog deal with raw text for storing and for messages.
 */
#include "engine/platform/prefs_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine::prefs {
namespace {

using Json = nlohmann::json;

// Finite floats are plain JSON numbers (a float widened to double prints and
// parses back exactly); NaN and infinities keep their bits as "0x7fc00000".
Json FloatToJson(float f) {
  if (std::isfinite(f)) return static_cast<double>(f);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(f)));
  return buf;
}

// The float, or why it is refused.
std::optional<float> FloatFromJson(const Json& j, std::string& why) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // Past the largest float a cast is undefined; infinities are stored as bits.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      why = "out of range";
      return std::nullopt;
    }
    return static_cast<float>(d);
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    // Only the length FloatToJson writes is taken: "0x" and eight more characters.
    if (s.size() == 10 && s[0] == '0' && s[1] == 'x') {
      char* end = nullptr;
      unsigned long bits = std::strtoul(s.c_str() + 2, &end, 16);
      // strtoul also accepts leading spaces and a sign, so the first character must itself be a
      // hex digit. The end check refuses "0x7fc0000g", where reading stops at the g.
      if (*end == '\0' && std::isxdigit(static_cast<unsigned char>(s[2])))
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    }
  }
  why = "not a number";
  return std::nullopt;
}

// Builds one line for the dropped list, such as ints."score": out of range; an empty key gives a
// line about the section.
std::string Drop(std::string_view section, std::string_view key, std::string_view why) {
  std::string line(section);
  if (!key.empty()) line += "." + QuoteForLog(key);
  line += ": ";
  line += why;
  return line;
}

}  // namespace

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
    // The lead byte gives n, the continuation bytes to follow, and the top bits of cp. For C3 A9,
    // n is 1 and cp starts as 3; the loop makes it (3 << 6) | 0x29 = 0xE9.
    if ((c >> 5) == 0x6) n = 1, cp = c & 0x1Fu;
    else if ((c >> 4) == 0xE) n = 2, cp = c & 0x0Fu;
    else if ((c >> 3) == 0x1E) n = 3, cp = c & 0x07u;
    else return false;
    // The lead byte and its n followers must all fit, or the loop below would read past the end.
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

std::string QuoteForLog(std::string_view s) {
  // JSON's escapes; bytes that are not UTF-8 become U+FFFD.
  return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Adds to values without clearing it first. Json keeps object members sorted, so floats are read
// before ints and ints before strings; a key valid in several sections keeps the last one's value.
ParseResult Parse(std::string_view text, Values& values) {
  ParseResult r;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    r.damage = "not JSON";
    return r;
  }
  if (!j.is_object()) {
    r.damage = "not a JSON object";
    return r;
  }
  for (const auto& [section, members] : j.items()) {
    if (section != "ints" && section != "floats" && section != "strings") {
      r.dropped.push_back(Drop(QuoteForLog(section), {}, "unknown section"));
      continue;
    }
    if (!members.is_object()) {
      r.dropped.push_back(Drop(section, {}, "not an object"));
      continue;
    }
    for (const auto& [key, v] : members.items()) {
      if (section == "ints") {
        if (!v.is_number_integer()) {
          r.dropped.push_back(Drop(section, key, "not an integer"));
          continue;
        }
        // Tested while still unsigned: 18446744073709551615 would become -1 as an int64 and pass
        // the range check.
        const bool tooBig = v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX;
        const auto n = v.get<std::int64_t>();
        if (tooBig || n < INT32_MIN || n > INT32_MAX) {
          r.dropped.push_back(Drop(section, key, "out of range"));
          continue;
        }
        values[key] = static_cast<std::int32_t>(n);
      } else if (section == "floats") {
        std::string why;
        auto f = FloatFromJson(v, why);
        if (!f) {
          r.dropped.push_back(Drop(section, key, why));
          continue;
        }
        values[key] = *f;
      } else {
        if (!v.is_string()) {
          r.dropped.push_back(Drop(section, key, "not a string"));
          continue;
        }
        values[key] = v.get<std::string>();
      }
    }
  }
  return r;
}

std::string Serialise(const Values& values) {
  // All three sections are written even when empty.
  Json j = {{"ints", Json::object()}, {"floats", Json::object()}, {"strings", Json::object()}};
  for (const auto& [key, v] : values) {
    if (auto* i = std::get_if<std::int32_t>(&v)) j["ints"][key] = *i;
    else if (auto* f = std::get_if<float>(&v)) j["floats"][key] = FloatToJson(*f);
    else j["strings"][key] = std::get<std::string>(v);
  }
  // dump in its default mode throws on text that is not UTF-8, so keys and strings must be valid
  // before they get here.
  return j.dump(2) + "\n";
}

}  // namespace engine::prefs
