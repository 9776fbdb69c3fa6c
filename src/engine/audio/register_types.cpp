/*
 * Connects the audio types to the asset registry and turns sound and mixer JSON into clips and
 * mixers. Each file reader first fills a plain record through that record's registered field
 * table, then checks what the table cannot express and builds the runtime object from it. Problems
 * are reported to the ConvertContext and make the reader return false, with the output set only on
 * success. A source's group is converted by looking its name up in the game's mixer, which is
 * itself requested as a file asset. The record types must be registered before a reader runs.
 */
#include "engine/audio/register_types.h"

#include "engine/assets/registry.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"
#include "engine/audio/sound_recipe.h"

namespace engine {
namespace {

using assets::ConvertContext;
using assets::Converters;
using assets::RecordType;
using nlohmann::json;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A file asset's members through a record's table ("type" is the kind's).
template <class T>
bool ReadRecord(const json& j, T& out, ConvertContext& ctx) {
  if (!j.is_object()) {
    ctx.Report("", "wrong value type: expected an object, got " + engine::assets::JsonTypeName(j));
    return false;
  }
  // Works on a copy because the asset's JSON is const and "type" has no matching field in the
  // record's table.
  json members = j;
  members.erase("type");
  // The result of Find is dereferenced at once, so T must already be registered as a record;
  // RegisterAudioTypes does that for both types read this way.
  return engine::assets::ConvertRecordObject(*RecordType::Find(typeid(T)), members, &out, ctx, "");
}

// ---- sounds -----------------------------------------------------------------

bool ReadSound(const json& j, std::shared_ptr<engine::AudioClip>& out, ConvertContext& ctx) {
  engine::SoundRecipe recipe;
  if (!ReadRecord(j, recipe, ctx)) return false;
  // Asked before synthesising because Synthesise answers a bad recipe with an empty sample list
  // and no reason, while this puts the reason in the report.
  if (const std::string problem = recipe.Problem(); !problem.empty()) {
    ctx.Report("", problem);
    return false;
  }
  constexpr int kRate = engine::GameSounds::kRate;
  // The samples are mono, hence one channel, and the clip must be given the rate they were made at
  // or its pitch and length would change. A 0.1 second recipe gives 2205 samples at 22050 Hz.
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


// Builds groups, then exposed volumes, then the default group, since the later steps look up
// groups by name. A bad entry is reported and skipped rather than ending the read, so one pass
// lists the problems of the whole file.
bool ReadMixer(const json& j, std::shared_ptr<engine::AudioMixer>& out, ConvertContext& ctx) {
  MixerFile file;
  if (!ReadRecord(j, file, ctx)) return false;
  auto mixer = std::make_shared<engine::AudioMixer>("Mixer");
  bool ok = true;
  for (std::size_t i = 0; i < file.groups.size(); ++i) {
    const auto& g = file.groups[i];
    const std::string at = "/groups/" + std::to_string(i);
    // The lookup sees the groups added so far, so of two entries with the same name the second is
    // the one reported.
    if (g.name.empty() || mixer->FindGroup(g.name)) {
      ctx.Report(at + "/name", g.name.empty() ? "a group needs a name" : "group " + Quote(g.name) + " appears twice");
      ok = false;
      continue;
    }
    // Only earlier groups can be parents: "Music" followed by "Theme" with parent "Music" works,
    // while the reverse order reports /groups/0/parent. A group that was skipped is not there to
    // be found either, so its children are reported too.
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
    // When both parts are wrong, the missing parameter name is the one reported.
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
  // One bad entry rejects the whole mixer; out then keeps what it held before.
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
  // The asset comes back without its type; the cast back is sound because the kind asked for is
  // the one registered for AudioMixer. A failed load returns false with no further report from
  // here.
  auto mixer = std::static_pointer_cast<const engine::AudioMixer>(
      ctx.FileAsset(AudioMixer::kGameFile, *engine::assets::FileAssetKind::Find(typeid(engine::AudioMixer)), p, &ok));
  if (!ok || !mixer) return false;
  auto found = mixer->FindGroup(v.get<std::string>());
  if (!found) {
    ctx.Report(p, "no group " + Quote(v.get<std::string>()) + " in the game's mixer (" + AudioMixer::kGameFile + ")");
    return false;
  }
  if (group) *group = found;
  return true;
}

}  // namespace

void RegisterAudioTypes() {
  using namespace assets;
  // The AudioClip kind marks an earlier run, so a second call adds nothing twice.
  if (FileAssetKind::Find(typeid(AudioClip))) return;
  RegisterBuiltinValues();
  // From here on, types come after the ones their fields use: the enum, then the part, then the
  // recipe that holds a list of parts.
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

}  // namespace engine
