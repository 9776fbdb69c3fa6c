// A fighter-shaped prefab and a heads-up display written as content: they
// validate clean, build with every field in place, and behave when tapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "engine/animation/animator.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/assets/temp_content.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_module.h"
#include "engine/ui/text.h"
#include "framework/injection/schema.h"

namespace fixture_test {

namespace fs = std::filesystem;
using engine::GameObject;

// Game-side stand-ins: components that expose described methods to bindings
// and animation events, as the game's shop, settings and fighter do.
class ShopProbe : public engine::MonoBehaviour {
 public:
  int melee = 0, range = 0;
  void BuyMelee() { ++melee; }
  void BuyRange() { ++range; }
  // The strings are the names content binds to: "method": "BuyRange" in scenes/hud.json finds its
  // method here, so renaming one means changing the content too.
  static void Describe(Template::Scripts::DI::Schema<ShopProbe>& s) {
    s.Method("BuyMelee", &ShopProbe::BuyMelee).Method("BuyRange", &ShopProbe::BuyRange);
  }
};
class SettingsProbe : public engine::MonoBehaviour {
 public:
  int toggles = 0;
  // Both lists keep the values in call order, so a test can check what each event passed as well
  // as how often.
  std::vector<bool> sounds;
  std::vector<float> volumes;
  // Takes no argument, yet can be bound to events that carry a value; both the sound toggle and
  // the volume slider call it.
  void ToggleSound() { ++toggles; }
  void SetSound(bool on) { sounds.push_back(on); }
  void SetVolume(float v) { volumes.push_back(v); }
  static void Describe(engine::Schema<SettingsProbe>& s) {
    s.Method("ToggleSound", &SettingsProbe::ToggleSound)
        .Method("SetSound", &SettingsProbe::SetSound)
        .Method("SetVolume", &SettingsProbe::SetVolume);
  }
};
class FighterProbe : public engine::MonoBehaviour {
 public:
  // Written in the prefab as a list of layer names, each of which sets one bit of the mask.
  engine::LayerMask attackLayers;
  engine::Ref<engine::Rigidbody> body;
  int hops = 0, hits = 0;
  void PlayHop() { ++hops; }
  // Called by an event in the attack clip rather than by a UI binding.
  void DamageUnit() { ++hits; }
  static void Describe(engine::Schema<FighterProbe>& s) {
    s.Field("attackLayers", &FighterProbe::attackLayers)
        .Field("body", &FighterProbe::body)
        .Method("PlayHop", &FighterProbe::PlayHop)
        .Method("DamageUnit", &FighterProbe::DamageUnit);
  }
};

// Comparing the joined text with "" checks that there are no problems and prints each of them when
// there are.
std::string Lines(const engine::assets::Problems& problems) {
  std::string out;
  for (const auto& p : problems) out += p.Line() + "\n";
  return out;
}

// Must run before content that names the probes is validated or built. Several tests call it in
// one process, so registering a type again has to be harmless.
void RegisterProbes() {
  app::RegisterGameTypes();
  engine::assets::RegisterComponent<ShopProbe>();
  engine::assets::RegisterComponent<SettingsProbe>();
  engine::assets::RegisterComponent<FighterProbe>();
}

class FixtureContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterProbes(); }
  // Layers and the shared mixer are put in place before the scene is loaded, because the fighter
  // refers to layers and to a mixer group by name.
  void SetUp() override {
    engine::Input::Reset();
    engine::InputModule::Attach(engine);
    engine::assets::Problems problems;
    app::ApplyLayers(content.Layers(problems));
    app::ShareMixer(content, problems);
    ASSERT_EQ(Lines(problems), "");
    // The builder writes into SetUp's local problems, so it may run only until SetUp returns, as
    // LoadSceneNow(0) makes it do; a test must not load "Hud" again.
    engine.SetBuildList({{"Hud", [&](engine::Scene& s) { problems = content.BuildScene("scenes/hud.json", s); }}});
    engine.LoadSceneNow(0);
    ASSERT_EQ(Lines(problems), "");
  }
  // The shared mixer and the layers outlive the fixture object, so they are cleared here for the
  // next test.
  void TearDown() override {
    engine::AudioMixer::SetShared(nullptr);
    app::ApplyLayers({});
  }
  // "Root/Child/Grandchild"; fails the test when a step is missing.
  GameObject* Find(const std::string& path) {
    std::stringstream steps(path);
    std::string step;
    // The first step is looked up in the whole active scene, later ones under the object found so
    // far: "Fighter/Body/Head" finds Fighter, then Body, then Head.
    std::getline(steps, step, '/');
    GameObject* at = engine.activeScene().FindByName(step);
    while (at && std::getline(steps, step, '/')) {
      engine::Transform* t = at->transform().Find(step);
      at = t ? &t->gameObject() : nullptr;
    }
    // ASSERT_NE needs a function returning void, so a missing step is recorded as a failure and
    // the caller still gets nullptr.
    EXPECT_NE(at, nullptr) << path;
    return at;
  }
  // Press and release are handled in separate frames, so the UI sees a button go down and then up.
  void Tap(engine::Vector2 at) {
    engine::Input::Push(engine::InputEvent::MouseDown(at));
    Frames(1);
    engine::Input::Push(engine::InputEvent::MouseUp(at));
    Frames(2);
  }
  // A fixed step turns durations into frame counts: 30 frames are half a second, whatever the
  // speed of the machine.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  engine::Vector2 CentreOf(const std::string& path) {
    return Find(path)->GetComponent<engine::RectTransform>()->screenRect().center();
  }

  // Members are destroyed in reverse order, so the engine goes first, while the content and the
  // log capture still exist.
  engine::assets::Content content{BREACHLINE_FIXTURE_CONTENT};
  engine::LogCapture log;
  engine::Engine engine;
};

