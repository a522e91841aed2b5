/*
 * Drives the two varying sound players against an audio engine whose clock moves only when a test
 * moves it. Typed tests run the same checks on both players: pitch, choice of stream, life in the
 * tree and self-removal. The later tests cover players and engines that die before each other, and
 * the registry through which one positional player cuts another. A player gets its sound and
 * settings first, then enters the tree, then plays; its end is reported only by an engine update
 * after the clock has moved.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "app/audio/AudioTestSupport.h"
#include "app/audio/VariableSound.h"
#include "app/audio/VariableSound2D.h"
#include "engine/BetterRng.h"

namespace app {
namespace {

using test::test_sound;

// deleteLater only posts an event, and no event loop runs in these tests, so the deletion has to
// be delivered by hand. A null receiver means the pending deletions of all objects.
void run_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class VariableSoundFixture : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = std::make_unique<AudioEngine>(test::engine_options(clock_, false)); }

  // Lets every playback started so far run out, then delivers the finishes.
  void finish_all() {
    // Sixty seconds is far beyond the longest test sound of one second, even when played at a low
    // pitch. The clock must move first, because update judges the ends by the time it reads.
    clock_.now += 60.0;
    engine_->update();
  }

  // The engine's clock function points at this member, so it is declared before the engine and
  // destroyed after it.
  test::ManualClock clock_;
  std::unique_ptr<AudioEngine> engine_;
  SfxOverrideRegistry registry_;
};

// Both players vary in the same way; the positional one only adds the overrides.
template <typename Player>
class VariedPlayerTest : public VariableSoundFixture {
 protected:
  std::unique_ptr<Player> make() {
    // The branch is chosen at compile time, so the player without overrides needs no constructor
    // that takes a registry.
    if constexpr (std::is_same_v<Player, VariableSound2D>) {
      return std::make_unique<Player>(nullptr, engine_.get(), &registry_);
    } else {
      return std::make_unique<Player>(nullptr, engine_.get());
    }
  }
};

using PlayerTypes = ::testing::Types<VariableSound, VariableSound2D>;
TYPED_TEST_SUITE(VariedPlayerTest, PlayerTypes);

TYPED_TEST(VariedPlayerTest, PitchStaysWithinTheVariationAroundTheConfiguredPitch) {
  struct Case {
    double pitch;
    double variation;
  };
  // The second case allows 0.25 to 0.75; the third has no variation, so its pitch must stay
  // exactly 2.0.
  for (const Case c : {Case{1.0, 0.1}, Case{0.5, 0.25}, Case{2.0, 0.0}}) {
    auto player = this->make();
    player->stream = test_sound("s", 1.0);
    player->pitch_scale = c.pitch;
    player->pitch_variation = c.variation;
    player->enter_tree();
    std::set<double> seen;
    // Over two hundred plays, shifts that added up would soon wander out of the allowed band,
    // while a single play could not show it.
    for (int i = 0; i < 200; ++i) {
      player->play();
      // The shift is always taken from the configured pitch, never from the last varied one.
      EXPECT_GE(player->pitch_scale, c.pitch - c.variation);
      EXPECT_LE(player->pitch_scale, c.pitch + c.variation);
      EXPECT_NEAR(this->engine_->voice_pitch(player->voice()), player->pitch_scale, 1e-6);
      seen.insert(player->pitch_scale);
    }
    EXPECT_EQ(player->base_pitch(), c.pitch);
    // Distinct pitches are counted, so a player that stays in the band by never varying fails too.
    if (c.variation > 0) {
      EXPECT_GT(seen.size(), 100u);
    } else {
      EXPECT_EQ(seen.size(), 1u);
    }
  }
}

TYPED_TEST(VariedPlayerTest, ReenteringTheTreeKeepsTheConfiguredPitch) {
  auto player = this->make();
  player->stream = test_sound("s", 1.0);
  player->pitch_variation = 0.2;
  player->enter_tree();
  // Each play leaves a varied value in pitch_scale, for instance 1.13. Entering the tree again
  // must not take that for the configured pitch, or the base would drift with each round.
  for (int i = 0; i < 50; ++i) {
    player->play();
    player->exit_tree();
    player->enter_tree();
  }
  EXPECT_EQ(player->base_pitch(), 1.0);
  player->play();
  EXPECT_NEAR(player->pitch_scale, 1.0, 0.2);
}

TYPED_TEST(VariedPlayerTest, PicksTheSoundFirstThenThePitch) {
  auto player = this->make();
  player->streams = {test_sound("a", 1.0), test_sound("b", 1.0), test_sound("c", 1.0)};
  player->pitch_variation = 0.3;
  player->enter_tree();
  // Seeding after enter_tree makes any earlier draw irrelevant. The replica then repeats the
  // player's draws in order, one for the index and one for the pitch; a swapped, extra or missing
  // draw would put the two out of step.
  player->rng().set_seed(42);
  engine::BetterRng replica(42);
  for (int i = 0; i < 20; ++i) {
    player->play();
    const auto index = engine::BetterRng::choose_index(replica.randi(), 3);
    const double pitch = 1.0 + replica.randf_range(-0.3, 0.3);
    EXPECT_EQ(player->stream.path(), player->streams[index].path());
    EXPECT_DOUBLE_EQ(player->pitch_scale, pitch);
  }
}

TYPED_TEST(VariedPlayerTest, WithoutStreamsKeepsItsSoundAndDrawsOnlyThePitch) {
  auto player = this->make();
  player->stream = test_sound("own", 1.0);
  player->enter_tree();
  player->rng().set_seed(7);
  engine::BetterRng replica(7);
  for (int i = 0; i < 5; ++i) {
    player->play();
    EXPECT_EQ(player->stream.path(), "own");
    // The variation is not set here, so this also fixes its default at 0.1. With no streams no
    // index is drawn, and the replica skips that draw as well.
    EXPECT_DOUBLE_EQ(player->pitch_scale, 1.0 + replica.randf_range(-0.1, 0.1));
  }
}

TYPED_TEST(VariedPlayerTest, PlaysNothingOutsideTheTree) {
  auto player = this->make();
  player->stream = test_sound("s", 1.0);
  // Playing before entering the tree is ignored rather than remembered: the player sounds only
  // after a second play, and leaving the tree stops it.
  player->play();
  EXPECT_FALSE(player->is_playing());
  player->enter_tree();
  player->play();
  EXPECT_TRUE(player->is_playing());
  player->exit_tree();
  EXPECT_FALSE(player->is_playing());
}

TYPED_TEST(VariedPlayerTest, OneShotAutoplayPlaysOnceThenRemovesItself) {
  auto owned = this->make();
  owned->stream = test_sound("s", 0.5);
  owned->autoplay = true;
  owned->one_shot = true;
  // Ownership is given up because a unique_ptr would delete the object a second time. The QPointer
  // turns null when the player is gone, which the last check relies on.
  QPointer<TypeParam> player(owned.release());  // deletes itself from now on
  // The spy must be attached before enter_tree, since autoplay starts inside that call.
  QSignalSpy finished(player.data(), &SoundPlayer::finished);
  player->enter_tree();
  EXPECT_TRUE(player->is_playing());
  // Nothing may be waiting for deletion while the sound still plays; the same call after the
  // finish removes the player.
  run_deferred_deletes();
  ASSERT_TRUE(player);
  this->finish_all();
  EXPECT_EQ(finished.count(), 1);
  run_deferred_deletes();
  EXPECT_FALSE(player);
}

TEST_F(VariableSoundFixture, PlayerDeletedBeforeItsEndIsReportedIsLeftAlone) {
  // A separate engine with a single voice forces the second play to take the voice from the first.
  // The clock stays still, so the second sound is still playing at the update.
  auto engine = std::make_unique<AudioEngine>(test::engine_options(clock_, false, 1));
  auto first = std::make_unique<VariableSound>(nullptr, engine.get());
  first->stream = test_sound("a", 1.0);
  first->enter_tree();
  first->play();
  VariableSound second(nullptr, engine.get());
  second.stream = test_sound("b", 1.0);
  second.enter_tree();
  second.play();  // takes the only voice; the first player's end is now pending
  first.reset();
  engine->update();  // must not reach the deleted player
  EXPECT_TRUE(second.is_playing());
}

TEST_F(VariableSoundFixture, PlayerOutlivingItsEngineStaysSilent) {
  VariableSound player(nullptr, engine_.get());
  player.stream = test_sound("a", 1.0);
  player.enter_tree();
  player.play();
  // The player still holds a voice when its engine goes. The play and stop below have no
  // expectation of their own; they pass by returning without the engine.
  engine_.reset();
  EXPECT_FALSE(player.is_playing());
  player.play();
  player.stop();
}

// --- overrides of the positional player ------------------------------------------------------

class OverrideTest : public VariableSoundFixture {
 protected:
  // Builds a positional player already in the tree. Sound, volume and flags are set before
  // enter_tree, because a volume changed later does not reach keys already made.
  std::unique_ptr<VariableSound2D> make(const Sound& sound, double volume_db, bool same_wav, bool same_sfx) {
    auto player = std::make_unique<VariableSound2D>(nullptr, engine_.get(), &registry_);
    player->stream = sound;
    player->volume_db = volume_db;
    player->override_same_wav = same_wav;
    player->override_same_sfx = same_sfx;
    player->enter_tree();
    return player;
  }
};

TEST_F(OverrideTest, LaterPlaybackCutsTheEarlierOneByFileOrBySound) {
  struct Case {
    const char* name;
    bool same_wav;
    bool same_sfx;
    double second_volume;
    bool first_cut;
  };
  // The file key is the path alone, so -3 dB still cuts -5 dB. The sound key includes the volume,
  // so "|-5|0.1" and "|-3|0.1" differ and both keep playing.
  const Case cases[] = {
      {"file, other volume", true, false, -3.0, true},
      {"sound, other volume", false, true, -3.0, false},
      {"sound, same volume", false, true, -5.0, true},
      {"neither", false, false, -5.0, false},
  };
  const Sound hit = test_sound("sound/common/hit1.wav", 1.0);
  for (const Case& c : cases) {
    // Entries outlive their players, so each case starts from an empty registry.
    registry_.clear();
    auto first = make(hit, -5.0, c.same_wav, c.same_sfx);
    auto second = make(hit, c.second_volume, c.same_wav, c.same_sfx);
    first->play();
    second->play();
    EXPECT_EQ(!first->is_playing(), c.first_cut) << c.name;
    EXPECT_TRUE(second->is_playing()) << c.name;
  }
}

TEST_F(OverrideTest, PlayingAgainNeverCutsItself) {
  auto first = make(test_sound("s", 1.0), 0.0, true, true);
  auto second = make(test_sound("s", 1.0), 0.0, true, true);
  first->play();
  second->play();
  // By now the second player is registered under both of its keys. It must recognise itself there,
  // or it would stop the playback it is just starting.
  second->play();
  EXPECT_TRUE(second->is_playing());
  EXPECT_FALSE(first->is_playing());
  EXPECT_EQ(registry_.find(second->override_wav_key()), second.get());
  EXPECT_EQ(registry_.find(second->override_sfx_key()), second.get());
}

TEST_F(OverrideTest, KeysAreThePathThenVolumeAndVariation) {
  auto player = make(test_sound("sound/common/hit1.wav", 1.0), -5.0, false, true);
  EXPECT_EQ(player->override_wav_key(), "sound/common/hit1.wav");
  EXPECT_EQ(player->override_sfx_key(), "sound/common/hit1.wav|-5|0.1");
  // Equal values give equal keys, also for the two zeros.
  auto zero = make(test_sound("z", 1.0), 0.0, false, true);
  // The two zeros compare equal but can print as "0" and "-0", which would split one sound into
  // two keys.
  auto negative_zero = make(test_sound("z", 1.0), -0.0, false, true);
  EXPECT_EQ(zero->override_sfx_key(), negative_zero->override_sfx_key());
  // Only a change of sound recomputes them.
  player->volume_db = -8.0;
  // There are no streams to pick from, so the sound stays the same and the key keeps the old
  // volume until it is refreshed explicitly.
  player->play();
  EXPECT_EQ(player->override_sfx_key(), "sound/common/hit1.wav|-5|0.1");
  player->refresh_override_keys();
  EXPECT_EQ(player->override_sfx_key(), "sound/common/hit1.wav|-8|0.1");
}

TEST_F(OverrideTest, PickFromStreamsRecomputesTheKeys) {
  // Starts without a sound and so with an empty key. Play must pick the stream and renew the key
  // before it registers, or the player would not be found under "only".
  auto player = make(Sound(), 0.0, true, false);
  EXPECT_TRUE(player->override_wav_key().empty());
  player->streams = {test_sound("only", 1.0)};
  player->play();
  EXPECT_EQ(player->override_wav_key(), "only");
  EXPECT_EQ(registry_.find("only"), player.get());
}

TEST_F(OverrideTest, PlayerWithoutSoundRegistersAndCutsNothing) {
  const Sound hit = test_sound("hit", 1.0);
  auto playing = make(hit, 0.0, true, true);
  playing->play();
  // Both flags are on, but an empty key must not be registered: players without a sound would all
  // share that entry.
  auto empty = make(Sound(), 0.0, true, true);
  empty->play();
  EXPECT_TRUE(playing->is_playing());
  EXPECT_EQ(registry_.find("hit"), playing.get());
  EXPECT_FALSE(registry_.has(""));
}

TEST_F(OverrideTest, RegisteredPlayerThatIsGoneIsReplaced) {
  const Sound hit = test_sound("hit", 1.0);
  auto gone = make(hit, 0.0, true, false);
  gone->play();
  gone.reset();
  // has reports the entry, find the living player behind it, so a deleted player leaves has true
  // and find null. The next play must cope with that null and then take over the entry.
  EXPECT_TRUE(registry_.has("hit"));
  EXPECT_EQ(registry_.find("hit"), nullptr);
  auto next = make(hit, 0.0, true, false);
  next->play();
  EXPECT_EQ(registry_.find("hit"), next.get());
  EXPECT_TRUE(next->is_playing());
}

}  // namespace
}  // namespace app
