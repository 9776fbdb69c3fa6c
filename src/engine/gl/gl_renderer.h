#pragma once
// The OpenGL 3.3 core renderer: a shadow pass from the main light, then the
// scene's primitives (opaque and cut-out, then fading and transparent ones back
// to front), smoothed by an edge filter into a kept picture, then the extra
// draw passes on a copy of it; the result is shown in the window's
// framebuffer. From frame to frame only what changed is drawn again: the
// shadow texels of casters that moved, and the pixels that their looks and
// shadows reach; a frame where neither the scene nor a pass changed draws
// nothing at all.
// Needs a current GL context (the window's) for its whole life.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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

  // Whether the last frame drew a picture other than the one before it, into
  // the window's framebuffer. When not, nothing was drawn there and the
  // window may keep showing what it shows.
  bool pictureChanged() const;
  // Draws the last picture into the window's framebuffer again (the window
  // lost what it showed); false when there is none.
  bool ShowAgain();
  // The parts of the window's framebuffer the last frame (or ShowAgain)
  // drew: x, y from the bottom left, width, height; none when it drew none.
  const std::vector<glm::ivec4>& changedAreas() const;
  // Whether the window's framebuffer keeps its pixels from frame to frame
  // (a window that presents by copying, never swapping): then only what
  // changed is drawn into it. Off by default.
  void windowKeepsPicture(bool keeps);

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
