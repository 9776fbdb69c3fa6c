// Sources on the silent back end (which keeps time), the mixer's exposed
// volume, the fallback of a build without a sound driver, and the synthesised
// sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Tone(float seconds, float amp = 0.5f, int rate = 22050) {
  std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(static_cast<float>(i) * 0.3f);
  return AudioClip::Create("tone", std::move(s), 1, rate);
}

// Gives 0 for an empty buffer. A NaN sample is passed over, because std::max keeps its first
// argument when the comparison is false.
float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::abs(x));
  return p;
}

class AudioTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Audio::PreferBackend(AudioBackend::Silent);
    // The lambda captures by reference so that go and src are filled in while the scene is built;
    // both are plain pointers that own nothing.
    Load([&](Scene& s) {
      go = s.CreateGameObject("speaker");
      src = go->AddComponent<AudioSource>();
    });
  }
  GameObject* go = nullptr;
  AudioSource* src = nullptr;
};

}  // namespace

TEST_F(AudioTest, SilentBackEndKeepsPlayingTime) {
  EXPECT_EQ(Audio::backend(), AudioBackend::Silent);
  src->clip = Tone(0.2f);
  EXPECT_NEAR(src->clip->length(), 0.2f, 1e-4);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  RunFor(0.1f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.1f, 0.02f);
  // 0.1 s and 0.12 s together pass the clip's 0.2 s.
  RunFor(0.12f);
  EXPECT_FALSE(src->isPlaying());
  // Real time, not game time: a paused game still lets a sound end.
  engine.timeScale = 0;
  src->Play();
  // At 60 frames a second this is 0.25 s, longer than the clip, although game time stands still.
  Frames(15);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, PitchLoopStopAndRestart) {
  src->clip = Tone(0.2f);
  src->pitch = 2;
  src->Play();
  // At normal pitch the sound would still be playing here, so the check fails if pitch is ignored.
  Frames(7);  // ~0.117 s at double speed is past the end
  EXPECT_FALSE(src->isPlaying());

  src->pitch = 1;
  src->loop = true;
  src->Play();
  // One second is five times the clip's length, so only looping can keep it going.
  Frames(60);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());

  src->loop = false;
  src->Play();
  // About 0.1 s, half the clip, so the next Play() meets a sound still under way. It has to
  // replace that voice, not add a second one.
  Frames(6);
  src->Play();  // from the beginning again
  EXPECT_NEAR(src->time(), 0, 1e-6);
  EXPECT_EQ(Audio::playingVoices(), 1);
}

TEST_F(AudioTest, InactiveOrRemovedSourcesFallSilent) {
  src->clip = Tone(1);
  src->loop = true;
  src->Play();
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->Play();  // an inactive source does not sound
  EXPECT_FALSE(src->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());  // plays on activation (play on awake)
  Destroy(go);
  Frames(1);
  EXPECT_EQ(Audio::playingVoices(), 0);
}

