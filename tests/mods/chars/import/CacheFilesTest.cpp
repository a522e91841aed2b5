/*
 * Pins the bytes of converted assets: a PNG wrapped in a texture header, a WAV turned into a
 * 16-bit sample file, an Ogg stream stored behind its length. Expected contents are put together
 * field by field and compared with what the writers produce, then the matching readers take the
 * same bytes back, so a mistake shared by writer and reader still shows. Refused input must give
 * an error and leave no file behind.
 */
#include "mods/chars/import/CacheFiles.h"

#include <gtest/gtest.h>

#include "mods/ModsTestSupport.h"
#include "mods/chars/import/CharImport.h"
#include "mods/chars/import/ImportFixtures.h"

namespace {

using namespace mods::chars;
using import_test::chunk;
using import_test::fmt_chunk;
using import_test::le;
using import_test::riff;
using import_test::samples16;
using import_test::wav;

class CacheFilesTest : public mods_test::TempDirTest {};

TEST_F(CacheFilesTest, ATextureFileIsTheHeaderThenThePngWithItsSizeFromIhdr) {
  const std::string png = import_test::make_png(1, 1);
  auto bytes = texture_file_bytes(png);
  ASSERT_TRUE(bytes) << bytes.error();
  // Eight fields of four bytes make the 32 in front of the PNG, which follows unchanged.
  const std::string expected = "SFTX" + le(1, 4) + le(1, 4) + le(0, 4) + le(0x07100000, 4) + le(1, 4) +
                               le(png.size() + 6, 4) + "PNG " + png;
  EXPECT_EQ(*bytes, expected);
  EXPECT_EQ(bytes->size(), 32 + png.size());

  const std::string wide = import_test::make_png(300, 2);
  auto file = read_texture_file(*texture_file_bytes(wide));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->width, 300u);
  EXPECT_EQ(file->height, 2u);
  EXPECT_EQ(file->mipmaps, 1u);
  EXPECT_EQ(file->png, wide);
}

TEST_F(CacheFilesTest, HostileImagesAreRefusedBeforeAnythingIsWritten) {
  std::string jpeg = "\xff\xd8\xff\xe0" + std::string(40, '\0');
  // Signature 8, chunk length 4, the name IHDR 4 and the width 4 make 20 bytes, so the cut falls
  // just before the height.
  std::string cut = import_test::make_png(2, 2).substr(0, 20);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a 12 KiB file claiming 65536 x 65536", import_test::make_png(65536, 65536, true), "past the cap of 4096x4096"},
      {"one side past 4096", import_test::make_png(4097, 1, true), "past the cap"},
      {"no pixels", import_test::make_png(0, 5, true), "claims no pixels"},
      {"a JPEG named .png", jpeg, "not a PNG"},
      {"cut inside its header", cut, "not a PNG"},
      {"empty", "", "not a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dest = root_ / "out.ctex";
    auto written = save_stex_from_png(c.bytes, dest);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find(c.reason), std::string::npos) << written.error();
    EXPECT_TRUE(files_below_root().empty());
  }
  // The cap itself is allowed: 4096 passes on both sides, and 4097 on one side alone is refused.
  EXPECT_TRUE(check_image_size(4096, 4096));
  EXPECT_FALSE(check_image_size(4096, 4097));
}

