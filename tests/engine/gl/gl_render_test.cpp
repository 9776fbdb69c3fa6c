// Draws small scenes through the window's OpenGL context without any
// display (SDL's offscreen driver) and checks pixels of the result.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/gl/window.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

// The picture size the shared renderer is set to before each test. At() projects with these
// values, so it finds the right pixel only while the renderer still has this size.
constexpr int kW = 270, kH = 480;
const glm::vec3 kGround(0.55f, 0.62f, 0.45f);
const glm::vec3 kRed(0.85f, 0.2f, 0.2f), kGreen(0.2f, 0.7f, 0.3f), kBlue(0.2f, 0.35f, 0.85f);
const glm::vec3 kLightEuler(50, 60, 0);
constexpr float kIntensity = 0.8f;

// Callers must check for a null window, and error may itself be null. The driver variable has to
// be set before SDL's video starts, because SDL reads it at that moment, and the static below
// starts video on the first call only.
std::unique_ptr<Window> OpenWindow(std::string* error, WindowOptions options = {}) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Video stays up for the whole program, so SDL never unloads the
  // libraries it opened (the leak checker trips over unloaded ones).
  static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  (void)videoUp;
  // Overrides whatever the caller put in options, so a window opened here is hidden.
  options.visible = false;
  return Window::Create(options, error);
}

