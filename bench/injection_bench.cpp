// Loading a scene of N injected components with five markers each.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "framework/signals/signals.h"
#include "framework/time/wait_system.h"

namespace {

using Template::Scripts::DI::InjectedMono;
using Template::Scripts::DI::MonoDI;

struct Body : engine::MonoBehaviour {};
struct Boss : engine::MonoBehaviour {};

// One component covering each kind of request in Describe(): two services, a component on its own
// object, one among its children, one found in the scene, and a signal subscription.
struct Soldier : InjectedMono {
  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<Template::Scripts::WaitSystem> _wait;
  engine::Ref<Body> _body;
  // The soldiers are built without child objects, so the only Body at or below a soldier is its
  // own.
  engine::Ref<Body> _childBody;
  engine::Ref<Boss> _boss;
  static void Describe(Template::Scripts::DI::Schema<Soldier>& s) {
    s.In(&Soldier::_signal)
        .In(&Soldier::_wait)
        .Get(&Soldier::_body)
        .GetChild(&Soldier::_childBody)
        .Find(&Soldier::_boss)
        .Sub(&Soldier::OnStart);
  }
  // Empty, and the signal is not fired here, so only the subscribing is paid for.
  void OnStart(const OnStartGame&) {}
};

// Times the injection alone: the soldiers wait under an inactive parent and
// are injected and started when it is activated.
void BM_InjectComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::LogCapture quiet;
  engine::Engine e;
  e.SetBuildList({{"Bench", [n](engine::Scene& s) {
                     engine::GameObject* sys = s.CreateGameObject("System");
                     sys->AddComponent<MonoDI>();
                     sys->AddComponent<Template::Scripts::WaitSystem>();
                     s.CreateGameObject("Boss")->AddComponent<Boss>();
                     engine::GameObject* army = s.CreateGameObject("Army");
                     // Switched off before any soldier is added, so none of them starts during the
                     // untimed load.
                     army->SetActive(false);
                     for (int i = 0; i < n; ++i) {
                       engine::GameObject* go = s.CreateGameObject("Soldier");
                       // Parenting also takes the soldier off the list of root objects, which
                       // leaves Army as the last root; the timed loop relies on that.
                       go->transform().SetParent(&army->transform());
                       go->AddComponent<Body>();
                       go->AddComponent<Soldier>();
                     }
                   }}});
  for (auto _ : state) {
    // Each iteration needs a fresh scene, since the last one's soldiers are already injected;
    // building it is kept off the clock.
    state.PauseTiming();
    e.LoadSceneNow(0);  // also tears the previous copy down
    // Takes the last root object, so Army must stay the last one created at the top level.
    engine::GameObject* army = engine::GameObject::Find("System")->scene().GetRootGameObjects().back();
    // The result is dropped: the call is made here so that its first-use cost, if any, falls
    // outside the timing.
    MonoDI::Instance();
    state.ResumeTiming();
    army->SetActive(true);
    benchmark::ClobberMemory();
  }
  // Counts soldiers, not loads, so the rates for 100, 1000 and 10000 compare directly; a falling
  // rate means the cost per soldier grows with the crowd.
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_InjectComponents)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
