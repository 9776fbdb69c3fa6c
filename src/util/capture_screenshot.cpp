// Apart from the other components: the render system's image type and the
// interface's share a name.
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "util/components.h"

namespace Project::Utils {

namespace {
// Which render system draws an engine's frames: one of the engine's systems,
// so it never outlives its engine nor answers for another.
struct ScreenshotTarget {
  engine::RenderSystem* system = nullptr;
};
}  // namespace

void CaptureScreenShot::SetRenderSystem(engine::Engine& engine, engine::RenderSystem* system) {
  if (system) {
    engine.ctx<ScreenshotTarget>([] { return std::make_shared<ScreenshotTarget>(); })->system = system;
  } else if (auto target = engine.findCtx<ScreenshotTarget>()) {
    target->system = nullptr;
  }
}

bool CaptureScreenShot::Capture(const std::string& path) {
  engine::Engine* e = engine::Engine::TryCurrent();
  auto target = e ? e->findCtx<ScreenshotTarget>() : nullptr;
  if (!target || !target->system) {
    engine::Log::Warning("CaptureScreenShot: no renderer draws this engine's frames; {} not taken", path);
    return false;
  }
  target->system->CaptureFrame(path, engine::Time::frameCount());
  return true;
}

}  // namespace Project::Utils
