#pragma once
// The join/leave pair of an engine component that a system of its engine
// lists while it takes part. The component joins its current engine's
// system when it starts taking part and leaves it when it stops, is removed
// or is destroyed; it is listed once however often it is activated, and
// never in another engine's system.
//
//   class TrailRenderer : public SystemMember<TrailRenderer, EffectsSystem, &EffectsSystem::trails> {
//     static std::shared_ptr<EffectsSystem> SystemFor(Engine& e);  // made on first use
//   };
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/mono_behaviour.h"

namespace engine {

template <class Self, class System, std::vector<Self*> System::*List>
class SystemMember : public BuiltinBehaviour {
 public:
  ~SystemMember() override { Leave(); }
  // Whether the component is in its engine's list now.
  bool joined() const { return !system_.expired(); }

 protected:
  void OnActivate() override { Join(); }
  void OnDeactivate() override { Leave(); }
  void OnRemove() override { Leave(); }

  void Join() {
    std::shared_ptr<System> system = Self::SystemFor(Engine::Current());
    if (system_.lock() == system) return;
    Leave();
    // Kept so that leaving from the destructor needs no cast of a half-gone object.
    self_ = static_cast<Self*>(this);
    ((*system).*List).push_back(self_);
    system_ = system;
  }
  void Leave() {
    if (auto s = system_.lock()) {
      std::erase((*s).*List, self_);
      // A system that walks its lists while members may leave counts them.
      if constexpr (requires { ++s->left; }) ++s->left;
    }
    system_.reset();
  }

 private:
  std::weak_ptr<System> system_;
  Self* self_ = nullptr;
};

}  // namespace engine
