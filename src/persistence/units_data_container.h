#pragma once
// The board save: the player's fighters with kind, level and spawn point,
// kept as compact JSON under "unitlist".
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/platform/json_record.h"

struct PlayerUnit {
  int level = 0;
  int type = 0;  // characterType: 1 melee, 2 shooting
  int spawnId = 0;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("level", &PlayerUnit::level), Field("type", &PlayerUnit::type),
                           Field("spawnId", &PlayerUnit::spawnId));
  }
  bool operator==(const PlayerUnit&) const = default;
};

struct UnitsDataContainer {
  std::vector<PlayerUnit> container;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("container", &UnitsDataContainer::container));
  }
  bool operator==(const UnitsDataContainer&) const = default;
};

// {"container":[{"level":1,"type":1,"spawnId":2}]}
std::string WriteBoardSave(const UnitsDataContainer& board);
// The board read from a save text; none with the reason when the text is not
// JSON or not shaped as a board. Unexpected members are ignored and missing
// ones keep their defaults.
std::optional<UnitsDataContainer> ReadBoardSave(std::string_view text, std::string* error = nullptr);
