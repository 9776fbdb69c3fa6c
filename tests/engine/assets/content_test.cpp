/*
 * Checks how a folder of JSON files becomes engine scenes, prefabs, configs and other assets, and
 * how bad files are refused. Most tests write files into a temporary folder, run BuildScene as the
 * engine's scene builder, then look at the objects built or compare the returned problems as text.
 * The same folder is often given to ValidateFile or ValidateAll too, since the game and the
 * validator have to agree. Component, record and asset types are registered for the whole process,
 * so what one test registers is still there for the next, while folder, log and engine are new for
 * each test. The last tests compare a Content that has checked its folder with a new one that has
 * not.
 */
#include "engine/assets/content.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/assets/registry.h"
#include "engine/camera/register_types.h"
#include "engine/ui/register_types.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/assets/temp_content.h"

namespace assets_test {

using engine::GameObject;
using engine::assets::Content;
using engine::assets::Problem;
using engine::assets::Problems;

// Content writes these by the names given to RegisterEnum in SetUpTestSuite, so "Angry" is read
// and "Sad" is an unknown value.
enum class Mood { Calm, Angry };

// Serves as the element type of Probe::entries. A member left out of the JSON keeps its initial
// value, so {"a": 2} gives a = 2 and b = 0.
struct Entry {
  int a = 0;
  float b = 0;
  template <class S>
  static void Describe(S& s) {
    s.Field("a", &Entry::a).Field("b", &Entry::b);
  }
};

// The presets are neither zero nor empty, so a test can tell a field left at its preset from one
// that was cleared. The prefab member lets a config lead on to a template, which the folder check
// tests use to reach a prefab through a config.
struct ProbeConfig {
  int count = 3;
  std::string label = "preset";
  engine::Ref<GameObject> prefab;
  template <class S>
  static void Describe(S& s) {
    s.Field("count", &ProbeConfig::count).Field("label", &ProbeConfig::label).Field("prefab", &ProbeConfig::prefab);
  }
};

// A second config type, needed so that a field wanting a ProbeConfig can be pointed at a valid
// config of the wrong type.
struct OtherConfig {
  int x = 0;
  template <class S>
  static void Describe(S& s) {
    s.Field("x", &OtherConfig::x);
  }
};

// A test asset kind with files of its own (swatches/*.json), and a second one.
struct Swatch {
  engine::Color color{0, 0, 0, 1};
  int reads = 0;
};
// Empty because only its name and its folder matter: it stands in for "some other asset kind" when
// a Swatch is wanted.
struct Tune {};

// Has one field for each kind of value content can set, so a single component covers the
// converters. A member that content should reach has to be added to Describe as well; one left out
// of it, such as awakeSawCount, is out of reach for scene files.
class Probe : public engine::MonoBehaviour {
 public:
  engine::LayerMask mask;
  std::shared_ptr<const Swatch> swatch;
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  glm::vec3 offset{0, 0, 0};
  glm::quat turn{1, 0, 0, 0};
  engine::Color tint;
  Mood mood = Mood::Calm;
  engine::AssetPath clip;
  engine::Ref<GameObject> target;
  engine::Ref<engine::Camera> camera;
  engine::Ref<Probe> other;
  std::vector<int> numbers;
  std::vector<engine::Ref<GameObject>> targets;
  std::shared_ptr<const ProbeConfig> config;
  std::vector<Entry> entries;
  engine::Ref<GameObject> prefab;
  // Tells three outcomes apart. With "count": 7 in the scene, -1 means Awake did not run, 0 means
  // it ran before the fields were set, and 7 means it ran after them.
  int awakeSawCount = -1;

  void Awake() override { awakeSawCount = count; }

  static void Describe(engine::Schema<Probe>& s) {
    s.Field("mask", &Probe::mask)
        .Field("swatch", &Probe::swatch)
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("offset", &Probe::offset)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("clip", &Probe::clip)
        .Field("target", &Probe::target)
        .Field("camera", &Probe::camera)
        .Field("other", &Probe::other)
        .Field("numbers", &Probe::numbers)
        .Field("targets", &Probe::targets)
        .Field("config", &Probe::config)
        .Field("entries", &Probe::entries)
        .Field("prefab", &Probe::prefab);
  }
};

// A field type content has no converter for.
struct Opaque {
  // The type has no Describe and is not registered as a record, so there is nothing to turn JSON
  // into it.
  int hidden = 0;
};
class Sealed : public engine::MonoBehaviour {
 public:
  // Describing the field still makes its name known to content, so a scene that sets it is told
  // that the type cannot be set and not that the field is unknown.
  Opaque opaque;
  static void Describe(engine::Schema<Sealed>& s) { s.Field("opaque", &Sealed::opaque); }
};

// Types for the loads after a check of the whole folder: a base the game may
// meet only after the check (its derived class is rebuilt then), and two
// classes of one name.
class Gauge : public engine::MonoBehaviour {
 public:
  int level = 0;
  static void Describe(engine::Schema<Gauge>& s) { s.Field("level", &Gauge::level); }
};
class Dial : public Gauge {
 public:
  int turns = 0;
  // Names only its own field; level is described by Gauge and reaches Dial through the base class.
  static void Describe(engine::Schema<Dial>& s) { s.Field("turns", &Dial::turns); }
};
class Meter : public engine::MonoBehaviour {
 public:
  int reading = 0;
  static void Describe(engine::Schema<Meter>& s) { s.Field("reading", &Meter::reading); }
};
// Neither registered in SetUpTestSuite nor named in a scene, so the engine first hears of it when
// a test calls ComponentType::Of<Lamp>().
class Lamp : public engine::MonoBehaviour {};
namespace late {
// Shares its short name with assets_test::Meter. Once both are known, "Meter" alone no longer says
// which one a scene means.
class Meter : public engine::MonoBehaviour {};
}  // namespace late

// Counts runs of the Swatch converter over the whole process and is not reset, so a test has to
// compare it with a value taken beforehand and not with a fixed number.
int swatchBuilds = 0;

// The member called engine does not get in the way of names such as engine::Scene in the test
// bodies, because lookup of a name before :: skips variables.
class ContentTest : public ::testing::Test {
 protected:
  // CheckedFolderTest inherits this function, so GoogleTest runs it for both suites and every
  // registration below has to bear being repeated in one process.
  static void SetUpTestSuite() {
    using namespace engine::assets;
    engine::RegisterCameraTypes();
    engine::RegisterUiTypes();
    RegisterEnum<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    RegisterRecord<Entry>("Entry");
    // ProbeConfig and OtherConfig, which pass true, are the records the tests use as files under
    // configs/. Entry goes without it and appears only inside another value.
    RegisterRecord<ProbeConfig>("ProbeConfig", true);
    RegisterRecord<OtherConfig>("OtherConfig", true);
    // The second argument is the folder the files of this kind must sit in. A Probe whose swatch
    // names tunes/t.json is refused for its place, and one that names swatches/tune.json for the
    // "type" inside the file.
    RegisterFileAsset<Swatch>("Swatch", "swatches",
                              [](const nlohmann::json& j, std::shared_ptr<Swatch>& out, ConvertContext& ctx) {
                                out = std::make_shared<Swatch>();
                                // Only "color" is listed although the files also carry "type".
                                // red.json loads without a problem, so that key is dealt with
                                // before or outside this converter. A misspelt "colour" is what
                                // this line catches.
                                bool ok = CheckMembers(j, {"color"}, ctx, "Swatch");
                                // A file without a color is fine and stays opaque black. The &=
                                // keeps a failure from the member check while the colour is still
                                // converted, so one pass looks at both.
                                if (auto c = j.find("color"); c != j.end())
                                  ok &= Converters::Find(typeid(engine::Color))->convert(*c, &out->color, ctx, "/color");
                                out->reads = ++swatchBuilds;
                                return ok;
                              });
    RegisterFileAsset<Tune>("Tune", "tunes", [](const nlohmann::json&, std::shared_ptr<Tune>& out, ConvertContext&) {
      out = std::make_shared<Tune>();
      return true;
    });
    RegisterComponent<Probe>();
    RegisterComponent<Sealed>();
    // Gauge, the base of Dial, is left out on purpose of this list:
    // TypesMetAfterTheFolderCheckAreHeeded needs a base class that is not met by name until after
    // the check.
    RegisterComponent<Dial>();
    RegisterComponent<Meter>();
  }

