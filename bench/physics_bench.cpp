// A fight-sized physics world: N three-body puppets held by hinge springs,
// hopping on a floor among 200 static colliders, with 10 overlap queries and
// one sphere cast per puppet per frame (20 puppets: 200 and 20). Each frame
// is 0.02 s so that it always holds one physics step: the costly frames of a
// 60 fps run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

GameObject* Part(const std::string& name, Vector3 at, Vector3 size) {
  GameObject* go = GameObject::Create(name);
  go->transform().position(at);
  go->AddComponent<BoxCollider>()->size(size);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->constraints(kFreezePositionZ | kFreezeRotationX | kFreezeRotationY);
  return go;
}

struct World {
  std::vector<Rigidbody*> roots;
};

void Build(World& w, int puppets, bool triggers) {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().position({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size({400, 1, 20});
  for (int i = 0; i < 199; ++i) {  // walls, steps and props: 200 with the floor
    GameObject* s = GameObject::Create("Static");
    s->transform().position({-100.0f + i * 1.0f, 3.0f + (i % 5), (i % 3) * 2.0f - 2.0f});
    s->AddComponent<BoxCollider>()->size({0.5f, 0.5f, 0.5f});
  }
  for (int p = 0; p < puppets; ++p) {
    const Vector3 at(-40.0f + p * 1.0f, 0, 0);
    GameObject* root = Part("Root", at + Vector3(0, 1.0f, 0), {0.4f, 0.6f, 0.4f});
    GameObject* head = Part("Head", at + Vector3(0, 1.6f, 0), {0.3f, 0.3f, 0.3f});
    GameObject* arm = Part("Arm", at + Vector3(0.35f, 1.1f, 0), {0.15f, 0.5f, 0.15f});
    root->layer(p % 2 ? LayerMask::NameToLayer("Enemy") : 0);
    for (GameObject* limb : {head, arm}) {
      limb->transform().SetParent(&root->transform());
      auto* h = limb->AddComponent<HingeJoint>();
      h->connectedBody = root->GetComponent<Rigidbody>();
      h->anchor = {0, limb == head ? -0.15f : 0.25f, 0};
      h->axis = {0, 0, 1};
      h->useSpring = true;
      h->spring({100, 0.2f, 0});
      h->useLimits = true;
      h->limits({-30, 30});
    }
    if (triggers) {  // the fighter's trigger volume, on a child of its root
      GameObject* zone = GameObject::Create("Zone");
      zone->transform().SetParent(&root->transform(), false);
      auto* box = zone->AddComponent<BoxCollider>();
      box->isTrigger(true);
      box->size({0.8f, 1.2f, 0.8f});
    }
    w.roots.push_back(root->GetComponent<Rigidbody>());
  }
}

void BM_FightWorld(benchmark::State& state) {
  const int puppets = static_cast<int>(state.range(0));
  const bool queries = state.range(1) != 0;
  const bool triggers = state.range(2) != 0;
  Engine e;
  World w;
  e.SetBuildList({{"Bench", [&](Scene&) { Build(w, puppets, triggers); }}});
  e.LoadSceneNow(0);
  const int enemy = LayerMask::GetMask({"Enemy"});
  const int everything = LayerMask::DefaultRaycastLayers();
  long long frame = 0;
  std::size_t found = 0;
  auto one = [&] {
    // Hops, as the movement controllers give them.
    for (std::size_t i = 0; i < w.roots.size(); ++i)
      if ((frame + static_cast<long long>(i)) % 20 == 0) w.roots[i]->AddForce({i % 2 ? -2.0f : 2.0f, 3, 0},
                                                                               ForceMode::VelocityChange);
    e.Frame(0.02f);
    for (Rigidbody* rb : w.roots) {
      if (!queries) break;
      const Vector3 p = rb->position();
      for (int q = 0; q < 5; ++q) {
        found += Physics::OverlapBox(p + Vector3(1, 0, 0), Vector3(1.5f, 1, 0.5f), Quaternion(1, 0, 0, 0), enemy).size();
        found += Physics::OverlapSphere(p + Vector3(0, -0.6f, 0), 0.2f + 0.1f * q, everything).size();
      }
      RaycastHit hit;
      found += Physics::SphereCast(p + Vector3(0, 10, -10), 0.1f, Vector3(0, -1, 1), hit) ? 1 : 0;
    }
    ++frame;
  };
  for (int i = 0; i < 100; ++i) one();  // settle
  for (auto _ : state) one();
  benchmark::DoNotOptimize(found);
  state.counters["puppets"] = puppets;
  state.SetItemsProcessed(state.iterations() * puppets);
}

}  // namespace

// Arguments: puppets, queries on, a trigger volume on each puppet.
BENCHMARK(BM_FightWorld)
    ->Args({10, 1, 0})
    ->Args({20, 1, 0})
    ->Args({40, 1, 0})
    ->Args({80, 1, 0})
    ->Args({20, 0, 0})
    ->Args({20, 1, 1})
    ->Unit(benchmark::kMicrosecond);
