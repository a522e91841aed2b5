// Which started mods count online and in replays, and how two machines' mods compare.

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModFingerprint.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"
#include "sim/replay/ReplayMods.h"

namespace {

using mods::ModFingerprint;
using mods_test::Entry;
using mods_test::TestMod;
namespace fs = std::filesystem;

// Leaves `client_side` out of the manifest unless it is true, so a server-side mod starts with no
// flag at all; the check that every active manifest ends up with a boolean relies on that gap. The
// name doubles as the mod's folder.
TestMod mod(const std::string& name, bool client_side = false, const std::string& version = "1.0") {
  engine::Dictionary manifest = mods_test::manifest(name);
  manifest.set("version", version);
  if (client_side) manifest.set("client_side", true);
  return {name, manifest};
}

// A package: its file name, its mods and a byte that makes two builds of the same mods differ.
struct Package {
  std::string file;
  // Must hold at least one mod: `machine` puts the build file in the first one's folder.
  std::vector<TestMod> mods;
  std::string build = "1";
};

// Each machine is a folder under `root_` with its own mods, user data and resource tree, so two
// loaders in one test share only the log capture.
class ModFingerprintTest : public mods_test::TempDirTest {
 protected:
  // One machine's started mods, from its own mods folder.
  std::unique_ptr<mods::ModLoader> machine(const std::string& name, const std::vector<Package>& packages) {
    const fs::path mods_dir = root_ / name / "mods";
    fs::create_directories(mods_dir);
    fs::create_directories(root_ / name / "user");
    for (const Package& package : packages) {
      std::vector<Entry> entries = mods_test::mod_entries(package.mods);
      // Changes the package's bytes while leaving its manifests alone, so a test can have the same
      // name and version with a different hash.
      entries.push_back({package.mods.front().folder + "/build.txt", package.build});
      mods_test::write_zip(mods_dir / package.file, entries);
    }
    mods::ModLoaderConfig config;
    config.user_dir = root_ / name / "user";
    config.mods_dir = mods_dir;
    // The loader keeps working with this pointer after later calls add machines, because a
    // `std::map` never moves its elements. A name used twice in one test would share a tree.
    config.tree = &trees_[name];
    auto loader = std::make_unique<mods::ModLoader>(config);
    // The start-up steps are called one by one here; the last test goes through `launch` and
    // `start` instead.
    loader->_load_manifest_cache();
    loader->_load_disabled_mods();
    loader->find_and_start_mods();
    return loader;
  }
  std::map<std::string, engine::ResourceTree> trees_;
  engine::LogCapture log_;
};

// Takes the record through the parser, so the comparison sees what a reader of the record would
// get. A parse failure is reported and gives an empty list, so the test goes on without
// dereferencing an error.
std::vector<sim::MatchMod> parsed(const engine::Array& record) {
  engine::Expected<std::vector<sim::MatchMod>> mods = sim::parse_match_mods(engine::Variant(record));
  EXPECT_TRUE(mods) << mods.error();
  return mods ? *mods : std::vector<sim::MatchMod>{};
}

// Checks two answers against each other: the readable list of differences is empty exactly when
// the fingerprints match.
TEST_F(ModFingerprintTest, TwoMachinesAgreeOnlyOnTheSamePackagesOfTheModsThatCount) {
  struct Case {
    const char* what;
    std::vector<Package> a, b;
    // A mod on one side is listed by its bare name; one on both sides with another hash gets
    // "(diff. versions)", even where both manifests say 1.0 and just the build byte went from 1 to
    // 2.
    std::vector<std::string> differences;  // empty: the two agree
  };
  // Each machine writes its own zip from this value, so the agreeing cases also need equal entries
  // to give equal package hashes.
  const Package shared{"shared.zip", {mod("shared")}};
  const Case cases[] = {
      {"the same packages", {shared}, {shared}, {}},
      {"the same bytes under another file name", {shared}, {{"renamed.zip", {mod("shared")}}}, {}},
      {"one machine adds a client-side mod", {shared}, {shared, {"looks.zip", {mod("looks", true)}}}, {}},
      {"one server-side mod at two versions (the same folder name)",
       {shared},
       {{"shared.zip", {mod("shared", false, "1.1")}, "2"}},
       {"shared (diff. versions)"}},
      {"the same folder and manifest, other bytes",
       {shared},
       {{"shared.zip", {mod("shared")}, "2"}},
       {"shared (diff. versions)"}},
      {"a mod only one machine has", {shared}, {shared, {"extra.zip", {mod("extra")}}}, {"extra"}},
      {"mods on one machine only", {}, {shared}, {"shared"}},
      {"no mods on either", {}, {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Gives every case fresh folders and trees (a0 and b0, then a1 and b1), so no package from an
    // earlier case is loaded again.
    const std::string tag = std::to_string(n++);
    const auto a = machine("a" + tag, c.a);
    const auto b = machine("b" + tag, c.b);
    const ModFingerprint fa(a->active_mods), fb(b->active_mods);
    EXPECT_EQ(sim::match_mod_differences(parsed(fa.match_mods()), parsed(fb.match_mods())), c.differences)
        << c.what;
    // The unbraced `else` pairs with this `if` because the gtest macros guard against a dangling
    // else.
    if (c.differences.empty())
      EXPECT_EQ(fa.fingerprint(), fb.fingerprint()) << c.what;
    else
      EXPECT_NE(fa.fingerprint(), fb.fingerprint()) << c.what;
  }
}

TEST_F(ModFingerprintTest, ClientSideModsAreLeftOutAndMarked) {
  const auto loader = machine("m", {{"a.zip", {mod("game")}}, {"b.zip", {mod("looks", true)}}});
  ASSERT_EQ(loader->active_mods.size(), 2u);
  const ModFingerprint fingerprint(loader->active_mods);
  EXPECT_TRUE(fingerprint.is_modded());
  ASSERT_EQ(fingerprint.hashes().size(), 1u);
  // Picks the expected hash by name, so the test does not depend on which of the two mods started
  // first.
  EXPECT_EQ(fingerprint.hashes()[0], loader->active_mods[0]->name() == "game" ? loader->active_mods[0]->hash
                                                                              : loader->active_mods[1]->hash);
  EXPECT_TRUE(log_.contains("looks mod was client sided"));
  // The check writes the missing flag into the manifests it read.
  for (const mods::ModRecordPtr& record : loader->active_mods)
    EXPECT_TRUE(record->manifest.get("client_side").is_bool()) << record->name();

  // With nothing but a client-side mod active, the machine counts as unmodded and the version gets
  // no suffix, not even a dash.
  const auto looks_only = machine("n", {{"b.zip", {mod("looks", true)}}});
  const ModFingerprint none(looks_only->active_mods);
  EXPECT_FALSE(none.is_modded());
  EXPECT_EQ(none.fingerprint(), "");
  EXPECT_EQ(none.append_hash("1.11.1"), "1.11.1");
  EXPECT_TRUE(none.match_mods().empty());
}

TEST(ModFingerprintHash, IsTheDjb2OfTheJoinedHashesInLowerCaseHex) {
  // djb2 starts at 5381, which is 1505 in hex, so empty input returns the start value without zero
  // padding.
  EXPECT_EQ(ModFingerprint::djb2_hex(""), "1505");
  // 5381 * 33 + 97 = 177670, which is 2b606 in hex.
  EXPECT_EQ(ModFingerprint::djb2_hex("a"), "2b606");
  // Past 2^32 it wraps.
  EXPECT_EQ(ModFingerprint::djb2_hex(std::string("0123456789abcdef0123456789abcdef") +
                                     "0123456789abcdef0123456789abcdef"),
            "6178630d");
  auto record = std::make_shared<mods::ModRecord>();
  record->hash = "0123456789abcdef0123456789abcdef";
  record->manifest = mods_test::manifest("one");
  // Listing one record twice joins its hash to itself, giving the 64 characters hashed above and
  // so the same result. The fingerprint therefore uses no separator and does not drop duplicates.
  const ModFingerprint twice({record, record});
  EXPECT_EQ(twice.fingerprint(), "6178630d");
  EXPECT_EQ(twice.append_hash("1.11.1"), "1.11.1-6178630d");
}

TEST_F(ModFingerprintTest, TheRegistrationRecordNamesPackagesButNoLocalPath) {
  const auto loader =
      machine("m", {{"pair.zip", {mod("left"), mod("right")}}, {"looks.zip", {mod("looks", true)}}});
  // Stops the test here if a mod did not start, since the checks below index into the list.
  ASSERT_EQ(loader->active_mods.size(), 3u);
  const engine::Dictionary payload =
      ModFingerprint(loader->active_mods).registration_payload("1.11.1-abc", true);
  // Nothing in it tells where the player keeps the game.
  const std::string text = engine::to_json_text(payload);
  // Searching the whole JSON text catches a path at any depth, not just under a known key.
  EXPECT_EQ(text.find("zip_path"), std::string::npos);
  EXPECT_EQ(text.find((root_ / "m").string()), std::string::npos);
  EXPECT_EQ(text.find("pair.zip"), std::string::npos);
  // The loader's own records keep the path.
  EXPECT_TRUE(loader->active_mods[0]->manifest.has("zip_path"));

  std::string pair_hash, looks_hash;
  // Both `left` and `right` assign `pair_hash`; they come from one zip, so the second write
  // repeats the same value.
  for (const mods::ModRecordPtr& record : loader->active_mods)
    (record->name() == "looks" ? looks_hash : pair_hash) = record->hash;
  EXPECT_EQ(payload.get("version"), engine::Variant("1.11.1-abc"));
  ASSERT_EQ(payload.get("active_mods").as_array().size(), 3u);
  // Each entry is a pair of package hash and manifest. Client-side mods are listed here too, which
  // is why there are three.
  const engine::Array first = payload.get("active_mods").as_array()[0].as_array();
  EXPECT_EQ(first[0], engine::Variant(loader->active_mods[0]->hash));
  EXPECT_EQ(first[1].as_dictionary().get("name"), engine::Variant(loader->active_mods[0]->name()));
  EXPECT_EQ(first[1].as_dictionary().get("client_side"), engine::Variant(false));
  EXPECT_FALSE(first[1].as_dictionary().has("description"));
  // One package with two server-side mods is one entry; the client-side package is not there.
  EXPECT_EQ(payload.get("normal_mods"), engine::Variant(engine::Array{engine::Variant(pair_hash)}));
  // Folders are listed per mod while hashes are listed per package, so these two arrays can differ
  // in length.
  EXPECT_EQ(payload.get("normal_folders"),
            engine::Variant(engine::Array{engine::Variant("left"), engine::Variant("right")}));
  // Mods sharing a package are joined under its one hash, and client-side packages are included,
  // unlike in `normal_mods`.
  EXPECT_EQ(payload.get("hash_to_folder").as_dictionary().get(pair_hash), engine::Variant("left, right"));
  EXPECT_EQ(payload.get("hash_to_folder").as_dictionary().get(looks_hash), engine::Variant("looks"));
  EXPECT_EQ(payload.get("charloader_enabled"), engine::Variant(true));
}

TEST_F(ModFingerprintTest, TheLoadersStartKeepsTheFingerprintOnlyAfterTheStoresStartUp) {
  struct Case {
    const char* what;
    bool mods_on, store_started;
    bool installed;
    bool fingerprinted;
  };
  // The hash check follows the mods switch alone; the fingerprint needs the mods on and the store
  // started.
  const Case cases[] = {
      {"mods loaded, store started", true, true, true, true},
      {"mods loaded, no store", true, false, true, false},
      {"mods switched off", false, true, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = root_ / ("start" + std::to_string(n++));
    mods_test::write_zip(dir / "mods" / "a.zip", mods_test::mod_entries({mod("game")}));
    fs::create_directories(dir / "user");
    if (!c.mods_on) {
      // The switch is stored in the user folder, so that folder has to exist first and the write
      // has to come before the loader launches.
      ASSERT_TRUE(mods::ModLoader::write_mods_switch(dir / "user", false));
    }
    // Declared before the loader, which holds a pointer to it, so it is destroyed after the
    // loader.
    engine::ResourceTree tree;
    mods::ModLoaderConfig config;
    config.user_dir = dir / "user";
    config.mods_dir = dir / "mods";
    config.tree = &tree;
    config.store_started = [&c] { return c.store_started; };
    mods::ModLoader loader(config);
    loader.launch();
    bool done = false;
    loader.start(nullptr, nullptr, [&] { done = true; });
    // The callback has to have run by the time `start` returns; nothing here waits for it.
    ASSERT_TRUE(done) << c.what;
    EXPECT_EQ(loader.hash_check_installed, c.installed) << c.what;
    EXPECT_EQ(loader.MOD_FINGERPRINT,
              c.fingerprinted ? ModFingerprint(loader.active_mods).fingerprint() : std::string())
        << c.what;
    // Without this, the comparison above would also pass if both fingerprints were empty.
    if (c.fingerprinted) {
      EXPECT_FALSE(loader.MOD_FINGERPRINT.empty()) << c.what;
    }
  }
}

}  // namespace