  // Loads `file` as the engine's only scene; returns the builder's problems.
  Problems Load(const std::string& file) {
    Problems problems;
    // The builder writes to a local of this call, so a build list made here is good for the
    // LoadSceneNow that follows and no longer. Every load therefore sets its own list.
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { problems = content.BuildScene(file, s); }}});
    // Runs the builder before it returns, which is why problems is complete on the next line. The
    // scene built before is replaced, so pointers to its objects must not be used after another
    // Load.
    engine.LoadSceneNow(0);
    return problems;
  }
  GameObject* Find(std::string_view name) { return engine.activeScene().FindByName(name); }

  // Members are constructed before this body runs, so content already exists when build.json is
  // written. The tests rely on Content reading its files when asked and not when it is made.
  ContentTest() { dir.Write("build.json", R"({"scenes": [], "layers": {"Enemy": 7, "Dead": 8}})"); }

  // Declaration order matters here: content is initialised from dir, so dir must come first, and
  // it is also destroyed last. For the same reason log is in place before engine starts and
  // outlives it.
  testing_support::TempContent dir;
  Content content{dir.root()};
  engine::LogCapture log;
  engine::Engine engine;
};

// Gives an empty string for no problems, so comparing with "" both checks for success and prints
// the full list when the check fails.
std::string Lines(const Problems& problems) {
  std::string out;
  for (const auto& p : problems) out += p.Line() + "\n";
  return out;
}

TEST_F(ContentTest, SceneBuildsObjectsComponentsAndEveryKindOfValue) {
  // Four bytes are no playable sound, yet the load succeeds: a clip field asks that the file
  // exists inside the folder, not that its contents are valid.
  dir.Write("clips/hit.wav", "RIFF");
  dir.Write("configs/probe.json", R"({"type": "ProbeConfig", "count": 9})");
  dir.Write("prefabs/crate.json", R"({"name": "Crate", "tag": "Door"})");
  // Root's Probe refers to /Root/Child, which stands further down in the same text, and to itself
  // through targets. References can therefore be settled only once every object and component of
  // the scene exists.
  dir.Write("scenes/a.json", R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "Camera", "fieldOfView": 40}]},
    {"name": "Root", "tag": "Door", "layer": "Enemy", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
     "components": [{"type": "Probe", "flag": true, "count": 7, "speed": 2.5, "label": "hi", "offset": [1, 2, 3],
                     "turn": [0, 90, 0], "tint": "#ff000080", "mood": "Angry", "clip": "clips/hit.wav",
                     "target": "/Root/Child", "camera": "/Main Camera", "other": "/Root/Child",
                     "numbers": [1, 2, 3], "targets": ["/Root", "/Main Camera"],
                     "config": "configs/probe.json", "entries": [{"a": 1, "b": 0.5}, {"a": 2}],
                     "prefab": "prefabs/crate.json"}],
     "children": [{"name": "Child", "active": false, "transform": {"position": [0, 1, 0]},
                   "components": [{"type": "Probe", "count": 1}]}]}
  ]})");
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  GameObject* root = Find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Door");
  EXPECT_EQ(root->layer(), 7);
  EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(root->transform().localScale(), glm::vec3(2));
  // The angle is compared with a margin because it has been turned into a quaternion and back.
  EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-3);
  auto* p = root->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->awakeSawCount, 7) << "fields are set before the creation hook runs";
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
  EXPECT_NEAR(glm::angle(p->turn), glm::radians(90.0f), 1e-4);
  EXPECT_FLOAT_EQ(p->tint.r, 1);
  EXPECT_FLOAT_EQ(p->tint.g, 0);
  // The last two digits of #ff000080 are the alpha: hex 80 is 128, so 128 / 255, about 0.502. A
  // colour of six digits is opaque, as the Swatch tests expect.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->mood, Mood::Angry);
  EXPECT_EQ(p->clip.path, "clips/hit.wav");
  GameObject* child = &root->transform().GetChild(0)->gameObject();
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->activeSelf());
  EXPECT_EQ(p->target.get(), child);
  EXPECT_EQ(p->camera.get(), Find("Main Camera")->GetComponent<engine::Camera>());
  EXPECT_FLOAT_EQ(p->camera->fieldOfView, 40);
  // Both target and other were written as "/Root/Child". The type of the field decides whether the
  // path yields the object or a component on it.
  EXPECT_EQ(p->other.get(), child->GetComponent<Probe>());
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p->targets.size(), 2u);
  EXPECT_EQ(p->targets[1].get(), Find("Main Camera"));
  ASSERT_NE(p->config, nullptr);
  EXPECT_EQ(p->config->count, 9);
  EXPECT_EQ(p->config->label, "preset") << "fields left out keep their presets";
  ASSERT_EQ(p->entries.size(), 2u);
  EXPECT_EQ(p->entries[1].a, 2);
  EXPECT_FLOAT_EQ(p->entries[0].b, 0.5f);
  // A prefab named by a field is a template: it lives in the template scene, not in the level.
  ASSERT_NE(p->prefab.get(), nullptr);
  EXPECT_EQ(&p->prefab->scene(), &engine.assets());
  EXPECT_EQ(p->prefab->tag(), "Door");
  EXPECT_EQ(Find("Crate"), nullptr);
}

TEST_F(ContentTest, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
  // The target /Body/Hand is a path from the prefab's own root, not from the scene it is placed
  // in.
  dir.Write("prefabs/fighter.json", R"({"name": "Fighter", "tag": "PlayerUnit",
    "components": [{"type": "Probe", "count": 1, "target": "/Body/Hand", "label": "base"}],
    "children": [{"name": "Body", "children": [{"name": "Hand", "components": [{"type": "Probe", "count": 5}]}]}]})");
  // Sets Hand's count to 6 over the fighter's 5. The scene places this prefab without overrides of
  // its own, so the 6 must come from the middle file of three.
  dir.Write("prefabs/squad.json", R"({"name": "Squad", "children": [
    {"prefab": "prefabs/fighter.json", "name": "Leader", "overrides": {"Body/Hand": {"components": {"Probe": {"count": 6}}}}}]})");
  // Override keys are paths below the instance's root, with "" for the root itself. B thus changes
  // its root Probe's count from 1 to 2, and the plain "components" and "children" keys add to the
  // instance instead of replacing what the prefab has.
  dir.Write("scenes/a.json", R"({"objects": [
    {"name": "Target"},
    {"prefab": "prefabs/fighter.json", "name": "A", "transform": {"position": [4, 0, 0]}},
    {"prefab": "prefabs/fighter.json", "name": "B", "tag": "EnemyUnit",
     "overrides": {"": {"components": {"Probe": {"count": 2}}},
                   "Body": {"transform": {"scale": [2, 2, 2]}, "active": false},
                   "Body/Hand": {"components": {"Probe": {"target": "/Target"}}}},
     "components": [{"type": "Camera"}], "children": [{"name": "Extra"}]},
    {"prefab": "prefabs/squad.json"}
  ]})");
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  GameObject* a = Find("A");
  GameObject* b = Find("B");
  ASSERT_TRUE(a && b);
  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  EXPECT_EQ(a->transform().localPosition(), glm::vec3(4, 0, 0));
  // A writes no tag and keeps the prefab's, while B's own tag wins over it.
  EXPECT_EQ(a->tag(), "PlayerUnit");
  EXPECT_EQ(b->tag(), "EnemyUnit");
  EXPECT_EQ(pa->count, 1);
  EXPECT_EQ(pb->count, 2);
  EXPECT_EQ(pb->label, "base") << "an override replaces only the fields it names";
  // Each instance's reference names its own hand.
  GameObject* handA = &a->transform().Find("Body")->Find("Hand")->gameObject();
  GameObject* handB = &b->transform().Find("Body")->Find("Hand")->gameObject();
  EXPECT_EQ(pa->target.get(), handA);
  EXPECT_EQ(pb->target.get(), handB);
  // An override written in the scene uses the scene's paths.
  EXPECT_EQ(handB->GetComponent<Probe>()->target.get(), Find("Target"));
  EXPECT_FALSE(b->transform().Find("Body")->gameObject().activeSelf());
  EXPECT_EQ(b->transform().Find("Body")->localScale(), glm::vec3(2));
  EXPECT_NE(b->GetComponent<engine::Camera>(), nullptr);
  EXPECT_NE(b->transform().Find("Extra"), nullptr);
  // Nested prefab with its own override.
  GameObject* leader = Find("Leader");
  ASSERT_NE(leader, nullptr);
  // The scene gives this instance no name, so it takes the one written in squad.json.
  EXPECT_EQ(leader->transform().parent()->gameObject().name(), "Squad");
  EXPECT_EQ(leader->transform().Find("Body")->Find("Hand")->gameObject().GetComponent<Probe>()->count, 6);

  // A clone of an instance remaps the reference into the clone.
  GameObject* clone = engine::Instantiate(a);
  EXPECT_EQ(clone->GetComponent<Probe>()->target.get(), &clone->transform().Find("Body")->Find("Hand")->gameObject());
}

