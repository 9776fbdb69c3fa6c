#pragma once
// A node of a scene: name, tag, layer, active flag, ordered children (through
// its Transform) and components in the order they were attached.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  // Creates an object in the active scene (or in the scene being built).
  static GameObject* Create(std::string name = "GameObject");

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void tag(std::string t);
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void layer(int l) {
    if (l == layer_) return;
    layer_ = l;
    if (transform_) transform_->NotifyListeners();  // physics keeps layers per collider
  }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddComponent(ComponentType::Of<T>()));
  }
  Component* AddComponent(const ComponentType& type);
  // Counts components added to any object, so a cache of what an object
  // holds knows when to look again (a removed component only stops being alive).
  static std::uint64_t componentsAdded() { return componentsAdded_.load(std::memory_order_relaxed); }
  // Counts components taken off a living object (freed at once with it), for
  // caches that keep plain pointers to them.
  static std::uint64_t componentsRemoved() { return componentsRemoved_.load(std::memory_order_relaxed); }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object's components before its children's. Without
  // includeInactive only objects active in the hierarchy count.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  // Calls the method described under `name` on every component of this
  // object that has one (errors are logged); returns how many were called.
  int SendMessage(std::string_view name);

  // Scene-wide, active objects only, from the scene's tag index.
  static GameObject* FindGameObjectWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* Find(std::string_view name);

  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

 private:
  friend class Scene;
  friend class Transform;
  friend class Engine;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (Transform* c : transform_->children()) c->gameObject().CollectInChildren(out, includeInactive);
  }
  void ParentChanged(GameObject* oldParent);
  int SiblingIndexAmongRoots() const;
  void RefreshActive(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  std::uint64_t seq_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
  static inline std::atomic<std::uint64_t> componentsAdded_{0};
  static inline std::atomic<std::uint64_t> componentsRemoved_{0};
};

template <class T>
T* Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject().GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject().GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject().GetComponentInParent<T>();
}

}  // namespace engine
