// A money service: a service on the system object that initialises with the
// root, is reached through `In`, hears signals and announces its changes.
// It lists its interface before InjectedMono, which is fine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "sample_scene.h"

namespace Samples {

using namespace Template::Scripts::DI;
using Template::Scripts::Signal::ISignal;

struct CoinPicked : ISignal {
  int Value{};
};
struct PurseChanged : ISignal {
  int Coins{};
};

struct Purse : IInitSystem, InjectedMono {
  int coins = 0;
  SignalBus* _signal = nullptr;
  static void Describe(Schema<Purse>& s) { s.In(&Purse::_signal).Sub(&Purse::OnCoinPicked); }

  void OnInit() override { coins = 10; }  // a starting amount, before anyone asks
  // Never below zero: a spend that cannot be paid is refused.
  bool TrySpend(int amount) {
    if (amount < 0 || amount > coins) return false;
    Change(-amount);
    return true;
  }

 private:
  void OnCoinPicked(const CoinPicked& coin) { Change(std::max(coin.Value, 0)); }
  void Change(int by) {
    coins += by;
    _signal->Fire(PurseChanged{.Coins = coins});
  }
};

struct Counter : InjectedMono {
  engine::Ref<Purse> _purse;
  std::vector<int> shown;
  static void Describe(Schema<Counter>& s) { s.In(&Counter::_purse).Sub(&Counter::OnPurseChanged); }
  void OnSyncStart() override { shown.push_back(_purse->coins); }
  void OnPurseChanged(const PurseChanged& c) { shown.push_back(c.Coins); }
};

TEST(MoneyServiceSample, TheServiceCountsSpendsAndTellsTheInterface) {
  Purse* purse = nullptr;
  Counter* counter = nullptr;
  SampleScene scene([&](engine::Scene& s) {
    engine::GameObject* system = s.CreateGameObject("System");
    system->AddComponent<MonoDI>();
    purse = system->AddComponent<Purse>();
    counter = s.CreateGameObject("Counter")->AddComponent<Counter>();
  });
  SignalBus& bus = MonoDI::Instance()->signal();
  bus.Fire(CoinPicked{.Value = 5});
  EXPECT_TRUE(purse->TrySpend(12));
  EXPECT_FALSE(purse->TrySpend(4));
  EXPECT_EQ(purse->coins, 3);
  EXPECT_EQ(counter->shown, (std::vector<int>{10, 15, 3}));
}

}  // namespace Samples