TEST_F(ContentTest, ConfigAssetsHoldPresetsAndAreSharedWithinALoad) {
  dir.Write("configs/empty.json", R"({"type": "ProbeConfig"})");
  dir.Write("scenes/a.json", R"({"objects": [
    {"name": "X", "components": [{"type": "Probe", "config": "configs/empty.json"}]},
    {"name": "Y", "components": [{"type": "Probe", "config": "configs/empty.json"}]}]})");
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  auto cx = Find("X")->GetComponent<Probe>()->config;
  auto cy = Find("Y")->GetComponent<Probe>()->config;
  ASSERT_NE(cx, nullptr);
  // Compares pointers, not values: two components naming the same file in one load hold the same
  // object. This works because they hold it as const, so neither can change it for the other.
  EXPECT_EQ(cx, cy);
  EXPECT_EQ(cx->count, 3);
  EXPECT_EQ(cx->label, "preset");
  Problems problems;
  // This is a separate load outside any scene, so only the values are checked and not whether the
  // object is the one X and Y share.
  auto loaded = content.LoadAsset<ProbeConfig>("configs/empty.json", problems);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->count, 3);
}

TEST_F(ContentTest, TemplatesAreBuiltOncePerEngine) {
  // The crate names its own file as its prefab. Loading it ends only if the reference finds the
  // template already under way and does not start another one for the same path.
  dir.Write("prefabs/crate.json", R"({"name": "Crate", "components": [{"type": "Probe", "prefab": "prefabs/crate.json"}]})");
  Problems problems;
  GameObject* first = content.LoadTemplate("prefabs/crate.json", problems);
  ASSERT_EQ(Lines(problems), "");
  ASSERT_NE(first, nullptr);
  // The second call must return the same object, as a template is kept by its path and not built
  // for each request.
  EXPECT_EQ(content.LoadTemplate("prefabs/crate.json", problems), first);
  EXPECT_EQ(first->GetComponent<Probe>()->prefab.get(), first) << "a template may name itself";
  {
    // LoadTemplate is not told which engine to use. While this second engine is alive the template
    // goes into its assets scene, so one kept for the first engine must not be handed out. The
    // inner scope ends it before the fixture's engine goes.
    engine::Engine other;
    GameObject* second = content.LoadTemplate("prefabs/crate.json", problems);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->scene(), &other.assets());
  }
}

// Each case replaces one file of a folder that otherwise loads, so the expected line can only come
// from that file. It may name another file than scenes/a.json when the trouble lies in a prefab or
// asset.
struct BrokenCase {
  const char* what;
  const char* file;     // the file written with `text`
  const char* text;
  const char* line;     // the problem line expected for scenes/a.json (file: path: message start)
};

