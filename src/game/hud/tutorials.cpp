/*
 * Guides the player through buying and merging fighters by locking buttons and sweeping a hand
 * between two points, and separately moves a hand that follows the pointer. The first level steps
 * through a saved state, 0 for buying, 1 for merging and 2 for done, so a reload resumes at the
 * right step. The second level saves only whether its merge was made, and watches the board so
 * that locked buttons cannot leave the player stuck. Both react to game signals, and both run the
 * hand through the same endless coroutine, which they must stop themselves.
 */
#include "game/hud/tutorials.h"

#include "analytics/analytics_clients.h"
#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/board/gameplay_ui_controller.h"
#include "game/board/merge_controller.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "game/units/unit.h"
#include "game/hud/money_system.h"
#include "persistence/pref_keys.h"

// Loops until the hand is destroyed or the owner stops the coroutine. Each leg moves for 1 second
// and rests for 0.2, so a round trip takes 2.4 seconds.
engine::Routine MoveTutorialHand(engine::Ref<engine::RectTransform> hand, engine::Vector3 from, engine::Vector3 to) {
  while (hand) {
    // Starts from wherever the hand is, so callers place it at `from` beforehand.
    engine::Tweens::LocalMove(hand->transform(), to, 1);
    co_await engine::WaitForSeconds(1.2f);
    // The hand can be destroyed during the wait, so it is tested again before use.
    if (!hand) co_return;
    engine::Tweens::LocalMove(hand->transform(), from, 1);
    co_await engine::WaitForSeconds(1.2f);
  }
}

namespace {
// Null entries are skipped, so a level may leave out a button. Only the component is switched; the
// object stays visible.
void SetButtons(std::initializer_list<engine::Button*> buttons, bool state) {
  for (engine::Button* b : buttons)
    if (b) b->enabled(state);
}
void PopHand(engine::RectTransform& hand) {
  // Grows from the current scale, so the pop is visible only if the hand was shrunk first, as the
  // first level does at its start.
  engine::Tweens::Scale(hand.transform(), 1.0f, 1).SetEase(engine::Ease::OutBounce);
}
}  // namespace

// ---- first level

void TutorialFirstLevel::ButtonsInteractState(bool state) {
  SetButtons({meleeButton.get(), shootingButton.get(), attackButton.get(), attackButtonBackground.get()}, state);
}

void TutorialFirstLevel::ShowHand(bool on) {
  if (tutorialHandView) tutorialHandView->gameObject().SetActive(on);
}

void TutorialFirstLevel::StartSweep() {
  if (!tutorialHandView) return;
  // Without this a second loop would pull the same hand against the first.
  if (_sweep) StopCoroutine(_sweep);
  tutorialHandView->transform().localPosition(_startPosition);
  tutorialHandView->transform().localRotation(engine::Quaternion(1, 0, 0, 0));
  _sweep = StartCoroutine(MoveTutorialHand(tutorialHandView, _startPosition, _transformPosition));
}

void TutorialFirstLevel::OnSyncStart() {
  // Read once at the start; from then on OnBuyUnit and OnMerge update this copy and the save
  // together.
  tutorialStateFirstLevel = PrefKeys::TutorialFirstLevel.Get();
  if (tutorialHandView) tutorialHandView->transform().localScale(engine::Vector3(0));
  const int money = _moneySystem ? _moneySystem->PlayerMoney() : 0;
  switch (tutorialStateFirstLevel) {
    case 0:
      // With money in hand, only the melee button stays usable and the hand points at the buy
      // position. With none, both buy buttons are hidden.
      if (money != 0) {
        SetButtons({shootingButton.get(), attackButton.get(), attackButtonBackground.get()}, false);
        if (tutorialHandView) {
          ShowHand(true);
          tutorialHandView->transform().localPosition(_buyPosition);
          PopHand(*tutorialHandView);
        }
      } else {
        if (tutorialHandView) PopHand(*tutorialHandView);
        ShowHand(true);
        if (meleeButton) meleeButton->gameObject().SetActive(false);
        if (shootingButton) shootingButton->gameObject().SetActive(false);
      }
      break;
    case 1:
      // A fighter was bought earlier but not merged, so the level opens with the buttons locked
      // and the merge sweep running.
      ButtonsInteractState(false);
      if (_mergeControllerTutorial) _mergeControllerTutorial->isTutorialDisabled = true;
      ShowHand(true);
      if (tutorialHandView) PopHand(*tutorialHandView);
      StartSweep();
      break;
    default:
      ShowHand(false);
      ButtonsInteractState(true);
      break;
  }
}

engine::Routine TutorialFirstLevel::OnSyncLastCallRoutine() {
  // Fighters the level places at load announce themselves as bought: not the player's purchase.
  co_await engine::WaitForSeconds(0.2f);
  // OnBuyUnit ignores purchases until this is set.
  _canActivate = true;
}

