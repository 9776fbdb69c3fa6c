// The injection root: start-up order, queued creation, markers and failures.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "framework/injection/camera_handler.h"
#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "framework/signals/signals.h"
#include "framework/time/wait_system.h"
#include "support/scene_fixture.h"

using namespace engine;
using namespace Template::Scripts::DI;
using Template::Scripts::WaitSystem;
using Template::Scripts::Signal::SignalBus;

namespace {

using Template::Scripts::DI::Schema;  // over the engine's plain one

// All the recording hooks below write into this one list, so a test can check order across
// components as well as within one. It outlives a single test, which is why the fixture's SetUp
// empties it.
std::vector<std::string> g_order;

// Wallet and Bank both implement this, so a field of this type has two candidates. The values 5
// and 1000 show which one was injected.
struct IMoney : Interface {
  virtual int Money() const = 0;
};

// Services on the system object.
struct Wallet : MonoBehaviour, IMoney, IInitSystem {
  int Money() const override { return 5; }
  void OnInit() override { g_order.push_back("Wallet.OnInit"); }
};
struct Bank : MonoBehaviour, IMoney {
  int Money() const override { return 1000; }
};
struct Service : MonoBehaviour {};
// The only one of the two service types placed on the system object. Ref<SpecialService> is filled
// from it, while Ref<Service> is not, because In compares classes exactly.
struct SpecialService : Service {};

struct Hud : SingleMono {
  void OnSyncStart() override { g_order.push_back("Hud.OnSyncStart"); }
};

struct Part : MonoBehaviour {};
// Unlike In, the Get and GetChild lookups accept this where a Part is asked for, so an object
// holding both yields two entries in an array field.
struct SpecialPart : Part {};

// Records its hooks and what it received.
struct Probe : InjectedMono {
  // Tests set it after AddComponent but still see it in the hook entries, because the hooks run
  // later than the assignment. Describe lists it as a Field, and clones report their template's
  // id.
  std::string id = "probe";
  SignalBus* _signal = nullptr;
  Ref<IMoney> _money;
  Ref<Service> _service;        // only a SpecialService is offered: stays unset
  Ref<SpecialService> _special;
  WaitSystem* _wait = nullptr;
  Ref<Hud> _hud;
  Ref<Part> _part;
  std::vector<Ref<Part>> _parts;
  Ref<Part> _childPart;
  std::vector<Ref<Part>> _childParts;
  Ref<Wallet> _wallet;
  std::vector<Ref<Wallet>> _wallets;
  Ref<Part> _twice;             // marked Find and Get: Get wins
  // Lists are the unsupported container here: each of the three markers is refused with an error,
  // while the std::vector fields above are filled.
  std::list<Ref<Part>> _listGet, _listChild, _listFind;
  // starts counts injections that reached OnSyncStart. lastCall rises only after the routine's
  // wait, so it stays 0 until the scene has run for 0.2 seconds.
  int starts = 0, lastCall = 0;

  // The marker decides where a value comes from: In takes it from what the root offers, Get from
  // the component's own object, GetChild from that object and those below it, Find from the scene.
  // Sub registers the handler on the root's bus.
  static void Describe(Schema<Probe>& s) {
    s.Field("id", &Probe::id)
        .In(&Probe::_signal)
        .In(&Probe::_money)
        .In(&Probe::_service)
        .In(&Probe::_special)
        .In(&Probe::_wait)
        .In(&Probe::_hud)
        .Find(&Probe::_twice)
        .Get(&Probe::_twice)
        .Get(&Probe::_part)
        .Get(&Probe::_parts)
        .GetChild(&Probe::_childPart)
        .GetChild(&Probe::_childParts)
        .Find(&Probe::_wallet)
        .Find(&Probe::_wallets)
        .Get(&Probe::_listGet)
        .GetChild(&Probe::_listChild)
        .Find(&Probe::_listFind)
        .Sub(&Probe::OnMerge);
  }
  void OnSyncStart() override {
    ++starts;
    g_order.push_back(id + ".OnSyncStart");
  }
  void OnSyncAfterStart() override { g_order.push_back(id + ".OnSyncAfterStart"); }
  // The part before co_await runs as soon as the routine starts, so LastCall is recorded during
  // start-up. The rest needs 0.2 seconds of frames, so LastCallEnd is missing from a list read
  // right after loading.
  Routine OnSyncLastCallRoutine() override {
    g_order.push_back(id + ".LastCall");
    co_await WaitForSeconds(0.2f);
    ++lastCall;
    g_order.push_back(id + ".LastCallEnd");
  }
  int merges = 0;
  // The leading :: is needed: inside the class the plain name OnMerge means this method, not the
  // signal type.
  void OnMerge(const ::OnMerge&) { ++merges; }
};

class InjectionTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { g_order.clear(); }

