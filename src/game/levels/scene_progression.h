#pragma once
// Which level comes next, how many were finished, and how long the current
// one took; reports level start, finish and restart to analytics. Progress
// lives only in the preference store, read and written on every access.
#include <chrono>

#include "analytics/analytics_handler.h"
#include "framework/injection/injected_mono.h"

namespace Template::Scripts::Levels {

class SceneProgression : public DI::InjectedMono {
 public:
  static void Describe(DI::Schema<SceneProgression>& s) { s.In(&SceneProgression::_analytics); }

  int CurrentScene() const;
  void CurrentScene(int value);
  int TotalFinishedScenes() const;
  void TotalFinishedScenes(int value);
  int LastLoadedScene() const;
  void LastLoadedScene(int value);

  void OnSyncAfterStart() override;
  void LoadNextSceneFromFirstScene();
  void LoadNextScene(bool isFinalRandom);
  void ReloadScene();
  // Whole seconds since the level scene started, truncated.
  int LevelDuration() const;

 private:
  engine::Ref<Analytics::AnalyticsHandler> _analytics;
  std::chrono::system_clock::time_point _startLevel{};
};

}  // namespace Template::Scripts::Levels