TEST(FixtureValidateTest, TheFixtureValidatesClean) {
  // This test does not use the fixture class, so SetUpTestSuite does not register the probes for
  // it.
  RegisterProbes();
  std::ostringstream out;
  EXPECT_EQ(app::Validate(BREACHLINE_FIXTURE_CONTENT, out), 0) << out.str();
  EXPECT_EQ(out.str(), "");
}

TEST_F(FixtureContentTest, TheFighterPrefabBuildsEveryPart) {
  GameObject* fighter = Find("Fighter");
  ASSERT_NE(fighter, nullptr);
  auto* probe = fighter->GetComponent<FighterProbe>();
  // The prefab lists "Enemy" and "Default"; together they set bits 7 and 0, which is 128 + 1 =
  // 129.
  EXPECT_EQ(probe->attackLayers.value, (1 << 7) | 1) << "layer names from build.json";
  EXPECT_EQ(probe->body.get(), Find("Fighter/Body")->GetComponent<engine::Rigidbody>());

  auto* left = Find("Fighter/Body/ArmLeft")->GetComponent<engine::HingeJoint>();
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->useLimits);
  EXPECT_FLOAT_EQ(left->limits().min, -70);
  EXPECT_FLOAT_EQ(left->limits().max, 20);
  EXPECT_TRUE(left->useSpring);
  EXPECT_FLOAT_EQ(left->spring().spring, 30);
  EXPECT_EQ(left->connectedBody.get(), probe->body.get());
  auto* head = Find("Fighter/Body/Head")->GetComponent<engine::SpringJoint>();
  ASSERT_NE(head, nullptr);
  EXPECT_FLOAT_EQ(head->spring, 40);
  auto* right = Find("Fighter/Body/ArmRight")->GetComponent<engine::HingeJoint>();
  // The motor's settings are read from content even though the motor is switched off.
  EXPECT_FALSE(right->useMotor);
  EXPECT_FLOAT_EQ(right->motor().targetVelocity, 90);
  EXPECT_FLOAT_EQ(right->motor().force, 5);

  // Two sources: the second one reached by "AudioSource#1" in the scene.
  auto sources = fighter->GetComponents<engine::AudioSource>();
  // An assertion, not an expectation, because the lines below index both sources.
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_FLOAT_EQ(sources[0]->volume, 1);
  EXPECT_FLOAT_EQ(sources[1]->volume, 0.5f);
  EXPECT_EQ(sources[1]->outputAudioMixerGroup, engine::AudioMixer::Shared()->FindGroup("Sounds"));
  ASSERT_TRUE(sources[0]->clip);

  auto* fill = Find("Fighter/Bar/Fill")->GetComponent<engine::Image>();
  EXPECT_EQ(fill->type, engine::ImageType::Filled);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f) << "the scene's override of the prefab's 0.6";
  EXPECT_EQ(Find("Fighter/Bar/Level")->GetComponent<engine::Text>()->text, "<color=#ffd040>3</color>");
  EXPECT_EQ(Find("Fighter/Body")->GetComponent<engine::MeshRenderer>()->Parts().size(), 2u);

  // The fight camera's lock pins its height and depth; x follows the fighter.
  auto* fight = Find("CameraRig/Fight")->GetComponent<engine::VirtualCamera>();
  const engine::Vector3 placed = fight->UpdateState(0).rawPosition;
  EXPECT_NEAR(placed.x, fighter->transform().position().x + 2, 1e-4);
  EXPECT_NEAR(placed.y, 3, 1e-4);
  EXPECT_NEAR(placed.z, -9, 1e-4);

  // The controller's attack clip calls the fighter's method and swings the arm.
  auto* animator = fighter->GetComponent<engine::Animator>();
  animator->SetBool("isAttacking", true);
  // Taken as a copy before any frame runs, so the last check compares the swung arm with its
  // resting pose.
  const auto before = Find("Fighter/Body/ArmRight")->transform().localRotation();
  // Half a second has to cover the change to the Attack state and exactly one damage event; a
  // different frame count could change hits.
  Frames(30);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Attack"));
  EXPECT_EQ(probe->hits, 1);
  EXPECT_NE(Find("Fighter/Body/ArmRight")->transform().localRotation(), before);
}

