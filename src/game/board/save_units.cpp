/*
 * Turns the fighters on the board into stored text and reads that text back. A SaveData signal,
 * such as the one MergeController fires after a drop, runs SavePlayerUnits, which rewrites the
 * whole record from the spawn points.
 */
#include "game/board/save_units.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "persistence/pref_keys.h"

void SaveUnits::OnSyncStart() {
  if (!idManager) idManager = engine::Ref<IDManager>(engine::FindObjectOfType<IDManager>());
  if (_signalBus) _signalBus->Sub(this, &SaveUnits::OnSaveData);
}

void SaveUnits::SavePlayerUnits() {
  // A second try, for a manager that was not found at OnSyncStart or has been destroyed since.
  if (!idManager) idManager = engine::Ref<IDManager>(engine::FindObjectOfType<IDManager>());
  if (!idManager) {
    // Writing an empty board here would erase the player's fighters.
    engine::Log::Warning("SaveUnits: no IDManager in the level; the board save under \"{}\" is left as it was",
                         PrefKeys::UnitList.key);
    return;
  }
  // Each entry is keyed by its point's ID, so the numbering has to be settled before the walk.
  idManager->EnsureNumbered();
  UnitsDataContainer board;
  for (const auto& point : idManager->spawnPoints) {
    if (!point) continue;
    ::Unit* unit = point->Unit();
    if (!unit) continue;  // no fighter, or its object was destroyed
    board.container.push_back({unit->unitLevel, unit->characterType, point->ID});
  }
  PrefKeys::UnitList.Set(WriteBoardSave(board));
}

std::optional<UnitsDataContainer> SaveUnits::GetPlayersSave() {
  const std::string text = PrefKeys::UnitList.Get();
  if (text.empty()) return std::nullopt;
  std::string why;
  auto board = ReadBoardSave(text, &why);
  if (!board)
    engine::Log::Warning("SaveUnits: the board save under \"{}\" cannot be read ({}); treated as no board saved",
                         PrefKeys::UnitList.key, why);
  return board;
}

// Stores a board without fighters and keeps the key, unlike ResetCitizenData, which deletes its
// keys.
void SaveUnits::ResetContainer() { PrefKeys::UnitList.Set(WriteBoardSave(UnitsDataContainer{})); }

void SaveUnits::ResetCitizenData() {
  for (int n = 0; n < PrefKeys::kRescueCleared; ++n) PrefKeys::Rescue(n).Delete();
}
