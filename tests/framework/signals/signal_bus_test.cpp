// Delivery rules of the signal bus and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/signals/signals.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::Signal::InvalidOperationException;
using Template::Scripts::Signal::SignalBus;

namespace {

// A plain object and not a component, so the bus can be tested without a scene. Several listeners
// share one log, which makes the order between them visible.
struct Listener {
  std::vector<std::string>* log;
  std::string id;
  void OnMerge(const ::OnMerge& s) { log->push_back(id + ":" + std::to_string(s.UnitLevel)); }
  void Mutate(const ::OnMerge& s) {
    // The cast gets past the const reference. If handlers shared one signal object, the 99 would
    // show up in the next listener's entry.
    const_cast<::OnMerge&>(s).UnitLevel = 99;  // its own copy
    log->push_back(id + " mutated");
  }
  // Writes nothing to the log before throwing, so a call to it shows only in the captured errors.
  void Fail(const ::OnMerge&) { throw std::runtime_error("handler failed"); }
  void OnDoor(const OnOpenDoor& s) { log->push_back(id + " door " + std::to_string(s.DoorSector)); }
};

// A real component, needed where a test destroys the receiver while its subscription stays in the
// bus.
struct Handler : MonoBehaviour {
  int calls = 0;
  void OnStart(const OnStartGame&) { ++calls; }
};

TEST(SignalBusTest, DeliversInSubscriptionOrderAFreshCopyToEachHandler) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  SignalBus bus;
  // Listener a is placed on both sides of b, so the result shows that delivery follows the
  // subscriptions and does not group them by receiver.
  bus.Sub(&a, &Listener::Mutate).Sub(&b, &Listener::OnMerge).Sub(&a, &Listener::OnMerge);
  ::OnMerge merge{.UnitType = 1, .UnitLevel = 3};
  bus.Fire(merge).Fire(OnOpenDoor{.DoorSector = 2});  // the second type has no handler
  // The first handler wrote 99 into its signal, yet b and a still read 3.
  EXPECT_EQ(log, (std::vector<std::string>{"a mutated", "b:3", "a:3"}));
  EXPECT_EQ(merge.UnitLevel, 3);
  EXPECT_EQ(bus.GetList<OnOpenDoor>().size(), 0u);  // created empty by the fire
}

TEST(SignalBusTest, KeyingIsByExactTypeAndFieldsKeepTheirOrder) {
  struct Derived : OnRescue {};
  std::vector<std::string> log;
  int rescues = 0;
  Listener l{&log, "l"};
  SignalBus bus;
  // The receiver &l is passed along with the lambda because the bus calls only entries that have a
  // receiving object.
  bus.Sub<OnRescue>(engine::Action<const OnRescue&>(&l, [&](const OnRescue&) { ++rescues; }));
  // Derived has no subscribers of its own, and the lookup does not fall back to the base type, so
  // the OnRescue handler is not reached.
  bus.Fire(Derived{});
  EXPECT_EQ(rescues, 0);
  bus.Fire(OnRescue{.CitizenFloor = 2});
  EXPECT_EQ(rescues, 1);

  // Designated initialisers have to follow declaration order, so this compiles only while
  // IsPlayerUnit is declared before FloorID. Members left out become false or 0.
  OnUnitDie die{.IsPlayerUnit = true, .FloorID = 2};
  EXPECT_TRUE(die.IsPlayerUnit);
  EXPECT_FALSE(die.IsEnemyUnit);
  EXPECT_EQ(die.SectorID, 0);
  OnStartGame start{.IsGameStarted = true};
  EXPECT_FALSE(start.HUDState);
}

