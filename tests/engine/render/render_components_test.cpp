// Renderers and lights in the registry, cloning, camera choice, and the
// render system without a GL context.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

using testing_support::SceneTest;

class RenderComponents : public SceneTest {
 protected:
  // A missing registry and an empty one both count as 0 here, so the tests that care whether the
  // registry exists assert on Find() themselves.
  std::size_t RendererCount() {
    const RenderRegistry* r = RenderRegistry::Find(engine);
    return r ? r->renderers.size() : 0;
  }
};

TEST_F(RenderComponents, RendererIsListedExactlyWhileItTakesPart) {
  GameObject* go = nullptr;
  GameObject* parent = nullptr;
  MeshRenderer* mr = nullptr;
  Load([&](Scene& s) {
    parent = s.CreateGameObject("parent");
    go = s.CreateGameObject("box");
    go->transform().SetParent(&parent->transform());
    mr = go->AddComponent<MeshRenderer>();
  });
  Frames(1);
  EXPECT_EQ(RendererCount(), 1u);
  // No frame runs between the toggles and the counts below, so enabling or disabling has to change
  // the registry at once, not at the next frame.
  mr->enabled(false);
  EXPECT_EQ(RendererCount(), 0u);
  mr->enabled(true);
  // The renderer and its own object stay enabled here. Switching off the parent alone must still
  // remove the box, so the listing follows activity through the whole hierarchy.
  parent->SetActive(false);
  EXPECT_EQ(RendererCount(), 0u);
  parent->SetActive(true);
  EXPECT_EQ(RendererCount(), 1u);
  // Destruction is given a frame to take effect before the count is read, unlike the toggles
  // above.
  Destroy(go);
  Frames(1);
  EXPECT_EQ(RendererCount(), 0u);
}

TEST_F(RenderComponents, SceneReloadLeavesNoRendererOrLightBehind) {
  Load([&](Scene& s) {
    for (int i = 0; i < 3; ++i) s.CreateGameObject("box")->AddComponent<MeshRenderer>();
    s.CreateGameObject("sun")->AddComponent<Light>();
  });
  Frames(1);
  // The fatal assertion guards the dereferences that follow, because Find() may return null.
  ASSERT_NE(RenderRegistry::Find(engine), nullptr);
  EXPECT_EQ(RenderRegistry::Find(engine)->lights.size(), 1u);
  // The replacement scene creates nothing, so anything still listed after the load must come from
  // the old scene. The registry itself is expected to outlive the scene change.
  engine.SetBuildList({{"Empty", [](Scene&) {}}});
  engine.LoadSceneNow(0);
  ASSERT_NE(RenderRegistry::Find(engine), nullptr);
  EXPECT_TRUE(RenderRegistry::Find(engine)->renderers.empty());
  EXPECT_TRUE(RenderRegistry::Find(engine)->lights.empty());
}

TEST_F(RenderComponents, ASecondEngineSeesNoneOfTheFirstsRenderersOrLights) {
  MeshRenderer* ours = nullptr;
  Load([&](Scene& s) { ours = s.CreateGameObject("box")->AddComponent<MeshRenderer>(); });
  {
    Engine other;  // current while it lives
    other.SetBuildList({{"Yard", [](Scene& s) {
                           s.CreateGameObject("box")->AddComponent<MeshRenderer>();
                           s.CreateGameObject("box")->AddComponent<MeshRenderer>();
                           s.CreateGameObject("sun")->AddComponent<Light>();
                         }}});
    other.LoadSceneNow(0);
    other.Frame(1.0f / 60);
    ASSERT_NE(RenderRegistry::Find(other), nullptr);
    EXPECT_EQ(RenderRegistry::Find(other)->renderers.size(), 2u);
    // Comparing pointers as well as sizes catches a registry that has the right count but holds
    // the first engine's renderer.
    for (const MeshRenderer* r : RenderRegistry::Find(other)->renderers) EXPECT_NE(r, ours);
    // RendererCount() asks the fixture's engine by reference, so the answer must stay 1 even while
    // the other engine is the current one.
    EXPECT_EQ(RendererCount(), 1u);
    EXPECT_TRUE(RenderRegistry::Find(engine)->lights.empty());
  }
  // The other engine's scene went with it; ours is as it was.
  ASSERT_EQ(RendererCount(), 1u);
  // The fatal size check just before makes index 0 valid.
  EXPECT_EQ(RenderRegistry::Find(engine)->renderers[0], ours);
}