void TutorialFirstLevel::OnBuyUnit(const ::OnBuyUnit&) {
  if (!_canActivate || tutorialStateFirstLevel != 0) return;
  // Kept in step with the save: a purchase after the merge must not take the
  // tutorial back to its merge step.
  tutorialStateFirstLevel = 1;
  // Saved at the purchase, so leaving before the merge brings the player back to the merge step.
  PrefKeys::TutorialFirstLevel.Set(1);
  ButtonsInteractState(false);
  StartSweep();
  if (_mergeControllerTutorial) _mergeControllerTutorial->isTutorialDisabled = true;
}

void TutorialFirstLevel::OnMerge(const ::OnMerge&) {
  ButtonsInteractState(true);
  // _sweep is empty when the player merges without having reached the sweep, hence the test.
  if (_sweep) StopCoroutine(_sweep);
  ShowHand(false);
  // The step is done once: later merges of the level do not report it again.
  const bool first = PrefKeys::TutorialFirstLevel.Get() != 2 && !_stepReported;
  // Must follow the computation of `first`, which reads the old stored value; with 2 already
  // written it would be false every time.
  tutorialStateFirstLevel = 2;
  PrefKeys::TutorialFirstLevel.Set(2);
  if (first) {
    _stepReported = true;
    Template::Scripts::Analytics::PublisherFacade::TutorialStepCompleted();
  }
}

void TutorialFirstLevel::OnStartGame(const ::OnStartGame&) {
  // The saved state is left alone, so a fight started in the middle of the tutorial does not count
  // as finishing it.
  if (_sweep) StopCoroutine(_sweep);
  ShowHand(false);
}

void TutorialFirstLevel::Describe(Template::Scripts::DI::Schema<TutorialFirstLevel>& s) {
  s.Field("meleeButton", &TutorialFirstLevel::meleeButton)
      .Field("shootingButton", &TutorialFirstLevel::shootingButton)
      .Field("attackButton", &TutorialFirstLevel::attackButton)
      .Field("attackButtonBackground", &TutorialFirstLevel::attackButtonBackground)
      .Field("tutorialHandView", &TutorialFirstLevel::tutorialHandView)
      .Field("_buyPosition", &TutorialFirstLevel::_buyPosition)
      .Field("_startPosition", &TutorialFirstLevel::_startPosition)
      .Field("_transformPosition", &TutorialFirstLevel::_transformPosition)
      .In(&TutorialFirstLevel::_moneySystem)
      .Find(&TutorialFirstLevel::_mergeControllerTutorial)
      .Sub<&TutorialFirstLevel::OnStartGame>()
      .Sub<&TutorialFirstLevel::OnBuyUnit>()
      .Sub<&TutorialFirstLevel::OnMerge>();
}

// ---- second level

void TutorialSecondLevel::ButtonsInteractState(bool state) {
  SetButtons({meleeButton.get(), shooterButton.get(), attackButton.get(), attackButtonBackground.get()}, state);
}

void TutorialSecondLevel::OnSyncStart() {
  // Any value other than 0 means the merge was made: everything is unlocked and no hand is shown.
  _tutorialStateSecondLevel = PrefKeys::TutorialSecondLevel.Get();
  if (_tutorialStateSecondLevel != 0) {
    ButtonsInteractState(true);
    if (_mergeControllerTutorial) _mergeControllerTutorial->isTutorialDisabled = true;
    if (tutorialHandView) tutorialHandView->gameObject().SetActive(false);
    return;
  }
  // All four buttons stay locked until a merge, unless the board check after the first frame finds
  // no pair.
  ButtonsInteractState(false);
  if (tutorialHandView) {
    tutorialHandView->gameObject().SetActive(true);
    tutorialHandView->transform().localPosition(_startPosition);
    _sweep = StartCoroutine(MoveTutorialHand(tutorialHandView, _startPosition, _transformPosition));
  }
}

bool TutorialSecondLevel::BoardHasPair() const {
  // Without a board to inspect, a pair is assumed, which keeps both the unlocking and the watching
  // off.
  if (!_unitSpawnController) return true;
  std::vector<::Unit*> units;
  for (const auto& p : _unitSpawnController->spawnPoints())
    if (p && p->Unit()) units.push_back(p->Unit());
  // Compares each two fighters once. With levels 1, 2, 1 of one type, the first and third match.
  // Testing CanUpgrade on one is enough, as both share type and level; a pair at the top level
  // does not count.
  for (std::size_t i = 0; i < units.size(); ++i)
    for (std::size_t j = i + 1; j < units.size(); ++j)
      if (units[i]->unitType == units[j]->unitType && units[i]->unitLevel == units[j]->unitLevel &&
          units[i]->CanUpgrade())
        return true;
  return false;
}

