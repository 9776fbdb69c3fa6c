// Loading the level scene from content, cloning its building, and a headless
// frame of the static level.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/register_types.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/camera/register_types.h"
#include "engine/ui/register_types.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/injection/camera_handler.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"

namespace {
namespace fs = std::filesystem;

fs::path ContentFolder() { return BREACHLINE_CONTENT_DIR; }

const engine::assets::Content& Shipped() {
  static const engine::assets::Content content = [] {
    using namespace engine::assets;
    engine::RegisterCameraTypes();
    engine::RegisterUiTypes();
    RegisterComponent<Template::Scripts::DI::MonoDI>();
    RegisterComponent<Template::Scripts::DI::CameraHandler>();
    RegisterComponent<Template::Scripts::DI::InjectCameraInCanvas>();
    RegisterComponent<Template::Scripts::WaitSystem>();
    RegisterBoardTypes();
    return Content(ContentFolder());
  }();
  return content;
}

constexpr int kLevel = 1;

void BM_ValidateLevelScene(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Shipped().ValidateFile("scenes/level_01.json"));
}
BENCHMARK(BM_ValidateLevelScene)->Unit(benchmark::kMillisecond);

// Read, check and build the level, then its creation hooks: what a level load costs.
void BM_LoadLevelScene(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Engine e;
  engine::assets::Problems problems;
  e.SetBuildList(Shipped().MakeBuildList(problems));
  for (auto _ : state) {
    e.LoadSceneNow(kLevel);
    benchmark::DoNotOptimize(e.activeScene().objectCount());
  }
  state.counters["objects"] = static_cast<double>(e.activeScene().objectCount());
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

void BM_InstantiateBuilding(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Engine e;
  engine::assets::Problems problems;
  e.SetBuildList(Shipped().MakeBuildList(problems));
  e.LoadSceneNow(kLevel);
  const engine::GameObject* building = e.activeScene().FindByName("Building");
  for (auto _ : state) {
    engine::GameObject* clone = engine::Instantiate(building);
    state.PauseTiming();
    engine::Destroy(clone);
    e.Frame(1.0f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateBuilding)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrameOfLevel(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Engine e;
  engine::assets::Problems problems;
  e.SetBuildList(Shipped().MakeBuildList(problems));
  e.LoadSceneNow(kLevel);
  for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
  for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_HeadlessFrameOfLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
