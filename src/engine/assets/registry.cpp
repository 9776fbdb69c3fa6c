#include "engine/assets/registry.h"

#include "engine/core/log.h"

namespace engine::assets {

void CheckUniqueName(const ComponentType& type) {
  for (const ComponentType* other : ComponentType::All())
    if (other != &type && other->name() == type.name()) {
      Log::Error("Two component classes are named {} ({} and {}); content names each by its namespaced name",
                 type.name(), other->qualifiedName(), type.qualifiedName());
      return;
    }
}

}  // namespace engine::assets