  // System object with the root and services, a SingleMono elsewhere.
  static GameObject* System(Scene& s) {
    // The order of the AddComponent calls below is the order in which the services are offered.
    // Wallet has to stay ahead of Bank, or the IMoney field would receive 1000 instead of 5.
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<MonoDI>();
    sys->AddComponent<SpecialService>();
    sys->AddComponent<Wallet>();
    sys->AddComponent<Bank>();
    sys->AddComponent<WaitSystem>();
    return sys;
  }
};

TEST_F(InjectionTest, RootInitialisesOnceThenEachComponentIsInjectedAndStartedInItsCreationHook) {
  Probe *a = nullptr, *b = nullptr;
  GameObject* hudObject = nullptr;
  // The builder only assembles objects. Ids assigned after AddComponent reach the hooks, so
  // nothing may rely on injection having happened inside the lambda.
  Load([&](Scene& s) {
    System(s);
    hudObject = s.CreateGameObject("Hud");
    hudObject->AddComponent<Hud>();
    GameObject* ga = s.CreateGameObject("A");
    a = ga->AddComponent<Probe>();
    a->id = "A";
    b = s.CreateGameObject("B")->AddComponent<Probe>();
    b->id = "B";
  });
  // The root initialises first, then the SingleMono starts, then each Probe runs all its hooks
  // before the next Probe begins. No LastCallEnd appears, as both routines are still waiting.
  EXPECT_EQ(g_order, (std::vector<std::string>{"Wallet.OnInit", "Hud.OnSyncStart", "A.OnSyncStart",
                                               "A.OnSyncAfterStart", "A.LastCall", "B.OnSyncStart",
                                               "B.OnSyncAfterStart", "B.LastCall"}));
  MonoDI* root = MonoDI::Instance();
  ASSERT_NE(root, nullptr);
  // _toInject: the system object's scripts, the scene's SingleMonos, the bus last.
  ASSERT_EQ(root->toInject().size(), 7u);
  // The five scripts from System, MonoDI included, fill indexes 0 to 4, so the Hud lands at 5 and
  // the bus at 6.
  EXPECT_EQ(root->toInject()[5].object, hudObject->GetComponent<Hud>());
  EXPECT_EQ(root->toInject().back().bus, &root->signal());

  EXPECT_EQ(a->_signal, &root->signal());
  EXPECT_EQ(a->_money->Money(), 5);    // first implementor in offer order
  EXPECT_FALSE(a->_service);           // a base class does not count
  EXPECT_TRUE(a->_special);            // the exact type does
  EXPECT_NE(a->_wait, nullptr);
  EXPECT_EQ(a->_hud.get(), hudObject->GetComponent<Hud>());
  EXPECT_EQ(a->_wallet.get(), FindObjectOfType<Wallet>());
  EXPECT_EQ(a->_wallets.size(), 1u);

  // Slightly longer than the 0.2 second wait, so both routines get past it.
  RunFor(0.25f);
  EXPECT_EQ(a->lastCall, 1);
  EXPECT_EQ(b->lastCall, 1);
  // Neither Probe subscribes by hand; the Sub marker did it during injection. One fire reaches
  // both, giving 1 + 1 merges.
  root->signal().Fire(::OnMerge{});
  EXPECT_EQ(a->merges + b->merges, 2);
}

