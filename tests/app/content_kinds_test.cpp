// The engine's components and asset files as content names them: sounds, the
// game's mixer, animator controllers and what they ask of their object.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app.h"
#include "engine/animation/animator.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/assets/temp_content.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/board/configs.h"

namespace {

using engine::assets::Content;
using engine::assets::Problems;

// Joins the problems in the order they were reported, each ending in a newline. No problems give
// an empty string, so tests compare with "" and a failure prints the whole list.
std::string Lines(const Problems& problems) {
  std::string out;
  for (const auto& p : problems) out += p.Line() + "\n";
  return out;
}

// The largest absolute sample, so negative swings count too. An empty buffer gives 0.
float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::abs(x));
  return p;
}

// A component with a described method, for animation events.
class Striker : public engine::MonoBehaviour {
 public:
  int hits = 0;
  void Hit() { ++hits; }
  // The string "Hit" is what a clip's event names. Both the file check and the running animator
  // find the method through this description, so renaming it here breaks the controller files
  // below.
  static void Describe(engine::Schema<Striker>& s) { s.Method("Hit", &Striker::Hit); }
};

class ContentKindsTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, since the content they read names these types. Striker
  // exists only for these tests and is registered separately from the game's own types.
  static void SetUpTestSuite() {
    app::RegisterGameTypes();
    engine::assets::RegisterComponent<Striker>();
  }
  // Loads a content file as the only scene and returns what went wrong. The builder refers to this
  // call's locals, so the scene is built inside LoadSceneNow, before they go away, and must not be
  // loaded again after Load returns.
  Problems Load(Content& c, const std::string& file) {
    Problems problems;
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { problems = c.BuildScene(file, s); }}});
    engine.LoadSceneNow(0);
    return problems;
  }
  // Declared before the engine, so it is destroyed after it and still captures whatever the engine
  // logs while shutting down.
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(ContentKindsTest, SoundFilesAreTheGameSoundsAndTheSoundsConfigNamesThem) {
  Content shipped(app::FindContent(""));
  for (const std::string& name : engine::GameSounds::Names()) {
    SCOPED_TRACE(name);
    Problems problems;
    auto clip = shipped.LoadFileAsset<engine::AudioClip>("sounds/" + name + ".json", problems);
    ASSERT_TRUE(clip) << Lines(problems);
    // The samples must be equal one for one, so changing a sound in the file or in the code alone
    // makes this fail.
    EXPECT_EQ(clip->data(), engine::GameSounds::Get(name)->data());
  }
  Problems problems;
  auto sounds = shipped.LoadAsset<SoundsConfig>("configs/sounds.json", problems);
  ASSERT_TRUE(sounds) << Lines(problems);
  // The list is written out by hand: a path added to SoundsConfig is checked only once it is added
  // here too.
  for (const engine::AssetPath* path : {&sounds->buy, &sounds->meleeHit, &sounds->shooterHit, &sounds->shooterAttack,
                                        &sounds->unitJump, &sounds->unitMerge, &sounds->unitGrab, &sounds->hostageSave,
                                        &sounds->doorOpen, &sounds->windowOpen, &sounds->moneyBagTake}) {
    SCOPED_TRACE(path->path);
    EXPECT_TRUE(shipped.LoadFileAsset<engine::AudioClip>(path->path, problems)) << Lines(problems);
  }
}

// Every source without a group of its own plays through the shared mixer's
// default group, so its exposed volume silences all of them.
TEST_F(ContentKindsTest, SourcesPlayThroughTheSharedMixer) {
  testing_support::TempContent dir;
  dir.Write("mixers/game.json", R"({"type": "AudioMixer", "groups": [{"name": "Sounds"}, {"name": "Music"}],
                                     "exposed": [{"parameter": "SoundsVolume", "group": "Sounds"}],
                                     "defaultGroup": "Sounds"})");
  // The tone keeps one pitch and has no decay, and the sources loop it, so the peak does not
  // depend on the moment at which the test measures it.
  dir.Write("sounds/beep.json", R"({"type": "AudioClip", "length": 0.5,
                                     "parts": [{"kind": "tone", "length": 0.5, "from": 440, "to": 440, "decay": 0}]})");
  dir.Write("scenes/a.json", R"({"objects": [
    {"name": "Plain", "components": [{"type": "AudioSource", "clip": "sounds/beep.json", "loop": true}]},
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/beep.json", "outputAudioMixerGroup": "Music"}]}]})");
  Content content(dir.root());
  Problems problems;
  // The mixer is shared before the scene is loaded, and the source that names "Music" must end up
  // holding this mixer's own group object, not one of the same name.
  app::ShareMixer(content, problems);
  ASSERT_EQ(Lines(problems), "");
  // No sound device takes part: the test pulls the samples itself through Render.
  engine::Audio::PreferBackend(engine::AudioBackend::Silent);
  ASSERT_EQ(Lines(Load(content, "scenes/a.json")), "");
  auto* plain = engine.activeScene().FindByName("Plain")->GetComponent<engine::AudioSource>();
  auto* music = engine.activeScene().FindByName("Music")->GetComponent<engine::AudioSource>();
  const auto& mixer = engine::AudioMixer::Shared();
  ASSERT_TRUE(mixer);
  EXPECT_EQ(music->outputAudioMixerGroup, mixer->FindGroup("Music"));
  // The default group is applied when the sound is mixed and is not written into the component, so
  // null keeps meaning "no group of its own".
  EXPECT_EQ(plain->outputAudioMixerGroup, nullptr);
  EXPECT_EQ(plain->clip, music->clip) << "one clip per file";
  // Music plays through another group and would still be heard once Sounds is turned down, so it
  // is stopped to leave Plain as the only source measured.
  music->Stop();
  plain->Play();
  std::vector<float> out;
  ASSERT_TRUE(engine::Audio::Render(out, 2048));
  EXPECT_GT(Peak(out), 0.5f);
  // As a plain factor, -80 dB would be 10^(-80/20) = 0.0001, which still leaves a faint signal.
  // The check for exactly 0 below requires this level to count as silence.
  ASSERT_TRUE(mixer->SetFloat("SoundsVolume", -80));
  engine.Frame(1.0f / 60);
  ASSERT_TRUE(engine::Audio::Render(out, 2048));
  EXPECT_EQ(Peak(out), 0);
  // The shared mixer is static and outlives the fixture's engine, so it is cleared to keep it out
  // of the tests that follow.
  engine::AudioMixer::SetShared(nullptr);
}

