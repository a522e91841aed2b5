// The character select's archive scan: mod folders, server-side mods, the current and stale cache
// packs by package, the run's scan cache, and ending (normally, forced, by quitting) with the worker.
#include "mods/chars/ModArchiveScan.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/Json.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mods::chars::ModArchiveScan;
using mods::chars::ScanConfig;

// Pins which top-level folders an archive's entries stand for. Folders with a _metadata file
// directly inside are returned, each once however often the entry repeats; with no manifest the
// first folder alone stands in.
TEST(ZipModFoldersTest, FoldersWithAManifestElseTheFirst) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {{"A/_metadata", "A/x.lua", "B/y.png", "B/_metadata", "A/_metadata"}, {"res://A", "res://B"}},
      {{"A/x", "B/y"}, {"res://A"}},
      {{"A/sub/_metadata", "B/x"}, {"res://A"}},
      {{"A/x.png.import", "B/_metadata"}, {"res://B"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(mods::chars::_zip_mod_folders(c.entries), c.folders);
}

TEST(ScanSignatureTest, SortedCopiesJoined) {
  const std::vector<std::string> archives{"b.zip", "a.zip"}, caches{"z.pck", "y.pck"};
  EXPECT_EQ(mods::chars::_mod_cache_signature(archives, caches), "a.zip|b.zip::y.pck|z.pck");
  EXPECT_EQ(archives.front(), "b.zip");  // the caller's lists stay as they were
}

class ModArchiveScanTest : public mods_test::TempDirTest {
 protected:
  // The file name goes into salt.txt, so two archives with the same manifest still differ in
  // content and therefore in md5, the key the results use.
  std::string package(const std::string& file, const std::string& folder, const std::string& name,
                      const std::string& author, bool client_side, const std::string& salt = "") {
    engine::Dictionary manifest = mods_test::manifest(name);
    manifest.set("author", author);
    if (client_side) manifest.set("client_side", true);
    const fs::path path = root_ / "mods" / file;
    mods_test::write_zip(path, {{folder + "/_metadata", engine::to_json_text(manifest)},
                                {folder + "/salt.txt", salt + file}});
    return path.string();
  }
  std::string cache(const std::string& name) {
    const fs::path path = root_ / "user" / "char_cache" / name;
    write(path, "pack");
    return path.generic_string();
  }
  // The print callback holds a pointer to the fixture, so a scan given this config must not
  // outlive the test.
  ScanConfig config(std::vector<std::string> zips) {
    ScanConfig c;
    c.zip_files = std::move(zips);
    c.cache_dir = root_ / "user" / "char_cache";
    c.print = [this](const std::string& line) { printed.push_back(line); };
    return c;
  }
  // Both conditions are needed: a forced end can finish the scan while its worker still runs. poll
  // stands first, so it is called on every turn; joined is asked only once poll has returned true.
  static void run_to_end(ModArchiveScan& scan) {
    while (!scan.poll() || !scan.joined()) std::this_thread::yield();
  }
  // Reads the file as it is now and dereferences the result unchecked: the file must exist, and a
  // test that overwrites an archive has to take the hash first.
  static std::string md5(const std::string& path) { return *mods::md5_of_file(path); }
  std::vector<std::string> printed;
};

TEST_F(ModArchiveScanTest, RecordsFoldersServerModsAndSkipsBadArchives) {
  const std::string server = package("a.zip", "Fighters", "Fighters", "Me", false);
  const std::string client = package("b.zip", "Looks", "Looks", "Me", true);
  write(root_ / "mods" / "broken.zip", "not a zip at all, really not");
  const std::string broken = (root_ / "mods" / "broken.zip").string();
  const fs::path nameless_path = root_ / "mods" / "c.zip";
  // Readable, with a manifest, but without a name: the folder is recorded under its hash, yet it
  // does not count as a server mod.
  mods_test::write_zip(nameless_path, {{"Nameless/_metadata", "{\"version\": \"1\"}"}});
  const std::string nameless = nameless_path.string();

  ModArchiveScan scan;
  int loaded = 0;
  scan.mods_loaded = [&] { ++loaded; };
  scan.start(config({server, broken, client, nameless}));
  run_to_end(scan);
  EXPECT_EQ(loaded, 1);
  const mods::chars::ScanResults& r = scan.results();
  // Four archives went in and three hashes come out, in input order: the broken one leaves no gap.
  EXPECT_EQ(r.hash_order, (std::vector<std::string>{md5(server), md5(client), md5(nameless)}));
  EXPECT_EQ(r.hash_to_folder.at(md5(server)), "res://Fighters");
  EXPECT_EQ(r.network_hash_to_folder.at(md5(client)), "res://Looks");
  // Recorded even without usable metadata.
  EXPECT_EQ(r.hash_to_folder.at(md5(nameless)), "res://Nameless");
  EXPECT_EQ(r.serverMods, std::vector<std::string>{md5(server)});
  EXPECT_EQ(r.server_folders, (std::map<std::string, bool>{{"res://Fighters", true}}));
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Mod is not a readable zip: " + broken), printed.end());
  EXPECT_EQ(scan.loading_character(), "");
  EXPECT_EQ(scan.loading_progress(), "");
}

TEST_F(ModArchiveScanTest, CachesAreKeyedByPackageAndOnlyStaleOnesGo) {
  // Two installed archives of one mod name and author: each keeps its current pack.
  const std::string first = package("ray1.zip", "Ray", "Ray", "Me", false, "one");
  const std::string second = package("ray2.zip", "Ray2", "Ray", "Me", false, "two");
  // A pack is named by mod name, author, package md5 and a version tag. It goes only when name and
  // author are an installed mod's and the hash or the tag is out of date.
  const std::string current_1 = cache("Ray-Me-" + md5(first) + "-410c.pck");
  const std::string current_2 = cache("Ray-Me-" + md5(second) + "-410c.pck");
  const std::string old_version = cache("Ray-Me-" + md5(first) + "-400b.pck");
  // Has the form of a hash, 32 digits, but belongs to no installed archive; Ray-Me-notahash below
  // lacks that form and stays.
  const std::string gone_package = cache("Ray-Me-00000000000000000000000000000000-410c.pck");
  // Begins with Ray too: the name has to match whole, not as a prefix, or another mod's pack would
  // be deleted.
  const std::string other_mod = cache("RayPlus-Me-" + md5(first) + "-410c.pck");
  const std::string other_author = cache("Ray-You-" + md5(first) + "-410c.pck");
  const std::string in_subfolder = cache("sub/Ray-Me-" + md5(first) + "-410c.pck");
  const std::string not_a_hash = cache("Ray-Me-notahash-410c.pck");

  ModArchiveScan scan;
  scan.start(config({first, second}));
  run_to_end(scan);
  const mods::chars::ScanResults& r = scan.results();
  EXPECT_EQ(r.hash_charPackages.at(md5(first)).at("Ray"), current_1);
  EXPECT_EQ(r.hash_charPackages.at(md5(second)).at("Ray"), current_2);
  EXPECT_EQ(r.charPackages.at("Ray"), current_2);  // by name, the last archive's
  for (const std::string& kept : {current_1, current_2, other_mod, other_author, in_subfolder, not_a_hash})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  for (const std::string& stale : {old_version, gone_package}) EXPECT_FALSE(fs::exists(stale)) << stale;
}

TEST_F(ModArchiveScanTest, TheRunsCacheServesAScanWithTheSameSignature) {
  const std::string path = package("a.zip", "Fighters", "Fighters", "Me", false);
  mods::chars::ScanCache run_cache;
  ScanConfig c = config({path});
  c.cache = &run_cache;
  {
    ModArchiveScan scan;
    scan.start(c);
    run_to_end(scan);
  }
  ASSERT_TRUE(run_cache.valid);
  const std::string hash = md5(path);
  // The archive changes at the same path: the signature (paths only) still matches.
  write(path, "no longer a zip");
  ModArchiveScan again;
  int loaded = 0;
  again.mods_loaded = [&] { ++loaded; };
  again.start(c);
  EXPECT_TRUE(again.joined());  // no worker
  EXPECT_TRUE(again.poll());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(again.results().hash_to_folder.at(hash), "res://Fighters");
  // A new cache file changes the signature: scanned again.
  cache("Extra-Me-" + hash + "-410c.pck");
  ModArchiveScan third;
  third.start(c);
  run_to_end(third);
  EXPECT_TRUE(third.results().hash_to_folder.empty());
}

TEST_F(ModArchiveScanTest, ForcedEndStoresNothingAndJoinsLater) {
  std::vector<std::string> zips;
  for (int i = 0; i < 40; ++i)
    zips.push_back(package("m" + std::to_string(i) + ".zip", "M" + std::to_string(i), "M", "Me", false));
  const std::string stale = cache("M-Me-00000000000000000000000000000000-410c.pck");
  mods::chars::ScanCache run_cache;
  ScanConfig c = config(zips);
  c.cache = &run_cache;
  ModArchiveScan scan;
  int loaded = 0;
  scan.mods_loaded = [&] { ++loaded; };
  scan.start(c);
  scan.force_finish_mods("m3.zip");
  // No poll comes between, so the forced end itself marks the scan finished and calls mods_loaded,
  // without waiting for the worker.
  EXPECT_TRUE(scan.mods_finished());
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(scan.results().hash_to_folder.empty());
  run_to_end(scan);  // the worker ends on its own; its normal end does nothing
  EXPECT_EQ(loaded, 1);
  // An incomplete scan must not become the run's cache, or later scans with the same signature
  // would be served its gaps.
  EXPECT_FALSE(run_cache.valid);
  EXPECT_TRUE(scan.results().hash_to_folder.empty());
  EXPECT_FALSE(fs::exists(stale));  // stale packs still go when it is joined
}

TEST_F(ModArchiveScanTest, QuittingWhileTheWorkerRunsIsSafe) {
  std::vector<std::string> zips;
  for (int i = 0; i < 60; ++i)
    zips.push_back(package("q" + std::to_string(i) + ".zip", "Q" + std::to_string(i), "Q", "Me", false));
  for (int round = 0; round < 5; ++round) {
    auto scan = std::make_unique<ModArchiveScan>();
    scan->start(config(zips));
    (void)scan->loading_progress();
    scan.reset();  // stops after its current archive and joins
  }
  // Nothing is compared: a crash or a hang in one of the five rounds is what would fail the test.
  SUCCEED();
}

}  // namespace