TEST_F(InjectionTest, GetAndGetChildReachTheObjectAndItsDescendantsWithTheirRules) {
  Probe* p = nullptr;
  Part *own = nullptr, *special = nullptr, *hiddenPart = nullptr, *childPart = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("P");
    // Made and parented before the other child, so a depth-first walk meets it first. This makes
    // its absence from the array a result of being inactive and not of its position.
    GameObject* hidden = s.CreateGameObject("hidden");
    hidden->transform().SetParent(&go->transform());
    hidden->SetActive(false);
    GameObject* child = s.CreateGameObject("child");
    child->transform().SetParent(&go->transform());
    hiddenPart = hidden->AddComponent<Part>();
    childPart = child->AddComponent<Part>();
    // Added before the SpecialPart, so a single lookup on this object returns it and the array
    // lists it at index 0.
    own = go->AddComponent<Part>();
    special = go->AddComponent<SpecialPart>();
    p = go->AddComponent<Probe>();
    p->_childPart = childPart;  // preset values are overwritten
  });
  EXPECT_EQ(p->_part.get(), own);
  EXPECT_EQ(p->_twice.get(), own);  // the Get marker, not the Find
  ASSERT_EQ(p->_parts.size(), 2u);
  // Both are attached to the Probe's own object. The Parts on the two children are not counted,
  // since Get does not look below it.
  EXPECT_EQ(p->_parts[1].get(), special);  // the engine lookup matches derived types
  // Single: inactive descendants count (depth first, own object first).
  EXPECT_EQ(p->_childPart.get(), own);
  // Array: active objects only.
  std::vector<Part*> childParts;
  // Unwraps the references to plain pointers so the whole array can be compared at once, order
  // included.
  for (auto& r : p->_childParts) childParts.push_back(r.get());
  // Four Parts exist in this tree, but hiddenPart is left out because its object is inactive.
  EXPECT_EQ(childParts, (std::vector<Part*>{own, special, childPart}));

  // The list fields are refused with their two wordings, and left alone.
  EXPECT_EQ(log.Count(LogLevel::Error, "No support for list"), 2);
  // Together with the two above this makes three errors, one for each list field of the single
  // Probe.
  EXPECT_EQ(log.Count(LogLevel::Error, "Not support for list"), 1);
  EXPECT_TRUE(p->_listGet.empty());
}

TEST_F(InjectionTest, SingleGetChildMayFindAnInactiveDescendantAnArrayNever) {
  Probe* p = nullptr;
  Part* hiddenPart = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("P");
    GameObject* hidden = s.CreateGameObject("hidden");
    hidden->transform().SetParent(&go->transform());
    hidden->SetActive(false);
    // The only Part in the tree. With none on the Probe's own object, the single GetChild has to
    // go down to this inactive child.
    hiddenPart = hidden->AddComponent<Part>();
    p = go->AddComponent<Probe>();
  });
  EXPECT_EQ(p->_childPart.get(), hiddenPart);
  EXPECT_TRUE(p->_childParts.empty());
  // Get stops at the Probe's own object, which has no Part, although GetChild found one below.
  EXPECT_FALSE(p->_part);
}

struct MergeCounter : InjectedMono {
  // Static, so the count can still be read after the component is destroyed. Nothing resets it, so
  // it also carries over to later uses in the same process.
  static inline int calls = 0;
  static void Describe(Schema<MergeCounter>& s) { s.Sub(&MergeCounter::OnMerge); }
  void OnMerge(const ::OnMerge&) { ++calls; }
};