// Every kind of problem, reported with the right file and JSON path, and the scene refused whole.
TEST_F(ContentTest, BrokenFilesAreRefusedWithOneLinePerProblem) {
  // Paths count list entries from 0, and the empty override key leaves two slashes in a row, as in
  // overrides//components. For the ranges, 1e39 is above the largest float, about 3.4e38, and
  // 99999999999 is above 2147483647, the largest 32-bit int. Control characters are expected as
  // visible text such as \x1b, so that a key cannot clear the screen of a terminal showing the
  // message.
  const BrokenCase cases[] = {
      {"not JSON", "scenes/a.json", R"({"objects": [)", "scenes/a.json: /: not valid JSON: parse error"},
      {"unknown type", "scenes/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "scenes/a.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {"unknown field", "scenes/a.json",
       R"({"objects": [{"name": "A", "children": [{"components": [{"type": "Probe", "cuont": 1}]}]}]})",
       "scenes/a.json: /objects/0/children/0/components/0/cuont: unknown field \"cuont\" of Probe"},
      {"wrong value type", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "count": "7"}]}]})",
       "scenes/a.json: /objects/0/components/0/count: wrong value type: expected a whole number, got a string"},
      {"float for int", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "count": 1.5}]}]})",
       "scenes/a.json: /objects/0/components/0/count: wrong value type: expected a whole number, got a number"},
      {"control characters", "scenes/a.json", "{\"objects\": [{\"\\u001b[2J\\u001b[H\\r all fine\": 1}]}",
       "scenes/a.json: /objects/0/\\x1b[2J\\x1b[H\\x0d all fine: unknown key \"\\x1b[2J\\x1b[H\\x0d all fine\""},
      {"float too large", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "speed": 1e39}]}]})",
       "scenes/a.json: /objects/0/components/0/speed: value out of range: 1e+39 does not fit a number"},
      {"int too large", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "count": 99999999999}]}]})",
       "scenes/a.json: /objects/0/components/0/count: value out of range: 99999999999 does not fit a whole number"},
      {"list element", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "numbers": [1, true]}]}]})",
       "scenes/a.json: /objects/0/components/0/numbers/1: wrong value type"},
      {"record member", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "entries": [{"c": 1}]}]}]})",
       "scenes/a.json: /objects/0/components/0/entries/0/c: unknown field \"c\" of Entry"},
      {"enum name", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "mood": "Sad"}]}]})",
       "scenes/a.json: /objects/0/components/0/mood: unknown value \"Sad\""},
      {"dangling reference", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "target": "/Nobody"}]}]})",
       "scenes/a.json: /objects/0/components/0/target: reference \"/Nobody\" resolves to nothing"},
      {"ambiguous reference", "scenes/a.json",
       R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]},
                       {"components": [{"type": "Probe", "target": "/A/B"}]}]})",
       "scenes/a.json: /objects/1/components/0/target: reference \"/A/B\" is ambiguous: several objects there are "
       "named \"B\""},
      {"reference without component", "scenes/a.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "camera": "/A"}]}]})",
       "scenes/a.json: /objects/0/components/0/camera: reference \"/A\" names an object without a Camera"},
      {"missing prefab", "scenes/a.json", R"({"objects": [{"prefab": "prefabs/none.json"}]})",
       "scenes/a.json: /objects/0/prefab: missing asset \"prefabs/none.json\""},
      {"missing config", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "config": "configs/none.json"}]}]})",
       "scenes/a.json: /objects/0/components/0/config: missing asset \"configs/none.json\""},
      {"missing file", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "clip": "clips/none.wav"}]}]})",
       "scenes/a.json: /objects/0/components/0/clip: missing asset \"clips/none.wav\""},
      {"path leaves the folder", "scenes/a.json",
       R"({"objects": [{"components": [{"type": "Probe", "clip": "../../etc/passwd"}]}]})",
       "scenes/a.json: /objects/0/components/0/clip: file \"../../etc/passwd\" must be a path inside the content folder"},
      {"config of another type", "scenes/a.json",
       R"({"objects": [{"components": [{"type": "Probe", "config": "configs/other.json"}]}]})",
       "scenes/a.json: /objects/0/components/0/config: config \"configs/other.json\" is a OtherConfig, not a ProbeConfig"},
      {"unknown layer", "scenes/a.json", R"({"objects": [{"layer": "Lava"}]})",
       "scenes/a.json: /objects/0/layer: unknown layer \"Lava\""},
      {"unknown key", "scenes/a.json", R"({"objects": [{"nmae": "A"}]})", "scenes/a.json: /objects/0/nmae: unknown key"},
      {"unknown layer in a mask", "scenes/a.json",
       R"({"objects": [{"components": [{"type": "Probe", "mask": ["Default", "Lava"]}]}]})",
       "scenes/a.json: /objects/0/components/0/mask/1: unknown layer \"Lava\""},
      {"mask as a number", "scenes/a.json", R"({"objects": [{"components": [{"type": "Probe", "mask": 129}]}]})",
       "scenes/a.json: /objects/0/components/0/mask: wrong value type: expected a list of layer names"},
      {"asset file of another kind", "scenes/a.json",
       R"({"objects": [{"components": [{"type": "Probe", "swatch": "swatches/tune.json"}]}]})",
       "swatches/tune.json: /type: a file under swatches/ is a Swatch, not a Tune"},
      {"asset file outside its folder", "scenes/a.json",
       R"({"objects": [{"components": [{"type": "Probe", "swatch": "tunes/t.json"}]}]})",
       "scenes/a.json: /objects/0/components/0/swatch: Swatch \"tunes/t.json\" must be a file under swatches/"},
      {"problem inside an asset file", "swatches/red.json", R"({"type": "Swatch", "colour": "#ff0000"})",
       "swatches/red.json: /colour: unknown field \"colour\" of Swatch"},
      {"second component beyond the object's", "scenes/a.json",
       R"({"objects": [{"prefab": "prefabs/ok.json", "overrides": {"": {"components": {"Probe#1": {"count": 2}}}}}]})",
       "scenes/a.json: /objects/0/overrides//components/Probe#1: override for Probe#1, but the object has fewer Probe"},
      {"bad transform", "scenes/a.json", R"({"objects": [{"transform": {"position": [1, 2]}}]})",
       "scenes/a.json: /objects/0/transform/position: wrong value type: expected a list of 3 numbers"},
      {"override target", "scenes/a.json", R"({"objects": [{"prefab": "prefabs/ok.json", "overrides": {"Arm": {}}}]})",
       "scenes/a.json: /objects/0/overrides/Arm: override target \"Arm\" resolves to nothing"},
      {"override field", "scenes/a.json",
       R"({"objects": [{"prefab": "prefabs/ok.json", "overrides": {"": {"components": {"Probe": {"count": []}}}}}]})",
       "scenes/a.json: /objects/0/overrides//components/Probe/count: wrong value type"},
      {"content cannot set", "scenes/a.json", R"({"objects": [{"components": [{"type": "Sealed", "opaque": 1}]}]})",
       "scenes/a.json: /objects/0/components/0/opaque: field \"opaque\" of Sealed has a type content cannot set"},
      {"prefab cycle", "prefabs/loop_a.json", R"({"name": "A", "children": [{"prefab": "prefabs/loop_b.json"}]})",
       "prefabs/loop_b.json: /children/0/prefab: prefab cycle: prefabs/loop_a.json -> prefabs/loop_b.json -> "
       "prefabs/loop_a.json"},
      {"problem inside a prefab", "prefabs/ok.json", R"({"name": "Ok", "components": [{"type": "Probe", "speed": "fast"}]})",
       "prefabs/ok.json: /components/0/speed: wrong value type: expected a number, got a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempContent fresh;
    Content local(fresh.root());
    fresh.Write("configs/other.json", R"({"type": "OtherConfig"})");
    fresh.Write("build.json", R"({"scenes": [], "layers": {"Enemy": 7}})");
    fresh.Write("swatches/red.json", R"({"type": "Swatch", "color": "#ff0000"})");
    // A valid Tune file in the swatches folder, for the case where the place is right and the kind
    // is wrong.
    fresh.Write("swatches/tune.json", R"({"type": "Tune"})");
    fresh.Write("tunes/t.json", R"({"type": "Tune"})");
    fresh.Write("prefabs/ok.json", R"({"name": "Ok", "components": [{"type": "Probe"}]})");
    fresh.Write("prefabs/loop_a.json", R"({"name": "A"})");
    // loop_b names loop_a, which is harmless while loop_a has no children. The cycle case rewrites
    // loop_a to name loop_b, and the loop is then noticed on the way back, inside loop_b.
    fresh.Write("prefabs/loop_b.json", R"({"name": "B", "children": [{"prefab": "prefabs/loop_a.json"}]})");
    // The scene uses both loop_a and ok.json as well as red.json, so a case that breaks one of
    // those files is met by loading scenes/a.json without touching the scene.
    fresh.Write("scenes/a.json", R"({"objects": [{"name": "Keep"}, {"prefab": "prefabs/loop_a.json"}, {"prefab": "prefabs/ok.json"},
                                               {"components": [{"type": "Probe", "swatch": "swatches/red.json"}]}]})");
    // Has to come after the other writes, since it overwrites one of the files they made.
    fresh.Write(c.file, c.text);

    Problems built;
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { built = local.BuildScene("scenes/a.json", s); }}});
    engine.LoadSceneNow(0);
    ASSERT_FALSE(built.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test. The expected
    // lines may stop before the parser's own wording or a long explanation.
    EXPECT_EQ(built.front().Line().rfind(c.line, 0), 0u) << Lines(built);
    EXPECT_EQ(engine.activeScene().objectCount(), 0u) << "nothing of a broken scene is built";
    // The validator reports the same line for the scene.
    const Problems checked = local.ValidateFile("scenes/a.json");
    // Compares the complete lists, so game and validator must agree on every problem and on their
    // order, not just on the first one.
    EXPECT_EQ(checked, built);
  }
}

TEST_F(ContentTest, ValidatorWalksTheWholeFolderAndChecksTheBuildList) {
  dir.Write("build.json", R"({"scenes": ["scenes/a.json", "scenes/gone.json", "prefabs/p.json"]})");
  dir.Write("scenes/a.json", R"({"objects": []})");
  // This file is met twice: the build list wrongly names it as a scene, and the walk of the folder
  // checks it as a prefab. Each gives its own line.
  dir.Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "Probe", "target": "/Missing"}]})");
  dir.Write("configs/c.json", R"({"type": "ProbeConfig", "count": "x"})");
  dir.Write("configs/u.json", R"({"type": "Mystery"})");
  dir.Write("stray.json", R"({})");
  dir.Write("notes.txt", "not checked");
  const std::string lines = Lines(content.ValidateAll());
  // The whole text is compared, so it also fixes the order, sorted by file name, and shows that
  // scenes/a.json and notes.txt give no line. Only stray.json is a warning, as the file is out of
  // place but not faulty.
  EXPECT_EQ(lines,
            "build.json: /scenes/1: missing asset \"scenes/gone.json\"\n"
            "build.json: /scenes/2: scene \"prefabs/p.json\" must be a file under scenes/\n"
            "configs/c.json: /count: wrong value type: expected a whole number, got a string\n"
            "configs/u.json: /type: unknown config type \"Mystery\"\n"
            "prefabs/p.json: /components/0/target: reference \"/Missing\" resolves to nothing\n"
            "stray.json: /: warning: not a scene, prefab, config or asset file: JSON content belongs under scenes/, prefabs/, "
            "configs/ or an asset folder\n");
}

