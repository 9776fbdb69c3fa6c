/*
 * Exercises the program from its command line down to the levels it ships: option parsing, the
 * shipped build list and configs loaded into a real engine, and whole runs through app::Run and
 * app::Validate. Parse gathers exit code, options and both output streams of one parser call;
 * Shipped holds the content together with the scene entries built from it. The level tests
 * register the game's types, load a scene by its build index and step the engine by hand with
 * Frame before looking at objects. The run tests write small temporary content folders and compare
 * exit codes and message text, 1 standing for refused content and 2 for a refused argument.
 */
#include <gtest/gtest.h>

#include <functional>

#include <sstream>

#include "app/app.h"
#include "app/options.h"
#include "game/board/configs.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/assets/temp_content.h"
#include "framework/injection/mono_di.h"
#include "support/shipped_content.h"
#include "game/units/attack_controller.h"
#include "game/units/unit_container.h"

namespace {

// code is empty when the program is to go on with the options; a value is the exit code to stop
// with, 0 after --help and 2 after a bad argument.
struct Parsed {
  std::optional<int> code;
  app::Options options;
  std::string out, err;
};

// Takes the arguments without the program name and puts it in front itself, because a command line
// carries it at index 0. The options start out default-made, so Parse({}) shows the defaults.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "breachline");
  Parsed p;
  std::ostringstream out, err;
  p.code = app::ParseCommandLine(static_cast<int>(args.size()), args.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLineTest, OptionsAreRead) {
  auto p = Parse({"--headless", "--frames", "30", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", "/tmp/d",
                  "--screenshot", "a.png", "--at-frame", "5", "--content", "c", "--scene", "1"});
  // On an optional this asks whether it holds a value, so an exit code of 0 would fail here too.
  ASSERT_FALSE(p.code) << p.err;
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.frames, 30);
  EXPECT_DOUBLE_EQ(p.options.fixedDt, 0.02);
  EXPECT_EQ(p.options.seed, 7u);
  EXPECT_EQ(p.options.dataDir, "/tmp/d");
  EXPECT_EQ(p.options.screenshot, "a.png");
  EXPECT_EQ(p.options.atFrame, 5);
  EXPECT_EQ(p.options.content, "c");
  EXPECT_EQ(p.options.scene, 1);
  EXPECT_FALSE(p.options.validate);

  auto defaults = Parse({});
  ASSERT_FALSE(defaults.code);
  EXPECT_FALSE(defaults.options.frames);
  // Compared as doubles within a few units in the last place: a default kept as a float 1/60 would
  // be about 4e-10 off and fail.
  EXPECT_DOUBLE_EQ(defaults.options.fixedDt, 1.0 / 60.0);
  EXPECT_EQ(defaults.options.scene, -1);

  auto v = Parse({"validate", "some/dir"});
  ASSERT_FALSE(v.code);
  EXPECT_TRUE(v.options.validate);
  EXPECT_EQ(v.options.validateDir, "some/dir");

  auto help = Parse({"--help"});
  // An empty optional does not equal 0, so this also proves that --help stops the program instead
  // of letting it start.
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(CommandLineTest, UnknownOptionsAndBadValuesGetOneLineAndExitCode2) {
  // Besides plain nonsense the list holds the edges: an option whose value is missing, a number
  // too large for its type, digits followed by letters, a fraction where a whole number is due,
  // and empty paths. For --fixed-dt both 0 and 2 are refused, while the test above has 0.02
  // accepted. The word validate takes one folder at most.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},          {"--frames", "x"},   {"--frames", "-1"},   {"--fixed-dt", "0"},
      {"--fixed-dt", "2"},  {"--seed", "-4"},    {"--scene", "-2"},    {"--at-frame", "1.5"},
      {"--frames"},         {"extra"},           {"validate", "a", "b"},
      {"--frames", "99999999999999999999999"},       {"--frames", "12abc"},
      {"--data-dir", ""},   {"--content", ""},   {"--screenshot", ""},
  };
  for (const auto& args : bad) {
    auto p = Parse(args);
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(p.code, 2);
    // Counting line ends pins the output to a single message, with no usage text after it.
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(p.err.rfind("breachline: ", 0), 0u) << p.err;
  }
}

