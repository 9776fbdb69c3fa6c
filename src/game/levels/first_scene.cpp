/*
 * Runs the start-up as a coroutine from Start, with the set-up spread over two frame waits.
 */
#include "game/levels/first_scene.h"

#include "analytics/analytics_clients.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/render_settings.h"

namespace Template::Scripts::Levels {

void FirstScene::Start() { StartCoroutine(StartUp()); }

void FirstScene::Init() { Analytics::ProgressionClient::Initialize(); }

engine::Routine FirstScene::StartUp() {
  co_await engine::NextFrame{};
  engine::Screen::sleepTimeout(engine::Screen::kNeverSleep);
  Init();
  engine::QualitySettings::shadows(engine::ShadowQuality::All);
  co_await engine::NextFrame{};
  engine::Application::targetFrameRate(60);
  // Comes last so that the settings and analytics are in place before a level loads; without a
  // SceneProgression the game stays in this scene.
  if (_sceneProgression) _sceneProgression->LoadNextSceneFromFirstScene();
}

}  // namespace Template::Scripts::Levels
