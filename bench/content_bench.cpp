// Loading the level scene from content, cloning its building, and headless
// frames of the static level, also with its building repeated side by side.
// Every bench here refuses to time a scene that did not load whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLevel = 1;
constexpr const char* kLevelFile = "scenes/level_01.json";

fs::path ContentFolder() { return BREACHLINE_CONTENT_DIR; }

const engine::assets::Content& Shipped() {
  static const engine::assets::Content content = [] {
    app::RegisterGameTypes();
    return engine::assets::Content(ContentFolder());
  }();
  return content;
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// Objects a document names itself (a prefab instance counts once): the least a
// loaded scene of it holds.
std::size_t NamedObjects(const json& objects) {
  std::size_t n = 0;
  for (const json& o : objects) {
    ++n;
    if (auto c = o.find("children"); c != o.end()) n += NamedObjects(*c);
  }
  return n;
}

std::size_t Subtree(const engine::Transform& t) {
  std::size_t n = 1;
  for (const engine::Transform* c : t.children()) n += Subtree(*c);
  return n;
}

// An engine with `content`'s build list and scene `index` loaded, or the reason
// it cannot be timed.
struct Loaded {
  engine::LogCapture quiet;
  engine::Engine engine;
  std::string error;
};

std::unique_ptr<Loaded> Load(const engine::assets::Content& content, const std::string& file, int index,
                             std::size_t expected) {
  auto l = std::make_unique<Loaded>();
  engine::assets::Problems problems = content.ValidateFile(file);
  l->engine.SetBuildList(content.MakeBuildList(problems));
  if (!problems.empty()) {
    l->error = std::to_string(problems.size()) + " problems, first: " + problems.front().Line();
    return l;
  }
  l->engine.LoadSceneNow(index);
  const std::size_t got = l->engine.activeScene().objectCount();
  if (got < expected)
    l->error = file + " built " + std::to_string(got) + " objects, expected at least " + std::to_string(expected);
  return l;
}

std::size_t LevelObjects() {
  return NamedObjects(ReadJson(ContentFolder() / kLevelFile).at("objects"));
}

void BM_ValidateLevelScene(benchmark::State& state) {
  for (auto _ : state) {
    auto problems = Shipped().ValidateFile(kLevelFile);
    if (!problems.empty()) {
      state.SkipWithError(problems.front().Line().c_str());
      return;
    }
  }
}
BENCHMARK(BM_ValidateLevelScene)->Unit(benchmark::kMillisecond);

// Read, check and build the level, then its creation hooks: what a level load costs.
void BM_LoadLevelScene(benchmark::State& state) {
  auto l = Load(Shipped(), kLevelFile, kLevel, LevelObjects());
  if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
  for (auto _ : state) {
    l->engine.LoadSceneNow(kLevel);
    benchmark::DoNotOptimize(l->engine.activeScene().objectCount());
  }
  state.counters["objects"] = static_cast<double>(l->engine.activeScene().objectCount());
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

// The same load after the game's start-up check of the whole folder, which
// later loads build from while the files it read are unchanged.
void BM_LoadLevelSceneAfterFolderCheck(benchmark::State& state) {
  app::RegisterGameTypes();
  const engine::assets::Content content(ContentFolder());
  engine::assets::Problems problems = content.ValidateAll();
  if (!problems.empty()) return state.SkipWithError(problems.front().Line().c_str());
  auto l = Load(content, kLevelFile, kLevel, LevelObjects());
  if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
  for (auto _ : state) {
    l->engine.LoadSceneNow(kLevel);
    benchmark::DoNotOptimize(l->engine.activeScene().objectCount());
  }
  state.counters["objects"] = static_cast<double>(l->engine.activeScene().objectCount());
}
BENCHMARK(BM_LoadLevelSceneAfterFolderCheck)->Unit(benchmark::kMillisecond);

// The game's start-up check of the whole folder.
void BM_ValidateFolder(benchmark::State& state) {
  for (auto _ : state) {
    auto problems = Shipped().ValidateAll();
    if (!problems.empty()) return state.SkipWithError(problems.front().Line().c_str());
  }
}
BENCHMARK(BM_ValidateFolder)->Unit(benchmark::kMillisecond);

void BM_InstantiateBuilding(benchmark::State& state) {
  auto l = Load(Shipped(), kLevelFile, kLevel, LevelObjects());
  if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
  const engine::GameObject* building = l->engine.activeScene().FindByName("Building");
  if (!building) return state.SkipWithError("the level has no Building");
  std::size_t cloned = 0;
  for (auto _ : state) {
    engine::GameObject* clone = engine::Instantiate(building);
    state.PauseTiming();
    cloned = Subtree(clone->transform());
    engine::Destroy(clone);
    l->engine.Frame(1.0f / 60);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(cloned);
}
BENCHMARK(BM_InstantiateBuilding)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrameOfLevel(benchmark::State& state) {
  auto l = Load(Shipped(), kLevelFile, kLevel, LevelObjects());
  if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
  for (int i = 0; i < 10; ++i) l->engine.Frame(1.0f / 60);
  for (auto _ : state) l->engine.Frame(1.0f / 60);
  state.counters["objects"] = static_cast<double>(l->engine.activeScene().objectCount());
}
BENCHMARK(BM_HeadlessFrameOfLevel)->Unit(benchmark::kMicrosecond);

// A reference inside the building ("/Building/Door") read from the prefab's
// root instead ("/Door").
void RootReferences(json& j, const std::string& root) {
  if (j.is_string()) {
    const std::string& v = j.get_ref<const std::string&>();
    if (v == root)
      j = "/";
    else if (v.rfind(root + "/", 0) == 0)
      j = v.substr(root.size());
  } else if (j.is_structured()) {
    for (json& e : j) RootReferences(e, root);
  }
}

// Strips the fighters (instances of fighter prefabs) from an object tree and
// names them in `gone`.
void StripFighters(json& o, std::vector<std::string>& gone) {
  auto c = o.find("children");
  if (c == o.end()) return;
  for (auto it = c->begin(); it != c->end();) {
    const std::string prefab = it->value("prefab", "");
    if (prefab.find("enemy_") != std::string::npos || prefab.find("_fighter") != std::string::npos) {
      gone.push_back(it->value("name", ""));
      it = c->erase(it);
    } else {
      StripFighters(*it, gone);
      ++it;
    }
  }
}

// Objects of the subtree that stand in the named children.
std::size_t NamedSubtrees(const engine::Transform& t, const std::vector<std::string>& names) {
  if (std::find(names.begin(), names.end(), t.gameObject().name()) != names.end()) return Subtree(t);
  std::size_t n = 0;
  for (const engine::Transform* c : t.children()) n += NamedSubtrees(*c, names);
  return n;
}

// A copy of the content whose level holds `buildings` copies of its Building,
// made a prefab first and placed one behind another along +x; without
// `fighters` every copy but the first stands empty of its enemies.
struct ScaledContent {
  fs::path root;
  std::size_t expected = 0;
  std::vector<std::string> stripped;  // the fighters an empty copy stands without
  ~ScaledContent() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

std::unique_ptr<ScaledContent> MakeScaled(int buildings, bool fighters) {
  auto s = std::make_unique<ScaledContent>();
  s->root = fs::temp_directory_path() / ("breachline-bench-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(buildings) + (fighters ? "" : "-empty")) /
            "content";
  fs::remove_all(s->root.parent_path());
  fs::create_directories(s->root.parent_path());
  fs::copy(ContentFolder(), s->root, fs::copy_options::recursive);
  json level = ReadJson(s->root / kLevelFile);
  json& objects = level.at("objects");
  json building;
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if (it->value("name", "") == "Building") {
      building = *it;
      objects.erase(it);
      break;
    }
  if (building.is_null()) return s;
  json prefab = building;
  prefab.erase("transform");
  RootReferences(prefab, "/Building");
  std::ofstream(s->root / "prefabs/bench_building.json") << prefab.dump(1);
  json empty = prefab;
  StripFighters(empty, s->stripped);
  std::ofstream(s->root / "prefabs/bench_building_empty.json") << empty.dump(1);
  const json at = building.value("transform", json::object()).value("position", json::array({0, 0, 0}));
  for (int i = 0; i < buildings; ++i) {
    const bool full = fighters || i == 0;
    json instance = {{"prefab", full ? "prefabs/bench_building.json" : "prefabs/bench_building_empty.json"},
                     {"name", i == 0 ? std::string("Building") : "Building " + std::to_string(i)},
                     {"transform", building.value("transform", json::object())}};
    instance["transform"]["position"] = {at[0].get<float>() + 25.0f * i, at[1], at[2]};
    objects.push_back(instance);
  }
  std::ofstream(s->root / kLevelFile) << level.dump(1);
  return s;
}

// The frame as the level grows: static colliders that never move should not
// make it dearer. With `fighters` each copy keeps its enemies (live fighters
// whose own frame grows with their number); without, only the first does.
void HeadlessFrameOfBuildings(benchmark::State& state, bool fighters) {
  const int buildings = static_cast<int>(state.range(0));
  Shipped();  // registers the types
  auto scaled = MakeScaled(buildings, fighters);
  if (!fighters && scaled->stripped.empty()) return state.SkipWithError("the building has no fighters to leave out");
  auto base = Load(Shipped(), kLevelFile, kLevel, LevelObjects());
  if (!base->error.empty()) return state.SkipWithError(base->error.c_str());
  const engine::GameObject* original = base->engine.activeScene().FindByName("Building");
  if (!original) return state.SkipWithError("the level has no Building");
  std::size_t perBuilding = Subtree(original->transform());
  if (!fighters) perBuilding -= NamedSubtrees(original->transform(), scaled->stripped);
  const std::size_t expected = base->engine.activeScene().objectCount() + (buildings - 1) * perBuilding;
  base.reset();

  const engine::assets::Content content(scaled->root);
  auto l = Load(content, kLevelFile, kLevel, expected);
  if (!l->error.empty()) return state.SkipWithError(l->error.c_str());
  for (int i = 0; i < 10; ++i) l->engine.Frame(1.0f / 60);
  for (auto _ : state) l->engine.Frame(1.0f / 60);
  state.counters["objects"] = static_cast<double>(l->engine.activeScene().objectCount());
}
void BM_HeadlessFrameOfBuildings(benchmark::State& state) { HeadlessFrameOfBuildings(state, true); }
void BM_HeadlessFrameOfEmptyBuildings(benchmark::State& state) { HeadlessFrameOfBuildings(state, false); }
BENCHMARK(BM_HeadlessFrameOfEmptyBuildings)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrameOfBuildings)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
