// The look by level: the body and weapon meshes, the body's two material
// slots, the hands, the shields and the size.
#include "engine/render/mesh_renderer.h"
#include "game/units/fighter_fixture.h"

namespace fighter_test {
namespace {

// The first part names no material, while each armour part names slot 1, so MakeMesh(Capsule, 3)
// gives four parts and needs a second material on its renderer.
std::shared_ptr<Mesh> MakeMesh(PrimitiveType shape, int armourParts) {
  auto m = std::make_shared<Mesh>();
  m->parts.push_back({.primitive = shape});
  for (int i = 0; i < armourParts; ++i) m->parts.push_back({.primitive = PrimitiveType::Sphere, .material = 1});
  return m;
}
std::shared_ptr<Material> Colour(float r, float g, float b) { return std::make_shared<Material>(glm::vec4(r, g, b, 1)); }

TEST_F(FighterTest, TheLookFollowsTheLevelAndALevelWithoutASkinKeepsIt) {
  auto skins = std::make_shared<SkinsConfig>();
  // Entry i serves level i + 1: five entries cover levels 1 to 5, and level 6 finds none.
  skins->skins.resize(5);
  for (int i = 0; i < 5; ++i) {
    SkinsCollection& s = skins->skins[static_cast<std::size_t>(i)];
    // Colours and size are derived from the index, so one checked number tells which skin is worn:
    // index 2 gives body red 0.3, weapon green 0.6 and size 1.2.
    s.material = Colour(0.1f * static_cast<float>(i + 1), 0, 1);
    s.materialWeapon = Colour(0, 0.2f * static_cast<float>(i + 1), 0);
    s.size = 1 + 0.1f * static_cast<float>(i);
    s.hasShield = i != 1;
  }
  auto plain = MakeMesh(PrimitiveType::Cube, 0), armoured = MakeMesh(PrimitiveType::Capsule, 3);
  auto gun = MakeMesh(PrimitiveType::Cylinder, 0);
  // Only indexes 0 and 2 get a body mesh, so the skins of levels 2 and 5 leave the pointer null.
  skins->skins[0].skinnedMeshRenderer = plain;
  skins->skins[2].skinnedMeshRenderer = armoured;
  skins->skins[2].armorMaterial = Colour(1, 0.8f, 0);
  skins->skins[2].meshRendererWeapon = gun;
  Fighter f;
  MeshRenderer *body = nullptr, *left = nullptr, *weapon = nullptr;
  GameObject* badge = nullptr;
  std::vector<GameObject*> shields;
  Build([&](Scene&) {
    f = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(8));
    GameObject* torso = GameObject::Create("Torso");
    torso->transform().SetParent(&f.model->transform(), false);
    body = torso->AddComponent<MeshRenderer>();
    // This gives the body a second slot before any skin is applied; slot 1 is the one level 3
    // recolours.
    body->additionalMaterials = {Material(glm::vec4(0.5f))};  // the template's armour
    left = f.model->transform().GetChild(0)->gameObject().AddComponent<MeshRenderer>();
    weapon = f.weapon->AddComponent<MeshRenderer>();
    badge = GameObject::Create("Badge");
    auto* skin = f.root->AddComponent<SkinManager>();
    skin->skinsConfig = skins;
    skin->characterModel = f.model;
    skin->levelHolder = badge;
    skin->skinnedMeshRendererMain = body;
    skin->meshRendererLeftHand = left;
    skin->weapon = f.weapon;
    // Three shields serve five levels, so a shield's index is not the level's: level 1 shows the
    // first and level 5 the third.
    for (int i = 0; i < 3; ++i) {
      shields.push_back(GameObject::Create("Shield"));
      skin->shields.emplace_back(shields.back());
    }
  });
  Frames(1);
  EXPECT_EQ(body->mesh, plain);
  EXPECT_FLOAT_EQ(body->MaterialAt(0).color.r, 0.1f);
  EXPECT_FLOAT_EQ(left->MaterialAt(0).color.r, 0.1f) << "the hands wear the body's material";
  EXPECT_FLOAT_EQ(weapon->MaterialAt(0).color.g, 0.2f);
  EXPECT_TRUE(shields[0]->activeSelf());
  EXPECT_FALSE(shields[1]->activeSelf());
  EXPECT_FLOAT_EQ(f.model->transform().localScale().x, 1);

  // SetLevel() takes no argument, so the field has to be written before the call.
  f.unit->unitLevel = 2;
  f.unit->SetLevel();
  for (GameObject* s : shields) EXPECT_FALSE(s->activeSelf()) << "a skin without a shield hides them all";
  EXPECT_EQ(body->mesh, plain) << "a skin without a mesh keeps the one worn";

  f.unit->unitLevel = 3;
  f.unit->SetLevel();
  EXPECT_EQ(body->mesh, armoured);
  EXPECT_FLOAT_EQ(body->MaterialAt(1).color.g, 0.8f) << "the armour slot";
  EXPECT_FLOAT_EQ(body->MaterialAt(0).color.r, 0.3f) << "the body keeps slot 0";
  EXPECT_EQ(left->materialCount(), 1) << "the armour goes on the body only";
  EXPECT_EQ(weapon->mesh, gun);
  EXPECT_FLOAT_EQ(f.model->transform().localScale().y, 1.2f);
  // The badge's height follows the size: 1.2 / 1.8 is about 0.667, compared with a tolerance
  // because it is a quotient.
  EXPECT_NEAR(badge->transform().localPosition().y, 1.2f / 1.8f, 1e-5f);
  EXPECT_EQ(badge->transform().localPosition().x, -0.1f);

  // Level 5 without an armour material: the slot stays; its shield is the third.
  f.unit->unitLevel = 5;
  f.unit->SetLevel();
  // Green 0.8 comes from level 3's armour, the last one applied, since level 4 is skipped here.
  EXPECT_FLOAT_EQ(body->MaterialAt(1).color.g, 0.8f);
  EXPECT_TRUE(shields[2]->activeSelf());
  EXPECT_FALSE(shields[0]->activeSelf());
  // Level 6 has no skin: the fighter keeps its look.
  f.unit->unitLevel = 6;
  f.unit->SetLevel();
  // These are still index 4's values: red 0.1 * 5 = 0.5 and size 1 + 0.1 * 4 = 1.4.
  EXPECT_FLOAT_EQ(body->MaterialAt(0).color.r, 0.5f);
  EXPECT_FLOAT_EQ(f.model->transform().localScale().x, 1.4f);
  EXPECT_TRUE(shields[2]->activeSelf());
}

}  // namespace
}  // namespace fighter_test
