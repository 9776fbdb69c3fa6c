/*
 * Uses a stored key to reload the current scene a single time; WillReload gives a true answer only
 * before Awake has run, since Awake sets that key.
 */
#include "game/levels/first_launch.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/player_prefs.h"

bool FirstLaunch::WillReload(const engine::Scene& scene) {
  return scene.FindObjectOfType<FirstLaunch>() != nullptr && engine::PlayerPrefs::GetInt(kKey, 0) == 0;
}

void FirstLaunch::Awake() {
  _firstLaunchState = engine::PlayerPrefs::GetInt(kKey, 0);
  if (_firstLaunchState != 0) return;
  _firstLaunchState = 1;
  // Written before the load: the reloaded scene runs Awake again, and without the stored 1 it
  // would reload without end.
  engine::PlayerPrefs::SetInt(kKey, 1);
  engine::SceneManager::LoadScene(gameObject().scene().buildIndex());
}
