/*
 * Chooses which scene to load next and keeps the player's progress as build indices in the
 * preference store. The first scene enters through LoadNextSceneFromFirstScene, a finished level
 * leaves through LoadNextScene, and a restart goes through ReloadScene. CurrentScene may reach the
 * scene count once the last level is done; that is no loadable index, so each of the three paths
 * replaces it before loading.
 */
#include "game/levels/scene_progression.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/levels/first_launch.h"
#include "persistence/pref_keys.h"

namespace Template::Scripts::Levels {

int SceneProgression::CurrentScene() const { return PrefKeys::CurrentScene.Get(); }
void SceneProgression::CurrentScene(int value) { PrefKeys::CurrentScene.Set(value); }
int SceneProgression::TotalFinishedScenes() const { return PrefKeys::TotalFinishedScenes.Get(); }
void SceneProgression::TotalFinishedScenes(int value) { PrefKeys::TotalFinishedScenes.Set(value); }
int SceneProgression::LastLoadedScene() const { return PrefKeys::LastLoadedRandom.Get(); }
void SceneProgression::LastLoadedScene(int value) { PrefKeys::LastLoadedRandom.Set(value); }

void SceneProgression::OnSyncAfterStart() {
  // Levels begin at build index 1, so the first scene reports no level start.
  if (engine::SceneManager::GetActiveScene().buildIndex() <= 0) return;
  // A scene replaced before its first frame (the first launch reloads its
  // level at once) is not a level played: the reloaded one reports.
  if (engine::Engine::Current().sceneLoadRequested() || FirstLaunch::WillReload(engine::SceneManager::GetActiveScene()))
    return;
  if (_analytics) _analytics->LevelStart(TotalFinishedScenes());
  _startLevel = std::chrono::system_clock::now();
}

int SceneProgression::LevelDuration() const {
  // This is wall-clock time, so changes of the game's time scale do not affect it.
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - _startLevel).count());
}

void SceneProgression::LoadNextSceneFromFirstScene() {
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  if (CurrentScene() >= count) CurrentScene(LastLoadedScene() > 0 ? LastLoadedScene() : count - 1);
  if (CurrentScene() <= 0) CurrentScene(1);
  engine::SceneManager::LoadScene(CurrentScene());
}

void SceneProgression::LoadNextScene(bool isFinalRandom) {
  // Reported before the count goes up, so that the finish carries the same number as the level's
  // start.
  if (_analytics) _analytics->LevelFinish(TotalFinishedScenes(), LevelDuration());
  TotalFinishedScenes(TotalFinishedScenes() + 1);
  const int following = engine::SceneManager::GetActiveScene().buildIndex() + 1;
  // Progress is only ever raised here. Finishing scene 3 with CurrentScene at 5 gives a following
  // scene of 4, so 5 stays and is loaded next.
  if (CurrentScene() < following) CurrentScene(following);
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  int next;
  if (CurrentScene() < count) {
    next = CurrentScene();
  } else if (!isFinalRandom) {
    next = count - 1;
  } else if (count == 2) {
    next = 1;
  } else {
    // The first three levels are kept out of the random pick; a build too
    // small to leave any picks among all its levels.
    next = count > 4 ? engine::Random::Range(4, count) : engine::Random::Range(1, count);
    // CurrentScene stays at or above the scene count here, so the pick is stored for ReloadScene
    // and LoadNextSceneFromFirstScene to return to.
    LastLoadedScene(next);
  }
  engine::SceneManager::LoadScene(next);
}

void SceneProgression::ReloadScene() {
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  if (CurrentScene() >= count) CurrentScene(LastLoadedScene() > 0 ? LastLoadedScene() : count - 1);
  if (_analytics) _analytics->Restart(TotalFinishedScenes(), LevelDuration());
  engine::SceneManager::LoadScene(CurrentScene());
}

}  // namespace Template::Scripts::Levels