TEST_F(CacheFilesTest, SampleFilesFollowTheChannelsAndRateOfTheWav) {
  const std::string data = samples16({100, -200, 300, -400});
  // The length counts bytes, not samples or frames: four samples give 8, for mono and stereo
  // alike.
  const std::string tail_data = le(8, 4) + data;  // L, then the 16-bit samples
  const std::string head = std::string(sample_header());
  const std::string tag = std::string("\x00\x02\x00\x00\x00\x1f\x00\x00\x00", 9);
  const std::string format = std::string("\x03\0\0\0\x03\0\0\0\x01\0\0\0", 12);
  // Present for 22050 but left out for 44100, which the reader has to fill in by itself; stereo
  // likewise adds an entry and mono none.
  const std::string rate = std::string("\x07\0\0\0\x03\0\0\0", 8) + le(22050, 4);
  const std::string stereo = std::string("\x08\0\0\0\x02\0\0\0\x01\0\0\0", 12);
  struct Case {
    const char* what;
    int channels;
    std::uint32_t rate;
    char k;
    std::string tail;
  };
  // The value in the k column starts at 2 and gains one for each entry after format: 22050 makes
  // 3, stereo makes 3, both make 4.
  const Case cases[] = {
      {"mono at 44100", 1, 44100, 2, format},
      {"mono at 22050", 1, 22050, 3, format + rate},
      {"stereo at 44100", 2, 44100, 3, format + stereo},
      {"stereo at 22050: the rate entry first", 2, 22050, 4, format + rate + stereo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dest = root_ / "s.csample";
    ASSERT_TRUE(save_sample(wav(c.channels, c.rate, 16, data), dest));
    const std::string expected = head + std::string{'\0', c.k, '\0', '\0'} + tag + tail_data + c.tail + "RSRC";
    EXPECT_EQ(read(dest), expected);
    auto back = read_sample_file(read(dest));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->channels, c.channels);
    EXPECT_EQ(back->sample_rate, static_cast<int>(c.rate));
    EXPECT_EQ(back->samples, (std::vector<std::int16_t>{100, -200, 300, -400}));
  }
}

TEST_F(CacheFilesTest, WavFilesAreReadByTheirChunks) {
  const std::string data = samples16({7, -7});
  const std::string list = chunk("LIST", "INFOISFT" + le(5, 4) + "tool\0");  // odd size, padded
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::int16_t> samples;  // empty: refused
    int rate;
    const char* reason;
  };
  std::string past = wav(1, 22050, 16, data);
  // One byte less, so the data chunk still claims 4 bytes while only 3 are left.
  past.resize(past.size() - 1);
  // Eight-bit WAV samples are unsigned with silence at 128, so each widens as (value - 128) * 256:
  // 0x80 gives 0, 0xff gives 127 * 256 and 0x00 gives -128 * 256. The extensible fmt chunk has the
  // tag 0xfffe and carries the real format, 1 for PCM, at the start of its sub-format.
  const Case cases[] = {
      {"LIST before the data", riff(fmt_chunk(1, 44100, 16) + list + chunk("data", data)), {7, -7}, 44100, ""},
      {"fmt after a LIST chunk", riff(list + fmt_chunk(1, 8000, 16) + chunk("data", data)), {7, -7}, 8000, ""},
      {"a long fmt (extensible PCM)",
       riff(chunk("fmt ", le(0xfffe, 2) + le(1, 2) + le(32000, 4) + le(64000, 4) + le(2, 2) + le(16, 2) + le(22, 2) +
                              le(16, 2) + le(4, 4) + le(1, 2) + std::string(14, 'x')) +
            chunk("data", data)),
       {7, -7},
       32000,
       ""},
      {"8-bit widened to 16", wav(1, 11025, 8, std::string("\x80\xff\x00", 3)), {0, 127 * 256, -128 * 256}, 11025, ""},
      {"24-bit", wav(1, 44100, 24, std::string(6, '\1')), {}, 0, "only 8 and 16 bits are supported"},
      {"data claiming more than the file", past, {}, 0, "runs past the end of the file"},
      {"empty data", wav(1, 44100, 16, ""), {}, 0, "holds no samples"},
      {"no data chunk", riff(fmt_chunk(1, 44100, 16) + list), {}, 0, "the format or the data chunk is missing"},
      {"a broken header", "RIFF\x10\0\0\0WAV", {}, 0, "not a RIFF WAVE file"},
      {"an MP3 named .wav", "ID3\x03" + std::string(60, '\0'), {}, 0, "not a RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pcm = decode_wav_pcm(c.bytes);
    const auto dest = root_ / "w.csample";
    auto saved = save_sample(c.bytes, dest);
    if (c.samples.empty()) {
      ASSERT_FALSE(pcm);
      EXPECT_NE(pcm.error().find(c.reason), std::string::npos) << pcm.error();
      EXPECT_FALSE(saved);
      EXPECT_FALSE(std::filesystem::exists(dest));
    } else {
      ASSERT_TRUE(pcm) << pcm.error();
      EXPECT_EQ(pcm->samples, c.samples);
      EXPECT_EQ(pcm->sample_rate, c.rate);
      ASSERT_TRUE(saved) << saved.error();
      EXPECT_EQ(read_sample_file(read(dest))->samples, c.samples);
    }
    // Without this, the file of a case that succeeds would still be there when the next refused
    // case checks that none exists.
    std::filesystem::remove(dest);
  }
}