TEST(ShippedContentTest, ValidatesClean) {
  std::ostringstream out;
  const auto dir = app::FindContent(testing_support::ShippedContentDir().string());
  // Code 0 alone would let warnings through, since a stray file gives a line but no failure; the
  // empty output below rules those out as well.
  EXPECT_EQ(app::Validate(dir, out), 0) << out.str();
  EXPECT_EQ(out.str(), "");
}

// The shipped content and its build list, which must load without a
// problem; the scenes build from the content, so it lives as long as they do.
struct Shipped {
  // The checks in here are EXPECT, not ASSERT: a fatal assertion returns from its function, which
  // a constructor does not allow. A test therefore goes on after a problem and has to check the
  // size of build itself.
  Shipped() : content(app::FindContent(testing_support::ShippedContentDir().string())) {
    engine::assets::Problems problems;
    build = content.MakeBuildList(problems);
    EXPECT_TRUE(problems.empty());
  }
  // Declared before build, so it is constructed first, as MakeBuildList needs, and destroyed after
  // the entries made from it.
  engine::assets::Content content;
  std::vector<engine::SceneEntry> build;
};

// Every level: sections along +x, floors from the bottom up, each with one
// door or window and an enemy container; the attack controller's floor flags
// name exactly the floors there are; the board holds one container per floor
// with its spawn points, left of the entrances at the floor's height; a
// container holding a citizen knows it, and citizens wait in the last section.
TEST(ShippedContentTest, EveryLevelIsLaidOutInSectionsAndFloors) {
  app::RegisterGameTypes();
  // Set up before the content is loaded, so that the count at the end covers errors logged while
  // loading as well as those from the frames.
  engine::LogCapture log;
  Shipped shipped;
  ASSERT_GE(shipped.build.size(), 11u) << "the first scene and at least ten levels";
  // Declared after shipped and so destroyed before it: the scenes go while the content they were
  // built from still exists.
  engine::Engine e;
  e.SetBuildList(shipped.build);
  e.LoadSceneNow(0);
  ASSERT_NE(e.activeScene().FindByName("System"), nullptr);
  EXPECT_NE(e.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>(), nullptr);
  int lastSections = 0;
  // Index 0 is the first scene, which holds no level; the levels start at 1.
  for (int index = 1; index < static_cast<int>(shipped.build.size()); ++index) {
    SCOPED_TRACE("level scene " + std::to_string(index) + " " + shipped.build[static_cast<std::size_t>(index)].name);
    e.LoadSceneNow(index);
    e.Frame(1.0f / 60);
    auto& scene = e.activeScene();
    auto* building = scene.FindByName("Building");
    auto* board = scene.FindByName("Board");
    ASSERT_NE(building, nullptr);
    ASSERT_NE(board, nullptr);
    auto* attack = board->GetComponent<AttackController>();
    ASSERT_NE(attack, nullptr);
    const bool flags[3] = {attack->floor1, attack->floor2, attack->floor3};
    // Counts the leading true flags. {true, true, false} gives 2 floors and passes; {true, false,
    // true} gives 1, and the loop further down then fails on the third flag.
    int floors = 0;
    while (floors < 3 && flags[floors]) ++floors;
    ASSERT_GE(floors, 1);
    for (int f = floors; f < 3; ++f) EXPECT_FALSE(flags[f]) << "floors are set from the bottom up";
    const int sections = building->transform().childCount();
    ASSERT_GE(sections, 1);
    // Equal counts pass, so a level may have as many sections as the one before it but not fewer.
    EXPECT_GE(sections, lastSections) << "levels grow";
    lastSections = sections;
    // Starts far to the left so that the first section passes wherever it stands; from then on the
    // order of the children must match their order along x, with no two at the same place.
    float lastX = -1e9f;
    for (int s = 0; s < sections; ++s) {
      engine::Transform* section = building->transform().GetChild(s);
      EXPECT_GT(section->position().x, lastX) << "sections follow one another along +x";
      lastX = section->position().x;
      EXPECT_NE(section->Find("CameraMovePosition"), nullptr);
      float lastY = -1e9f;
      for (int f = 0; f < floors; ++f) {
        engine::Transform* floor = section->Find("Floor " + std::to_string(f));
        ASSERT_NE(floor, nullptr) << "section " << s << " floor " << f;
        EXPECT_GT(floor->position().y, lastY) << "floor 0 is the bottom one";
        lastY = floor->position().y;
        const bool door = floor->Find("Door") != nullptr, window = floor->Find("Window") != nullptr;
        // Unequal bools mean exactly one of them is true, so a floor with both openings fails just
        // as one with neither does.
        EXPECT_NE(door, window) << "one door or one window per floor";
        EXPECT_NE(floor->Find("Slab"), nullptr);
        auto containers = floor->gameObject().GetComponentsInChildren<UnitContainer>();
        // Fatal, because containers[0] is read below.
        ASSERT_EQ(containers.size(), 1u) << "section " << s << " floor " << f << ": one container";
        // The list holds just the floor, so a citizen is looked for among its direct children and
        // not deeper.
        for (engine::Transform* t : {floor}) {
          bool citizen = false;
          for (int i = 0; i < t->childCount(); ++i) citizen = citizen || t->GetChild(i)->gameObject().name() == "Citizen";
          if (citizen) EXPECT_TRUE(containers[0]->citizen) << "section " << s << " floor " << f << " holds its citizen";
          // A rescue ends the fight (the hostage camera, then a restart unless
          // the level is won): a citizen before the last section loses the level.
          if (citizen) EXPECT_EQ(s, sections - 1) << "floor " << f << ": a citizen waits in the last section";
        }
      }
      // Floor names count from 0, so with 2 floors the first name that must be missing is "Floor
      // 2".
      EXPECT_EQ(section->Find("Floor " + std::to_string(floors)), nullptr) << "no floor above the flags";
    }
    // Runs on across the floors without being reset, since the spawn points are numbered through
    // the whole board: with four on floor 0, the first on floor 1 must be "SpawnPoint 5".
    int points = 0;
    for (int f = 0; f < floors; ++f) {
      engine::Transform* floor = board->transform().Find("Floor " + std::to_string(f));
      ASSERT_NE(floor, nullptr);
      // On the board the container sits on the floor object itself, whereas in the building it may
      // sit on a child.
      auto* container = floor->gameObject().GetComponent<UnitContainer>();
      ASSERT_NE(container, nullptr);
      EXPECT_EQ(container->floorID, f);
      // The first section stands for the whole building here: it is the one next to the board, and
      // its floors give the heights the spawn points are measured against.
      const float height = building->transform().GetChild(0)->Find("Floor " + std::to_string(f))->position().y;
      for (int i = 0; i < floor->childCount(); ++i) {
        engine::Transform* point = floor->GetChild(i);
        // A starts-with test; other children of the floor are passed over and not counted.
        if (point->gameObject().name().rfind("SpawnPoint", 0) != 0) continue;
        ++points;
        EXPECT_EQ(point->gameObject().name(), "SpawnPoint " + std::to_string(points)) << "numbered floor by floor";
        EXPECT_LT(point->position().x, building->transform().GetChild(0)->position().x) << "left of the entrances";
        EXPECT_NEAR(point->position().z, 0, 0.01) << "on the line the fighters advance along";
        // A fighter's origin stands 0.55 above its feet, on the deck's top (0.2 above the floor).
        EXPECT_NEAR(point->position().y, height + 0.2f + 0.55f, 0.05f) << "on the floor it attacks";
      }
    }
    // 12 points for three floors. Only the total is checked here, not how many each floor has.
    EXPECT_EQ(points, 4 * floors);
    EXPECT_EQ(board->transform().Find("Floor " + std::to_string(floors)), nullptr);
    // The random choice after the last level picks from build index 4 on: one
    // board for all of them, so no fighter stands on a point a level lacks.
    if (index >= 4) EXPECT_EQ(floors, 3);
  }
  // Checked once after the loop, so it covers the loading and first frame of each level.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(ShippedContentTest, ConfigsLoadWithTheirValues) {
  app::RegisterGameTypes();
  engine::assets::Content content(app::FindContent(testing_support::ShippedContentDir().string()));
  // Made before the first LoadAsset: the unit templates are real game objects and live in this
  // engine's assets scene.
  engine::Engine e;
  // One list collects the problems of the five loads, so a single assertion covers them and prints
  // the first. It stands before any config is read.
  engine::assets::Problems problems;
  auto shop = content.LoadAsset<ShopConfig>("configs/shop.json", problems);
  auto melee = content.LoadAsset<UnitLevelConfig>("configs/unit_levels_melee.json", problems);
  auto spawn = content.LoadAsset<SpawnConfig>("configs/spawn.json", problems);
  auto merge = content.LoadAsset<MergeConfig>("configs/merge.json", problems);
  auto sounds = content.LoadAsset<SoundsConfig>("configs/sounds.json", problems);
  ASSERT_TRUE(problems.empty()) << problems.front().Line();
  // Checks how values relate rather than the values themselves, so prices and hit points can be
  // retuned without touching this test as long as level 2 stays tougher than level 1.
  EXPECT_GT(shop->meleePrice, 0);
  EXPECT_FALSE(shop->meleeButtonName.empty());
  EXPECT_GE(melee->MaximumLevel(), 3);
  EXPECT_GT(melee->ForLevel(2)->hp, melee->ForLevel(1)->hp);
  ASSERT_NE(spawn->meleeUnitTemplate.get(), nullptr);
  EXPECT_EQ(&spawn->meleeUnitTemplate->scene(), &e.assets()) << "templates never run";
  EXPECT_EQ(spawn->meleeUnitTemplate->tag(), "PlayerUnit");
  EXPECT_NE(merge->mergeParticle.get(), nullptr);
  // The shop clones a template into the running level.
  engine::GameObject* fighter = engine::Instantiate(spawn->meleeUnitTemplate.get());
  ASSERT_NE(fighter, nullptr);
  // The clone belongs to the running level although its template is in the assets scene; the tag
  // and the child objects must have come along.
  EXPECT_EQ(&fighter->scene(), &e.activeScene());
  EXPECT_EQ(fighter->tag(), "PlayerUnit");
  EXPECT_NE(fighter->transform().Find("Model"), nullptr);
  EXPECT_FLOAT_EQ(sounds->doorOpenVolume, 1);
}

