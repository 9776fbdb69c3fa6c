// The speech bubble's timing, the trigger that makes one fighter speak, and
// the scenery switches, on small scenes built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/building/dialogue_controller.h"
#include "game/building/dialogue_trigger.h"
#include "game/building/scenery.h"
#include "game/building/ui_disabler.h"
#include "game/levels/game_state_controller.h"
#include "game/register_types.h"
#include "game/units/attack_controller.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::DI::MonoDI;

namespace {

// Gives each call its own config with two lines to pick from, so a check on the words has to
// accept either one. The times are in seconds, and the hide is timed from the show, not from the
// end of the fade-in.
std::shared_ptr<DialogueConfig> Lines(float timeToDisable, float fadeIn, float fadeOut) {
  auto c = std::make_shared<DialogueConfig>();
  c->dialogs = {"Go go go!", "Open up!"};
  c->timeToDisable = timeToDisable;
  c->fadeIn = fadeIn;
  c->fadeOut = fadeOut;
  return c;
}

class SpeechTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { RegisterBuildingTypes(); }

  // A system object and a fighter-like owner carrying a bubble.
  void Build(bool ownerActive = true) {
    // ownerActive is captured by copy, while the members are written through this. The owner is
    // switched off before its controller is added, so with Build(false) the bubble has never been
    // active when a test speaks to it.
    Load([=, this](Scene& s) {
      s.CreateGameObject("System")->AddComponent<MonoDI>();
      GameObject* owner = s.CreateGameObject("Owner");
      owner->SetActive(ownerActive);
      GameObject* card = s.CreateGameObject("Bubble");
      // The card hangs under the owner and the line under the card, so turning the owner would
      // tilt both unless the controller turns them back. The upright tests rely on this chain.
      card->transform().SetParent(&owner->transform());
      card->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
      image = card->AddComponent<Image>();
      GameObject* line = s.CreateGameObject("Line");
      line->transform().SetParent(&card->transform());
      text = line->AddComponent<Text>();
      bubble = owner->AddComponent<DialogueController>();
      // With these numbers a bubble is fully shown 0.5 s after the show, starts to fade at 2 s and
      // is gone by 2.25 s. The waits in the tests are chosen around those three moments, so
      // changing a value here means changing them too.
      bubble->dialogueConfig = Lines(2, 0.5f, 0.25f);
      // The two 9s are far from the normal 2 and 0.25 on purpose: a hide that used the enemy's own
      // times would still show the line when the test expects it gone.
      bubble->enemyDialogueOnSectorUnclear = std::make_shared<DialogueConfig>(DialogueConfig{{"You lost!"}, 9, 0.1f, 9});
      bubble->dialoguePopUp = Ref<Image>(image);
      bubble->dialogueText = Ref<Text>(text);
    });
    // One frame passes before a test looks, and the check that the bubble is hidden from the start
    // reads the state after it.
    Frames(1);
  }

  // Borrowed from the loaded scene and null until Build has run, so each test calls Build first.
  DialogueController* bubble = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
};

TEST_F(SpeechTest, ABubbleFadesInStaysAndFadesOutOnceInItsLife) {
  Build();
  EXPECT_FLOAT_EQ(image->alpha(), 0) << "hidden from the start";
  EXPECT_FLOAT_EQ(text->alpha(), 0);
  bubble->ShowDialogue();
  EXPECT_TRUE(text->text == "Go go go!" || text->text == "Open up!") << text->text;
  // Halfway through the 0.5 s fade-in. The wide range from 0.2 to 0.8 leaves room for frame steps
  // and for the shape of the fade.
  RunFor(0.25f);
  EXPECT_GT(text->alpha(), 0.2f);
  EXPECT_LT(text->alpha(), 0.8f);
  RunFor(0.3f);
  EXPECT_FLOAT_EQ(text->alpha(), 1);
  EXPECT_FLOAT_EQ(image->alpha(), 1);
  RunFor(1.4f);  // 2 s after the show
  EXPECT_FLOAT_EQ(text->alpha(), 1) << "stays its configured time";
  // The running total goes from 1.95 s, just short of the 2 s hide, to 2.35 s, past the end of the
  // 0.25 s fade-out at 2.25 s.
  RunFor(0.4f);
  EXPECT_FLOAT_EQ(text->alpha(), 0);
  EXPECT_FLOAT_EQ(image->alpha(), 0);

  const std::string said = text->text;
  bubble->ShowDialogue();
  bubble->ShowEnemyDialogue();
  // Longer than the 0.5 s fade-in, so a second show by either call would be at full alpha by now.
  // The words are compared as well, because a refused show must not swap the text either.
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(text->alpha(), 0) << "a bubble never shows twice";
  EXPECT_EQ(text->text, said);
}

