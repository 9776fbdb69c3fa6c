// Any bytes as a keyed-store file: the reader never crashes, every section it
// keeps is whole, and what it keeps writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReadResult read = ReadDataSource(data, size);
  bool whole = true;
  std::apply(
      [&](const auto&... s) {
        ((whole = whole && read.data.*(s.count) == (read.data.*(s.ids)).size() &&
                  read.data.*(s.count) == (read.data.*(s.values)).size()),
         ...);
      },
      kSections);
  if (!whole) std::abort();
  const auto bytes = EncodeDataSource(read.data);
  // 256 x 2^k bytes.
  if (bytes.size() < 256 || (bytes.size() & (bytes.size() - 1)) != 0) std::abort();
  const ReadResult again = ReadDataSource(bytes.data(), bytes.size());
  if (again.damaged) std::abort();
  // Compared as bytes: NaN values are equal to themselves there.
  if (EncodeDataSource(again.data) != bytes) std::abort();
  return 0;
}
