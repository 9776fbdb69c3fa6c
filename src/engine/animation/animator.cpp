/*
 * Plays keyframed clips on a hierarchy of transforms under a state machine read from JSON. Loading
 * turns the names in the JSON into indices, and the resulting controller is shared and read-only,
 * while each animator holds its own parameter values, behaviours, current state and time. A
 * per-engine list advances the active animators once in the animation stage: time moves, the pose
 * is written, clip events fire, behaviours update, and then at most one transition is taken.
 * Events and behaviours run outside code that may jump to another state, switch the animator off
 * or destroy it, so the steps after such a call check again before going on. An animator builds
 * its runtime data on first use after a controller is set, by comparing `built_` with the
 * controller.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// ---- the per-engine system ------------------------------------------------------

class AnimatorSystem {
 public:
  // The factory registers the stage together with making the system, so one system means one
  // advance per frame. The stage holds a bare pointer and so does not itself keep the system
  // alive.
  static std::shared_ptr<AnimatorSystem> For(Engine& engine) {
    return engine.ctx<AnimatorSystem>([&engine] {
      auto s = std::make_shared<AnimatorSystem>();
      AnimatorSystem* system = s.get();
      engine.AddStage(Stage::Animation, [system] { system->AdvanceAll(Time::deltaTime()); },
                      StageOrder::kAnimators);
      return s;
    });
  }
  void Add(Animator& a) {
    // The flag keeps an animator from being listed twice, which would advance it twice a frame.
    if (a.listed_) return;
    a.listed_ = true;
    animators_.push_back(&a);
  }
  void Remove(Animator& a) {
    if (!a.listed_) return;
    a.listed_ = false;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), &a), animators_.end());
  }
  // An animator being freed: no walk under way may reach it any more.
  void Forget(Animator& a) {
    // Removing edits the main list, but a walk under way reads its own copy of the pointers. There
    // the entry is set to null and not erased, because erasing would upset the iteration in
    // progress.
    Remove(a);
    for (std::vector<Animator*>* walk : walks_) std::replace(walk->begin(), walk->end(), &a, static_cast<Animator*>(nullptr));
  }
  void AdvanceAll(float dt) {
    // Events may switch animators off or destroy them: walk a copy, taking
    // only those still alive and listed when their turn comes.
    std::vector<Animator*> list;
    list.swap(scratch_);  // the scratch's room, safe if an event came back here
    // An animator switched on during the walk is not in this copy and gets its first advance on
    // the next one.
    list.assign(animators_.begin(), animators_.end());
    walks_.push_back(&list);
    for (Animator* a : list) {
      // The null test comes first: an entry whose animator was freed during this walk has been
      // nulled, and the other two tests would read through it.
      if (!a || !a->alive() || !a->listed_) continue;
      // Caught per animator, so a handler that throws costs the others nothing and the `pop_back`
      // below is still reached.
      try {
        a->Advance(dt);
      } catch (...) {
        Log::CaughtException("Animator.Advance");
      }
    }
    walks_.pop_back();
    // Clearing keeps the capacity, and swapping it back lets the next frame fill the list without
    // allocating.
    list.clear();
    scratch_.swap(list);
  }

 private:
  std::vector<Animator*> animators_;
  std::vector<Animator*> scratch_;
  std::vector<std::vector<Animator*>*> walks_;  // the walks under way, innermost last
};

// ---- behaviours -------------------------------------------------------------------

namespace {
std::map<std::string, StateMachineBehaviour::Factory, std::less<>>& Factories() {
  // A local static is built on first call, so behaviours may register from static initialisers in
  // any order. `std::less<>` allows lookup by `string_view` without making a string.
  static std::map<std::string, StateMachineBehaviour::Factory, std::less<>> f;
  return f;
}

Vector3 ReadVec3(const nlohmann::json& v) {
  if (!v.is_array() || v.size() != 3) throw std::runtime_error("expected [x, y, z], got " + v.dump());
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}
}  // namespace

// Registering a type again replaces its factory. Animators ask for behaviours in `Start`, so a
// type must be registered before the first animator using it starts.
void StateMachineBehaviour::Register(std::string type, Factory factory) {
  Factories()[std::move(type)] = std::move(factory);
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(std::string_view type) {
  auto it = Factories().find(type);
  return it == Factories().end() ? nullptr : it->second();
}

// Compares with the state's plain name, the same text the JSON gives it; there is no layer prefix.
bool AnimatorStateInfo::IsName(std::string_view name) const { return Animator::StringToHash(name) == shortNameHash; }

// ---- assets -----------------------------------------------------------------------

AnimationClip AnimationClip::FromJson(const std::string& name, const nlohmann::json& j) {
  AnimationClip c;
  c.name = name;
  c.length = j.value("length", 1.0f);
  // Later code divides by the length and wraps time with it, so zero cannot be let through.
  if (!(c.length > 0)) throw std::runtime_error("clip \"" + name + "\": length must be positive");
  c.loop = j.value("loop", false);
  for (const auto& e : j.value("events", nlohmann::json::array())) {
    AnimationEvent ev{e.at("time").get<float>(), e.at("function").get<std::string>()};
    // Both ends are allowed: an event may lie at 0 or exactly at the length.
    if (ev.time < 0 || ev.time > c.length)
      throw std::runtime_error("clip \"" + name + "\": event " + ev.functionName + " lies outside the clip");
    c.events.push_back(std::move(ev));
  }
  std::stable_sort(c.events.begin(), c.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  for (const auto& cj : j.value("curves", nlohmann::json::array())) {
    AnimationCurve curve;
    curve.path = cj.value("path", "");
    const std::string prop = cj.at("property").get<std::string>();
    if (prop == "localPosition")
      curve.property = AnimationCurve::Property::LocalPosition;
    else if (prop == "localRotation")
      curve.property = AnimationCurve::Property::LocalRotation;
    else if (prop == "localScale")
      curve.property = AnimationCurve::Property::LocalScale;
    else
      throw std::runtime_error("clip \"" + name + "\": unknown curve property \"" + prop + "\"");
    float last = -1;
    for (const auto& k : cj.at("keys")) {
      float t = k.at("time").get<float>();
      // Equal times are accepted and make a step. With keys at 0, 0.5, 0.5 and 1, the pose nears
      // the second key before 0.5 and takes the third from 0.5 on.
      if (t < last) throw std::runtime_error("clip \"" + name + "\": curve keys out of order");
      last = t;
      curve.times.push_back(t);
      Vector3 v = ReadVec3(k.at("value"));
      // One of the two value lists is filled, depending on the property, and it runs parallel to
      // `times`: the same index names a key in both.
      if (curve.property == AnimationCurve::Property::LocalRotation)
        curve.rotations.push_back(EulerToQuaternion(v));
      else
        curve.values.push_back(v);
    }
    // `ApplyPose` computes the last key as size minus one, which would wrap round for an empty
    // curve.
    if (curve.times.empty()) throw std::runtime_error("clip \"" + name + "\": a curve without keys");
    c.curves.push_back(std::move(curve));
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j) {
  // Parameters, clips, states and transitions are read in that order because each part looks up
  // names in the ones before it. Any unknown name throws, so a controller that is returned holds
  // resolved indices.
  auto c = std::make_shared<AnimatorController>();
  for (const auto& p : j.value("parameters", nlohmann::json::array())) {
    Parameter par;
    par.name = p.at("name").get<std::string>();
    par.hash = Animator::StringToHash(par.name);
    const std::string type = p.value("type", "float");
    if (type == "float")
      par.type = AnimatorParameterType::Float;
    else if (type == "int")
      par.type = AnimatorParameterType::Int;
    else if (type == "bool")
      par.type = AnimatorParameterType::Bool;
    else if (type == "trigger")
      par.type = AnimatorParameterType::Trigger;
    else
      throw std::runtime_error("parameter \"" + par.name + "\": unknown type \"" + type + "\"");
    if (p.contains("default")) {
      const auto& d = p["default"];
      // All parameter kinds are stored as floats; a boolean default becomes 1 or 0.
      par.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
    }
    // Parameters are looked up by hash alone, so this also refuses two different names that happen
    // to share a hash.
    if (c->FindParameter(par.hash) >= 0) throw std::runtime_error("parameter \"" + par.name + "\" appears twice");
    c->parameters.push_back(std::move(par));
  }
  std::map<std::string, int> clipIndex;
  // Kept in a named variable because `items()` refers to the object it is called on; a temporary
  // would be gone while the loop runs.
  const nlohmann::json clipsJson = j.value("clips", nlohmann::json::object());
  for (const auto& [name, cj] : clipsJson.items()) {
    clipIndex[name] = static_cast<int>(c->clips.size());
    c->clips.push_back(AnimationClip::FromJson(name, cj));
  }
  for (const auto& s : j.at("states")) {
    State st;
    st.name = s.at("name").get<std::string>();
    st.hash = Animator::StringToHash(st.name);
    if (s.contains("clip")) {
      auto it = clipIndex.find(s["clip"].get<std::string>());
      if (it == clipIndex.end()) throw std::runtime_error("state \"" + st.name + "\": unknown clip");
      st.clip = it->second;
    }
    st.speed = s.value("speed", 1.0f);
    if (s.contains("speedParameter")) {
      st.speedParameter = c->FindParameter(Animator::StringToHash(s["speedParameter"].get<std::string>()));
      if (st.speedParameter < 0) throw std::runtime_error("state \"" + st.name + "\": unknown speed parameter");
    }
    // The state's own setting wins; without one it follows its clip, and a state with no clip does
    // not loop.
    st.loop = s.value("loop", st.clip >= 0 && c->clips[static_cast<std::size_t>(st.clip)].loop);
    for (const auto& b : s.value("behaviours", nlohmann::json::array())) st.behaviours.push_back(b);
    // Checked before the state is added, or it would find itself.
    if (c->FindState(st.name) >= 0) throw std::runtime_error("state \"" + st.name + "\" appears twice");
    c->states.push_back(std::move(st));
  }
  // `Start` enters the default state unconditionally, so there has to be one. Unless named, it is
  // the first listed.
  if (c->states.empty()) throw std::runtime_error("a controller needs at least one state");
  c->defaultState = 0;
  if (j.contains("defaultState")) {
    c->defaultState = c->FindState(j["defaultState"].get<std::string>());
    if (c->defaultState < 0) throw std::runtime_error("unknown default state");
  }
  static const std::map<std::string, Condition::Mode> modes = {
      {"if", Condition::Mode::If},           {"ifNot", Condition::Mode::IfNot},
      {"greater", Condition::Mode::Greater}, {"less", Condition::Mode::Less},
      {"equals", Condition::Mode::Equals},   {"notEqual", Condition::Mode::NotEqual}};
  for (const auto& t : j.value("transitions", nlohmann::json::array())) {
    Transition tr;
    const std::string from = t.at("from").get<std::string>();
    // Here -1 means any state, but it is also what a failed lookup returns. The check below
    // therefore looks at the text as well.
    tr.from = from == "Any" ? -1 : c->FindState(from);
    tr.to = c->FindState(t.at("to").get<std::string>());
    if ((from != "Any" && tr.from < 0) || tr.to < 0)
      throw std::runtime_error("transition " + from + " -> " + t.at("to").get<std::string>() + ": unknown state");
    for (const auto& cj : t.value("conditions", nlohmann::json::array())) {
      Condition cond;
      const std::string pname = cj.at("parameter").get<std::string>();
      cond.parameter = c->FindParameter(Animator::StringToHash(pname));
      if (cond.parameter < 0) throw std::runtime_error("condition on unknown parameter \"" + pname + "\"");
      auto m = modes.find(cj.value("mode", "if"));
      if (m == modes.end()) throw std::runtime_error("condition on \"" + pname + "\": unknown mode");
      cond.mode = m->second;
      cond.threshold = cj.value("threshold", 0.0f);
      tr.conditions.push_back(cond);
    }
    tr.hasExitTime = t.value("hasExitTime", false);
    // Counted in clip lengths, so the default of 1 is the end of the first pass. It has no effect
    // unless `hasExitTime` is set.
    tr.exitTime = t.value("exitTime", 1.0f);
    // The order in the file is the priority: when several transitions could fire, the first listed
    // is taken.
    c->transitions.push_back(std::move(tr));
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromString(std::string_view text) {
  return FromJson(nlohmann::json::parse(std::string(text)));
}

// Reports a missing file, bad JSON and bad content all by throwing. The JSON library's exceptions
// are not `runtime_error`, so a caller wanting all of them catches `std::exception`.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open animator controller " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return FromString(ss.str());
}

int AnimatorController::FindParameter(int hash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  const int h = Animator::StringToHash(name);
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == h && states[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- the animator ------------------------------------------------------------------

Animator::Animator() = default;
Animator::~Animator() {
  // Not just `Remove`: a handler may free an animator while a walk still holds a pointer to it.
  if (system_) system_->Forget(*this);
}

int Animator::StringToHash(std::string_view name) {
  // The result is cast to a signed int, so negative ids are ordinary: "a" gives -468965076.
  // Hashing as unsigned char gives the same id whether or not plain char is signed.
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void Animator::OnActivate() {
  system_ = AnimatorSystem::For(Engine::Current());
  system_->Add(*this);
}

void Animator::OnDeactivate() {
  // `system_` is kept while inactive, so the destructor can still reach the walks.
  if (system_) system_->Remove(*this);
}

void Animator::runtimeAnimatorController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  // Forces a rebuild even when the same controller is set again. Nothing is rebuilt here; the next
  // setter, `Play` or advance calls `Start`.
  built_ = nullptr;
}

void Animator::Start() {
  // Set before anything else: `Enter` below calls behaviours, and one that sets a parameter would
  // otherwise find the animator unbuilt and start it over. The state info handed to them needs it
  // too.
  built_ = controller_.get();
  const auto& ctl = *controller_;
  values_.clear();
  for (const auto& p : ctl.parameters) values_.push_back(p.defaultValue);
  behaviours_.clear();
  behaviours_.resize(ctl.states.size());
  for (std::size_t s = 0; s < ctl.states.size(); ++s)
    for (const auto& bj : ctl.states[s].behaviours) {
      const std::string type = bj.value("type", "");
      auto b = StateMachineBehaviour::Create(type);
      if (!b) {
        Log::Error("Animator: state \"{}\" names an unknown behaviour \"{}\"", ctl.states[s].name, type);
        continue;
      }
      b->Configure(bj);
      behaviours_[s].push_back(std::move(b));
    }
  // One slot per curve of each clip, filled by `Target` when first needed.
  targets_.assign(ctl.clips.size(), {});
  for (std::size_t i = 0; i < ctl.clips.size(); ++i) targets_[i].resize(ctl.clips[i].curves.size());
  // No state is current yet, so entering the default one does not report an exit from another.
  state_ = -1;
  Enter(ctl.defaultState, 0);
}

// Shared by the setters, which warn about an unknown id and then do nothing. The getters return 0
// without a warning.
int Animator::Slot(int id, const char* op) const {
  const int i = controller_ ? controller_->FindParameter(id) : -1;
  if (i < 0) Log::Warning("Animator.{}: parameter {} does not exist", op, id);
  return i;
}

void Animator::SetFloat(int id, float v) {
  // Starting resets the values to their defaults, so it has to happen before the write; otherwise
  // a value set before the first advance would be lost. The other setters do the same.
  if (controller_ && built_ != controller_.get()) Start();
  if (int i = Slot(id, "SetFloat"); i >= 0) values_[static_cast<std::size_t>(i)] = v;
}
void Animator::SetInteger(int id, int v) {
  if (controller_ && built_ != controller_.get()) Start();
  if (int i = Slot(id, "SetInteger"); i >= 0) values_[static_cast<std::size_t>(i)] = static_cast<float>(v);
}
void Animator::SetBool(int id, bool v) {
  if (controller_ && built_ != controller_.get()) Start();
  if (int i = Slot(id, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)] = v ? 1.0f : 0.0f;
}
// A trigger is a value of 1 that stays until a transition testing it fires or `ResetTrigger`
// clears it.
void Animator::SetTrigger(int id) { SetBool(id, true); }
void Animator::ResetTrigger(int id) { SetBool(id, false); }

float Animator::GetFloat(int id) const {
  const int i = controller_ ? controller_->FindParameter(id) : -1;
  if (i < 0) return 0;
  // A const getter cannot start the animator, so before that it answers with the controller's
  // default, the value starting would give.
  if (built_ != controller_.get()) return controller_->parameters[static_cast<std::size_t>(i)].defaultValue;
  return values_[static_cast<std::size_t>(i)];
}
// Rounds to the nearest whole number: a float parameter of 2.6 reads as 3.
int Animator::GetInteger(int id) const { return static_cast<int>(std::lround(GetFloat(id))); }
bool Animator::GetBool(int id) const { return GetFloat(id) != 0; }

// Multiplies the state's speed, the animator's and, if named, a parameter: 1.5 * 2 * 0.5 = 1.5.
// Needs a current state.
float Animator::StateSpeed() const {
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  float s = st.speed * speed;
  if (st.speedParameter >= 0) s *= values_[static_cast<std::size_t>(st.speedParameter)];
  return s;
}

float Animator::StateLength() const {
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  // A state without a clip counts as one second long, so normalised time and exit times still work
  // in it.
  return st.clip >= 0 ? controller_->clips[static_cast<std::size_t>(st.clip)].length : 1.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  AnimatorStateInfo info;
  if (!controller_ || built_ != controller_.get() || state_ < 0) return info;
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  info.shortNameHash = st.hash;
  info.length = StateLength();
  // Not wrapped for loops: 5 s into a 2 s clip reads 2.5, two full passes and a half.
  info.normalizedTime = time_ / info.length;
  info.speed = StateSpeed();
  info.loop = st.loop;
  return info;
}

void Animator::Enter(int state, float time) {
  state_ = state;
  time_ = time;
  // A start part-way leaves this false, so an event lying exactly at the starting time counts as
  // already passed.
  fresh_ = time == 0;
  // The pose is written before the behaviours are told, so they see the new state's first pose.
  ApplyPose();
  const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
  for (auto& b : behaviours_[static_cast<std::size_t>(state)]) b->OnStateEnter(*this, info, 0);
}

// Must run while `state_` and `time_` still describe the state being left, since the info for the
// behaviours is built from them.
void Animator::Exit() {
  if (state_ < 0) return;
  const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
  for (auto& b : behaviours_[static_cast<std::size_t>(state_)]) b->OnStateExit(*this, info, 0);
}

void Animator::Play(std::string_view stateName, int, float normalizedTime) {
  if (!controller_) return;
  if (built_ != controller_.get()) Start();
  const int s = controller_->FindState(stateName);
  if (s < 0) {
    Log::Warning("Animator.Play: state \"{}\" does not exist", stateName);
    return;
  }
  Exit();
  // Set ahead of `Enter` because `StateLength` reads it: 0.5 into a 2 s state must become 1 s by
  // the new state's length, not the old one's. Playing the current state restarts it.
  state_ = s;
  Enter(s, normalizedTime * StateLength());
}

Transform* Animator::Target(std::size_t clip, std::size_t curve) {
  Ref<Transform>& slot = targets_[clip][curve];
  // The cached reference is empty if the transform was not found or has since been destroyed. The
  // path is then searched again, so a child added later is picked up.
  if (Transform* t = slot.get()) return t;
  const std::string& path = controller_->clips[clip].curves[curve].path;
  Transform* t = &transform();
  std::size_t start = 0;
  // Walks the path one name at a time from the animator's own transform: "hips/arm" finds "hips",
  // then "arm" below it. An empty path is the animator's own object.
  while (t && start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    t = t->Find(std::string_view(path).substr(start, end - start));
    start = end + 1;
  }
  slot = t;
  return t;
}

void Animator::ApplyPose() {
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  if (st.clip < 0) return;
  const auto clipIndex = static_cast<std::size_t>(st.clip);
  const AnimationClip& clip = controller_->clips[clipIndex];
  // Looping time wraps and other time stops at the end: at 5 s a 2 s clip shows 1 s when looping
  // and 2 s when not. `fmod` keeps the sign, so -0.5 is brought up to 1.5 on the next line.
  float t = st.loop ? std::fmod(time_, clip.length) : std::min(time_, clip.length);
  if (t < 0) t += clip.length;
  for (std::size_t i = 0; i < clip.curves.size(); ++i) {
    const AnimationCurve& c = clip.curves[i];
    Transform* target = Target(clipIndex, i);
    if (!target) continue;
    const auto& ts = c.times;
    // `k` is the first key after `t`. With keys at 0, 1 and 2 and `t` at 1.25, `a` is 1, `b` is 2
    // and `u` is 0.25. Before the first key or after the last, `a` equals `b` and that key is
    // held.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
    std::size_t a = k == 0 ? 0 : k - 1;
    std::size_t b = std::min(k, ts.size() - 1);
    float u = (b == a || ts[b] == ts[a]) ? 0.0f : (t - ts[a]) / (ts[b] - ts[a]);
    switch (c.property) {
      case AnimationCurve::Property::LocalPosition:
        target->localPosition(glm::mix(c.values[a], c.values[b], u));
        break;
      case AnimationCurve::Property::LocalScale:
        target->localScale(glm::mix(c.values[a], c.values[b], u));
        break;
      case AnimationCurve::Property::LocalRotation:
        target->localRotation(glm::slerp(c.rotations[a], c.rotations[b], u));
        break;
    }
  }
}

void Animator::FireEvents(float from, float to, Ref<Animator>& self) {
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  if (st.clip < 0 || to <= from) return;
  const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(st.clip)];
  if (clip.events.empty()) return;
  const float len = clip.length;
  // Every pass of an event's time in (from, to], in playback order. A state
  // just entered starts its interval just before 0 so events at 0 fire.
  struct Pass {
    double at;
    std::size_t event;
  };
  std::vector<Pass> passes;
  for (std::size_t e = 0; e < clip.events.size(); ++e) {
    const double et = clip.events[e].time;
    if (st.loop) {
      // Passes are et + k * len for k >= 0 (an event at the very end is the
      // same moment as one at the start of the next loop, counted once).
      double first = std::floor((static_cast<double>(from) - et) / len) + 1;
      // Matters for an event at the very end of the clip: on entry the formula gives -1, which
      // would place a pass at time 0 and fire the end event at the start.
      if (first < 0) first = 0;
      for (double k = first;; ++k) {
        const double at = et + k * len;
        if (at > to) break;
        // Tested again because rounding in the division may start one loop too early.
        if (at > from) passes.push_back({at, e});
      }
    } else if (et > from && et <= to) {
      passes.push_back({et, e});
    }
  }
  if (passes.empty()) return;
  // Passes were gathered event by event, so a step spanning several loops needs them put in time
  // order. Events at the same moment keep their order in the clip.
  std::stable_sort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) { return a.at < b.at; });
  // `self` belongs to `Advance`, which uses it afterwards to learn whether a handler destroyed the
  // animator. It is taken only when there is something to fire.
  if (!self.identity()) self = Ref<Animator>(this);
  const int state = state_;
  for (const Pass& p : passes) {
    // A handler may destroy the object, switch this animator off or jump.
    if (!self || !participating() || state_ != state) return;
    const std::string& fn = clip.events[p.event].functionName;
    if (gameObject().SendMessage(fn) == 0)
      Log::Warning("Animation event \"{}\" of clip \"{}\" has no receiver on {}", fn, clip.name, gameObject().name());
  }
}

bool Animator::Holds(const AnimatorController::Condition& c) const {
  const float v = values_[static_cast<std::size_t>(c.parameter)];
  using M = AnimatorController::Condition::Mode;
  switch (c.mode) {
    case M::If:
      return v != 0;
    case M::IfNot:
      return v == 0;
    case M::Greater:
      return v > c.threshold;
    case M::Less:
      return v < c.threshold;
    case M::Equals:
      return v == c.threshold;
    case M::NotEqual:
      return v != c.threshold;
  }
  return false;
}

bool Animator::TryTransition(float prevNormalized) {
  const auto& st = controller_->states[static_cast<std::size_t>(state_)];
  const float now = time_ / StateLength();
  for (const auto& tr : controller_->transitions) {
    // An any-state transition skips the state it leads to, or it would restart that state on each
    // advance while its conditions hold. A transition naming a state as both ends is allowed.
    if (tr.from != state_ && !(tr.from == -1 && tr.to != state_)) continue;
    if (tr.hasExitTime) {
      // In a loop an exit time below 1 is reached at the moment it is crossed, once per pass: 0.75
      // is reached going from 1.7 to 1.8, and conditions must hold on that advance. Otherwise it
      // stays reached, and the conditions may come true later.
      bool reached;
      if (st.loop && tr.exitTime < 1)
        reached = std::floor(now - tr.exitTime) > std::floor(prevNormalized - tr.exitTime) ||
                  (prevNormalized < tr.exitTime && now >= tr.exitTime);
      else
        reached = now >= tr.exitTime;
      if (!reached) continue;
    }
    // Without conditions this stays true, so the exit time alone decides, or the state is left at
    // once.
    bool ok = true;
    for (const auto& c : tr.conditions) ok = ok && Holds(c);
    if (!ok) continue;
    // Triggers are used up by the transition they fire.
    for (const auto& c : tr.conditions)
      if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
        values_[static_cast<std::size_t>(c.parameter)] = 0;
    // Triggers are cleared by now, so one set again by an exit or enter handler is kept for a
    // later transition. The new state begins at 0; time past the exit point is not carried over.
    Exit();
    Enter(tr.to, 0);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (!controller_) return;
  if (built_ != controller_.get()) Start();
  if (state_ < 0) return;
  const float length = StateLength();
  const float prev = time_;
  // A negative speed holds the state where it is. When the step is 0, as with the game paused, no
  // events fire, but behaviours still update and transitions are still tried.
  const float step = std::max(0.0f, StateSpeed()) * dt;
  time_ += step;
  // Written before the events, so their handlers see the pose of this frame.
  ApplyPose();
  // Taken before the first handler that might destroy this animator; while
  // none has run, the animator itself says whether it lives.
  Ref<Animator> self;
  auto alive = [&] { return self.identity() ? static_cast<bool>(self) : this->alive(); };
  const int state = state_;
  if (step > 0) {
    // Just entered: an event at time 0 counts as passed on the first advance.
    FireEvents(fresh_ ? -1e-6f : prev, time_, self);
    fresh_ = false;
  }
  // After a jump the new state has already been entered and posed; its behaviours and transitions
  // wait for the next advance.
  if (!alive() || !participating() || state_ != state) return;
  auto& behaviours = behaviours_[static_cast<std::size_t>(state_)];
  if (!behaviours.empty()) {
    if (!self.identity()) self = Ref<Animator>(this);
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    for (auto& b : behaviours) {
      b->OnStateUpdate(*this, info, 0);
      // `self` is tested first because a destroyed animator's `state_` must not be read, nor the
      // behaviour list the loop is walking.
      if (!self || state_ != state) return;
    }
  }
  TryTransition(prev / length);
}

}  // namespace engine
