#pragma once
// One algorithm for all eight value types over a (count, ids, values) triple.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persistence/byte_readers.h"

namespace Template::Scripts::Savable {

inline constexpr std::uint16_t kMaxEntries = 65535;

template <class T>
struct SavableAPIUtils {
  static std::vector<T> Create(std::uint16_t count, IByteReader<T>& reader) {
    std::vector<T> out;
    out.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) out.push_back(reader.Read());
    return out;
  }

  // Sets the value of the first entry with `id`, or appends one. False, with
  // nothing changed, when a new entry would exceed the 16-bit count.
  static bool Update(std::uint16_t& count, std::vector<std::uint16_t>& ids, std::vector<T>& array, std::uint16_t id,
                     T value) {
    const std::size_t n = Held(count, ids, array);
    for (std::size_t i = 0; i < n; ++i) {
      if (ids[i] == id) {
        array[i] = std::move(value);
        return true;
      }
    }
    if (n >= kMaxEntries) return false;
    ids.resize(n);
    array.resize(n);
    ids.push_back(id);
    array.push_back(std::move(value));
    count = static_cast<std::uint16_t>(n + 1);
    return true;
  }

  // Removes the last entry with `id`; nothing when there is none.
  static void Delete(std::vector<std::uint16_t>& ids, std::vector<T>& array, std::uint16_t& countArray,
                     std::uint16_t id) {
    const std::size_t n = std::min(ids.size(), array.size());
    std::size_t found = n;
    for (std::size_t i = 0; i < n; ++i)
      if (ids[i] == id) found = i;
    if (found == n) return;
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(found));
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(found));
    countArray = static_cast<std::uint16_t>(ids.size());
  }

  // The first entry's value; an absent id stores the default. `stored` tells
  // whether the default could be kept (false when the type is full).
  static T GetValue(std::uint16_t& count, std::vector<std::uint16_t>& ids, std::vector<T>& array, std::uint16_t id,
                    T defaultValue, bool* stored = nullptr) {
    if (stored) *stored = true;
    const std::size_t n = Held(count, ids, array);
    for (std::size_t i = 0; i < n; ++i)
      if (ids[i] == id) return array[i];
    const bool ok = Update(count, ids, array, id, defaultValue);
    if (stored) *stored = ok;
    return defaultValue;
  }

 private:
  static std::size_t Held(std::uint16_t count, const std::vector<std::uint16_t>& ids, const std::vector<T>& array) {
    return std::min<std::size_t>({count, ids.size(), array.size()});
  }
};

}  // namespace Template::Scripts::Savable
