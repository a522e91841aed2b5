#include "mods/chars/import/CharImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/ModsTestSupport.h"
#include "mods/chars/import/CacheFiles.h"
#include "mods/chars/import/ImportFixtures.h"
#include "mods/ZipMount.h"

namespace {

using namespace mods::chars;
namespace fs = std::filesystem;

// Cache names hold exactly 32 hex digits here. A shorter or non-hex value would make
// _is_char_cache_of refuse the packs these tests build.
const std::string MD5 = "0123456789abcdef0123456789abcdef";
const std::string MD5B = "fedcba9876543210fedcba9876543210";

// Keys and values are both wrapped in Variant, the shape in which the cache name functions take a
// mod's metadata.
engine::Dictionary meta(const std::string& name, const std::string& author) {
  return engine::Dictionary{{engine::Variant("name"), engine::Variant(name)},
                            {engine::Variant("author"), engine::Variant(author)}};
}

TEST(CharCacheNameTest, APackIsNamedByModPackageVersionAndFormat) {
  const engine::Dictionary ray = meta("Dr. Ray", "a@b/c");
  const std::string base = _char_cache_name(ray, MD5);
  // Dots, "@" and "/" are dropped and the space stays: "Dr. Ray" gives "Dr Ray" and "a@b/c" gives
  // "abc". The tail joins the loader version without its dots to the format letter, so 4.1.0 and c
  // give 410c.
  EXPECT_EQ(base, "Dr Ray-abc-" + MD5 + "-410c.pck");
  struct Case {
    const char* what;
    std::string name;
  };
  // Each case changes one input and keeps the others, so an input that is left out of the name
  // shows up under its own label.
  const Case changed[] = {
      {"another package", _char_cache_name(ray, MD5B)},
      {"another loader version", _char_cache_name(ray, MD5, "4.2.0", "c")},
      {"another format letter", _char_cache_name(ray, MD5, "4.1.0", "d")},
  };
  for (const Case& c : changed) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.name, base);
    // ... and the old pack is then a stale one of the same mod.
    EXPECT_TRUE(_is_char_cache_of(base, ray));
    // The check looks at the mod and the form of the name, not at the current hash or version, so
    // it holds for old and new packs alike.
    EXPECT_TRUE(_is_char_cache_of(c.name, ray));
  }
}

TEST(CharCacheNameTest, StalePacksAreOnlyThoseOfTheSameMod) {
  const engine::Dictionary ray = meta("Ray", "Ann");
  struct Case {
    std::string file;
    bool stale;
  };
  // RayPlus and Annie both begin with the searched name or author, so a plain prefix match would
  // take another mod's packs for Ray's. The remaining names each break one part of the form. The
  // 400b pack shows that an old version still counts as stale.
  const Case cases[] = {
      {_char_cache_name(ray, MD5B), true},
      {"Ray-Ann-" + MD5 + "-400b.pck", true},
      {_char_cache_name(meta("RayPlus", "Ann"), MD5), false},
      {_char_cache_name(meta("Ray", "Annie"), MD5), false},
      {"Ray-Ann-0123-410c.pck", false},                    // not 32 hex digits
      {"Ray-Ann-" + MD5 + "-410c-extra.pck", false},       // three parts
      {"Ray-Ann-" + MD5 + "-410c.zip", false},             // another extension
      {"Ray-Ann-" + MD5 + ".pck", false},                  // one part
      {"Ray-Ann-zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz-410c.pck", false},
  };
  // The file name goes into the failure message because the loop has no trace of its own.
  for (const Case& c : cases) EXPECT_EQ(_is_char_cache_of(c.file, ray), c.stale) << c.file;
  // Ray's packs are never RayPlus's either.
  EXPECT_FALSE(_is_char_cache_of(_char_cache_name(ray, MD5), meta("RayPlus", "Ann")));
}

