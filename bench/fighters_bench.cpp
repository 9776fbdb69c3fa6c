// Loading a level of 40 fighter-shaped prefab instances (joints, animator,
// two sources, trail, particles, a world bar), checked and built whole, as a
// level reload does: it should fit in one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/assets/temp_content.h"

namespace {
namespace fs = std::filesystem;

// What the test prefab's script asks for: a mask, a body and two methods.
class FighterProbe : public engine::MonoBehaviour {
 public:
  engine::LayerMask attackLayers;
  engine::Ref<engine::Rigidbody> body;
  void PlayHop() {}
  void DamageUnit() {}
  static void Describe(engine::Schema<FighterProbe>& s) {
    s.Field("attackLayers", &FighterProbe::attackLayers)
        .Field("body", &FighterProbe::body)
        .Method("PlayHop", &FighterProbe::PlayHop)
        .Method("DamageUnit", &FighterProbe::DamageUnit);
  }
};

constexpr int kFighters = 40;

struct FortyFighters {
  testing_support::TempContent dir;
  FortyFighters() {
    app::RegisterGameTypes();
    engine::assets::RegisterComponent<FighterProbe>();
    fs::copy(BREACHLINE_FIXTURE_CONTENT, dir.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
    for (int i = 0; i < kFighters; ++i)
      objects += R"(, {"prefab": "prefabs/fighter.json", "name": "Fighter )" + std::to_string(i) +
                 R"(", "transform": {"position": [)" + std::to_string(i % 8) + ", 0, " + std::to_string(i / 8) + "]}}";
    dir.Write("scenes/fighters.json", R"({"objects": [)" + objects + "]}");
  }
};

void BM_LoadFortyFighterPrefabs(benchmark::State& state) {
  static FortyFighters fixture;
  engine::LogCapture quiet;
  engine::assets::Content content(fixture.dir.root());
  engine::assets::Problems problems;
  app::ApplyLayers(content.Layers(problems));
  engine::Engine e;
  e.SetBuildList({{"Fighters", [&](engine::Scene& s) { problems = content.BuildScene("scenes/fighters.json", s); }}});
  e.LoadSceneNow(0);  // the first load also synthesises the sounds, once per run
  if (!problems.empty()) {
    state.SkipWithError(problems.front().Line().c_str());
    return;
  }
  for (auto _ : state) {
    e.LoadSceneNow(0);
    benchmark::DoNotOptimize(e.activeScene().objectCount());
  }
  if (!problems.empty()) state.SkipWithError(problems.front().Line().c_str());
  state.counters["objects"] = static_cast<double>(e.activeScene().objectCount());
  state.counters["fighters"] = static_cast<double>(e.activeScene().FindObjectsOfType<FighterProbe>().size());
  app::ApplyLayers({});
}
BENCHMARK(BM_LoadFortyFighterPrefabs)->Unit(benchmark::kMillisecond);

}  // namespace
