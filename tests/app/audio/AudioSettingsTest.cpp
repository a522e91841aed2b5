/*
 * Checks how the audio settings turn stored options into bus volumes and into music that starts,
 * stops and loops. Each test builds AudioSettings over a Global in a temporary folder and an
 * engine on a hand-set clock, then drives it through options or play_song() and reads the result
 * from the engine or the music player. Songs made in the background arrive later through the
 * song_ready signal, so those tests must wait on the event loop.
 */
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/audio/AudioSettings.h"
#include "app/audio/AudioTestSupport.h"
#include "app/audio/Synth.h"
#include "app/core/Global.h"
#include "engine/Log.h"

namespace app {
namespace {

constexpr double HALF_DB = -6.020599913279624;

class AudioSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    // The engine is not silent, because without a device no song is made and the music tests would
    // have nothing to observe.
    engine_ = std::make_unique<AudioEngine>(test::engine_options(clock_, false));
  }

  // Members are destroyed in reverse order, so the engine and the Global go before the clock and
  // the folder they were built on.
  QTemporaryDir dir_;
  test::ManualClock clock_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(AudioSettingsTest, ASongMadeInTheBackgroundStartsWhenReady) {
  AudioSettings settings(*global_, *engine_, nullptr, AudioSettings::SongRendering::Background);
  QSignalSpy ready(&settings, &AudioSettings::song_ready);
  // Must be read before play_song(): a finished song stays available to later tests in the same
  // process, so which branch runs depends on test order.
  const bool made_before = Synth::is_rendered("bg1");
  settings.play_song("bg1");
  if (made_before) {
    // Made already (by an earlier test of this run): it plays at once.
    EXPECT_TRUE(settings.music_player().is_playing());
    EXPECT_TRUE(settings.pending_song().isEmpty());
    return;
  }
  // The caller does not wait: the song plays once the worker has made it.
  EXPECT_FALSE(settings.music_player().is_playing());
  EXPECT_EQ(settings.pending_song(), "bg1");
  settings.play_song("bg1");  // asked again while it is made: still one song, no wait
  // Waiting runs the event loop for up to 30 seconds, which lets the worker's result be delivered
  // to this thread.
  ASSERT_TRUE(ready.wait(30000));
  EXPECT_EQ(ready.count(), 1);
  EXPECT_TRUE(settings.music_player().is_playing());
  EXPECT_TRUE(settings.music_player().stream.loop());
  EXPECT_TRUE(settings.pending_song().isEmpty());
}

TEST_F(AudioSettingsTest, AStopWhileTheSongIsMadeKeepsItSilent) {
  AudioSettings settings(*global_, *engine_, nullptr, AudioSettings::SongRendering::Background);
  QSignalSpy ready(&settings, &AudioSettings::song_ready);
  const bool made_before = Synth::is_rendered("bg1");
  settings.play_song("bg1");
  settings.stop_music();
  if (!made_before) {
    // The signal still comes after a stop. Waiting for it matters: checked earlier, the player
    // would be silent merely because the song was not made yet.
    ASSERT_TRUE(ready.wait(30000));
  }
  EXPECT_FALSE(settings.music_player().is_playing());
}

TEST_F(AudioSettingsTest, WithoutASoundDeviceNoSongIsMadeOrPlayed) {
  AudioEngine silent(test::engine_options(clock_, true));
  AudioSettings settings(*global_, silent, nullptr, AudioSettings::SongRendering::Background);
  settings.play_song("bg1");
  EXPECT_TRUE(settings.pending_song().isEmpty());
  EXPECT_FALSE(settings.music_player().is_playing());
}

TEST_F(AudioSettingsTest, VolumeOptionsBecomeBusVolumes) {
  // Written to the fields before AudioSettings exists, so the constructor has to read them: 0.5
  // becomes about -6.02 dB and 0.1 becomes -20 dB.
  global_->master_value = 0.5;
  global_->music_value = 0.1;
  AudioSettings settings(*global_, *engine_);
  EXPECT_NEAR(engine_->bus_volume_db(Bus::Master), HALF_DB, 1e-9);
  EXPECT_NEAR(engine_->bus_volume_db(Bus::Music), -20.0, 1e-9);
  EXPECT_EQ(engine_->bus_volume_db(Bus::Fx), 0.0);

  // Later changes by name follow, down to a mute at the lowest value.
  ASSERT_TRUE(global_->set_option("fx_value", 0.0));
  EXPECT_EQ(engine_->bus_gain(Bus::Fx), 0.0);
  ASSERT_TRUE(global_->set_option("ui_value", 0.5));
  // UI at 0.5 under Master, still at 0.5, gives 0.25; with Master at 1.0 below, the UI factor
  // alone remains.
  EXPECT_NEAR(engine_->bus_gain(Bus::UI), 0.25, 1e-9);
  ASSERT_TRUE(global_->set_option("master_value", 1.0));
  EXPECT_NEAR(engine_->bus_gain(Bus::UI), 0.5, 1e-9);
}

TEST_F(AudioSettingsTest, MusicFollowsTheMusicSwitch) {
  AudioSettings settings(*global_, *engine_);
  global_->start();  // music is on by default
  SoundPlayer& music = settings.music_player();
  ASSERT_TRUE(music.is_playing());
  EXPECT_EQ(music.bus, Bus::Music);
  EXPECT_TRUE(music.stream.loop());
  // An hour passes on the clock, so only a looping track can still be playing after the update.
  clock_.now += 3600.0;
  engine_->update();
  EXPECT_TRUE(music.is_playing());

  ASSERT_TRUE(global_->set_option("music_enabled", false));
  EXPECT_FALSE(music.is_playing());
  ASSERT_TRUE(global_->set_option("music_enabled", true));
  EXPECT_TRUE(music.is_playing());
}

TEST_F(AudioSettingsTest, CatchesUpWithMusicAskedForBeforeItExisted) {
  // The request for music is made before anything listens, so the constructor must look at the
  // current state instead of relying on a signal.
  global_->start();
  AudioSettings settings(*global_, *engine_);
  EXPECT_TRUE(settings.music_player().is_playing());

  global_->set_music_enabled(false);
  AudioSettings later(*global_, *engine_);
  EXPECT_FALSE(later.music_player().is_playing());
}

TEST_F(AudioSettingsTest, UnknownSongOrBusChangesNothing) {
  AudioSettings settings(*global_, *engine_);
  settings.play_song("bg1");
  // Kept for comparison: a failed request must leave both the loaded track and its playback as
  // they were.
  const Sound playing = settings.music_player().stream;
  engine::LogCapture log;
  settings.play_song("no_such_song");
  EXPECT_EQ(settings.music_player().stream, playing);
  EXPECT_TRUE(settings.music_player().is_playing());
  // The bus indices run from 0 to 3, so 4 is the first one past the end; it is refused with false
  // and a log line.
  EXPECT_FALSE(AudioSettings::apply_volume(*engine_, 4, 0.5));
  EXPECT_TRUE(log.contains("Audio: no audio bus 4"));
}

}  // namespace
}  // namespace app