TEST(CharImportTextTest, ProgressAndWarningTexts) {
  // With a total of zero there is no share to work out, so the text has dots instead of a
  // percentage.
  EXPECT_EQ(_import_progress_text("Dr Ray", 0, 0), "Loading Dr Ray...");
  // The percentage is cut to a whole number, 1 of 3 giving 33. Counts outside the range are held
  // to its ends, so 5 of 3 reads 100 and -1 of 3 reads 0.
  EXPECT_EQ(_import_progress_text("Dr Ray", 1, 3), "Loading Dr Ray - 33%");
  EXPECT_EQ(_import_progress_text("Dr Ray", 5, 3), "Loading Dr Ray - 100%");
  EXPECT_EQ(_import_progress_text("Dr Ray", -1, 3), "Loading Dr Ray - 0%");

  // Knows the button name of one id only. The other id gets nullopt, which makes the warning fall
  // back to the id itself.
  const auto buttons = [](const std::string& id) -> std::optional<std::string> {
    if (id == "F-a__Ray") return std::string("Ray Button");
    return std::nullopt;
  };
  // Two empty lists give an empty text, not the heading with nothing after it.
  EXPECT_EQ(_update_import_warning({}, {}, buttons), "");
  // F-a__Ray stands in both lists but is named once, by its button name. F-b__Zed has no button
  // and keeps its id.
  EXPECT_EQ(_update_import_warning({"F-a__Ray", "F-b__Zed"}, {"F-a__Ray"}, buttons),
            "[!] Broken imports (user: try Options > Delete Character Cache / modder: fix your .import files): "
            "Ray Button,F-b__Zed");
}

TEST(CharImportIndexTest, ImportFilesAndIndexesOfTheWrongShapeReadAsNone) {
  // Writing and reading an import file have to agree, since the fixtures build their import files
  // with import_file_text.
  EXPECT_EQ(read_import_file(import_file_text("res://.import/a.ctex")), "res://.import/a.ctex");
  // One case for each way the path can be out of reach: no text, a root that is no object, a remap
  // that is no object, a path that is empty or a number, a path outside remap, and text that is
  // not JSON.
  for (const char* bad : {"", "[]", "{\"remap\": 3}", "{\"remap\": {\"path\": \"\"}}", "{\"remap\": {\"path\": 4}}",
                          "{\"path\": \"res://.import/a.ctex\"}", "not json"})
    EXPECT_FALSE(read_import_file(bad)) << bad;

  // no_import is a list of import files, while expected maps an import file to its converted file.
  // The round trip through JSON must keep both.
  const ImportIndex index{{"res://Mod/a.wav.import"}, {{"res://Mod/b.png.import", "res://.import/b.ctex"}}};
  auto back = parse_import_index(import_index_json(index));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->no_import, index.no_import);
  EXPECT_EQ(back->expected, index.expected);
  // Both keys must be there with the right container, and the values inside must be strings. One
  // wrong element refuses the whole index instead of being skipped.
  for (const char* bad : {"{}", "{\"no_import\": {}, \"expected\": {}}", "{\"no_import\": [], \"expected\": []}",
                          "{\"no_import\": [1], \"expected\": {}}", "{\"no_import\": [], \"expected\": {\"a\": 1}}"})
    EXPECT_FALSE(parse_import_index(bad)) << bad;
  EXPECT_EQ(_import_index_path("/u/char_cache/Ray-Ann-x-410c.pck"), "res://.import/Ray-Ann-x-410c.charloader-index.json");
}

