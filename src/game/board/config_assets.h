#pragma once
// Makes the config records known to the content loader. Header-only so the
// board's library does not depend on the loader; the executable and the tools
// that read content call it.
#include "game/board/configs.h"
#include "engine/assets/value_converter.h"

inline void RegisterBoardConfigs() {
  using engine::assets::RegisterRecord;
  engine::assets::RegisterBuiltinValues();
  RegisterRecord<UnitCharacteristics>("UnitCharacteristics");
  RegisterRecord<SkinsCollection>("SkinsCollection");
  RegisterRecord<UnitLevelConfig>("UnitLevelConfig", true);
  RegisterRecord<ShopConfig>("ShopConfig", true);
  RegisterRecord<SpawnConfig>("SpawnConfig", true);
  RegisterRecord<MergeConfig>("MergeConfig", true);
  RegisterRecord<SkinsConfig>("SkinsConfig", true);
  RegisterRecord<SoundsConfig>("SoundsConfig", true);
}
