/*
 * Both lookups turn a one-based level into a list index: level 1 reads entry 0. The result points
 * into the config's own list.
 */
#include "game/board/configs.h"

const UnitCharacteristics* UnitLevelConfig::ForLevel(int level) const {
  if (level < 1 || level > MaximumLevel()) return nullptr;
  return &unitCharacteristics[static_cast<std::size_t>(level - 1)];
}

const SkinsCollection* SkinsConfig::ForLevel(int level) const {
  if (level < 1 || level > static_cast<int>(skins.size())) return nullptr;
  return &skins[static_cast<std::size_t>(level - 1)];
}
