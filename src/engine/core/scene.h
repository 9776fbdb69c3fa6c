#pragma once
// A scene owns its objects. Scene-wide lookups read per-type and per-tag
// indexes kept in creation order, never a walk over the whole scene.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Scene {
 public:
  // A live scene calls its components' hooks; a template scene (assets) never does.
  Scene(std::string name, int buildIndex, bool live);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool live() const { return live_; }

  GameObject* CreateGameObject(std::string name);
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // First / all components of type T (or implementing T) on active objects,
  // in creation order.
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;

  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  GameObject* FindByName(std::string_view name) const;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Transform;

  template <class T>
  const std::vector<const ComponentType*>& Matching() const;
  void IndexComponent(Component* c);
  void UnindexComponent(Component* c);
  void RetagObject(GameObject* go, const std::string& oldTag);
  // Forgets a dead object; the roots list is compacted once per batch.
  void RemoveObject(GameObject* go);
  void DropDeadRoots();

  std::string name_;
  int buildIndex_;
  bool live_;
  int building_ = 0;  // >0 while a tree is being built: hooks wait until it is whole
  std::uint64_t nextSeq_ = 1;
  std::vector<GameObject*> roots_;
  std::unordered_map<const GameObject*, std::shared_ptr<GameObject>> objects_;
  std::unordered_map<const ComponentType*, std::map<std::uint64_t, Component*>> byType_;
  std::vector<const ComponentType*> types_;
  std::unordered_map<std::string, std::map<std::uint64_t, GameObject*>> byTag_;
  struct Match {
    std::size_t generation = 0;
    std::vector<const ComponentType*> types;
  };
  mutable std::unordered_map<std::type_index, Match> matchCache_;
};

template <class T>
const std::vector<const ComponentType*>& Scene::Matching() const {
  Match& m = matchCache_[std::type_index(typeid(T))];
  if (m.generation != types_.size()) {
    for (std::size_t i = m.generation; i < types_.size(); ++i)
      if (types_[i]->IsA<T>()) m.types.push_back(types_[i]);
    m.generation = types_.size();
  }
  return m.types;
}

template <class T>
T* Scene::FindObjectOfType() const {
  Component* best = nullptr;
  std::uint64_t bestSeq = UINT64_MAX;
  for (const ComponentType* type : Matching<T>()) {
    auto it = byType_.find(type);
    if (it == byType_.end()) continue;
    for (const auto& [seq, c] : it->second) {
      if (seq >= bestSeq) break;
      if (c->alive() && c->gameObject_->activeInHierarchy()) {
        best = c;
        bestSeq = seq;
        break;
      }
    }
  }
  return best ? dynamic_cast<T*>(best) : nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
  std::vector<std::pair<std::uint64_t, Component*>> found;
  for (const ComponentType* type : Matching<T>()) {
    auto it = byType_.find(type);
    if (it == byType_.end()) continue;
    for (const auto& [seq, c] : it->second)
      if (c->alive() && c->gameObject_->activeInHierarchy()) found.emplace_back(seq, c);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& [seq, c] : found) out.push_back(dynamic_cast<T*>(c));
  return out;
}

}  // namespace engine
