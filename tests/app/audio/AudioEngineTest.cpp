/*
 * Checks the audio engine's volume arithmetic, bus lookup, voice lifetimes, voice stealing and
 * stereo panning. The conversions and lookups are tested without an engine; the parameterized
 * tests build a fresh engine, once over the null driver and once silent, and expect the same
 * playback results from both. Time comes from a hand-set clock: a test plays sounds, moves the
 * clock, then calls update(), after which the finish callbacks are expected to have run. Those
 * callbacks append tags to a vector, which shows which sounds reported an end and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/audio/AudioEngine.h"
#include "app/audio/AudioTestSupport.h"
#include "engine/Log.h"

namespace app {
namespace {

using test::ManualClock;
using test::test_sound;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double HALF_DB = -6.020599913279624;  // 20 log10(0.5)

struct DbCase {
  double db;
  double linear;
};

TEST(AudioEngineVolume, DecibelsToLinear) {
  // The curve is 10^(dB/20) with a hard floor at -80 dB: there the formula would give 0.0001, far
  // outside the 1e-9 tolerance, yet zero is expected. The -79.9 case checks that the curve still
  // holds just above the floor. Positive infinity is held to MAX_DB.
  const std::vector<DbCase> cases{
      {0.0, 1.0},
      {HALF_DB, 0.5},
      {-20.0, 0.1},
      {-HALF_DB, 2.0},
      {-79.9, std::pow(10.0, -79.9 / 20.0)},
      {-80.0, 0.0},
      {-120.0, 0.0},
      {-INF, 0.0},
      {NaN, 0.0},
      {INF, std::pow(10.0, AudioEngine::MAX_DB / 20.0)},
  };
  for (const DbCase& c : cases) EXPECT_NEAR(AudioEngine::db_to_linear(c.db), c.linear, 1e-9) << "dB " << c.db;
}

TEST(AudioEngineVolume, LinearToDecibels) {
  // By the formula 1e-6 would be -120 dB; it is held at -80, as are zero, negative and NaN input,
  // so neither -infinity nor NaN comes out.
  const std::vector<DbCase> cases{
      {0.0, 1.0}, {HALF_DB, 0.5}, {-20.0, 0.1}, {-80.0, 0.0}, {-80.0, -1.0}, {-80.0, 1e-6}, {-80.0, NaN},
  };
  for (const DbCase& c : cases)
    EXPECT_NEAR(AudioEngine::linear_to_db(c.linear), c.db, 1e-9) << "linear " << c.linear;
  // The lowest slider position is the mute floor, and the floor reads back as silence.
  EXPECT_EQ(AudioEngine::db_to_linear(AudioEngine::linear_to_db(0.0)), 0.0);
}

TEST(AudioEngineVolume, BusNamesAndIndicesMatchTheStoredLayout) {
  // The position in this table is the bus index, so the order of the rows matters. Lookups outside
  // 0 to 3, or with the wrong letter case, give an empty result.
  const std::vector<std::pair<const char*, Bus>> buses{
      {"Master", Bus::Master}, {"Fx", Bus::Fx}, {"UI", Bus::UI}, {"Music", Bus::Music}};
  for (int i = 0; i < AudioEngine::BUS_COUNT; ++i) {
    EXPECT_EQ(AudioEngine::bus_from_index(i), buses[static_cast<std::size_t>(i)].second);
    EXPECT_EQ(AudioEngine::bus_from_name(buses[static_cast<std::size_t>(i)].first),
              buses[static_cast<std::size_t>(i)].second);
    EXPECT_STREQ(AudioEngine::bus_name(buses[static_cast<std::size_t>(i)].second),
                 buses[static_cast<std::size_t>(i)].first);
  }
  EXPECT_FALSE(AudioEngine::bus_from_index(4));
  EXPECT_FALSE(AudioEngine::bus_from_index(-1));
  EXPECT_FALSE(AudioEngine::bus_from_name("master"));
}

// Every behaviour below must be the same with a device (the null driver) and without one.
class AudioEngineTest : public ::testing::TestWithParam<bool> {
 protected:
  bool silent() const { return GetParam(); }

  AudioEngine::PlayParams params(Bus bus = Bus::Fx, std::vector<int>* finished = nullptr, int tag = 0) {
    AudioEngine::PlayParams p;
    p.bus = bus;
    // The callback keeps the raw pointer, so the vector must be alive whenever a finish is
    // reported. Without a vector no callback is set.
    if (finished) p.on_finished = [finished, tag] { finished->push_back(tag); };
    return p;
  }

  ManualClock clock_;
};

TEST_P(AudioEngineTest, OpensTheNullDriverOrRunsSilentWithOneWarning) {
  // The capture has to exist before the engine, because the missing device is reported while the
  // engine is being constructed.
  engine::LogCapture log;
  AudioEngine audio(test::engine_options(clock_, silent()));
  EXPECT_EQ(audio.is_silent(), silent());
  int warnings = 0;
  for (const auto& line : log.lines())
    if (line.level == engine::LogLevel::Warning) ++warnings;
  if (silent()) {
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.contains("Audio: no sound device"));
    EXPECT_TRUE(audio.device_name().empty());
  } else {
    EXPECT_EQ(warnings, 0);
  }
}

TEST_P(AudioEngineTest, BusGainIsTheProductDownToMaster) {
  AudioEngine audio(test::engine_options(clock_, silent()));
  audio.set_bus_volume_db(Bus::Master, HALF_DB);
  audio.set_bus_volume_db(Bus::Fx, HALF_DB);
  audio.set_bus_volume_db(Bus::Music, -20.0);
  EXPECT_NEAR(audio.bus_gain(Bus::Master), 0.5, 1e-9);
  // Fx at 0.5 times Master at 0.5; Music below is 0.1 * 0.5 = 0.05, and UI, left at 0 dB, shows
  // Master's 0.5 alone.
  EXPECT_NEAR(audio.bus_gain(Bus::Fx), 0.25, 1e-9);
  EXPECT_NEAR(audio.bus_gain(Bus::UI), 0.5, 1e-9);
  EXPECT_NEAR(audio.bus_gain(Bus::Music), 0.05, 1e-9);

  // Sounds already playing follow a change of their bus and of Master.
  auto p = params(Bus::Fx);
  p.volume_db = HALF_DB;
  const auto fx = audio.play(test_sound("a", 1.0), p);
  const auto ui = audio.play(test_sound("b", 1.0), params(Bus::UI));
  // The voice's own 0.5 multiplies the bus product: 0.5 * 0.5 * 0.5 = 0.125. Raising Fx to 0 dB
  // removes one factor (0.25), raising Master removes the next (0.5).
  EXPECT_NEAR(audio.voice_gain(fx), 0.125, 1e-6);
  audio.set_bus_volume_db(Bus::Fx, 0.0);
  EXPECT_NEAR(audio.voice_gain(fx), 0.25, 1e-6);
  EXPECT_NEAR(audio.voice_gain(ui), 0.5, 1e-6);
  audio.set_bus_volume_db(Bus::Master, 0.0);
  EXPECT_NEAR(audio.voice_gain(fx), 0.5, 1e-6);
  EXPECT_NEAR(audio.voice_gain(ui), 1.0, 1e-6);
}

TEST_P(AudioEngineTest, LowestVolumeMutesItsBusOrEverything) {
  AudioEngine audio(test::engine_options(clock_, silent()));
  auto loud = params(Bus::Fx);
  // A boost of 12 dB is a gain of about 4, which still must give exactly zero once a muted bus is
  // in the product.
  loud.volume_db = 12.0;
  const auto fx = audio.play(test_sound("a", 1.0), loud);
  const auto music = audio.play(test_sound("m", 1.0, true), params(Bus::Music));
  audio.set_bus_volume_db(Bus::Fx, AudioEngine::linear_to_db(0.0));
  EXPECT_EQ(audio.voice_gain(fx), 0.0);
  EXPECT_GT(audio.voice_gain(music), 0.0);
  audio.set_bus_volume_db(Bus::Fx, 0.0);
  audio.set_bus_volume_db(Bus::Master, AudioEngine::linear_to_db(0.0));
  EXPECT_EQ(audio.voice_gain(fx), 0.0);
  EXPECT_EQ(audio.voice_gain(music), 0.0);
}

TEST_P(AudioEngineTest, NotANumberVolumeIsRefused) {
  AudioEngine audio(test::engine_options(clock_, silent()));
  audio.set_bus_volume_db(Bus::UI, -10.0);
  engine::LogCapture log;
  audio.set_bus_volume_db(Bus::UI, NaN);
  EXPECT_EQ(audio.bus_volume_db(Bus::UI), -10.0);
  EXPECT_TRUE(log.contains("Audio: bus \"UI\""));
}

TEST_P(AudioEngineTest, SoundsEndByTheirLengthPitchAndStart) {
  AudioEngine audio(test::engine_options(clock_, silent()));
  std::vector<int> finished;
  const Sound one_second = test_sound("s", 1.0);

  auto fast = params(Bus::Fx, &finished, 1);
  // Lengths by the clock: one second at double pitch lasts 0.5 s, and a start at 0.75 leaves 0.25
  // s. The checks at 0.2, 0.3 and 0.55 fall on either side of those two ends.
  fast.pitch_scale = 2.0;
  const auto a = audio.play(one_second, fast);
  auto late = params(Bus::Fx, &finished, 2);
  late.from_position = 0.75;
  const auto b = audio.play(one_second, late);
  auto past_end = params(Bus::Fx, &finished, 3);
  past_end.from_position = 5.0;
  audio.play(one_second, past_end);
  const auto looped = audio.play(test_sound("loop", 1.0, true), params(Bus::Music, &finished, 4));
  const auto stopped = audio.play(one_second, params(Bus::Fx, &finished, 5));
  audio.stop(stopped);

  audio.update();
  EXPECT_EQ(finished, std::vector<int>({3}));  // nothing left to play ends at once, and says so
  clock_.now = 0.2;
  audio.update();
  EXPECT_TRUE(audio.is_playing(a));
  EXPECT_TRUE(audio.is_playing(b));
  clock_.now = 0.3;
  // No update() has run since the clock moved, so is_playing() must itself take the current time
  // into account.
  EXPECT_FALSE(audio.is_playing(b));  // a quarter second was left
  clock_.now = 0.55;
  audio.update();
  EXPECT_FALSE(audio.is_playing(a));  // one second at double speed
  // Both ends are reported by the update at 0.55, and tag 1 comes before tag 2 although the second
  // sound ran out first: the order here is that of the play calls, not of the end times.
  EXPECT_EQ(finished, std::vector<int>({3, 1, 2}));
  clock_.now = 100.0;
  audio.update();
  EXPECT_TRUE(audio.is_playing(looped));
  EXPECT_EQ(audio.active_voices(), 1);
  EXPECT_EQ(finished, std::vector<int>({3, 1, 2}));  // a stopped sound does not report finishing
}

TEST_P(AudioEngineTest, PitchHasAFloorAboveZero) {
  AudioEngine audio(test::engine_options(clock_, silent()));
  auto p = params();
  // A negative pitch is raised to MIN_PITCH rather than refused, so the voice still starts.
  p.pitch_scale = -0.5;
  const auto voice = audio.play(test_sound("s", 1.0), p);
  EXPECT_NEAR(audio.voice_pitch(voice), AudioEngine::MIN_PITCH, 1e-6);
}

TEST_P(AudioEngineTest, FullPoolTakesTheOldestVoiceSparingMusic) {
  // The pool holds two voices. Music and the first effect fill it, so the second effect needs a
  // voice taken away; the music is older but is passed over.
  AudioEngine audio(test::engine_options(clock_, silent(), 2));
  std::vector<int> finished;
  const Sound s = test_sound("s", 1.0);
  const auto music = audio.play(test_sound("m", 1.0, true), params(Bus::Music, &finished, 1));
  const auto first = audio.play(s, params(Bus::Fx, &finished, 2));
  const auto second = audio.play(s, params(Bus::UI, &finished, 3));
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_FALSE(audio.is_playing(first));
  EXPECT_TRUE(audio.is_playing(second));
  audio.update();
  EXPECT_EQ(finished, std::vector<int>({2}));  // losing the voice counts as finishing

  // Only music left: then the oldest music goes.
  audio.stop(second);
  const auto music2 = audio.play(test_sound("m2", 1.0, true), params(Bus::Music, &finished, 4));
  const auto third = audio.play(s, params(Bus::Fx, &finished, 5));
  EXPECT_FALSE(audio.is_playing(music));
  EXPECT_TRUE(audio.is_playing(music2));
  EXPECT_TRUE(audio.is_playing(third));
}

TEST_P(AudioEngineTest, NoSoundAndNoVoicesGiveNoVoice) {
  AudioEngine audio(test::engine_options(clock_, silent(), 0));
  EXPECT_EQ(audio.play(Sound(), params()), 0u);
  // Even a valid sound gets id 0 from an empty pool, so callers must treat 0 as "not playing".
  EXPECT_EQ(audio.play(test_sound("s", 1.0), params()), 0u);
  // Calls on no voice are harmless.
  audio.stop(0);
  audio.set_pan(12345, 1.0);
  EXPECT_FALSE(audio.is_playing(0));
  EXPECT_EQ(audio.voice_gain(0), 0.0);
}

TEST_P(AudioEngineTest, FinishCallbackMayStartTheNextSound) {
  AudioEngine audio(test::engine_options(clock_, silent(), 1));
  const Sound s = test_sound("s", 0.5);
  AudioEngine::VoiceId next = 0;
  auto p = params();
  // The callback runs inside update() and calls back into the engine. With a pool of one, the new
  // sound must get the slot of the sound that has just ended; it is given no callback, so the
  // chain stops there.
  p.on_finished = [&] { next = audio.play(s, params()); };
  audio.play(s, p);
  clock_.now = 1.0;
  audio.update();
  EXPECT_NE(next, 0u);
  EXPECT_TRUE(audio.is_playing(next));
}

INSTANTIATE_TEST_SUITE_P(DeviceAndSilent, AudioEngineTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Silent" : "NullDevice"; });

TEST(AudioEnginePan, ListenerMapsPositionsOntoTheSpeakers) {
  ManualClock clock;
  AudioEngine audio(test::engine_options(clock, true));
  audio.set_listener(100.0, 200.0);
  // Pan is (x - 100) / 200 held to -1..1: x = 200 gives 0.5, and x = 1000 would give 4.5 but stays
  // at 1. NaN falls back to the centre.
  const std::vector<std::pair<double, double>> cases{{100.0, 0.0}, {300.0, 1.0},  {-100.0, -1.0},
                                                     {200.0, 0.5}, {1000.0, 1.0}, {NaN, 0.0}};
  for (const auto& [x, pan] : cases) EXPECT_DOUBLE_EQ(audio.pan_for(x), pan) << "x " << x;
  audio.set_listener(0.0, 0.0);  // no width: keeps the previous one rather than dividing by zero
  // The centre does move to 0 while the width stays 200, hence 100 / 200 = 0.5; had the whole call
  // been ignored, this would be 0.
  EXPECT_DOUBLE_EQ(audio.pan_for(100.0), 0.5);
}

}  // namespace
}  // namespace app
