/*
 * Shows the start menu and turns the first tap into the level start. Update watches for a release
 * and calls OnClick, which is also bound by name and can be called directly. OnClick runs the
 * Squash animation and hands it a callback that fires the start signal and then hides the menu.
 */
#include "game/levels/start_menu.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"

void StartMenu::Start() { StartCoroutine(ShowView()); }

engine::Routine StartMenu::ShowView() {
  co_await engine::NextFrame{};
  if (_view) _view->SetActive(true);
}

void StartMenu::Update() {
  const bool released = engine::Input::GetMouseButtonUp(0) ||
                        (engine::Input::touchCount() > 0 &&
                         engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended);
  // With IsTap off, releases are ignored and only a direct call of OnClick starts the level.
  if (IsTap && released) OnClick();
}

void StartMenu::OnClick() {
  if (_clicked) return;  // one start per menu, however fast the taps come
  _clicked = true;
  engine::Ref<StartMenu> self(this);
  StartCoroutine(Squash([self] {
    // The callback can run many frames after the tap, when the menu may already be gone.
    if (!self) return;
    if (self->_signalBus) self->_signalBus->Fire(OnStartLevel{});
    if (self->_view) self->_view->SetActive(false);
    self->gameObject().SetActive(false);
  }));
}

// Presses the object down and lets it spring back, on real time so a paused
// game still starts; the menu starts when it is done.
engine::Routine StartMenu::Squash(std::function<void()> done) {
  if (_squashObject && squashTime > 0) {
    engine::Transform& t = _squashObject->transform();
    const engine::Vector3 rest = t.localScale();
    float elapsed = 0;
    while (elapsed < squashTime && _squashObject) {
      co_await engine::NextFrame{};
      elapsed += engine::Time::unscaledDeltaTime();
      const float k = std::fmin(elapsed / squashTime, 1.0f);
      // Half a sine wave: halfway through, the height is 0.85 and the width 1.15 of the rest
      // scale, and both return to 1 at the end.
      const float squash = 1 - 0.15f * std::sin(k * 3.14159265f);
      if (_squashObject) _squashObject->transform().localScale(engine::Vector3(rest.x * (2 - squash), rest.y * squash, rest.z));
    }
    // Restores the exact scale, since the sine of a rounded pi is not quite zero.
    if (_squashObject) _squashObject->transform().localScale(rest);
  }
  done();
}

void StartMenu::Describe(Template::Scripts::DI::Schema<StartMenu>& s) {
  s.Field("_view", &StartMenu::_view)
      .Field("IsTap", &StartMenu::IsTap)
      .Field("_squashObject", &StartMenu::_squashObject)
      .Field("squashTime", &StartMenu::squashTime)
      .In(&StartMenu::_signalBus)
      .Method("OnClick", &StartMenu::OnClick);
}
