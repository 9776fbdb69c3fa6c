/*
 * Turns one UiProgressData into a shown or hidden panel, a bar width and two level numbers,
 * handing it from UiProgressView on to UiProgressViewBar.
 */
#include "game/hud/ui_progress_view.h"

#include <algorithm>
#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

void UiProgressViewBar::Awake() {
  // Has to run before the first UpdateData, which resizes the same bar: a width read later would
  // take the shortened bar for the full one.
  if (_bar) _totalBarLength = _bar->rect().width;
}

void UiProgressViewBar::UpdateData(const UiProgressData& data) {
  // With a full length of 400, progress 0.25 gives 100, and 1.3 is clamped to 1 and gives 400.
  if (_bar) _bar->SetSizeWithCurrentAnchors(true, _totalBarLength * std::clamp(data.ProgressProc, 0.0f, 1.0f));
  if (_currentLevelText) _currentLevelText->text = std::to_string(data.CurrentLevel);
  if (_nextLevelText) _nextLevelText->text = std::to_string(data.NextLevel);
}

void UiProgressViewBar::Describe(engine::Schema<UiProgressViewBar>& s) {
  s.Field("_currentLevelText", &UiProgressViewBar::_currentLevelText)
      .Field("_nextLevelText", &UiProgressViewBar::_nextLevelText)
      .Field("_bar", &UiProgressViewBar::_bar);
}

void UiProgressView::SignalOnEvent(const UiProgressData& data) {
  if (_panel) _panel->SetActive(data.IsActiveView);
  // Runs for a hidden panel too, so the bar and numbers follow the data either way.
  if (_viewBar) _viewBar->UpdateData(data);
}

void UiProgressView::Describe(engine::Schema<UiProgressView>& s) {
  s.Field("_panel", &UiProgressView::_panel).Field("_viewBar", &UiProgressView::_viewBar);
}
