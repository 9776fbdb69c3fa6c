#include "engine/assets/registry.h"

#include "engine/core/log.h"

namespace engine::assets {

void CheckUniqueName(const ComponentType& type) {
  for (const ComponentType* other : ComponentType::All())
    if (other != &type && other->name() == type.name()) {
      Log::Error("Two component classes are named {}; content names the first one registered", type.name());
      return;
    }
}

}  // namespace engine::assets
