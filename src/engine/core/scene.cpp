/*
 * Creates a scene's objects, keeps them indexed by tag and component type, and answers lookups by
 * tag and name. The objects_ map holds the owning pointers; the roots list and the indexes hold
 * raw ones and must be updated as objects come, change tag and go. Objects and components draw
 * sequence numbers from one counter, and the ordered index maps use them to return results in
 * creation order.
 */
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex, bool live) : name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}

Scene::~Scene() {
  // Objects hold raw links to one another; mark everything dead before any goes.
  for (auto& [go, owned] : objects_) {
    owned->MarkDestroyed();
    // Each component has its own life record, so marking the object alone would leave handles to
    // its components reading as alive.
    for (auto& c : owned->components_) c->MarkDestroyed();
  }
}

GameObject* Scene::CreateGameObject(std::string name) {
  auto go = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  raw->seq_ = nextSeq_++;
  objects_.emplace(raw, std::move(go));
  roots_.push_back(raw);
  byTag_[raw->tag_].emplace(raw->seq_, raw);
  ++building_;  // the transform gets no hooks
  raw->AddComponent<Transform>();
  --building_;
  return raw;
}

void Scene::IndexComponent(Component* c) {
  c->seq_ = nextSeq_++;
  auto [it, fresh] = byType_.try_emplace(c->type_);
  // types_ only grows, since Matching caches how many entries it has seen and scans just the new
  // ones.
  if (fresh) types_.push_back(c->type_);
  it->second.emplace(c->seq_, c);
}

void Scene::UnindexComponent(Component* c) {
  auto it = byType_.find(c->type_);
  // The emptied map stays in byType_; otherwise the next component of this type would add it to
  // types_ again and lookups would list it twice.
  if (it != byType_.end()) it->second.erase(c->seq_);
}

void Scene::RetagObject(GameObject* go, const std::string& oldTag) {
  auto it = byTag_.find(oldTag);
  if (it != byTag_.end()) it->second.erase(go->seq_);
  // The object must already carry its new tag here. It keeps its sequence number, so it takes its
  // place by age among the new tag's objects.
  byTag_[go->tag_].emplace(go->seq_, go);
}

void Scene::RemoveObject(GameObject* go) {
  // Unindexing comes first, because the erase below may free the object and its components.
  for (auto& c : go->components_) UnindexComponent(c.get());
  auto t = byTag_.find(go->tag_);
  if (t != byTag_.end()) t->second.erase(go->seq_);
  objects_.erase(go);
}

void Scene::DropDeadRoots() {
  // Reads alive() through the raw pointers, so it must run while the dead objects still exist.
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](const GameObject* g) { return !g->alive(); }),
               roots_.end());
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  // The map is ordered by sequence number, so the first match is the oldest active object.
  for (const auto& [seq, go] : it->second)
    if (go->alive() && go->activeInHierarchy()) return go;
  return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return out;
  for (const auto& [seq, go] : it->second)
    if (go->alive() && go->activeInHierarchy()) out.push_back(go);
  return out;
}

GameObject* Scene::FindByName(std::string_view name) const {
  // Depth first over the roots, active objects only, as a designer reads the tree.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // An inactive object hides its whole subtree, as its children are never pushed.
    if (!go->activeInHierarchy()) continue;
    if (go->name() == name) return go;
    const auto& ch = go->transform().children();
    // Pushed in reverse so the first child is popped first: root A with children B and C, then
    // root D, are visited as A, B, C, D.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return nullptr;
}

}  // namespace engine