TEST(CharImportThreadsTest, TextureJobsAreDealtInTurnOverAtMostSixThreads) {
  EXPECT_EQ(import_thread_count(4, false, 100), 3);
  // Jobs are dealt like cards: job i goes to chunk i % 3. Chunk 0 takes 0, 3, ... 99, which is 34
  // jobs, and the other two take 33 each. Chunk 1 therefore begins with 1 and 4.
  const auto chunks = deal_chunks(100, 3);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].size(), 34u);
  EXPECT_EQ(chunks[1].size(), 33u);
  EXPECT_EQ(chunks[2].size(), 33u);
  EXPECT_EQ(chunks[1][0], 1u);
  EXPECT_EQ(chunks[1][1], 4u);
  struct Case {
    int processors;
    bool mobile;
    std::size_t jobs;
    int threads;
  };
  // The rows fit one processor being left free, a cap of six threads or three on mobile, and no
  // more threads than jobs. 16 processors give 6, or 3 on mobile; 8 processors with two jobs give
  // 2. An unknown count of 0 still gives one thread, but no jobs give none.
  const Case cases[] = {{16, false, 100, 6}, {16, true, 100, 3}, {1, false, 100, 1},
                        {0, false, 5, 1},    {8, false, 2, 2},   {8, false, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(import_thread_count(c.processors, c.mobile, c.jobs), c.threads) << c.processors << " " << c.jobs;
}

// Each test gets its own temporary root, config and in-memory mod. A test may change config and
// mod freely, as long as it does so before it makes the tree and calls run().
class CharImportTest : public mods_test::TempDirTest {
 protected:
  // The base goes first because the user folder is built from its root_. The mod has four assets,
  // each with an import file, and several tests count on that number. The scene itself names only
  // idle.png.
  void SetUp() override {
    TempDirTest::SetUp();
    config.user_dir = root_ / "user";
    mod.metadata();
    mod.add("Mod/Fighter.json", "{\"type\": \"Fighter\", \"props\": {\"idle\": \"res://Mod/sprites/idle.png\"}}");
    mod.asset("Mod/sprites/idle.png", import_test::make_png(4, 3));
    mod.asset("Mod/sprites/jump.png", import_test::make_png(2, 2));
    mod.asset("Mod/sounds/hit.wav", import_test::wav(1, 22050, 16, import_test::samples16({1, 2, 3})));
    mod.asset("Mod/sounds/theme.ogg", import_test::make_ogg(1, 22050, 3000));
  }

  // Without `cached` this asks for a fresh import, with a pack's path for a cached load. The tree
  // is the caller's, so a test can read the converted files from it afterwards.
  ImportResult run(engine::ResourceTree& tree, std::optional<std::string> cached = std::nullopt) {
    ImportRequest request{tree, "res://Mod", "F-" + MD5 + "__Ray", "res://Mod/Fighter", "F-" + MD5 + "__Ray", MD5,
                          cached, [this](const std::string& t) {
                            // The lock lets the callback be called from several threads at once.
                            // Tests read texts without it, after run() has returned.
                            std::lock_guard lock(texts_mutex);
                            texts.push_back(t);
                          }};
    return create_import_files(config, request);
  }
  // The error code keeps a missing folder from throwing. Such a folder reads as an empty list.
  std::vector<std::string> files_in(const std::string& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(config.user_dir / folder, ec)) out.push_back(e.path().filename());
    return out;
  }

  ImportConfig config;
  import_test::ModFolder mod;
  std::mutex texts_mutex;
  std::vector<std::string> texts;
};

