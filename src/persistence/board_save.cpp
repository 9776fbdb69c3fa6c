/*
 * Turns the board's container into JSON text and back; text that cannot be read gives no board.
 */
#include "persistence/units_data_container.h"

std::string WriteBoardSave(const UnitsDataContainer& board) { return engine::json::ToJson(board); }

std::optional<UnitsDataContainer> ReadBoardSave(std::string_view text, std::string* error) {
  return engine::json::FromJson<UnitsDataContainer>(text, error);
}
