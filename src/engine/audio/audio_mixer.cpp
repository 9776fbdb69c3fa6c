/*
 * Turns decibel volumes on a tree of groups into one linear gain for the mixing code. Game code
 * sets a group's volume directly or through an exposed parameter name, and Gain multiplies from a
 * group up to its root. One shared mixer sits in a static slot, where sources without a group find
 * their default.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At -20 dB the gain is 0.1; anything above 20 dB is held at a gain of 10.
float AudioMixer::DecibelsToGain(float db) {
  if (!(db > kSilentDb)) return 0;  // also NaN
  return std::pow(10.0f, std::min(db, 20.0f) / 20.0f);
}

float AudioMixerGroup::Gain() const {
  float g = 1;
  // A group at -20 dB under a master at -20 dB gives 0.1 * 0.1 = 0.01, and one silent ancestor
  // silences the whole branch.
  for (const AudioMixerGroup* p = this; p; p = p->parent_.get()) g *= AudioMixer::DecibelsToGain(p->volumeDb());
  return g;
}

namespace {
std::shared_ptr<AudioMixer>& SharedSlot() {
  static std::shared_ptr<AudioMixer> mixer;
  return mixer;
}
}  // namespace

void AudioMixer::SetShared(std::shared_ptr<AudioMixer> mixer) { SharedSlot() = std::move(mixer); }
const std::shared_ptr<AudioMixer>& AudioMixer::Shared() { return SharedSlot(); }
std::shared_ptr<AudioMixerGroup> AudioMixer::SharedDefaultGroup() {
  const auto& m = SharedSlot();
  if (!m) return nullptr;
  return m->defaultGroup ? m->defaultGroup : m->master();
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  // The master must stay first, because master() returns the front; AddGroup appends behind it.
  groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent) {
  auto g = std::make_shared<AudioMixerGroup>(std::move(name), parent ? parent : master());
  groups_.push_back(g);
  return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->name() == name) return g;
  return nullptr;
}

void AudioMixer::ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group) {
  if (!group) return;
  // Exposing a known name again redirects it, so names stay unique for Find.
  for (auto& e : exposed_)
    if (e.name == parameter) {
      e.group = std::move(group);
      return;
    }
  exposed_.push_back({std::move(parameter), std::move(group)});
}

const AudioMixer::Exposed* AudioMixer::Find(std::string_view parameter) const {
  for (const auto& e : exposed_)
    if (e.name == parameter) return &e;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  const Exposed* e = Find(parameter);
  // NaN and infinity are refused here, before they reach the group.
  if (!e || !std::isfinite(value)) return false;
  e->group->volumeDb(value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const Exposed* e = Find(parameter);
  if (!e) return false;
  value = e->group->volumeDb();
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) { return SetFloat(parameter, 0); }

}  // namespace engine