TEST_F(RenderComponents, CloneCopiesShapeMaterialAndShadowFlags) {
  // The scene starts empty, so the count of 1 after Instantiate can come from the clone alone.
  Load([&](Scene&) {});
  GameObject* tmpl = engine.assets().CreateGameObject("door");
  auto* mr = tmpl->AddComponent<MeshRenderer>();
  mr->primitive = PrimitiveType::Capsule;
  mr->material.color = {0.2f, 0.4f, 0.6f, 0.5f};
  // The mode change and the float property put state into the material beyond its colour, so the
  // equality check on the clone covers those too.
  mr->material.ChangeRenderMode(BlendMode::Fade);
  mr->material.SetFloat("_Power", 3);
  mr->castShadows = false;
  auto* light = tmpl->AddComponent<Light>();
  light->intensity = 0.4f;
  light->shadows = LightShadows::Hard;
  // The template's components are enabled, yet they stay out of the registry because the object
  // belongs to the engine's assets rather than to a scene.
  EXPECT_EQ(RendererCount(), 0u);  // templates never take part

  GameObject* clone = Instantiate(tmpl);
  auto* c = clone->GetComponent<MeshRenderer>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->primitive, PrimitiveType::Capsule);
  EXPECT_EQ(c->material, mr->material);
  EXPECT_FALSE(c->castShadows);
  EXPECT_EQ(clone->GetComponent<Light>()->intensity, 0.4f);
  EXPECT_EQ(clone->GetComponent<Light>()->shadows, LightShadows::Hard);
  EXPECT_EQ(RendererCount(), 1u);
  // The clone's material is its own.
  c->material.color.r = 1;
  // Writing 1 to the clone's red channel must leave the template's 0.2 alone, which would fail if
  // the two shared one material.
  EXPECT_EQ(mr->material.color.r, 0.2f);
}

TEST_F(RenderComponents, MainLightIsTheBrightestDirectionalOne) {
  Light *dim = nullptr, *bright = nullptr, *point = nullptr;
  Load([&](Scene& s) {
    // Neither dim nor bright sets a type, so this test also relies on a new Light being
    // directional.
    dim = s.CreateGameObject("dim")->AddComponent<Light>();
    dim->intensity = 0.5f;
    point = s.CreateGameObject("point")->AddComponent<Light>();
    point->type = LightType::Point;
    // At intensity 5 the point light beats both others, so a choice by intensity alone would
    // return it instead of bright at 1.2.
    point->intensity = 5;
    bright = s.CreateGameObject("bright")->AddComponent<Light>();
    bright->intensity = 1.2f;
  });
  EXPECT_EQ(MainLight(RenderRegistry::Find(engine)), bright);
  // With bright disabled the answer falls to dim at 0.5, still ahead of the stronger point light.
  bright->enabled(false);
  EXPECT_EQ(MainLight(RenderRegistry::Find(engine)), dim);
  // A null registry yields no light, so callers can hand over the result of Find() without
  // checking it first.
  EXPECT_EQ(MainLight(nullptr), nullptr);
}

TEST_F(RenderComponents, MainCameraPrefersTheTaggedEnabledCamera) {
  Camera *first = nullptr, *tagged = nullptr;
  Load([&](Scene& s) {
    // The untagged camera is created first, so picking by creation order would give the wrong one.
    first = s.CreateGameObject("first")->AddComponent<Camera>();
    GameObject* main = s.CreateGameObject("main");
    main->tag("MainCamera");
    tagged = main->AddComponent<Camera>();
  });
  EXPECT_EQ(FindMainCamera(engine), tagged);
  // Without an enabled tagged camera the search falls back to another enabled camera.
  tagged->enabled(false);
  EXPECT_EQ(FindMainCamera(engine), first);
  // This switches off the object rather than the component. Either one takes a camera out of the
  // choice, and with none left the result is null.
  first->gameObject().SetActive(false);
  EXPECT_EQ(FindMainCamera(engine), nullptr);
}