TEST(SignalBusTest, HandlerErrorIsLoggedAndDeliveryGoesOn) {
  LogCapture capture;
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  SignalBus bus;
  // The failing handler comes first, so b's entry proves that the walk continued after the error.
  bus.Sub(&a, &Listener::Fail).Sub(&b, &Listener::OnMerge);
  EXPECT_NO_THROW(bus.Fire(::OnMerge{.UnitLevel = 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"b:1"}));
  EXPECT_EQ(capture.Count(LogLevel::Error, "handler failed in Listener.Fail (OnMerge)"), 1) << capture.Messages(LogLevel::Error).at(0);
  // The message uses a dot between class and method; this spelling with :: comes from the stack
  // trace, so each form is counted once.
  EXPECT_EQ(capture.Count(LogLevel::Error, "Listener::Fail"), 1);  // throw site in the trace
}

TEST(SignalBusTest, DuplicatesDoubleAndOneUnSubRemovesThemAllByIdentity) {
  std::vector<std::string> log;
  // Same contents as a but a different address, to tell a comparison by identity from one by
  // value.
  Listener a{&log, "a"}, twin{&log, "a"};
  SignalBus bus;
  bus.Sub(&a, &Listener::OnMerge).Sub(&a, &Listener::OnMerge).Sub(&a, &Listener::Mutate);
  bus.Fire(::OnMerge{});
  EXPECT_EQ(log.size(), 3u);
  bus.UnSub(&twin, &Listener::OnMerge);  // equal, but not the same object
  EXPECT_EQ(bus.GetList<::OnMerge>().size(), 3u);
  // One call removes both copies of the duplicate. Mutate stays because the method has to match as
  // well as the object.
  bus.UnSub(&a, &Listener::OnMerge);
  ASSERT_EQ(bus.GetList<::OnMerge>().size(), 1u);
  EXPECT_TRUE(bus.GetList<::OnMerge>()[0].IsSame(&a, *Template::Scripts::Signal::MethodInfo::OfMethod(&Listener::Mutate)));
}

TEST(SignalBusTest, NamedHandlersAreTheSameSubscriptionsAsMemberPointers) {
  LogCapture capture;
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  SignalBus bus;
  // Gives the method as a template argument instead of a pointer value. Both forms are mixed in
  // one list to show that they share order and identity.
  bus.Sub<&Listener::OnMerge>(&a).Sub(&b, &Listener::OnMerge).Sub<&Listener::Fail>(&b).Sub<&Listener::Mutate>(&a);
  ::OnMerge merge{.UnitLevel = 5};
  bus.Fire(merge);
  EXPECT_EQ(log, (std::vector<std::string>{"a:5", "b:5", "a mutated"}));
  EXPECT_EQ(merge.UnitLevel, 5);
  EXPECT_EQ(capture.Count(LogLevel::Error, "Listener.Fail (OnMerge)"), 1) << "a named handler's error names it";
  // Of the four entries this removes the first and the next line the second. The third call
  // matches nothing, since Mutate belongs to a, which leaves two.
  bus.UnSub(&a, &Listener::OnMerge);  // made named, removed by its member pointer
  bus.UnSub<&Listener::OnMerge>(&b);  // and the other way round
  bus.UnSub<&Listener::Mutate>(&b);   // not b's: stays
  ASSERT_EQ(bus.GetList<::OnMerge>().size(), 2u);
  EXPECT_TRUE(bus.GetList<::OnMerge>()[0].IsSame(&b, *Template::Scripts::Signal::MethodInfo::OfMethod<&Listener::Fail>()));
  EXPECT_TRUE(bus.GetList<::OnMerge>()[1].IsSame(&a, *Template::Scripts::Signal::MethodInfo::OfMethod(&Listener::Mutate)));
}

