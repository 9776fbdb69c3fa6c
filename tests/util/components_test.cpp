// The library's small components over running frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/screen.h"
#include "engine/input/scripted_input.h"
#include "engine/render/render_system.h"
#include "support/scene_fixture.h"
#include "util/components.h"

using namespace engine;
using Project::Utils::CaptureScreenShot;
using Template::Effects::Shaders::RoundMesh;
using Template::Effects::Shaders::RoundMeshV2;
using Template::Scripts::Utils::BasicCameraController;
using Template::Scripts::Utils::FPSDisplay;

namespace {

// Runs small components through real engine frames and checks what they leave in materials,
// transforms and the render system. The tests build their scene in the callback given to Load and
// keep raw pointers to what was made there. They then call Frames, so the per-frame code has run
// before results are read. The pan test also feeds scripted input on a fixed screen size, shared
// state that is put back afterwards. The capture test ties a render system to one engine and
// checks that a second engine cannot reach it.
class UtilComponents : public testing_support::SceneTest {};

TEST_F(UtilComponents, RoundMeshesFeedTheirMaterialEveryFrame) {
  RoundMesh* round = nullptr;
  RoundMeshV2* round2 = nullptr;
  Transform* centre = nullptr;
  MeshRenderer* mesh = nullptr;
  MeshRenderer* mesh2 = nullptr;
  Load([&](Scene&) {
    GameObject* parent = GameObject::Create("World");
    // With the parent at x = 10 the centre's world position is (11, 2, 3), so reading (1, 2, 3)
    // from the material shows that the local position was written.
    parent->transform().position({10, 0, 0});
    GameObject* c = GameObject::Create("Centre");
    c->transform().SetParent(&parent->transform());
    c->transform().localPosition({1, 2, 3});
    centre = &c->transform();
    mesh = GameObject::Create("Road")->AddComponent<MeshRenderer>();
    round = mesh->gameObject().AddComponent<RoundMesh>();
    round->Center = centre;
    round->Material = mesh;
    round->Power = 0.5f;
    round->Direction = {0, -1, 0};
    mesh2 = GameObject::Create("Road2")->AddComponent<MeshRenderer>();
    round2 = mesh2->gameObject().AddComponent<RoundMeshV2>();
    round2->Center = centre;
    round2->Material = mesh2;
    round2->Power = 2;
    round2->Offset = 7;
  });
  Frames(1);
  EXPECT_EQ(mesh->material.GetVector("_Center"), glm::vec4(1, 2, 3, 0));  // local, not world
  EXPECT_EQ(mesh->material.GetVector("_Direction"), glm::vec4(0, -1, 0, 0));
  EXPECT_FLOAT_EQ(mesh->material.GetFloat("_Power"), 0.5f);
  EXPECT_EQ(mesh2->material.GetVector("_Center"), glm::vec4(1, 2, 3, 0));
  EXPECT_FLOAT_EQ(mesh2->material.GetFloat("_Power"), 2);
  EXPECT_FLOAT_EQ(mesh2->material.GetFloat("_Offset"), 7);
  EXPECT_FALSE(mesh2->material.HasVector("_Direction"));

  // Both a transform and a plain field change after the first frame; the new values arrive only if
  // the component writes them again instead of once at start.
  centre->localPosition({4, 5, 6});
  round->Power = 1;
  Frames(1);
  EXPECT_EQ(mesh->material.GetVector("_Center"), glm::vec4(4, 5, 6, 0));
  EXPECT_FLOAT_EQ(mesh->material.GetFloat("_Power"), 1);

  Destroy(&centre->gameObject());
  Frames(2);  // a centre gone leaves the material as it was
  EXPECT_EQ(mesh->material.GetVector("_Center"), glm::vec4(4, 5, 6, 0));
}

class CameraPan : public testing_support::SceneTest {
 protected:
  // Screen and Input are static, so the old size is saved before it is changed. A square screen
  // keeps a drag's direction the same in pixels and in screen fractions.
  void SetUp() override {
    w_ = Screen::width();
    h_ = Screen::height();
    Screen::SetSize(1000, 1000);
    script = std::make_shared<ScriptedInput>();
    Input::AddSource(script);
  }
  void TearDown() override {
    Input::RemoveSource(script);
    Input::Reset();
    Screen::SetSize(w_, h_);
  }
  std::shared_ptr<ScriptedInput> script;
  int w_ = 0, h_ = 0;
};

TEST_F(CameraPan, MovesAgainstTheDragOnTheGround) {
  BasicCameraController* pan = nullptr;
  Load([&](Scene&) {
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().position({0, 10, 0});
    // At 45 degrees the camera's up is about (0, 0.71, 0.71); a pan that followed it unflattened
    // would change y, which the height checks catch.
    cam->transform().eulerAngles({45, 0, 0});  // pitched down: its up leans forward
    pan = cam->AddComponent<BasicCameraController>();
    pan->Speed = 3;
  });
  Frames(1);
  Transform& t = pan->transform();
  // Right: the camera goes left along x only.
  script->Drag({100, 100}, {500, 100}, 4).Wait(2);
  // Four drag steps move the camera 4 * 3 / 60 = 0.2 in total; the remaining frames must add
  // nothing.
  Frames(8);
  EXPECT_NEAR(t.position().x, -4 * 3 * kFrame, 1e-4f);  // four moving frames, unit direction
  EXPECT_NEAR(t.position().y, 10, 1e-5f);
  EXPECT_NEAR(t.position().z, 0, 1e-5f);
  // Up: back along z, the height kept although up leans.
  script->Drag({500, 100}, {500, 600}, 2).Wait(2);
  // These steps cover 250 pixels each, against 100 before, yet each still moves 3 / 60 = 0.05, so
  // z ends at -0.1.
  Frames(6);
  EXPECT_NEAR(t.position().z, -2 * 3 * kFrame, 1e-4f);
  EXPECT_NEAR(t.position().y, 10, 1e-5f);
  // Held still: no drift.
  const Vector3 before = t.position();
  script->Press({500, 600}).Wait(5).Release({500, 600});
  Frames(8);
  EXPECT_EQ(t.position(), before);
}

TEST_F(UtilComponents, CaptureAsksTheRenderSystemOfItsEngine) {
  CaptureScreenShot* shot = nullptr;
  Load([&](Scene&) { shot = GameObject::Create("Shot")->AddComponent<CaptureScreenShot>(); });
  Frames(1);
  EXPECT_FALSE(shot->Capture("none.png"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "none.png"), 1);

  HeadlessRenderer headless;
  RenderSystem system(engine, headless);
  CaptureScreenShot::SetRenderSystem(engine, &system);
  // True only says that the request was taken. It stays pending until a frame runs, and the
  // outcome is then read from captureResult.
  EXPECT_TRUE(shot->Capture("shot.png"));
  EXPECT_TRUE(system.capturePending());
  Frames(1);
  // The headless renderer draws no pixels, so the system reports the failure.
  ASSERT_TRUE(system.captureResult().has_value());
  EXPECT_FALSE(*system.captureResult());
  {
    // Another engine's tool does not reach this engine's render system.
    Engine other;
    CaptureScreenShot* theirs = nullptr;
    other.SetBuildList({{"Other", [&](Scene&) { theirs = GameObject::Create("Shot")->AddComponent<CaptureScreenShot>(); }}});
    other.LoadSceneNow(0);
    EXPECT_FALSE(theirs->Capture("theirs.png"));
    EXPECT_FALSE(system.capturePending());
  }
  // The fixture's engine outlives the local render system, so the link is cut while the system
  // still exists.
  CaptureScreenShot::SetRenderSystem(engine, nullptr);
  EXPECT_FALSE(shot->Capture("gone.png"));
}

}  // namespace
