#pragma once
// JSON of plain records: the compact form, members in declaration order.
// A record lists its members once:
//   struct PlayerUnit {
//     int level = 0;
//     static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("level", &PlayerUnit::level)); }
//   };
//   engine::json::ToJson(unit)  ->  {"level":1}
// Reading is lenient where the text stays sound: an unexpected member is
// ignored and a missing one keeps its default; a member of the wrong type or
// text that is not JSON makes the whole read fail with a reason.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine::json {

using Json = nlohmann::ordered_json;

template <class T, class M>
struct Member {
  const char* name;
  M T::*ptr;
};
template <class T, class M>
constexpr Member<T, M> Field(const char* name, M T::*ptr) {
  return {name, ptr};
}

template <class T>
concept Record = requires { T::JsonFields(); };

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};
}  // namespace detail

// A float is written in its shortest form (0.1f as 0.1, not 0.10000000149011612).
inline double ShortestDouble(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

template <class T>
Json ToValue(const T& v) {
  if constexpr (Record<T>) {
    Json j = Json::object();
    std::apply([&](const auto&... m) { ((j[m.name] = ToValue(v.*(m.ptr))), ...); }, T::JsonFields());
    return j;
  } else if constexpr (detail::IsVector<T>::value) {
    Json j = Json::array();
    for (const auto& e : v) j.push_back(ToValue(e));
    return j;
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_integral_v<T> ||
                       std::is_same_v<T, double>) {
    return Json(v);
  } else if constexpr (std::is_same_v<T, float>) {
    return Json(ShortestDouble(v));
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this member type");
  }
}

template <class T>
bool FromValue(const Json& j, T& out, std::string& error, const std::string& path) {
  if constexpr (Record<T>) {
    if (!j.is_object()) {
      error = path + " is not an object";
      return false;
    }
    bool ok = true;
    std::apply(
        [&](const auto&... m) {
          ((ok = ok && [&] {
              auto it = j.find(m.name);
              if (it == j.end()) return true;
              return FromValue(*it, out.*(m.ptr), error, path + "." + m.name);
            }()),
           ...);
        },
        T::JsonFields());
    return ok;
  } else if constexpr (detail::IsVector<T>::value) {
    if (!j.is_array()) {
      error = path + " is not an array";
      return false;
    }
    T result;
    result.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      typename T::value_type e{};
      if (!FromValue(j[i], e, error, path + "[" + std::to_string(i) + "]")) return false;
      result.push_back(std::move(e));
    }
    out = std::move(result);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) {
      error = path + " is not true or false";
      return false;
    }
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) {
      error = path + " is not a text";
      return false;
    }
    out = j.get<std::string>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    bool inRange = false;
    if (j.is_number_unsigned()) {
      inRange = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    } else if (j.is_number_integer()) {
      const auto n = j.get<std::int64_t>();
      inRange = std::is_signed_v<T> ? n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                          n <= static_cast<std::int64_t>(std::numeric_limits<T>::max())
                                    : n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max();
    } else {
      error = path + " is not an integer";
      return false;
    }
    if (!inRange) {
      error = path + " is out of range";
      return false;
    }
    out = j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>()) : static_cast<T>(j.get<std::int64_t>());
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) {
      error = path + " is not a number";
      return false;
    }
    out = static_cast<T>(j.get<double>());
    return true;
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this member type");
  }
}

// Compact text: no spaces or line breaks.
template <class T>
std::string ToJson(const T& value) {
  return ToValue(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record read from `text`, or none with the reason in `error`.
template <class T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
  std::string why;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not JSON";
    return std::nullopt;
  }
  T out{};
  if (!FromValue(j, out, why, "$")) {
    if (error) *error = why;
    return std::nullopt;
  }
  return out;
}

}  // namespace engine::json
