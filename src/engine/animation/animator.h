#pragma once
// Animators: a state machine of clips driven by parameters. Clips move named
// child objects by keyframes and fire events that call described methods on
// the animator's object (GameObject::SendMessage). Animators advance in the
// frame's animation stage, after Update and the routines, before LateUpdate.
//
// Controller asset (JSON):
// {
//   "parameters": [ {"name": "isAttacking", "type": "bool", "default": false},
//                   {"name": "attackIndex", "type": "int"},      // int, float, bool, trigger
//                   {"name": "animationSpeed", "type": "float", "default": 1} ],
//   "clips": { "Attack": { "length": 1.0, "loop": true,
//                          "events": [ {"time": 0.5, "function": "DamageUnit"} ],
//                          "curves": [ {"path": "Body/Arm", "property": "localRotation",
//                                       "keys": [ {"time": 0, "value": [0, 0, 0]},
//                                                 {"time": 0.5, "value": [0, 0, -80]} ]} ] } },
//   "defaultState": "Idle",
//   "states": [ {"name": "Attack", "clip": "Attack", "speed": 1, "speedParameter": "animationSpeed",
//                "loop": true, "behaviours": [ {"type": "RandomAnimatorIntSetter", ...} ]} ],
//   "transitions": [ {"from": "Idle", "to": "Attack",           // "from": "Any" for any state
//                     "conditions": [ {"parameter": "isAttacking", "mode": "if"} ],
//                     "hasExitTime": false, "exitTime": 0.9} ]
// }
// Curve properties: "localPosition", "localScale" (vectors) and
// "localRotation" (Euler degrees, interpolated as rotations). Condition modes:
// "if", "ifNot" (bools, triggers), "greater", "less", "equals", "notEqual"
// (with "threshold"). A state's "loop" defaults to its clip's.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mono_behaviour.h"
#include "engine/core/transform.h"

namespace engine {

class Animator;
class AnimatorSystem;

struct AnimationEvent {
  float time = 0;
  std::string functionName;
};

struct AnimationCurve {
  enum class Property { LocalPosition, LocalRotation, LocalScale };
  std::string path;  // "" for the animator's own object, "A/B" below it
  Property property = Property::LocalPosition;
  std::vector<float> times;
  std::vector<Vector3> values;       // positions, scales
  std::vector<Quaternion> rotations;  // for LocalRotation
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<AnimationCurve> curves;

  static AnimationClip FromJson(const std::string& name, const nlohmann::json& j);
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorStateInfo {
  int shortNameHash = 0;
  float normalizedTime = 0;  // grows past 1 on each loop
  float length = 0;
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view name) const;
};

// A script attached to a state of a controller; each animator gets its own
// instances, made from the asset's entry by a registered factory.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  // Reads the asset entry's own fields.
  virtual void Configure(const nlohmann::json&) {}

  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  static void Register(std::string type, Factory factory);
  template <class T>
  static void Register(std::string type) {
    Register(std::move(type), [] { return std::make_unique<T>(); });
  }
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view type);
};

class AnimatorController {
 public:
  struct Parameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
  };
  struct Condition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = -1;
    Mode mode = Mode::If;
    float threshold = 0;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
  };
  struct State {
    std::string name;
    int hash = 0;
    int clip = -1;
    float speed = 1;
    int speedParameter = -1;
    bool loop = false;
    std::vector<nlohmann::json> behaviours;
  };

  std::vector<Parameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;

  // Throws std::runtime_error naming what is wrong.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j);
  static std::shared_ptr<AnimatorController> FromString(std::string_view text);
  static std::shared_ptr<AnimatorController> Load(const std::string& path);

  int FindParameter(int hash) const;
  int FindState(std::string_view name) const;
};

class Animator : public BuiltinBehaviour {
 public:
  Animator();
  ~Animator() override;

  std::shared_ptr<const AnimatorController> runtimeAnimatorController() const { return controller_; }
  // Starts the controller's default state at the next advance.
  void runtimeAnimatorController(std::shared_ptr<const AnimatorController> c);
  float speed = 1;

  static int StringToHash(std::string_view name);

  void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
  void SetFloat(int id, float v);
  void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v); }
  void SetInteger(int id, int v);
  void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
  void SetBool(int id, bool v);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
  // Jumps to a state (its enter hooks run at once).
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // Moves the animation on by dt seconds (the animation stage calls it).
  void Advance(float dt);

  static void Describe(Schema<Animator>& s) {
    s.Field("controller", &Animator::controller_).Field("speed", &Animator::speed);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  int Slot(int id, const char* op) const;
  void Start();
  void Enter(int state, float time);
  void Exit();
  void ApplyPose();
  // Takes `self` before the first handler runs.
  void FireEvents(float from, float to, Ref<Animator>& self);
  bool TryTransition(float prevNormalized);
  bool Holds(const AnimatorController::Condition& c) const;
  float StateSpeed() const;
  float StateLength() const;
  Transform* Target(std::size_t clip, std::size_t curve);

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<AnimatorSystem> system_;
  std::vector<float> values_;
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
  std::vector<std::vector<Ref<Transform>>> targets_;
  const AnimatorController* built_ = nullptr;
  friend class AnimatorSystem;
  bool listed_ = false;  // in its system's list of animators to advance
  int state_ = -1;
  float time_ = 0;  // seconds into the state, at the state's speed
  bool fresh_ = false;  // entered at 0 and not moved yet
};

}  // namespace engine