TEST_F(InjectionTest, ComponentDestroyedBeforeItsHookUnsubscribedIsNotCalled) {
  // Both die in one batch: every object is dead before any destruction hook
  // runs, so a signal fired from the first hook skips the second component,
  // still subscribed at that moment.
  struct Announcer : MonoBehaviour {
    // The root is on another object that is not being destroyed, so its bus is still there to fire
    // on from this hook.
    void OnDestroy() override { MonoDI::Instance()->signal().Fire(::OnMerge{}); }
  };
  GameObject* group = nullptr;
  Load([&](Scene& s) {
    System(s);
    group = s.CreateGameObject("group");
    // The announcer sits on the parent and the counter on the child, so the announcer's
    // destruction hook comes first, while the counter is still in the list.
    group->AddComponent<Announcer>();
    GameObject* child = s.CreateGameObject("child");
    child->transform().SetParent(&group->transform());
    child->AddComponent<MergeCounter>();
  });
  // A fire while everything is alive proves that the counter is subscribed. Without it, the
  // unchanged count after the destruction would show nothing.
  MonoDI::Instance()->signal().Fire(::OnMerge{});
  EXPECT_EQ(MergeCounter::calls, 1);
  Destroy(group);
  // Destroy only marks the group; the objects and their hooks are processed in this frame.
  Frames(1);
  EXPECT_EQ(MergeCounter::calls, 1);
  EXPECT_TRUE(MonoDI::Instance()->signal().GetList<::OnMerge>().empty());  // then its hook unsubscribed it
}

TEST_F(InjectionTest, GetFindingNothingClearsAndInWithoutMatchKeepsThePresetValue) {
  // Get and In treat a missing match differently: Get overwrites the field with nothing, In leaves
  // the field as it was. The two preset fields below show one case each.
  struct Lonely : InjectedMono {
    Ref<Part> _part;
    SignalBus* _bus = nullptr;
    Ref<Bank> _bank;  // no Bank in this scene
    static void Describe(Schema<Lonely>& s) { s.Get(&Lonely::_part).In(&Lonely::_bus).In(&Lonely::_bank); }
  };
  Lonely* l = nullptr;
  Part* elsewhere = nullptr;
  Load([&](Scene& s) {
    s.CreateGameObject("System")->AddComponent<MonoDI>();  // no IInitSystem: still initialises
    elsewhere = s.CreateGameObject("x")->AddComponent<Part>();
    GameObject* go = s.CreateGameObject("L");
    // Keeps injection from happening during Load, so the fields can be preset afterwards and
    // injection triggered by SetActive.
    go->SetActive(false);
    l = go->AddComponent<Lonely>();
  });
  // Belongs to a different object, so Get on L cannot find it and has to replace it with an unset
  // reference.
  l->_part = elsewhere;
  // Created among the assets and not on the system object, so the root does not offer it and In
  // has no Bank to match.
  Bank* preset = engine.assets().CreateGameObject("bank")->AddComponent<Bank>();
  l->_bank = preset;
  // Injection runs inside this call, so the checks can follow without a frame in between.
  l->gameObject().SetActive(true);
  EXPECT_FALSE(l->_part);
  EXPECT_EQ(l->_bank.get(), preset);
  EXPECT_EQ(l->_bus, &MonoDI::Instance()->signal());
}

// Creates templates while it starts.
struct Spawner : InjectedMono {
  std::string id;
  std::vector<const GameObject*> spawn;
  bool childInjectedAtOnce = true;
  // Both fields are described so that a clone carries them: the clone of X needs its id for the
  // log and its spawn list to create Z.
  static void Describe(Schema<Spawner>& s) { s.Field("id", &Spawner::id).Field("spawn", &Spawner::spawn); }
  void OnSyncStart() override {
    g_order.push_back(id + ".OnSyncStart");
    for (const GameObject* t : spawn) {
      // Called from within a start, so this component's own injection is still in progress and the
      // clone has to wait for its turn.
      GameObject* c = Instantiate(t);
      // Created while injecting: queued, so not yet injected here.
      if (c->GetComponent<Probe>() && c->GetComponent<Probe>()->starts > 0) childInjectedAtOnce = true;
      // A clone without a Probe, such as X, leaves the flag alone. For A the flag is therefore
      // decided by Y, whose starts is still 0 here.
      if (c->GetComponent<Probe>() && c->GetComponent<Probe>()->starts == 0) childInjectedAtOnce = false;
    }
  }
  void OnSyncAfterStart() override { g_order.push_back(id + ".OnSyncAfterStart"); }
};