TEST_F(CharImportTest, AFreshImportPacksEveryConvertedFileAndACachedLoadWritesNothing) {
  engine::ResourceTree tree = mod.tree();
  ImportResult fresh = run(tree);
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(fresh.missing.empty()) << fresh.missing.front();
  EXPECT_FALSE(fresh.cached);
  ASSERT_EQ(fresh.mounts.size(), 1u);
  ASSERT_TRUE(fresh.char_package);
  EXPECT_EQ(fresh.char_package->first, "Ray");
  // The expected path is built from the metadata that mod.metadata() writes by default, Ray and
  // Ann. Changing those defaults breaks this comparison.
  const std::string cache = (config.user_dir / "char_cache" / _char_cache_name(meta("Ray", "Ann"), MD5)).string();
  EXPECT_EQ(fresh.char_package->second, cache);
  EXPECT_TRUE(fs::exists(cache));
  // The work folder goes at the end of the import, while the pack made for this attempt stays in
  // mod_temp_packs beside the cached copy.
  EXPECT_FALSE(fs::exists(config.user_dir / "mod_temp"));
  EXPECT_EQ(files_in("mod_temp_packs").size(), 1u);
  EXPECT_EQ(texts.front(), "Loading Ray - 0%");
  EXPECT_EQ(texts.back(), "Loading Ray - 100%");
  // Two PNGs, one WAV and one Ogg. The scene does not name jump.png, yet it is converted like the
  // rest.
  EXPECT_EQ(fresh.import_index.size(), 4u);

  // The job's tree now serves every converted file.
  auto texture = read_texture_file(*read_imported_file(tree, "res://Mod/sprites/idle.png"));
  ASSERT_TRUE(texture) << texture.error();
  EXPECT_EQ(texture->width, 4u);
  auto sample = read_sample_file(*read_imported_file(tree, "res://Mod/sounds/hit.wav"));
  ASSERT_TRUE(sample) << sample.error();
  EXPECT_EQ(sample->samples, (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_TRUE(read_oggstr_file(*read_imported_file(tree, "res://Mod/sounds/theme.ogg")));

  // A later run: a fresh tree, the cache pack from the scan.
  const auto before = files_below_root();
  // This tree starts with the mod's sources and import files alone, so whatever converted file it
  // serves must come from the cache pack.
  engine::ResourceTree later = mod.tree();
  // Emptied so that the comparison below sees the texts of the second run only.
  texts.clear();
  ImportResult cached = run(later, cache);
  EXPECT_TRUE(cached.cached);
  EXPECT_TRUE(cached.missing.empty());
  EXPECT_TRUE(cached.issues.empty());
  EXPECT_EQ(cached.import_index, fresh.import_index);
  EXPECT_EQ(texts, std::vector<std::string>{"Loading Cached Package"});
  // The list was taken before the cached run, so a pack or work file left behind by that run would
  // show here.
  EXPECT_EQ(files_below_root(), before);
  EXPECT_TRUE(read_texture_file(*read_imported_file(later, "res://Mod/sprites/jump.png")));
}

TEST_F(CharImportTest, AMissingImportFileMakesNoCacheAndTheNextAttemptImportsAgain) {
  // add() stores the image alone, where asset() would also write its import file.
  mod.add("Mod/sprites/extra.png", import_test::make_png(1, 1));  // no import file beside it
  engine::ResourceTree tree = mod.tree();
  ImportResult first = run(tree);
  EXPECT_EQ(first.missing, std::vector<std::string>{"res://Mod/sprites/extra.png.import"});
  EXPECT_FALSE(first.char_package);
  // Not even the folder is made, so no later scan can pick up a pack of an incomplete import.
  EXPECT_FALSE(fs::exists(config.user_dir / "char_cache"));

  // A new tree over the same mod, without anything the first attempt mounted.
  engine::ResourceTree again = mod.tree();
  ImportResult second = run(again);
  EXPECT_EQ(second.missing, first.missing);
  EXPECT_EQ(files_in("mod_temp_packs").size(), 2u);  // a new pack each attempt: the first may be mounted
}

TEST_F(CharImportTest, AModThatShipsItsConvertedFilesNeedsNoConversion) {
  import_test::ModFolder shipped;
  shipped.metadata();
  shipped.add("Mod/Fighter.json", "{}");
  const std::string png = import_test::make_png(2, 2);
  shipped.add("Mod/idle.png", png);
  shipped.add("Mod/idle.png.import", import_file_text("res://.import/idle.ctex"));
  // The converted file sits at the very path that the import file names, which is how the import
  // finds that there is nothing left to do.
  shipped.add(".import/idle.ctex", *texture_file_bytes(png));
  engine::ResourceTree tree = shipped.tree();
  ImportResult result = run(tree);
  ASSERT_TRUE(result.missing.empty()) << result.missing.front();
  ASSERT_TRUE(result.char_package);
  auto pack = mods::ZipMount::open(result.char_package->second);
  ASSERT_TRUE(pack);
  EXPECT_EQ((*pack)->archive().files().size(), 1u);  // the index alone
  // With nothing to convert the total is zero, so the text has no percentage.
  EXPECT_EQ(texts.front(), "Loading Ray...");
}

TEST_F(CharImportTest, HostileAssetsAreReportedAsImportIssuesWithTheirReason) {
  struct Case {
    const char* what;
    std::string asset;
    std::string bytes;
    std::string dest;  // empty: the default destination
    std::string reason;
  };
  // Each case puts one bad asset into a mod that is otherwise complete, so the single entry in
  // missing must belong to it. No image decoder is configured, so the JPEG meets the PNG check.
  // The two bad destinations come with good PNGs, which leaves the path as the only possible
  // reason.
  const Case cases[] = {
      {"a PNG claiming 16384 x 16384", "Mod/huge.png", import_test::make_png(16384, 16384, true), "", "past the cap"},
      {"a broken PNG", "Mod/broken.png", "\x89PNG\r\n\x1a\n garbage", "", "not a PNG"},
      {"a JPEG named .png without the game's decoder", "Mod/photo.png", "\xff\xd8\xff\xe0 jpeg", "", "not a PNG"},
      {"a broken WAV", "Mod/broken.wav", "RIFF....WAVEjunk", "", "the format or the data chunk is missing"},
      {"a 24-bit WAV", "Mod/deep.wav", import_test::wav(1, 44100, 24, std::string(6, '\1')), "",
       "only 8 and 16 bits"},
      {"an MP3", "Mod/song.mp3", "ID3\x03 not decoded", "", "MP3 sounds are not supported"},
      {"an empty Ogg", "Mod/empty.ogg", "", "", "the Ogg file is empty"},
      {"a destination outside the import folder", "Mod/out.png", import_test::make_png(1, 1), "res://Mod/out.ctex",
       "not in res://.import/"},
      {"a destination climbing out", "Mod/up.png", import_test::make_png(1, 1), "res://.import/../../etc/x.ctex",
       "not in res://.import/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    import_test::ModFolder hostile;
    hostile.metadata();
    hostile.add("Mod/Fighter.json", "{}");
    hostile.add(c.asset, c.bytes);
    // The import file names the destination under test, or the default one where the case is about
    // the bytes.
    const std::string dest = c.dest.empty() ? default_destination("res://" + c.asset) : c.dest;
    hostile.add(c.asset + ".import", import_file_text(dest));
    engine::ResourceTree tree = hostile.tree();
    ImportResult result = run(tree);
    ASSERT_EQ(result.missing.size(), 1u);
    // rfind from position 0 tests for a prefix: the entry begins with the destination and carries
    // the reason after it.
    EXPECT_EQ(result.missing[0].rfind(dest, 0), 0u) << result.missing[0];
    EXPECT_NE(result.missing[0].find(c.reason), std::string::npos) << result.missing[0];
    EXPECT_FALSE(result.char_package);
    // The work folder has to go on the failure path too.
    EXPECT_FALSE(fs::exists(config.user_dir / "mod_temp"));
  }
}

TEST_F(CharImportTest, TheSceneCheckFailsAFreshImportButOnlyWarnsACachedOne) {
  // Stands in for the app's scene check. The list it returns names what the scene lacks, and an
  // empty list would mean no findings.
  config.validate_scene = [](const engine::ResourceTree&, const std::string& scene, const std::string& folder) {
    EXPECT_EQ(scene, "res://Mod/Fighter");
    EXPECT_EQ(folder, "res://Mod");
    return std::vector<std::string>{"res://Mod/gone.png"};
  };
  engine::ResourceTree tree = mod.tree();
  ImportResult fresh = run(tree);
  EXPECT_EQ(fresh.missing, std::vector<std::string>{"res://Mod/gone.png"});
  // Every file was converted, but the finding alone is enough to keep a cache from being made.
  EXPECT_FALSE(fresh.char_package);

  // The failed import left no cache pack, so one is made here with the check switched off.
  config.validate_scene = nullptr;
  engine::ResourceTree good = mod.tree();
  const std::string cache = run(good).char_package->second;
  config.validate_scene = [](const engine::ResourceTree&, const std::string&, const std::string&) {
    return std::vector<std::string>{"res://Mod/gone.png"};
  };
  // It has no import file, so a fresh import would list it as missing. A cached load goes by the
  // index stored in the pack.
  mod.add("Mod/sprites/new.png", import_test::make_png(1, 1));  // added after the cache was made
  engine::ResourceTree later = mod.tree();
  // Has to exist before the run, as the warning is logged during it.
  engine::LogCapture captured;
  ImportResult cached = run(later, cache);
  EXPECT_TRUE(cached.missing.empty());
  EXPECT_TRUE(cached.cached);
  // The stored index predates the new image, so only the scene check's finding is an issue.
  EXPECT_EQ(cached.issues, std::vector<std::string>{"res://Mod/gone.png"});
  EXPECT_TRUE(captured.contains("Cache loaded for 'F-" + MD5 + "__Ray' but validation found issues: res://Mod/gone.png"));
}

TEST_F(CharImportTest, ACachePackThatVanishedIsImportedAgain) {
  engine::ResourceTree tree = mod.tree();
  // The path lies in the cache folder, but no such pack was ever written. The import must turn to
  // a fresh run instead of failing.
  ImportResult result = run(tree, (config.user_dir / "char_cache" / "gone.pck").string());
  EXPECT_FALSE(result.cached);
  EXPECT_TRUE(result.missing.empty());
  EXPECT_TRUE(result.char_package);
}

TEST_F(CharImportTest, ParallelConversionPacksTheSameFilesAsOneThread) {
  // Widths run from 1 to 20, so each frame has its own bytes and results swapped between threads
  // cannot compare equal.
  for (int i = 0; i < 20; ++i)
    mod.asset("Mod/frames/f" + std::to_string(i) + ".png", import_test::make_png(static_cast<std::uint32_t>(i + 1), 3));
  std::map<std::string, std::string> seen[2];
  const int processors[] = {1, 16};
  for (int round = 0; round < 2; ++round) {
    config.processor_count = processors[round];
    // Each round has its own user folder, so the second cannot draw on packs of the first.
    config.user_dir = root_ / ("user" + std::to_string(round));
    engine::ResourceTree tree = mod.tree();
    ImportResult result = run(tree);
    ASSERT_TRUE(result.missing.empty());
    // Filed by destination, which makes the comparison independent of the order in which the
    // threads finished.
    for (const auto& [file, dest] : result.import_index) seen[round][dest] = *tree.read(dest);
  }
  // The 20 frames and the fixture's four assets.
  EXPECT_EQ(seen[0].size(), 24u);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(CharImportTest, TwoImportFilesNamingOneDestinationMakeOneFile) {
  for (int i = 0; i < 12; ++i) {
    const std::string asset = "Mod/same/s" + std::to_string(i) + ".png";
    // Widths run from 1 to 12, so the width of the result tells which asset it was made from.
    mod.add(asset, import_test::make_png(static_cast<std::uint32_t>(i + 1), 1));
    mod.add(asset + ".import", import_file_text("res://.import/shared.ctex"));
  }
  // With many processors the twelve jobs could be spread over threads. The winner must still
  // follow from the paths, not from which thread is done first.
  config.processor_count = 16;
  engine::ResourceTree tree = mod.tree();
  ImportResult result = run(tree);
  ASSERT_TRUE(result.missing.empty()) << result.missing.front();
  auto texture = read_texture_file(*tree.read("res://.import/shared.ctex"));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 1u);  // the first asset in path order
}

TEST_F(CharImportTest, NonPngImagesGoThroughTheAppDecoder) {
  const std::string png = import_test::make_png(3, 1);
  // Refuses whatever does not begin with the two JPEG bytes. The fixture's own PNGs would then
  // land in missing, so the run also shows that real PNGs bypass this decoder.
  config.image_to_png = [&png](std::string_view bytes) -> engine::Expected<PngImage> {
    if (bytes.substr(0, 2) != "\xff\xd8") return engine::fail("not an image Qt can read");
    return PngImage{3, 1, png};
  };
  mod.asset("Mod/photo.png", "\xff\xd8\xff\xe0 a jpeg");
  engine::ResourceTree tree = mod.tree();
  ImportResult result = run(tree);
  ASSERT_TRUE(result.missing.empty()) << result.missing.front();
  auto texture = read_texture_file(*read_imported_file(tree, "res://Mod/photo.png"));
  ASSERT_TRUE(texture);
  // The texture file carries the decoder's PNG bytes unchanged.
  EXPECT_EQ(texture->png, png);
}

TEST_F(CharImportTest, TexturePreDecodeTakesTheScenesModPngsInBatches) {
  // The scene names idle.png twice and leads on to a second scene, States. That one names jump.png
  // with a "::0" suffix and points back to Fighter. The walk must therefore drop repeats and
  // suffixes, follow scenes within the mod and still end on a cycle.
  mod.add("Mod/Fighter.json",
          "{\"inherits\": \"res://characters/BaseChar\", \"children\": [{\"props\": {\"frames\": "
          "[\"res://Mod/sprites/idle.png\", \"res://Mod/sprites/idle.png\", \"res://Mod/States\"]}}]}");
  mod.add("Mod/States.json", "{\"props\": {\"sprite\": \"res://Mod/sprites/jump.png::0\", \"loop\": \"res://Mod/Fighter\"}}");
  engine::ResourceTree tree = mod.tree();
  ImportResult imported = run(tree);
  ASSERT_TRUE(imported.missing.empty());
  std::vector<std::size_t> batches;
  // Receives the contents of texture files, not their paths, and returns one result for each in
  // the same order. That order is what ties a result back to its path.
  config.texture_decoder = [&batches](const std::vector<std::string>& files, int threads) {
    EXPECT_GE(threads, 1);
    batches.push_back(files.size());
    std::vector<std::optional<DecodedTexture>> out;
    for (const std::string& f : files) {
      auto t = read_texture_file(f);
      out.push_back(DecodedTexture{t->width, t->height, 0, {}, 0});
    }
    return out;
  };
  auto textures = _preload_textures(config, tree, "res://Mod/Fighter", "res://Mod", &imported.import_index);
  ASSERT_TRUE(textures);
  ASSERT_EQ(textures->by_path.size(), 2u);
  EXPECT_EQ(textures->by_path.at("res://Mod/sprites/idle.png").width, 4u);
  EXPECT_EQ(textures->by_path.at("res://Mod/sprites/jump.png").height, 2u);
  // Both images went through one call, and idle.png was decoded once.
  EXPECT_EQ(batches, std::vector<std::size_t>{2});

  // Without a decoder there is no result at all, which differs from the empty result of a decoder
  // that gave nothing.
  config.texture_decoder = nullptr;
  EXPECT_FALSE(_preload_textures(config, tree, "res://Mod/Fighter", "res://Mod", nullptr));
}

}  // namespace

namespace {

// A texture file header (no usable payload) with the given fields.
std::string texture_header(std::uint32_t w, std::uint32_t h, std::uint32_t mipmaps) {
  // The decoder stub below does not look at these bytes, so choosing and batching have to work
  // from the header fields alone.
  std::string out = "SFTX";
  mods::chars::writeHex(out, {w, h, 0, TEXTURE_FORMAT_PNG, mipmaps, 6}, 32);
  return out + "PNG ";
}

class TexturePreDecodeTest : public mods_test::TempDirTest {};

TEST_F(TexturePreDecodeTest, OnlyPlainPngTexturesAreTakenAndBatchesHoldAboutTheLimit) {
  import_test::ModFolder mod;
  mod.metadata();
  std::string frames;
  // Only the two big ones are to be decoded. "wide" would take just 280,000 bytes (70000 x 1 x 4),
  // so it is refused for its side length and not for its memory, and "mips" for having more than
  // one mipmap level.
  const struct {
    const char* name;
    std::uint32_t w, h, mipmaps;
  } textures[] = {{"big1", 4096, 4096, 1}, {"wide", 70000, 1, 1}, {"mips", 8, 8, 2}, {"big2", 4096, 4096, 1}};
  for (const auto& t : textures) {
    const std::string asset = std::string("Mod/") + t.name + ".png";
    // The source image is never parsed here; the header behind the import file is what counts.
    mod.add(asset, "unused");
    mod.add(asset + ".import", import_file_text(std::string("res://.import/") + t.name + ".ctex"));
    mod.add(std::string(".import/") + t.name + ".ctex", texture_header(t.w, t.h, t.mipmaps));
    frames += std::string(frames.empty() ? "" : ", ") + "\"res://" + asset + "\"";
  }
  mod.add("Mod/Fighter.json", "{\"props\": {\"frames\": [" + frames + ", \"res://Other/x.png\"]}}");
  engine::ResourceTree tree = mod.tree();
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile);
    ImportConfig config;
    config.is_mobile_device = mobile;
    config.processor_count = 16;
    std::vector<std::size_t> batches;
    std::vector<int> threads;
    config.texture_decoder = [&](const std::vector<std::string>& files, int n) {
      batches.push_back(files.size());
      threads.push_back(n);
      // One empty optional for each file, since the results must match the files in number even
      // when decoding gave nothing.
      return std::vector<std::optional<DecodedTexture>>(files.size());
    };
    // No index is passed, so the destinations have to be found through the import files.
    auto out = _preload_textures(config, tree, "res://Mod/Fighter", "res://Mod", nullptr);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->by_path.empty());  // the decoder gave none
    // 4096 x 4096 x 4 is 64 MiB: a batch of its own on mobile devices, both in one batch elsewhere.
    const std::vector<std::size_t> expected = mobile ? std::vector<std::size_t>{1, 1} : std::vector<std::size_t>{2};
    EXPECT_EQ(batches, expected);
    // On mobile a batch holds one file and still gets 4 threads, so the count is not cut to the
    // batch size.
    EXPECT_EQ(threads.front(), mobile ? 4 : 8);
  }
}

}  // namespace
