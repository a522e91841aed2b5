/*
 * Checks the generated sounds and the bank that finds them by name or data path. A parameterised
 * test renders each name Synth lists and looks at the samples themselves, while the plain tests
 * compare durations, names and cached results. The bank tests then follow a path to its generated
 * sound and check that an added sound takes precedence until it is removed. Additions outlast a
 * test, so the one that replaces a built-in sound also removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/audio/SoundBank.h"
#include "app/audio/Synth.h"
#include "engine/Log.h"

namespace app {
namespace {

std::vector<std::string> all_names() {
  std::vector<std::string> names = Synth::effect_names();
  for (const auto& name : Synth::music_names()) names.push_back(name);
  return names;
}

int peak_of(const Pcm& pcm) {
  int peak = 0;
  // Samples are widened to int because -32768 has the magnitude 32768, which 16 bits cannot hold.
  // No samples give a peak of 0.
  for (std::int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

class SynthSoundTest : public ::testing::TestWithParam<std::string> {};

// Two separate renders are compared by content, so any unseeded randomness in a generator fails
// here. The lower bound is 32767 / 20 = 1638.
TEST_P(SynthSoundTest, IsRepeatableAudibleAndNeverClips) {
  const auto first = Synth::generate(GetParam());
  const auto second = Synth::generate(GetParam());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  ASSERT_FALSE(first->samples.empty());
  const int peak = peak_of(*first);
  EXPECT_LE(peak, Synth::PEAK_LIMIT);
  EXPECT_GT(peak, 32767 / 20) << "barely audible";
  // The edges fade, so a sound starts and stops without a click.
  EXPECT_LT(std::abs(first->samples.front()), 300);
  EXPECT_LT(std::abs(first->samples.back()), 300);
}

// The sound's name becomes the test's suffix, so it must be unique and made of letters, digits and
// underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(EverySound, SynthSoundTest, ::testing::ValuesIn(all_names()),
                         [](const auto& info) { return info.param; });

TEST(Synth, EffectsAreShortAndTheLoopIsWholeBars) {
  for (const auto& name : Synth::effect_names()) {
    EXPECT_LT(Synth::get(name)->duration(), 1.0) << name;
    EXPECT_FALSE(Synth::is_music(name)) << name;
  }
  // Four beats to the bar: at 120 beats a minute, for example, a bar would last 4 * 60 / 120 = 2
  // seconds. The loop may miss the total by about one sample, as a length in samples is a whole
  // number.
  const double bars_seconds = Synth::MUSIC_BARS * 4 * 60.0 / Synth::MUSIC_BPM;
  for (const auto& name : Synth::music_names()) {
    EXPECT_NEAR(Synth::get(name)->duration(), bars_seconds, 1.0 / Pcm::SAMPLE_RATE) << name;
    EXPECT_TRUE(Synth::is_music(name)) << name;
  }
}

TEST(Synth, EveryNameHasItsOwnSound) {
  const auto names = all_names();
  // Starting j after i compares each pair once and no sound with itself.
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_NE(*Synth::get(names[i]), *Synth::get(names[j])) << names[i] << " and " << names[j];
}

TEST(Synth, RendersOnceAndRefusesUnknownNames) {
  // Compares pointers, so the second call must return the very object the first one rendered. The
  // unknown name "hit" is the beginning of a real one, which shows that a partial match is not
  // enough.
  EXPECT_EQ(Synth::get("hit_light"), Synth::get("hit_light"));
  EXPECT_FALSE(Synth::has("hit"));
  EXPECT_FALSE(Synth::generate("hit"));
  EXPECT_EQ(Synth::get("hit"), nullptr);
}

TEST(SoundBank, DataFilePathsMapOntoOurSounds) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"sound/common/hit1.wav", "hit_light"},
      {"res://sound/common/whiff1.wav", "whiff"},
      {"sound/common/hit_bass.wav", "hit_bass"},
      {"res://sound/music/bg1.mp3", "bg1"},
      {"menu_select", "menu_select"},
      {"res://timer_tick", "timer_tick"},
  };
  for (const auto& [path, synth] : cases) {
    EXPECT_EQ(SoundBank::synth_name_for(path), synth) << path;
    const auto sound = SoundBank::get(path);
    ASSERT_TRUE(sound) << path;
    // Pointer equality again: the bank hands out Synth's cached samples rather than a second
    // render.
    EXPECT_EQ(sound->pcm(), Synth::get(synth)) << path;
    EXPECT_EQ(sound->loop(), Synth::is_music(synth)) << path;
  }
  // Players compare sounds by path, so one sound found twice is the same sound.
  EXPECT_EQ(*SoundBank::get("sound/common/hit1.wav"), *SoundBank::get("res://sound/common/hit1.wav"));
}

TEST(SoundBank, UnknownSoundIsReportedOnce) {
  engine::LogCapture log;
  EXPECT_FALSE(SoundBank::get("sound/nothing/here.wav"));
  EXPECT_FALSE(SoundBank::get("sound/nothing/here.wav"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text(), "Audio: unknown sound \"sound/nothing/here.wav\"");
}

TEST(SoundBank, AddedSoundsReplaceBuiltInOnesUntilRemoved) {
  auto pcm = std::make_shared<Pcm>();
  pcm->samples = {1, 2, 3};
  SoundBank::add("res://sound/common/hit1.wav", pcm);
  EXPECT_EQ(SoundBank::get("sound/common/hit1.wav")->pcm(), pcm);
  SoundBank::remove("sound/common/hit1.wav");
  EXPECT_EQ(SoundBank::get("sound/common/hit1.wav")->pcm(), Synth::get("hit_light"));

  engine::LogCapture log;
  // Null samples are refused with a log line, and the path stays unknown instead of yielding a
  // sound without data.
  SoundBank::add("sound/mod/empty.wav", nullptr);
  EXPECT_TRUE(log.contains("not added"));
  EXPECT_FALSE(SoundBank::get("sound/mod/empty.wav"));
}

}  // namespace
}  // namespace app
