#pragma once
// One floor of one side: the fighters below it and what stands on the floor
// (citizen, door, window); counts the floor's living fighters in the fight.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class Unit;
class Citizen;
class DoorController;
class WindowController;

class UnitContainer : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<Unit>> units;
  engine::Ref<Citizen> citizen;
  engine::Ref<DoorController> door;
  engine::Ref<WindowController> window;
  int currentUnitCount = 0;
  bool floorHasUnits = false;
  bool floorHasCitizen = false;
  int sectionOfFloor = 0;
  int floorID = 0;
  bool isEnemyContainer = false;

  // Before the first frame: the start routine.
  void Start() override;
  // A player floor whose fighters vanish without a death signal (a fall out
  // of the world) is recounted.
  void Update() override;

  static void Describe(Template::Scripts::DI::Schema<UnitContainer>& s);

 protected:
  void OnStartAttack(const OnStartGame& signal);
  void OnUnitDie(const ::OnUnitDie& signal);
  // Fighters below the container still alive.
  int CountLiving() const;
  engine::Routine StartRoutine();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;

 private:
  bool _fightStarted = false;
};
