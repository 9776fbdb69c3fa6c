#pragma once
// The OpenGL 3.3 core renderer: a shadow pass from the main light, then the
// scene's primitives (opaque and cut-out, then fading and transparent ones back
// to front), smoothed by an edge filter into a kept picture, then the extra
// draw passes on a copy of it; the result is shown in the window's
// framebuffer. From frame to frame only what changed is drawn again: the
// shadow texels of casters that moved, and the pixels that their looks and
// shadows reach.
// Needs a current GL context (the window's) for its whole life.
#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace engine {

class GLRenderer final : public Renderer {
 public:
  // Null (with `error` set) when the context lacks what the renderer needs.
  static std::unique_ptr<GLRenderer> Create(int width, int height, std::string* error = nullptr);
  ~GLRenderer() override;

  bool drawsPixels() const override { return true; }
  void Resize(int width, int height, float pixelScale = 1) override;
  void RenderFrame(Engine& engine) override;
  bool ReadPixels(FrameImage& out) override;

  // Draw calls of the last frame (shadow pass included), for benchmarks.
  int lastDrawCalls() const;
  // Frames whose scene was drawn whole, not only where something changed.
  long long wholeFrames() const;

  struct State;

 private:
  GLRenderer();
  std::unique_ptr<State> s_;
};

}  // namespace engine