TEST_F(AudioTest, WithoutAClipNothingPlays) {
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  // A clip that exists but holds no samples is treated like no clip at all.
  src->clip = AudioClip::Create("empty", {}, 1, 22050);
  src->Play();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, MixerExposedVolumeMutesItsGroup) {
  AudioMixer mixer;
  auto sounds = mixer.AddGroup("Sounds");
  mixer.ExposeVolume("SoundsVolume", sounds);
  src->clip = Tone(1, 0.5f);
  src->outputAudioMixerGroup = sounds;
  src->loop = true;
  src->Play();
  std::vector<float> out;
  ASSERT_TRUE(Audio::Render(out, 2048));
  EXPECT_NEAR(Peak(out), 0.5f, 0.01f);

  struct Case {
    // Gain is 10^(db/20): -6.0206 dB halves the tone's 0.5 to 0.25, and -80 dB leaves 0.00005,
    // zero within the tolerance. Ending on 0 dB shows that a muted group comes back.
    float db, peak;
  } cases[] = {{-6.0206f, 0.25f}, {-80, 0}, {-100, 0}, {0, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    ASSERT_TRUE(mixer.SetFloat("SoundsVolume", c.db));
    float read = 1;
    ASSERT_TRUE(mixer.GetFloat("SoundsVolume", read));
    // The value is read back in decibels just as it was set, even at -100.
    EXPECT_FLOAT_EQ(read, c.db);
    ASSERT_TRUE(Audio::Render(out, 2048));
    EXPECT_NEAR(Peak(out), c.peak, 0.01f);
  }
  // Muted sounds still run their course.
  mixer.SetFloat("SoundsVolume", -80);
  EXPECT_TRUE(src->isPlaying());

  EXPECT_FALSE(mixer.SetFloat("MusicVolume", 0));  // not exposed
  float unused = 0;
  EXPECT_FALSE(mixer.GetFloat("MusicVolume", unused));
  EXPECT_FALSE(mixer.SetFloat("SoundsVolume", NAN));
}

TEST_F(AudioTest, GroupGainsMultiplyDownTheTree) {
  AudioMixer mixer;
  auto sfx = mixer.AddGroup("Sfx");
  auto hits = mixer.AddGroup("Hits", sfx);
  mixer.ExposeVolume("Master", mixer.master());
  mixer.SetFloat("Master", -6.0206f);
  sfx->volumeDb(-6.0206f);
  // Master and Sfx each halve the signal and Hits adds no change of its own, so 0.5 * 0.5 = 0.25.
  // Sfx was added with no parent named, yet the master's gain still counts.
  EXPECT_NEAR(hits->Gain(), 0.25f, 1e-3);
  EXPECT_EQ(mixer.FindGroup("Hits"), hits);
}

TEST_F(AudioTest, FieldChangesReachAPlayingSoundAndStopEndsOneShotsToo) {
  src->clip = Tone(1, 1);
  src->loop = true;
  src->Play();
  src->PlayOneShot(Tone(1, 1), 0.5f);
  EXPECT_EQ(Audio::playingVoices(), 2);
  std::vector<float> out;
  Audio::Render(out, 512);
  EXPECT_NEAR(Peak(out), 1, 0.01f);  // 1 + 0.5, clipped
  // The source's volume also scales a one-shot already playing: 0.2 * 1 + 0.2 * 0.5 = 0.3. The
  // tones match and started together, so their peaks add. A frame is run before rendering to carry
  // the changed field to the voices.
  src->volume = 0.2f;
  Frames(1);
  Audio::Render(out, 512);
  EXPECT_NEAR(Peak(out), 0.3f, 0.01f);
  src->mute = true;
  Frames(1);
  Audio::Render(out, 512);
  EXPECT_EQ(Peak(out), 0);
  src->loop = false;
  Frames(61);  // the one-second clip now ends
  EXPECT_FALSE(src->isPlaying());
  src->mute = false;
  // The looped voice has ended by now, so this one-shot is the only voice left for Stop() to end.
  src->PlayOneShot(Tone(1, 1));
  src->Stop();
  EXPECT_EQ(Audio::playingVoices(), 0);
}

TEST_F(AudioTest, RenderingMovesPlaybackOnAndVolumeScales) {
  src->clip = Tone(0.1f, 1);
  src->volume = 0.5f;
  src->Play();
  std::vector<float> out;
  Audio::Render(out, Audio::kOutputRate / 20);  // 0.05 s
  EXPECT_NEAR(Peak(out), 0.5f, 0.01f);
  EXPECT_TRUE(src->isPlaying());
  // No frames are run in this test, so rendering alone uses up the 0.1 s clip; the 10 extra
  // samples carry it past the end.
  Audio::Render(out, Audio::kOutputRate / 20 + 10);
  EXPECT_FALSE(src->isPlaying());
}

TEST(AudioBackendTest, WithoutASoundDriverTheDeviceBackEndIsSilentWithOneWarning) {
  SetAudioDeviceOpener({});
  Audio::PreferBackend(AudioBackend::Device);
  LogCapture log;
  // Two engines in turn show that the warning is given once in all, not once per engine.
  for (int i = 0; i < 2; ++i) {
    Engine e;
    EXPECT_EQ(Audio::backend(), AudioBackend::Silent);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "No sound device"), 1);
  // The preference outlives each engine, so it is put back for the tests that follow.
  Audio::PreferBackend(AudioBackend::Silent);
}

