/*
 * Draws through a stage callback that the constructor registers and the destructor removes.
 * CaptureFrame leaves one pending request, which OnRender answers once frameCount reaches its
 * frame. A second request replaces an unanswered one.
 */
#include "engine/render/render_system.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {
  stage_ = engine_.AddStage(Stage::Render, [this] { OnRender(); });
}

RenderSystem::~RenderSystem() { engine_.RemoveStage(stage_); }

void RenderSystem::CaptureFrame(std::string path, long long frame, std::function<void(bool)> done) {
  pending_ = Capture{std::move(path), frame, std::move(done)};
  result_.reset();
}

void RenderSystem::OnRender() {
  try {
    renderer_.RenderFrame(engine_);
  } catch (...) {
    Log::CaughtException("RenderSystem.Render");
  }
  if (!pending_ || engine_.frameCount < pending_->frame) return;
  // Taken out before done runs, so the callback can request another capture without it being
  // cleared afterwards.
  Capture c = std::move(*pending_);
  pending_.reset();
  bool ok = false;
  Image image;
  if (!renderer_.ReadPixels(image))
    Log::Error("Screenshot: this renderer draws no pixels; {} not written", c.path);
  else
    ok = WritePng(c.path, image);
  if (ok) Log::Info("Screenshot: frame {} written to {}", engine_.frameCount, c.path);
  result_ = ok;
  if (c.done) c.done(ok);
}

}  // namespace engine