TEST_F(ContentTest, SymlinksThatLeaveTheFolderAreRefusedByTheGameAndTheValidator) {
  testing_support::TempContent outside;
  // The name "Secret" occurs only in this file, so finding it in a message would show that the
  // link was followed and the file read.
  outside.Write("secret.json", R"({"name": "Secret"})");
  // Has an unknown key of its own. If the link were followed, the first problem would be about
  // "nope" and not about leaving the folder.
  outside.Write("level/broken.json", R"({"objects": [{"nope": 1}]})");
  struct Case {
    const char* what;
    std::function<void(testing_support::TempContent&)> make;
    std::string scene;      // built by the game
    std::string gameLine;   // its first problem
    std::string validated;  // a line the validator gives
  };
  const std::vector<Case> cases = {
      {"a prefab that is a symlink to a file outside",
       [&](testing_support::TempContent& d) {
         d.Write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})");
         // create_symlink does not make missing parent folders, so the folder has to exist before
         // the link is made.
         std::filesystem::create_directories(d.root() / "prefabs");
         std::filesystem::create_symlink(outside.root() / "secret.json", d.root() / "prefabs/p.json");
       },
       "scenes/a.json", "scenes/a.json: /objects/0/prefab: file \"prefabs/p.json\" leads outside the content folder",
       "prefabs/p.json: /: leads outside the content folder through a symlink"},
      {"a scene folder that is a symlink to a folder outside",
       [&](testing_support::TempContent& d) {
         std::filesystem::create_directories(d.root() / "scenes");
         // Here the link is the folder and not the file. The game reports the file it was asked
         // for, while the validator reports the link itself and does not go below it.
         std::filesystem::create_symlink(outside.root() / "level", d.root() / "scenes/linked");
       },
       "scenes/linked/broken.json", "scenes/linked/broken.json: /: file \"scenes/linked/broken.json\" leads outside",
       "scenes/linked: /: leads outside the content folder through a symlink"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempContent fresh;
    c.make(fresh);
    fresh.Write("build.json", R"({"scenes": []})");
    Content local{fresh.root()};
    Problems built;
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { built = local.BuildScene(c.scene, s); }}});
    engine.LoadSceneNow(0);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.front().Line().rfind(c.gameLine, 0), 0u) << Lines(built);
    EXPECT_EQ(Lines(built).find("Secret"), std::string::npos) << "nothing of the file outside is quoted";
    EXPECT_NE(Lines(local.ValidateAll()).find(c.validated), std::string::npos) << Lines(local.ValidateAll());
  }
}

TEST_F(ContentTest, ABrokenSceneInTheBuildListLogsItsProblemsAndStaysEmpty) {
  dir.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  dir.Write("scenes/a.json", R"({"objects": [{"name": "A"}, {"components": [{"type": "Nope"}]}]})");
  Problems problems;
  // Making the list succeeds even though the scene is broken: the list checks that the entries are
  // scene files that exist, and what they contain comes to light when the engine builds them.
  auto list = content.MakeBuildList(problems);
  ASSERT_EQ(Lines(problems), "");
  ASSERT_EQ(list.size(), 1u);
  // The scene's name is its file name without folder and extension.
  EXPECT_EQ(list[0].name, "a");
  engine.SetBuildList(list);
  engine.LoadSceneNow(0);
  EXPECT_EQ(engine.activeScene().objectCount(), 0u);
  // The builders made by MakeBuildList log their problems, as there is no caller to return them
  // to. The valid object "A" in the same file is dropped with the rest.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "scenes/a.json: /objects/1/components/0/type: unknown component type"), 1);
}

// Mutated copies of a good scene: each is either built whole or refused whole, never a crash.
TEST_F(ContentTest, MutatedScenesNeverCrashOrBuildHalfway) {
  dir.Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "Probe", "target": "/C"}], "children": [{"name": "C"}]})");
  const std::string good = R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 30}]},
    {"name": "R", "layer": "Enemy", "transform": {"position": [1, 2, 3], "scale": [1, 1, 1]},
     "components": [{"type": "Probe", "count": 2, "camera": "/Cam", "numbers": [1, 2], "entries": [{"a": 1}], "tint": [1, 0, 0]}],
     "children": [{"prefab": "prefabs/p.json", "overrides": {"C": {"tag": "Door"}}}]}]})";
  dir.Write("scenes/good.json", good);
  ASSERT_EQ(Lines(Load("scenes/good.json")), "");
  // Four objects: Cam and R from the scene, P from the prefab placed under R, and C inside that
  // prefab.
  const std::size_t whole = engine.activeScene().objectCount();

  // A fixed seed makes every run try the same texts. The C++ standard fixes the output of mt19937,
  // and taking remainders avoids the distribution classes, whose results may differ between
  // libraries.
  std::mt19937 rng(1234);
  // Made of JSON punctuation, digits and the letters of true, false and null, so that many edits
  // stay close to valid JSON and get past the parser to the later checks.
  const std::string alphabet = "{}[]\":,/0123456789.-eE truenullfalsxyzR";
  // Takes its text by value, so the good original is untouched, but shares rng by reference, so
  // each call carries on the sequence and gives a different result.
  auto mutate = [&](std::string text) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    // The emptiness test is needed because a cut can leave nothing, and the next line would then
    // take a remainder by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4) {
        // Removes 1 to 8 characters; erase stops at the end of the text when fewer are left.
        case 0: text.erase(at, 1 + rng() % 8); break;
        case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        case 2: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 3: text.resize(at); break;
      }
    }
    return text;
  };
  for (int i = 0; i < 400; ++i) {
    std::string text = good;
    text = mutate(text);
    // The same path is rewritten 400 times, so each load must read the file again and not answer
    // from an earlier round.
    dir.Write("scenes/m.json", text);
    const Problems problems = Load("scenes/m.json");
    const std::size_t count = engine.activeScene().objectCount();
    if (!problems.empty()) {
      ASSERT_EQ(count, 0u) << text;
      ASSERT_FALSE(problems.front().file.empty());
    } else {
      ASSERT_GT(count, 0u) << text;
    }
  }
  // Broken prefabs and configs behind a good scene refuse it the same way.
  const std::string prefab = R"({"name": "P", "components": [{"type": "Probe", "target": "/C", "entries": [{"a": 2}]}],
    "children": [{"name": "C", "transform": {"rotation": [0, 45, 0]}}]})";
  const std::string config = R"({"type": "ProbeConfig", "count": 4, "label": "x", "prefab": "prefabs/p.json"})";
  dir.Write("scenes/c.json", R"({"objects": [{"components": [{"type": "Probe", "config": "configs/c.json"}]}]})");
  for (int i = 0; i < 200; ++i) {
    // Odd rounds damage the config and even rounds the prefab, so just one of the two is damaged
    // at a time. The config names the prefab, so in even rounds scenes/c.json meets the damage one
    // step further away.
    dir.Write("configs/c.json", i % 2 ? mutate(config) : config);
    dir.Write("prefabs/p.json", i % 2 ? prefab : mutate(prefab));
    for (const char* scene : {"scenes/good.json", "scenes/c.json"}) {
      const Problems problems = Load(scene);
      if (!problems.empty()) {
        ASSERT_EQ(engine.activeScene().objectCount(), 0u);
      }
    }
    Problems loose;
    auto asset = content.LoadAsset<ProbeConfig>("configs/c.json", loose);
    // Holds in both directions: a null asset always comes with a problem, and an asset that is
    // returned has none.
    ASSERT_EQ(asset == nullptr, !loose.empty());
  }
  // Deep nesting is refused, not recursed into without bound.
  std::string deep = R"({"objects": [)";
  // Each pass opens one object and one list, giving 5,000 levels of children, which the next loop
  // closes from the inside out.
  for (int i = 0; i < 5000; ++i) deep += R"({"children": [)";
  for (int i = 0; i < 5000; ++i) deep += "]}";
  deep += "]}";
  dir.Write("scenes/deep.json", deep);
  const Problems problems = Load("scenes/deep.json");
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().message.find("nested too deeply"), std::string::npos);
  EXPECT_EQ(whole, 4u);
}