TEST_F(ContentKindsTest, ControllerFilesAndWhatTheirClipsAskOfTheObject) {
  testing_support::TempContent dir;
  // This controller asks two things of its object: a child at Body/Arm for the Idle curve, and a
  // component with a method "Hit" for the Attack event.
  dir.Write("animation/fighter.json", R"({"type": "AnimatorController",
    "clips": {"Idle": {"length": 1, "loop": true, "curves": [{"path": "Body/Arm", "property": "localRotation",
                                                             "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]}]},
              "Attack": {"length": 0.5, "events": [{"time": 0.25, "function": "Hit"}]}},
    "parameters": [{"name": "isAttacking", "type": "bool"}],
    "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Attack", "clip": "Attack"}],
    "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "isAttacking", "mode": "if"}]}]})");
  dir.Write("animation/no_clip.json", R"({"type": "AnimatorController", "clips": {"Idle": {"length": 1}},
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Hop"}]})");
  dir.Write("scenes/good.json", R"({"objects": [{"name": "F", "components": [
      {"type": "Animator", "controller": "animation/fighter.json"}, {"type": "Striker"}],
    "children": [{"name": "Body", "children": [{"name": "Arm"}]}]}]})");
  // Each object breaks one rule and meets the others, so each yields exactly one problem: a
  // missing child, a missing method, a state without a clip and a controller outside its folder.
  dir.Write("scenes/bad.json", R"({"objects": [
    {"name": "NoArm", "components": [{"type": "Animator", "controller": "animation/fighter.json"}, {"type": "Striker"}]},
    {"name": "NoStriker", "components": [{"type": "Animator", "controller": "animation/fighter.json"}],
     "children": [{"name": "Body", "children": [{"name": "Arm"}]}]},
    {"name": "NoClip", "components": [{"type": "Animator", "controller": "animation/no_clip.json"}]},
    {"name": "Sound", "components": [{"type": "Animator", "controller": "sounds/beep.json"}]}]})");
  // The file exists, so the last problem is about its folder and not about a missing file.
  dir.Write("sounds/beep.json", R"({"type": "AudioClip", "length": 0.1, "parts": []})");
  Content content(dir.root());
  // Problems come in the order of the objects. The third is reported against the controller file
  // because the mistake is in there, and its index counts from 0, so /states/1 is "Hop".
  EXPECT_EQ(Lines(content.ValidateFile("scenes/bad.json")),
            "scenes/bad.json: /objects/0/components/0/controller: clip \"Idle\" of animation/fighter.json moves "
            "\"Body/Arm\", which the object does not have\n"
            "scenes/bad.json: /objects/1/components/0/controller: clip \"Attack\" of animation/fighter.json calls "
            "\"Hit\", a method no component of the object has\n"
            "animation/no_clip.json: /states/1: state \"Hop\" has no clip\n"
            "scenes/bad.json: /objects/3/components/0/controller: AnimatorController \"sounds/beep.json\" must be a "
            "file under animation/\n");

  ASSERT_EQ(Lines(Load(content, "scenes/good.json")), "");
  engine::GameObject* f = engine.activeScene().FindByName("F");
  auto* animator = f->GetComponent<engine::Animator>();
  ASSERT_TRUE(animator->runtimeAnimatorController());
  animator->SetBool("isAttacking", true);
  // Thirty frames are half a second, enough to pass the event at 0.25 s once. Attack neither loops
  // nor has a transition out, so the state is still Attack and a second hit would be an error.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Attack"));
  EXPECT_EQ(f->GetComponent<Striker>()->hits, 1) << "the clip's event calls the described method";
}

