// Haptic pulses go to the device in place (a recorder here) and tell whether
// one is still playing.
#include <gtest/gtest.h>

#include "engine/platform/haptics.h"
#include "support/scene_fixture.h"

using namespace engine;

class HapticsTest : public testing_support::SceneTest {
 protected:
  // Haptics is static; the recorder returned here is the device its pulses go to, so each test
  // counts from zero.
  void SetUp() override { recorder = Haptics::UseRecorder(); }
  std::shared_ptr<HapticRecorder> recorder;
};

TEST_F(HapticsTest, PulsesAreRecordedWithTheirStrength) {
  Haptics::LightImpact();
  Haptics::MediumImpact();
  Haptics::MediumImpact();
  ASSERT_EQ(recorder->pulses.size(), 3u);
  EXPECT_EQ(recorder->Count(HapticImpact::Light), 1);
  EXPECT_EQ(recorder->Count(HapticImpact::Medium), 2);
  // Only the order of strengths is fixed, so the values can be tuned without touching this test.
  EXPECT_LT(recorder->pulses[0].strength, recorder->pulses[1].strength);
  EXPECT_GT(recorder->pulses[0].seconds, 0);
}

TEST_F(HapticsTest, PlayingForThePulsesLengthOnRealTime) {
  EXPECT_FALSE(Haptics::isPlaying());
  engine.timeScale = 0;  // a paused game still ends a pulse
  Haptics::MediumImpact();
  EXPECT_TRUE(Haptics::isPlaying());
  // The cast drops a part frame. A pulse of 2.5 frames would give 2 - 1 = 1 frame, still playing,
  // and two more make 3, past its end.
  Frames(static_cast<int>(Haptics::Seconds(HapticImpact::Medium) / kFrame) - 1);
  EXPECT_TRUE(Haptics::isPlaying());
  Frames(2);
  EXPECT_FALSE(Haptics::isPlaying());
}

TEST_F(HapticsTest, SettingNoDevicePutsAFreshRecorderInPlace) {
  Haptics::SetDevice(nullptr);
  auto fresh = std::dynamic_pointer_cast<HapticRecorder>(Haptics::device());
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, recorder);
  Haptics::LightImpact();
  EXPECT_EQ(fresh->pulses.size(), 1u);
  // The fixture still holds the old recorder, which shows that it no longer gets pulses.
  EXPECT_TRUE(recorder->pulses.empty());
}