// Masks by layer names from build.json, asset files shared by every load of
// the folder, and the second component of a type reached by "#1".
TEST_F(ContentTest, LayerMasksAssetFilesAndTheSecondComponentOfAType) {
  dir.Write("swatches/red.json", R"({"type": "Swatch", "color": "#ff0000"})");
  dir.Write("prefabs/two.json", R"({"name": "Two", "components": [{"type": "Probe", "count": 1}, {"type": "Probe", "count": 2}]})");
  // "Probe" means the first component of that type and "Probe#1" the second, counting from 0. So
  // the first keeps count 1 and gains a label, while the second goes from 2 to 20.
  dir.Write("scenes/a.json", R"({"objects": [
    {"name": "P", "layer": "Dead", "components": [{"type": "Probe", "mask": ["Enemy", "Default"], "swatch": "swatches/red.json"}]},
    {"prefab": "prefabs/two.json", "overrides": {"": {"components": {"Probe#1": {"count": 20}, "Probe": {"label": "first"}}}}}]})");
  const int before = swatchBuilds;
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  auto* p = Find("P")->GetComponent<Probe>();
  EXPECT_EQ(Find("P")->layer(), 8);
  // Each named layer sets the bit of its number: Enemy is 7 and Default is 0, so 128 + 1 = 129.
  // Writing 129 in the file itself is refused, as masks are given by name.
  EXPECT_EQ(p->mask.value, (1 << 7) | 1);
  ASSERT_NE(p->swatch, nullptr);
  EXPECT_EQ(p->swatch->color, engine::Color(1, 0, 0, 1));
  auto probes = Find("Two")->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->count, 1);
  EXPECT_EQ(probes[0]->label, "first");
  EXPECT_EQ(probes[1]->count, 20);
  // A reload shares the asset built the first time.
  const auto first = p->swatch;
  // This load destroys the object p points to, so p must not be used from here on. The shared_ptr
  // in first keeps the old Swatch alive, which also rules out a new one turning up at the same
  // address.
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  EXPECT_EQ(Find("P")->GetComponent<Probe>()->swatch, first);
  // Two loads, one run of the converter.
  EXPECT_EQ(swatchBuilds, before + 1);
}

TEST_F(ContentTest, TheBuildSettingsNameTheLayersAndWhichDoNotCollide) {
  // "Twice" loses to "Dead" because the JSON library keeps keys in sorted order, so Dead claims
  // layer 8 first wherever it stands in the file. Glass asks for a number below 6, and UI is a
  // name the engine already uses.
  dir.Write("build.json", R"({"scenes": [], "layers": {"Enemy": 7, "Dead": 8, "Glass": 3, "Twice": 8, "UI": 9},
                             "ignoreCollisions": [["Dead", "Dead"], ["Dead", "Lava"]]})");
  Problems problems;
  const auto settings = content.Layers(problems);
  EXPECT_EQ(Lines(problems),
            "build.json: /layers/Glass: expected a layer number from 6 to 31 (the ones below are the engine's)\n"
            "build.json: /layers/Twice: layer 8 is already \"Dead\"\n"
            "build.json: /layers/UI: layer \"UI\" is named twice\n"
            "build.json: /ignoreCollisions/1/1: unknown layer \"Lava\"\n");
  EXPECT_EQ(settings.names[7], "Enemy");
  EXPECT_EQ(settings.names[2], "Ignore Raycast");
  // Bad entries are dropped one by one: the pair with "Lava" goes, while the good pair stays as
  // layer 8 against itself.
  EXPECT_EQ(settings.ignoredCollisions, (std::vector<std::pair<int, int>>{{8, 8}}));
}

namespace other {
// Differs from the fixture's Probe only by namespace, and becomes known to the engine when
// TwoClassesWithOneNameAreReported registers it.
class Probe : public engine::MonoBehaviour {};
}  // namespace other

TEST_F(ContentTest, NestingAndExpansionAreBoundedAcrossPrefabs) {
  struct Case {
    const char* what;
    std::function<void(testing_support::TempContent&)> write;
    std::string line;  // the start of the first problem
  };
  // Each case is small or cheap to write but would exhaust the stack or the memory if it were
  // followed to the end. The expected prefix is kept short where the limit may strike at any file
  // of a chain.
  const std::vector<Case> cases = {
      {"a value 200,000 levels deep",
       [](testing_support::TempContent& d) {
         // The brackets are the value of a single field, not nested objects of the scene, so the
         // limit has to hold for plain values too.
         d.Write("scenes/a.json", R"({"objects": [{"components": [{"type": "Camera", "fieldOfView": )" +
                                      std::string(200000, '[') + std::string(200000, ']') + "}]}]}");
       },
       "scenes/a.json: /objects/0/components/0/fieldOfView/0/0/"},
      {"a chain of 5,000 one-child prefabs",
       [](testing_support::TempContent& d) {
         // No single file is deep here: each has one child. The depth builds up only across files,
         // so it has to be counted through the prefabs.
         for (int i = 0; i < 5000; ++i)
           d.Write("prefabs/p" + std::to_string(i) + ".json",
                   i == 0 ? std::string(R"({"name": "P"})")
                          : R"({"name": "P", "children": [{"prefab": "prefabs/p)" + std::to_string(i - 1) + R"(.json"}]})");
         d.Write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/p4999.json"}]})");
       },
       "prefabs/p"},
      {"two instances of the previous prefab, 24 files deep",
       [](testing_support::TempContent& d) {
         // Every file places the one before it twice, so the object count goes 1, 3, 7 and on to
         // 2^24 - 1 = 16,777,215 for d23. The nesting is only 24 deep, so this needs a limit on
         // the total and not on the depth.
         for (int i = 0; i < 24; ++i) {
           const std::string prev = "prefabs/d" + std::to_string(i - 1) + ".json";
           d.Write("prefabs/d" + std::to_string(i) + ".json",
                   i == 0 ? std::string(R"({"name": "D"})")
                          : R"({"name": "D", "children": [{"prefab": ")" + prev + R"("}, {"prefab": ")" + prev + R"("}]})");
         }
         d.Write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/d23.json"}]})");
       },
       "prefabs/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempContent fresh;
    Content local{fresh.root()};
    c.write(fresh);
    Problems built;
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { built = local.BuildScene("scenes/a.json", s); }}});
    engine.LoadSceneNow(0);
    ASSERT_FALSE(built.empty());
    // Only the first 300 characters are shown on failure, as a path through thousands of levels
    // would flood the output.
    EXPECT_EQ(built.front().Line().rfind(c.line, 0), 0u) << built.front().Line().substr(0, 300);
    // The doubling case is recognised by its prefix and must hit the limit on size; the other two
    // must hit the one on depth.
    EXPECT_NE(built.front().Line().find(c.line == "prefabs/d" ? "expands to more than" : "nested too deeply"),
              std::string::npos)
        << built.front().Line().substr(0, 300);
    EXPECT_EQ(engine.activeScene().objectCount(), 0u);
    EXPECT_EQ(local.ValidateFile("scenes/a.json"), built);
  }
}