// The window and the renderer are static and shared by the whole suite, while the scene is built
// per test. SetUp restores the render settings, the shadow quality and the picture size, but not
// the renderer's passes, so a test that adds a pass has to remove it again.
class GLRender : public testing_support::SceneTest {
 protected:
  // A failure here is kept as text in skip_ and leaves renderer_ null, which SetUp turns into a
  // skip of each test. If only the renderer fails, window_ stays set and is still released at the
  // end of the suite.
  static void SetUpTestSuite() {
    std::string error;
    window_ = OpenWindow(&error).release();
    if (!window_) {
      skip_ = "no OpenGL context: " + error;
      return;
    }
    auto r = GLRenderer::Create(kW, kH, &error);
    if (!r) {
      skip_ = "no usable OpenGL 3.3 context: " + error;
      return;
    }
    renderer_ = r.release();
  }
  // The renderer goes first, while the window whose context it draws with still exists. Deleting
  // null does nothing, so a set-up that stopped halfway needs no special case.
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  // The check for a renderer comes before anything uses it. GoogleTest calls TearDown after a skip
  // as well, and savedQuality_ then still holds its initial value.
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << skip_;
    RenderSettings::Reset();
    savedQuality_ = QualitySettings::shadows();
    QualitySettings::shadows(ShadowQuality::All);
    renderer_->Resize(kW, kH);
  }
  void TearDown() override { QualitySettings::shadows(savedQuality_); }

  // Objects are placed by their centre. The alpha is fixed at 1, so a see-through object needs its
  // material replaced afterwards through the returned component.
  static MeshRenderer* Add(Scene& s, const char* name, PrimitiveType t, glm::vec3 pos, glm::vec3 scale,
                           glm::vec3 color) {
    GameObject* go = s.CreateGameObject(name);
    go->transform().position(pos);
    go->transform().localScale(scale);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = t;
    mr->material.color = glm::vec4(color, 1);
    return mr;
  }

  // Ground, three boxes, a sun and a camera above and behind, looking down.
  void BuildYard(Scene& s) {
    // The ground is centred at y -0.1 and is 0.2 thick, so its top lies at y 0. The unit boxes are
    // centred at y 0.5 and therefore span y 0 to 1, the heights the pixel checks use.
    Add(s, "Ground", PrimitiveType::Cube, {0, -0.1f, 0}, {20, 0.2f, 20}, kGround);
    Add(s, "Red", PrimitiveType::Cube, {-2, 0.5f, 0}, {1, 1, 1}, kRed);
    Add(s, "Green", PrimitiveType::Cube, {0, 0.5f, 2}, {1, 1, 1}, kGreen);
    // A negative scale on one axis reverses the winding of the triangles, so back-face culling
    // that ignored it would drop the faces that should be seen.
    Add(s, "Blue", PrimitiveType::Cube, {2, 0.5f, 0}, {-1, 1, 1}, kBlue);  // mirrored: same box
    GameObject* sun = s.CreateGameObject("Sun");
    sun->transform().eulerAngles(kLightEuler);
    light = sun->AddComponent<Light>();
    light->color = {1, 1, 1, 1};
    light->intensity = kIntensity;
    light->shadows = LightShadows::Soft;
    GameObject* cam = s.CreateGameObject("Camera");
    cam->tag("MainCamera");
    cam->transform().position({0, 6, -10});
    cam->transform().eulerAngles({25, 0, 0});
    camera = cam->AddComponent<Camera>();
  }

  // A failed read is recorded as a test failure, yet the image is still returned, since a function
  // that returns a value cannot use the ASSERT macros.
  FrameImage Render() {
    renderer_->RenderFrame(engine);
    FrameImage img;
    EXPECT_TRUE(renderer_->ReadPixels(img));
    return img;
  }

  // The pixel where a world point appears, read from the top-left origin.
  glm::ivec4 At(const FrameImage& img, glm::vec3 world) {
    // The camera's pose is read now, not when the image was drawn. A test that moves the camera
    // has to render again before it looks up points in the picture.
    const CameraMatrices m = CameraMatricesFor(*camera, static_cast<float>(kW) / kH);
    const glm::vec3 s = WorldToScreenPoint(m, world, kW, kH);
    // The screen point counts y from the bottom and the image counts rows from the top: a point at
    // y 0.5 is in row 479 and one at y 479.5 in row 0. The point must be in view, as nothing here
    // clamps it.
    return img.Pixel(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
  }

  glm::vec3 Travel() const { return light->transform().forward(); }
  // Expected colours come from ShadeColor with the light's present direction, colour and
  // intensity, so they follow a test that changes the light. A shadow of 1 means fully lit and 0
  // fully shadowed.
  glm::vec3 Lit(glm::vec3 albedo, glm::vec3 normal, float shadow = 1) const {
    return ShadeColor(albedo, normal, Travel(), glm::vec3(light->color) * light->intensity, shadow);
  }
  // A ground point inside the shadow of the green box's top face.
  glm::vec3 ShadowSpot() const {
    // The centre of the green box's top face as BuildYard places it. It does not follow the box
    // when a test moves it.
    const glm::vec3 top(0, 1, 2);
    // Follows the light from the top face down one unit to the ground, so the light must point
    // downwards. For the angles (50, 60, 0) Travel() is about (0.56, -0.77, 0.32), which lands
    // near (0.73, 0, 2.42). The extra 0.2 in x gives 0.93, farther from the box's side at x 0.5
    // yet still 0.3 inside the shadow's edge, so soft and hard shadows agree there.
    return top + Travel() * (1.0f / -Travel().y) + glm::vec3(0.2f, 0, 0);
  }

  // One step of 255 is allowed per channel for rounding: 0.85 becomes 216.75, then 217, and 216 to
  // 218 pass. Alpha is not compared, and want has to lie in 0 to 1 already because it is not
  // clamped.
  static void ExpectColor(glm::ivec4 px, glm::vec3 want, const char* what) {
    const glm::ivec3 w = glm::ivec3(glm::round(want * 255.0f));
    EXPECT_NEAR(px.r, w.r, 1) << what;
    EXPECT_NEAR(px.g, w.g, 1) << what;
    EXPECT_NEAR(px.b, w.b, 1) << what;
  }

  // Set by BuildYard and owned by the scene, so both are usable only after a test has loaded the
  // yard.
  Light* light = nullptr;
  Camera* camera = nullptr;
  static inline Window* window_ = nullptr;
  static inline GLRenderer* renderer_ = nullptr;
  static inline std::string skip_;
  ShadowQuality savedQuality_ = ShadowQuality::All;
};

TEST_F(GLRender, YardShowsSkyLitBoxesAndSoftShadows) {
  Load([&](Scene& s) { BuildYard(s); });
  const FrameImage img = Render();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  ExpectColor(img.Pixel(kW / 2, 2), RenderSettings::skyColor, "sky at the top");
  ExpectColor(At(img, {-2, 1, 0}), Lit(kRed, {0, 1, 0}), "red top face");
  // The camera stands at z -10, so the faces turned towards it have the normal (0, 0, -1).
  ExpectColor(At(img, {-2, 0.5f, -0.5f}), Lit(kRed, {0, 0, -1}), "red front face");
  ExpectColor(At(img, {2, 1, 0}), Lit(kBlue, {0, 1, 0}), "blue top face");
  ExpectColor(At(img, {0, 1, 2}), Lit(kGreen, {0, 1, 0}), "green top face");
  // The light travels towards +x and +z, so the boxes' shadows fall away from this point and it
  // stays lit.
  ExpectColor(At(img, {-1, 0, -4}), Lit(kGround, {0, 1, 0}), "lit ground");
  ExpectColor(At(img, ShadowSpot()), Lit(kGround, {0, 1, 0}, 0), "ground in the green box's shadow");

  const auto path = std::filesystem::path(testing::TempDir()) / "render_yard.png";
  EXPECT_TRUE(WritePng(path.string(), img));
}