// True when no merge is possible now and no purchase could lead to one: either the board is full
// or the money does not cover the cheaper fighter.
bool TutorialSecondLevel::LockedOut() const {
  if (BoardHasPair()) return false;
  bool free = false;
  if (_unitSpawnController)
    for (const auto& p : _unitSpawnController->spawnPoints())
      if (p && !p->Unit()) free = true;
  if (!free) return true;
  // Without prices or a purse nothing can be concluded, so the player is not reported as stuck.
  if (!_moneySystem || !_shop) return false;
  // With rounded prices of 30 and 50, a player holding 20 is locked out, while one holding exactly
  // 30 can still buy.
  const int cheapest = std::min(GameplayUIController::RoundedPrice(_shop->meleePrice()),
                                GameplayUIController::RoundedPrice(_shop->shootingPrice()));
  return _moneySystem->PlayerMoney() < cheapest;
}

engine::Routine TutorialSecondLevel::OnSyncLastCallRoutine() {
  co_await engine::NextFrame();  // the board is rebuilt by now
  // A board with no two fighters to merge would leave the player locked out
  // for good: the buy buttons stay usable until a pair can be made.
  if (_tutorialStateSecondLevel == 0 && !BoardHasPair()) {
    // The attack button stays locked, so buying towards a pair is the only way on.
    for (engine::Button* b : {meleeButton.get(), shooterButton.get()})
      if (b) b->enabled(true);
    _watching = true;
    // Checks at once, so a board that is already stuck is unlocked without waiting for the next
    // frame.
    Update();
  }
}

void TutorialSecondLevel::Update() {
  if (!_watching) return;
  // OnMerge stores this value and unlocks the buttons itself, so there is nothing left to watch.
  if (PrefKeys::TutorialSecondLevel.Get() != 0) {
    _watching = false;
    return;
  }
  // Gives up the lock, attack button included. The save stays at 0, so the tutorial starts again
  // on the next load.
  if (LockedOut()) {
    _watching = false;
    ButtonsInteractState(true);
  }
}

void TutorialSecondLevel::OnMerge(const ::OnMerge&) {
  ButtonsInteractState(true);
  if (_mergeControllerTutorial) _mergeControllerTutorial->isTutorialDisabled = true;
  // Runs on every merge, but repeated ones store the same value.
  PrefKeys::TutorialSecondLevel.Set(1);
  if (_sweep) StopCoroutine(_sweep);
  if (tutorialHandView) {
    // Stopping the coroutine ends only the loop; a move already under way has to be killed
    // separately.
    engine::Tweens::Kill(tutorialHandView->transform());
    tutorialHandView->gameObject().SetActive(false);
  }
}

void TutorialSecondLevel::Describe(Template::Scripts::DI::Schema<TutorialSecondLevel>& s) {
  s.Field("tutorialHandView", &TutorialSecondLevel::tutorialHandView)
      .Field("meleeButton", &TutorialSecondLevel::meleeButton)
      .Field("shooterButton", &TutorialSecondLevel::shooterButton)
      .Field("attackButton", &TutorialSecondLevel::attackButton)
      .Field("attackButtonBackground", &TutorialSecondLevel::attackButtonBackground)
      .Field("_startPosition", &TutorialSecondLevel::_startPosition)
      .Field("_transformPosition", &TutorialSecondLevel::_transformPosition)
      .Find(&TutorialSecondLevel::_mergeControllerTutorial)
      .Find(&TutorialSecondLevel::_unitSpawnController)
      .Find(&TutorialSecondLevel::_moneySystem)
      .Find(&TutorialSecondLevel::_shop)
      .Sub<&TutorialSecondLevel::OnMerge>();
}

// ---- cursor hand

void TutorialHand::Awake() {
  // When disabled, the view, this component and its own object are all switched off, so Update
  // does not run.
  if (handEnabled) {
    if (view) view->gameObject().SetActive(true);
    return;
  }
  if (view) view->gameObject().SetActive(false);
  enabled(false);
  gameObject().SetActive(false);
}

void TutorialHand::Update() {
  if (!view) return;
  const glm::vec3 pointer = engine::Input::mousePosition();
  // Starts as the raw pointer position, which is used as it stands when the view has no parent
  // with a rectangle.
  engine::Vector2 local{pointer.x, pointer.y};
  if (auto* parent = view->transform().parent())
    if (auto* rect = parent->gameObject().GetComponent<engine::RectTransform>())
      rect->ScreenToLocal(engine::Vector2(pointer.x, pointer.y), local);
  // Pointer and offset are added in the parent's space; the depth comes from the offset alone.
  view->transform().localPosition(engine::Vector3(local.x, local.y, 0) + offset);
  // A press scales the hand to scalePower and the release brings it back to 1, each over
  // scaleTime.
  if (engine::Input::GetMouseButtonDown(0))
    engine::Tweens::Scale(view->transform(), scalePower, scaleTime);
  else if (engine::Input::GetMouseButtonUp(0))
    engine::Tweens::Scale(view->transform(), 1.0f, scaleTime);
}
