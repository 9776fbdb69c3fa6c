/*
 * Runs the game: it loads scenes, drives each frame through a fixed order of stages and script
 * hooks, and wakes, disables, clones and destroys objects. Enabled scripts join per-hook lists
 * that the frame walks, and a queue holds their pending Start calls. Destruction and scene loads
 * asked for during a frame are recorded and carried out in EndOfFrame, so objects stay usable
 * while the frame's hooks run. Scenes and clones are built with the scene's building count raised,
 * and ActivateTree wakes them once the tree is complete. Exceptions thrown by script hooks are
 * logged and the frame goes on.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"

namespace engine {
namespace {
// Scripts are told apart by their type record, without a dynamic cast.
MonoBehaviour* AsScript(Component* c) {
  return c && c->componentType().isScript() ? static_cast<MonoBehaviour*>(c) : nullptr;
}
BuiltinBehaviour* AsBuiltin(Component* c) {
  return c && c->componentType().isBuiltin() ? static_cast<BuiltinBehaviour*>(c) : nullptr;
}
}  // namespace

Engine* Engine::current_ = nullptr;

// Engines nest: each one remembers the engine that was current and puts it back when destroyed, so
// they must be destroyed in the reverse order of their creation.
Engine::Engine() : previous_(current_) {
  current_ = this;
  active_ = std::make_unique<Scene>("Empty", -1, true);
  assets_ = std::make_unique<Scene>("Assets", -1, false);
}

Engine::~Engine() {
  // The running scene ends as a replaced one does, so every system hears of
  // its components going; routine frames (which may hold references into
  // the scene) end first.
  for (auto& r : routines_) r->stopped = true;
  routines_.clear();
  try {
    UnloadActive();
  } catch (...) {
    Log::CaughtException("Engine shutdown");
  }
  // Hooks that ran during the unload may have started routines again.
  routines_.clear();
  active_.reset();
  assets_.reset();
  // Then the systems, which the scenes' components used: their stages
  // first, then each system, the last made first.
  stages_.clear();
  while (!systems_.empty()) systems_.pop_back();
  // Restored last, because the hooks and systems torn down above may still ask for
  // Engine::Current().
  current_ = previous_;
}

Engine& Engine::Current() {
  assert(current_ && "no Engine is running");
  return *current_;
}

// ---- scenes ---------------------------------------------------------------

void Engine::LoadSceneNow(int buildIndex) {
  // An index out of range leaves the running scene untouched: with three scenes in the list, 0 to
  // 2 load and 3 is only logged.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("Scene with build index {} cannot be loaded: the build list has {} scenes", buildIndex,
               buildList_.size());
    return;
  }
  UnloadActive();
  const SceneEntry& entry = buildList_[static_cast<std::size_t>(buildIndex)];
  active_ = std::make_unique<Scene>(entry.name, buildIndex, true);
  ++sceneLoads_;
  Scene& scene = *active_;
  // A count rather than a flag, because clones may be made while the scene is built: the build
  // raises it to 1, a clone to 2 and back to 1, so the clone is not activated on its own but wakes
  // with the rest of the scene.
  ++scene.building_;
  try {
    // A builder that throws does not undo the load: what it made so far stays and is activated
    // below.
    if (entry.build) entry.build(scene);
  } catch (...) {
    Log::CaughtException("building scene " + entry.name);
  }
  --scene.building_;
  // Hooks run once the whole tree exists, so lookups made in them see it all.
  std::vector<GameObject*> roots = scene.roots_;
  for (GameObject* go : roots)
    if (go->alive() && go->activeInHierarchy()) ActivateTree(*go);
#if defined(__GLIBC__)
  // Reading and checking the scene's files peaks far above what the level
  // keeps; glibc holds on to those freed pages unless asked.
  malloc_trim(0);
#endif
}

// Only notes the index; EndOfFrame does the loading. A later request in the same frame replaces an
// earlier one, and a negative value means that nothing is requested.
void Engine::RequestSceneLoad(int buildIndex) { requestedLoad_ = buildIndex; }

// The hooks of the dying objects run while active_ still points to the old scene, and the queues
// are cleared after them, so whatever those hooks queue is dropped too.
void Engine::UnloadActive() {
  if (!active_) return;
  const std::vector<GameObject*> roots = active_->roots_;
  DestroyObjects(roots);
  // Pending destruction and starts of the old scene go with it.
  destroyQueue_.clear();
  delayed_.clear();
  starts_.clear();
  active_.reset();
}

// ---- the frame ------------------------------------------------------------

void Engine::Frame(float dt) {
  if (dt < 0) dt = 0;
  ++frameCount;
  unscaledDeltaTime = dt;
  // The limit applies before the scale: with a maximum of 0.1 and a scale of 2, a frame of 0.5 s
  // advances game time by 0.2, while the unscaled clocks advance by the full 0.5.
  deltaTime = std::min(dt, maximumDeltaTime) * timeScale;
  time += deltaTime;
  unscaledTime += dt;
  realtimeSinceStartup += dt;

  RunStage(Stage::Input);
  // Comes before the hook lists, so a script queued up to here has had its Start when FixedUpdate
  // or Update reaches it.
  RunStarts();

  const float frameDelta = deltaTime;
  // Takes as many whole steps as fit and leaves the rest for later frames. With steps of 0.02,
  // fixedTime 1.00 and time 1.05, it steps to 1.02 and 1.04 and carries 0.01 over. The small
  // tolerance keeps rounding from delaying a step that ends exactly at time. The step must be
  // positive for the loop to end.
  while (fixedTime + fixedDeltaTime <= time + 1e-9) {
    fixedTime += fixedDeltaTime;
    // While this is set, Time::deltaTime() and Time::time() answer with the fixed step's values.
    inFixedStep = true;
    RunHookList(kFixed, &MonoBehaviour::FixedUpdate, "FixedUpdate");
    RunStage(Stage::PhysicsStep);
    inFixedStep = false;
  }
  deltaTime = frameDelta;

  RunHookList(kUpdate, &MonoBehaviour::Update, "Update");
  ResumeRoutines();
  RunStage(Stage::Animation);
  RunHookList(kLate, &MonoBehaviour::LateUpdate, "LateUpdate");
  RunStage(Stage::Camera);
  RunStage(Stage::Render);
  EndOfFrame();
  // By now queued objects are destroyed and a requested scene is loaded, so systems in this stage
  // see the outcome.
  RunStage(Stage::EndOfFrame);
}

int Engine::AddStage(Stage stage, std::function<void()> fn, int order) {
  // upper_bound places the entry behind those of equal order, so they run in the order they were
  // added: a new 0 among orders 0, 0, 5 goes to index 2.
  auto at = std::upper_bound(stages_.begin(), stages_.end(), order,
                             [](int o, const StageFn& s) { return o < s.order; });
  stages_.insert(at, {nextStageId_, stage, order, std::move(fn)});
  return nextStageId_++;
}

void Engine::RemoveStage(int id) {
  stages_.erase(std::remove_if(stages_.begin(), stages_.end(), [&](const StageFn& s) { return s.id == id; }),
                stages_.end());
}

void Engine::RunStage(Stage s) {
  // A system may join or leave while the stage runs: call a copy, never the
  // entry inside the list that may move.
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    if (stages_[i].stage != s) continue;
    std::function<void()> fn = stages_[i].fn;
    fn();
  }
}

// Keeps one script's exception from ending the frame or the walk that called it; the name is used
// only for the log.
bool Engine::Call(MonoBehaviour& mb, void (MonoBehaviour::*hook)(), const char* name) {
  try {
    (mb.*hook)();
    return true;
  } catch (...) {
    Log::CaughtException(mb.componentType().name() + "." + name);
    return false;
  }
}

// Hooks may enable or disable scripts while the list is walked. Unregister therefore only empties
// a slot, which keeps every other hookSlot_ index right, and the holes are closed after the pass.
void Engine::RunHookList(HookList list, void (MonoBehaviour::*hook)(), const char* name) {
  auto& v = hooks_[list];
  // Components enabled during the pass join from the next frame.
  const std::size_t n = v.size();
  // Walks by index, since a hook that enables a script can make the vector grow and move.
  for (std::size_t i = 0; i < n; ++i) {
    MonoBehaviour* mb = v[i];
    if (mb && mb->alive()) Call(*mb, hook, name);
  }
  // Closes the holes in order and renumbers the scripts: from A, empty, C, the last moves from
  // slot 2 to slot 1 and the size becomes 2. Without the new number, a later Unregister would
  // clear another script's slot.
  if (hooksDirty_[list]) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i]) continue;
      v[i]->hookSlot_[list] = static_cast<int>(w);
      v[w++] = v[i];
    }
    v.resize(w);
    hooksDirty_[list] = false;
  }
}

void Engine::Register(MonoBehaviour& mb, HookList list) {
  // A slot of -1 means not listed, so registering twice does not make a hook run twice.
  if (mb.hookSlot_[list] >= 0) return;
  mb.hookSlot_[list] = static_cast<int>(hooks_[list].size());
  hooks_[list].push_back(&mb);
}

void Engine::Unregister(MonoBehaviour& mb, HookList list) {
  int slot = mb.hookSlot_[list];
  if (slot < 0) return;
  hooks_[list][static_cast<std::size_t>(slot)] = nullptr;
  mb.hookSlot_[list] = -1;
  hooksDirty_[list] = true;
}

void Engine::RunStarts() {
  std::vector<Ref<MonoBehaviour>> due;
  // Start hooks may enable further scripts; those go into the emptied member list and wait for the
  // next frame instead of changing the one being walked.
  due.swap(starts_);
  for (auto& r : due) {
    MonoBehaviour* mb = r.get();
    if (!mb) continue;
    // Lowered even if Start is not called below, because Enable queues only scripts whose flag is
    // down.
    mb->startQueued_ = false;
    if (mb->started_) continue;
    if (!mb->enabled() || !mb->gameObject_->activeInHierarchy()) continue;  // queued again on enable
    // Set before the call, so a Start that throws is not tried again, nor is one that switches its
    // own script off and on.
    mb->started_ = true;
    Call(*mb, &MonoBehaviour::Start, "Start");
  }
}

// ---- lifecycle --------------------------------------------------------------

void Engine::Enable(MonoBehaviour& mb) {
  // The flag and the lists are settled before OnEnable runs. A script that disables itself in that
  // hook then gets its OnDisable and leaves the lists; joining afterwards would keep it listed
  // while disabled.
  mb.enabledCalled_ = true;
  const unsigned h = mb.componentType().hooks();
  if (h & kHookUpdate) Register(mb, kUpdate);
  if (h & kHookLateUpdate) Register(mb, kLate);
  if (h & kHookFixedUpdate) Register(mb, kFixed);
  if (!(h & kHookStart)) mb.started_ = true;  // nothing to call before its first frame
  if (!mb.started_ && !mb.startQueued_) {
    mb.startQueued_ = true;
    starts_.emplace_back(&mb);
  }
  Call(mb, &MonoBehaviour::OnEnable, "OnEnable");
}

void Engine::Disable(MonoBehaviour& mb) {
  // A pending Start stays queued; RunStarts passes over it if the script is still disabled by
  // then.
  mb.enabledCalled_ = false;
  Unregister(mb, kUpdate);
  Unregister(mb, kLate);
  Unregister(mb, kFixed);
  Call(mb, &MonoBehaviour::OnDisable, "OnDisable");
}

void Engine::Participate(BuiltinBehaviour& b, bool on) {
  // Makes OnActivate and OnDeactivate strictly alternate. The state changes before the call, so a
  // behaviour whose OnActivate threw still gets its OnDeactivate.
  if (b.participating_ == on) return;
  b.participating_ = on;
  try {
    if (on)
      b.OnActivate();
    else
      b.OnDeactivate();
  } catch (...) {
    Log::CaughtException(b.componentType().name() + (on ? ".OnActivate" : ".OnDeactivate"));
  }
}

void Engine::ComponentAdded(Component& c) {
  if (auto* b = AsBuiltin(&c)) {
    if (b->enabled() && b->gameObject_->activeInHierarchy()) Participate(*b, true);
    return;
  }
  auto* mb = AsScript(&c);
  if (!mb || mb->awakened_) return;
  mb->awakened_ = true;
  Call(*mb, &MonoBehaviour::Awake, "Awake");
  // Looks at the state again because Awake may have changed it: a script that enables itself there
  // has already been through Enable, and must not get OnEnable twice.
  if (mb->alive() && mb->enabled() && mb->gameObject_->activeInHierarchy() && !mb->enabledCalled_) Enable(*mb);
}

// Wakes a tree, parents before children. Each script gets Awake and then OnEnable before the next
// component's turn, so an OnEnable cannot count on later components having had Awake. Calling it
// again on a tree that is partly awake is fine, as the flags skip what was already done.
void Engine::ActivateTree(GameObject& go) {
  if (!go.alive() || !go.activeInHierarchy()) return;
  // Hooks may add components (they wake as they are added) or move children:
  // walk the components by index and the children from a copy.
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = AsBuiltin(go.components_[i].get())) {
      if (b->alive() && b->enabled() && go.activeInHierarchy()) Participate(*b, true);
      continue;
    }
    auto* mb = AsScript(go.components_[i].get());
    if (!mb || !mb->alive() || !go.activeInHierarchy()) continue;
    if (!mb->awakened_) {
      mb->awakened_ = true;
      Call(*mb, &MonoBehaviour::Awake, "Awake");
    }
    if (mb->alive() && mb->enabled() && go.activeInHierarchy() && !mb->enabledCalled_) Enable(*mb);
  }
  std::vector<Transform*> children = go.transform_->children();
  for (Transform* t : children)
    if (t->alive()) ActivateTree(t->gameObject());
}

void Engine::DeactivateTree(GameObject& go) {
  if (!go.alive()) return;
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = AsBuiltin(go.components_[i].get())) {
      Participate(*b, false);
      continue;
    }
    auto* mb = AsScript(go.components_[i].get());
    if (!mb) continue;
    // Routines end here and on destruction; disabling a script through SetEnabled does not stop
    // them.
    mb->StopAllCoroutines();
    if (mb->enabledCalled_) Disable(*mb);
  }
  std::vector<Transform*> children = go.transform_->children();
  // A child switched off by itself was inactive already, with everything below it.
  for (Transform* t : children)
    if (t->alive() && t->gameObject().activeSelf()) DeactivateTree(t->gameObject());
}

void Engine::SetEnabled(Behaviour& b, bool value) {
  b.enabled_ = value;
  if (auto* builtin = AsBuiltin(&b)) {
    // In a scene still being built only the flag is kept; ActivateTree reads it later.
    if (b.gameObject_->scene_->live_ && b.gameObject_->scene_->building_ == 0)
      Participate(*builtin, value && b.gameObject_->activeInHierarchy());
    return;
  }
  auto* mb = AsScript(&b);
  // A script that has not had Awake keeps just the flag as well, so OnEnable cannot come before
  // Awake.
  if (!mb || !mb->awakened_ || !b.gameObject_->activeInHierarchy() || !b.gameObject_->scene_->live_) return;
  if (value && !mb->enabledCalled_) Enable(*mb);
  if (!value && mb->enabledCalled_) Disable(*mb);
}

// ---- destruction --------------------------------------------------------------

void Engine::QueueDestroy(Object& o, float delay) {
  if (!o.alive()) return;
  if (dynamic_cast<Transform*>(&o)) {
    Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
    return;
  }
  // The queue shares ownership, so the object's memory lasts until EndOfFrame reaches it.
  std::shared_ptr<Object> owned = o.shared_from_this();
  if (delay > 0) {
    // Due in scaled game time: asked at 10 with a delay of 2, it goes at the end of the first
    // frame whose time reaches 12, and a time scale of 0 holds it back.
    delayed_.push_back({time + delay, owned});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(&o)) {
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
  }
  // A component may be queued twice; DestroyNow ignores the second entry because the component is
  // dead by then.
  destroyQueue_.push_back(std::move(owned));
}

void Engine::EndOfFrame() {
  if (!delayed_.empty()) {
    std::vector<Delayed> due;
    // Keeps the waiting entries in front and the due ones behind, both in the order requested. The
    // due ones join the queue below and are destroyed in this same frame.
    auto split = std::stable_partition(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return d.due > time; });
    due.assign(split, delayed_.end());
    delayed_.erase(split, delayed_.end());
    for (auto& d : due)
      if (auto o = d.target.lock()) QueueDestroy(*o, 0);
  }
  // OnDestroy hooks may destroy more: run until nothing is left.
  while (!destroyQueue_.empty()) {
    std::vector<std::shared_ptr<Object>> queue;
    // Swapped out so that hooks can queue more while this batch is walked.
    queue.swap(destroyQueue_);
    for (auto& o : queue) DestroyNow(*o);
  }
  CompactRoutines();
  if (requestedLoad_ >= 0) {
    int index = requestedLoad_;
    // Reset before loading, so a load requested by the new scene's hooks survives until the end of
    // the next frame.
    requestedLoad_ = -1;
    LoadSceneNow(index);
  }
}

void Engine::DestroyNow(Object& o) {
  if (!o.alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(&o)) {
    DestroyObjects({go});
    return;
  }
  auto* c = dynamic_cast<Component*>(&o);
  if (!c) return;
  GameObject& go = *c->gameObject_;
  // Holds the component until the method returns, even after components_ has let go of it.
  auto keep = c->shared_from_this();
  auto* mb = AsScript(c);
  auto* builtin = AsBuiltin(c);
  if (mb) {
    mb->StopAllCoroutines();
    if (mb->enabledCalled_) Disable(*mb);
  }
  if (builtin) Participate(*builtin, false);
  // OnDisable has run with the component alive; from here on gameObject() throws, so an OnDestroy
  // hook cannot use it. OnDestroy goes only to scripts that had Awake.
  c->MarkDestroyed();
  if (mb && mb->awakened_) Call(*mb, &MonoBehaviour::OnDestroy, "OnDestroy");
  if (builtin) Remove(*builtin);
  go.scene_->UnindexComponent(c);
  auto& v = go.components_;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; }), v.end());
  GameObject::componentsRemoved_.fetch_add(1, std::memory_order_relaxed);
}

void Engine::DestroyObjects(const std::vector<GameObject*>& roots) {
  // Gather every object of the trees, parents before children.
  std::vector<std::shared_ptr<GameObject>> all;
  for (GameObject* root : roots) {
    if (!root->alive()) continue;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      // Shared ownership keeps every object valid through all the passes below, including its
      // removal from the scene.
      all.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
      const auto& ch = go->transform_->children();
      // Pushed in reverse so that the first child is popped first: for children A and B, A and its
      // whole subtree are gathered before B.
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  // First every OnDisable, then every object is dead, then every OnDestroy: a
  // signal fired from OnDestroy never reaches a component of the dying trees.
  for (auto& go : all) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      if (auto* mb = AsScript(go->components_[i].get())) {
        mb->StopAllCoroutines();
        if (mb->enabledCalled_) Disable(*mb);
      } else if (auto* b = AsBuiltin(go->components_[i].get())) {
        Participate(*b, false);
      }
    }
  }
  for (auto& go : all) {
    go->MarkDestroyed();
    for (auto& c : go->components_) c->MarkDestroyed();
  }
  for (auto& go : all)
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      if (auto* mb = AsScript(go->components_[i].get()); mb && mb->awakened_)
        Call(*mb, &MonoBehaviour::OnDestroy, "OnDestroy");
      else if (auto* b = AsBuiltin(go->components_[i].get()))
        Remove(*b);
    }
  // Only the roots are unlinked from a surviving parent; links inside the dying trees can stay as
  // they are.
  for (GameObject* root : roots) {
    Transform* p = root->transform_->parent_;
    if (p) p->children_.erase(std::remove(p->children_.begin(), p->children_.end(), root->transform_),
                              p->children_.end());
  }
  for (auto& go : all) go->scene_->RemoveObject(go.get());
  // One call is enough, as the callers pass either a single object or the roots of one scene.
  for (GameObject* root : roots)
    if (!root->transform_->parent_) {
      root->scene_->DropDeadRoots();
      break;
    }
}

// Runs after the behaviour is marked destroyed and after any OnDeactivate. Unlike OnDestroy, it
// does not depend on the behaviour ever having been active.
void Engine::Remove(BuiltinBehaviour& b) {
  try {
    b.OnRemove();
  } catch (...) {
    Log::CaughtException(b.componentType().name() + ".OnRemove");
  }
}

// Null is ignored. The object stays alive until the end of the frame at the earliest.
void Destroy(Object* object, float delay) {
  if (object) Engine::Current().QueueDestroy(*object, delay);
}

// ---- cloning ----------------------------------------------------------------

namespace {
// Collects the original-to-clone map and the component pairs while the tree is built. Fields are
// copied only afterwards, when a reference to any object of the tree can find its clone.
struct CloneJob {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> components;
};

GameObject* CloneTree(const GameObject& src, Scene& dst, CloneJob& job) {
  GameObject* go = dst.CreateGameObject(src.name());
  go->tag(src.tag());
  go->layer(src.layer());
  go->SetActive(src.activeSelf());
  Transform& t = go->transform();
  t.localPosition(src.transform().localPosition());
  t.localRotation(src.transform().localRotation());
  t.localScale(src.transform().localScale());
  job.map.Add(&src, go);
  job.map.Add(&src.transform(), &t);
  for (const auto& c : src.components()) {
    // The new object already has its transform, whose values were set above.
    if (c.get() == &src.transform()) continue;
    Component* copy = go->AddComponent(c->componentType());
    // A component that could not be made is left out of the map, so references to it in the clone
    // keep naming the original.
    if (!copy) continue;
    if (auto* b = dynamic_cast<const Behaviour*>(c.get())) static_cast<Behaviour*>(copy)->enabled(b->enabled());
    job.map.Add(c.get(), copy);
    job.components.emplace_back(c.get(), copy);
  }
  for (Transform* child : src.transform().children()) {
    GameObject* cc = CloneTree(child->gameObject(), dst, job);
    cc->transform().SetParent(&t, false);
  }
  return go;
}
}  // namespace

GameObject* Engine::Clone(const GameObject& original, Transform* parent, bool keepLocal) {
  if (!original.alive()) {
    Log::Error("The object to instantiate has been destroyed");
    return nullptr;
  }
  // Without a parent the clone goes into the active scene, whichever scene the original belongs
  // to.
  Scene& scene = parent ? parent->gameObject().scene() : *active_;
  const Vector3 worldPos = original.transform().position();
  const Quaternion worldRot = original.transform().rotation();
  CloneJob job;
  ++scene.building_;
  GameObject* root = CloneTree(original, scene, job);
  root->name(original.name() + "(Clone)");
  // A reference to a child of the original becomes one to the cloned child; a reference to
  // something outside the tree is kept.
  for (auto& [from, to] : job.components)
    for (const FieldInfo& f : from->componentType().fields()) f.copy(*from, *to, job.map);
  if (parent) root->transform().SetParent(parent, false);
  // Under an unrotated, unscaled parent at (10, 0, 0), a root original at (1, 2, 3) gives a clone
  // at (1, 2, 3) here, but at (11, 2, 3) when the local values are kept.
  if (!keepLocal) {
    root->transform().position(worldPos);
    root->transform().rotation(worldRot);
  }
  --scene.building_;
  // Hooks come last, so they see copied fields and the final parent.
  if (scene.live_ && scene.building_ == 0) ActivateTree(*root);
  return root;
}

GameObject* Instantiate(const GameObject* original) {
  return original ? Engine::Current().Clone(*original, nullptr, false) : nullptr;
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
  return original ? Engine::Current().Clone(*original, parent, !instantiateInWorldSpace) : nullptr;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  // Local values are kept because the world pose is overwritten right after.
  GameObject* go = original ? Engine::Current().Clone(*original, parent, true) : nullptr;
  if (go) {
    go->transform().position(position);
    go->transform().rotation(rotation);
  }
  return go;
}

// ---- statics ------------------------------------------------------------------

float Time::deltaTime() {
  // Lets the same script code work in Update and in FixedUpdate.
  const Engine& e = Engine::Current();
  return e.inFixedStep ? e.fixedDeltaTime : e.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime; }
float Time::time() {
  const Engine& e = Engine::Current();
  return static_cast<float>(e.inFixedStep ? e.fixedTime : e.time);
}
float Time::unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtimeSinceStartup); }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime; }
float Time::timeScale() { return Engine::Current().timeScale; }
// Negative scales become 0, so game time cannot run backwards. At 0 the fixed steps stop, while
// Update still runs with a deltaTime of 0.
void Time::timeScale(float scale) { Engine::Current().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return Engine::Current().frameCount; }

int Application::targetFrameRate() { return Engine::Current().targetFrameRate; }
void Application::targetFrameRate(int fps) { Engine::Current().targetFrameRate = fps; }

void SceneManager::LoadScene(int buildIndex) { Engine::Current().RequestSceneLoad(buildIndex); }
// After LoadScene this is still the old scene until the frame ends.
Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
int SceneManager::sceneCountInBuildSettings() {
  return static_cast<int>(Engine::Current().buildList().size());
}

}  // namespace engine