TEST_F(InjectionTest, ComponentsCreatedDuringAStartAreQueuedInCreationOrder) {
  // Templates are made in the asset store and not in the scene, so they are not injected
  // themselves; only their clones add entries to the order.
  auto makeProbe = [&](const std::string& id) {
    GameObject* t = engine.assets().CreateGameObject(id);
    t->AddComponent<Probe>()->id = id;
    return t;
  };
  GameObject* z = makeProbe("Z");
  GameObject* x = engine.assets().CreateGameObject("X");
  auto* xs = x->AddComponent<Spawner>();
  xs->id = "X";
  xs->spawn = {z};
  GameObject* y = makeProbe("Y");
  Spawner* a = nullptr;
  Load([&](Scene& s) {
    System(s);
    a = s.CreateGameObject("A")->AddComponent<Spawner>();
    a->id = "A";
    a->spawn = {x, y};
  });
  // A's start clones X and Y, so the queue is [X, Y]. A finishes its own hooks, then X starts and
  // clones Z, giving [Y, Z]. Z is therefore last although X created it before Y was started.
  EXPECT_EQ(g_order, (std::vector<std::string>{"Wallet.OnInit", "A.OnSyncStart", "A.OnSyncAfterStart",
                                               "X.OnSyncStart", "X.OnSyncAfterStart", "Y.OnSyncStart",
                                               "Y.OnSyncAfterStart", "Y.LastCall", "Z.OnSyncStart",
                                               "Z.OnSyncAfterStart", "Z.LastCall"}));
  EXPECT_FALSE(a->childInjectedAtOnce);

  // Outside any injection, a clone is started before Instantiate returns.
  g_order.clear();
  // No start is running now, so there is nothing to queue behind, and starts is already 1 on the
  // next line.
  GameObject* now = Instantiate(y);
  EXPECT_EQ(now->GetComponent<Probe>()->starts, 1);
  EXPECT_EQ(g_order.front(), "Y.OnSyncStart");
}

TEST_F(InjectionTest, InactiveComponentIsInjectedOnFirstActivationAndGetsNoLastCallWhenStartedInactive) {
  struct Hider : InjectedMono {
    // Switches its own object off in the middle of its start, so it is inactive when the last-call
    // routine would be due.
    void OnSyncStart() override { gameObject().SetActive(false); }
    // It has no wait before the entry, so a started routine would record it at once. An empty
    // count therefore means that it was not started at all.
    Routine OnSyncLastCallRoutine() override {
      g_order.push_back("Hider.LastCall");
      co_return;
    }
  };
  Probe* late = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("late");
    go->SetActive(false);
    late = go->AddComponent<Probe>();
    late->id = "late";
    s.CreateGameObject("hider")->AddComponent<Hider>();
  });
  EXPECT_EQ(late->starts, 0);
  EXPECT_EQ(late->_signal, nullptr);
  // Lets a few frames pass, so the activation comes well after the scene's start-up and still
  // triggers the injection.
  Frames(3);
  late->gameObject().SetActive(true);
  EXPECT_EQ(late->starts, 1);
  EXPECT_NE(late->_signal, nullptr);
  EXPECT_EQ(std::count(g_order.begin(), g_order.end(), "Hider.LastCall"), 0);
}

