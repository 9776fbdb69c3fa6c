/*
 * Builds a strip of four buttons in code and wires them to the two tool components on the same
 * object. AddTo creates that object, and OnSyncStart later fetches the tools and lays out the
 * canvas. A press then runs through a stored member pointer to a small handler, which does nothing
 * if its tool is absent.
 */
#include "game/levels/debug_panel.h"

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/levels/cheats.h"
#include "game/levels/time_scaler.h"

engine::GameObject* DebugPanel::AddTo(engine::Scene& scene) {
  engine::GameObject* go = scene.CreateGameObject("Debug Tools");
  // Both tools must sit on the panel's own object, because OnSyncStart looks for them there with
  // GetComponent.
  go->AddComponent<Cheats>();
  go->AddComponent<TimeScaler>();
  go->AddComponent<DebugPanel>();
  return go;
}

void DebugPanel::OnSyncStart() {
  _cheats = engine::Ref<Cheats>(GetComponent<Cheats>());
  _timeScaler = engine::Ref<TimeScaler>(GetComponent<TimeScaler>());
  engine::GameObject* canvas = engine::GameObject::Create("Debug Canvas");
  canvas->transform().SetParent(&transform(), false);
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  AddButton(canvas, 0, "+100", &DebugPanel::AddMoney100);
  AddButton(canvas, 1, "+1000", &DebugPanel::AddMoney1000);
  AddButton(canvas, 2, "x0.25", &DebugPanel::QuarterSpeed);
  AddButton(canvas, 3, "x1", &DebugPanel::FullSpeed);
}

void DebugPanel::AddButton(engine::GameObject* canvas, int index, const char* label, void (DebugPanel::*press)()) {
  engine::GameObject* go = engine::GameObject::Create(label);
  go->transform().SetParent(&canvas->transform(), false);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->anchorMin = rt->anchorMax = engine::Vector2(0, 1);
  rt->pivot = engine::Vector2(0, 1);
  rt->sizeDelta = engine::Vector2(150, 64);
  // Buttons are 150 wide on a 162 pitch, leaving a gap of 12: indexes 0 to 3 start at x = 12, 174,
  // 336 and 498.
  rt->anchoredPosition(engine::Vector2(12 + 162.0f * index, -320));  // below the restart button and the progress bar
  auto* image = go->AddComponent<engine::Image>();
  image->color = engine::Color(0.85f, 0.15f, 0.55f, 0.85f);  // loud on purpose: not part of the game
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = engine::Ref<engine::Graphic>(image);
  engine::Ref<DebugPanel> self(this);
  button->onClick.AddListener(engine::Action<>(this, [self, press] {
    // Tested at each press, not when the button is built.
    if (self) (self.get()->*press)();
  }));
  engine::GameObject* textGo = engine::GameObject::Create("Label");
  textGo->transform().SetParent(&go->transform(), false);
  auto* trt = textGo->AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with a zero sizeDelta stretch the label over the whole button, so
  // centred text follows its size.
  trt->anchorMin = engine::Vector2(0, 0);
  trt->anchorMax = engine::Vector2(1, 1);
  trt->sizeDelta = engine::Vector2(0, 0);
  auto* text = textGo->AddComponent<engine::Text>();
  text->text = label;
  text->fontSize = 32;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->color = engine::Color(1, 1, 1, 1);
  text->raycastTarget = false;
}

void DebugPanel::AddMoney100() {
  if (_cheats) _cheats->Add100Money();
}
void DebugPanel::AddMoney1000() {
  if (_cheats) _cheats->Add1000Money();
}
void DebugPanel::SetSpeed(float scale) {
  if (!_timeScaler) return;
  // The value goes in first: the callback takes no argument and acts on the stored field.
  _timeScaler->timeScale = scale;
  _timeScaler->OnValueChangedCallback();
}
void DebugPanel::QuarterSpeed() { SetSpeed(0.25f); }
void DebugPanel::FullSpeed() { SetSpeed(1); }

void DebugPanel::Describe(Template::Scripts::DI::Schema<DebugPanel>&) {}
