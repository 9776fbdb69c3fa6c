#pragma once
// What draws a frame of the active scene. The GL renderer draws through the
// window's context; the headless one draws nothing, so a run without a
// display executes the same frames.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/camera_math.h"

namespace engine {

class Engine;
class Camera;

// Rows from the top, 8-bit RGBA.
struct FrameImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  glm::ivec4 Pixel(int x, int yFromTop) const;
};

// Writes an RGB PNG; logs and returns false when the file cannot be written.
bool WritePng(const std::string& path, const FrameImage& image);
// Reads a PNG (any channel count) as RGBA; false when it cannot.
bool ReadPng(const std::string& path, FrameImage& out);

// What a draw pass sees of the frame it draws into.
struct FrameContext {
  Engine* engine = nullptr;
  const Camera* camera = nullptr;  // may be null: no camera in the scene
  CameraMatrices matrices;
  int width = 0, height = 0;  // drawable pixels
  float pixelScale = 1;       // drawable pixels per window point
  // Set by a pass that wrote depth: the renderer then draws the scene's depth
  // afresh for the next frame's passes instead of keeping it.
  mutable bool depthWritten = false;
};

// Drawn after the scene's primitives into the same target, with the depth of
// the 3D pass still bound: world-space effects, then interface overlays.
// Lower order first. A pass that writes depth says so (depthWritten).
struct DrawPass {
  std::string name;
  int order = 0;
  std::function<void(const FrameContext&)> draw;
  // Readies the next draw before the frame is drawn and says whether it would
  // draw anything other than what it drew last; a picture whose scene and
  // passes are all unchanged is kept as it was. A pass without it counts as
  // changed in every frame.
  std::function<bool(const FrameContext&)> prepare;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Whether frames turn into pixels (false for the headless renderer).
  virtual bool drawsPixels() const = 0;
  // Drawable size in pixels and pixels per window point.
  virtual void Resize(int width, int height, float pixelScale = 1);
  // Draws the active scene of `engine` from its main camera.
  virtual void RenderFrame(Engine& engine) = 0;
  // The last drawn frame; false when there is none.
  virtual bool ReadPixels(FrameImage& out) = 0;

  int AddPass(DrawPass pass);
  void RemovePass(int id);
  std::size_t passCount() const { return passes_.size(); }
  int width() const { return width_; }
  int height() const { return height_; }
  float pixelScale() const { return pixelScale_; }
  long long framesRendered() const { return frames_; }

 protected:
  // Readies every pass; true when one would draw differently from its last
  // draw, has no way to tell, or the passes themselves changed since then.
  bool PreparePasses(const FrameContext& ctx);
  void RunPasses(const FrameContext& ctx);
  int width_ = 540, height_ = 960;
  float pixelScale_ = 1;
  long long frames_ = 0;

 private:
  struct Entry {
    int id;
    DrawPass pass;
  };
  std::vector<Entry> passes_;
  int nextId_ = 1;
  long long passesVersion_ = 0, drawnPassesVersion_ = -1;
};

class HeadlessRenderer final : public Renderer {
 public:
  bool drawsPixels() const override { return false; }
  void RenderFrame(Engine&) override { ++frames_; }
  bool ReadPixels(FrameImage&) override { return false; }
};

// The camera a frame is drawn from: the enabled camera on the object tagged
// "MainCamera", else the first enabled camera of the scene; null when none.
Camera* FindMainCamera(Engine& engine);

}  // namespace engine
