// Any bytes as a preferences file: the reader never crashes, and what it keeps
// writes and reads back the same, with nothing left out the second time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/platform/prefs_format.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prefs::Values values;
  const auto first = prefs::Parse(std::string_view(reinterpret_cast<const char*>(data), size), values);
  if (!first.damage.empty() && !values.empty()) std::abort();  // a damaged file yields nothing
  for (const auto& [key, v] : values)
    if (auto* s = std::get_if<std::string>(&v); s && !prefs::ValidUtf8(*s)) std::abort();
  const std::string text = prefs::Serialise(values);
  prefs::Values again;
  const auto second = prefs::Parse(text, again);
  if (!second.damage.empty() || !second.dropped.empty() || again.size() != values.size()) std::abort();
  for (auto a = values.begin(), b = again.begin(); a != values.end(); ++a, ++b) {
    if (a->first != b->first || a->second.index() != b->second.index()) std::abort();
    // Floats compared by their bits: NaN keeps its payload.
    if (auto* f = std::get_if<float>(&a->second)) {
      if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(b->second))) std::abort();
    } else if (a->second != b->second) {
      std::abort();
    }
  }
  return 0;
}
