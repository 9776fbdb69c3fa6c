#pragma once
// Components: parts of a game object. Behaviours can be enabled and disabled;
// MonoBehaviours are the scripts, called by the frame loop.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_type.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  // Throws MissingReferenceException once the component is destroyed.
  GameObject& gameObject() const;
  Transform& transform() const;
  const ComponentType& componentType() const { return *type_; }
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  GameObject* gameObject_ = nullptr;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;
  const ComponentType* type_ = nullptr;
  std::uint64_t seq_ = 0;  // creation order, for scene-wide lookups
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void enabled(bool value);
  bool isActiveAndEnabled() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;
  bool enabled_ = true;
};

}  // namespace engine
