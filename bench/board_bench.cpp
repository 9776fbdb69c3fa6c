// A drag over a full board: the board test scene with a fighter on each of
// its 12 spawn points, one of them held by the pointer. BM_BoardDragEvent
// times the merge controller's handling of one pointer move (the fighter
// follows, the point under it is found and lit); BM_BoardDragFrame a whole
// frame that carries one move event through the input layer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/input_module.h"
#include "game/board/drag.h"
#include "game/board/merge_controller.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "game/units/unit.h"
#include "persistence/pref_keys.h"

namespace {

using namespace engine;

struct HeldBoard {
  Engine engine;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  MergeController* merge = nullptr;
  Drag* held = nullptr;
  int fighters = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("breachline-board-bench-" + std::to_string(::getpid()));

  ~HeldBoard() {
    Input::RemoveSource(script);
    Input::Reset();
    PlayerPrefs::SetDataFolder(dir / "unused");
    std::filesystem::remove_all(dir);
  }

  // Empty when the board was built and a fighter is held; otherwise what went wrong.
  std::string Build() {
    LogCapture quiet;
    app::RegisterGameTypes();
    static const assets::Content content(app::FindContent(BREACHLINE_CONTENT_DIR));
    std::filesystem::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
    std::string board = R"({"container":[)";
    for (int id = 1; id <= 12; ++id)
      board += std::string(id > 1 ? "," : "") + R"({"level":)" + std::to_string(1 + id % 3) + R"(,"type":)" +
               std::to_string(1 + id % 2) + R"(,"spawnId":)" + std::to_string(id) + "}";
    PrefKeys::UnitList.Set(board + "]}");
    assets::Problems problems;
    engine.SetBuildList({{"Board", [&](Scene& s) {
                            auto found = content.BuildScene("scenes/test/board.json", s);
                            problems.insert(problems.end(), found.begin(), found.end());
                          }}});
    Input::Reset();
    Input::platform(RuntimePlatform::LinuxPlayer);
    Input::AddSource(script);
    InputModule::Attach(engine);
    engine.LoadSceneNow(0);
    if (!problems.empty()) return problems.front().Line();
    for (int i = 0; i < 80; ++i) engine.Frame(1.0f / 60);
    merge = engine.activeScene().FindObjectOfType<MergeController>();
    auto* spawner = engine.activeScene().FindObjectOfType<UnitSpawnController>();
    if (!merge || !spawner) return "the scene has no merge controller or no board";
    Project::Scripts::Floor::SpawnPoint* first = nullptr;
    for (const auto& p : spawner->spawnPoints()) {
      if (p && p->IsOccupied()) ++fighters;
      if (p && p->ID == 6) first = p.get();
    }
    if (fighters != 12 || !first) return "the board holds " + std::to_string(fighters) + " fighters, not 12";
    const Vector3 s = Camera::main()->WorldToScreenPoint(first->Position() + Vector3(0, 1.1f, 0));
    script->Press({s.x, s.y});
    engine.Frame(1.0f / 60);
    held = first->Unit()->GetComponent<Drag>();
    if (!held || !held->IsActive()) return "the press did not pick the fighter";
    return {};
  }
};

void BM_BoardDragEvent(benchmark::State& state) {
  HeldBoard board;
  if (auto why = board.Build(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) board.merge->MouseUpdate();
  state.counters["fighters"] = board.fighters;
}
BENCHMARK(BM_BoardDragEvent);

void BM_BoardDragFrame(benchmark::State& state) {
  HeldBoard board;
  if (auto why = board.Build(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  float t = 0;
  for (auto _ : state) {
    // Back and forth across the board, the button still down.
    t += 0.05f;
    const float x = 120 + 300 * (0.5f + 0.5f * std::sin(t));
    board.script->Frame({InputEvent::MouseMove({x, 400})});
    board.engine.Frame(1.0f / 60);
  }
  state.counters["fighters"] = board.fighters;
  state.counters["held"] = board.held->IsActive() ? 1 : 0;
}
BENCHMARK(BM_BoardDragFrame);

}  // namespace
