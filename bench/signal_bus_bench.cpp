// SignalBus.Fire (handlers as run-time member pointers and named at compile
// time) against a plain loop over std::function and Boost.Signals2,
// with the same handlers.
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <functional>
#include <vector>

#include "framework/signals/signals.h"

namespace {

// The handler is a single addition, so the measured time is nearly all dispatch. Each signal sent
// below carries UnitLevel 2, so sum grows by 2 per call.
struct Receiver {
  long long sum = 0;
  void OnMerge(const ::OnMerge& s) { sum += s.UnitLevel; }
};

void BM_SignalBusFire(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // Sized once and never grown: subscribers are registered by address, and a reallocation would
  // leave those pointers dangling.
  std::vector<Receiver> receivers(n);
  Template::Scripts::Signal::SignalBus bus;
  // The member is passed as a run-time value here, while the next benchmark passes it as a
  // template argument.
  for (auto& r : receivers) bus.Sub(&r, &Receiver::OnMerge);
  ::OnMerge signal{.UnitType = 1, .UnitLevel = 2};
  for (auto _ : state) {
    bus.Fire(signal);
    // Makes the compiler treat memory as observed after each round, so it cannot drop the
    // additions or merge them across iterations.
    benchmark::ClobberMemory();
  }
  // One item is one handler call, so results for different receiver counts compare directly: with
  // 100 receivers, a fire counts as 100 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same handlers named at compile time, as the schemas subscribe them.
void BM_SignalBusFireNamed(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(n);
  Template::Scripts::Signal::SignalBus bus;
  for (auto& r : receivers) bus.Sub<&Receiver::OnMerge>(&r);
  ::OnMerge signal{.UnitType = 1, .UnitLevel = 2};
  for (auto _ : state) {
    bus.Fire(signal);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainFunctionLoop(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(n);
  std::vector<std::function<void(const ::OnMerge&)>> handlers;
  // Each handler holds a reference into receivers, which is declared first and so outlives the
  // handlers.
  for (auto& r : receivers) handlers.emplace_back([&r](const ::OnMerge& s) { r.OnMerge(s); });
  ::OnMerge signal{.UnitType = 1, .UnitLevel = 2};
  for (auto _ : state) {
    for (auto& h : handlers) {
      ::OnMerge copy = signal;  // the bus hands each handler its own copy too
      h(copy);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoostSignals2(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(n);
  boost::signals2::signal<void(const ::OnMerge&)> sig;
  // The connections are never cut by hand; they end with the signal, which is destroyed before the
  // receivers it refers to.
  for (auto& r : receivers) sig.connect([&r](const ::OnMerge& s) { r.OnMerge(s); });
  ::OnMerge signal{.UnitType = 1, .UnitLevel = 2};
  for (auto _ : state) {
    sig(signal);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The argument is the number of receivers. The same three sizes in all four benchmarks let them be
// compared row by row, and size 1 shows the fixed cost of a fire.
BENCHMARK(BM_SignalBusFire)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_SignalBusFireNamed)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_PlainFunctionLoop)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BoostSignals2)->Arg(1)->Arg(10)->Arg(100);
