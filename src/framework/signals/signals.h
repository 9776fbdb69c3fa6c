#pragma once
// The game's signal records. Fields in the order the game's code relies on.
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/signals/signal_bus.h"

using Template::Scripts::Signal::ISignal;

// The fight begins.
struct OnStartGame : ISignal {
  bool IsGameStarted{};
  bool HUDState{};  // always false when fired
};

// The fight is over, won or lost.
struct GameStartedEnd : ISignal {};

// The unit counts of the level have been taken.
struct OnGameStateControllerStart : ISignal {};

// A fighter's health reached zero.
struct OnUnitDie : ISignal {
  bool IsPlayerUnit{};
  bool IsEnemyUnit{};
  int SectorID{};  // section of a dead enemy; 0 for a player fighter
  int FloorID{};
};

// A fighter is to be added to the board: the template to clone.
struct OnBuyUnit : ISignal {
  engine::Ref<engine::GameObject> Unit;
};

// Two fighters were merged into one.
struct OnMerge : ISignal {
  int UnitType{};  // kind code of the merged fighter: 1 melee, 2 shooting
  int UnitLevel{};
};

// The board should be saved.
struct SaveData : ISignal {};

// A door was kicked open.
struct OnOpenDoor : ISignal {
  int DoorSector{};
  int DoorFloor{};
};

// A window has opened.
struct IsWindow : ISignal {
  int WindowID{};  // compared with a fighter's floor number
  int SectorID{};
};

// The fighters move on to the next section.
struct OnFinishClearSection : ISignal {};

// A player fighter reached an unrescued citizen.
struct OnRescue : ISignal {
  int CitizenFloor{};
};

// The citizen should speak.
struct OnShowCitizenDialogue : ISignal {};

// The camera choreography that ends a level.
struct OnMoveCameraOnStart : ISignal {
  bool IsRescueHostage{};  // true: show the hostage; false: reload the level
};

// The fight is frozen for the hostage shot.
struct OnStopPhysics : ISignal {};

// Handled by the floor containers, fired by nobody.
struct OnInstantiateUnit : ISignal {};

namespace Project::Scripts::DragAndDrop {
// Of the drag-and-drop group; distinct from the engine's destruction hook.
// Handled by the floor containers, fired by nobody.
struct OnDestroy : ISignal {};
}  // namespace Project::Scripts::DragAndDrop

// The start menu's tap was confirmed. Handled by nobody.
struct OnStartLevel : ISignal {};