namespace typed {
// Describes a field under the key that names a component in content.
class Kind : public engine::MonoBehaviour {
 public:
  // Clashes with the "type" key of a component in a scene file, where it gives the class name. The
  // two could not be told apart.
  int type = 0;
  int size = 0;
  static void Describe(engine::Schema<Kind>& s) { s.Field("type", &Kind::type).Field("size", &Kind::size); }
};
}  // namespace typed

TEST_F(ContentTest, AFieldNamedTypeIsRefusedAtRegistration) {
  engine::assets::RegisterComponent<typed::Kind>();
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "assets_test::typed::Kind describes a field named \"type\", which content keeps for the "
                      "component's type name"),
            1);
  // Neither a component nor an override patch can reach it.
  dir.Write("prefabs/k.json", R"({"name": "K", "components": [{"type": "Kind", "size": 1}]})");
  dir.Write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/k.json",
    "overrides": {"": {"components": {"Kind": {"type": 3, "size": 2}}}}}]})");
  // One line only: size is accepted both in the prefab and in the override, so refusing one field
  // leaves the rest of the class usable.
  EXPECT_EQ(Lines(content.ValidateFile("scenes/a.json")),
            "scenes/a.json: /objects/0/overrides//components/Kind/type: \"type\" names the component and is not a "
            "field of Kind\n");
}

TEST_F(ContentTest, TwoClassesWithOneNameAreReported) {
  // Stays in force for the rest of the process, which is why scenes in later tests write
  // assets_test::Probe.
  engine::assets::RegisterComponent<other::Probe>();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Two component classes are named Probe"), 1);
  // A lookup by short name still gives the class that was known first. Content does not settle for
  // that, as the next scene shows.
  EXPECT_EQ(engine::ComponentType::FindByName("Probe"), &engine::ComponentType::Of<Probe>());
  // Content must say which one it means, by the namespaced name.
  dir.Write("scenes/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                                            {"name": "B", "components": [{"type": "assets_test::other::Probe"}]}]})");
  EXPECT_EQ(Lines(content.ValidateFile("scenes/a.json")),
            "scenes/a.json: /objects/0/components/0/type: component type \"Probe\" is ambiguous: write "
            "\"assets_test::Probe\" or \"assets_test::other::Probe\"\n");
  // The same objects with both names written in full: the load passes and each object gets the
  // class it asked for.
  dir.Write("scenes/a.json", R"({"objects": [{"name": "A", "components": [{"type": "assets_test::Probe", "count": 2}]},
                                            {"name": "B", "components": [{"type": "assets_test::other::Probe"}]}]})");
  ASSERT_EQ(Lines(Load("scenes/a.json")), "");
  EXPECT_EQ(Find("A")->GetComponent<Probe>()->count, 2);
  EXPECT_NE(Find("B")->GetComponent<other::Probe>(), nullptr);
}

// The built scene as text: every object with its place and the fields content
// set on its Probe, Dial and Meter.
std::string Describe(const engine::Scene& scene) {
  std::string out;
  // A std::function and not auto, because the lambda calls itself and has to be captured by
  // reference under its own name.
  std::function<void(const engine::Transform&, int)> walk = [&](const engine::Transform& t, int depth) {
    const GameObject& go = t.gameObject();
    const glm::vec3 p = t.localPosition();
    // to_string writes floats with six decimals, so 1 becomes 1.000000. The expected texts in the
    // tests below depend on this exact layout, spaces included.
    out += std::string(depth * 2, ' ') + go.name() + " tag " + go.tag() + " layer " + std::to_string(go.layer()) +
           " at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    if (const Probe* probe = go.GetComponent<Probe>()) {
      out += " probe " + std::to_string(probe->count) + " " + probe->label + " clip " + probe->clip.path;
      // A dash marks a reference that points to nothing, so an unset target differs visibly from a
      // set one.
      out += " target " + (probe->target ? probe->target->name() : std::string("-"));
      if (probe->config)
        out += " config " + std::to_string(probe->config->count) + " " +
               (probe->config->prefab ? probe->config->prefab->name() : std::string("-"));
      if (probe->swatch) out += " swatch " + std::to_string(probe->swatch->color.r);
    }
    if (const Dial* dial = go.GetComponent<Dial>()) out += " dial " + std::to_string(dial->turns);
    if (const Meter* meter = go.GetComponent<Meter>()) out += " meter " + std::to_string(meter->reading);
    out += "\n";
    for (const engine::Transform* c : t.children()) walk(*c, depth + 1);
  };
  for (const GameObject* root : scene.GetRootGameObjects()) walk(root->transform(), 0);
  return out;
}

class CheckedFolderTest : public ContentTest {
 protected:
  // Builds `file` from `from` as the engine's scene: its problems and what was built.
  std::pair<std::string, std::string> LoadFrom(const Content& from, const std::string& file) {
    // Returns text and not pointers, so results of two loads can be compared after the second has
    // replaced the scene of the first.
    Problems problems;
    engine.SetBuildList({{"Test", [&](engine::Scene& s) { problems = from.BuildScene(file, s); }}});
    engine.LoadSceneNow(0);
    return {Lines(problems), Describe(engine.activeScene())};
  }
};