TEST(SignalBusTest, ChangingTheFiredListDuringDeliveryRaisesToTheFirer) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
  SignalBus bus;
  struct Subscriber {
    SignalBus* bus;
    Listener* extra;
    bool sameType;
    void On(const ::OnMerge&) {
      // Chooses between changing the list that is being walked and changing the list of another
      // signal type.
      if (sameType)
        bus->Sub(extra, &Listener::OnMerge);
      else
        bus->Sub(extra, &Listener::OnDoor);
    }
  } other{&bus, &c, false}, same{&bus, &c, true};

  // Subscribing to another type does not disturb the delivery.
  bus.Sub(&other, &Subscriber::On).Sub(&a, &Listener::OnMerge);
  // The first handler adds to the OnOpenDoor list only, so the OnMerge walk goes on to a.
  EXPECT_NO_THROW(bus.Fire(::OnMerge{.UnitLevel = 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));

  // Subscribing to the same type ends the walk right after that handler,
  // even when it is the last one.
  log.clear();
  SignalBus bus2;
  same.bus = &bus2;
  bus2.Sub(&same, &Subscriber::On).Sub(&b, &Listener::OnMerge);
  // The first handler adds c to the list being walked. The bus notices when that handler returns,
  // so neither b nor the new entry is called.
  EXPECT_THROW(bus2.Fire(::OnMerge{.UnitLevel = 2}), InvalidOperationException);
  EXPECT_TRUE(log.empty());
  SignalBus bus3;
  same.bus = &bus3;
  bus3.Sub(&b, &Listener::OnMerge).Sub(&same, &Subscriber::On);
  // The change is made by the last handler here. b has already logged, and the error is still
  // raised.
  EXPECT_THROW(bus3.Fire(::OnMerge{.UnitLevel = 3}), InvalidOperationException);
  EXPECT_EQ(log, (std::vector<std::string>{"b:3"}));
}

TEST(SignalBusTest, HandlerMayUnsubscribeItselfSafelyAndFireNested) {
  SignalBus bus;
  struct Self {
    SignalBus* bus;
    int calls = 0;
    void Once(const SaveData&) {
      ++calls;
      // Takes out the very entry that is running, so the bus must not depend on that entry once
      // the call returns.
      bus->UnSub(this, &Self::Once);  // removes the entry being called
    }
    void Nested(const OnStartGame& s) {
      ++calls;
      // The inner fire passes false, which stops the recursion after one level.
      if (s.IsGameStarted) bus->Fire(OnStartGame{.IsGameStarted = false});
    }
  } self{&bus};
  bus.Sub(&self, &Self::Once);
  // Removing counts as a change just as adding does, so the firer gets the exception even though
  // the handler itself finished.
  EXPECT_THROW(bus.Fire(SaveData{}), InvalidOperationException);
  EXPECT_EQ(self.calls, 1);
  EXPECT_TRUE(bus.GetList<SaveData>().empty());
  bus.Sub(&self, &Self::Nested);
  bus.Fire(OnStartGame{.IsGameStarted = true});
  // One call from Once plus two from Nested, the outer and the inner one. Firing again does not
  // alter the list, so no exception is raised.
  EXPECT_EQ(self.calls, 3);
}

class SignalBusSceneTest : public testing_support::SceneTest {};

TEST_F(SignalBusSceneTest, DestroyedReceiversAndEntriesWithoutAnObjectAreSkipped) {
  Handler* h = nullptr;
  Load([&](Scene& s) { h = s.CreateGameObject("h")->AddComponent<Handler>(); });
  SignalBus bus;
  int callbacks = 0;
  bus.Sub(h, &Handler::OnStart);
  bus.Sub<OnStartGame>(Action<const OnStartGame&>(h, [&](const OnStartGame&) { ++callbacks; }));
  // Static builds an entry without a receiver. It is stored like the others and counted by
  // GetList, but skipped on delivery.
  bus.Sub<OnStartGame>(Action<const OnStartGame&>::Static([&](const OnStartGame&) { ++callbacks; }));
  bus.Fire(OnStartGame{});
  EXPECT_EQ(h->calls, 1);
  EXPECT_EQ(callbacks, 1);  // the entry without a receiving object is never called

  Destroy(&h->gameObject());
  Frames(1);
  bus.Fire(OnStartGame{});
  // The callback is bound to the destroyed component, so it is skipped although the lambda itself
  // could still run.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(bus.GetList<OnStartGame>().size(), 3u);  // entries stay until unsubscribed
  bus.Clear();
  EXPECT_TRUE(bus.GetList<OnStartGame>().empty());
}

}  // namespace