TEST(GameSoundsTest, EverySoundIsMadeOnceAndSoundsLikeSomething) {
  ASSERT_GE(GameSounds::Names().size(), 9u);
  for (const std::string& name : GameSounds::Names()) {
    SCOPED_TRACE(name);
    auto clip = GameSounds::Get(name);
    ASSERT_TRUE(clip);
    // Comparing shared pointers checks for the very same clip object, not just equal samples.
    EXPECT_EQ(GameSounds::Get(name), clip);  // built once
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 1.0f);
    EXPECT_NEAR(Peak(clip->data()), 0.8f, 1e-3);
    // Quiet at the end, so a sound never stops on a click.
    EXPECT_LT(std::abs(clip->data().back()), 1e-3f);
  }
}

TEST(GameSoundsTest, UnknownNameIsAnError) {
  LogCapture log;
  EXPECT_EQ(GameSounds::Get("trumpet"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "trumpet"), 1);
}

TEST(AudioClipTest, SamplesAreKeptInRangeAndWholeFrames) {
  // Five values in two channels make two whole frames, so the trailing 0.1 is dropped; two frames
  // at 100 Hz last 0.02 s. Values beyond ±1 are clamped and NaN becomes 0.
  auto c = AudioClip::Create("c", {0.5f, 2.0f, -3.0f, NAN, 0.1f}, 2, 100);
  EXPECT_EQ(c->samples(), 2u);
  EXPECT_FLOAT_EQ(c->data()[1], 1.0f);
  EXPECT_FLOAT_EQ(c->data()[2], -1.0f);
  EXPECT_FLOAT_EQ(c->data()[3], 0.0f);
  EXPECT_FLOAT_EQ(c->length(), 0.02f);
}

TEST_F(AudioTest, PausedAudioHoldsItsPlaceAndGoesOnWhenUnpaused) {
  src->clip = Tone(0.2f);
  src->Play();
  RunFor(0.05f);
  Audio::pause(true);
  const float held = src->time();
  Frames(30);  // half a second with no focus
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), held);
  std::vector<float> out;
  Audio::Render(out, 64);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float f) { return f == 0; }));
  Audio::pause(false);
  // The 0.05 s played before the pause plus 0.2 s passes the clip's end.
  RunFor(0.2f);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, TheRecordOfWhatPlayedNamesEachStartWhileOn) {
  // Both clips hold the same samples but are separate objects, so the pointer checks below can
  // tell them apart.
  auto a = Tone(0.1f), b = Tone(0.1f);
  src->clip = a;
  src->Play();  // before recording: not kept
  go->transform().SetParent(&engine.activeScene().CreateGameObject("Room")->transform());
  Audio::RecordPlayed(true);
  Frames(2);
  src->volume = 0.5f;
  src->Play();
  src->PlayOneShot(b, 0.5f);
  src->PlayOneShot(nullptr);  // nothing starts
  // Taken before another frame runs, so the recorded frame can be compared with the current
  // frameCount.
  const auto played = Audio::TakePlayed();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].clip, a);
  EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
  EXPECT_EQ(played[0].frame, engine.frameCount);
  EXPECT_EQ(played[0].source, "Room/speaker") << "the playing object, by its path from the root";
  EXPECT_EQ(played[1].clip, b);
  // Source volume times the one-shot's own scale: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(played[1].volume, 0.25f);
  EXPECT_TRUE(Audio::TakePlayed().empty()) << "taken once";
  Audio::RecordPlayed(false);
  src->Play();
  EXPECT_TRUE(Audio::TakePlayed().empty());
}