TEST_F(InjectionTest, SingleMonoUnderTheRootIsReportedOnceAndInitGoesOn) {
  Probe* p = nullptr;
  Load([&](Scene& s) {
    GameObject* sys = System(s);
    GameObject* sub = s.CreateGameObject("sub");
    // Puts the Hud below the system object, where it is collected both with the system object's
    // scripts and with the scene's SingleMonos.
    sub->transform().SetParent(&sys->transform());
    sub->AddComponent<Hud>();
    p = s.CreateGameObject("p")->AddComponent<Probe>();
  });
  EXPECT_EQ(log.Count(LogLevel::Error, "SingleMono must not be placed in the system object"), 1);
  EXPECT_TRUE(p->_hud);
  // Five scripts from System, the Hud twice and the bus make 8, against 7 when the Hud stands
  // elsewhere. The error does not remove the extra entry.
  EXPECT_EQ(MonoDI::Instance()->toInject().size(), 8u);  // offered twice
}

TEST_F(InjectionTest, HookErrorIsLoggedAndTheNextComponentIsStillInjected) {
  struct Broken : InjectedMono {
    // Thrown in the middle of an injection, to check that the root catches it and finishes its own
    // bookkeeping.
    void OnSyncStart() override { throw std::runtime_error("start failed"); }
  };
  Probe* p = nullptr;
  Load([&](Scene& s) {
    System(s);
    s.CreateGameObject("broken")->AddComponent<Broken>();
    p = s.CreateGameObject("p")->AddComponent<Probe>();
  });
  EXPECT_EQ(log.Count(LogLevel::Error, "start failed in Broken.OnSyncStart"), 1);
  // Components created during an injection are queued, so a flag left set would keep later ones
  // waiting behind a start that has already ended.
  EXPECT_FALSE(MonoDI::Instance()->isInjecting());
  EXPECT_EQ(p->starts, 1);
}

TEST_F(InjectionTest, DestroyedComponentIsUnsubscribedAndANewSceneFindsItsOwnRoot) {
  Probe* p = nullptr;
  // Builds both scenes and reassigns p each time, so after the second load p is the new scene's
  // Probe.
  auto build = [&](Scene& s) {
    System(s);
    p = s.CreateGameObject("p")->AddComponent<Probe>();
  };
  engine.SetBuildList({{"One", build}, {"Two", build}});
  engine.LoadSceneNow(0);
  MonoDI* first = MonoDI::Instance();
  EXPECT_EQ(first->signal().GetList<::OnMerge>().size(), 1u);
  int callbacks = 0;
  Probe* old = p;
  // Added by hand with the Probe as receiver. It is not part of Probe's description, so the
  // component's destruction does not take it out of the list.
  first->signal().Sub<SaveData>(Action<const SaveData&>(old, [&](const SaveData&) { ++callbacks; }));
  Destroy(&p->gameObject());
  Frames(1);
  EXPECT_TRUE(first->signal().GetList<::OnMerge>().empty());
  EXPECT_EQ(first->signal().GetList<SaveData>().size(), 1u);  // callbacks are not removed
  first->signal().Fire(SaveData{});
  EXPECT_EQ(callbacks, 0);  // ... but skipped

  // Unlike LoadSceneNow, the switch waits for the next frame, so Frames(1) is needed before the
  // new root can be read.
  SceneManager::LoadScene(1);
  Frames(1);
  MonoDI* second = MonoDI::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(p->_signal, &second->signal());
  // The count is 1 and not 2: each root owns its own bus, so the new scene starts with no old
  // subscriptions.
  EXPECT_EQ(second->signal().GetList<::OnMerge>().size(), 1u);
}

TEST_F(InjectionTest, WithoutARootComponentsAreNotInjected) {
  Probe* p = nullptr;
  // No System call, so there is no MonoDI and nothing to start the component: its hooks do not
  // run.
  Load([&](Scene& s) { p = s.CreateGameObject("p")->AddComponent<Probe>(); });
  EXPECT_EQ(MonoDI::Instance(), nullptr);
  EXPECT_EQ(p->starts, 0);
}

