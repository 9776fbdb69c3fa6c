#pragma once
// The component types content may name. A class joins the engine's list the
// first time ComponentType::Of<T>() runs; registering it here does that up
// front and adds the converters for references to it, so every type is known
// before the first file is read.
#include "engine/assets/value_converter.h"
#include "engine/core/component_type.h"

namespace engine::assets {

// Logs an error when another class already answers to `type`'s name: content
// could not tell them apart.
void CheckUniqueName(const ComponentType& type);

// Logs an error when `type` describes a field named "type": in content that
// key names the component, so the field could never be set.
void CheckFieldNames(const ComponentType& type);

template <class T>
void RegisterComponent() {
  RegisterBuiltinValues();
  CheckUniqueName(ComponentType::Of<T>());
  CheckFieldNames(ComponentType::Of<T>());
  Converters::Ensure<Ref<T>>();
  Converters::Ensure<std::vector<Ref<T>>>();
}

// Each folder that defines component or asset types registers them in its
// own register_types.cpp (RegisterCameraTypes, RegisterUiTypes, ...).

}  // namespace engine::assets