TEST_F(SpeechTest, TheEnemysLineHidesOnTheNormalTimingAndTheBubbleStaysUpright) {
  Build();
  bubble->transform().eulerAngles(Vector3(0, 90, 30));
  bubble->ShowEnemyDialogue();
  EXPECT_EQ(text->text, "You lost!");
  Frames(1);
  const Quaternion upright = EulerToQuaternion(Vector3(0, 0, 0));
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared:
  // it is 1 when the two match, whatever the sign.
  EXPECT_NEAR(std::abs(glm::dot(text->transform().rotation(), upright)), 1, 1e-4)
      << "faces the camera whatever its owner does";
  EXPECT_NEAR(std::abs(glm::dot(image->transform().rotation(), upright)), 1, 1e-4);
  // About 1.82 s after the show with the frame above, so still visible. The next wait reaches
  // about 2.32 s, past the normal end at 2.25 s.
  RunFor(1.8f);
  EXPECT_FLOAT_EQ(text->alpha(), 1);
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(text->alpha(), 0) << "the hide follows the normal lines' timing";
}

// Each frame leaves the card and the line exactly as writing them upright
// leaves them, whether the owner turns, moves, stands still or somebody else
// turned the card meanwhile.
TEST_F(SpeechTest, TheBubbleIsUprightEveryFrameAsTheOwnerTurnsAndRests) {
  Build();
  auto expectUpright = [](Transform& t, const char* when) {
    // The local rotation that cancels the parent's world rotation, since Quaternion(1, 0, 0, 0) is
    // the identity with w first. For the line the parent is the card, so the card has to be right
    // before the line can be.
    const Quaternion want = glm::normalize(glm::inverse(t.parent()->rotation()) * Quaternion(1, 0, 0, 0));
    const Quaternion got = t.localRotation();
    // Compared with == and no tolerance, so a controller that skips work while nothing moves must
    // still leave the very same numbers as a full write.
    EXPECT_TRUE(got.w == want.w && got.x == want.x && got.y == want.y && got.z == want.z)
        << when << ": " << got.w << " " << got.x << " " << got.y << " " << got.z;
  };
  struct Step {
    const char* what;
    Vector3 ownerEuler;
    float ownerX;
    bool turnCard;
  };
  // The rows build on each other, so their order matters. A resting row repeats the pose before
  // it, "moved, not turned" changes only x from 0 to 2, and "card turned" leaves the owner alone
  // and tilts the card by 45 degrees.
  const Step steps[] = {
      {"turned", {0, 90, 30}, 0, false},       {"resting", {0, 90, 30}, 0, false},
      {"moved, not turned", {0, 90, 30}, 2, false}, {"turned again", {10, 200, 0}, 2, false},
      {"card turned", {10, 200, 0}, 2, true},  {"back to rest", {0, 0, 0}, 0, false},
      {"resting", {0, 0, 0}, 0, false},
  };
  for (const Step& s : steps) {
    bubble->transform().eulerAngles(s.ownerEuler);
    bubble->transform().position(Vector3(s.ownerX, 0, 0));
    // Done before the frame, so that one frame has to notice and undo a turn that did not come
    // from the owner.
    if (s.turnCard) image->transform().localEulerAngles(Vector3(0, 0, 45));
    Frames(1);
    expectUpright(image->transform(), s.what);
    expectUpright(text->transform(), s.what);
    EXPECT_NEAR(std::abs(glm::dot(text->transform().rotation(), Quaternion(1, 0, 0, 0))), 1, 1e-5) << s.what;
  }
}

TEST_F(SpeechTest, ABubbleShownWhileItsOwnerIsInactiveNeverFadesOut) {
  Build(false);
  bubble->ShowDialogue();
  // The fade-in still runs for an inactive owner, but the hide does not: at 3.6 s in all, well
  // past 2.25 s, the text is still at full alpha.
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(text->alpha(), 1);
  RunFor(3);
  EXPECT_FLOAT_EQ(text->alpha(), 1);
}

class DialogueTriggerTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    RegisterBuildingTypes();
    RegisterUnitsTypes();
    RegisterLevelsTypes();
    Load([this](Scene& s) {
      s.CreateGameObject("System")->AddComponent<MonoDI>();
      state = s.CreateGameObject("GameState")->AddComponent<GameStateController>();
      attack = s.CreateGameObject("Attack")->AddComponent<AttackController>();
      GameObject* zone = s.CreateGameObject("Zone");
      zone->AddComponent<BoxCollider>()->isTrigger(true);
      trigger = zone->AddComponent<DialogueTrigger>();
      for (int i = 0; i < 2; ++i) {
        GameObject* f = s.CreateGameObject(i == 0 ? "Fighter A" : "Fighter B");
        f->tag("PlayerUnit");
        // Both fighters start away from the zone at the origin, and being kinematic they stay
        // where a test puts them instead of falling or being pushed.
        f->transform().position(Vector3(10, 0, 0));
        f->AddComponent<Rigidbody>()->isKinematic(true);
        f->AddComponent<SphereCollider>();
        auto* b = f->AddComponent<DialogueController>();
        b->dialogueConfig = Lines(1, 0.1f, 0.1f);
        (i == 0 ? first : second) = b;
      }
    });
    Frames(1);
  }

  GameStateController* state = nullptr;
  AttackController* attack = nullptr;
  DialogueTrigger* trigger = nullptr;
  DialogueController* first = nullptr;
  DialogueController* second = nullptr;
};

TEST_F(DialogueTriggerTest, OneFighterSpeaksOnceAllFloorsAreReadyDuringTheFight) {
  // The conditions are met one at a time: a fighter in the zone, then the fight, then all three
  // floors. A trigger that ignored one of them would speak too early and fail at that step.
  first->transform().position(Vector3(0, 0, 0));
  RunFor(0.5f);
  EXPECT_FALSE(trigger->spoken()) << "no fight yet";
  state->isAttack = true;
  RunFor(0.5f);
  EXPECT_FALSE(trigger->spoken()) << "the floors are not ready";
  attack->interactableBottomHasUnit = attack->interactableMiddleHasUnit = attack->interactableTopHasUnit = true;
  second->transform().position(Vector3(0.2f, 0, 0));
  RunFor(0.5f);
  ASSERT_TRUE(trigger->spoken());
  // Not equal on two bools means exactly one is true, so this fails both when neither speaks and
  // when both do. Which one speaks is left open.
  EXPECT_NE(first->dialogueShowed(), second->dialogueShowed()) << "exactly one of the two speaks";
}

class SceneryTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { RegisterBuildingTypes(); }
};