TEST_F(CacheFilesTest, OggStreamFilesHoldTheCheckedStreamAndNeverAnEmptyOne) {
  const std::string big = import_test::make_ogg(2, 44100, 44100 * 3, true);
  // More than one Ogg page can hold, so the stream spans several, and its length needs more than
  // two bytes of the field.
  ASSERT_GT(big.size(), 65535u);
  const auto dest = root_ / "m.coggstr";
  ASSERT_TRUE(save_oggstr(big, dest));
  const std::string file = read(dest);
  EXPECT_EQ(file, std::string(oggstr_header()) + le(big.size(), 4) + big + "RSRC");
  auto back = read_oggstr_file(file);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, big);
  auto pcm = decode_ogg_pcm(*back);
  ASSERT_TRUE(pcm) << pcm.error();
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->sample_rate, 44100);
  EXPECT_EQ(pcm->samples.size(), 44100u * 3 * 2);

  std::string damaged = import_test::make_ogg(1, 22050, 4000);
  damaged.resize(60);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case refused[] = {{"empty", ""}, {"not Ogg", "hello, this is not a stream at all"}, {"cut short", damaged}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    const auto bad = root_ / "bad.coggstr";
    EXPECT_FALSE(save_oggstr(c.bytes, bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
  }
}

TEST_F(CacheFilesTest, AWriteThatCannotCompleteLeavesNoFile) {
  // A regular file cannot serve as a folder, so the write fails whatever the permissions are.
  write(root_ / "blocker", "a file where a folder should be");
  auto written = write_cache_file(root_ / "blocker" / "x.ctex", "bytes");
  EXPECT_FALSE(written);
  EXPECT_EQ(files_below_root().size(), 1u);
  // An existing file is replaced whole.
  ASSERT_TRUE(write_cache_file(root_ / "a.ctex", "old contents"));
  // Shorter than the old contents, so a file written over without being cut would keep a tail of
  // them.
  ASSERT_TRUE(write_cache_file(root_ / "a.ctex", "new"));
  EXPECT_EQ(read(root_ / "a.ctex"), "new");
  EXPECT_EQ(files_below_root().size(), 2u);
}

TEST_F(CacheFilesTest, HexWritersUseTheGivenWidthsAndUpperCaseDigits) {
  std::string out;
  // Each value goes out low byte first: 8 bits keep just 02 of 0x0102, 16 bits give 02 01, and 1 +
  // 2 + 4 + 8 bytes make the 15 expected.
  writeHex(out, {0x0102}, 8);
  writeHex(out, {0x0102}, 16);
  writeHex(out, {1}, 32);
  writeHex(out, {1}, 12);  // any other width: 64 bits
  EXPECT_EQ(out, std::string("\x02\x02\x01\x01\0\0\0\x01\0\0\0\0\0\0\0", 15));
  std::string text;
  // With 0x in front, the text is a list of hex pairs; without it, the characters are taken as
  // they are. 52 53 52 43 spell RSRC, so both forms give the same four bytes.
  EXPECT_TRUE(writeStringHex(text, {"0x52 53 52 43", "RSRC"}));
  EXPECT_EQ(text, "RSRCRSRC");
  std::string bad;
  EXPECT_FALSE(writeStringHex(bad, {"0xab"}));  // lower case is no digit here
  // Three digits do not make whole bytes.
  EXPECT_FALSE(writeStringHex(bad, {"0x123"}));
}

}  // namespace
