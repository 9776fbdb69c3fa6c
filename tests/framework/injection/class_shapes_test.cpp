// Component classes of every shape the game writes: other bases listed before
// the injected one, derived descriptions that name no base, the bus as a Ref.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component_type.h"
#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "framework/signals/signals.h"
#include "support/scene_fixture.h"

using namespace engine;
using namespace Template::Scripts::DI;
using Template::Scripts::Signal::SignalBus;

namespace {

using Template::Scripts::DI::Schema;

// Lets a holder ask for the count without naming the class that provides it. Its virtual method
// also shows through which object a call arrives.
struct Tally : Interface {
  virtual int Total() const = 0;
};

// An initialising service listed before the injected base, like a money
// service: its InjectedMono part does not sit at the object's address.
struct Ledger : IInitSystem, Tally, InjectedMono {
  // Counters start at zero and are raised by one call each, so a handler run twice, or on a
  // wrongly adjusted pointer, shows up in the checks.
  int inits = 0, merges = 0, callbacks = 0;
  std::string last;
  SignalBus* _signal = nullptr;
  // In marks _signal for injection and Sub names the handler to be subscribed, here as a template
  // argument. OnCallback is left out on purpose of the list, so it hears nothing until a test
  // subscribes it.
  static void Describe(Schema<Ledger>& s) { s.In(&Ledger::_signal).Sub<&Ledger::OnMerge>(); }
  void OnInit() override { ++inits; }
  int Total() const override { return merges; }
  // The method has the same name as the event, which it hides inside the class; the leading :: is
  // needed to reach the event type.
  void OnMerge(const ::OnMerge& m) {
    ++merges;
    last = "merge " + std::to_string(m.UnitLevel);
  }
  void OnCallback(const OnStartGame&) { ++callbacks; }
};

// Listed first in the class below, it moves the whole Ledger part away from the start of the
// object, so inherited handlers need a pointer adjustment too.
struct Stamp : Interface {
  int stamp = 1;
};

// Derived again, with its own description that names no base (and its handler
// as a member pointer).
struct AuditedLedger : Stamp, Ledger {
  int audits = 0;
  static void Describe(Schema<AuditedLedger>& s) { s.Field("audits", &AuditedLedger::audits).Sub(&AuditedLedger::OnWin); }
  void OnWin(const OnStartGame&) { ++audits; }
  // Adds the audits, so its total differs from a plain ledger's once OnStartGame has been fired.
  int Total() const override { return merges + audits; }
};

// Takes both dependencies as Ref, one to the bus and one to an interface, where Ledger takes the
// bus as a raw pointer.
struct Holder : InjectedMono {
  Ref<SignalBus> _bus;
  Ref<Tally> _tally;
  static void Describe(Schema<Holder>& s) { s.In(&Holder::_bus).In(&Holder::_tally); }
};

class ClassShapesTest : public testing_support::SceneTest {};

TEST_F(ClassShapesTest, HandlersOfClassesWithOtherBasesFirstReachTheirOwnObject) {
  Ledger* ledger = nullptr;
  AuditedLedger* audited = nullptr;
  Holder* holder = nullptr;
  Load([&](Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<MonoDI>();
    ledger = sys->AddComponent<Ledger>();
    audited = s.CreateGameObject("Audit")->AddComponent<AuditedLedger>();
    holder = s.CreateGameObject("Holder")->AddComponent<Holder>();
  });
  // Confirms the premise: the two addresses must differ, or the test would pass without exercising
  // any pointer adjustment.
  ASSERT_NE(static_cast<void*>(static_cast<InjectedMono*>(ledger)), static_cast<void*>(ledger));
  SignalBus& bus = MonoDI::Instance()->signal();
  EXPECT_EQ(ledger->inits, 1);
  EXPECT_EQ(ledger->_signal, &bus);
  EXPECT_EQ(audited->_signal, &bus) << "the base's marker is kept";
  bus.Fire(::OnMerge{.UnitLevel = 3});
  EXPECT_EQ(ledger->merges, 1);
  EXPECT_EQ(ledger->last, "merge 3");
  EXPECT_EQ(audited->merges, 1) << "the base's handler is kept";
  EXPECT_EQ(audited->last, "merge 3");
  bus.Fire(OnStartGame{});
  EXPECT_EQ(audited->audits, 1);

  // A method subscribed by hand, through a pointer to the derived class.
  bus.Sub(audited, &Ledger::OnCallback);
  bus.Fire(OnStartGame{});
  EXPECT_EQ(audited->callbacks, 1);
  // The manual subscription is added beside the described one: this event reaches both OnCallback
  // and OnWin, taking audits from 1 to 2.
  EXPECT_EQ(audited->audits, 2);
  // Names the same object and method as the Sub call. The next event then leaves callbacks at 1
  // but still raises audits to 3.
  bus.UnSub(audited, &Ledger::OnCallback);
  bus.Fire(OnStartGame{});
  EXPECT_EQ(audited->callbacks, 1);

  // Destroyed: unsubscribed by its own identity.
  Destroy(&audited->gameObject());
  // The frame lets the destruction finish before the next event, which must no longer reach the
  // destroyed object. The list then holds one OnMerge handler, the plain ledger's.
  Frames(1);
  bus.Fire(::OnMerge{.UnitLevel = 4});
  EXPECT_EQ(ledger->merges, 2);
  EXPECT_EQ(bus.GetList<::OnMerge>().size(), 1u);
  // A total of 2 is the plain ledger's two merges; the audited one had reached 1 merge plus 3
  // audits, which is 4.
  EXPECT_EQ(holder->_tally->Total(), 2);
}

TEST_F(ClassShapesTest, ABusHeldAsARefWorksAndEndsWithItsRoot) {
  Holder* holder = nullptr;
  Load([&](Scene& s) {
    s.CreateGameObject("System")->AddComponent<MonoDI>();
    holder = s.CreateGameObject("Holder")->AddComponent<Holder>();
  });
  ASSERT_TRUE(holder->_bus);
  EXPECT_EQ(holder->_bus.get(), &MonoDI::Instance()->signal());
  int heard = 0;
  holder->_bus->Sub(Action<const OnStartGame&>(holder, [&](const OnStartGame&) { ++heard; }));
  holder->_bus->Fire(OnStartGame{});
  EXPECT_EQ(heard, 1);
  // A copy is taken because the holder goes with its scene. The new scene has no MonoDI, and the
  // copy must turn false instead of pointing at the old bus.
  const Ref<SignalBus> kept = holder->_bus;
  Load([](Scene& s) { s.CreateGameObject("Empty"); });
  EXPECT_FALSE(kept) << "the bus went with its root";
}

// A controller and a derived one whose description names no base.
struct Controller : InjectedMono {
  float speed = 1;
  Ref<Transform> _part;
  int starts = 0;
  static void Describe(Schema<Controller>& s) {
    // Three kinds of entry in one description: an editor field, a component fetched from the
    // object and a handler. The derived class must inherit each of them.
    s.Field("speed", &Controller::speed).Get(&Controller::_part).Sub(&Controller::OnStart);
  }
  void OnStart(const OnStartGame&) { ++starts; }
};
struct ControllerWithHints : Controller {
  int hints = 0;
  static void Describe(Schema<ControllerWithHints>& s) {
    s.Field("hints", &ControllerWithHints::hints).Sub(&ControllerWithHints::OnHint);
  }
  // Adds starts so that the result reveals the call order: with this handler first it adds 0,
  // while after OnStart it would add 1.
  void OnHint(const OnStartGame&) { hints += starts; }
};

// Keeps the order of the fields, which the tests compare as well as the names.
std::vector<std::string> FieldNames(const ComponentType& t) {
  std::vector<std::string> names;
  for (const auto& f : t.fields()) names.push_back(f.name);
  return names;
}

TEST_F(ClassShapesTest, ADerivedDescriptionWithoutItsBaseStillGetsTheBaseEntriesAfterItsOwn) {
  ComponentType::Of<Controller>();  // registered, as its folder registers it
  EXPECT_EQ(FieldNames(ComponentType::Of<ControllerWithHints>()), (std::vector<std::string>{"hints", "speed"}));
  ControllerWithHints* c = nullptr;
  Load([&](Scene& s) {
    s.CreateGameObject("System")->AddComponent<MonoDI>();
    c = s.CreateGameObject("c")->AddComponent<ControllerWithHints>();
  });
  EXPECT_TRUE(c->_part);
  MonoDI::Instance()->signal().Fire(OnStartGame{});
  EXPECT_EQ(c->hints, 0) << "own handler first";
  EXPECT_EQ(c->starts, 1);
  // Cloning copies the base's editor field too.
  c->speed = 7;
  // The default speed is 1, so a copy with 7 must have taken the value from the original through
  // the inherited entry.
  auto* copy = Instantiate(c);
  EXPECT_EQ(copy->speed, 7);
}

// Built before its base is: the base's registration completes it.
struct LateBase : InjectedMono {
  int level = 0;
  static void Describe(Schema<LateBase>& s) { s.Field("level", &LateBase::level); }
};
// The middle of a three-level chain. Like the leaf, its description doesn't mention its base, so
// the link must come from the class hierarchy itself.
struct EarlyMiddle : LateBase {
  int middle = 0;
  static void Describe(Schema<EarlyMiddle>& s) { s.Field("middle", &EarlyMiddle::middle); }
};
struct EarlyLeaf : EarlyMiddle {
  int leaf = 0;
  static void Describe(Schema<EarlyLeaf>& s) { s.Field("leaf", &EarlyLeaf::leaf); }
};

// Of builds a type on first use, so the order of these calls is the test: leaf, then middle, then
// base. Using one of these classes earlier in the program would spoil the first expectation.
TEST(ComponentTypeTest, TypesBuiltBeforeTheirBasesGainTheBaseEntriesWhenTheBaseIsBuilt) {
  // Held by reference throughout, so the later checks see this same description completed in
  // place.
  const ComponentType& leaf = ComponentType::Of<EarlyLeaf>();
  EXPECT_EQ(FieldNames(leaf), (std::vector<std::string>{"leaf"}));
  ComponentType::Of<EarlyMiddle>();
  EXPECT_EQ(FieldNames(leaf), (std::vector<std::string>{"leaf", "middle"}));
  // Building the root completes both descendants: level is appended to the middle type and also to
  // the leaf, two levels down, after the entries each already has.
  ComponentType::Of<LateBase>();
  EXPECT_EQ(FieldNames(ComponentType::Of<EarlyMiddle>()), (std::vector<std::string>{"middle", "level"}));
  EXPECT_EQ(FieldNames(leaf), (std::vector<std::string>{"leaf", "middle", "level"}));
}

}  // namespace
