/*
 * Plays clips as voices that an engine's AudioSystem holds and that either the sound device's
 * thread or the frame loop moves forward. AudioSource calls Start and keeps the returned id for
 * its own play, with 0 standing for no voice. Each frame Sync copies the sources' fields into
 * their voices, so Mix works from plain copies and never touches a source. A voice that ends or is
 * stopped is only marked done; Sync and the next Start erase it. The mutex guards the voice list
 * between the two threads.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Read once, when an engine's system is first created; a later change leaves existing systems on
// the back end they have.
AudioBackend gPreferred = AudioBackend::Silent;
std::atomic<bool> gWarned{false};
std::atomic<unsigned long long> gNextVoice{1};  // unique across engines

// Shared by all engines, and atomic because Mix reads it on the device's thread. While set, Mix
// and Advance leave positions alone, so voices resume where they stopped.
std::atomic<bool> gPaused{false};

AudioDeviceOpener& Opener() {
  static auto* o = new AudioDeviceOpener;  // outlives static engines
  return *o;
}

}  // namespace

AudioSystem& AudioSystem::Of(Engine& e) {
  return *e.ctx<AudioSystem>([&e] {
    auto system = std::make_shared<AudioSystem>(e, gPreferred);
    // The silent back end keeps time on the frame's real time; the device
    // keeps its own. Either way the engine owns the system.
    AudioSystem* s = system.get();
    // Sync goes first, so a new pitch or loop setting already applies to the time this frame adds.
    e.AddStage(Stage::Input, [s] {
      s->Sync();
      if (s->backend() == AudioBackend::Silent) s->Advance(s->engine_->unscaledDeltaTime);
    }, StageOrder::kAudioSync);
    return system;
  });
}

// Unlike Of, never creates a system, so asking about or stopping a sound does not open a device.
AudioSystem* AudioSystem::Find(Engine* e) {
  return e ? e->findCtx<AudioSystem>().get() : nullptr;
}

AudioSystem::AudioSystem(Engine& e, AudioBackend preferred) : engine_(&e) {
  if (preferred == AudioBackend::Device && OpenDevice()) backend_ = AudioBackend::Device;
}

AudioSystem::~AudioSystem() {
  device_.reset();  // no pull runs after this
}

bool AudioSystem::OpenDevice() {
  std::string error = "no sound driver in this build";
  // The device may pull from its own thread before this returns. That works because the
  // constructor's body runs after mutex_ and voices_ are built.
  if (Opener()) device_ = Opener()([this](float* out, int frames) { Mix(out, frames); }, &error);
  if (device_) return true;
  // Once per run: a machine without sound plays on silently.
  if (!gWarned.exchange(true)) Log::Warning("No sound device ({}); playing without sound", error);
  return false;
}

void AudioSystem::Take(Voice& v, const AudioSource& s) {
  const float volume = s.mute ? 0.0f : s.volume * v.scale;
  // The finite check comes first because clamp would pass NaN through. A volume of 0.5 with a
  // scale of 3 gives 1.5, held to 1.
  v.volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
  // A rate of zero or less would never end; keep a small forward rate.
  v.pitch = std::clamp(std::isfinite(s.pitch) ? s.pitch : 1.0f, 0.01f, 3.0f);
  v.loop = !v.oneShot && s.loop;
  v.group = s.outputAudioMixerGroup ? s.outputAudioMixerGroup : AudioMixer::SharedDefaultGroup();
}

namespace {
bool gRecordPlayed = false;

// Prepends names from the object up to its root: "Gun" under "Player" becomes "Player/Gun".
std::string PathOf(const AudioSource& source) {
  std::string path;
  for (const Transform* t = &source.transform(); t; t = t->parent())
    path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
  return path;
}
std::vector<PlayedSound> gPlayed;
}  // namespace

void Audio::RecordPlayed(bool on) {
  gRecordPlayed = on;
  if (!on) gPlayed.clear();
}

std::vector<PlayedSound> Audio::TakePlayed() {
  std::vector<PlayedSound> out;
  out.swap(gPlayed);
  return out;
}

unsigned long long AudioSystem::Start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float volumeScale,
                                      bool oneShot) {
  if (!clip || clip->samples() == 0) return 0;
  Voice v;
  v.id = gNextVoice++;
  v.clip = clip;
  v.source = &source;
  v.scale = volumeScale;
  v.oneShot = oneShot;
  Take(v, source);
  // Comes after Take, so the recorded volume includes mute, scale and clamping, but not the
  // group's gain.
  if (gRecordPlayed) gPlayed.push_back({clip, v.volume, engine_ ? engine_->frameCount : 0, PathOf(source)});
  std::lock_guard lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& x) { return x.done; }), voices_.end());
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::Sync() {
  std::lock_guard lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& x) { return x.done; }), voices_.end());
  for (Voice& v : voices_)
    if (!v.done)
      if (const AudioSource* s = v.source.get()) Take(v, *s);
}

void AudioSystem::Stop(unsigned long long voice) {
  if (!voice) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v.done = true;
}

// Matches by source rather than id, which also reaches one-shots, whose ids PlayOneShot discards.
void AudioSystem::StopAll(const AudioSource& source) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.source.identity() == &source) v.done = true;
}

bool AudioSystem::Playing(unsigned long long voice) const {
  if (!voice) return false;
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_)
    if (v.id == voice) return !v.done;
  return false;
}

float AudioSystem::Time(unsigned long long voice) const {
  std::lock_guard lock(mutex_);
  // Position counts clip frames, so frame 11025 of a 22050 Hz clip is 0.5 seconds at any pitch.
  for (const Voice& v : voices_)
    if (v.id == voice && !v.done) return static_cast<float>(v.position / v.clip->frequency());
  return 0;
}

int AudioSystem::VoiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

// A loop keeps its overshoot so it stays in time: with 100 frames, 99.5 plus 1.5 wraps to 1. The
// remainder also copes with steps longer than the clip.
void AudioSystem::Step(Voice& v, double clipFrames) {
  v.position += clipFrames;
  const double length = static_cast<double>(v.clip->samples());
  if (v.position < length) return;
  if (v.loop)
    v.position = std::fmod(v.position, length);
  else
    v.done = true;
}

void AudioSystem::Advance(double seconds) {
  // Written as a negation so that NaN is refused along with zero and negative times.
  if (!(seconds > 0) || gPaused) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (!v.done) Step(v, seconds * v.clip->frequency() * v.pitch);
}

void AudioSystem::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * Audio::kOutputChannels, 0.0f);
  if (gPaused) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.done) continue;
    const AudioClip& c = *v.clip;
    const float gain = v.volume * (v.group ? v.group->Gain() : 1.0f);
    // Clip frames per output frame: a clip at half the output rate moves 0.5 at pitch 1, and 1 at
    // pitch 2.
    const double step = static_cast<double>(c.frequency()) / Audio::kOutputRate * v.pitch;
    const auto& d = c.data();
    const std::size_t n = c.samples();
    const int ch = c.channels();
    for (int i = 0; i < frames && !v.done; ++i) {
      // Only the summing is skipped at zero gain; Step still runs, so a muted voice keeps its
      // place and ends on time.
      if (gain > 0) {
        // Linear interpolation between neighbouring frames.
        const auto i0 = static_cast<std::size_t>(v.position);
        // The last frame has no successor: a loop blends into frame 0, other voices hold the last
        // value.
        const std::size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
        const float f = static_cast<float>(v.position - static_cast<double>(i0));
        for (int k = 0; k < Audio::kOutputChannels; ++k) {
          // A mono clip feeds its one channel to both outputs.
          const int src = ch == 1 ? 0 : k;
          const float a = d[i0 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(src)];
          const float b = d[i1 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(src)];
          out[i * Audio::kOutputChannels + k] += (a + (b - a) * f) * gain;
        }
      }
      Step(v, step);
    }
  }
  // Clamped after summing, since voices add up: two at 0.8 reach 1.6.
  for (int i = 0; i < frames * Audio::kOutputChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// ---- public face --------------------------------------------------------------

void SetAudioDeviceOpener(AudioDeviceOpener opener) { Opener() = std::move(opener); }

void Audio::PreferBackend(AudioBackend backend) { gPreferred = backend; }
bool Audio::pause() { return gPaused; }
void Audio::pause(bool paused) { gPaused = paused; }
AudioBackend Audio::preferredBackend() { return gPreferred; }
AudioBackend Audio::backend() { return AudioSystem::Of(Engine::Current()).backend(); }
int Audio::playingVoices() { return AudioSystem::Of(Engine::Current()).VoiceCount(); }

bool Audio::Render(std::vector<float>& out, int frames) {
  AudioSystem& sys = AudioSystem::Of(Engine::Current());
  // Refused with a device, whose thread already moves these voices through Mix; out is then left
  // as it was.
  if (sys.backend() != AudioBackend::Silent || frames < 0) return false;
  out.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
  sys.Mix(out.data(), frames);
  return true;
}

// ---- sources ------------------------------------------------------------------

void AudioSource::Play() {
  AudioSystem& sys = AudioSystem::Of(Engine::Current());
  sys.Stop(voice_);
  // Cleared before the early return, so an inactive source reports no play of its own.
  voice_ = 0;
  if (!participating()) return;  // an inactive source does not sound
  voice_ = sys.Start(*this, clip, 1, false);
}

void AudioSource::Stop() {
  // One-shots stop with the source.
  if (AudioSystem* sys = AudioSystem::Find(Engine::TryCurrent())) sys->StopAll(*this);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  if (!participating()) return;
  AudioSystem::Of(Engine::Current()).Start(*this, c, volumeScale, true);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::Find(Engine::TryCurrent());
  return sys && sys->Playing(voice_);
}

float AudioSource::time() const {
  AudioSystem* sys = AudioSystem::Find(Engine::TryCurrent());
  return sys ? sys->Time(voice_) : 0.0f;
}

// Runs at every activation, so an object switched off and on again restarts its clip.
void AudioSource::OnActivate() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDeactivate() { Stop(); }
void AudioSource::OnRemove() { Stop(); }

}  // namespace engine
