#pragma once
// A scene with one overlay canvas (reference 1080x1920 on the default
// 540x960 screen: half a pixel per canvas unit) and helpers to add elements.
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "support/scene_fixture.h"

namespace ui_test {

using namespace engine;

class UiTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([this](Scene&) { canvas = MakeCanvas("Canvas", 0); });
  }

  static GameObject* MakeCanvas(const char* name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return go;
  }

  // A centre-anchored element of `size` canvas units at `pos`.
  template <class G = Image>
  static GameObject* Element(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition(pos);
    if constexpr (!std::is_same_v<G, void>) go->AddComponent<G>();
    return go;
  }

  static GameObject* Top(Vector2 p) { return EventSystem::current().RaycastTop(p); }
  static void Tap(Vector2 p, int id = 0) {
    EventSystem::current().PointerDown(id, p);
    EventSystem::current().PointerUp(id, p);
  }

  GameObject* canvas = nullptr;
  // Screen centre of the default screen.
  static constexpr Vector2 kCentre{270, 480};
};

}  // namespace ui_test
