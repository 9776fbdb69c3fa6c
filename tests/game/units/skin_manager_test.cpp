// The look by level: the body's shape and worn pieces, the two material
// slots, the weapon, the shields and the size.
#include "engine/render/mesh_renderer.h"
#include "game/units/fighter_fixture.h"

namespace fighter_test {
namespace {

class SkinManagerTest : public FighterTest {
 protected:
  // A mesh template: the root's primitive and pieces worn with it.
  GameObject* Mesh(PrimitiveType shape, std::vector<const char*> pieces) {
    GameObject* root = engine.assets().CreateGameObject("Mesh");
    root->transform().localScale({0.4f, 0.5f, 0.3f});
    root->AddComponent<MeshRenderer>()->primitive = shape;
    for (const char* name : pieces) {
      GameObject* p = engine.assets().CreateGameObject(name);
      p->transform().SetParent(&root->transform(), false);
      p->AddComponent<MeshRenderer>()->material = Material(glm::vec4(0.5f));
    }
    return root;
  }
  static Material Colour(float r, float g, float b) { return Material(glm::vec4(r, g, b, 1)); }
};

TEST_F(SkinManagerTest, TheLookFollowsTheLevelAndALevelWithoutASkinKeepsIt) {
  auto skins = std::make_shared<SkinsConfig>();
  skins->skins.resize(5);
  for (int i = 0; i < 5; ++i) {
    SkinsCollection& s = skins->skins[static_cast<std::size_t>(i)];
    s.material = Colour(0.1f * static_cast<float>(i + 1), 0, 1);
    s.materialWeapon = Colour(0, 0.2f * static_cast<float>(i + 1), 0);
    s.size = 1 + 0.1f * static_cast<float>(i);
    s.hasShield = i != 1;
  }
  skins->skins[0].skinnedMeshRenderer = Mesh(PrimitiveType::Cube, {});
  skins->skins[2].skinnedMeshRenderer = Mesh(PrimitiveType::Capsule, {"Helmet", "PadL", "PadR"});
  skins->skins[2].armorMaterial = Colour(1, 0.8f, 0);
  skins->skins[2].meshRendererWeapon = Mesh(PrimitiveType::Cylinder, {"Scope"});
  Fighter f;
  SkinManager* skin = nullptr;
  MeshRenderer *body = nullptr, *left = nullptr, *weapon = nullptr;
  std::vector<GameObject*> shields;
  Build([&](Scene&) {
    f = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(8));
    GameObject* torso = GameObject::Create("Torso");
    torso->transform().SetParent(&f.model->transform(), false);
    body = torso->AddComponent<MeshRenderer>();
    left = f.root->transform().Find("Model")->GetChild(0)->gameObject().AddComponent<MeshRenderer>();
    weapon = f.weapon->AddComponent<MeshRenderer>();
    GameObject* badge = GameObject::Create("Badge");
    skin = f.root->AddComponent<SkinManager>();
    skin->skinsConfig = skins;
    skin->characterModel = f.model;
    skin->levelHolder = badge;
    skin->skinnedMeshRendererMain = body;
    skin->meshRendererLeftHand = left;
    skin->weapon = f.weapon;
    for (int i = 0; i < 3; ++i) {
      shields.push_back(GameObject::Create("Shield"));
      skin->shields.emplace_back(shields.back());
    }
  });
  Frames(1);
  EXPECT_EQ(body->primitive, PrimitiveType::Cube);
  EXPECT_FLOAT_EQ(body->material.color.r, 0.1f);
  EXPECT_FLOAT_EQ(left->material.color.r, 0.1f) << "the hands wear the body's material";
  EXPECT_FLOAT_EQ(weapon->material.color.g, 0.2f);
  EXPECT_TRUE(shields[0]->activeSelf());
  EXPECT_FALSE(shields[1]->activeSelf());
  EXPECT_FLOAT_EQ(f.model->transform().localScale().x, 1);

  f.unit->unitLevel = 2;
  f.unit->SetLevel();
  for (GameObject* s : shields) EXPECT_FALSE(s->activeSelf()) << "a skin without a shield hides them all";

  f.unit->unitLevel = 3;
  f.unit->SetLevel();
  EXPECT_EQ(body->primitive, PrimitiveType::Capsule);
  Transform* frame = body->transform().parent();
  ASSERT_NE(frame->Find("Helmet"), nullptr) << "the mesh's pieces are worn beside the body";
  EXPECT_NE(frame->Find("PadR"), nullptr);
  EXPECT_EQ(body->transform().localScale(), Vector3(0.4f, 0.5f, 0.3f)) << "the mesh's shape";
  auto* helmet = frame->Find("Helmet")->gameObject().GetComponent<MeshRenderer>();
  EXPECT_FLOAT_EQ(helmet->material.color.g, 0.8f) << "the pieces wear the armour slot";
  EXPECT_FLOAT_EQ(body->material.color.r, 0.3f) << "the body keeps slot 0";
  EXPECT_EQ(weapon->primitive, PrimitiveType::Cylinder);
  EXPECT_FLOAT_EQ(f.model->transform().localScale().y, 1.2f);
  EXPECT_NEAR(skin->levelHolder->transform().localPosition().y, 1.2f / 1.8f, 1e-5f);
  EXPECT_EQ(skin->levelHolder->transform().localPosition().x, -0.1f);

  // Level 5 without armour material: the armour slot stays; its shield is the third.
  f.unit->unitLevel = 5;
  f.unit->SetLevel();
  EXPECT_FLOAT_EQ(helmet->material.color.g, 0.8f);
  EXPECT_TRUE(shields[2]->activeSelf());
  EXPECT_FALSE(shields[0]->activeSelf());
  // Level 6 has no skin: the fighter keeps its look.
  f.unit->unitLevel = 6;
  f.unit->SetLevel();
  EXPECT_FLOAT_EQ(body->material.color.r, 0.5f);
  EXPECT_FLOAT_EQ(f.model->transform().localScale().x, 1.4f);
  EXPECT_TRUE(shields[2]->activeSelf());
  // Back to level 1: the pieces of the old mesh are taken off.
  f.unit->unitLevel = 1;
  f.unit->SetLevel();
  Frames(1);
  EXPECT_EQ(frame->Find("Helmet"), nullptr) << "the old mesh's pieces are taken off";
}

}  // namespace
}  // namespace fighter_test