// Loading the level again replaces everything: no object, root or routine of the old load stays.
TEST(ShippedContentTest, ReloadLeavesNothingBehind) {
  app::RegisterGameTypes();
  engine::LogCapture log;
  engine::assets::Content content(app::FindContent(testing_support::ShippedContentDir().string()));
  engine::assets::Problems problems;
  engine::Engine e;
  e.SetBuildList(content.MakeBuildList(problems));
  ASSERT_TRUE(problems.empty()) << problems.size() << " problems in the shipped content";
  e.LoadSceneNow(1);
  // Ten frames follow each load in this test, so the counts being compared are taken at the same
  // age of the scene.
  for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
  // The first launch of an empty data folder runs once; count from a reload.
  e.RequestSceneLoad(1);
  for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
  // The yardstick for the three reloads below. One object left behind per load would make the
  // later count three higher.
  const std::size_t objects = e.activeScene().objectCount();
  const std::size_t routines = e.routineCount();
  // A Ref reads as null once its object is destroyed, where a plain pointer would dangle. Looking
  // up the name again would not do, because the new scene has a "System" too.
  engine::Ref<engine::GameObject> oldSystem(e.activeScene().FindByName("System"));
  for (int round = 0; round < 3; ++round) {
    e.RequestSceneLoad(1);
    for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
  }
  EXPECT_EQ(e.activeScene().objectCount(), objects);
  EXPECT_EQ(e.routineCount(), routines);
  EXPECT_EQ(oldSystem.get(), nullptr);
  ASSERT_EQ(e.activeScene().FindObjectsOfType<Template::Scripts::DI::MonoDI>().size(), 1u);
  // One component being left is not enough: the static instance must also have moved from the
  // destroyed one to that of the new scene.
  EXPECT_EQ(Template::Scripts::DI::MonoDI::Instance(),
            e.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(RunTest, TheGameAndTheValidatorAgreeOnWhatIsRefused) {
  // One change to an otherwise good content folder, with the exit code and the message that both
  // the game and the validator must give for it.
  struct Case {
    const char* what;
    std::function<void(testing_support::TempContent&)> add;
    int code;  // of both
    std::string line;
  };
  // Holds a well-formed config of a known type, so the link to it can be refused only for where it
  // leads. It is declared before cases because a lambda there keeps a reference to it.
  testing_support::TempContent outside;
  outside.Write("secret.json", R"({"type": "ShopConfig"})");
  const std::vector<Case> cases = {
      {"a config nothing references, of an unknown type",
       [](testing_support::TempContent& d) { d.Write("configs/odd.json", R"({"type": "NoSuchConfig"})"); }, 1,
       "configs/odd.json: /type: unknown config type \"NoSuchConfig\""},
      {"a symlink out of the folder",
       [&](testing_support::TempContent& d) {
         std::filesystem::create_symlink(outside.root() / "secret.json", d.root() / "configs/linked.json");
       },
       1, "configs/linked.json: /: leads outside the content folder"},
      {"a stray JSON file", [](testing_support::TempContent& d) { d.Write("notes/stray.json", "{}"); }, 0,
       "notes/stray.json: /: warning: not a scene, prefab, config or asset file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New folders for each case, so that one case's file cannot cause the next one's message.
    testing_support::TempContent content, data;
    content.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Only"}]})");
    // Makes sure the configs folder exists: creating a symlink does not create the folder it goes
    // into.
    content.Write("configs/.keep", "");
    c.add(content);
    app::Options o;
    o.headless = true;
    // Lets a run that is accepted end by itself, which the stray file's case needs in order to
    // return 0.
    o.frames = 2;
    o.content = content.root().string();
    o.dataDir = data.root().string();
    std::ostringstream out, err, lines;
    // The game writes the problems to its error stream, the validator to the stream it is given;
    // the same line is looked for in both.
    EXPECT_EQ(app::Run(o, out, err), c.code) << err.str();
    EXPECT_NE(err.str().find(c.line), std::string::npos) << err.str();
    EXPECT_EQ(app::Validate(content.root(), lines), c.code) << lines.str();
    EXPECT_NE(lines.str().find(c.line), std::string::npos) << lines.str();
  }
}

// A designer starts a scene file outside the build order; anything that is not
// a scene file of the content folder is refused with one line.
TEST(RunTest, SceneFileStartsAnySceneOfTheContent) {
  EXPECT_EQ(Parse({"--scene-file", "scenes/gallery.json"}).options.sceneFile, "scenes/gallery.json");
  EXPECT_EQ(Parse({"--scene-file", "scenes/gallery.json", "--scene", "1"}).code, 2) << "one or the other";
  const auto content = app::FindContent("");
  // The result is the path relative to the content folder, whichever way the file was given, and
  // an empty string means refused.
  EXPECT_EQ(app::SceneFileInContent("scenes/gallery.json", content), "scenes/gallery.json");
  EXPECT_EQ(app::SceneFileInContent((content / "scenes/test/fighters.json").string(), content),
            "scenes/test/fighters.json")
      << "a path from here into the content folder";
  EXPECT_EQ(app::SceneFileInContent("configs/shop.json", content), "") << "not a scene";
  // Begins with scenes/ but climbs out again, so a check of the beginning alone would let it pass.
  EXPECT_EQ(app::SceneFileInContent("scenes/../../CMakeLists.txt", content), "") << "outside the content";
  EXPECT_EQ(app::SceneFileInContent("scenes/missing.json", content), "");

  std::ostringstream out, err;
  app::Options o;
  o.headless = true;
  o.frames = 10;
  testing_support::TempContent data;
  o.dataDir = (data.root() / "saves").string();
  o.sceneFile = "scenes/gallery.json";
  EXPECT_EQ(app::Run(o, out, err), 0) << err.str();
  o.sceneFile = "configs/shop.json";
  // Refused like a bad argument, with 2 and not 1. The stream still holds whatever the first run
  // wrote, hence the search instead of a comparison.
  EXPECT_EQ(app::Run(o, out, err), 2);
  EXPECT_NE(err.str().find("--scene-file configs/shop.json is not a scene file"), std::string::npos) << err.str();
}

TEST(RunTest, HeadlessRunsFramesAndBrokenContentIsRefused) {
  std::ostringstream out, err;
  app::Options o;
  o.headless = true;
  o.frames = 20;
  o.content = testing_support::ShippedContentDir().string();
  testing_support::TempContent data;
  o.dataDir = (data.root() / "saves").string();
  EXPECT_EQ(app::Run(o, out, err), 0) << err.str();

  // Starts straight in the first level instead of at the front of the build list.
  o.scene = 1;
  EXPECT_EQ(app::Run(o, out, err), 0) << err.str();

  testing_support::TempContent broken;
  broken.Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  broken.Write("scenes/a.json", R"({"objects": [{"components": [{"type": "Mystery"}]}]})");
  o.content = broken.root().string();
  // Set back because the broken content has one scene only: index 1 would be out of its range, and
  // the run might be refused for that instead of for the component.
  o.scene = -1;
  std::ostringstream err2;
  EXPECT_EQ(app::Run(o, out, err2), 1);
  // The message names the file, then the place inside it as a JSON pointer: first object, first
  // component, its type.
  EXPECT_NE(err2.str().find("scenes/a.json: /objects/0/components/0/type: unknown component type \"Mystery\"\n"),
            std::string::npos)
      << err2.str();

  std::ostringstream lines;
  EXPECT_EQ(app::Validate(broken.root(), lines), 1);
  // An exact match, so the validator must print this line and nothing else.
  EXPECT_EQ(lines.str(), "scenes/a.json: /objects/0/components/0/type: unknown component type \"Mystery\"\n");

  o.content = testing_support::ShippedContentDir().string();
  // Far past the end of the build list; the content itself is good, so the 2 comes from the
  // option.
  o.scene = 99;
  std::ostringstream err3;
  EXPECT_EQ(app::Run(o, out, err3), 2);
}

}  // namespace

#include "engine/physics/physics.h"

namespace {

// The building stands in the physics world: a ray from the sky stops on the
// roof, one down through the open board stops on the ground, and a door's
// trigger volume is found by an overlap in front of it.
TEST(ShippedContentTest, TheLevelHasItsColliders) {
  app::RegisterGameTypes();
  engine::LogCapture log;
  Shipped shipped;
  ASSERT_GE(shipped.build.size(), 2u);
  ASSERT_GE(shipped.build.size(), 5u);
  engine::Engine e;
  e.SetBuildList(shipped.build);
  e.LoadSceneNow(4);  // three floors, a door at the bottom of its first section
  e.Frame(1.0f / 60);
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({3, 30, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.transform()->gameObject().name(), "Roof");
  EXPECT_NEAR(hit.point.y, 9.2f, 0.05f);
  // The same drop ten units nearer the camera's side, where no roof is in the way.
  ASSERT_TRUE(engine::Physics::Raycast({3, 30, -10}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.transform()->gameObject().name(), "Ground");
  // The sphere reaches from x = -0.7 to -0.1 and may touch other colliders as well, so one trigger
  // tagged Door among the results is enough.
  bool door = false;
  // Entrance volumes sit on "Ignore Raycast", out of the default query layers.
  for (engine::Collider* c : engine::Physics::OverlapSphere({-0.4f, 1.2f, 0}, 0.3f, ~0))
    door = door || (c->isTrigger() && c->gameObject().CompareTag("Door"));
  EXPECT_TRUE(door);
}

}  // namespace

TEST(CommandLineTest, SizeAndDebugAreRead) {
  auto p = Parse({"--size", "1080x1920", "--debug"});
  ASSERT_FALSE(p.code) << p.err;
  EXPECT_EQ(p.options.width, 1080);
  EXPECT_EQ(p.options.height, 1920);
  EXPECT_TRUE(p.options.debug);
  auto defaults = Parse({});
  EXPECT_EQ(defaults.options.width, 540);
  EXPECT_EQ(defaults.options.height, 960);
  EXPECT_FALSE(defaults.options.debug) << "players never get the designers' tools";
  // A missing half, a third number, a minus sign and a wrong separator are errors of form;
  // "10x1920" is well formed and refused for its width.
  for (const char* bad : {"1080", "1080x", "x1920", "10x1920", "1080x1920x3", "-540x960", "540*960"}) {
    auto b = Parse({"--size", bad});
    EXPECT_EQ(b.code, 2) << bad;
    // The message has to name the option, so that a user with a long command line can find the
    // mistake.
    EXPECT_NE(b.err.find("--size"), std::string::npos) << bad;
  }
}
