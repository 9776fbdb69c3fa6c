#pragma once
// The first two levels' tutorials: an animated hand shows the first purchase
// and the merge drag while the buttons are locked; progress is saved so a
// finished step never shows again.
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class Button;
}  // namespace engine
class MergeControllerTutorial;
class UnitSpawnController;
class MoneySystem;
class GameplayUIController;

// The sweep between two local positions of the hand, for as long as it runs.
engine::Routine MoveTutorialHand(engine::Ref<engine::RectTransform> hand, engine::Vector3 from, engine::Vector3 to);

class TutorialFirstLevel : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::Button> meleeButton;
  engine::Ref<engine::Button> shootingButton;
  engine::Ref<engine::Button> attackButton;
  engine::Ref<engine::Button> attackButtonBackground;
  engine::Ref<engine::RectTransform> tutorialHandView;
  int tutorialStateFirstLevel = 0;  // the saved state, kept in step with it
  // Where the hand points at the melee buy button; the sweep's two ends.
  // Local positions in the hand's parent, for the level's layout.
  engine::Vector3 _buyPosition{-21, -1010, 0};
  engine::Vector3 _startPosition{161, -158, 0};
  engine::Vector3 _transformPosition{-34, -158, 0};

  void OnSyncStart() override;
  engine::Routine OnSyncLastCallRoutine() override;
  void ButtonsInteractState(bool state);
  bool canActivate() const { return _canActivate; }

  static void Describe(Template::Scripts::DI::Schema<TutorialFirstLevel>& s);

 private:
  void OnStartGame(const ::OnStartGame& data);
  void OnBuyUnit(const ::OnBuyUnit& data);
  void OnMerge(const ::OnMerge& data);
  void ShowHand(bool on);
  void StartSweep();

  engine::Ref<MoneySystem> _moneySystem;
  engine::Ref<MergeControllerTutorial> _mergeControllerTutorial;
  bool _canActivate = false;
  bool _stepReported = false;
  engine::Coroutine _sweep;
};

class TutorialSecondLevel : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::RectTransform> tutorialHandView;
  engine::Ref<engine::Button> meleeButton;
  engine::Ref<engine::Button> shooterButton;
  engine::Ref<engine::Button> attackButton;
  engine::Ref<engine::Button> attackButtonBackground;
  int _tutorialStateSecondLevel = 0;
  engine::Vector3 _startPosition{161, -158, 0};
  engine::Vector3 _transformPosition{-34, -158, 0};

  void OnSyncStart() override;
  engine::Routine OnSyncLastCallRoutine() override;
  // Watches for a board that can no longer be taught: no pair to merge and
  // no way to buy one (no free point, or money below both prices).
  void Update() override;
  void ButtonsInteractState(bool state);

  static void Describe(Template::Scripts::DI::Schema<TutorialSecondLevel>& s);

 private:
  void OnMerge(const ::OnMerge& data);
  // Two fighters on the board could merge.
  bool BoardHasPair() const;
  // Neither a merge nor a purchase can be made: the fight is all that is left.
  bool LockedOut() const;

  engine::Ref<MergeControllerTutorial> _mergeControllerTutorial;
  engine::Ref<UnitSpawnController> _unitSpawnController;
  engine::Ref<MoneySystem> _moneySystem;
  engine::Ref<GameplayUIController> _shop;
  engine::Coroutine _sweep;
  bool _watching = false;  // the tutorial is on and its buttons still locked
};

// A cursor hand that follows the pointer, for demonstrations.
class TutorialHand : public engine::MonoBehaviour {
 public:
  bool handEnabled = false;
  engine::Ref<engine::RectTransform> view;
  engine::Vector3 offset{0, 0, 0};
  float scalePower = 1;
  float scaleTime = 1;

  void Awake() override;
  void Update() override;

  static void Describe(engine::Schema<TutorialHand>& s) {
    s.Field("handEnabled", &TutorialHand::handEnabled)
        .Field("view", &TutorialHand::view)
        .Field("offset", &TutorialHand::offset)
        .Field("scalePower", &TutorialHand::scalePower)
        .Field("scaleTime", &TutorialHand::scaleTime);
  }
};

// Parts of the tutorial's art; they carry no behaviour.
class ClickTutoralUi : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::RectTransform> _view;
  engine::Ref<engine::Animator> _animator1;

  static void Describe(engine::Schema<ClickTutoralUi>& s) {
    s.Field("_view", &ClickTutoralUi::_view).Field("_animator1", &ClickTutoralUi::_animator1);
  }
};

class ClickerHandHUD : public engine::MonoBehaviour {};
