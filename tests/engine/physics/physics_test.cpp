/*
 * Builds small scenes in code and checks how bodies, colliders, triggers, joints and queries
 * behave, through poses, speeds, hit lists and logged trigger calls. A test fills its scene in the
 * callback given to Load, lets it run with Frames or RunFor, then changes something from outside
 * and runs on before it compares. Trigger tests share one channel: scripts on the objects write
 * strings through a static pointer, which the fixture aims at its own vector for the length of a
 * test. Take empties that vector, so a check sees what came since the last Take. Layer pairs and
 * the trigger setting for queries are changed through static calls, so a test that changes one
 * puts it back before it ends. The determinism test does without the fixture and drives two
 * engines of its own, one after the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Records every trigger contact it receives as "Enter:other".
class TriggerLog : public MonoBehaviour {
 public:
  // Shared by all instances, so calls on different objects land in one list in the order they were
  // made. That is what lets a test check which side of a contact was told first.
  static std::vector<std::string>* sink;
  void OnTriggerEnter(Collider& c) override { Note("Enter", c); }
  void OnTriggerStay(Collider& c) override { Note("Stay", c); }
  void OnTriggerExit(Collider& c) override { Note("Exit", c); }
  // The entry starts with the listener's own name: a script on Door touched by Unit writes
  // "Door:Enter:Unit". Tests depend on this form, as they search for ":Stay:" or ":Exit:" and
  // compare the front part with a name. With no sink set the call is dropped.
  void Note(const char* what, Collider& c) {
    if (sink) sink->push_back(gameObject().name() + ":" + what + ":" + c.gameObject().name());
  }
};
std::vector<std::string>* TriggerLog::sink = nullptr;

// A script without trigger hooks: must never be visited.
class Quiet : public MonoBehaviour {
 public:
  // Gives the script a hook of another kind, so it is a script in use on its object and still has
  // nothing to say about triggers.
  void Update() override {}
};

// The size is the full edge length: Vector3(2) at the origin spans -1 to 1 on each axis. Without
// body the object is a static collider and the kinematic argument has no effect. The object is
// created in code at the given world position, and callers that want a parent set it afterwards.
GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3(1), bool body = false,
                bool kinematic = false, bool trigger = false) {
  GameObject* go = GameObject::Create(name);
  go->transform().position(pos);
  auto* c = go->AddComponent<BoxCollider>();
  c->size(size);
  c->isTrigger(trigger);
  if (body) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic(kinematic);
  }
  return go;
}

// An arm hanging from a fixed base on a hinge about z at the arm's top.
HingeJoint* HangingArm(GameObject*& arm) {
  // Kinematic, so the arm's weight can't pull it down.
  GameObject* base = Box("Base", {0, 2, 0}, Vector3(0.2f), true, true);
  arm = Box("Arm", {0, 1, 0}, Vector3(0.2f, 1, 0.2f), true);
  auto* hinge = arm->AddComponent<HingeJoint>();
  hinge->connectedBody = base->GetComponent<Rigidbody>();
  // In the arm's own space. The arm's centre is at y = 1, so the hinge sits at world y = 1.5,
  // which is 0.5 below the base's centre. Tests below check both numbers, so moving either box
  // means changing them too.
  hinge->anchor = {0, 0.5f, 0};
  hinge->axis = {0, 0, 1};
  // Spring, limits and motor are left as they come. Callers set what they need, and some replace
  // the axis, before the first frame runs.
  return hinge;
}

// Aims the static log at this test's own vector and clears the pointer again in TearDown. Without
// that, a script that outlives the test body could write to a vector that is gone.
class PhysicsTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { TriggerLog::sink = &events; }
  void TearDown() override { TriggerLog::sink = nullptr; }
  // Copies the log and then clears it, so successive calls cut the events into separate spans.
  // Tests also call it for the clearing alone, to drop the enters and stays of the warm-up frames.
  std::vector<std::string> Take() {
    auto e = events;
    events.clear();
    return e;
  }
  std::vector<std::string> events;
};

std::string Numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

// Keeps the order the query returned. A comparison with an unsorted list therefore checks the
// order of the hits as well as their names.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->gameObject().name());
  return out;
}

}  // namespace

// Takes one pair through its whole life. The door spans -1 to 1 and the unit starts at 4.5 to 5.5,
// so nothing is heard at first; at x = 0.5 the unit spans 0 to 1 and lies inside; at x = 9 it is
// clear again.
TEST_F(PhysicsTest, TriggerEnterStayExitOnLeaving) {
  GameObject *door = nullptr, *unit = nullptr;
  Load([&](Scene&) {
    door = Box("Door", {0, 0, 0}, Vector3(2), true, true, true);
    door->AddComponent<TriggerLog>();
    unit = Box("Unit", {5, 0, 0}, Vector3(1), true, true, true);
    unit->AddComponent<TriggerLog>();
  });
  Frames(3);
  EXPECT_TRUE(Take().empty());
  unit->transform().position({0.5f, 0, 0});
  Frames(2);  // two frames hold at least one step
  auto e = Take();
  // An assertion that stops the test, since the next lines index the first two entries.
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[0], "Door:Enter:Unit");
  EXPECT_EQ(e[1], "Unit:Enter:Door");
  // Two frames may hold more than one step. Further steps may add stays, but a second enter for
  // the same pair would be wrong.
  for (std::size_t i = 2; i < e.size(); ++i) EXPECT_NE(e[i].find(":Stay:"), std::string::npos) << e[i];
  Frames(3);
  for (auto& s : Take()) EXPECT_NE(s.find(":Stay:"), std::string::npos) << s;
  unit->transform().position({9, 0, 0});
  Frames(2);
  // The whole list is compared, so a stay before the exit or a second exit fails too.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Door:Exit:Unit", "Unit:Exit:Door"}));
}

// A contact must also end when one collider vanishes without moving. The three cases take the
// unit's collider out of play in different ways, and both sides must hear one exit, even the side
// whose object was switched off or destroyed.
TEST_F(PhysicsTest, TriggerExitOnDisableDeactivateAndDestroy) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> end;
  };
  std::vector<Case> cases = {
      {"disable", [](GameObject* g) { g->GetComponent<BoxCollider>()->enabled(false); }},
      {"deactivate", [](GameObject* g) { g->SetActive(false); }},
      {"destroy", [](GameObject* g) { Destroy(g); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* unit = nullptr;
    Load([&](Scene&) {
      // The zone has no body. The pair reports because the unit has one; two colliders without
      // bodies stay silent, as a later test shows.
      Box("Zone", {0, 0, 0}, Vector3(2), false, false, true)->AddComponent<TriggerLog>();
      unit = Box("Unit", {0, 0, 0}, Vector3(1), true, true);
      unit->AddComponent<TriggerLog>();
    });
    Frames(3);
    Take();
    c.end(unit);
    Frames(3);
    auto e = Take();
    // Destruction waits for the end of the frame: stays may come first.
    auto first = std::find_if(e.begin(), e.end(), [](auto& s) { return s.find(":Exit:") != std::string::npos; });
    // The lines below read through this iterator, so the test has to stop here if no exit was
    // logged.
    ASSERT_NE(first, e.end());
    EXPECT_EQ(*first, "Zone:Exit:Unit");
    EXPECT_EQ(*(first + 1), "Unit:Exit:Zone");
    EXPECT_EQ(e.end() - first, 2);  // once for each side, nothing after
  }
}

// While a contact stays, the scripts told of it are those on the objects at
// each step: one taken off hears no more, one put on hears from its next step.
TEST_F(PhysicsTest, StaysReachTheScriptsOnTheObjectsAtEachStep) {
  GameObject *zone = nullptr, *unit = nullptr;
  Load([&](Scene&) {
    zone = Box("Zone", {0, 0, 0}, Vector3(2), false, false, true);
    zone->AddComponent<TriggerLog>();
    unit = Box("Unit", {0, 0, 0}, Vector3(1), true, true);
    unit->AddComponent<TriggerLog>();
  });
  Frames(3);
  Take();
  // Counts the entries written by one listener. rfind with position 0 can match at the start of
  // the string and nowhere else, so it works as a prefix test. It calls Take, so asking once
  // empties the log for the next question.
  auto heard = [&](const char* who) {
    auto e = Take();
    return std::count_if(e.begin(), e.end(), [&](const std::string& s) { return s.rfind(who, 0) == 0; });
  };
  // Removes the script and leaves the object and its collider, so the contact itself goes on.
  Destroy(zone->GetComponent<TriggerLog>());
  Frames(1);  // gone at the end of this frame
  // Drops what the script still heard in the frame in which it was taken off.
  Take();
  Frames(6);
  EXPECT_EQ(heard("Zone:"), 0);
  // The question above emptied the log, so new steps are needed before the unit's side can be
  // asked about.
  Frames(6);
  EXPECT_GT(heard("Unit:Stay:Zone"), 0);
  // A script without trigger hooks goes on ahead of the new log, which must be found behind it.
  zone->AddComponent<Quiet>();
  zone->AddComponent<TriggerLog>();
  Frames(6);
  EXPECT_GT(heard("Zone:Stay:Unit"), 0);
  Destroy(unit->GetComponent<TriggerLog>());
  // The new log joins in the frame in which the old one is being removed, so for the rest of that
  // frame the object changes listeners while its contact stays.
  unit->AddComponent<TriggerLog>();
  Frames(1);
  Take();
  Frames(6);
  // Taken once and counted twice. Asking through heard would empty the log after the first count.
  auto e = Take();
  EXPECT_GT(std::count(e.begin(), e.end(), "Unit:Stay:Zone"), 0);
  EXPECT_GT(std::count(e.begin(), e.end(), "Zone:Stay:Unit"), 0);
}

// Zone and Wall overlap fully and both listen, but neither has a body, so the pair must produce no
// events at all.
TEST_F(PhysicsTest, StaticTriggerMeetsStaticColliderSilently) {
  Load([&](Scene&) {
    Box("Zone", {0, 0, 0}, Vector3(2), false, false, true)->AddComponent<TriggerLog>();
    Box("Wall", {0, 0, 0})->AddComponent<TriggerLog>();
  });
  Frames(5);
  EXPECT_TRUE(events.empty());
}

// A trigger of no body is looked at where bodies' bounds reach it, however
// the bodies overtook one another since the last step.
TEST_F(PhysicsTest, AStillTriggerMeetsTheBodyComingToItInAnyOrder) {
  struct Case {
    const char* name;
    float to[4];  // where each body goes, one of them onto the gate at 0
    const char* expected;
  };
  // The bodies start in ascending order of x: -20, -10, 10, 20. In the first row they end as B3,
  // B2, B1, B0 with B2 on the gate; in the second B3 passes B2; in the third B0 passes B1. The
  // gate spans -1 to 1, so a body at 10 or -10 stays clear of it.
  const Case cases[] = {
      {"the order turned round", {30, 20, 0, -30}, "Gate:Enter:B2"},
      {"the last jumps over all", {-20, -10, 10, 0}, "Gate:Enter:B3"},
      {"the first jumps over all", {0, -10, 10, 20}, "Gate:Enter:B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* bodies[4] = {};
    Load([&](Scene&) {
      Box("Gate", {0, 0, 0}, Vector3(2), false, false, true)->AddComponent<TriggerLog>();
      const float from[4] = {-20, -10, 10, 20};
      for (int i = 0; i < 4; ++i) bodies[i] = Box(Numbered("B", i), {from[i], 0, 0}, Vector3(0.5f), true, true);
    });
    Frames(3);
    Take();
    // Set directly, with no step between the four moves, so the next step finds the new order all
    // at once.
    for (int i = 0; i < 4; ++i) bodies[i]->transform().position({c.to[i], 0, 0});
    Frames(2);
    const auto after = Take();
    EXPECT_NE(std::find(after.begin(), after.end(), c.expected), after.end()) << testing::PrintToString(after);
  }
}

// The child's trigger has no body of its own and rides on the root's kinematic body. An enter must
// reach the scripts on the collider's object and those on the body's object.
TEST_F(PhysicsTest, TriggerOnChildReportsToBodyObjectToo) {
  GameObject* root = nullptr;
  Load([&](Scene&) {
    root = GameObject::Create("Root");
    root->AddComponent<Rigidbody>()->isKinematic(true);
    root->AddComponent<TriggerLog>();
    GameObject* child = Box("Child", {0, 0, 0}, Vector3(1), false, false, true);
    child->transform().SetParent(&root->transform());
    child->AddComponent<TriggerLog>();
    child->AddComponent<Quiet>();
    Box("Wall", {0, 0, 0})->AddComponent<TriggerLog>();
  });
  Frames(2);
  auto e = Take();
  EXPECT_NE(std::find(e.begin(), e.end(), "Child:Enter:Wall"), e.end());
  EXPECT_NE(std::find(e.begin(), e.end(), "Root:Enter:Wall"), e.end());
  // The other side is told of the collider that was touched, so the name it logs is Child and not
  // Root.
  EXPECT_NE(std::find(e.begin(), e.end(), "Wall:Enter:Child"), e.end());
}

namespace {
// The game's layers as its content names them.
void UseGameLayers() {
  LayerMask::Names names;
  // The index is the layer's number: the layer collision test further down asks about layer 8 and
  // means Dead.
  names[7] = "Enemy";
  names[8] = "Dead";
  LayerMask::SetNames(names);
}
}  // namespace

// Three unit boxes stand on the z axis at 0, 2 and 4, the middle one on the Ignore Raycast layer.
// The same places are asked about with the default mask, with -1 and with a mask for one layer.
TEST_F(PhysicsTest, QueriesFollowLayerMasksAndIgnoreRaycast) {
  UseGameLayers();
  GameObject *enemy = nullptr, *hidden = nullptr;
  Load([&](Scene&) {
    enemy = Box("Enemy", {0, 0, 0});
    enemy->layer(LayerMask::NameToLayer("Enemy"));
    hidden = Box("Hidden", {0, 0, 2});
    hidden->layer(LayerMask::NameToLayer("Ignore Raycast"));
    Box("Plain", {0, 0, 4});
  });
  Frames(1);
  const int enemyMask = LayerMask::GetMask({"Enemy"});
  // The sphere reaches from z = -1 to z = 5 and so touches all three boxes; what is missing from
  // the list is missing because of the mask. With -1 every layer bit is set and the hidden box
  // comes back.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 2}, 3)), (std::vector<std::string>{"Enemy", "Plain"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 2}, 3, -1)), (std::vector<std::string>{"Enemy", "Hidden", "Plain"}));
  // The vector holds half sizes: 3 along z reaches from -1 to 5, past all three boxes, and the
  // mask leaves one.
  EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 2}, Vector3(1, 1, 3), Quaternion(1, 0, 0, 0), enemyMask)),
            (std::vector<std::string>{"Enemy"}));
  RaycastHit hit;
  // From in front: the Ignore Raycast box is skipped by the default set.
  ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Plain");
  // The ray starts at z = 10 and Plain's front face is at 4 + 0.5 = 4.5, so it travels 5.5.
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, 1)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(hit.point, Vector3(0, 0, 4.5f)), 0, 1e-3f);
  auto all = Physics::RaycastAll({0, 0, 10}, {0, 0, -1});
  ASSERT_EQ(all.size(), 2u);
  // Hits are expected nearest first, so Enemy comes second, behind Plain.
  EXPECT_EQ(all[1].collider->gameObject().name(), "Enemy");
  // The mask applies during the cast: the sphere passes through Plain, which stands in front, and
  // reports the enemy behind it.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 10}, 0.1f, {0, 0, -1}, hit, Physics::kInfinity, enemyMask));
  EXPECT_EQ(hit.collider->gameObject().name(), "Enemy");
  EXPECT_EQ(Physics::SphereCastAll({0, 0, 10}, 0.1f, {0, 0, -1}).size(), 2u);
  // A layer change counts at the next query.
  hidden->layer(0);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 10}, {0, 0, -1}).size(), 3u);
  // The nearest face is 5.5 away and the ray is 1 long.
  EXPECT_FALSE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit, 1.0f));  // too short
}

// Queries on a narrow mask look only at the colliders on its layers: every
// way a collider comes onto or leaves such a layer counts at once, also
// between two queries of one frame.
TEST_F(PhysicsTest, NarrowMaskQueriesSeeEveryLayerMove) {
  UseGameLayers();
  const int enemy = LayerMask::NameToLayer("Enemy");
  const int enemyMask = LayerMask::GetMask({"Enemy"});
  struct Case {
    const char* name;
    // Receives the three objects on the enemy layer. Cases that need another object look it up by
    // name or create it.
    std::function<void(GameObject& wall, GameObject& limb, GameObject& walker)> change;
    std::vector<std::string> found;  // by the enemy mask afterwards
    const char* joinsAtStep = nullptr;   // a new collider: in Bullet's world from the next step
  };
  const Case cases[] = {
      {"nothing", [](GameObject&, GameObject&, GameObject&) {}, {"Wall", "Limb", "Walker"}},
      {"a lone collider leaves", [](GameObject& w, GameObject&, GameObject&) { w.layer(0); }, {"Limb", "Walker"}},
      {"a body's part leaves", [](GameObject&, GameObject& l, GameObject&) { l.layer(0); }, {"Wall", "Walker"}},
      {"a body leaves", [](GameObject&, GameObject&, GameObject& k) { k.layer(0); }, {"Wall", "Limb"}},
      {"a lone collider comes over",
       [enemy](GameObject&, GameObject&, GameObject&) { GameObject::Find("Plain")->layer(enemy); },
       {"Wall", "Limb", "Walker", "Plain"}},
      {"a body's part comes over",
       [enemy](GameObject&, GameObject&, GameObject&) { GameObject::Find("Plain limb")->layer(enemy); },
       {"Wall", "Limb", "Walker", "Plain limb"}},
      {"a collider joins",
       [enemy](GameObject&, GameObject&, GameObject&) { Box("Post", {0, 0, -0.5f}, Vector3(0.3f))->layer(enemy); },
       {"Wall", "Limb", "Walker", "Post"},
       "Post"},
      {"a part switched off", [](GameObject&, GameObject& l, GameObject&) { l.GetComponent<BoxCollider>()->enabled(false); },
       {"Wall", "Walker"}},
      {"the walker walks off",
       [](GameObject&, GameObject&, GameObject& k) { k.GetComponent<Rigidbody>()->MovePosition({9, 0, 0}); },
       {"Wall"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject *wall = nullptr, *limb = nullptr, *walker = nullptr;
    Load([&](Scene&) {
      wall = Box("Wall", {0.5f, 0, 0}, Vector3(0.5f));
      walker = Box("Walker", {-0.5f, 0, 0}, Vector3(0.5f), true, true);
      limb = Box("Limb", {-0.5f, 0.5f, 0}, Vector3(0.3f));
      limb->transform().SetParent(&walker->transform());
      // Each object gets the layer itself, because a body's layer isn't handed to its parts: in
      // the case where the walker leaves, its limb is still found.
      for (GameObject* go : {wall, walker, limb}) go->layer(enemy);
      Box("Plain", {0, -0.5f, 0}, Vector3(0.3f));
      // A body with nothing on the enemy layer.
      GameObject* cart = Box("Cart", {0, 0.5f, 0.5f}, Vector3(0.3f), true, true);
      // Rides on the cart, so one case can bring a part onto the enemy layer while its body stays
      // off it.
      Box("Plain limb", {0, 0.5f, 0.9f}, Vector3(0.3f))->transform().SetParent(&cart->transform());
    });
    Frames(3);
    // Wall, Limb and Walker. If the start were wrong, the comparison after the change would mean
    // nothing.
    ASSERT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2, enemyMask)).size(), 3u);
    c.change(*wall, *limb, *walker);
    // The order of hits isn't under test here, so both lists are sorted before they are compared.
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    // At once, and after the next steps.
    std::vector<std::string> now = c.found;
    // A name given in joinsAtStep must also stand in found, since the result of the search is
    // erased without a check.
    if (c.joinsAtStep) now.erase(std::find(now.begin(), now.end(), c.joinsAtStep));
    // No step has run since the change. This covers MovePosition on the kinematic walker too: the
    // query expects it gone at once, and its limb with it, leaving Wall alone.
    EXPECT_EQ(sorted(Names(Physics::OverlapSphere({0, 0, 0}, 2, enemyMask))), sorted(now));
    Frames(2);
    EXPECT_EQ(sorted(Names(Physics::OverlapSphere({0, 0, 0}, 2, enemyMask))), sorted(c.found));
  }
}

// The first query runs straight after Load, before any frame. An explicit argument wins over the
// global setting in both directions: Collide finds the zone while the setting is off, and Ignore
// hides it while the setting is on.
TEST_F(PhysicsTest, TriggersInQueriesFollowTheGlobalSetting) {
  Load([&](Scene&) { Box("Zone", {0, 0, 0}, Vector3(1), false, false, true); });
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1).size(), 1u);
  Physics::queriesHitTriggers(false);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1).size(), 0u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, -1, QueryTriggerInteraction::Collide).size(), 1u);
  // Needed for the next check, and it also leaves the static setting on for the tests that follow.
  Physics::queriesHitTriggers(true);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, -1, QueryTriggerInteraction::Ignore).size(), 0u);
}

TEST_F(PhysicsTest, OrientedBoxAndOverlapOrderIsStable) {
  Load([&](Scene&) {
    // B0 is placed at x = 1.5 and B5 at x = 0, against the order of creation. The expected list
    // runs from B0 to B5, so a result sorted by position would fail.
    for (int i = 0; i < 6; ++i) Box(Numbered("B", i), {static_cast<float>(5 - i) * 0.3f, 0, 0}, Vector3(0.2f));
  });
  auto first = Names(Physics::OverlapBox({0.75f, 0, 0}, Vector3(2, 1, 1)));
  EXPECT_EQ(first, (std::vector<std::string>{"B0", "B1", "B2", "B3", "B4", "B5"}));
  Frames(10);
  // The order must also hold after steps have run, not just in a fresh world.
  EXPECT_EQ(Names(Physics::OverlapBox({0.75f, 0, 0}, Vector3(2, 1, 1))), first);
  // A thin box along x misses everything once turned a quarter about y
  // except the box at its centre.
  Quaternion quarter = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
  // The half length of 2 now lies along z, and along x the box covers 0.25 to 0.35. B4 is at 0.3
  // and spans 0.2 to 0.4; its neighbours end at 0.1 and begin at 0.5.
  EXPECT_EQ(Names(Physics::OverlapBox({0.3f, 0, 0}, Vector3(2, 0.05f, 0.05f), quarter)),
            (std::vector<std::string>{"B4"}));
}

TEST_F(PhysicsTest, SphereCastFirstHitAlongPickingRay) {
  Load([&](Scene&) {
    Box("Far", {0, 0, -20});
    Box("Near", {0.3f, 0, -5});
  });
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.1f, {0, 0, -1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Near");
  // The distance is how far the sphere's centre travels. Near's face is at z = -4.5 and the radius
  // is 0.1, so the centre stops at -4.4. The hit point lies on the face itself, which is why it is
  // checked against -4.5.
  EXPECT_NEAR(hit.distance, 4.4f, 0.02f);
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, 1)), 0, 1e-3f);
  EXPECT_NEAR(hit.point.z, -4.5f, 0.02f);
  // Both boxes end at y = 0.5, so a thin sphere at height 3 passes over them.
  EXPECT_FALSE(Physics::SphereCast({0, 3, 0}, 0.1f, {0, 0, -1}, hit));
}

// A child collider without a body of its own belongs to the body above it. Queries still name the
// child's own object, while attachedRigidbody gives the root's body.
TEST_F(PhysicsTest, CompoundChildCollidersBelongToTheBody) {
  GameObject *root = nullptr, *arm = nullptr;
  Load([&](Scene&) {
    root = Box("Root", {0, 5, 0}, Vector3(1), true);
    arm = Box("Arm", {2, 5, 0}, Vector3(0.5f));
    arm->transform().SetParent(&root->transform());
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
  });
  Frames(1);
  auto found = Physics::OverlapSphere({2, 5, 0}, 0.3f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject().name(), "Arm");
  EXPECT_EQ(found[0]->attachedRigidbody(), root->GetComponent<Rigidbody>());
  RunFor(3);
  // The body landed on its lowest collider and took the arm along.
  EXPECT_NEAR(arm->transform().position().y - root->transform().position().y, 0, 0.3f);
  EXPECT_LT(root->transform().position().y, 1.2f);
}

TEST_F(PhysicsTest, KinematicSwitchKeepsPosition) {
  GameObject* go = nullptr;
  Load([&](Scene&) { go = Box("Body", {1, 10, 2}, Vector3(1), true, true); });
  RunFor(1);
  // Compared exactly: a kinematic body must not drift at all under gravity.
  EXPECT_EQ(go->transform().position(), Vector3(1, 10, 2));
  auto* rb = go->GetComponent<Rigidbody>();
  go->transform().position({3, 10, 2});  // moved by the board while kinematic
  rb->isKinematic(false);
  // The object was moved through its transform with no step since. The switch has to take over
  // that pose, or the body would start falling from where it was last stepped.
  EXPECT_EQ(rb->position(), Vector3(3, 10, 2));
  Frames(6);
  const Vector3 fallen = go->transform().position();
  EXPECT_LT(fallen.y, 10);
  EXPECT_NEAR(fallen.x, 3, 1e-4f);
  rb->isKinematic(true);
  Frames(6);
  // Exact again: switching back holds the body where it was at that moment, with nothing left of
  // its falling speed.
  EXPECT_EQ(go->transform().position(), fallen);
  EXPECT_EQ(rb->velocity(), Vector3(0));
}

// A kinematic body's speed is its move over the last step, also after it
// stood still for a while and when it starts again.
TEST_F(PhysicsTest, KinematicSpeedFollowsItsMovesThroughRest) {
  GameObject* go = nullptr;
  Load([&](Scene&) { go = Box("Pusher", {0, 0, 0}, Vector3(1), true, true); });
  auto* rb = go->GetComponent<Rigidbody>();
  // The frame is as long as one fixed step, so a move made before a frame is the move of exactly
  // one step and the expected speeds can be worked out.
  constexpr float kStep = 0.02f;  // one fixed step per frame
  Frames(3, kStep);
  struct Phase {
    Vector3 move;
    float turn;  // radians about y per step
    int steps;
    Vector3 speed;
    Vector3 spin;
  };
  // Speed is the move divided by the step of 0.02: 0.1 gives 5, -0.2 gives -10 and 0.05 gives 2.5.
  // A turn of 0.1 radians gives a spin of 5 about y. The phases at rest between them expect zero
  // from their first step on.
  const Phase phases[] = {
      {{0.1f, 0, 0}, 0, 4, {5, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, 0, 6, {0, 0, 0}, {0, 0, 0}},
      {{0, 0, -0.2f}, 0, 3, {0, 0, -10}, {0, 0, 0}},
      {{0, 0, 0}, 0.1f, 3, {0, 0, 0}, {0, 5, 0}},
      {{0, 0, 0}, 0, 5, {0, 0, 0}, {0, 0, 0}},
      {{0.05f, 0, 0}, 0, 1, {2.5f, 0, 0}, {0, 0, 0}},
  };
  int n = 0;
  for (const Phase& p : phases) {
    for (int i = 0; i < p.steps; ++i) {
      go->transform().position(go->transform().position() + p.move);
      // Multiplied from the left, so the turn is about the world's y axis. A turn of zero gives
      // the identity and leaves the rotation alone.
      go->transform().rotation(glm::angleAxis(p.turn, Vector3(0, 1, 0)) * go->transform().rotation());
      Frames(1, kStep);
      // Read after every step and not once per phase, so a speed that arrives or fades a step late
      // is caught.
      const Vector3 v = rb->velocity(), w = rb->angularVelocity();
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v[k], p.speed[k], 1e-2f) << "phase " << n << " step " << i << " axis " << k;
        EXPECT_NEAR(w[k], p.spin[k], 1e-2f) << "phase " << n << " step " << i << " axis " << k;
      }
    }
    ++n;
  }
}

// A part moved on a kinematic body that stands still is found where it went,
// after any number of steps, and the body still where it stands.
TEST_F(PhysicsTest, PartsMovedOnAStillKinematicBodyAreFoundWhereTheyWent) {
  GameObject *body = nullptr, *part = nullptr;
  Load([&](Scene&) {
    body = Box("Body", {0, 0, 0}, Vector3(1), true, true);
    part = Box("Part", {0, 2, 0}, Vector3(0.5f));
    part->transform().SetParent(&body->transform());
  });
  // A small sphere on all layers. It returns names, so an empty list means that nothing was left
  // at the place.
  auto at = [](const Vector3& p) { return Names(Physics::OverlapSphere(p, 0.1f, -1)); };
  Frames(5);
  EXPECT_EQ(at({0, 2, 0}), (std::vector<std::string>{"Part"}));
  const Vector3 spots[] = {{4, 2, 0}, {4, 2, 3}, {-6, 0, 0}};
  for (const Vector3& spot : spots) {
    // The sums 4, 7 and -6 differ, which is enough to tell the spots apart in a failure message.
    SCOPED_TRACE(spot.x + spot.z);
    // The body stands unturned at the origin, so the local position is also the world position
    // that the query uses.
    part->transform().localPosition(spot);
    for (int i = 0; i < 4; ++i) {
      Frames(2);
      EXPECT_EQ(at(spot), (std::vector<std::string>{"Part"}));
      EXPECT_EQ(at({0, 0, 0}), (std::vector<std::string>{"Body"}));
    }
  }
}

TEST_F(PhysicsTest, VelocityChangeImpulseAndSpeedCap) {
  Rigidbody* rb = nullptr;
  Load([&](Scene&) {
    GameObject* go = Box("Body", {0, 0, 0}, Vector3(1), true);
    rb = go->GetComponent<Rigidbody>();
    rb->mass(4);
    rb->useGravity(false);
    rb->angularDrag(0);
  });
  Frames(1);
  rb->AddForce({0, 0, -20}, ForceMode::VelocityChange);
  // No step lies between the push and the read: the change has to show in the velocity at once.
  // VelocityChange leaves the mass of 4 out, while the impulse below is divided by it, -20 / 4 =
  // -5.
  EXPECT_NEAR(rb->velocity().z, -20, 1e-4f);
  rb->velocity({0, 0, 0});
  rb->AddForce({0, 0, -20}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().z, -5, 1e-4f);  // impulse / mass
  // Speed cap as the movement code does it: same direction, new length.
  rb->velocity({9.6f, 0, 7.2f});
  // 9.6 squared plus 7.2 squared is 92.16 + 51.84 = 144, so the speed is 12. Scaling to 8 must
  // keep the ratio of x to z.
  EXPECT_NEAR(rb->speed(), 12, 1e-4f);
  rb->velocity(glm::normalize(rb->velocity()) * 8.0f);
  EXPECT_NEAR(rb->speed(), 8, 1e-4f);
  EXPECT_NEAR(rb->velocity().x / rb->velocity().z, 9.6f / 7.2f, 1e-4f);
  Frames(3);
  EXPECT_NEAR(rb->speed(), 8, 1e-3f);  // no drag, no gravity
  rb->drag(5);
  Frames(3);
  EXPECT_LT(rb->speed(), 8);
}

TEST_F(PhysicsTest, ConstraintMasksFreezeAxes) {
  struct Case {
    int mask;
    bool moveX, moveY, turn;
  };
  const Case cases[] = {{kConstraintsNone, true, true, true},
                        {kFreezePosition, false, false, true},
                        {kFreezeRotation, true, true, false},
                        {kFreezeAll, false, false, false},
                        {kFreezePositionY, true, false, true}};
  // The three position flags fill bits 1 to 3 (2 + 4 + 8 = 14) and the three rotation flags bits 4
  // to 6 (16 + 32 + 64 = 112). Together they make 126.
  EXPECT_EQ(kFreezePosition, 14);
  EXPECT_EQ(kFreezeRotation, 112);
  EXPECT_EQ(kFreezeAll, 126);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Rigidbody* rb = nullptr;
    Load([&](Scene&) {
      rb = Box("Body", {0, 10, 0}, Vector3(1), true)->GetComponent<Rigidbody>();
      rb->constraints(c.mask);
    });
    Frames(1);
    // Pushes sideways and turns about z, while gravity is left on to test y. Ten frames are a
    // sixth of a second, so 3 units per second give a free x about half a unit, well past the 0.1
    // used as the border.
    rb->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    Frames(10);
    const Transform& t = rb->transform();
    // Compares two truth values, so a frozen axis that moves fails and so does a free axis that
    // stays put.
    EXPECT_EQ(std::abs(t.position().x) > 0.1f, c.moveX);
    EXPECT_EQ(std::abs(t.position().y - 10) > 0.1f, c.moveY);
    EXPECT_EQ(std::abs(glm::angle(t.rotation())) > 0.05f, c.turn);
  }
}

// Limbs held to the z plane are solved on the plane's rows only; they must
// swing as the same limbs left free in 3D do when nothing pushes them off it.
TEST_F(PhysicsTest, HingesOfBodiesHeldToThePlaneSwingAsFreeOnes) {
  struct Case {
    const char* name;
    bool spring, limits, motor, worldAnchored;
  };
  const Case cases[] = {
      {"spring", true, false, false, false},
      {"spring held by limits", true, true, false, false},
      {"motor", false, false, true, false},
      {"anchored to the world", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 holds the run with free bodies and index 1 the run with bodies held to the plane.
    // Both runs build the same scene and get the same push.
    std::vector<float> angles[2];
    float gap[2] = {0, 0};
    for (int held = 0; held < 2; ++held) {
      std::vector<HingeJoint*> hinges;
      std::vector<Rigidbody*> arms;
      Load([&](Scene&) {
        // Without a base prev is null, so the first hinge gets no connected body and holds its arm
        // to the world.
        GameObject* base = c.worldAnchored ? nullptr : Box("Base", {0, 2, 0}, Vector3(0.2f), true, true);
        GameObject* prev = base;
        for (int i = 0; i < 2; ++i) {
          // The arms are 1 long with centres at 1.5 and 0.5. The upper arm runs from 2 down to 1,
          // where the lower one begins, so every anchor lies on an arm's top.
          GameObject* arm = Box(Numbered("Arm", i), {0, 1.5f - 1.0f * i, 0}, Vector3(0.2f, 1, 0.2f), true);
          auto* rb = arm->GetComponent<Rigidbody>();
          rb->constraints(held ? kFreezePositionZ | kFreezeRotationX | kFreezeRotationY : kConstraintsNone);
          auto* h = arm->AddComponent<HingeJoint>();
          if (prev) h->connectedBody = prev->GetComponent<Rigidbody>();
          h->anchor = {0, 0.5f, 0};
          h->axis = {0, 0, 1};
          h->useSpring = c.spring;
          // The targets of 30 and -20 degrees lie beyond the limits of 15 set below, so in the
          // cases with limits the springs press against them and both have to work together.
          h->spring({40, 1, i == 0 ? 30.0f : -20.0f});
          h->useLimits = c.limits;
          h->limits({-15, 15});
          h->useMotor = c.motor;
          h->motor({i == 0 ? 90.0f : -45.0f, 30, false});
          hinges.push_back(h);
          arms.push_back(rb);
          prev = arm;
        }
      });
      Frames(2);
      // The push is about z, the hinges' own axis, so it gives the free bodies no reason to leave
      // the plane.
      arms[1]->AddTorque({0, 0, 6}, ForceMode::VelocityChange);
      for (int f = 0; f < 120; ++f) {
        Frames(1);
        // Samples both hinges twelve times, upper first, so a run ends with 24 angles in which
        // even places belong to the upper hinge and odd places to the lower.
        if (f % 10 == 0)
          for (HingeJoint* h : hinges) angles[held].push_back(h->angle());
        // The lower arm's top stays on the upper arm's bottom.
        gap[held] = std::max(gap[held], glm::distance(arms[0]->transform().TransformPoint({0, -0.5f, 0}),
                                                      arms[1]->transform().TransformPoint({0, 0.5f, 0})));
      }
    }
    // The loop below uses one index for both lists.
    ASSERT_EQ(angles[0].size(), angles[1].size());
    std::string trace;
    float worst = 0;
    for (std::size_t i = 0; i < angles[0].size(); ++i) {
      worst = std::max(worst, std::abs(angles[0][i] - angles[1][i]));
      trace += " " + std::to_string(angles[0][i]) + "/" + std::to_string(angles[1][i]);
    }
    // The two forms order their rows differently: a few degrees apart in the
    // frames after the push, together again once it has spread.
    EXPECT_LT(worst, 5.0f) << "free/held angles:" << trace;
    // Two runs that both stood still would agree perfectly. The first and second entries are the
    // upper and lower hinge at the first sample and the last is the lower hinge at the last one; a
    // chain that never moved would leave the sum near zero.
    EXPECT_GT(std::abs(angles[1].back() - angles[1].front()) + std::abs(angles[1][1]), 1.0f) << "it never swung";
    EXPECT_LT(gap[1], 0.03f) << "the held chain came apart";
    EXPECT_LT(gap[0], 0.03f) << "the free chain came apart";
  }
}

TEST_F(PhysicsTest, HingeSpringReturnsToItsTarget) {
  GameObject* arm = nullptr;
  HingeJoint* hinge = nullptr;
  Load([&](Scene&) {
    hinge = HangingArm(arm);
    hinge->useSpring = true;
    // The values are the spring's strength, its damping and the target angle in degrees.
    hinge->spring({50, 2, 0});
  });
  Frames(2);
  arm->GetComponent<Rigidbody>()->AddTorque({0, 0, 8}, ForceMode::VelocityChange);
  Frames(3);
  // Makes sure the push really moved the arm off its target, or the return to 0 would prove
  // nothing.
  EXPECT_GT(std::abs(hinge->angle()), 3.0f);
  RunFor(4);
  EXPECT_NEAR(hinge->angle(), 0, 2.0f);
  hinge->spring({50, 2, 30});
  RunFor(4);
  // The margin is wider than at 0: there the arm hangs straight down, while at 30 degrees its
  // weight pulls against the spring and it may settle a little short.
  EXPECT_NEAR(hinge->angle(), 30, 4.0f);
  // The anchor stays put: the arm's top is still at the base.
  EXPECT_NEAR(glm::length(arm->transform().TransformPoint({0, 0.5f, 0}) - Vector3(0, 1.5f, 0)), 0, 0.05f);
}

TEST_F(PhysicsTest, HingeMotorTurnsItsBodyAtTheTargetSpeed) {
  // The arm turns about its own length, so gravity neither helps nor brakes it.
  struct Case {
    bool useMotor;
    float targetVelocity;
  };
  for (const Case c : {Case{true, 60}, Case{true, -60}, Case{false, 60}}) {
    SCOPED_TRACE(std::to_string(c.useMotor) + " " + std::to_string(c.targetVelocity));
    GameObject* arm = nullptr;
    HingeJoint* hinge = nullptr;
    Load([&](Scene&) {
      hinge = HangingArm(arm);
      // Replaces the axis set by the helper while the scene is still being built.
      hinge->axis = {0, 1, 0};
      hinge->useMotor = c.useMotor;
      hinge->motor({c.targetVelocity, 50, false});
    });
    RunFor(0.5f);  // spin up
    // Leaves the spin-up out of the measurement. Over the one second that follows, the degrees
    // turned equal the speed in degrees per second. At 60 the arm ends near 90 degrees in all,
    // well short of half a turn, so the difference of two angles needs no unwrapping.
    const float before = hinge->angle();
    RunFor(1);
    const float turned = hinge->angle() - before;
    const float spin = glm::degrees(arm->GetComponent<Rigidbody>()->angularVelocity().y);
    if (c.useMotor) {
      EXPECT_NEAR(turned, c.targetVelocity, 6);
      EXPECT_NEAR(spin, c.targetVelocity, 6);
    } else {
      // The motor has a target but is switched off, so the arm must not turn.
      EXPECT_NEAR(turned, 0, 0.5f);
      EXPECT_NEAR(spin, 0, 0.5f);
    }
  }
}

TEST_F(PhysicsTest, AFreeSpinningMotorNeverBrakes) {
  for (const bool freeSpin : {false, true}) {
    SCOPED_TRACE(freeSpin);
    GameObject* arm = nullptr;
    HingeJoint* hinge = nullptr;
    Load([&](Scene&) {
      hinge = HangingArm(arm);
      hinge->axis = {0, 1, 0};
      hinge->useMotor = true;
      hinge->motor({60, 50, freeSpin});
    });
    RunFor(0.5f);
    auto* body = arm->GetComponent<Rigidbody>();
    // The push has to go the way the arm already turns; the other way it would brake instead of
    // overrunning the motor.
    const float sign = glm::degrees(body->angularVelocity().y) > 0 ? 1.0f : -1.0f;
    body->AddTorque({0, sign * glm::radians(240.0f), 0}, ForceMode::VelocityChange);  // flung on faster
    RunFor(0.5f);
    const float spin = std::abs(glm::degrees(body->angularVelocity().y));
    if (freeSpin)
      EXPECT_GT(spin, 200);
    else
      EXPECT_NEAR(spin, 60, 6);
  }
}

namespace {
// Three bodies held by two hinges, kinematic and frozen until released.
std::vector<Rigidbody*> Puppet(Vector3 at) {
  std::vector<Rigidbody*> bodies;
  GameObject* prev = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* part = Box(Numbered("Part", i), at + Vector3(0, 1.0f - 0.6f * i, 0), Vector3(0.3f, 0.5f, 0.3f),
                           true, true);
    auto* rb = part->GetComponent<Rigidbody>();
    // A part is held in two ways, by this mask and by being kinematic. A test that wants it to
    // fall has to lift both.
    rb->constraints(kFreezeAll);
    if (prev) {
      auto* h = part->AddComponent<HingeJoint>();
      h->connectedBody = prev->GetComponent<Rigidbody>();
      // The centres are 0.6 apart, so 0.3 above this part's centre lies midway between the two,
      // 0.05 above its own top at 0.25.
      h->anchor = {0, 0.3f, 0};
      h->axis = {0, 0, 1};
      h->useSpring = true;
      h->spring({100, 0.2f, 0});
    }
    bodies.push_back(rb);
    prev = part;
  }
  // Ordered from the top down: bodies[0] is the top part at 1 above the given point, followed by
  // parts at 0.4 and -0.2.
  return bodies;
}
}  // namespace

TEST_F(PhysicsTest, RagdollFallsWhenReleased) {
  std::vector<Rigidbody*> bodies;
  Load([&](Scene&) {
    bodies = Puppet({0, 3, 0});
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
  });
  Frames(10);
  for (auto* rb : bodies) rb->isKinematic(false);
  Frames(10);
  // The top part was built at 3 + 1 = 4. It is no longer kinematic, so the constraint mask alone
  // holds it here.
  EXPECT_NEAR(bodies[0]->transform().position().y, 4, 1e-4f);  // still frozen
  for (auto* rb : bodies) rb->constraints(kConstraintsNone);
  bodies[0]->AddForce({2, 0, 0}, ForceMode::VelocityChange);
  RunFor(3);
  for (auto* rb : bodies) EXPECT_LT(rb->transform().position().y, 1.5f);
  // The joints still hold the parts together.
  EXPECT_LT(glm::distance(bodies[0]->position(), bodies[1]->position()), 1.0f);
  EXPECT_LT(glm::distance(bodies[1]->position(), bodies[2]->position()), 1.0f);
}

// What came to rest stops costing steps within half a second; what still
// moves, however slowly it started, never sleeps.
TEST_F(PhysicsTest, ABodyAtRestSleepsSoonAfterItStops) {
  Rigidbody* box = nullptr;
  Load([&](Scene&) {
    box = Box("Box", {0, 1, 0}, Vector3(0.5f), true)->GetComponent<Rigidbody>();
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
  });
  float landedAt = -1, sleptAt = -1;
  for (int f = 0; f < 180 && sleptAt < 0; ++f) {
    Frames(1);
    const float t = f * kFrame;
    // The box is 0.5 high and rests at 0.25, so the first frame below 0.3 counts as the landing.
    // Settling after it is part of the 0.8 seconds allowed before sleep.
    if (landedAt < 0 && box->position().y < 0.3f) landedAt = t;
    if (box->IsSleeping()) sleptAt = t;
    EXPECT_FALSE(sleptAt >= 0 && landedAt < 0) << "asleep in the air at " << t;
  }
  ASSERT_GE(landedAt, 0) << "never landed";
  ASSERT_GE(sleptAt, 0) << "still awake 3 s after the drop";
  EXPECT_LT(sleptAt - landedAt, 0.8f);
  EXPECT_NEAR(box->position().y, 0.25f, 0.02f);
  // Exactly zero: a sleeping body must not report a leftover of its last movement.
  EXPECT_EQ(glm::length(box->velocity()), 0.0f);
  // A box sliding to a stop stays awake while it slides.
  box->velocity({2, 0, 0});
  Frames(1);
  EXPECT_FALSE(box->IsSleeping());
  // Follows the slide while it is faster than 0.9, including the frame in which it drops below.
  // When the box falls asleep after that is left open.
  for (int f = 0; f < 30 && glm::length(box->velocity()) > 0.9f; ++f) {
    Frames(1);
    EXPECT_FALSE(box->IsSleeping()) << "asleep while sliding at " << glm::length(box->velocity());
  }
}

TEST_F(PhysicsTest, ASleepingFigureStaysStillUntilAPushWakesItWhole) {
  std::vector<Rigidbody*> bodies;
  Load([&](Scene&) {
    bodies = Puppet({0, 3, 0});
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
  });
  for (auto* rb : bodies) {
    rb->isKinematic(false);
    rb->constraints(kConstraintsNone);
  }
  RunFor(0.3f);  // still falling
  // Sent to sleep in mid-air on purpose. With no ground beneath them, anything that still applied
  // gravity or solved the joints would show as movement.
  for (auto* rb : bodies) rb->Sleep();
  const Vector3 at = bodies[2]->position();
  RunFor(1);
  for (auto* rb : bodies) {
    EXPECT_TRUE(rb->IsSleeping()) << rb->name();
    EXPECT_EQ(glm::length(rb->velocity()), 0.0f) << rb->name();
  }
  EXPECT_EQ(bodies[2]->position(), at) << "held in the air while asleep";
  // Pushes the top part alone; the other two can wake only through the hinges that link them.
  bodies[0]->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  RunFor(0.5f);
  for (auto* rb : bodies) EXPECT_FALSE(rb->IsSleeping()) << rb->name() << " woken with its joints";
  EXPECT_LT(bodies[2]->position().y, at.y - 0.2f) << "falls again";
}

TEST_F(PhysicsTest, JointsSurviveKinematicSwitches) {
  std::vector<Rigidbody*> bodies;
  Load([&](Scene&) { bodies = Puppet({0, 3, 0}); });
  for (auto* rb : bodies) rb->constraints(0);
  bodies[0]->isKinematic(true);
  bodies[1]->isKinematic(false);
  bodies[2]->isKinematic(false);
  RunFor(1);
  // There and back with no step between, on the middle part that both hinges hold on to. The chain
  // must still be linked afterwards.
  bodies[1]->isKinematic(true);
  bodies[1]->isKinematic(false);
  RunFor(2);
  // Hanging from the kinematic top part, not fallen away.
  EXPECT_LT(glm::distance(bodies[0]->position(), bodies[2]->position()), 1.6f);
  // The lowest part is built at 2.8. If its hinge had been lost it would have fallen far below 2,
  // as this scene has no ground.
  EXPECT_GT(bodies[2]->position().y, 2.0f);
}

TEST_F(PhysicsTest, SpringJointPullsTowardsRestLength) {
  GameObject* ball = nullptr;
  Load([&](Scene&) {
    GameObject* anchor = Box("Anchor", {0, 0, 0}, Vector3(0.2f), true, true);
    ball = GameObject::Create("Ball");
    ball->transform().position({1, 0, 0});
    ball->AddComponent<SphereCollider>()->radius(0.1f);
    auto* rb = ball->AddComponent<Rigidbody>();
    // With gravity off, the spring, its damping and the drag are what acts on the ball.
    rb->useGravity(false);
    rb->drag(1);
    auto* s = ball->AddComponent<SpringJoint>();
    s->connectedBody = anchor->GetComponent<Rigidbody>();
    // No rest length is given. The ball is expected back at x = 1, the distance at which it was
    // joined, after being thrown outwards at 3 units per second.
    s->spring = 40;
    s->damper = 1;
  });
  Frames(2);
  ball->GetComponent<Rigidbody>()->velocity({3, 0, 0});
  RunFor(6);
  EXPECT_NEAR(ball->transform().position().x, 1, 0.05f);
}

TEST_F(PhysicsTest, LayerCollisionMatrix) {
  UseGameLayers();
  GameObject* body = nullptr;
  Load([&](Scene&) {
    body = Box("Body", {0, 2, 0}, Vector3(1), true);
    body->layer(LayerMask::NameToLayer("Dead"));
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
  });
  // Leaving out the last argument turns ignoring on for the pair. Layer 0 is where the ground
  // lies, as it was given no layer.
  Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Dead"), 0);
  RunFor(1.5f);
  EXPECT_LT(body->transform().position().y, -1);  // fell through
  // The pair is set through a static call, so it is put back here and the tests that follow find
  // these layers colliding again.
  Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Dead"), 0, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 0));
}

namespace {
// Builds its own engine, runs it for two seconds and returns the final poses as plain numbers. The
// engine goes at the end of the call, so a second run starts from a new one.
std::vector<float> RunPuppets() {
  Engine e;
  std::vector<Rigidbody*> bodies;
  e.SetBuildList({{"Run", [&](Scene&) {
                     for (int i = 0; i < 4; ++i) {
                       // The puppets stand 0.5 apart with parts 0.3 wide, so they can knock into
                       // each other and into the ground. Contacts and hinges between many bodies
                       // make the result depend on the order of solving.
                       auto p = Puppet({i * 0.5f, 2, 0});
                       bodies.insert(bodies.end(), p.begin(), p.end());
                     }
                     Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
                   }}});
  e.LoadSceneNow(0);
  for (auto* rb : bodies) {
    rb->constraints(0);
    rb->isKinematic(false);
  }
  bodies[0]->AddForce({3, 1, 0}, ForceMode::VelocityChange);
  for (int i = 0; i < 120; ++i) e.Frame(1.0f / 60);
  std::vector<float> out;
  for (auto* rb : bodies) {
    Vector3 p = rb->transform().position();
    Quaternion q = rb->transform().rotation();
    // Seven numbers per body, three for the place and four for the rotation: twelve bodies give
    // 84.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}
}  // namespace

TEST(PhysicsDeterminism, TwoRunsGiveTheSamePoses) {
  auto a = RunPuppets();
  auto b = RunPuppets();
  ASSERT_EQ(a.size(), b.size());
  // Compared without a margin, as determinism means the same values and not close ones.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(PhysicsTest, ClonesCopyDescribedFields) {
  GameObject* copy = nullptr;
  Load([&](Scene&) {
    GameObject* go = Box("Orig", {0, 0, 0}, Vector3(2, 3, 4), true);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->mass(7);
    rb->constraints(kFreezeRotation);
    // Cloned in the callback before a frame has run, so the copy has to take its values from the
    // components' fields and not from a world that was already stepped.
    copy = Instantiate(go);
  });
  EXPECT_EQ(copy->GetComponent<BoxCollider>()->size(), Vector3(2, 3, 4));
  EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass(), 7);
  EXPECT_EQ(copy->GetComponent<Rigidbody>()->constraints(), kFreezeRotation);
}

// The child has its own body below a falling parent body. The parent drops from 5 to its ground,
// while the child already rests on its shelf at 1. If the parent's fall were passed down through
// the hierarchy, the child would be dragged through the shelf.
TEST_F(PhysicsTest, BodyBelowAMovingBodyKeepsItsOwnPose) {
  GameObject *parent = nullptr, *child = nullptr;
  Load([&](Scene&) {
    parent = Box("Parent", {0, 5, 0}, Vector3(1), true);
    child = Box("Child", {3, 1.0f, 0}, Vector3(1), true);
    child->transform().SetParent(&parent->transform());
    Box("Ground", {0, -0.5f, 0}, Vector3(1, 1, 1));
    Box("Shelf", {3, 0, 0}, Vector3(1, 1, 1));
  });
  RunFor(2);
  EXPECT_LT(parent->transform().position().y, 1);
  EXPECT_NEAR(child->transform().position().y, 1, 0.05f);  // resting on its shelf
  EXPECT_NEAR(child->transform().position().x, 3, 0.05f);
}

// A long street of colliders, as a level of many buildings holds: queries
// find exactly what their volume meets, also the long ground under all, a
// trigger riding on a moving body and colliders the game moved since.
TEST_F(PhysicsTest, QueriesAlongALongStreetFindWhatTheyMeet) {
  struct Placed {
    GameObject* go;
    Vector3 half;
  };
  std::vector<Placed> placed;
  GameObject* cart = nullptr;
  Load([&](Scene&) {
    // Placed first, so the ground has index 0 and Wall i has index i + 1. It runs from x = -10 to
    // x = 310, far longer than anything else on the street.
    placed.push_back({Box("Ground", {150, -1, 0}, Vector3(320, 1, 8)), Vector3(160, 0.5f, 4)});
    unsigned seed = 7;
    // A small generator with a fixed seed, so a failure comes back on the next run. The unsigned
    // product wraps around by rule. Sixteen of its bits are divided by 65535, which gives a value
    // from lo to hi with both ends included.
    auto next = [&seed](float lo, float hi) {
      seed = seed * 1103515245u + 12345u;
      return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < 80; ++i) {
      const Vector3 size(next(0.2f, 6), next(0.2f, 3), next(0.2f, 2));
      const bool trigger = i % 7 == 3;
      GameObject* go = Box(Numbered("Wall", i), {next(0, 300), next(0, 4), next(-3, 3)}, size, false, false, trigger);
      placed.push_back({go, size * 0.5f});
    }
    cart = Box("Cart", {20, 1, 0}, Vector3(1), true, true);
    placed.push_back({cart, Vector3(0.5f)});
    GameObject* zone = Box("Cart zone", {20, 2.5f, 0}, Vector3(1), false, false, true);
    zone->transform().SetParent(&cart->transform());
    placed.push_back({zone, Vector3(0.5f)});
  });
  Frames(3);
  // Works out the answer without the engine. On each axis it takes how far the centre lies outside
  // the box, zero when within, and compares the length with the radius: 2 from the centre with a
  // half size of 0.5 leaves 1.5. This holds because no box on the street is turned.
  auto expected = [&](const Vector3& at, float radius) {
    std::vector<std::string> out;
    for (const Placed& p : placed) {
      const Vector3 c = p.go->transform().position();
      const Vector3 d = glm::max(glm::abs(at - c) - p.half, Vector3(0));
      if (glm::length(d) <= radius) out.push_back(p.go->name());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // Far from every face, so the exact test and the sums here agree.
  auto clear = [&](const Vector3& at, float radius) {
    for (const Placed& p : placed) {
      const Vector3 c = p.go->transform().position();
      const Vector3 d = glm::max(glm::abs(at - c) - p.half, Vector3(0));
      // Spheres that end within 0.02 of a surface are left out, since rounding could decide those
      // either way.
      if (std::abs(glm::length(d) - radius) < 0.02f) return false;
    }
    return true;
  };
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  auto check = [&](const char* when) {
    // Seeded anew on each call, so the same spheres are asked about at rest and after the moves.
    unsigned seed = 11;
    auto next = [&seed](float lo, float hi) {
      seed = seed * 1103515245u + 12345u;
      return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    int asked = 0, nonEmpty = 0;
    for (int i = 0; i < 300; ++i) {
      const Vector3 at(next(-20, 320), next(-2, 5), next(-4, 4));
      // One sphere in ten is large, 5 to 40, and takes in a whole stretch of the street.
      const float radius = i % 10 == 0 ? next(5, 40) : next(0.1f, 3);
      if (!clear(at, radius)) continue;
      ++asked;
      const auto want = expected(at, radius);
      // Counts answers with at least two names, so spheres that meet just the ground don't make
      // the check look busier than it is.
      nonEmpty += want.size() > 1;
      EXPECT_EQ(sorted(Names(Physics::OverlapSphere(at, radius, -1))), want)
          << when << ": sphere at " << at.x << " " << at.y << " " << at.z << " r " << radius;
    }
    // Guards the test itself: if most spheres were skipped or met nothing, the comparisons above
    // would pass without showing much.
    EXPECT_GT(asked, 200) << when;
    EXPECT_GT(nonEmpty, 50) << when;
  };
  check("at rest");
  // The game moves a trigger far along the street, then walls, and the cart
  // with its zone: each is found where it went and no longer where it was.
  struct Move {
    std::size_t index;
    Vector3 to;
  };
  // Indices count the ground as 0: 11 is Wall10, a trigger because 10 % 7 is 3; 5 and 4 are Wall4
  // and Wall3; size() - 2 is the cart. The cart must stay last in its round, since the code below
  // looks at the last move to see whether it went.
  const std::vector<std::vector<Move>> rounds = {
      {{11, {-10, 2, 1}}},  // a trigger alone
      {{5, {280, 1, 0}}, {4, {60, 3, 2}}, {placed.size() - 2, {150, 1, 0}}},
  };
  for (const auto& round : rounds) {
    std::vector<std::pair<std::size_t, Vector3>> from;
    // The old places have to be read before anything moves.
    for (const Move& m : round) from.push_back({m.index, placed[m.index].go->transform().position()});
    // The zone isn't moved by name, as it rides on the cart. Its old place is noted here so that
    // it is checked like the rest.
    if (round.back().index == placed.size() - 2) from.push_back({placed.size() - 1, placed.back().go->transform().position()});
    for (const Move& m : round) placed[m.index].go->transform().position(m.to);
    Frames(2);
    for (const auto& [index, was] : from) {
      const GameObject* go = placed[index].go;
      SCOPED_TRACE(go->name());
      const auto here = Names(Physics::OverlapSphere(go->transform().position(), 0.1f, -1));
      EXPECT_NE(std::find(here.begin(), here.end(), go->name()), here.end());
      const auto there = Names(Physics::OverlapSphere(was, 0.1f, -1));
      // Looks for the name and not for an empty list, because another wall may well stand at the
      // old place.
      EXPECT_EQ(std::find(there.begin(), there.end(), go->name()), there.end());
    }
  }
  check("after the moves");
}

TEST_F(PhysicsTest, OverlapsAgainstEveryShape) {
  Load([&](Scene&) {
    GameObject* cap = GameObject::Create("Capsule");
    auto* c = cap->AddComponent<CapsuleCollider>();
    c->radius(0.5f);
    c->height(2);
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().position({5, 0, 0});
    ball->AddComponent<SphereCollider>()->radius(0.5f);
  });
  // The first number is w, so this is no turn at all.
  const Quaternion none(1, 0, 0, 0);
  const Quaternion tilted = glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1));
  struct Case {
    const char* what;
    bool box;
    Vector3 at;
    float size;  // radius or half size
    Quaternion rot;
    size_t hits;
  };
  // A box of half size 0.3 turned by 45 degrees reaches 0.3 * 1.414 = 0.424 along the axes. At y =
  // 1.4 its corner comes down to 0.976, inside the cap that ends at 1, while the straight box
  // stops at 1.1. Beside the ball, which ends at 5.5, the corner reaches 5.526 and misses.
  const Case cases[] = {
      // The capsule spans y -1..1, its caps included.
      {"sphere at the capsule's cap", false, {0, 1.05f, 0}, 0.1f, none, 1},
      {"sphere above the cap", false, {0, 1.2f, 0}, 0.1f, none, 0},
      {"sphere at the capsule's side", false, {0.7f, 0, 0}, 0.25f, none, 1},
      {"box clear of the side", true, {0.8f, 0, 0}, 0.25f, none, 0},
      {"box touching the side", true, {0.7f, 0, 0}, 0.25f, none, 1},
      {"turned box's corner in the cap", true, {0, 1.4f, 0}, 0.3f, tilted, 1},
      {"straight box above the cap", true, {0, 1.4f, 0}, 0.3f, none, 0},
      {"turned box beside the ball", true, {5.95f, 0.0f, 0}, 0.3f, tilted, 0},
      {"box face on the ball", true, {5.7f, 0, 0}, 0.25f, none, 1},
      {"sphere on the ball", false, {5.9f, 0, 0}, 0.45f, none, 1},
      {"sphere near the ball", false, {6.1f, 0, 0}, 0.5f, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = c.box ? Physics::OverlapBox(c.at, Vector3(c.size), c.rot) : Physics::OverlapSphere(c.at, c.size);
    EXPECT_EQ(found.size(), c.hits);
  }
}

namespace {
// Switches its own trigger off on the first stay, as the door does once it
// opens.
class ClosesOnStay : public MonoBehaviour {
 public:
  int enters = 0, stays = 0, exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerStay(Collider&) override {
    ++stays;
    // Changes the collider from inside a trigger call, while the contacts of the same step are
    // still being handed out.
    GetComponent<BoxCollider>()->enabled(false);
  }
  void OnTriggerExit(Collider&) override { ++exits; }
};
}  // namespace

TEST_F(PhysicsTest, HookSwitchingItsTriggerOffGetsOneExit) {
  ClosesOnStay* door = nullptr;
  Load([&](Scene&) {
    GameObject* d = Box("Door", {0, 0, 0}, Vector3(2), true, true, true);
    door = d->AddComponent<ClosesOnStay>();
    // A spans 0.25 to 0.75 and B the same on the other side. Both lie inside the door and apart
    // from each other, so the door has exactly two contacts.
    Box("A", {0.5f, 0, 0}, Vector3(0.5f), true, true)->AddComponent<TriggerLog>();
    Box("B", {-0.5f, 0, 0}, Vector3(0.5f), true, true)->AddComponent<TriggerLog>();
  });
  Frames(10);
  EXPECT_EQ(door->enters, 2);
  EXPECT_EQ(door->stays, 1);  // the second pair's stay is gone with the collider
  // Both pairs had begun, so both must end, also the one that never got its stay.
  EXPECT_EQ(door->exits, 2);
  auto e = Take();
  EXPECT_EQ(std::count(e.begin(), e.end(), "A:Exit:Door"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "B:Exit:Door"), 1);
  EXPECT_EQ(e.back().find(":Exit:") != std::string::npos, true) << testing::PrintToString(e);
}

TEST_F(PhysicsTest, CapsuleAndSphereTriggersReportContacts) {
  Load([&](Scene&) {
    GameObject* cap = GameObject::Create("Capsule");
    auto* c = cap->AddComponent<CapsuleCollider>();
    c->isTrigger(true);
    c->direction(0);  // lying along x, reaching x = +-1
    cap->AddComponent<TriggerLog>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().position({0, 5, 0});
    auto* s = ball->AddComponent<SphereCollider>();
    s->isTrigger(true);
    ball->AddComponent<TriggerLog>();
    // Spans 0.95 to 1.45, so it overlaps just the last 0.05 of the lying capsule.
    Box("Body", {1.2f, 0, 0}, Vector3(0.5f), true, true);
    // Its underside is at 5.45, a little below the top of a ball of radius 0.5 at height 5.
    Box("Other", {0, 5.7f, 0}, Vector3(0.5f), true, true);
  });
  Frames(2);
  auto e = Take();
  EXPECT_NE(std::find(e.begin(), e.end(), "Capsule:Enter:Body"), e.end()) << testing::PrintToString(e);
  EXPECT_NE(std::find(e.begin(), e.end(), "Ball:Enter:Other"), e.end()) << testing::PrintToString(e);
}

TEST_F(PhysicsTest, HingeLimitsAndManualAnchor) {
  GameObject* arm = nullptr;
  HingeJoint* hinge = nullptr;
  Load([&](Scene&) {
    hinge = HangingArm(arm);
    hinge->useLimits = true;
    hinge->limits({-20, 20});
  });
  Frames(2);
  // The test never sets this field; the engine fills it in. The hinge is at world y = 1.5 and the
  // base at 2, which gives -0.5.
  EXPECT_NEAR(glm::distance(hinge->connectedAnchor, Vector3(0, -0.5f, 0)), 0, 1e-4f);  // in the base's space
  arm->GetComponent<Rigidbody>()->AddTorque({0, 0, 20}, ForceMode::VelocityChange);
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    widest = std::max(widest, std::abs(hinge->angle()));
  }
  // The arm must really come near its limit of 20 degrees and may overshoot it by less than 3.
  // Without the lower bound, an arm that barely moved would pass.
  EXPECT_GT(widest, 15);
  EXPECT_LT(widest, 23);
  // The game's re-anchoring: the connected anchor keeps its place, so the arm
  // moves until its new anchor point meets it.
  hinge->SetAutoConfigureConnectedAnchor(false);
  // The new anchor lies below the arm's lower end, while the connected side stays at world y =
  // 1.5. An upright arm then has its centre at 2.2, up from 1.
  hinge->SetAnchor({0, -0.7f, 0});
  // Calms the swing that the pull to the new anchor sets off, so the arm has settled when it is
  // measured.
  arm->GetComponent<Rigidbody>()->drag(5);
  RunFor(3);
  EXPECT_NEAR(glm::distance(arm->transform().TransformPoint({0, -0.7f, 0}), Vector3(0, 1.5f, 0)), 0, 0.05f);
}

namespace {

// A ray that starts just outside a face still meets it, at the face.
TEST_F(PhysicsTest, RaysStartingJustAboveAFaceHitIt) {
  Load([](Scene& s) {
    GameObject* ground = s.CreateGameObject("Ground");
    // A default box scaled to a height of 1 has its top at 0.5, and so has the default ball at
    // height 0. That is why the rays start from 0.5 plus the tested gap.
    ground->transform().localScale({10, 1, 10});
    ground->AddComponent<BoxCollider>();
    GameObject* ball = s.CreateGameObject("Ball");
    ball->transform().position({5, 0, 0});
    ball->AddComponent<SphereCollider>();
  });
  Frames(1);
  for (float above : {0.001f, 0.01f, 0.02f, 0.05f, 1.0f}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f + above, 0}, {0, -1, 0}, hit, 2.0f)) << above;
    EXPECT_NEAR(hit.distance, above, 1e-3f) << above;
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f) << above;
    ASSERT_TRUE(Physics::Raycast({5, 0.5f + above, 0}, {0, -1, 0}, hit, 2.0f)) << above;
    EXPECT_NEAR(hit.point.y, 0.5f, 2e-3f) << above;
  }
}

}  // namespace

// Static colliders are only looked at again when their pose changes: a move
// of a grandparent must still carry them, for queries and for triggers.
TEST_F(PhysicsTest, StaticCollidersFollowTheirParentsMoves) {
  GameObject *site = nullptr, *unit = nullptr;
  Load([&](Scene&) {
    site = GameObject::Create("Site");
    GameObject* section = GameObject::Create("Section");
    section->transform().SetParent(&site->transform());
    Box("Wall", {0, 0, 0})->transform().SetParent(&section->transform());
    GameObject* zone = Box("Zone", {0, 0, 3}, Vector3(1), false, false, true);
    zone->AddComponent<TriggerLog>();
    zone->transform().SetParent(&section->transform());
    // Stands 10 to the side of the zone, where the site's move will carry it. The unit has no log,
    // so the events come from the zone alone.
    unit = Box("Unit", {10, 0, 3}, Vector3(0.5f), true, true);
  });
  Frames(3);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_TRUE(Take().empty());

  site->transform().position({10, 0, 0});
  Frames(2);
  // The wall must be gone from its old place as well as present at the new one.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  ASSERT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
  auto e = Take();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], "Zone:Enter:Unit");
  // Turning the site about y swings the zone away from the body.
  site->transform().eulerAngles({0, 180, 0});
  Frames(2);
  e = Take();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back(), "Zone:Exit:Unit");
}

// The world looks at a static collider again only when something about it
// changed: every kind of change must still reach Bullet, the geometry (seen by
// a ray beside the wall) and what a falling ball meets on top of it.
TEST_F(PhysicsTest, StaticCollidersSeeEveryChangeAfterJoining) {
  constexpr int kLoose = 9;  // a layer that ignores the ball's
  struct Case {
    const char* name;
    std::function<void(GameObject& wall, GameObject& site)> change;
    bool rayHits;     // beside the wall's first size
    bool ballFalls;   // through where the wall first stood
  };
  // The ray comes down at x = 2.5, beside the first wall, which spans -0.5 to 0.5. A size or scale
  // of 6 reaches 3 and is hit while the ball is still held up; a centre or parent moved by 2.5
  // puts the wall at 2 to 3, so the ray hits and the ball falls through the empty place.
  const Case cases[] = {
      {"unchanged", [](GameObject&, GameObject&) {}, false, false},
      {"size", [](GameObject& w, GameObject&) { w.GetComponent<BoxCollider>()->size({6, 1, 1}); }, true, false},
      {"centre", [](GameObject& w, GameObject&) { w.GetComponent<BoxCollider>()->center({2.5f, 0, 0}); }, true, true},
      {"scale", [](GameObject& w, GameObject&) { w.transform().localScale({6, 1, 1}); }, true, false},
      {"parent moved", [](GameObject&, GameObject& s) { s.transform().position({2.5f, 0, 0}); }, true, true},
      {"layer", [](GameObject& w, GameObject&) { w.layer(kLoose); }, false, true},
      {"made a trigger", [](GameObject& w, GameObject&) { w.GetComponent<BoxCollider>()->isTrigger(true); }, false,
       true},
      {"switched off", [](GameObject& w, GameObject&) { w.GetComponent<BoxCollider>()->enabled(false); }, false,
       true},
  };
  // The layer case needs this pair ignored: the ball stays on layer 0 while the wall goes to the
  // loose layer.
  Physics::IgnoreLayerCollision(kLoose, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject *site = nullptr, *wall = nullptr, *ball = nullptr;
    Load([&](Scene&) {
      site = GameObject::Create("Site");
      wall = Box("Wall", {0, 0, 0});
      wall->transform().SetParent(&site->transform());
    });
    Frames(3);  // the wall is in the world and settled
    c.change(*wall, *site);
    Frames(1);
    // Made after the change has had its frame, so it meets the changed wall and no contact from
    // before can hold it up.
    ball = GameObject::Create("Ball");
    ball->transform().position({0, 1, 0});
    ball->AddComponent<SphereCollider>()->radius(0.2f);
    ball->AddComponent<Rigidbody>();
    RunFor(1);
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast({2.5f, 5, 0}, {0, -1, 0}, hit, 10, Physics::DefaultMask(),
                               QueryTriggerInteraction::Ignore),
              c.rayHits);
    // A held ball rests near 0.7, the wall's top at 0.5 plus its radius of 0.2. One second of free
    // fall takes it far below -1.
    EXPECT_EQ(ball->transform().position().y < -1, c.ballFalls) << ball->transform().position().y;
  }
  Physics::IgnoreLayerCollision(kLoose, 0, false);
}

// Nothing moves while layers change: a trigger and what lies in it begin or
// end their contact by the layer change alone, whichever of the three changed.
TEST_F(PhysicsTest, TriggersFollowLayerChangesOfStillColliders) {
  constexpr int kLoose = 9;  // a layer that ignores the default one
  struct Case {
    const char* name;
    std::function<void(GameObject& zone, GameObject& unit, GameObject& part)> change;
    std::vector<std::string> seen;  // the zone's first events after the change
  };
  // The zone spans -2 to 2 and holds both the unit and its part. They start on the loose layer,
  // which ignores the zone's. In the last row the zone joins them there; that layer doesn't ignore
  // itself, so both contacts begin.
  const Case cases[] = {
      {"nothing", [](GameObject&, GameObject&, GameObject&) {}, {}},
      {"the body's part meets", [](GameObject&, GameObject&, GameObject& p) { p.layer(0); }, {"Zone:Enter:Part"}},
      {"the body meets", [](GameObject&, GameObject& u, GameObject&) { u.layer(0); }, {"Zone:Enter:Unit"}},
      {"the zone meets", [](GameObject& z, GameObject&, GameObject&) { z.layer(kLoose); },
       {"Zone:Enter:Unit", "Zone:Enter:Part"}},
  };
  Physics::IgnoreLayerCollision(kLoose, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject *zone = nullptr, *unit = nullptr, *part = nullptr;
    Load([&](Scene&) {
      zone = Box("Zone", {0, 0, 0}, Vector3(4), false, false, true);
      zone->AddComponent<TriggerLog>();
      unit = Box("Unit", {0, 0, 0}, Vector3(0.5f), true, true);
      unit->layer(kLoose);
      part = Box("Part", {0.8f, 0, 0}, Vector3(0.5f));
      part->transform().SetParent(&unit->transform());
      part->layer(kLoose);
    });
    Frames(3);
    // All three overlap already, and the layers alone keep the zone silent.
    EXPECT_TRUE(Take().empty());
    c.change(*zone, *unit, *part);
    Frames(2);
    std::vector<std::string> seen;
    // Stays are left out because their number depends on how many steps the two frames hold.
    for (const std::string& e : Take())
      if (e.find(":Stay:") == std::string::npos) seen.push_back(e);
    EXPECT_EQ(seen, c.seen);
    // And back: the contact ends by the layer change too.
    if (c.seen.empty()) continue;
    // Puts all three back on their first layers, whichever one the case had changed.
    for (GameObject* g : {zone, unit, part}) g->layer(g == zone ? 0 : kLoose);
    Frames(2);
    seen.clear();
    for (const std::string& e : Take())
      if (e.find(":Stay:") == std::string::npos) seen.push_back(e);
    std::vector<std::string> ended;
    // Builds the expected exit from the enter: "Zone:Enter:Part" is cut after its last colon and
    // becomes "Zone:Exit:Part". The exits therefore have to come in the same order as the enters.
    for (const std::string& e : c.seen) ended.push_back("Zone:Exit:" + e.substr(e.rfind(':') + 1));
    EXPECT_EQ(seen, ended);
  }
  Physics::IgnoreLayerCollision(kLoose, 0, false);
}

// A body that falls asleep in the step it last moved still hands that last
// pose to its object, and an object at rest keeps it.
TEST_F(PhysicsTest, ABodyThatFallsAsleepLeavesItsObjectWhereItLies) {
  GameObject* box = nullptr;
  Load([&](Scene&) {
    Box("Ground", {0, -0.5f, 0}, Vector3(20, 1, 20));
    box = Box("Box", {0, 0.6f, 0}, Vector3(1), true);
  });
  auto* rb = box->GetComponent<Rigidbody>();
  rb->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  int frames = 0;
  // Stops in the very frame in which the body falls asleep, since that frame's pose is the one
  // that could get lost.
  while (!rb->IsSleeping() && frames < 600) {
    Frames(1);
    ++frames;
  }
  ASSERT_TRUE(rb->IsSleeping()) << "still awake after 10 s";
  // The first round looks right at the moment of falling asleep, the second after thirty more
  // frames of rest.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(glm::length(box->transform().position() - rb->position()), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::abs(glm::dot(box->transform().rotation(), rb->rotation())), 1, 1e-5f);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    Frames(30);
  }
}

// A collider belongs to the nearest body above it, through every change of
// the bodies and colliders around it.
TEST_F(PhysicsTest, CollidersFollowTheNearestBodyAsBodiesComeAndGo) {
  GameObject *outer = nullptr, *inner = nullptr, *hand = nullptr;
  Load([&](Scene&) {
    outer = Box("Outer", {0, 5, 0}, Vector3(1), true, true);
    inner = GameObject::Create("Inner");
    inner->transform().SetParent(&outer->transform());
    hand = Box("Hand", {2, 5, 0}, Vector3(0.5f));
    hand->transform().SetParent(&inner->transform());
  });
  auto* handBox = hand->GetComponent<BoxCollider>();
  auto* outerBody = outer->GetComponent<Rigidbody>();
  // Runs a frame so the change is taken in, then asks which body the hand belongs to. Null is a
  // valid answer and means static, so a hand that isn't found gives a different pointer, which is
  // compared and never followed.
  auto bodyOfHand = [&] {
    Frames(1);
    auto found = Physics::OverlapSphere({2, 5, 0}, 0.3f);
    return found.size() == 1 && found[0] == handBox ? handBox->attachedRigidbody()
                                                   : reinterpret_cast<Rigidbody*>(-1);
  };
  EXPECT_EQ(bodyOfHand(), outerBody);
  auto* innerBody = inner->AddComponent<Rigidbody>();
  innerBody->isKinematic(true);
  EXPECT_EQ(bodyOfHand(), innerBody) << "the nearer body takes it";
  // Switches the component off and leaves the object in place, so the search upwards has to pass
  // over a body that is still there.
  innerBody->enabled(false);
  EXPECT_EQ(bodyOfHand(), outerBody) << "back to the outer body";
  outerBody->enabled(false);
  EXPECT_EQ(bodyOfHand(), nullptr) << "static now";
  // Made a trigger while no body is switched on above it, so the outer body finds it as a trigger
  // when it comes back.
  handBox->isTrigger(true);
  outerBody->enabled(true);
  EXPECT_EQ(bodyOfHand(), outerBody) << "a trigger rides the body";
  handBox->isTrigger(false);
  EXPECT_EQ(bodyOfHand(), outerBody) << "and joins its compound";
  // The compound holds it: the hand moves with the body.
  outer->transform().position({0, 8, 0});
  Frames(1);
  // Both places are checked, as a hand left behind at the old height would still answer there.
  EXPECT_TRUE(Physics::OverlapSphere({2, 5, 0}, 0.3f).empty());
  EXPECT_EQ(Physics::OverlapSphere({2, 8, 0}, 0.3f).size(), 1u);
}

// A trigger at rest keeps its last contacts without testing again; each
// change near it must still be seen, however long it rested before.
TEST_F(PhysicsTest, ARestingTriggerSeesEveryChangeNearIt) {
  struct Case {
    const char* name;
    std::function<void(GameObject& door, GameObject& wall, GameObject& walker)> change;
    const char* expected;
  };
  // The door spans -1 to 1 and the wall 0 to 1. The pole is 20 long, so with its centre at -10.5
  // its end reaches -0.5, inside the door, though its centre is far away. A door 12 wide reaches 6
  // and takes in the walker at 5. The listening case expects a stay, since that contact began long
  // before.
  const Case cases[] = {
      {"wall moved away", [](GameObject&, GameObject& w, GameObject&) { w.transform().position({9, 0, 0}); },
       "Door:Exit:Wall"},
      {"wall's centre moved away",
       [](GameObject&, GameObject& w, GameObject&) { w.GetComponent<BoxCollider>()->center({8, 0, 0}); },
       "Door:Exit:Wall"},
      {"wall's parent moved away",
       [](GameObject&, GameObject& w, GameObject&) { w.transform().parent()->position({0, 9, 0}); },
       "Door:Exit:Wall"},
      {"a post joins", [](GameObject&, GameObject&, GameObject&) { Box("Post", {-0.5f, 0, 0}, Vector3(0.5f)); },
       "Door:Enter:Post"},
      {"a still wall moves in",
       [](GameObject&, GameObject&, GameObject&) { GameObject::Find("Far wall")->transform().position({0, 0, -0.5f}); },
       "Door:Enter:Far wall"},
      {"a body walks in", [](GameObject&, GameObject&, GameObject& k) { k.transform().position({0, 0, 0.5f}); },
       "Door:Enter:Walker"},
      {"a long body's far end slides in",
       [](GameObject&, GameObject&, GameObject&) { GameObject::Find("Pole")->transform().position({-10.5f, 0, 0}); },
       "Door:Enter:Pole"},
      {"the door moves off", [](GameObject& d, GameObject&, GameObject&) { d.transform().position({0, 0, 20}); },
       "Door:Exit:Wall"},
      {"the wall starts listening", [](GameObject&, GameObject& w, GameObject&) { w.AddComponent<TriggerLog>(); },
       "Wall:Stay:Door"},
      {"the door grows to the walker",
       [](GameObject& d, GameObject&, GameObject&) { d.GetComponent<BoxCollider>()->size({12, 2, 2}); },
       "Door:Enter:Walker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject *door = nullptr, *wall = nullptr, *walker = nullptr;
    Load([&](Scene&) {
      door = Box("Door", {0, 0, 0}, Vector3(2), true, true, true);
      door->AddComponent<TriggerLog>();
      GameObject* frame = GameObject::Create("Frame");
      wall = Box("Wall", {0.5f, 0, 0});
      wall->transform().SetParent(&frame->transform());
      walker = Box("Walker", {5, 0, 0}, Vector3(0.5f), true, true);
      Box("Far wall", {-6, 0, 0});
      Box("Pole", {-40, 0, 0}, Vector3(20, 0.5f, 0.5f), true, true);
    });
    Take();  // the last case's scene going
    Frames(10);  // long at rest
    auto before = Take();
    // The next two lines read the first and last entry, which an empty log doesn't have.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), "Door:Enter:Wall");
    EXPECT_EQ(before.back(), "Door:Stay:Wall");
    c.change(*door, *wall, *walker);
    Frames(2);
    const auto after = Take();
    // Searches for one entry and doesn't compare the list, because stays and other contacts may be
    // logged as well: the grown door reaches the far wall too.
    EXPECT_NE(std::find(after.begin(), after.end(), c.expected), after.end()) << testing::PrintToString(after);
  }
}

// Bodies below other bodies' objects are written back parents first, however
// deep they sit and in whatever order they joined: each link of a falling
// chain falls as a lone box does, none carried off by a parent written after it.
TEST_F(PhysicsTest, NestedBodiesFallAsLoneOnesWhateverTheirDepth) {
  // Tried with a short chain and a long one, since the order of writing back depends on how deep a
  // link sits.
  for (const int depth : {4, 20}) {
    std::vector<GameObject*> links;
    GameObject* lone = nullptr;
    Load([&](Scene&) {
      Transform* parent = nullptr;
      for (int i = 0; i < depth; ++i) {
        GameObject* link = Box(Numbered("Link", i), {3.0f * static_cast<float>(i), 10, 0}, Vector3(0.5f));
        // Keeps the world position, so the links stand 3 apart in a row although each is the child
        // of the one before.
        if (parent) link->transform().SetParent(parent, true);
        parent = &link->transform();
        links.push_back(link);
      }
      lone = Box("Lone", {-5, 10, 0}, Vector3(0.5f));
    });
    Frames(1);
    // The deepest joins first, so the world's list runs children before parents.
    for (int i = depth - 1; i >= 0; --i) links[static_cast<std::size_t>(i)]->AddComponent<Rigidbody>();
    lone->AddComponent<Rigidbody>();
    Frames(30);
    // The lone box gives the measure, so the test needs no formula for gravity or for the number
    // of steps.
    const float drop = 10 - lone->transform().position().y;
    // Without a real drop, links that never moved would agree with the lone box.
    ASSERT_GT(drop, 0.5f) << "depth " << depth;
    for (int i = 0; i < depth; ++i) {
      const Vector3 p = links[static_cast<std::size_t>(i)]->transform().position();
      // A link carried along by its parent would fall by the parent's drop on top of its own, and
      // the error would grow with depth. The margin is far smaller than one such drop.
      EXPECT_NEAR(p.y, 10 - drop, 1e-3f) << "depth " << depth << ", link " << i;
      EXPECT_NEAR(p.x, 3.0f * static_cast<float>(i), 1e-3f) << "depth " << depth << ", link " << i;
    }
  }
}