TEST_F(RenderComponents, HeadlessRunDrawsEveryFrameButCannotCapture) {
  Load([&](Scene& s) { s.CreateGameObject("box")->AddComponent<MeshRenderer>(); });
  HeadlessRenderer headless;
  // The system hooks itself into the engine's frame on construction, so Frames() alone drives the
  // renderer. It is declared after headless and therefore destroyed before it.
  RenderSystem system(engine, headless);
  const auto path = std::filesystem::path(testing::TempDir()) / "headless.png";
  // A file left by an earlier run would make the final existence check fail for the wrong reason.
  std::filesystem::remove(path);
  int calls = 0;
  // Starts as true so that the false seen later must have come from the callback.
  bool reported = true;
  system.CaptureFrame(path.string(), 2, [&](bool ok) {
    ++calls;
    reported = ok;
  });
  // The capture was requested with a count of 2, so it is still waiting after one frame and
  // settled once three have run.
  Frames(1);
  EXPECT_TRUE(system.capturePending());
  Frames(2);
  EXPECT_EQ(headless.framesRendered(), 3);
  EXPECT_FALSE(system.capturePending());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(reported);
  EXPECT_EQ(system.captureResult(), false);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Three frames were drawn but the error is logged once, for the capture rather than for each
  // frame.
  EXPECT_EQ(log.Count(LogLevel::Error, "draws no pixels"), 1);
}

TEST_F(RenderComponents, RenderSystemLeavesTheFrameWhenDestroyed) {
  Load([&](Scene&) {});
  HeadlessRenderer headless;
  {
    // The inner scope ends the system while the engine and the renderer live on. The two later
    // frames must not reach the renderer, so its count stays at 2.
    RenderSystem system(engine, headless);
    Frames(2);
  }
  Frames(2);
  EXPECT_EQ(headless.framesRendered(), 2);
}

TEST(WritePng, ReportsAFileThatCannotBeWritten) {
  LogCapture log;
  FrameImage img;
  img.width = 2;
  img.height = 1;
  // Two RGBA pixels in one row, red and then green: 2 x 1 x 4 = 8 bytes.
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_FALSE(WritePng("/nonexistent-dir/x/shot.png", img));
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot write"), 1);
  EXPECT_FALSE(WritePng((std::filesystem::path(testing::TempDir()) / "empty.png").string(), FrameImage{}));
  {
    // A full disk: writes past 16 bytes fail. Nothing is left, not even an empty file.
    const auto full = std::filesystem::path(testing::TempDir()) / "full";
    // Clears leftovers so that the emptiness check judges this write alone.
    std::filesystem::remove_all(full);
    std::filesystem::create_directories(full);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that WritePng can report.
    const auto old = ::signal(SIGXFSZ, SIG_IGN);
    rlimit keep{};
    ::getrlimit(RLIMIT_FSIZE, &keep);
    // Copying the current limits and lowering just the soft one keeps the hard limit, so the
    // process may raise the soft limit again afterwards.
    rlimit small = keep;
    // The PNG signature takes 8 bytes and the header chunk 25, so 16 bytes cannot hold even the 33
    // that start the file.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked after the limit and the signal handler are restored, because
    // the limit holds for the whole process and would also cut off test output sent to a file.
    const bool written = WritePng((full / "shot.png").string(), img);
    ::setrlimit(RLIMIT_FSIZE, &keep);
    ::signal(SIGXFSZ, old);
    EXPECT_FALSE(written);
    EXPECT_TRUE(std::filesystem::is_empty(full));
    std::filesystem::remove_all(full);
  }

  const auto path = (std::filesystem::path(testing::TempDir()) / "two.png").string();
  ASSERT_TRUE(WritePng(path, img));
  FrameImage back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 2);
  // Two different pixels show that both the channel order and the left-to-right order survive the
  // round trip.
  EXPECT_EQ(back.Pixel(0, 0), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(back.Pixel(1, 0), glm::ivec4(0, 255, 0, 255));
}

}  // namespace
}  // namespace engine
