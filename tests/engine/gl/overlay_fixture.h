#pragma once
// An offscreen GL renderer with the interface and effects passes installed,
// shared by the tests of one program; tests skip when no GL context can be
// made. The effects pass draws whatever a test puts in `effects`.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/gl/effects_pass.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/gl/ui_pass.h"
#include "engine/gl/window.h"
#include "engine/ui/canvas.h"
#include "support/scene_fixture.h"

namespace overlay_test {

using namespace engine;

class OverlayGL : public testing_support::SceneTest {
 protected:
  static constexpr int kW = 270, kH = 480;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Video stays up for the whole program (see gl_render_test.cpp).
    static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)videoUp;
    std::string error;
    WindowOptions options;
    options.visible = false;
    window_ = Window::Create(options, &error).release();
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
    auto ui = UiPass::Create(&error);
    auto fx = EffectsPass::Create(&error);
    ASSERT_TRUE(ui && fx) << error;
    ui_ = ui.release();
    fx_ = fx.release();
    // As the window installs them: readied first, drawn when the picture changed.
    renderer_->AddPass({"effects", EffectsPass::kOrder, [](const FrameContext& ctx) { fx_->DrawPrepared(ctx); },
                        [](const FrameContext& ctx) {
                          std::vector<EffectBatch> copy = effects;
                          return fx_->Prepare(ctx, copy);
                        }});
    renderer_->AddPass({"ui", UiPass::kOrder, [](const FrameContext& ctx) { ui_->DrawPrepared(ctx); },
                        [](const FrameContext& ctx) { return ui_->Prepare(ctx); }});
  }
  static void TearDownTestSuite() {
    delete ui_;
    delete fx_;
    delete renderer_;
    delete window_;
    ui_ = nullptr;
    fx_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << skip_;
    RenderSettings::Reset();
    effects.clear();
    Size(kW, kH);
  }
  void TearDown() override { effects.clear(); }

  // The drawable and the screen the canvases lay out against.
  void Size(int w, int h) {
    renderer_->Resize(w, h);
    Canvas::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    Camera::SetScreenSize(w, h);
  }

  FrameImage Render() {
    renderer_->RenderFrame(engine);
    FrameImage img;
    EXPECT_TRUE(renderer_->ReadPixels(img));
    return img;
  }

  // A pixel by its position from the bottom-left corner.
  static glm::ivec4 At(const FrameImage& img, float x, float y) {
    return img.Pixel(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
  }

  static void ExpectColor(glm::ivec4 px, glm::vec3 want, const std::string& what) {
    const glm::ivec3 w = glm::ivec3(glm::round(glm::clamp(want, 0.0f, 1.0f) * 255.0f));
    EXPECT_NEAR(px.r, w.r, 1) << what;
    EXPECT_NEAR(px.g, w.g, 1) << what;
    EXPECT_NEAR(px.b, w.b, 1) << what;
  }

  static glm::vec3 Sky() { return RenderSettings::skyColor; }

  static inline std::vector<EffectBatch> effects;
  static inline Window* window_ = nullptr;
  static inline GLRenderer* renderer_ = nullptr;
  static inline UiPass* ui_ = nullptr;
  static inline EffectsPass* fx_ = nullptr;
  static inline std::string skip_;
};

}  // namespace overlay_test