TEST_F(FixtureContentTest, TapsReachTheBoundMethodsAndTheWorldBar) {
  auto* shop = Find("Canvas/Shop")->GetComponent<ShopProbe>();
  Tap(CentreOf("Canvas/Shop/BuyMelee"));
  EXPECT_EQ(shop->melee, 1);
  EXPECT_EQ(shop->range, 0);
  Tap(CentreOf("Canvas/Shop/BuyRange"));
  EXPECT_EQ(shop->range, 1);

  // The settings panel fades in (a tween on its group), then its toggle calls the settings.
  auto* group = Find("Canvas/Settings")->GetComponent<engine::CanvasGroup>();
  // 0.2 s is 12 frames at 1/60 s, so the 20 frames below finish the fade before the toggle is
  // tapped.
  engine::Tweens::Fade(*group, 1, 0.2f);
  Frames(20);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  auto* toggle = Find("Canvas/Settings/Sound")->GetComponent<engine::Toggle>();
  Tap(CentreOf("Canvas/Settings/Sound"));
  // The toggle starts on, so the first tap hands over false and the second true.
  EXPECT_FALSE(toggle->isOn());
  auto* settings = Find("Canvas/Settings")->GetComponent<SettingsProbe>();
  EXPECT_EQ(settings->toggles, 1);
  EXPECT_EQ(settings->sounds, std::vector<bool>{false}) << "the toggle hands its new value on";
  Tap(CentreOf("Canvas/Settings/Sound"));
  // The extra parentheses stop the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(settings->sounds, (std::vector<bool>{false, true}));

  // A drag along the volume slider hands each new value to the method that takes it,
  // and calls the one that takes none as often.
  auto* slider = Find("Canvas/Settings/Volume")->GetComponent<engine::Slider>();
  const engine::Rect r = Find("Canvas/Settings/Volume")->GetComponent<engine::RectTransform>()->screenRect();
  const float y = r.center().y;
  // The press alone already sets the slider: a quarter of the way along gives the first volume,
  // about 0.25.
  engine::Input::Push(engine::InputEvent::MouseDown({r.xMin() + r.width * 0.25f, y}));
  Frames(1);
  engine::Input::Push(engine::InputEvent::MouseMove({r.xMin() + r.width * 0.9f, y}));
  Frames(1);
  // Released where the last move ended, so the value does not change and no third volume is
  // recorded.
  engine::Input::Push(engine::InputEvent::MouseUp({r.xMin() + r.width * 0.9f, y}));
  Frames(1);
  ASSERT_EQ(settings->volumes.size(), 2u);
  EXPECT_NEAR(settings->volumes[0], 0.25f, 0.02f);
  EXPECT_NEAR(settings->volumes[1], 0.9f, 0.02f);
  EXPECT_FLOAT_EQ(slider->value(), settings->volumes[1]);
  // Two calls from the taps on the toggle plus two from the slider's changes.
  EXPECT_EQ(settings->toggles, 4);

  // A fill tween on the progress bar.
  auto* progress = Find("Canvas/Progress")->GetComponent<engine::Image>();
  // 0.1 s is 6 frames; 10 leave some to spare.
  engine::Tweens::FillAmount(*progress, 1, 0.1f);
  Frames(10);
  EXPECT_FLOAT_EQ(progress->fillAmount(), 1);

  // The fighter's bar is on a world canvas: found through the main camera with nobody setting a mapping.
  const auto corners = Find("Fighter/Bar/Fill")->GetComponent<engine::RectTransform>()->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the rectangle.
  const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  const engine::Vector3 screen = engine::Camera::main()->WorldToScreenPoint(centre);
  EXPECT_EQ(engine::EventSystem::current().RaycastTop({screen.x, screen.y}), Find("Fighter/Bar/Fill"));
  // The miss 200 pixels away shows that the hit above depends on where the bar is drawn.
  EXPECT_EQ(engine::EventSystem::current().RaycastTop({screen.x, screen.y + 200}), nullptr);
}