struct BaseUnit : InjectedMono {
  Ref<Part> _basePart;
  int baseCalls = 0;
  static void Describe(Schema<BaseUnit>& s) { s.Get(&BaseUnit::_basePart).Sub(&BaseUnit::OnBase); }
  void OnBase(const OnStartGame&) { g_order.push_back("base"); }
};
struct DerivedUnit : BaseUnit {
  Ref<Part> _ownPart;
  // A description does not include the base class by itself. Base<BaseUnit>() brings in its field
  // and handler, which are placed after the ones listed here.
  static void Describe(Schema<DerivedUnit>& s) {
    s.Get(&DerivedUnit::_ownPart).Sub(&DerivedUnit::OnOwn).Sub(&DerivedUnit::OnOwnToo).Base<BaseUnit>();
  }
  void OnOwn(const OnStartGame&) { g_order.push_back("own"); }
  void OnOwnToo(const OnStartGame&) { g_order.push_back("own too"); }
};
struct PlainDerived : BaseUnit {};  // inherits the description as it is

TEST_F(InjectionTest, BaseClassMarkersAndHandlersComeAfterTheClassOwn) {
  DerivedUnit* d = nullptr;
  PlainDerived* plain = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* go = s.CreateGameObject("d");
    go->AddComponent<Part>();
    d = go->AddComponent<DerivedUnit>();
    plain = s.CreateGameObject("plain")->AddComponent<PlainDerived>();
  });
  EXPECT_TRUE(d->_ownPart);
  EXPECT_TRUE(d->_basePart);
  // Its object holds no Part. The inherited description still applied, as the second "base" entry
  // below shows.
  EXPECT_FALSE(plain->_basePart);  // injected, found nothing on its object
  g_order.clear();
  MonoDI::Instance()->signal().Fire(OnStartGame{});
  // The first three come from d, with its own handlers ahead of the inherited one. The last comes
  // from plain, which was created after it and has only the base handler.
  EXPECT_EQ(g_order, (std::vector<std::string>{"own", "own too", "base", "base"}));
}

TEST_F(InjectionTest, CameraHandlerBindsTheCanvasToTheSceneCamera) {
  Canvas* canvas = nullptr;
  Camera* camera = nullptr;
  Load([&](Scene& s) {
    System(s);
    GameObject* cam = s.CreateGameObject("Main Camera");
    camera = cam->AddComponent<Camera>();
    cam->AddComponent<CameraHandler>();
    GameObject* ui = s.CreateGameObject("Canvas");
    canvas = ui->AddComponent<Canvas>();
    ui->AddComponent<InjectCameraInCanvas>();
  });
  // The builder never sets worldCamera, so the link can only come from the two handler components.
  EXPECT_EQ(canvas->worldCamera.get(), camera);
}

TEST(TypeHelperTest, EnumeratedTypeOfArraysAndGenerics) {
  EXPECT_EQ(*TypeHelperExtensions::GetEnumeratedType<std::vector<int>>(), typeid(int));
  EXPECT_EQ(*TypeHelperExtensions::GetEnumeratedType<Part* [3]>(), typeid(Part*));
  // Only the outer layer is removed: a list of Ref<Part> yields Ref<Part>, not Part. A bare
  // Ref<Part> on the next line does yield Part.
  EXPECT_EQ(*TypeHelperExtensions::GetEnumeratedType<std::list<Ref<Part>>>(), typeid(Ref<Part>));
  EXPECT_EQ(*TypeHelperExtensions::GetEnumeratedType<Ref<Part>>(), typeid(Part));
  // A type without elements gives a null pointer, so callers have to test the result before
  // dereferencing it, as the lines above do not need to.
  EXPECT_EQ(TypeHelperExtensions::GetEnumeratedType<int>(), nullptr);
}

}  // namespace
