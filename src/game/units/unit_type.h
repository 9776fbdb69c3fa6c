#pragma once
// The two ways the game names a fighter's kind. `UnitType` is the enum set on
// each template and compared by the merge; `characterType` is the separate
// code (1 melee, 2 shooting) of the board save, `OnMerge` and spawning.
#include <cstdint>

enum class UnitType : std::int32_t { Melee = 0, Shooting = 1 };

namespace characterType {
inline constexpr int Melee = 1;
inline constexpr int Shooting = 2;
}  // namespace characterType