TEST_F(SceneryTest, CollisionOnlyObjectsKeepTheirCollidersUnseenEvenBelowAnInactiveParent) {
  MeshRenderer* shown = nullptr;
  MeshRenderer* hiddenLater = nullptr;
  MeshRenderer* own = nullptr;
  GameObject* sleeper = nullptr;
  Load([&](Scene& s) {
    s.CreateGameObject("System")->AddComponent<MonoDI>();
    GameObject* walls = s.CreateGameObject("Walls");
    // Added before the walls have children, so the hiding has to happen later than this call to
    // reach them.
    walls->AddComponent<InvisibleWallsRender>();
    GameObject* wall = s.CreateGameObject("Wall");
    wall->transform().SetParent(&walls->transform());
    shown = wall->AddComponent<MeshRenderer>();
    wall->AddComponent<BoxCollider>();
    sleeper = s.CreateGameObject("Sleeper");
    sleeper->transform().SetParent(&walls->transform());
    sleeper->SetActive(false);
    GameObject* inner = s.CreateGameObject("Inner");
    inner->transform().SetParent(&sleeper->transform());
    hiddenLater = inner->AddComponent<MeshRenderer>();
    GameObject* marker = s.CreateGameObject("Marker");
    own = marker->AddComponent<MeshRenderer>();
    marker->AddComponent<RenderFalse>();
    // Has no renderer at all, so RenderFalse must cope with finding nothing to switch off.
    s.CreateGameObject("Bare")->AddComponent<RenderFalse>();
  });
  Frames(1);
  EXPECT_FALSE(shown->enabled());
  EXPECT_TRUE(shown->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(own->enabled());
  // Waking the parent must not bring the renderer below it back into view.
  sleeper->SetActive(true);
  Frames(1);
  EXPECT_FALSE(hiddenLater->enabled());
}

TEST_F(SceneryTest, TheDisablerHidesOnlyWhatItsFlagsSay) {
  for (const bool up : {false, true})
    for (const bool newUnit : {false, true}) {
      SCOPED_TRACE(std::string("top bar ") + (up ? "off" : "on") + ", new fighter " + (newUnit ? "off" : "on"));
      std::vector<GameObject*> bar;
      GameObject* fresh = nullptr;
      // Each of the four flag pairs gets a newly loaded scene. The pointers are declared inside
      // the loop, so none is carried over from the scene before.
      Load([&](Scene& s) {
        for (const char* n : {"Money", "Restart", "Progress", "Settings"}) bar.push_back(s.CreateGameObject(n));
        fresh = s.CreateGameObject("NewUnit");
        GameObject* ui = s.CreateGameObject("UI");
        ui->SetActive(false);  // the switches are set before it wakes
        auto* d = ui->AddComponent<UIDisabler>();
        d->disableUpUI = up;
        d->disableNewUnitUI = newUnit;
        d->moneyPanel = Ref<GameObject>(bar[0]);
        d->restartButton = Ref<GameObject>(bar[1]);
        d->progressBar = Ref<GameObject>(bar[2]);
        d->settingsButton = Ref<GameObject>(bar[3]);
        d->newUnit = Ref<GameObject>(fresh);
        ui->SetActive(true);
      });
      Frames(1);
      // The four bar objects follow one flag and the new fighter the other. With the bar off and
      // the fighter on, all four must be inactive while the fighter stays active.
      for (GameObject* b : bar) EXPECT_EQ(b->activeSelf(), !up) << b->name();
      EXPECT_EQ(fresh->activeSelf(), !newUnit);
    }
}

}  // namespace

#include "game/building/citizen.h"

namespace {

class CitizenSkinTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { RegisterBuildingTypes(); }
};

// A citizen's skin number shows that skin's mask and puts its material on the
// body and both hands; 0 keeps the authored look.
TEST_F(CitizenSkinTest, TheSkinShowsItsMaskAndDressesBodyAndHands) {
  auto red = std::make_shared<Material>(glm::vec4(0.8f, 0.1f, 0.1f, 1));
  auto skins = std::make_shared<SkinsConfig>();
  skins->skins.resize(2);
  // Skin numbers count from 1 and the list from 0, so skin 2 takes entry 1. Entry 0 keeps its
  // default material.
  skins->skins[1].material = red;
  for (const int skinId : {0, 2}) {
    SCOPED_TRACE(skinId);
    std::vector<GameObject*> masks;
    std::vector<MeshRenderer*> renderers;
    Load([&](Scene& s) {
      s.CreateGameObject("System")->AddComponent<MonoDI>();
      GameObject* root = s.CreateGameObject("Citizen");
      // Kept inactive until the skin number, config and references are all set, so the citizen
      // first wakes fully wired.
      root->SetActive(false);
      for (const char* n : {"Body", "Hand Left", "Hand Right"}) {
        GameObject* part = s.CreateGameObject(n);
        part->transform().SetParent(&root->transform());
        renderers.push_back(part->AddComponent<MeshRenderer>());
      }
      for (const char* n : {"Cap", "Hood"}) {
        GameObject* m = s.CreateGameObject(n);
        m->transform().SetParent(&root->transform());
        m->SetActive(false);
        masks.push_back(m);
      }
      auto* c = root->AddComponent<Citizen>();
      c->skinId = skinId;
      c->skinsConfig = skins;
      c->skinnedMeshRendererMain = Ref<MeshRenderer>(renderers[0]);
      c->meshRendererLeftHand = Ref<MeshRenderer>(renderers[1]);
      c->meshRendererRightHand = Ref<MeshRenderer>(renderers[2]);
      // The order matters: a mask's place in the list matches its skin, so skin 2 shows the second
      // one, the hood.
      for (GameObject* m : masks) c->masks.emplace_back(m);
      root->SetActive(true);
    });
    Frames(1);
    EXPECT_FALSE(masks[0]->activeSelf());
    EXPECT_EQ(masks[1]->activeSelf(), skinId == 2);
    for (MeshRenderer* r : renderers)
      EXPECT_EQ(r->material.color == red->color, skinId == 2) << r->gameObject().name();
  }
}

}  // namespace
