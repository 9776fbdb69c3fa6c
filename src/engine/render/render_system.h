#pragma once
// Joins a renderer to an engine's frame: draws in Stage::Render and, when
// asked, writes the frame with a given number to a PNG. Made explicitly by
// the executable (window or headless) and by tests; it must not outlive the
// engine it serves.
#include <functional>
#include <optional>
#include <string>

#include "engine/render/renderer.h"

namespace engine {

class Engine;

class RenderSystem {
 public:
  RenderSystem(Engine& engine, Renderer& renderer);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // Writes the frame whose Time::frameCount() is `frame` (or the next drawn
  // one, if that frame has passed) to `path`. `done` gets whether it worked.
  void CaptureFrame(std::string path, long long frame, std::function<void(bool)> done = {});
  bool capturePending() const { return pending_.has_value(); }
  // Set once a capture finished: whether the file was written.
  std::optional<bool> captureResult() const { return result_; }

  Renderer& renderer() { return renderer_; }

 private:
  void OnRender();
  struct Capture {
    std::string path;
    long long frame;
    std::function<void(bool)> done;
  };
  Engine& engine_;
  Renderer& renderer_;
  int stage_ = 0;
  std::optional<Capture> pending_;
  std::optional<bool> result_;
};

}  // namespace engine
