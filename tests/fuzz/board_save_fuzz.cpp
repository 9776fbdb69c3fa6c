// Any text as a board save: the reader never crashes, and a board it accepts
// writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persistence/units_data_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto board = ReadBoardSave(text, &why);
  if (!board) {
    if (why.empty()) std::abort();
    return 0;
  }
  const std::string written = WriteBoardSave(*board);
  const auto again = ReadBoardSave(written);
  if (!again || !(*again == *board)) std::abort();
  if (WriteBoardSave(*again) != written) std::abort();
  return 0;
}