TEST_F(GLRender, ShadowsFollowQualityAndTheLight) {
  struct Case {
    const char* name;
    ShadowQuality quality;
    LightShadows lightShadows;
    float strength;
    float expectedShadow;  // 1: lit, 0: full shadow
  };
  // The expected factor is 1 where no shadow is cast and otherwise 1 minus the strength, as in the
  // last case: 1 - 0.5 = 0.5. Hard-only quality with a soft light must still give a full shadow,
  // not none.
  const Case cases[] = {
      {"soft", ShadowQuality::All, LightShadows::Soft, 1, 0},
      {"hard", ShadowQuality::All, LightShadows::Hard, 1, 0},
      {"quality hard only", ShadowQuality::HardOnly, LightShadows::Soft, 1, 0},
      {"quality off", ShadowQuality::Disable, LightShadows::Soft, 1, 1},
      {"light casts none", ShadowQuality::All, LightShadows::None, 1, 1},
      {"half strength", ShadowQuality::All, LightShadows::Soft, 0.5f, 0.5f},
  };
  Load([&](Scene& s) { BuildYard(s); });
  // Each case writes all three settings, so none carries over from the case before. The scene is
  // not reloaded, so a renderer that missed a changed setting would show the previous shadow.
  for (const auto& c : cases) {
    QualitySettings::shadows(c.quality);
    light->shadows = c.lightShadows;
    light->shadowStrength = c.strength;
    const FrameImage img = Render();
    ExpectColor(At(img, ShadowSpot()), Lit(kGround, {0, 1, 0}, c.expectedShadow), c.name);
    // Open ground has to stay lit in every case, which tells a missing or weaker shadow from a
    // change in the overall light.
    ExpectColor(At(img, {-1, 0, -4}), Lit(kGround, {0, 1, 0}), c.name);
  }
}

TEST_F(GLRender, BlendModesMixWithWhatIsBehind) {
  struct Case {
    const char* name;
    BlendMode mode;
    float alpha;
    float coverage;  // how much of the surface shows over the sky
  };
  // The alphas 0.3 and 0.7 lie on either side of the material's default cutoff. For the blended
  // modes, alpha 0.4 gives 0.4 of the lit surface plus 0.6 of the sky.
  const Case cases[] = {
      {"opaque ignores alpha", BlendMode::Opaque, 0.3f, 1},
      {"cut-out below the cutoff is gone", BlendMode::Cutout, 0.3f, 0},
      {"cut-out above the cutoff is whole", BlendMode::Cutout, 0.7f, 1},
      {"fade", BlendMode::Fade, 0.4f, 0.4f},
      {"transparent", BlendMode::Transparent, 0.4f, 0.4f},
  };
  const glm::vec3 white(1, 1, 1);
  MeshRenderer* pane = nullptr;
  Load([&](Scene& s) {
    BuildYard(s);
    // The pane must have sky behind it. The view line from the camera at (0, 6, -10) through (0,
    // 5, 4) drops 1 unit in 14, so it is still at y 4.57 above the ground's far edge at z 10.
    pane = Add(s, "Pane", PrimitiveType::Quad, {0, 5, 4}, {3, 1, 1}, white);
  });
  for (const auto& c : cases) {
    // A new material clears what the previous mode set. The mode is chosen after that, because the
    // assignment would otherwise undo it.
    pane->material = Material(glm::vec4(white, c.alpha));
    pane->material.ChangeRenderMode(c.mode);
    const FrameImage img = Render();
    const glm::vec3 want = glm::mix(RenderSettings::skyColor, Lit(white, {0, 0, -1}), c.coverage);
    ExpectColor(At(img, {0, 5, 4}), want, c.name);
  }
}

