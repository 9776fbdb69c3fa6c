#pragma once
// Components: parts of a game object. Behaviours can be enabled and disabled;
// MonoBehaviours are the scripts, called by the frame loop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component_type.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  // Throws MissingReferenceException once the component is destroyed.
  GameObject& gameObject() const {
    if (!alive() || !gameObject_) ThrowDestroyed();
    return *gameObject_;
  }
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
  [[noreturn]] void ThrowDestroyed() const;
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

// dynamic_cast<T*> of a component, remembered per dynamic type: a lookup
// asks it of every component it passes, most are not a T, and a failed cast
// walks the whole class tree comparing names.
template <class T>
T* ComponentCast(Component* c) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_base_of_v<U, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    struct Entry {
      const std::type_info* type;
      std::ptrdiff_t offset;
      bool is;
    };
    constexpr std::size_t kSlots = 64;  // a power of two
    thread_local Entry table[kSlots] = {};
    const std::type_info* type = &typeid(*c);
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
    for (std::size_t probe = 0; probe < 8; ++probe, slot = (slot + 1) & (kSlots - 1)) {
      const Entry& e = table[slot];
      if (e.type == type) return e.is ? reinterpret_cast<U*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
      if (!e.type) break;
    }
    U* t = dynamic_cast<U*>(c);
    if (!table[slot].type)
      table[slot] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr};
    return t;
  }
}

}  // namespace engine
