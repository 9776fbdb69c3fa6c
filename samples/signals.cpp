// Signals: plain records on the scene's bus. A component marks handlers with
// Sub (the record type is the parameter type); anyone holding the bus fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "sample_scene.h"

namespace Samples {

using namespace Template::Scripts::DI;
using Template::Scripts::Signal::ISignal;

struct BellRang : ISignal {
  int Times{};
};

struct Bell : InjectedMono {
  SignalBus* _signal = nullptr;
  static void Describe(Schema<Bell>& s) { s.In(&Bell::_signal); }
  void Ring(int times) { _signal->Fire(BellRang{.Times = times}); }
};

struct Listener : InjectedMono {
  std::vector<int> heard;
  static void Describe(Schema<Listener>& s) { s.Sub(&Listener::OnBell); }
  void OnBell(const BellRang& signal) { heard.push_back(signal.Times); }
};

TEST(SignalsSample, HandlersHearEveryFireInSubscriptionOrder) {
  Bell* bell = nullptr;
  Listener *first = nullptr, *second = nullptr;
  SampleScene scene([&](engine::Scene& s) {
    s.CreateGameObject("System")->AddComponent<MonoDI>();
    bell = s.CreateGameObject("Bell")->AddComponent<Bell>();
    first = s.CreateGameObject("First")->AddComponent<Listener>();
    second = s.CreateGameObject("Second")->AddComponent<Listener>();
  });
  // A callback subscription, for code that is not a marked method. Its
  // target is its receiver: skipped once the target is destroyed (a callback
  // without a target is never called).
  std::vector<std::string> log;
  MonoDI::Instance()->signal().Sub(engine::Action<const BellRang&>(
      first, [&](const BellRang& b) { log.push_back("rang " + std::to_string(b.Times)); }));

  bell->Ring(2);
  bell->Ring(3);
  EXPECT_EQ(first->heard, (std::vector<int>{2, 3}));
  EXPECT_EQ(second->heard, (std::vector<int>{2, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"rang 2", "rang 3"}));

  // A destroyed component's handlers go with it.
  engine::Destroy(&second->gameObject());
  scene.Frames(1);
  bell->Ring(4);
  EXPECT_EQ(first->heard.back(), 4);
}

}  // namespace Samples
