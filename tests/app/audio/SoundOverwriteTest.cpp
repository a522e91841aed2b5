// The mods' sounds: WAV files decoded (or refused), registered over the built-in sounds at their data
// paths, and a fighter's overwritten player sounds played for that fighter only.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/SoundBank.h"
#include "app/audio/SoundOverwrites.h"
#include "app/audio/WavDecode.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

// Writes v as little-endian bytes, lowest first, and drops what lies above the asked width: le(16,
// 4) gives 10 00 00 00 in hex. The width must stay at four or less, since v has 32 bits to shift.
std::string le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}

// A RIFF WAVE file with the given format fields and data bytes.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
  // One frame holds a sample for each channel, so 16-bit stereo gives 2 * 16 / 8 = 4 bytes, and at
  // 44100 Hz the byte rate field becomes 176400.
  const int frame = channels * bits / 8;
  const std::string fmt =
      le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * frame, 4) + le(frame, 2) + le(bits, 2);
  const std::string body =
      "WAVEfmt " + le(16, 4) + fmt + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
  // The RIFF size counts what follows it, not the eight bytes of tag and size. With two 16-bit
  // samples that is 36 bytes of headers plus 4 of data, so 40.
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string samples16(std::initializer_list<int> values) {
  std::string out;
  // Negative values keep their two's complement bits: -200 becomes 0xFF38 and is written as 38 FF.
  for (int v : values) out += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
  return out;
}

TEST(SoundOverwriteTest, WavFilesDecodeToMonoSamplesOrAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::int16_t> samples;  // empty: refused
    int rate;
    const char* reason;
  };
  // Only the tail is cut, so the data chunk still announces 4 bytes while 2 are left.
  std::string past_end = wav(1, 1, 22050, 16, samples16({1, 2}));
  past_end.resize(past_end.size() - 2);
  // Stereo frames are averaged: (100 + 300) / 2 = 200 and (-50 - 150) / 2 = -100. Unsigned 8-bit
  // samples are centred on 128 and scaled by 256, so 0x80 gives 0 and 0x00 gives -32768. The
  // explicit length 3 keeps the zero byte, which would otherwise end the string.
  const Case cases[] = {
      {"mono 16-bit", wav(1, 1, 22050, 16, samples16({100, -200, 300})), {100, -200, 300}, 22050, ""},
      {"stereo mixed down", wav(1, 2, 44100, 16, samples16({100, 300, -50, -150})), {200, -100}, 44100, ""},
      {"8-bit unsigned",
       wav(1, 1, 8000, 8, std::string("\x80\xff\x00", 3)),
       {0, 127 * 256, -128 * 256},
       8000,
       ""},
      {"not a wave file", "OggS....", {}, 0, "not a RIFF WAVE file"},
      {"floats", wav(3, 1, 44100, 32, std::string(8, '\0')), {}, 0, "only integer PCM is supported"},
      {"three channels",
       wav(1, 3, 44100, 16, samples16({1, 2, 3})),
       {},
       0,
       "only one or two channels are supported"},
      {"24-bit", wav(1, 1, 44100, 24, std::string(6, '\0')), {}, 0, "only 8 and 16 bits are supported"},
      {"a chunk past the end", past_end, {}, 0, "a chunk runs past the end of the file"},
      {"no data", std::string("RIFF") + le(4, 4) + "WAVE", {}, 0, "the format or the data chunk is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::optional<Pcm> pcm = decode_wav(c.bytes, &why);
    // An empty sample list selects the refusal branch, so a file that decodes to no samples cannot
    // be expressed as a case here.
    if (c.samples.empty()) {
      EXPECT_FALSE(pcm);
      EXPECT_EQ(why, c.reason);
    } else {
      ASSERT_TRUE(pcm) << why;
      EXPECT_EQ(pcm->samples, c.samples);
      EXPECT_EQ(pcm->sample_rate, c.rate);
    }
  }
}

class SoundOverwriteBankTest : public ::testing::Test {
 protected:
  // Added sounds live in the bank, not in the fixture, and would otherwise replace the built-in
  // ones for later tests. The list joins the keys of both tests, so a new test that adds another
  // key must extend it.
  void TearDown() override {
    for (const char* path : {"sound/common/hit1.wav", "hit_light", "sound/common/whiff1.wav", "whiff",
                             "overwrite/Robot/ModOnly", "overwrite/Robot/Broken"})
      SoundBank::remove(path);
  }
  engine::ResourceTree tree_;
};

TEST_F(SoundOverwriteBankTest, AModsWavAtADataPathReplacesThatSoundAndABadOneLeavesItAlone) {
  auto mount = std::make_shared<engine::MemoryMount>();
  mount->add("sound/common/hit1.wav", wav(1, 1, 22050, 16, samples16({5, 6, 7})));
  mount->add("sound/common/whiff1.wav", "not a sound");
  tree_.mount(mount);
  engine::LogCapture log;
  // Counts replaced files, not keys: of the two mounted files one decodes, although its sound is
  // then found under two keys.
  EXPECT_EQ(apply_sound_replacements(tree_), 1);
  for (const char* key : {"sound/common/hit1.wav", "hit_light"}) {
    const std::optional<Sound> sound = SoundBank::find_added(key);
    ASSERT_TRUE(sound) << key;
    EXPECT_EQ(sound->pcm()->samples, (std::vector<std::int16_t>{5, 6, 7}));
  }
  // find_added sees only added sounds, while get also falls back to the built-in ones; the pair
  // shows that the bad file left no entry behind.
  EXPECT_FALSE(SoundBank::find_added("whiff"));
  EXPECT_TRUE(SoundBank::get("whiff")) << "the built-in sound stays";
  EXPECT_TRUE(log.contains("cannot use the sound res://sound/common/whiff1.wav: not a RIFF WAVE file"));
}

TEST_F(SoundOverwriteBankTest, AFightersOverwrittenSoundPlaysForThatFighterOnly) {
  auto mount = std::make_shared<engine::MemoryMount>();
  // The folder below Overwrites names the fighter and the file name without its extension names
  // the sound, which ends up in the bank as overwrite/Robot/ModOnly.
  mount->add("M/Overwrites/Robot/Sounds/BaseSounds/ModOnly.wav", wav(1, 1, 22050, 16, samples16({1, 2})));
  mount->add("M/Overwrites/Robot/Sounds/BaseSounds/Broken.wav", "junk");
  tree_.mount(mount);
  const mods::Overwrites overwrites = mods::collect_overwrites(tree_, {{"M", engine::Variant(0), "m"}});
  EXPECT_EQ(apply_sound_overwrites(overwrites, tree_), 1);

  MatchSounds sounds;
  // Maps P1 to the fighter with the overwrites and any other object to one without, so the same
  // sound name can succeed for one and fail for the other.
  sounds.character_of = [](const std::string& object) { return object == "P1" ? "Robot" : "Ninja"; };
  // No built-in sound has this player's name: only the overwrite plays it.
  EXPECT_TRUE(sounds.play("P1", "ModOnly"));
  EXPECT_FALSE(sounds.play("P2", "ModOnly"));
  EXPECT_FALSE(sounds.play("P1", "Broken"));
  // Three plays were asked for, but only the one that found a sound counts.
  EXPECT_EQ(sounds.played_count(), 1);
}

}  // namespace
}  // namespace app