TEST_F(GLRender, ExtraPassesDrawAfterTheSceneInOrder) {
  Load([&](Scene& s) { BuildYard(s); });
  std::vector<std::string> order;
  // The passes are added in the order 10, 0, 5, so the recorded order shows that they run by that
  // number and not by when they were added.
  const int late = renderer_->AddPass({"overlay", 10, [&](const FrameContext& ctx) {
                                         order.push_back("overlay");
                                         EXPECT_EQ(ctx.camera, camera);
                                         EXPECT_EQ(ctx.width, kW);
                                         glEnable(GL_SCISSOR_TEST);
                                         glScissor(0, 0, 8, 8);
                                         glClearColor(1, 0, 1, 1);
                                         glClear(GL_COLOR_BUFFER_BIT);
                                         // Left on: the next frame must not be clipped by it.
                                       }});
  const int early = renderer_->AddPass({"effects", 0, [&](const FrameContext&) { order.push_back("effects"); }});
  // Runs between the two others and throws. The renderer has to log the error once and still run
  // the overlay after it.
  const int broken = renderer_->AddPass({"broken", 5, [&](const FrameContext&) { throw std::runtime_error("boom"); }});
  const FrameImage img = Render();
  // The passes hold references to this test's locals and the renderer outlives the test, so they
  // are removed before it returns.
  renderer_->RemovePass(late);
  renderer_->RemovePass(early);
  renderer_->RemovePass(broken);
  EXPECT_EQ(order, (std::vector<std::string>{"effects", "overlay"}));
  // Image row kH - 3 is row 477, which is row 2 counted from the bottom and so inside the 8 by 8
  // square that the overlay cleared.
  EXPECT_EQ(img.Pixel(2, kH - 3), glm::ivec4(255, 0, 255, 255));  // bottom-left corner
  EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1);
  EXPECT_EQ(renderer_->passCount(), 0u);
  const FrameImage next = Render();
  ExpectColor(next.Pixel(2, kH - 3), Lit(kGround, {0, 1, 0}), "corner after the pass is gone");
  ExpectColor(next.Pixel(kW / 2, 2), RenderSettings::skyColor, "sky after the pass is gone");
}

// A frame whose scene matches the last one reuses its picture: any change of
// what the scene pass reads must still show on the next frame.
TEST_F(GLRender, UnchangedScenesAreReusedAndAnyChangeShows) {
  MeshRenderer* red = nullptr;
  GameObject* green = nullptr;
  Load([&](Scene& s) {
    BuildYard(s);
    red = s.FindByName("Red")->GetComponent<MeshRenderer>();
    green = s.FindByName("Green");
  });
  const glm::vec3 shadowSpot = ShadowSpot();
  const FrameImage first = Render();
  EXPECT_EQ(Render().rgba, first.rgba);

  // The colour is written straight into the material, so the renderer has to notice the new value
  // itself to avoid showing the old picture.
  red->material.color = glm::vec4(kBlue, 1);  // no object moves
  ExpectColor(At(Render(), {-2, 1, 0}), Lit(kBlue, {0, 1, 0}), "recoloured top face");
  green->transform().position({6, 0.5f, 6});  // its shadow leaves the spot
  ExpectColor(At(Render(), shadowSpot), Lit(kGround, {0, 1, 0}), "ground where the shadow was");
  // Lit() reads the light's intensity when called, so the expected ground colour below drops with
  // it to 0.4.
  light->intensity = kIntensity * 0.5f;
  const FrameImage dimmer = Render();
  ExpectColor(At(dimmer, {-1, 0, -4}), Lit(kGround, {0, 1, 0}), "ground under the dimmer sun");
  EXPECT_EQ(Render().rgba, dimmer.rgba);
}

