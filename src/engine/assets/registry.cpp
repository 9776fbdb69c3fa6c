/*
 * Checks a component type's name and field names at registration; a clash is logged and
 * registration carries on.
 */
#include "engine/assets/registry.h"

#include "engine/core/log.h"

namespace engine::assets {

void CheckUniqueName(const ComponentType& type) {
  for (const ComponentType* other : ComponentType::All())
    if (other != &type && other->name() == type.name()) {
      // Types are told apart by address, so finding itself in the list is no clash. Only the first
      // clash is logged per call.
      Log::Error("Two component classes are named {} ({} and {}); content names each by its namespaced name",
                 type.name(), other->qualifiedName(), type.qualifiedName());
      return;
    }
}

void CheckFieldNames(const ComponentType& type) {
  for (const FieldInfo& f : type.fields())
    if (f.name == "type")
      Log::Error("{} describes a field named \"type\", which content keeps for the component's type name; "
                 "content cannot set it: rename the field",
                 type.qualifiedName());
}

}  // namespace engine::assets
