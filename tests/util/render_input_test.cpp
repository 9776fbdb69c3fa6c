// Material, renderer and pointer helpers.
#include <gtest/gtest.h>

#include <memory>

#include "engine/camera/camera.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/input/scripted_input.h"
#include "support/scene_fixture.h"
#include "util/input_extensions.h"
#include "util/render_extensions.h"

using namespace engine;
using namespace Template::Extensions;
using Template::Scripts::InputHelper::InputNormalized;

namespace {

// Checks helpers that switch a material's blend state, make random colours, set alpha, test a
// renderer against a camera's frustum and read the pointer. The visibility test moves one box
// about in front of a camera, and the pointer tests feed one scripted mouse move per frame before
// they read a helper. Random, Screen and Input are shared state: the colour test sets its own
// seed, and the pointer tests put back the screen size and input they change.
TEST(RenderModeTest, SwitchWritesTheBlendStateOfEachMode) {
  using Mode = ShaderExtensionMethods::BlendMode;
  struct Row {
    Mode mode;
    int src, dst, zwrite;
    bool test, blend, premultiply;
    int queue;
  };
  // Fade and Transparent both stop depth writes and use queue 3000, but differ in source factor
  // and keyword. Opaque comes last, so it has to clear the keyword that Transparent set and bring
  // the queue back to -1.
  const Row rows[] = {{Mode::Cutout, 1, 0, 1, true, false, false, 2450},
                      {Mode::Fade, 5, 10, 0, false, true, false, 3000},
                      {Mode::Transparent, 1, 10, 0, false, false, true, 3000},
                      {Mode::Opaque, 1, 0, 1, false, false, false, -1}};
  Material m;
  // Each row starts from the previous mode, so keywords left on would show.
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.mode));
    ShaderExtensionMethods::ChangeRenderMode(m, r.mode);
    EXPECT_FLOAT_EQ(m.GetFloat("_Mode", -1), static_cast<float>(r.mode));
    // The fallback of -1 appears nowhere in the source, destination and depth columns, so a
    // property that was never written fails the check.
    EXPECT_EQ(m.GetInt("_SrcBlend", -1), r.src);
    EXPECT_EQ(m.GetInt("_DstBlend", -1), r.dst);
    EXPECT_EQ(m.GetInt("_ZWrite", -1), r.zwrite);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), r.test);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), r.blend);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), r.premultiply);
    EXPECT_EQ(m.renderQueue, r.queue);
    EXPECT_EQ(m.renderMode(), r.mode);
  }
  ShaderExtensionMethods::ChangeRenderMode(m, Mode::Fade);
  // The whole material is compared, so an unknown mode that changed even one property would show.
  const Material before = m;
  ShaderExtensionMethods::ChangeRenderMode(m, static_cast<Mode>(7));
  EXPECT_EQ(m, before);
}

TEST(RandomColourTest, ChannelsClampedAndOpaque) {
  Random::InitState(11);
  bool sawFloor = false, sawTop = false;
  for (int i = 0; i < 200; ++i) {
    // The base colour has alpha 0, yet the result must be opaque.
    const Color c = ColorExtensionMethods::MakeRandomColor(Color(0, 0, 0, 0), 0.3f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c[k], 0.3f);
      EXPECT_LE(c[k], 1.0f);
      // Exact equality is meant here: a clamped channel takes the bound itself.
      sawFloor |= c[k] == 0.3f;
      sawTop |= c[k] == 1.0f;
    }
    EXPECT_EQ(c.a, 1);
  }
  EXPECT_TRUE(sawFloor && sawTop);  // both ends are reached by the clamp
}

class VisibilityTest : public testing_support::SceneTest {};