namespace twin_a {
// Shares its short name with the class in twin_b, so content that says just "Twin" could mean
// either.
class Twin : public engine::MonoBehaviour {};
}  // namespace twin_a
namespace twin_b {
class Twin : public engine::MonoBehaviour {};
}  // namespace twin_b

// A file that cannot be opened gives an empty string, which the search for the text to replace
// then reports.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One mistake of each kind in a copy of the fixture: one line each, exit 1.
TEST(FixtureValidateTest, OneLinePerMistakeOfEachNewKind) {
  RegisterProbes();
  engine::LogCapture log;
  engine::assets::RegisterComponent<twin_a::Twin>();
  engine::assets::RegisterComponent<twin_b::Twin>();
  testing_support::TempContent copy;
  // The edits go to a temporary copy, so the real fixture stays intact for the other tests.
  fs::copy(BREACHLINE_FIXTURE_CONTENT, copy.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  struct Edit {
    const char* file;
    std::string from, to;
  } edits[] = {
      {"scenes/hud.json", R"("method": "BuyRange")", R"("method": "BuyRnage")"},
      {"prefabs/fighter.json", R"("clip": "sounds/hop.json")", R"("clip": "sounds/hopp.json")"},
      {"prefabs/fighter.json", R"(["Enemy", "Default"])", R"(["Enemy", "Defualt"])"},
      {"scenes/hud.json", R"({"type": "CameraBrain", )", R"({"type": "Twin"}, {"type": "CameraBrain", )"},
      {"prefabs/fighter.json", R"("outputAudioMixerGroup": "Sounds")", R"("outputAudioMixerGroup": "Sfx")"},
      {"materials/armor.json", R"("type": "Material")", R"("type": "Mesh")"},
      {"scenes/hud.json", R"("method": "SetVolume")", R"("method": "SetSound")"},
  };
  // Each pass reads the file back from the copy, so several edits to one file add up. Only the
  // first match of the text is replaced.
  for (const Edit& e : edits) {
    std::string text = ReadText(copy.root() / e.file);
    const auto at = text.find(e.from);
    // Stops here when the fixture no longer contains the text; replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << e.from;
    copy.Write(e.file, text.replace(at, e.from.size(), e.to));
  }
  std::ostringstream out;
  // The result is 1 for seven mistakes: it is a status, not a count.
  EXPECT_EQ(app::Validate(copy.root(), out), 1);
  // Lines come by file path and then by position within the file, not in the order of the edits.
  // Indexes count from 0: the Twin inserted ahead of CameraBrain is reported as components/1, and
  // "Defualt", the second layer name, as attackLayers/1.
  EXPECT_EQ(out.str(),
            "materials/armor.json: /type: a file under materials/ is a Material, not a Mesh\n"
            "prefabs/fighter.json: /components/1/attackLayers/1: unknown layer \"Defualt\"\n"
            "prefabs/fighter.json: /components/2/clip: missing asset \"sounds/hopp.json\"\n"
            "prefabs/fighter.json: /components/3/outputAudioMixerGroup: no group \"Sfx\" in the game's mixer "
            "(mixers/game.json)\n"
            "scenes/hud.json: /objects/0/components/1/type: component type \"Twin\" is ambiguous: write "
            "\"fixture_test::twin_a::Twin\" or \"fixture_test::twin_b::Twin\"\n"
            "scenes/hud.json: /objects/3/children/0/children/1/components/2/onClick/0/method: no component of "
            "/Canvas/Shop has a method \"BuyRnage\"\n"
            "scenes/hud.json: /objects/3/children/3/children/1/components/2/onValueChanged/0/method: method "
            "\"SetSound\" of /Canvas/Settings takes a bool, but this event passes a float\n");
}

}  // namespace fixture_test