// A kept picture draws again only what a change can reach (the moved box, its
// old and new shadow, the smoothing around them): after each change it must
// be exactly what a renderer that keeps nothing draws, but for a light's box
// kept over a small move of the camera.
TEST_F(GLRender, KeptPicturesMatchAFreshDrawAfterEveryChange) {
  GameObject *red = nullptr, *green = nullptr, *blue = nullptr;
  MeshRenderer* pane = nullptr;
  Load([&](Scene& s) {
    BuildYard(s);
    red = s.FindByName("Red");
    green = s.FindByName("Green");
    blue = s.FindByName("Blue");
    pane = Add(s, "Pane", PrimitiveType::Quad, {0, 1, -1}, {2, 1, 1}, kRed);
    pane->material = Material(glm::vec4(kRed, 0.5f));
    pane->material.ChangeRenderMode(BlendMode::Transparent);
  });
  // The steps build on one another: each starts from the scene the earlier ones left, so moving or
  // removing one changes what the later ones test.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool whole = false;  // drawn whole: what every pixel reads changed
    bool exact = true;   // else the light's box was kept: shadows may lie a texel off
  };
  const Step steps[] = {
      {"first frame", [] {}, true},
      {"a box moves a little: its shadow moves on the ground", [&] { green->transform().position({0.3f, 0.5f, 2}); }},
      {"a box lifts: its shadow leaves it and falls on another",
       [&] { green->transform().position({-1.2f, 2.5f, 1.2f}); }},
      {"a box turns", [&] { red->transform().eulerAngles({0, 30, 0}); }},
      {"a colour changes", [&] { blue->GetComponent<MeshRenderer>()->material.color = glm::vec4(kGreen, 1); }},
      {"a box stops casting", [&] { red->GetComponent<MeshRenderer>()->castShadows = false; }},
      {"a glass pane slides over a box", [&] { pane->transform().position({-1.5f, 1, -1}); }},
      {"a box goes", [&] { blue->SetActive(false); }},
      {"a box comes", [&] { Add(engine.activeScene(), "New", PrimitiveType::Sphere, {1, 0.5f, -1}, {1, 1, 1}, kBlue); }},
      {"a box moves in front of another", [&] { green->transform().position({-2, 0.5f, -1.2f}); }},
      {"nothing changes", [] {}},
      {"the camera moves a little: the shadows' box stays", [&] { camera->transform().position({0.2f, 6, -10}); }, true,
       false},
      {"the camera moves far", [&] { camera->transform().position({3, 7, -12}); }, true},
      {"the light turns", [&] { light->transform().eulerAngles({55, 62, 0}); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    // The counter runs on over the renderer's whole life, so it is read just before the frame and
    // only the difference counts: 1 for a whole redraw, 0 for a partial one or none.
    const long long whole = renderer_->wholeFrames();
    const FrameImage kept = Render();
    EXPECT_EQ(renderer_->wholeFrames() - whole, step.whole ? 1 : 0) << step.what;
    std::string error;
    // A new renderer has no earlier picture to reuse, so its frame is the reference. It draws in
    // the same OpenGL context, so the shared renderer's next frame also has to cope with the state
    // this one leaves.
    auto fresh = GLRenderer::Create(kW, kH, &error);
    ASSERT_TRUE(fresh) << error;
    fresh->RenderFrame(engine);
    FrameImage want;
    ASSERT_TRUE(fresh->ReadPixels(want));
    ASSERT_EQ(kept.rgba.size(), want.rgba.size());
    int differ = 0, firstX = -1, firstY = -1, most = 0;
    // Four bytes make a pixel, and alpha is left out of the comparison. The sizes were asserted
    // equal above, so one index serves both images.
    for (std::size_t i = 0; i < kept.rgba.size(); i += 4)
      if (kept.rgba[i] != want.rgba[i] || kept.rgba[i + 1] != want.rgba[i + 1] || kept.rgba[i + 2] != want.rgba[i + 2]) {
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(kept.rgba[i + c] - want.rgba[i + c]));
        // i / 4 is the pixel's number in row order. Byte 3260 is pixel 815, which at 270 pixels a
        // row is x 5 in row 3.
        if (differ++ == 0) firstX = static_cast<int>(i / 4 % kW), firstY = static_cast<int>(i / 4 / kW);
      }
    if (step.exact) {
      EXPECT_EQ(differ, 0) << step.what << ": first at " << firstX << "," << firstY << " from the top left";
    } else {
      // Fewer than 1296 of the 129600 pixels may differ, each channel by at most 32, which leaves
      // room for shadow edges but not for a missing shadow or object.
      EXPECT_LT(differ, kW * kH / 100) << step.what;
      EXPECT_LE(most, 32) << step.what << ": first at " << firstX << "," << firstY << " from the top left";
    }
  }
}

