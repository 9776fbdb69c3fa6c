/*
 * Builds small physics scenes and hands tests direct pointers into them, so a test can hit a
 * fighter and read its bodies, bars and death signals without searching the hierarchy. Build loads
 * the scene, refreshes the fixture's service pointers and then runs the test's callback, which
 * calls Make for the fighters it wants. Make wires the components but runs no frame, so a test can
 * still adjust fields before the first one. Saved preferences go to a folder belonging to the
 * running test, set before a scene exists and deleted afterwards.
 */
#pragma once
// A level scene in miniature for the fighter's tests: the system object with
// the root, the wait and money services and the referee, a ground, and
// fighters built as the templates are: a main body on the root, three limbs
// on hinges, a held weapon last in hierarchy order, a world-space bar canvas
// and a flying money text waiting switched off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/board/skin_manager.h"
#include "game/hud/flying_text.h"
#include "game/hud/money_system.h"
#include "game/levels/game_state_controller.h"
#include "game/units/animator_controller.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/health_system.h"
#include "game/units/joint_controller.h"
#include "game/units/melee_combat.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"
#include "game/units/unit_physics_controller.h"
#include "support/scene_fixture.h"

namespace fighter_test {

using namespace engine;

// Every death signal of the scene, in order, with its fields.
class DeathLog : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<OnUnitDie> deaths;
  std::string Text() const {
    std::ostringstream out;
    // The flags print as 1 or 0, so an enemy lost in section 2 on floor 1 reads "{player 0, enemy
    // 1, section 2, floor 1} ".
    for (const auto& d : deaths)
      out << "{player " << d.IsPlayerUnit << ", enemy " << d.IsEnemyUnit << ", section " << d.SectorID << ", floor "
          << d.FloorID << "} ";
    return out.str();
  }
  static void Describe(Template::Scripts::DI::Schema<DeathLog>& s) { s.Sub(&DeathLog::OnDeath); }

 private:
  // Stores a copy, so an entry stays readable after the signal has been handled and its sender
  // removed.
  void OnDeath(const OnUnitDie& d) { deaths.push_back(d); }
};

// Non-owning handles to one built fighter. Copying the struct copies pointers to the same objects,
// and they dangle once the fighter is destroyed; a test that expects removal takes a
// Ref<GameObject> to the root beforehand.
struct Fighter {
  GameObject* root = nullptr;
  Unit* unit = nullptr;
  HealthSystem* health = nullptr;
  UnitPhysicsController* physics = nullptr;
  CharacteristicsUIController* bars = nullptr;
  UnitAnimationController* gate = nullptr;
  std::vector<Rigidbody*> bodies;  // hierarchy order: root, limbs, weapon
  // hinges[i] sits on limb i and ties it to the body before it, the root for i = 0.
  std::vector<HingeJoint*> hinges;
  GameObject* weapon = nullptr;
  GameObject* trail = nullptr;
  GameObject* model = nullptr;
  Image* hp = nullptr;
  Image* armor = nullptr;
  Image* hpBack = nullptr;
  Text* level = nullptr;
  Image* levelBack = nullptr;
  // Stays null for a fighter whose tag is not "EnemyUnit".
  GameObject* flying = nullptr;
  // Valid only on a Fighter returned by Make: front() on the empty list of a default-constructed
  // one is undefined.
  Rigidbody* main() const { return bodies.front(); }
};

// Characteristics that grow linearly, so expected values can be worked out in the head. Level l is
// stored at index l - 1: level 3 has hp 300, armour 20, damage 30, attack speed 1.3 and reward 15.
// Level 1 has armour 0, which gives tests an unarmoured fighter.
inline std::shared_ptr<UnitLevelConfig> Levels(int count) {
  auto c = std::make_shared<UnitLevelConfig>();
  for (int l = 1; l <= count; ++l)
    c->unitCharacteristics.push_back({.hp = 100 * l, .armor = 10 * (l - 1), .damage = 10 * l, .attackRange = 1.5f,
                                      .attackSpeed = 1 + 0.1f * l, .moneyReward = 5 * l});
  return c;
}

class FighterTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running in parallel processes out of each other's
    // saves.
    dir = std::filesystem::temp_directory_path() / ("breachline-fighter-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run may have left a folder of the same name, since process ids are reused.
    std::filesystem::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    // The order matters: deletion comes last because a write finishing after it could bring files
    // back. The "unused" folder lies inside dir, so it goes too.
    PlayerPrefs::SetDataFolder(dir / "unused");
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir);
  }

  static GameObject* Part(const char* name, GameObject* parent, Vector3 local, Vector3 size, bool body) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    // Set after parenting, so the offset is measured from the parent.
    go->transform().localPosition(local);
    go->AddComponent<BoxCollider>()->size(size);
    if (body) go->AddComponent<Rigidbody>()->mass(0.5f);
    return go;
  }

  static Image* Bar(GameObject* canvas, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&canvas->transform(), false);
    go->AddComponent<RectTransform>()->sizeDelta = {1, 0.1f};
    auto* image = go->AddComponent<Image>();
    // A filled image shows its value through fillAmount, which tests compare with the remaining
    // share of health or armour.
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    return image;
  }

  // A fighter of `tag` ("PlayerUnit" or "EnemyUnit") at `at`.
  Fighter Make(const char* tag, int level, Vector3 at, std::shared_ptr<const UnitLevelConfig> config) {
    Fighter f;
    f.root = GameObject::Create(std::string(tag) + " " + std::to_string(level));
    f.root->tag(tag);
    f.root->transform().position(at);
    f.root->AddComponent<BoxCollider>()->size({0.5f, 1, 0.4f});
    // Reaches 0.8 from the root's centre, well past the body's half width of 0.25, so it overlaps
    // neighbours before the solid colliders touch.
    auto* trigger = f.root->AddComponent<SphereCollider>();
    trigger->isTrigger(true);
    trigger->radius(0.8f);
    // Must exist before the limb loop, whose first hinge looks it up as its connected body.
    f.root->AddComponent<Rigidbody>();
    f.model = GameObject::Create("Model");
    f.model->transform().SetParent(&f.root->transform(), false);
    GameObject* prev = f.root;
    const char* limbs[3] = {"Bone.001", "Bone.002", "Bone.002_end"};
    // The limbs are siblings under the model, at heights 0.9, 0.6 and 0.3; only the hinges make
    // them a chain, through prev.
    for (int i = 0; i < 3; ++i) {
      GameObject* limb = Part(limbs[i], f.model, {0.35f, 0.9f - 0.3f * i, 0}, Vector3(0.15f), true);
      auto* h = limb->AddComponent<HingeJoint>();
      h->connectedBody = prev->GetComponent<Rigidbody>();
      // Limb centres are 0.3 apart, so 0.15 up puts the pivot halfway to the limb above: for the
      // one at 0.6 that is 0.75.
      h->anchor = {0, 0.15f, 0};
      h->axis = {0, 0, 1};
      h->useSpring = true;
      h->useLimits = true;
      h->spring({20, 1, 5});
      f.hinges.push_back(h);
      prev = limb;
    }
    // Scaled, so the collider of size 1 a thrown weapon gets is the weapon itself.
    f.weapon = Part("Weapon", f.model, {0.5f, 0.5f, 0}, Vector3(1), true);
    f.weapon->transform().localScale({0.1f, 0.6f, 0.1f});
    // The weapon has no hinge, so as a dynamic body it would drop out of the hand.
    f.weapon->GetComponent<Rigidbody>()->isKinematic(true);
    f.trail = GameObject::Create("Trail");
    f.trail->transform().SetParent(&f.weapon->transform(), false);

    GameObject* canvas = GameObject::Create("Bars");
    canvas->transform().SetParent(&f.root->transform(), false);
    canvas->transform().localPosition({0, 1.6f, 0});
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    f.hpBack = Bar(canvas, "HpBackground");
    f.hp = Bar(canvas, "Hp");
    f.armor = Bar(canvas, "Armor");
    f.levelBack = Bar(canvas, "LevelBack");
    GameObject* text = GameObject::Create("Level");
    text->transform().SetParent(&canvas->transform(), false);
    text->AddComponent<RectTransform>();
    f.level = text->AddComponent<Text>();
    if (std::string(tag) == "EnemyUnit") {  // kills of enemies pay
      f.flying = GameObject::Create("FlyingMoney");
      f.flying->transform().SetParent(&f.root->transform(), false);
      GameObject* amount = GameObject::Create("Amount");
      amount->transform().SetParent(&f.flying->transform(), false);
      amount->AddComponent<RectTransform>();
      amount->AddComponent<Text>();
      f.flying->AddComponent<FlyingText>();
      f.flying->SetActive(false);
    }

    f.unit = f.root->AddComponent<Unit>();
    // Assigned after AddComponent, which works because characteristics are taken once frames run;
    // tests likewise set blockConfig and hp after Make returns.
    f.unit->unitLevelConfig = config;
    f.unit->unitLevel = level;
    f.unit->model = f.model;
    f.unit->trail = f.trail;
    f.unit->weaponCollider = f.weapon->GetComponent<BoxCollider>();
    // This is the root's own box, not a collider of the limb chain.
    f.unit->bone1Collider = f.root->GetComponent<BoxCollider>();
    f.unit->objectsToChangeLayer = {Ref<GameObject>(f.root)};
    f.health = f.root->AddComponent<HealthSystem>();
    f.physics = f.root->AddComponent<UnitPhysicsController>();
    f.physics->weapon = f.weapon;
    f.physics->weaponTrail = f.trail;
    f.gate = f.root->AddComponent<UnitAnimationController>();
    f.root->AddComponent<MeleeCombat>();
    f.bars = f.root->AddComponent<CharacteristicsUIController>();
    f.bars->unit = f.unit;
    f.bars->hpImage = f.hp;
    f.bars->armorImage = f.armor;
    f.bars->hpBackgroundImage = f.hpBack;
    f.bars->levelText = f.level;
    f.bars->levelBackground = f.levelBack;
    // Collected once everything is attached, giving five bodies with the weapon at the back. The
    // list still holds the weapon after death unparents it, so tests can go on checking it.
    f.bodies = f.root->GetComponentsInChildren<Rigidbody>();
    return f;
  }

  // The scene: system object first, a ground, then what `more` adds.
  void Build(std::function<void(Scene&)> more) {
    Load([this, more](Scene& s) {
      GameObject* sys = s.CreateGameObject("System");
      sys->AddComponent<Template::Scripts::DI::MonoDI>();
      sys->AddComponent<Template::Scripts::WaitSystem>();
      // Assigned inside the load, so a test that calls Build repeatedly gets the current scene's
      // objects rather than the last one's.
      money = sys->AddComponent<MoneySystem>();
      referee = s.CreateGameObject("GameState")->AddComponent<GameStateController>();
      deaths = s.CreateGameObject("Deaths")->AddComponent<DeathLog>();
      GameObject* ground = s.CreateGameObject("Ground");
      // Centre -0.5 and height 1 put the surface at y = 0, so a fighter made at y = 0.5 with its
      // box 1 high stands exactly on it.
      ground->transform().position({0, -0.5f, 0});
      ground->AddComponent<BoxCollider>()->size({200, 1, 200});
      // Runs last, so the callback can find "System" by name and add further services to it. An
      // empty function would throw std::bad_function_call here.
      more(s);
    });
  }

  static int Layer(const char* name) { return LayerMask::NameToLayer(name); }

  std::filesystem::path dir;
  // This and the two pointers below are null until Build has run.
  MoneySystem* money = nullptr;
  GameStateController* referee = nullptr;
  DeathLog* deaths = nullptr;
};

}  // namespace fighter_test