// Probes are named in full: another test of this program may add a second Probe.
// After a clean check of the whole folder, loads build what it checked; a file
// changed under the game is read and reported as a load without that check does.
TEST_F(CheckedFolderTest, ALoadAfterTheFolderCheckSeesEveryFileAsItIsNow) {
  const std::string scene = R"({"objects": [
    {"name": "R", "layer": "Enemy", "transform": {"position": [1, 2, 3]},
     "components": [{"type": "assets_test::Probe", "count": 2, "label": "r", "clip": "clips/hit.wav", "config": "configs/c.json",
                     "swatch": "swatches/red.json", "target": "/R/P/C"}],
     "children": [{"prefab": "prefabs/p.json", "overrides": {"C": {"tag": "Door"}}}]}]})";
  // Fills a folder anew for each case, so that no change carries over to the next one.
  auto write = [&](testing_support::TempContent& d) {
    d.Write("build.json", R"({"scenes": ["scenes/a.json"], "layers": {"Enemy": 7}})");
    d.Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "assets_test::Probe", "target": "/C", "count": 1}],
                                  "children": [{"name": "C", "transform": {"position": [0, 1, 0]}}]})");
    d.Write("configs/c.json", R"({"type": "ProbeConfig", "count": 4, "prefab": "prefabs/p.json"})");
    d.Write("clips/hit.wav", "RIFF");
    d.Write("swatches/red.json", R"({"type": "Swatch", "color": "#ff0000"})");
    d.Write("scenes/a.json", scene);
  };
  testing_support::TempContent outside;
  outside.Write("p.json", R"({"name": "P"})");
  struct Case {
    const char* what;
    std::function<void(testing_support::TempContent&)> change;
    std::string line;  // in the load's problems; empty when the changed scene still loads
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](testing_support::TempContent&) {}, ""},
      {"the scene keeps its length with another count",
       [&](testing_support::TempContent& d) {
         std::string text = scene;
         // Swaps ten characters for ten others, so the file's size stays the same and cannot be
         // what reveals the change.
         text.replace(text.find("\"count\": 2"), 10, "\"count\": 7");
         d.Write("scenes/a.json", text);
       },
       ""},
      {"the scene names an unknown component",
       [&](testing_support::TempContent& d) {
         d.Write("scenes/a.json", R"({"objects": [{"name": "R", "components": [{"type": "Nope"}]}]})");
       },
       "scenes/a.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {"the prefab it instances refers to nothing",
       [](testing_support::TempContent& d) {
         d.Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "assets_test::Probe", "target": "/Missing"}],
                                       "children": [{"name": "C"}]})");
       },
       "prefabs/p.json: /components/0/target: reference \"/Missing\" resolves to nothing"},
      {"its config holds a wrong value",
       [](testing_support::TempContent& d) { d.Write("configs/c.json", R"({"type": "ProbeConfig", "count": "x"})"); },
       "configs/c.json: /count: wrong value type"},
      {"a clip it names is gone", [](testing_support::TempContent& d) { d.Remove("clips/hit.wav"); },
       "missing asset \"clips/hit.wav\""},
      {"its prefab becomes a link out of the folder",
       [&](testing_support::TempContent& d) {
         d.Remove("prefabs/p.json");
         std::filesystem::create_symlink(outside.root() / "p.json", d.root() / "prefabs/p.json");
       },
       "file \"prefabs/p.json\" leads outside the content folder through a symlink"},
      {"its prefab's folder becomes a link to a copy outside",
       [&](testing_support::TempContent& d) {
         // The copy has the same contents as the folder that was checked. Only the link differs,
         // so comparing contents would not be enough to notice it.
         std::filesystem::copy(d.root() / "prefabs", outside.root() / "prefabs");
         std::filesystem::remove_all(d.root() / "prefabs");
         std::filesystem::create_directory_symlink(outside.root() / "prefabs", d.root() / "prefabs");
       },
       "file \"prefabs/p.json\" leads outside the content folder through a symlink"},
      {"build.json drops the layer it uses",
       [](testing_support::TempContent& d) { d.Write("build.json", R"({"scenes": ["scenes/a.json"]})"); },
       "scenes/a.json: /objects/0/layer: unknown layer \"Enemy\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempContent d;
    write(d);
    Content checked{d.root()};
    // Must be clean: the cases are about loads that follow a check without problems.
    ASSERT_EQ(Lines(checked.ValidateAll()), "");
    const auto before = LoadFrom(checked, "scenes/a.json");
    ASSERT_EQ(before.first, "");
    // Content{d.root()} has made no check and so shows what a plain load gives. The same
    // comparison after the change is the heart of the test.
    EXPECT_EQ(before, LoadFrom(Content{d.root()}, "scenes/a.json"));
    c.change(d);
    const auto after = LoadFrom(checked, "scenes/a.json");
    EXPECT_EQ(after, LoadFrom(Content{d.root()}, "scenes/a.json")) << "as a load without the check";
    if (c.line.empty()) {
      EXPECT_EQ(after.first, "");
      EXPECT_NE(after.second.find("R tag Untagged layer 7"), std::string::npos) << after.second;
    } else {
      EXPECT_NE(after.first.find(c.line), std::string::npos) << after.first;
      EXPECT_EQ(after.second, "") << "nothing of a refused scene is built";
    }
    // A second load after the change reads the same again.
    EXPECT_EQ(LoadFrom(checked, "scenes/a.json"), after);
  }
  testing_support::TempContent d;
  write(d);
  d.Write("scenes/b.json", R"({"objects": [{"name": "B"}]})");
  Content checked{d.root()};
  ASSERT_EQ(Lines(checked.ValidateAll()), "");
  // Another scene changing leaves this one's load alone, and is seen by its own.
  d.Write("scenes/b.json", R"({"objects": [{"name": "B", "tag": 3}]})");
  EXPECT_EQ(LoadFrom(checked, "scenes/b.json"), LoadFrom(Content{d.root()}, "scenes/b.json"));
  EXPECT_NE(LoadFrom(checked, "scenes/b.json").first.find("scenes/b.json: /objects/0/tag: wrong value type"),
            std::string::npos);
  // Both targets read C by different routes: R's is /R/P/C from the scene, and P's is /C from the
  // prefab's own root. C takes the tag Door from the override but stays on layer 0, as R's layer
  // is not passed down to its children.
  EXPECT_EQ(LoadFrom(checked, "scenes/a.json").second,
            "R tag Untagged layer 7 at 1.000000,2.000000,3.000000 probe 2 r clip clips/hit.wav target C config 4 P "
            "swatch 1.000000\n"
            "  P tag Untagged layer 0 at 0.000000,0.000000,0.000000 probe 1  clip  target C\n"
            "    C tag Door layer 0 at 0.000000,1.000000,0.000000\n");
}

// Component types the game first meets after the check (the engine's own as it
// starts, say) leave the checked folder as good as it was, unless one changes
// what content names.
TEST_F(CheckedFolderTest, TypesMetAfterTheFolderCheckAreHeeded) {
  // Types stay known until the process ends, so a repeated run starts with two Meters. The short
  // name then finds nothing, and the check that has to come first could not be clean.
  if (!engine::ComponentType::FindForContent("Meter"))
    GTEST_SKIP() << "an earlier run of this test in this process met the second Meter already";
  dir.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  dir.Write("scenes/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Dial", "turns": 3}]},
                                            {"name": "B", "components": [{"type": "Meter", "reading": 5}]}]})");
  struct Case {
    const char* what;
    std::function<void()> meet;
    std::string line;
  };
  // The order counts, because no case can be undone: the second Meter makes the scene fail from
  // then on, so it has to come last.
  const std::vector<Case> cases = {
      {"a class of a name content never used", [] { engine::ComponentType::Of<Lamp>(); }, ""},
      {"the base of a checked class (which gains its fields)", [] { engine::ComponentType::Of<Gauge>(); }, ""},
      {"a class with the name of a checked one", [] { engine::ComponentType::Of<late::Meter>(); },
       "scenes/a.json: /objects/1/components/0/type: component type \"Meter\" is ambiguous"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case checks the folder again before meeting its type, so the type is always newer than
    // the check it is tried against.
    Content checked{dir.root()};
    ASSERT_EQ(Lines(checked.ValidateAll()), "");
    c.meet();
    const auto loaded = LoadFrom(checked, "scenes/a.json");
    EXPECT_EQ(loaded, LoadFrom(Content{dir.root()}, "scenes/a.json"));
    if (c.line.empty()) {
      EXPECT_EQ(loaded.first, "");
      EXPECT_NE(loaded.second.find("A tag Untagged layer 0 at 0.000000,0.000000,0.000000 dial 3"), std::string::npos)
          << loaded.second;
      EXPECT_NE(loaded.second.find("meter 5"), std::string::npos) << loaded.second;
    } else {
      EXPECT_NE(loaded.first.find(c.line), std::string::npos) << loaded.first;
    }
  }
}

// The check belongs to the Content that made it: a copy outlives the original.
TEST_F(CheckedFolderTest, ACopyOfACheckedFolderLoadsOnItsOwn) {
  dir.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  dir.Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "assets_test::Probe", "count": 6}]})");
  dir.Write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/p.json", "name": "Q"}]})");
  auto original = std::make_unique<Content>(dir.root());
  ASSERT_EQ(Lines(original->ValidateAll()), "");
  Content copy = *original;
  Content assigned{dir.root()};
  // Gives assigned a check of its own, so the assignment below has to replace an existing one and
  // not just fill an empty place.
  ASSERT_EQ(Lines(assigned.ValidateAll()), "");
  assigned = *original;
  // Destroyed before either copy is used, so anything they still borrowed from the original would
  // show up in the loads below.
  original.reset();
  for (const Content* c : {&copy, &assigned})
    EXPECT_EQ(LoadFrom(*c, "scenes/a.json"),
              std::make_pair(std::string(), std::string("Q tag Untagged layer 0 at 0.000000,0.000000,0.000000 probe 6  "
                                                        "clip  target -\n")));
}

}  // namespace assets_test
