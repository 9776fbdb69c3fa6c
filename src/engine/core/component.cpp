/*
 * Answers a component's transform, name and tag through its game object, so each of them throws
 * once the component is destroyed, and sends enabling through the engine so that hooks follow the
 * flag.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void Component::ThrowDestroyed() const {
  throw MissingReferenceException("The " + (type_ ? type_->name() : std::string("component")) +
                                  " has been destroyed but is still being accessed");
}

Transform& Component::transform() const { return gameObject().transform(); }
const std::string& Component::name() const { return gameObject().name(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

void Behaviour::enabled(bool value) {
  if (value == enabled_) return;
  // Unattached or destroyed, the behaviour just stores the flag and no hook runs.
  if (gameObject_ && alive()) {
    Engine::Current().SetEnabled(*this, value);
  } else {
    enabled_ = value;
  }
}

bool Behaviour::isActiveAndEnabled() const { return alive() && enabled_ && gameObject_->activeInHierarchy(); }

}  // namespace engine