// Materials and meshes as files; a renderer of several slots draws each part
// with its slot, and both can be swapped while the level runs.
TEST_F(ContentKindsTest, MaterialAndMeshFilesFillTheRenderersSlots) {
  testing_support::TempContent dir;
  dir.Write("materials/skin.json", R"({"type": "Material", "color": "#ff8000", "properties": {"_Glossiness": 0.25, "_Rim": "#00ff00"}})");
  dir.Write("materials/glass.json", R"({"type": "Material", "color": [1, 1, 1, 0.4], "mode": "Fade", "renderQueue": 3100})");
  dir.Write("materials/armor.json", R"({"type": "Material", "color": "#404040"})");
  // A part's "material" is a slot number: 0 is the renderer's own material and 1 the first of
  // additionalMaterials. The capsule names none and gets slot 0.
  dir.Write("meshes/body.json", R"({"type": "Mesh", "parts": [
    {"primitive": "Capsule"}, {"primitive": "Cube", "position": [0, 0.5, 0.3], "scale": [0.2, 0.2, 0.2], "material": 1}]})");
  dir.Write("meshes/ball.json", R"({"type": "Mesh", "primitive": "Sphere"})");
  dir.Write("scenes/a.json", R"({"objects": [{"name": "F", "components": [{"type": "MeshRenderer", "mesh": "meshes/body.json",
    "material": "materials/skin.json", "additionalMaterials": ["materials/glass.json"]}]}]})");
  dir.Write("scenes/bad.json", R"({"objects": [{"name": "F", "components": [{"type": "MeshRenderer",
    "mesh": "materials/skin.json", "material": "meshes/ball.json", "additionalMaterials": [{"color": "#zz0000"}]}]}]})");
  Content content(dir.root());
  // The problems follow the alphabetical order of the keys, not the order in which the scene file
  // writes them.
  EXPECT_EQ(Lines(content.ValidateFile("scenes/bad.json")),
            "scenes/bad.json: /objects/0/components/0/additionalMaterials/0/color: wrong value type: expected a colour "
            "(\"#rrggbb\", \"#rrggbbaa\" or a list of 3 or 4 numbers), got a string\n"
            "scenes/bad.json: /objects/0/components/0/material: Material \"meshes/ball.json\" must be a file under "
            "materials/\n"
            "scenes/bad.json: /objects/0/components/0/mesh: Mesh \"materials/skin.json\" must be a file under meshes/\n");
  ASSERT_EQ(Lines(Load(content, "scenes/a.json")), "");
  auto* r = engine.activeScene().FindByName("F")->GetComponent<engine::MeshRenderer>();
  // Hex 80 is 128, hence 128/255 for green, and a colour written without alpha is opaque.
  EXPECT_EQ(r->material.color, glm::vec4(1, 128 / 255.f, 0, 1));
  EXPECT_FLOAT_EQ(r->material.GetFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(r->material.GetVector("_Rim"), glm::vec4(0, 1, 0, 1));
  ASSERT_EQ(r->materialCount(), 2);
  EXPECT_TRUE(r->MaterialAt(1).blended());
  EXPECT_EQ(r->MaterialAt(1).effectiveQueue(), 3100);
  auto parts = r->Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].primitive, engine::PrimitiveType::Capsule);
  // The addresses are compared because parts must point at the renderer's own slots. With copies,
  // a change to a slot would not reach what is drawn.
  EXPECT_EQ(parts[0].material, &r->material);
  EXPECT_EQ(parts[1].material, &r->MaterialAt(1));
  // Matrices are stored by column: column 3 holds the position, and without rotation the first
  // entry of column 0 is the scale along x.
  EXPECT_FLOAT_EQ(parts[1].local[3].y, 0.5f);
  EXPECT_FLOAT_EQ(parts[1].local[0].x, 0.2f);

  // A skin change swaps the mesh and a slot's material at run time.
  Problems problems;
  r->mesh = content.LoadFileAsset<engine::Mesh>("meshes/ball.json", problems);
  // Slot 1 is replaced although the ball has a single part that uses slot 0, which shows that mesh
  // and slots can be changed independently.
  r->SetMaterial(1, *content.LoadFileAsset<engine::Material>("materials/armor.json", problems));
  ASSERT_EQ(Lines(problems), "");
  // The list has to be asked for again, as the earlier one describes the previous mesh.
  parts = r->Parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].primitive, engine::PrimitiveType::Sphere);
  EXPECT_FALSE(r->MaterialAt(1).blended());
  glm::vec3 mn, mx;
  r->WorldBounds(mn, mx);
  // The sphere has a diameter of 1 and its object is not scaled, so the bounds are 1 wide.
  EXPECT_NEAR(mx.x - mn.x, 1, 1e-4);
}

}  // namespace