// A frame where neither the scene nor a pass changed draws nothing, not even
// into the window; the window can still be given the last picture again.
TEST_F(GLRender, UnchangedFramesDrawNothingAndCanBeShownAgain) {
  GameObject* green = nullptr;
  Load([&](Scene& s) {
    BuildYard(s);
    green = s.FindByName("Green");
  });
  glm::vec4 corner(1, 0, 1, 1);
  bool passChanged = true;
  // Reads corner by reference each time it runs, so a step can change what the pass draws without
  // adding it again.
  auto corneredPass = [&](const FrameContext&) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 8);
    glClearColor(corner.r, corner.g, corner.b, corner.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  };
  // The last callback tells the renderer whether the pass would draw something new. It returns
  // passChanged, which keeps its value from step to step until one sets it.
  const int pass = renderer_->AddPass({"corner", 10, corneredPass, [&](const FrameContext&) { return passChanged; }});
  int plain = 0;
  // The window's framebuffer: marked before each frame, read after it.
  auto windowPixel = [](int x, int y) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glm::u8vec4 px;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    return glm::ivec4(px);
  };
  // Paints the window blue, so blue still there after a frame proves that nothing was drawn into
  // it. The scissor test is switched off because it would limit the clear to a part of the window.
  auto markWindow = [] {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool changed;
    // A single -1 fills all four components and means that the corner is not checked in this step.
    glm::ivec4 corner{-1};  // the pass's corner, when it shows
  };
  const glm::ivec4 magenta(255, 0, 255, 255), cyan(0, 255, 255, 255);
  // The order matters, since passes, flags and positions carry over. A pass without a change
  // callback has to count as changed in each frame, and removing a pass or resizing counts as a
  // change too.
  const Step steps[] = {
      {"first frame", [] {}, true, magenta},
      {"nothing changes", [&] { passChanged = false; }, false},
      {"still nothing", [] {}, false},
      {"a pass draws something else", [&] { corner = {0, 1, 1, 1}, passChanged = true; }, true, cyan},
      {"nothing changes again", [&] { passChanged = false; }, false, cyan},
      {"a box moves", [&] { green->transform().position({0.4f, 0.5f, 2}); }, true},
      {"the pass goes", [&] { renderer_->RemovePass(pass); }, true},
      {"nothing once it is gone", [] {}, false},
      {"a pass that cannot tell", [&] { plain = renderer_->AddPass({"plain", 20, [](const FrameContext&) {}}); }, true},
      {"it counts as changed every frame", [] {}, true},
      {"resized", [&] { renderer_->RemovePass(plain), renderer_->Resize(kW - 10, kH); }, true},
  };
  // The picture of the step before. The first step is a changed one, so this is never compared
  // while still empty.
  FrameImage last;
  for (const Step& step : steps) {
    step.change();
    markWindow();
    const FrameImage img = Render();
    EXPECT_EQ(renderer_->pictureChanged(), step.changed) << step.what;
    const glm::ivec4 centre = img.Pixel(img.width / 2, img.height / 2);
    if (step.corner.x >= 0) EXPECT_EQ(img.Pixel(2, img.height - 3), step.corner) << step.what;
    if (step.changed) {
      EXPECT_EQ(windowPixel(img.width / 2, img.height / 2), centre) << step.what << ": shown in the window";
    } else {
      EXPECT_EQ(img.rgba, last.rgba) << step.what << ": the kept picture";
      EXPECT_EQ(windowPixel(img.width / 2, img.height / 2), glm::ivec4(0, 0, 255, 255)) << step.what << ": nothing drawn";
      // The frame left the blue mark in place, so after this call the right colours can only come
      // from the kept picture.
      ASSERT_TRUE(renderer_->ShowAgain());
      EXPECT_EQ(windowPixel(img.width / 2, img.height / 2), centre) << step.what << ": shown again";
      // Both sides name the same point: row 2 from the bottom in the window is row height - 3 from
      // the top in the image.
      EXPECT_EQ(windowPixel(2, 2), img.Pixel(2, img.height - 3)) << step.what << ": shown again";
    }
    last = img;
  }
  renderer_->Resize(kW, kH);
}

// The passes draw over the scene's depth; one that writes depth has it drawn
// afresh for the next frame, whose passes test against the scene alone.
TEST_F(GLRender, DepthWrittenByAPassIsNotKeptForTheNextFrame) {
  Load([&](Scene& s) { BuildYard(s); });
  // Draws the scene once first, so that the frames after it have a picture and a depth to keep.
  Render();
  const long long whole = renderer_->wholeFrames();
  float depthSeen = -1;
  bool write = true;
  const int pass = renderer_->AddPass({"stamp", 0, [&](const FrameContext& ctx) {
                                         // Read before the pass writes, so it gives the depth the
                                         // renderer handed over, at a pixel inside the strip
                                         // cleared below.
                                         glReadPixels(kW / 2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthSeen);
                                         if (!write) return;
                                         glEnable(GL_SCISSOR_TEST);
                                         glScissor(0, 0, kW, 8);
                                         // Zero is the nearest depth, well apart from the scene's
                                         // value. The clear value is OpenGL state that outlasts
                                         // the pass, so it is put back to 1 afterwards.
                                         glClearDepth(0);
                                         glClear(GL_DEPTH_BUFFER_BIT);
                                         glClearDepth(1);
                                         glDisable(GL_SCISSOR_TEST);
                                         // This is how the renderer learns that its kept depth no
                                         // longer matches the scene. Without it, the next frame's
                                         // passes would test against the cleared strip.
                                         ctx.depthWritten = true;
                                       }});
  Render();
  const float scene = depthSeen;
  EXPECT_GT(scene, 0.0f) << "the ground's depth under the bottom row";
  EXPECT_LT(scene, 1.0f);
  // The frame in which the pass writes still reuses the scene; the whole redraw comes with the
  // frame after it, and then only once.
  EXPECT_EQ(renderer_->wholeFrames(), whole) << "nothing changed yet";
  write = false;
  Render();
  EXPECT_EQ(depthSeen, scene) << "the pass sees the scene's depth, not what it wrote";
  EXPECT_EQ(renderer_->wholeFrames(), whole + 1);
  Render();
  EXPECT_EQ(renderer_->wholeFrames(), whole + 1) << "kept again once no pass writes depth";
  renderer_->RemovePass(pass);
}

