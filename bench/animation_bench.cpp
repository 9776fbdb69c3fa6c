// N animators playing a looping attack that turns three named children and
// fires two events per loop, advanced once per 1/60 s frame.
#include <benchmark/benchmark.h>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"

namespace {

using namespace engine;

// Stands in for the script that receives the clip's events. The strings given to Method match the
// "function" names in kController, so renaming an event means changing both places.
struct Receiver : MonoBehaviour {
  long long strikes = 0;
  void DamageUnit() { ++strikes; }
  // Empty on purpose: the clip's second event still has a method to call, so its dispatch is part
  // of the timed frame.
  void KinematicOn() {}
  static void Describe(Schema<Receiver>& s) {
    s.Method("DamageUnit", &Receiver::DamageUnit).Method("KinematicOn", &Receiver::KinematicOn);
  }
};

// isAttacking defaults to true and no transition leads back, so the attack loops without a script
// setting anything. At speed 1.3 the 0.8 s clip repeats about every 0.62 s, or 37 frames.
constexpr const char* kController = R"({
  "parameters": [{"name": "isAttacking", "type": "bool", "default": true},
                 {"name": "animationSpeed", "type": "float", "default": 1.3}],
  "clips": {"Attack": {"length": 0.8, "loop": true,
    "events": [{"time": 0.3, "function": "DamageUnit"}, {"time": 0.6, "function": "KinematicOn"}],
    "curves": [
      {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, 0.1, 0]}, {"time": 0.8, "value": [0, 0, 0]}]},
      {"path": "Body/Arm", "property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.3, "value": [0, 0, -90]}, {"time": 0.8, "value": [0, 0, 0]}]},
      {"path": "Body/Leg", "property": "localRotation", "keys": [{"time": 0, "value": [10, 0, 0]}, {"time": 0.4, "value": [-10, 0, 0]}, {"time": 0.8, "value": [10, 0, 0]}]}]}},
  "states": [{"name": "Idle"}, {"name": "Attack", "clip": "Attack", "speedParameter": "animationSpeed"}],
  "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "isAttacking", "mode": "if"}]}]
})";

void BM_Animators(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto controller = AnimatorController::FromString(kController);
  Engine e;
  // Captures by reference, which holds because LoadSceneNow runs below while n and controller are
  // still in scope.
  e.SetBuildList({{"Bench", [&](Scene&) {
                     for (int i = 0; i < n; ++i) {
                       GameObject* model = GameObject::Create("Model");
                       GameObject* body = GameObject::Create("Body");
                       body->transform().SetParent(&model->transform());
                       // Names and nesting must match the curve paths "Body/Arm" and "Body/Leg",
                       // which start below the model.
                       for (const char* limb : {"Arm", "Leg"})
                         GameObject::Create(limb)->transform().SetParent(&body->transform());
                       model->AddComponent<Animator>()->runtimeAnimatorController(controller);
                       model->AddComponent<Receiver>();
                     }
                   }}});
  e.LoadSceneNow(0);
  for (auto _ : state) e.Frame(1.0f / 60.0f);
  // One item is one animator advanced by one frame, so the rates for 20 and 80 animators compare
  // directly.
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Animators)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond);
