// Component lookups on an object, its descendants and the whole scene.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Checks which components and objects a lookup finds by type, interface, tag or name, and which
// ones inactivity hides. The tests share one small tree in which a hidden branch holds two of the
// four components, so a lookup that skips inactive objects and one that includes them give
// different results. Expected values are fetched with GetComponent on a known object and compared
// as pointers, which also proves the order. Some tests then change activity, tags or existence and
// look again, so a stale cache would show.
struct IHealth {
  virtual ~IHealth() = default;
};
// The test of built-in components has a Body of its own; the unnamed namespaces keep the two types
// apart in one program.
struct Body : MonoBehaviour {};
struct Heart : Body, IHealth {};  // derives from Body and implements IHealth
struct Other : MonoBehaviour {};

class LookupTest : public testing_support::SceneTest {
 protected:
  // root
  //   a        (Body)
  //   hidden   (inactive, Heart)
  //     deep   (Heart)
  //   b        (Heart)
  void SetUp() override {
    Load([&](Scene& s) {
      root = s.CreateGameObject("root");
      a = s.CreateGameObject("a");
      hidden = s.CreateGameObject("hidden");
      deep = s.CreateGameObject("deep");
      b = s.CreateGameObject("b");
      a->transform().SetParent(&root->transform());
      hidden->transform().SetParent(&root->transform());
      deep->transform().SetParent(&hidden->transform());
      b->transform().SetParent(&root->transform());
      a->AddComponent<Body>();
      hidden->AddComponent<Heart>();
      deep->AddComponent<Heart>();
      b->AddComponent<Heart>();
      // Switches off deep as well, through its parent, though deep's own flag stays on.
      hidden->SetActive(false);
    });
  }
  GameObject *root{}, *a{}, *hidden{}, *deep{}, *b{};
};

TEST_F(LookupTest, DescendantLookupsWithAndWithoutInactiveObjects) {
  EXPECT_EQ(root->GetComponent<Body>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Heart>(), b->GetComponent<Heart>());
  EXPECT_EQ(root->GetComponentInChildren<Heart>(true), hidden->GetComponent<Heart>());
  EXPECT_EQ(root->GetComponentsInChildren<Body>().size(), 2u);       // a, b
  EXPECT_EQ(root->GetComponentsInChildren<Body>(true).size(), 4u);   // a, hidden, deep, b
  EXPECT_EQ(hidden->GetComponentInChildren<Heart>(), nullptr);       // itself inactive
  EXPECT_EQ(deep->GetComponentInParent<Heart>(), deep->GetComponent<Heart>());
  EXPECT_NE(b->GetComponent<IHealth>(), nullptr);                    // by interface
  EXPECT_EQ(a->GetComponent<IHealth>(), nullptr);
  // Asked again (the answer per class is remembered), an interface that lies
  // away from the component's start is still found where it is.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b->GetComponent<IHealth>(), static_cast<IHealth*>(b->GetComponent<Heart>()));
    EXPECT_EQ(b->GetComponent<Body>(), static_cast<Body*>(b->GetComponent<Heart>()));
    EXPECT_EQ(a->GetComponent<IHealth>(), nullptr);
  }
}

TEST_F(LookupTest, SceneWideLookupsSeeActiveObjectsInCreationOrder) {
  EXPECT_EQ(FindObjectOfType<Body>(), a->GetComponent<Body>());
  EXPECT_EQ(FindObjectOfType<Heart>(), b->GetComponent<Heart>());
  EXPECT_EQ(FindObjectOfType<IHealth>(), b->GetComponent<IHealth>());
  // Heart derives from Body, so b's component counts as a Body as well; those of hidden and deep
  // are left out.
  EXPECT_EQ(FindObjectsOfType<Body>(), (std::vector<Body*>{a->GetComponent<Body>(), b->GetComponent<Body>()}));
  EXPECT_EQ(FindObjectOfType<Other>(), nullptr);

  hidden->SetActive(true);
  // Activating hidden brings back deep too: hidden, deep and b make 3. As hidden was created
  // before b, it is now the first one found.
  EXPECT_EQ(FindObjectsOfType<Heart>().size(), 3u);
  EXPECT_EQ(FindObjectOfType<Heart>(), hidden->GetComponent<Heart>());

  // A type first met after a lookup joins the cached type sets.
  GameObject* late = GameObject::Create("late");
  late->AddComponent<Other>();
  EXPECT_EQ(FindObjectOfType<Other>(), late->GetComponent<Other>());
  // The five are the components of a, hidden, deep and b, and the Other on the late object.
  EXPECT_EQ(FindObjectsOfType<MonoBehaviour>().size(), 5u);
}

TEST_F(LookupTest, TagLookupsFollowTagChangesAndActivity) {
  a->tag("EnemyUnit");
  b->tag("EnemyUnit");
  // Carries the tag but sits under the hidden object, so the tag lookups below must leave it out.
  deep->tag("EnemyUnit");
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("EnemyUnit"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(GameObject::FindGameObjectWithTag("EnemyUnit"), a);
  // A new tag counts from the next lookup on, with no frame in between.
  a->tag("Dead");
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("EnemyUnit"), (std::vector<GameObject*>{b}));
  Destroy(b);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("EnemyUnit").size(), 1u);  // gone at the end of the frame
  Frames(1);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("EnemyUnit").empty());
  EXPECT_EQ(GameObject::FindGameObjectWithTag("Nobody"), nullptr);
  EXPECT_EQ(GameObject::Find("deep"), nullptr);  // inactive
  EXPECT_EQ(GameObject::Find("a"), a);
}

}  // namespace
