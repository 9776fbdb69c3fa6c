#pragma once
// The frame loop, the scenes, time and the object lifecycle. One Engine is
// current at a time; tests make their own and step it with Frame(dt).
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/scene.h"

namespace engine {

struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> build;
};

// Places where other engine systems join the frame.
enum class Stage {
  Input,        // 1: after time advances
  PhysicsStep,  // 3: after each fixed step's FixedUpdate
  Animation,    // 6: tweens, then animators
  Camera,       // 7: after LateUpdate
  Render,       // 8
  EndOfFrame,   // 9: after destruction and scene loads (saves)
};

// The orders of the systems within a stage (ascending; equal orders run in
// the order they joined). The frame depends on these.
namespace StageOrder {
// Input: the input is sampled first, the frame reads it; then the
// interface hears it; physics and sound start their frame after.
inline constexpr int kInputSample = -100;
inline constexpr int kInputModule = -50;
inline constexpr int kPhysicsFrame = 0;
inline constexpr int kAudioSync = 0;
// Animation: tweens, then particles, then animators and their events.
inline constexpr int kTweens = 0;
inline constexpr int kParticles = 50;
inline constexpr int kAnimators = 100;
// Camera: the rig places the camera; trails follow.
inline constexpr int kCameraRig = 0;
inline constexpr int kTrails = 0;
}  // namespace StageOrder

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent() { return current_; }

  // Build list: index 0 is the first scene.
  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  // Replaces the active scene at once (start-up, tests).
  void LoadSceneNow(int buildIndex);
  // Replaces the active scene at the end of the frame.
  void RequestSceneLoad(int buildIndex);
  // A load is waiting for the end of the frame: the active scene is on its way out.
  bool sceneLoadRequested() const { return requestedLoad_ >= 0; }

  Scene& activeScene() { return *active_; }
  // Scenes loaded so far: tells a reload of the same scene from no change.
  long long sceneLoadCount() const { return sceneLoads_; }
  // Templates: objects that are cloned but never run.
  Scene& assets() { return *assets_; }

  // One frame of dt seconds of real time.
  void Frame(float dt);
  // Systems of one stage run by ascending order, then in the order they joined
  // (see StageOrder).
  int AddStage(Stage stage, std::function<void()> fn, int order = 0);
  void RemoveStage(int id);

  // The engine's own systems (physics world, tweens, animators, input and
  // the interface's input module, cameras and their rig, interface, effects,
  // audio, the renderers' registry, the screenshot target...), one of each
  // type: made by `make` on first use, ended with the engine after its scenes
  // and stages, the last made first. So a component that leaves its system
  // when it goes (SystemMember) always finds it alive, and a second engine
  // sees none of the first's. Stage functions hold their system by plain
  // pointer.
  template <class T, class Make>
  std::shared_ptr<T> ctx(Make&& make) {
    if (auto found = findCtx<T>()) return found;
    std::shared_ptr<T> made = make();
    systems_.push_back({&typeid(T), made});
    return made;
  }
  // The system of type T when it has been made.
  template <class T>
  std::shared_ptr<T> findCtx() const {
    const System* s = findSystem(typeid(T));
    return s ? std::static_pointer_cast<T>(s->system) : nullptr;
  }
  // The same by plain pointer, for lookups made many times a frame.
  template <class T>
  T* findCtxPtr() const {
    const System* s = findSystem(typeid(T));
    return s ? static_cast<T*>(s->system.get()) : nullptr;
  }

  // Time state (read through Time).
  double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  float fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
  long long frameCount = 0;
  bool inFixedStep = false;
  int targetFrameRate = -1;

  // Lifecycle, called by GameObject, Behaviour and the free functions.
  void ComponentAdded(Component& c);
  void ActivateTree(GameObject& go);
  void DeactivateTree(GameObject& go);
  void SetEnabled(Behaviour& b, bool value);
  void QueueDestroy(Object& o, float delay);
  GameObject* Clone(const GameObject& original, Transform* parent, bool keepLocal);
  Coroutine Start(MonoBehaviour& owner, Routine routine);
  void Stop(RoutineState& state);
  std::size_t routineCount() const { return routines_.size(); }

 private:
  enum HookList { kUpdate, kLate, kFixed };
  void Participate(BuiltinBehaviour& b, bool on);
  void Remove(BuiltinBehaviour& b);
  void Enable(MonoBehaviour& mb);
  void Disable(MonoBehaviour& mb);
  void Register(MonoBehaviour& mb, HookList list);
  void Unregister(MonoBehaviour& mb, HookList list);
  void RunHookList(HookList list, void (MonoBehaviour::*hook)(), const char* name);
  void RunStarts();
  void ResumeRoutines();
  void CompactRoutines();
  void RunStage(Stage s);
  void EndOfFrame();
  void DestroyNow(Object& o);
  void DestroyObjects(const std::vector<GameObject*>& roots);
  void UnloadActive();
  bool Call(MonoBehaviour& mb, void (MonoBehaviour::*hook)(), const char* name);

  static Engine* current_;
  Engine* previous_;
  std::vector<SceneEntry> buildList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> assets_;
  int requestedLoad_ = -1;
  long long sceneLoads_ = 0;

  std::vector<MonoBehaviour*> hooks_[3];
  bool hooksDirty_[3] = {false, false, false};
  std::vector<Ref<MonoBehaviour>> starts_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool routinesDirty_ = false;
  std::vector<std::shared_ptr<Object>> destroyQueue_;
  struct Delayed {
    double due;
    std::weak_ptr<Object> target;
  };
  std::vector<Delayed> delayed_;
  struct StageFn {
    int id;
    Stage stage;
    int order;
    std::function<void()> fn;
  };
  std::vector<StageFn> stages_;
  int nextStageId_ = 1;
  struct System {
    const std::type_info* type;
    std::shared_ptr<void> system;
  };
  std::vector<System> systems_;
  const System* findSystem(const std::type_info& type) const {
    // One type_info per type in one binary: most lookups end at a pointer
    // compare, without the name compares of type_info's ==.
    for (const auto& s : systems_)
      if (s.type == &type) return &s;
    for (const auto& s : systems_)
      if (*s.type == type) return &s;
    return nullptr;
  }
};

class Time {
 public:
  // Scaled frame time; inside a fixed step, the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float fixedDeltaTime();
  static float timeScale();
  static void timeScale(float scale);
  static long long frameCount();
};

class Application {
 public:
  static int targetFrameRate();
  static void targetFrameRate(int fps);
};

class SceneManager {
 public:
  static void LoadScene(int buildIndex);
  static Scene& GetActiveScene();
  static int sceneCountInBuildSettings();
};

// Destroys the object (with its children) or the component at the end of the
// frame, or `delay` seconds of scaled time later.
void Destroy(Object* object, float delay = 0);

GameObject* Instantiate(const GameObject* original);
GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Clones the component's object and returns the clone's matching component.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, Transform* parent = nullptr) {
  if (!original) return nullptr;
  const GameObject& go = original->gameObject();
  GameObject* clone = parent ? Instantiate(&go, parent) : Instantiate(&go);
  if (!clone) return nullptr;
  auto index = std::find_if(go.components().begin(), go.components().end(),
                            [&](const auto& c) { return c.get() == original; }) -
               go.components().begin();
  return static_cast<T*>(clone->components()[static_cast<std::size_t>(index)].get());
}

template <class T>
T* FindObjectOfType() {
  return Engine::Current().activeScene().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
  return Engine::Current().activeScene().FindObjectsOfType<T>();
}

}  // namespace engine
