// Engine components and asset kinds that content names beyond the renderer's
// and the bodies': sounds, the mixer, animators, joints.
#include <cmath>

#include "app/app.h"
#include "app/render_types.h"
#include "engine/animation/animator.h"
#include "engine/assets/registry.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"
#include "engine/audio/sound_recipe.h"
#include "engine/effects/line_renderer.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/trail_renderer.h"
#include "engine/physics/physics.h"
#include "util/components.h"

namespace app {
namespace {

using engine::assets::ConvertContext;
using engine::assets::Converters;
using engine::assets::RecordType;
using nlohmann::json;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A file asset's members through a record's table ("type" is the kind's).
template <class T>
bool ReadRecord(const json& j, T& out, ConvertContext& ctx) {
  if (!j.is_object()) {
    ctx.Report("", "wrong value type: expected an object, got " + engine::assets::JsonTypeName(j));
    return false;
  }
  json members = j;
  members.erase("type");
  return engine::assets::ConvertRecordObject(*RecordType::Find(typeid(T)), members, &out, ctx, "");
}

// ---- sounds -----------------------------------------------------------------

bool ReadSound(const json& j, std::shared_ptr<engine::AudioClip>& out, ConvertContext& ctx) {
  engine::SoundRecipe recipe;
  if (!ReadRecord(j, recipe, ctx)) return false;
  if (const std::string problem = recipe.Problem(); !problem.empty()) {
    ctx.Report("", problem);
    return false;
  }
  constexpr int kRate = engine::GameSounds::kRate;
  out = engine::AudioClip::Create("sound", recipe.Synthesise(kRate), 1, kRate);
  return true;
}

// The game's mixer file: its groups (under "Master" unless a parent is
// named), the volumes exposed by parameter name, and where sources that name
// no group go.
struct MixerGroupEntry {
  std::string name;
  std::string parent = "Master";
  float volume = 0;  // dB
  template <class S>
  static void Describe(S& s) {
    s.Field("name", &MixerGroupEntry::name).Field("parent", &MixerGroupEntry::parent).Field("volume", &MixerGroupEntry::volume);
  }
};
struct MixerExposedEntry {
  std::string parameter;
  std::string group;
  template <class S>
  static void Describe(S& s) {
    s.Field("parameter", &MixerExposedEntry::parameter).Field("group", &MixerExposedEntry::group);
  }
};
struct MixerFile {
  std::vector<MixerGroupEntry> groups;
  std::vector<MixerExposedEntry> exposed;
  std::string defaultGroup;
  template <class S>
  static void Describe(S& s) {
    s.Field("groups", &MixerFile::groups).Field("exposed", &MixerFile::exposed).Field("defaultGroup", &MixerFile::defaultGroup);
  }
};


bool ReadMixer(const json& j, std::shared_ptr<engine::AudioMixer>& out, ConvertContext& ctx) {
  MixerFile file;
  if (!ReadRecord(j, file, ctx)) return false;
  auto mixer = std::make_shared<engine::AudioMixer>("Mixer");
  bool ok = true;
  for (std::size_t i = 0; i < file.groups.size(); ++i) {
    const auto& g = file.groups[i];
    const std::string at = "/groups/" + std::to_string(i);
    if (g.name.empty() || mixer->FindGroup(g.name)) {
      ctx.Report(at + "/name", g.name.empty() ? "a group needs a name" : "group " + Quote(g.name) + " appears twice");
      ok = false;
      continue;
    }
    auto parent = mixer->FindGroup(g.parent);
    if (!parent) {
      ctx.Report(at + "/parent", "no group " + Quote(g.parent) + " above this one (groups name earlier ones)");
      ok = false;
      continue;
    }
    mixer->AddGroup(g.name, parent)->volumeDb(g.volume);
  }
  for (std::size_t i = 0; i < file.exposed.size(); ++i) {
    const auto& e = file.exposed[i];
    auto group = mixer->FindGroup(e.group);
    if (!group || e.parameter.empty()) {
      ctx.Report("/exposed/" + std::to_string(i), e.parameter.empty() ? std::string("an exposed volume needs a parameter name")
                                                                  : "no group " + Quote(e.group) + " in the mixer");
      ok = false;
      continue;
    }
    mixer->ExposeVolume(e.parameter, group);
  }
  if (!file.defaultGroup.empty()) {
    mixer->defaultGroup = mixer->FindGroup(file.defaultGroup);
    if (!mixer->defaultGroup) {
      ctx.Report("/defaultGroup", "no group " + Quote(file.defaultGroup) + " in the mixer");
      ok = false;
    }
  }
  if (ok) out = mixer;
  return ok;
}

// A source's group is named in the game's one mixer.
bool ConvertMixerGroup(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* group = static_cast<std::shared_ptr<engine::AudioMixerGroup>*>(out);
  if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
    if (group) group->reset();
    return true;
  }
  if (!v.is_string()) {
    ctx.Report(p, "wrong value type: expected a group of the game's mixer, got " + engine::assets::JsonTypeName(v));
    return false;
  }
  bool ok = false;
  auto mixer = std::static_pointer_cast<const engine::AudioMixer>(
      ctx.FileAsset(kGameMixer, *engine::assets::FileAssetKind::Find(typeid(engine::AudioMixer)), p, &ok));
  if (!ok || !mixer) return false;
  auto found = mixer->FindGroup(v.get<std::string>());
  if (!found) {
    ctx.Report(p, "no group " + Quote(v.get<std::string>()) + " in the game's mixer (" + kGameMixer + ")");
    return false;
  }
  if (group) *group = found;
  return true;
}

// ---- animation ----------------------------------------------------------------

bool ReadController(const json& j, std::shared_ptr<engine::AnimatorController>& out, ConvertContext& ctx) {
  try {
    out = engine::AnimatorController::FromJson(j);
  } catch (const std::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    ctx.Report("", what);
    return false;
  }
  bool ok = true;
  if (out->clips.empty()) {
    ctx.Report("/clips", "a controller needs at least one clip");
    ok = false;
  }
  for (std::size_t i = 0; i < out->states.size(); ++i)
    if (out->states[i].clip < 0) {
      ctx.Report("/states/" + std::to_string(i), "state " + Quote(out->states[i].name) + " has no clip");
      ok = false;
    }
  if (!ok) out.reset();
  return ok;
}

const engine::assets::DocNode* ChildAt(const engine::assets::DocNode* node, const std::string& path) {
  std::size_t from = 0;
  while (node && from <= path.size()) {
    const std::size_t slash = path.find('/', from);
    node = node->Child(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return node;
}

// The controller file, then what it asks of the animator's object: the
// children its curves move and a component for every event's method.
engine::assets::Converter controllerFile;  // the plain file converter, before the checks

bool ConvertAnimatorController(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  using Ptr = std::shared_ptr<const engine::AnimatorController>;
  Ptr controller;
  if (!controllerFile.convert(v, &controller, ctx, p)) return false;
  if (out) *static_cast<Ptr*>(out) = controller;
  const engine::assets::DocNode* owner = ctx.Owner();
  if (!controller || !owner) return true;
  bool ok = true;
  const std::string name = v.get<std::string>();
  for (const auto& clip : controller->clips) {
    for (const auto& curve : clip.curves)
      if (!curve.path.empty() && !ChildAt(owner, curve.path)) {
        ctx.Report(p, "clip " + Quote(clip.name) + " of " + name + " moves " + Quote(curve.path) +
                          ", which the object does not have");
        ok = false;
      }
    for (const auto& event : clip.events) {
      bool found = false;
      for (const auto& c : owner->components) found |= c.type->FindMethod(event.functionName) != nullptr;
      if (!found) {
        ctx.Report(p, "clip " + Quote(clip.name) + " of " + name + " calls " + Quote(event.functionName) +
                          ", a method no component of the object has");
        ok = false;
      }
    }
  }
  return ok;
}

// ---- effects ------------------------------------------------------------------

// Keys on 0..1 in order of time; `read` takes one key's value.
template <class Key, class Read>
bool ConvertKeys(const json& v, std::vector<Key>* out, ConvertContext& ctx, const std::string& p, const char* what,
                 Read read) {
  if (!v.is_array()) {
    ctx.Report(p, std::string("wrong value type: expected a list of ") + what + ", got " +
                      engine::assets::JsonTypeName(v));
    return false;
  }
  std::vector<Key> keys;
  bool ok = true;
  float last = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string at = p + "/" + std::to_string(i);
    Key key{};
    if (!v[i].is_array() || v[i].size() != 2 || !v[i][0].is_number()) {
      ctx.Report(at, std::string("expected ") + what);
      ok = false;
      continue;
    }
    const double t = v[i][0].get<double>();
    if (!(t >= 0 && t <= 1) || t < last) {
      ctx.Report(at + "/0", "key times run from 0 to 1 in order");
      ok = false;
      continue;
    }
    last = static_cast<float>(t);
    key.time = last;
    if (!read(v[i][1], key, ctx, at + "/1")) {
      ok = false;
      continue;
    }
    keys.push_back(key);
  }
  if (ok && out) *out = std::move(keys);
  return ok;
}

bool ConvertCurve(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* curve = static_cast<engine::Curve*>(out);
  return ConvertKeys<engine::CurveKey>(v, curve ? &curve->keys : nullptr, ctx, p, "[time, value] keys",
                                       [](const json& value, engine::CurveKey& k, ConvertContext& c, const std::string& at) {
                                         return Converters::Find(typeid(float))->convert(value, &k.value, c, at);
                                       });
}

bool ConvertGradient(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* gradient = static_cast<engine::Gradient*>(out);
  return ConvertKeys<engine::GradientKey>(
      v, gradient ? &gradient->keys : nullptr, ctx, p, "[time, colour] keys",
      [](const json& value, engine::GradientKey& k, ConvertContext& c, const std::string& at) {
        return Converters::Find(typeid(engine::Color))->convert(value, &k.color, c, at);
      });
}

bool ConvertSeed(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xffffffffLL) {
    ctx.Report(p, "wrong value type: expected a whole number from 0 to 4294967295, got " + engine::assets::JsonTypeName(v));
    return false;
  }
  if (out) *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(v.get<long long>());
  return true;
}

}  // namespace

void RegisterEffectsTypes() {
  using namespace engine;
  using namespace engine::assets;
  if (Converters::Has(typeid(Curve))) return;
  RegisterBuiltinValues();
  Converters::Add(typeid(Curve), {"a list of [time, value] keys", ConvertCurve});
  Converters::Add(typeid(Gradient), {"a list of [time, colour] keys", ConvertGradient});
  Converters::Add(typeid(std::uint32_t), {"a whole number from 0 to 4294967295", ConvertSeed});
  RegisterEnum<SimulationSpace>({{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
  RegisterEnum<EmitterShape>({{"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}});
  RegisterRecord<Burst>("Burst");
  RegisterComponent<ParticleSystem>();
  RegisterComponent<TrailRenderer>();
  RegisterComponent<LineRenderer>();
}

void RegisterUtilTypes() {
  using namespace engine::assets;
  RegisterComponent<Template::Effects::Shaders::RoundMesh>();
  RegisterComponent<Template::Effects::Shaders::RoundMeshV2>();
  RegisterComponent<Template::Scripts::Utils::BasicCameraController>();
  RegisterComponent<Template::Scripts::Utils::FPSDisplay>();
  RegisterComponent<Project::Utils::CaptureScreenShot>();
}

void RegisterAudioTypes() {
  using namespace engine;
  using namespace engine::assets;
  if (FileAssetKind::Find(typeid(AudioClip))) return;
  RegisterBuiltinValues();
  RegisterEnum<SoundPartKind>({{"tone", SoundPartKind::Tone}, {"noise", SoundPartKind::Noise}});
  RegisterRecord<SoundPart>("SoundPart");
  RegisterRecord<SoundRecipe>("SoundRecipe");
  RegisterRecord<MixerGroupEntry>("MixerGroup");
  RegisterRecord<MixerExposedEntry>("MixerExposed");
  RegisterRecord<MixerFile>("AudioMixerFile");
  RegisterFileAsset<AudioClip>("AudioClip", "sounds", ReadSound);
  RegisterFileAsset<AudioMixer>("AudioMixer", "mixers", ReadMixer);
  Converters::Add(typeid(std::shared_ptr<AudioMixerGroup>), {"a group of the game's mixer", ConvertMixerGroup});
  RegisterComponent<AudioSource>();
}

void RegisterAnimationTypes() {
  using namespace engine;
  using namespace engine::assets;
  if (FileAssetKind::Find(typeid(AnimatorController))) return;
  RegisterBuiltinValues();
  RegisterFileAsset<AnimatorController>("AnimatorController", "animation", ReadController);
  controllerFile = *Converters::Find(typeid(std::shared_ptr<const AnimatorController>));
  Converters::Add(typeid(std::shared_ptr<const AnimatorController>),
                  {"an AnimatorController file under animation/", ConvertAnimatorController});
  RegisterComponent<Animator>();
}

void RegisterJointTypes() {
  using namespace engine;
  using namespace engine::assets;
  RegisterRecord<JointSpring>("JointSpring");
  RegisterRecord<JointLimits>("JointLimits");
  RegisterComponent<HingeJoint>();
  RegisterComponent<SpringJoint>();
}

}  // namespace app