TEST_F(VisibilityTest, BoxAgainstTheFrustum) {
  Camera* cam = nullptr;
  MeshRenderer* box = nullptr;
  Load([&](Scene&) {
    cam = GameObject::Create("Camera")->AddComponent<Camera>();
    box = GameObject::Create("Box")->AddComponent<MeshRenderer>();
  });
  // Portrait screen, 60 degrees vertical: half width at 10 m is about 3.25.
  struct Case {
    Vector3 at;
    bool visible;
  };
  // Centres at 3.6 and 4.0 both lie outside the half width of 3.25, so only the box's own extent
  // can make the first one visible.
  for (const Case c : {Case{{0, 0, 10}, true},
                       {{0, 0, -10}, false},         // behind
                       {{3.6f, 0, 10}, true},        // centre outside, edge inside
                       {{4.0f, 0, 10}, false},       // just off the side
                       {{0, 0, 1001}, false},        // beyond the far plane
                       {{0, 0, 0.1f}, true}}) {      // straddles the near plane
    // No frame runs after the move, so the answer must come from the current transform.
    box->transform().position(c.at);
    EXPECT_EQ(RendererExtensionMethods::IsVisibleFrom(*box, *cam), c.visible) << c.at.x << "," << c.at.z;
  }
  // The place that was behind the camera is now in front, which shows that its rotation is taken
  // into account.
  cam->transform().rotation(EulerToQuaternion({0, 180, 0}));  // now looking along -z
  box->transform().position({0, 0, -10});
  EXPECT_TRUE(RendererExtensionMethods::IsVisibleFrom(*box, *cam));
}

TEST_F(VisibilityTest, SetAlphaKeepsTheColour) {
  Material m(glm::vec4(0.2f, 0.4f, 0.6f, 1));
  MaterialExtensionMethods::SetAlpha(m, 0.25f);
  EXPECT_EQ(m.color, glm::vec4(0.2f, 0.4f, 0.6f, 0.25f));
  // Alpha below zero is clamped to 0 and the other channels stay as they were.
  MaterialExtensionMethods::SetAlpha(m, -0.5f);
  EXPECT_EQ(m.color, glm::vec4(0.2f, 0.4f, 0.6f, 0));
  MeshRenderer* r = nullptr;
  Load([&](Scene&) { r = GameObject::Create("Quad")->AddComponent<MeshRenderer>(); });
  r->material.color = {1, 0, 0.5f, 1};
  RendererExtensionMethods::SetAlpha(*r, 0.5f);
  EXPECT_EQ(r->material.color, glm::vec4(1, 0, 0.5f, 0.5f));
}

class PointerTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([](Scene&) {});
    script = std::make_shared<ScriptedInput>();
    Input::AddSource(script);
  }
  void TearDown() override {
    Input::RemoveSource(script);
    Input::Reset();
  }
  // Queues one mouse move and runs the frame that delivers it, so the helpers must be read after
  // this call.
  void PointAt(glm::vec2 p) {
    script->Frame({InputEvent::MouseMove(p)});
    Frames(1);
  }
  std::shared_ptr<ScriptedInput> script;
};

TEST_F(PointerTest, DragDirectionSignsPerAxis) {
  PointAt({100, 200});
  struct Case {
    glm::vec2 click, dir;
  };
  // The direction runs from the click to the pointer at (100, 200), cut to a sign per axis. A
  // click at (150, 250) gives (-50, -50) and so (-1, -1), which is not of unit length; equal
  // coordinates give 0.
  for (const Case c : {Case{{50, 200}, {1, 0}},
                       {{150, 250}, {-1, -1}},
                       {{100, 150}, {0, 1}},
                       {{120, 100}, {-1, 1}},
                       {{100, 200}, {0, 0}}})
    EXPECT_EQ(InputExtensionMethods::GetDragDirection(c.click), c.dir) << c.click.x << "," << c.click.y;
}

TEST_F(PointerTest, NormalisedPointer) {
  // The fixture's tear-down does not restore the screen size, so the test saves it and sets it
  // back itself.
  const int w = Screen::width(), h = Screen::height();
  Screen::SetSize(500, 1000);
  PointAt({125, 750});
  // 125 / 500 = 0.25 and 750 / 1000 = 0.75. Width and height differ, so swapped divisors would
  // show, and both quotients are exact as floats.
  EXPECT_EQ(InputNormalized::GetMousePos(), glm::vec2(0.25f, 0.75f));
  Screen::SetSize(w, h);
}

}  // namespace