// The yard is still loaded and only its camera is off, so the pixel near the bottom, where ground
// would otherwise show, has to be sky.
TEST_F(GLRender, NoCameraShowsOnlySky) {
  Load([&](Scene& s) {
    BuildYard(s);
    camera->gameObject().SetActive(false);
  });
  const FrameImage img = Render();
  ExpectColor(img.Pixel(kW / 2, kH / 2), RenderSettings::skyColor, "centre");
  ExpectColor(img.Pixel(kW / 2, kH - 2), RenderSettings::skyColor, "bottom");
}

TEST_F(GLRender, ResizedRendererDrawsAtTheNewSize) {
  Load([&](Scene& s) { BuildYard(s); });
  renderer_->Resize(135, 240, 2);
  const FrameImage small = Render();
  EXPECT_EQ(small.width, 135);
  EXPECT_EQ(small.height, 240);
  ExpectColor(small.Pixel(67, 1), RenderSettings::skyColor, "sky");
  // Sizes below 1 are raised to 1, so this gives a picture of one pixel. The next test's SetUp
  // restores the usual size.
  renderer_->Resize(0, -5);  // never an empty target
  const FrameImage tiny = Render();
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
}

TEST_F(GLRender, CapturesTheRequestedFrameToPng) {
  Load([&](Scene& s) { BuildYard(s); });
  RenderSystem system(engine, *renderer_);
  const auto path = std::filesystem::path(testing::TempDir()) / "render_frame3.png";
  // A file left by an earlier run would make the check after two frames fail.
  std::filesystem::remove(path);
  system.CaptureFrame(path.string(), 3);
  Frames(2);
  EXPECT_FALSE(std::filesystem::exists(path));
  Frames(1);
  ASSERT_EQ(system.captureResult(), true);
  FrameImage file, screen;
  ASSERT_TRUE(ReadPng(path.string(), file));
  // No frame has run since the captured third one, so the renderer's pixels must equal the file's
  // exactly.
  ASSERT_TRUE(renderer_->ReadPixels(screen));
  EXPECT_EQ(file.width, kW);
  EXPECT_EQ(file.height, kH);
  EXPECT_EQ(file.rgba, screen.rgba);
  Frames(1);
  EXPECT_EQ(renderer_->framesRendered() > 0, true);
}

// The window's own behaviour: size, events and close requests.
class Listener : public WindowListener {
 public:
  void OnPointer(const PointerEvent& e) override { pointers.push_back(e); }
  void OnFocusChanged(bool f) override { focus.push_back(f); }
  void OnCloseRequested() override { ++closes; }
  std::vector<PointerEvent> pointers;
  std::vector<bool> focus;
  int closes = 0;
};

// Unlike the rendering tests, each test here opens a window of its own, so size, focus and close
// requests start afresh.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = OpenWindow(&error);
    if (!window) GTEST_SKIP() << "no OpenGL window: " << error;
    window->SetListener(&listener);
    // Opening a window queues events of its own. They are dropped here, or they would mix with the
    // ones a test pushes and upset its counts.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // The close signal is kept for the whole process, so one raised in a test would otherwise carry
  // over to the next window.
  void TearDown() override { ClearCloseSignal(); }
  // The event is zeroed and no window ID is set, so these tests depend on PollEvents taking such
  // events as meant for this window.
  void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  std::unique_ptr<Window> window;
  Listener listener;
};

