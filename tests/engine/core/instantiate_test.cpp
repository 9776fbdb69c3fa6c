// Cloning live objects and templates: fields, children, reference remapping.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Checks what a clone takes from its original: described fields, children, active and enabled
// flags, and references. The fixture builds one template in the asset scene, with an active and an
// inactive child, and one live target outside it. References into the copied tree must lead to the
// clone's own parts, while others keep their object. The counters in Awake show which components
// were woken, and the template's must stay at 0.
struct Part : MonoBehaviour {
  int awakes = 0;
  void Awake() override { ++awakes; }
};

struct Rig : MonoBehaviour {
  float speed = 1;
  std::string label;
  Ref<Part> inside;         // a part of the cloned tree
  Ref<GameObject> outside;  // something else in the scene
  std::vector<Ref<Part>> parts;
  // std::vector<bool> packs its bits and gives no bool& to its elements, so copying it is tested
  // apart from the other vector.
  std::vector<bool> flags;
  int notDescribed = 0;
  int awakes = 0;
  void Awake() override { ++awakes; }

  // A clone receives the fields listed here; one that is left out keeps its default value in the
  // clone.
  static void Describe(Schema<Rig>& s) {
    s.Field("speed", &Rig::speed)
        .Field("label", &Rig::label)
        .Field("inside", &Rig::inside)
        .Field("outside", &Rig::outside)
        .Field("parts", &Rig::parts)
        .Field("flags", &Rig::flags);
  }
};

struct FastRig : Rig {};  // inherits the description

class InstantiateTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // Loaded first, because rig->outside needs a live object in the running scene to point to.
    Load([&](Scene& s) { target = s.CreateGameObject("target"); });
    // A template in the asset scene: never awakened.
    tmpl = engine.assets().CreateGameObject("Unit");
    tmpl->tag("PlayerUnit");
    tmpl->layer(6);
    GameObject* arm = engine.assets().CreateGameObject("Arm");
    arm->transform().SetParent(&tmpl->transform());
    arm->transform().localPosition({0, 1, 0});
    GameObject* off = engine.assets().CreateGameObject("Off");
    off->transform().SetParent(&tmpl->transform());
    off->SetActive(false);
    part = arm->AddComponent<Part>();
    rig = tmpl->AddComponent<Rig>();
    rig->speed = 7;
    rig->label = "seven";
    rig->inside = part;
    rig->outside = target;
    // One reference leads to the active child and one to the inactive child, so remapping is
    // tested for both, and inside a vector.
    rig->parts = {part, off->AddComponent<Part>()};
    rig->notDescribed = 99;
    rig->flags = {true, false, true};
    // The clone must come out disabled as well. It is still woken once, because Awake depends on
    // the object being active and not on this flag.
    rig->enabled(false);
  }
  GameObject *target{}, *tmpl{};
  Part* part{};
  Rig* rig{};
};

TEST_F(InstantiateTest, TemplateIsClonedWithFieldsChildrenAndRemappedReferences) {
  EXPECT_EQ(rig->awakes, 0);
  // Quaternion takes w first, so this is no rotation. Arm's local (0, 1, 0) then ends at (5, 1, 0)
  // in the world.
  GameObject* clone = Instantiate(tmpl, {5, 0, 0}, Quaternion(1, 0, 0, 0));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), "Unit(Clone)");
  EXPECT_EQ(clone->tag(), "PlayerUnit");
  EXPECT_EQ(clone->layer(), 6);
  // The clone belongs to the running scene even though its original lives in the asset scene.
  EXPECT_EQ(&clone->scene(), &engine.activeScene());
  ASSERT_EQ(clone->transform().childCount(), 2);
  GameObject& arm = clone->transform().GetChild(0)->gameObject();
  GameObject& off = clone->transform().GetChild(1)->gameObject();
  EXPECT_EQ(arm.name(), "Arm");
  EXPECT_FALSE(off.activeSelf());
  EXPECT_FLOAT_EQ(arm.transform().position().x, 5);
  EXPECT_FLOAT_EQ(arm.transform().position().y, 1);

  auto* r = clone->GetComponent<Rig>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->speed, 7);
  EXPECT_EQ(r->label, "seven");
  EXPECT_EQ(r->notDescribed, 0);  // only described fields are copied
  EXPECT_EQ(r->flags, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(r->enabled());
  EXPECT_EQ(r->inside.get(), arm.GetComponent<Part>());  // inside the tree: the clone's
  EXPECT_EQ(r->outside.get(), target);                   // outside: unchanged
  ASSERT_EQ(r->parts.size(), 2u);
  EXPECT_EQ(r->parts[1].get(), off.GetComponent<Part>());

  // Woken before Instantiate returns; the inactive child is not.
  EXPECT_EQ(r->awakes, 1);
  EXPECT_EQ(arm.GetComponent<Part>()->awakes, 1);
  EXPECT_EQ(off.GetComponent<Part>()->awakes, 0);
  // The template's own part was not woken by being copied.
  EXPECT_EQ(part->awakes, 0);
}

// Given a component, Instantiate copies the whole object that holds it and returns the matching
// component of the copy. The original here is itself a clone, so the name gets the suffix twice.
TEST_F(InstantiateTest, CloningALiveObjectByComponentAndUnderAParent) {
  GameObject* first = Instantiate(tmpl);
  Rig* second = Instantiate(first->GetComponent<Rig>(), &target->transform());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject().transform().parent(), &target->transform());
  EXPECT_EQ(second->gameObject().name(), "Unit(Clone)(Clone)");
  // The first clone's reference leads to its own Arm; in the second it must lead to the second's
  // Arm and not back to the first.
  EXPECT_EQ(second->inside.get(), second->gameObject().transform().GetChild(0)->gameObject().GetComponent<Part>());
  // Both live clones are counted although their Rig is disabled, and the template in the asset
  // scene is not.
  EXPECT_EQ(FindObjectsOfType<Rig>().size(), 2u);
}

TEST_F(InstantiateTest, InheritedDescriptionCopiesTheBaseFields) {
  GameObject* go = engine.assets().CreateGameObject("Fast");
  auto* f = go->AddComponent<FastRig>();
  f->speed = 3;
  // Equal counts show that the derived type takes over the base fields without losing or doubling
  // one.
  EXPECT_EQ(ComponentType::Of<FastRig>().fields().size(), ComponentType::Of<Rig>().fields().size());
  EXPECT_EQ(Instantiate(go)->GetComponent<FastRig>()->speed, 3);
}

TEST_F(InstantiateTest, DestroyedOriginalGivesNothing) {
  Ref<GameObject> live(Instantiate(tmpl));
  Destroy(live.get());
  Frames(1);
  // After the frame live.get() gives null, so cloning something destroyed comes down to cloning
  // null, which returns null.
  EXPECT_EQ(Instantiate(live.get()), nullptr);
  // The cast gives the null pointer a type, from which the form that takes a component is chosen.
  EXPECT_EQ(Instantiate(static_cast<const Rig*>(nullptr)), nullptr);
}

}  // namespace
