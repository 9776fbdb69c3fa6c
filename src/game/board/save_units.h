#pragma once
// Writes and reads the board save: the fighters on the level's spawn points,
// in the order of IDManager.spawnPoints, as JSON under "unitlist".
#include <optional>

#include "game/board/id_manager.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "persistence/units_data_container.h"

class SaveUnits : public Template::Scripts::DI::InjectedMono {
 public:
  // Set in the editor; when not set, the first IDManager of the scene.
  engine::Ref<IDManager> idManager;

  void OnSyncStart() override;
  // Without an IDManager the save is left as it was, with a warning.
  void SavePlayerUnits();
  // None when no board was saved, or when the saved text cannot be read (warned).
  std::optional<UnitsDataContainer> GetPlayersSave();
  void ResetContainer();
  void ResetCitizenData();

  static void Describe(Template::Scripts::DI::Schema<SaveUnits>& s) {
    s.Field("idManager", &SaveUnits::idManager).In(&SaveUnits::_signalBus);
  }

 private:
  void OnSaveData(const ::SaveData&) { SavePlayerUnits(); }
  Template::Scripts::Signal::SignalBus* _signalBus = nullptr;
};
