// A full-screen interface of N elements (panels of buttons with labels, as a
// shop or settings screen has), hit-tested per pointer event.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

// N elements: one panel per 10, each holding a button image and its label.
void BuildScreen(Scene&, int n) {
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  // At least one panel, so an n below 10 still builds something: n = 5 gives one panel and four
  // children.
  const int panels = std::max(1, n / 10);
  // The smallest square grid that holds all panels. For n = 200 there are 20 panels, the root is
  // 4.47 and cols is 5, which fills four of the five rows.
  const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(panels))));
  int made = 0;
  // made counts panels and children alike, and both loops stop once it reaches n. The sizes
  // registered below are multiples of ten, so each yields exactly n elements.
  for (int p = 0; p < panels && made < n; ++p) {
    GameObject* panel = GameObject::Create("Panel");
    panel->transform().SetParent(&root->transform(), false);
    auto* prt = panel->AddComponent<RectTransform>();
    const int cx = p % cols, cy = p / cols;
    // Anchors are fractions of the parent. With 5 columns, panel 7 has cx 2 and cy 1 and spans 0.4
    // to 0.6 across and 0.2 to 0.4 up.
    prt->anchorMin = {static_cast<float>(cx) / cols, static_cast<float>(cy) / cols};
    prt->anchorMax = {static_cast<float>(cx + 1) / cols, static_cast<float>(cy + 1) / cols};
    prt->sizeDelta = {0, 0};
    panel->AddComponent<Image>();
    ++made;
    for (int k = 0; k < 9 && made < n; ++k, ++made) {
      GameObject* e = GameObject::Create(k % 2 ? "Label" : "Button");
      e->transform().SetParent(&panel->transform(), false);
      auto* rt = e->AddComponent<RectTransform>();
      // Nine slots, each 0.1 wide, lie edge to edge without overlapping: k = 0 spans 0.05 to 0.15
      // and k = 8 spans 0.85 to 0.95.
      rt->anchorMin = {0.1f * static_cast<float>(k + 1) - 0.05f, 0.2f};
      rt->anchorMax = {0.1f * static_cast<float>(k + 1) + 0.05f, 0.8f};
      rt->sizeDelta = {0, 0};
      // Odd k makes a label and even k a button, so a full panel holds five buttons and four
      // labels.
      if (k % 2) {
        e->AddComponent<Text>()->text = "LEVEL 12";
      } else {
        e->AddComponent<Image>();
        e->AddComponent<Button>();
      }
    }
  }
}

void BM_UiHitTest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine e;
  e.SetBuildList({{"Bench", [n](Scene& s) { BuildScreen(s, n); }}});
  e.LoadSceneNow(0);
  EventSystem& events = EventSystem::current();
  std::vector<RaycastResult> results;
  const Vector2 screen = Canvas::screenSize();
  int i = 0;
  for (auto _ : state) {
    // Walk the pointer over the whole screen.
    const Vector2 p{std::fmod(37.0f * static_cast<float>(i), screen.x), std::fmod(53.0f * static_cast<float>(i), screen.y)};
    ++i;
    events.RaycastAll(p, results);
    // Keeps the compiler from discarding the hit list, which nothing else reads.
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Hands n to the Complexity fit requested at registration, which fits the times of the four
  // sizes to a straight line.
  state.SetComplexityN(n);
}

// A tap: press and release, each one ray cast, dispatched to the button.
void BM_UiTap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine e;
  e.SetBuildList({{"Bench", [n](Scene& s) { BuildScreen(s, n); }}});
  e.LoadSceneNow(0);
  EventSystem& events = EventSystem::current();
  const Vector2 screen = Canvas::screenSize();
  int i = 0;
  for (auto _ : state) {
    // Steps of 37 and 53 wrap at the screen edges, so taps spread over buttons, labels and gaps
    // instead of repeating one spot.
    const Vector2 p{std::fmod(37.0f * static_cast<float>(i), screen.x), std::fmod(53.0f * static_cast<float>(i), screen.y)};
    ++i;
    // Press and release share pointer 0 and the same point, so no press is carried into the next
    // iteration.
    events.PointerDown(0, p);
    events.PointerUp(0, p);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_UiHitTest)->Arg(50)->Arg(200)->Arg(400)->Arg(800)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiTap)->Arg(50)->Arg(200)->Arg(400)->Arg(800)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