TEST_F(WindowTest, OpensPortraitByDefault) {
  EXPECT_EQ(window->width(), 540);
  EXPECT_EQ(window->height(), 960);
  // On a high-density display the drawable can have more pixels than the window has units, hence
  // at least and not equal.
  EXPECT_GE(window->drawableWidth(), 540);
  EXPECT_GT(window->pixelScale(), 0);
  EXPECT_TRUE(window->focused());
}

TEST_F(WindowTest, CloseButtonAndQuitRequestCloseOnce) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Both requests wait in the queue and are handled in one poll, yet the listener may hear of the
  // close only once.
  window->PollEvents();
  EXPECT_TRUE(window->closeRequested());
  EXPECT_EQ(listener.closes, 1);
}

TEST_F(WindowTest, TerminationSignalRequestsClose) {
  for (int sig : {SIGTERM, SIGINT}) {
    // Cleared for each signal, or the flag left by SIGTERM would let the SIGINT case pass by
    // itself.
    ClearCloseSignal();
    auto w = OpenWindow(nullptr);
    ASSERT_NE(w, nullptr);
    // raise returns after the handler has run, so the flag can be checked at once. The window
    // itself learns of it only in PollEvents.
    std::raise(sig);
    EXPECT_TRUE(CloseSignalReceived());
    w->PollEvents();
    EXPECT_TRUE(w->closeRequested()) << sig;
  }
}

TEST_F(WindowTest, FocusChangesAreReportedOnce) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window->PollEvents();
  EXPECT_FALSE(window->focused());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window->PollEvents();
  EXPECT_TRUE(window->focused());
  // Three events went in and two reports come out, because the second loss changed nothing.
  EXPECT_EQ(listener.focus, (std::vector<bool>{false, true}));
}

// A window that lost what it showed asks once for the last frame again.
TEST_F(WindowTest, UncoveredOrResizedWindowsAskOnceToBeShownAgain) {
  EXPECT_TRUE(window->TakeRepaintRequest()) << "a new window shows nothing yet";
  EXPECT_FALSE(window->TakeRepaintRequest());
  for (Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED,
                     SDL_WINDOWEVENT_SIZE_CHANGED}) {
    PushWindowEvent(what);
    window->PollEvents();
    EXPECT_TRUE(window->TakeRepaintRequest()) << int(what);
    EXPECT_FALSE(window->TakeRepaintRequest()) << int(what);
  }
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window->PollEvents();
  EXPECT_FALSE(window->TakeRepaintRequest()) << "focus alone loses nothing";
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  // The exposed event makes the request and Present withdraws it, so the window is not given the
  // same frame twice.
  window->PollEvents();
  window->Present();
  EXPECT_FALSE(window->TakeRepaintRequest()) << "a frame shown answers it";
}

TEST_F(WindowTest, PointerPositionsAreDrawablePixelsFromTheBottomLeft) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 10;
  down.button.y = 20;
  SDL_PushEvent(&down);
  SDL_Event synthetic = down;  // a touch's mouse echo is not a second pointer
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  SDL_PushEvent(&synthetic);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  SDL_PushEvent(&finger);
  // SDL_PushEvent copies the event into the queue, so the same variable can be changed and pushed
  // again.
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  window->PollEvents();
  // The mouse press, the finger down and the finger up; the echoed press is left out.
  ASSERT_EQ(listener.pointers.size(), 3u);
  const float s = window->pixelScale();
  const float dh = static_cast<float>(window->drawableHeight());
  EXPECT_EQ(listener.pointers[0].pointerId, -1);
  EXPECT_EQ(listener.pointers[0].phase, PointerPhase::Began);
  EXPECT_FLOAT_EQ(listener.pointers[0].position.x, 10 * s);
  // SDL counts y from the top. With a drawable 960 high and a scale of 1, y 20 becomes 940.
  EXPECT_FLOAT_EQ(listener.pointers[0].position.y, dh - 20 * s);
  // The mouse has the ID -1, and SDL's finger 77 is given the first touch number, 0, instead of
  // its own.
  EXPECT_EQ(listener.pointers[1].pointerId, 0);
  EXPECT_FLOAT_EQ(listener.pointers[1].position.x, 0.5f * static_cast<float>(window->drawableWidth()));
  // Finger positions are fractions of the window from its top, so 0.25 down is 0.75 up, or 720 of
  // 960 pixels.
  EXPECT_FLOAT_EQ(listener.pointers[1].position.y, 0.75f * dh);
  EXPECT_EQ(listener.pointers[2].phase, PointerPhase::Ended);
  EXPECT_FALSE(listener.pointers[2].pressed);
}

}  // namespace
}  // namespace engine
