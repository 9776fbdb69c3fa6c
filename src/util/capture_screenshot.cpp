// Apart from the other components: the render system's image type and the
// interface's share a name.
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "util/components.h"

namespace Project::Utils {

namespace {
std::map<const engine::Engine*, engine::RenderSystem*>& Systems() {
  static std::map<const engine::Engine*, engine::RenderSystem*> systems;
  return systems;
}
}  // namespace

void CaptureScreenShot::SetRenderSystem(const engine::Engine& engine, engine::RenderSystem* system) {
  if (system)
    Systems()[&engine] = system;
  else
    Systems().erase(&engine);
}

bool CaptureScreenShot::Capture(const std::string& path) {
  engine::Engine* e = engine::Engine::TryCurrent();
  auto it = e ? Systems().find(e) : Systems().end();
  if (it == Systems().end()) {
    engine::Log::Warning("CaptureScreenShot: no renderer draws this engine's frames; {} not taken", path);
    return false;
  }
  it->second->CaptureFrame(path, engine::Time::frameCount());
  return true;
}

}  // namespace Project::Utils
