// Waits: timed behaviour is a routine owned by a component, written as a
// sequence of waits; short delays go through the scene's WaitSystem, whose
// waits run on its own object and so outlive the component that asked.
#include <gtest/gtest.h>

#include <vector>

#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "sample_scene.h"

namespace Samples {

using namespace Template::Scripts::DI;
using Template::Scripts::WaitSystem;

struct Kettle : InjectedMono {
  std::vector<const char*> steps;
  bool poured = false;
  WaitSystem* _wait = nullptr;
  static void Describe(Schema<Kettle>& s) { s.In(&Kettle::_wait); }

  // Runs at once up to its first wait; ends silently if the kettle goes.
  engine::Routine OnSyncLastCallRoutine() override {
    steps.push_back("on");
    co_await engine::WaitForSeconds(0.5f);  // scaled game time
    steps.push_back("hot");
    co_await engine::WaitUntil([this] { return poured; });  // tested once per frame
    steps.push_back("poured");
    co_await engine::NextFrame{};
    steps.push_back("off");
  }
};

TEST(WaitsSample, ARoutineWaitsForTimeAndConditionsAndTheServiceCallsBack) {
  Kettle* kettle = nullptr;
  SampleScene scene([&](engine::Scene& s) {
    engine::GameObject* system = s.CreateGameObject("System");
    system->AddComponent<MonoDI>();
    system->AddComponent<WaitSystem>();
    kettle = s.CreateGameObject("Kettle")->AddComponent<Kettle>();
  });
  EXPECT_EQ(kettle->steps, (std::vector<const char*>{"on"}));
  scene.Frames(33);  // 0.55 s
  EXPECT_EQ(kettle->steps.back(), std::string("hot"));

  // A delayed call through the service.
  kettle->_wait->WaitRoutine(0.2f, engine::Action<>(kettle, [kettle] { kettle->poured = true; }));
  scene.Frames(6);
  EXPECT_FALSE(kettle->poured);
  scene.Frames(10);
  EXPECT_TRUE(kettle->poured);
  scene.Frames(3);
  EXPECT_EQ(kettle->steps, (std::vector<const char*>{"on", "hot", "poured", "off"}));
}

}  // namespace Samples
