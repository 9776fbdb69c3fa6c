/*
 * Keeps an object's tag, components and active state in step with its scene's records and the
 * engine's lifecycle calls. Activity is cached per object: SetActive and ParentChanged work out
 * the new value, and RefreshActive pushes it down the tree. The engine hears of changes only while
 * the scene is live and no build is under way.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  return Engine::Current().activeScene().CreateGameObject(std::move(name));
}

void GameObject::tag(std::string t) {
  if (t == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(t);
  scene_->RetagObject(this, old);
}

Component* GameObject::AddComponent(const ComponentType& type) {
  std::shared_ptr<Component> c = type.Create();
  if (!c) {
    Log::Error("Cannot add a component of type {}: it cannot be created", type.name());
    return nullptr;
  }
  // Owner and type are set before the scene indexes the component or the engine hears of it, so
  // both see it complete.
  c->gameObject_ = this;
  c->type_ = &type;
  components_.push_back(c);
  componentsAdded_.fetch_add(1, std::memory_order_relaxed);
  if (auto* t = dynamic_cast<Transform*>(c.get())) {
    // The first Transform stays the object's own; a later one is only listed.
    if (!transform_) transform_ = t;
  }
  scene_->IndexComponent(c.get());
  if (scene_->live_ && scene_->building_ == 0 && activeInHierarchy_) Engine::Current().ComponentAdded(*c);
  return c.get();
}

void GameObject::SetActive(bool value) {
  if (value == activeSelf_) return;
  const bool parentActive = transform_->parent() ? transform_->parent()->gameObject().activeInHierarchy_ : true;
  const bool was = activeInHierarchy_;
  activeSelf_ = value;
  const bool now = value && parentActive;
  // Under an inactive parent only activeSelf_ changes: was and now are both false, so nothing
  // below needs a refresh.
  if (was == now) return;
  const bool hooks = scene_->live_ && scene_->building_ == 0 && Engine::TryCurrent();
  // Deactivation starts while the subtree's cached flags still read active; activation waits until
  // they have been refreshed.
  if (!now && hooks) Engine::Current().DeactivateTree(*this);
  RefreshActive(parentActive);
  if (now && hooks) Engine::Current().ActivateTree(*this);
}

void GameObject::RefreshActive(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive;
  for (Transform* c : transform_->children()) c->gameObject().RefreshActive(activeInHierarchy_);
}

// Expects the Transform to hold its new parent already. With no parent before or after, the object
// moves to the end of the roots.
void GameObject::ParentChanged(GameObject* oldParent) {
  auto& roots = scene_->roots_;
  if (!oldParent) roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  Transform* p = transform_->parent();
  if (!p) roots.push_back(this);
  const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  const bool was = activeInHierarchy_;
  const bool now = activeSelf_ && parentActive;
  const bool hooks = scene_->live_ && scene_->building_ == 0 && Engine::TryCurrent();
  if (was && !now && hooks) Engine::Current().DeactivateTree(*this);
  RefreshActive(parentActive);
  if (!was && now && hooks) Engine::Current().ActivateTree(*this);
}

int GameObject::SiblingIndexAmongRoots() const {
  auto& roots = scene_->roots_;
  // Gives the number of roots when this object is not among them.
  return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

int GameObject::SendMessage(std::string_view name) {
  int called = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Indexing and a held reference keep the loop valid if the called method adds components;
    // those are visited too.
    std::shared_ptr<Component> c = components_[i];
    const MethodEntry* m = c->componentType().FindMethod(name);
    if (!m || !c->alive()) continue;
    // Counted before the call, so a method that throws still counts.
    ++called;
    try {
      m->call(*c);
    } catch (...) {
      Log::CaughtException(c->componentType().name() + "." + std::string(name));
    }
  }
  return called;
}

GameObject* GameObject::FindGameObjectWithTag(std::string_view tag) {
  return Engine::Current().activeScene().FindWithTag(tag);
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return Engine::Current().activeScene().FindAllWithTag(tag);
}
GameObject* GameObject::Find(std::string_view name) { return Engine::Current().activeScene().FindByName(name); }

}  // namespace engine
