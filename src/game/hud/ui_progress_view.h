/*
 * Declares the data of one progress update and the two components that show it. UiProgressView
 * takes the data and switches the panel, then UiProgressViewBar draws the bar and the level
 * numbers. Each reference may be left empty; the part it stands for is then skipped.
 */
#pragma once
// A two-level progress view: a bar from the current level to the next.
#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
class RectTransform;
}  // namespace engine

struct UiProgressData {
  bool IsActiveView = false;
  float ProgressProc = 0;  // 0..1
  int CurrentLevel = 0;
  int NextLevel = 0;
};

class UiProgressViewBar : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Text> _currentLevelText;
  engine::Ref<engine::Text> _nextLevelText;
  engine::Ref<engine::RectTransform> _bar;
  // Width of _bar at full progress, set in Awake; while it is still 0, an update shrinks the bar
  // to nothing.
  float _totalBarLength = 0;

  void Awake() override;
  void UpdateData(const UiProgressData& data);

  static void Describe(engine::Schema<UiProgressViewBar>& s);
};

class UiProgressView : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<UiProgressViewBar> _viewBar;

  void SignalOnEvent(const UiProgressData& data);

  static void Describe(engine::Schema<UiProgressView>& s);
};
