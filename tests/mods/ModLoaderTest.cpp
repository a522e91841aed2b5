/*
 * Runs the mod loader on real zip packages written below a temporary folder and checks the record
 * lists, the resource tree, the two cache files, the boot lines and the log. A typical test writes
 * packages and perhaps a list of disabled mods, then launches: old mounts are dropped, caches and
 * the disabled list are read, and the search starts the mods through a script host that records
 * the calls. Launches within one test share the user folder, so the caches written by one are what
 * the next reads, while resource tree and boot lines start anew.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace {

using engine::Variant;
using mods::ModLoader;
using mods::ModRecordPtr;
using mods_test::Entry;
using mods_test::RawEntry;
using mods_test::TestMod;
namespace fs = std::filesystem;

// Records what the loader asks of the scripts; can refuse one mod's load or start.
class RecordingHost : public mods::ModScriptHost {
 public:
  engine::Expected<void> load_entry(const mods::ModRecord& record, const std::string& source) override {
    // Noted before the refusal below, so the list holds attempts, not successes.
    loaded.push_back(record.name());
    sources[record.name()] = source;
    if (record.name() == fail_load) return engine::fail("syntax error near 'end'");
    return {};
  }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    started.push_back(record.name());
    // A refused mod stays in the started list; the failure itself shows up in the loader's
    // mods_w_load_errors.
    if (fail_start.count(record.name())) return engine::fail("runtime error");
    return {};
  }
  std::vector<std::string> loaded, started;
  std::map<std::string, std::string> sources;
  std::string fail_load;
  std::set<std::string> fail_start;
};

TestMod mod(const std::string& name, std::int64_t priority = 0, std::vector<std::string> required = {}) {
  return {name, mods_test::manifest(name, priority, std::move(required))};
}

std::vector<std::string> names(const std::vector<ModRecordPtr>& records) {
  std::vector<std::string> out;
  for (const auto& record : records) out.push_back(record->name());
  return out;
}

// The configuration points into this fixture (tree, host, boot lines), so a loader must not be
// used after it; the tests keep their loaders local to the test body.
class ModLoaderTest : public mods_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    mods_dir_ = root_ / "game" / "mods";
    user_ = root_ / "user";
    fs::create_directories(mods_dir_);
    fs::create_directories(user_);
    // The game's own copy of a file that packages also bring: reading "game" back means that no
    // mounted package replaced it.
    write(root_ / "data" / "game.json", "game");
    tree_.set_data_dir(root_ / "data");
  }

  mods::ModLoaderConfig config() {
    mods::ModLoaderConfig c;
    c.user_dir = user_;
    c.mods_dir = mods_dir_;
    c.tree = &tree_;
    c.scripts = &host_;
    c.boot_log = [this](const std::string& line) { boot_.push_back(line); };
    return c;
  }
  // One loading launch, on a fresh resource tree.
  std::unique_ptr<ModLoader> launch(mods::ModLoaderConfig c) {
    // Without this, packages mounted by the launch before would still answer exists() and read().
    tree_.clear_mounts();
    // Assigned in place, so the pointer that config() put into c.scripts stays good. It also wipes
    // any refusal set on host_ beforehand, so a test that wants one has to pass a host of its own.
    host_ = RecordingHost{};
    boot_.clear();
    auto loader = std::make_unique<ModLoader>(std::move(c));
    // Both come before the search, which goes by them: the caches tell what need not be hashed or
    // opened again, the list which mods stay inactive.
    loader->_load_manifest_cache();
    loader->_load_disabled_mods();
    loader->find_and_start_mods();
    return loader;
  }
  std::unique_ptr<ModLoader> launch() { return launch(config()); }

  // Entries are those of the mods in the given order, then the extra ones. A second call with the
  // same file name replaces the package, which is how the cache tests play an update.
  fs::path package(const std::string& file, const std::vector<TestMod>& mods, std::vector<Entry> extra = {}) {
    std::vector<Entry> entries = mods_test::mod_entries(mods);
    entries.insert(entries.end(), extra.begin(), extra.end());
    mods_test::write_zip(mods_dir_ / file, entries);
    return mods_dir_ / file;
  }
  // Takes effect at the next launch, which reads this file. A mod named in neither list counts as
  // enabled: with first disabled and active left empty, second still starts.
  void disable(const std::vector<std::string>& names) {
    engine::Array inactive;
    for (const auto& n : names) inactive.push_back(n);
    write(user_ / "lists" / "mods" / "_current_state.qvrlist",
          engine::to_json_text(engine::Dictionary{
              {"data", engine::Dictionary{{"active", engine::Array{}}, {"inactive", inactive}}}}));
  }
  // A failed read comes back as its error in angle brackets, so that a mismatch shows the reason
  // instead of dereferencing a missing result.
  std::string res(const std::string& path) const {
    auto bytes = tree_.read(path);
    return bytes ? *bytes : "<" + bytes.error() + ">";
  }
  bool boot_has(const std::string& line) const {
    return std::find(boot_.begin(), boot_.end(), line) != boot_.end();
  }

  fs::path mods_dir_, user_;
  engine::ResourceTree tree_;
  RecordingHost host_;
  std::vector<std::string> boot_;
  engine::LogCapture log_;
};

// Requirements decide whether a mod is loaded, priority decides the order, lower first. In the
// case of empty and padded names, B (priority 1) starts before A (2) although it requires A; the
// blank names in both lists ask for nothing.
TEST_F(ModLoaderTest, DependenciesAndPriorityDecideTheLoadOrder) {
  struct Package {
    std::string file;
    std::vector<TestMod> mods;
  };
  struct Case {
    const char* label;
    std::vector<Package> packages;
    std::vector<std::string> disabled;
    std::vector<std::string> active;
    // Keyed by "The A" where the other lists say "A", and holding just the names still lacking:
    // for A requiring Z and X with X present, that is Z.
    std::map<std::string, std::vector<std::string>> missing;
  };
  // Loading tries the waiting mods twice. In the chain A needs B needs C, the first pass puts off
  // A and B and loads C; the second tries A again while B is still waiting, then loads B, so A
  // stays missing. tamselModOptions satisfies a requirement though no package here holds it,
  // whereas _pell_search_bar does not. At equal priority alpha from b.zip precedes zeta from
  // a.zip, as its path sorts first.
  const Case cases[] = {
      {"a dependency in a later package",
       {{"a.zip", {mod("A", 1, {"B"})}}, {"b.zip", {mod("B", 0)}}},
       {},
       {"B", "A"},
       {}},
      {"a chain against the package order: no third pass",
       {{"a.zip", {mod("A", 0, {"B"})}}, {"b.zip", {mod("B", 0, {"C"})}}, {"c.zip", {mod("C", 0)}}},
       {},
       {"B", "C"},
       {{"The A", {"B"}}}},
      {"a cycle is reported, not looped on",
       {{"a.zip", {mod("A", 0, {"B"})}}, {"b.zip", {mod("B", 0, {"A"})}}},
       {},
       {},
       {{"The A", {"B"}}, {"The B", {"A"}}}},
      {"a missing dependency",
       {{"a.zip", {mod("A", 0, {"Z", "X"}), mod("X", 0)}}},
       {},
       {"X"},
       {{"The A", {"Z"}}}},
      {"merged mods count as present, except one",
       {{"a.zip",
         {mod("char_loader"), mod("A", 0, {"char_loader", "tamselModOptions"}),
          mod("B", 0, {"_pell_search_bar"})}}},
       {},
       {"A"},
       {{"The B", {"_pell_search_bar"}}}},
      {"a disabled dependency", {{"a.zip", {mod("A", 0, {"B"}), mod("B")}}}, {"B"}, {}, {{"The A", {"B"}}}},
      {"empty and padded names",
       {{"a.zip", {mod("A", 2, {""})}}, {"b.zip", {mod("B", 1, {"  ", " A "})}}},
       {},
       {"B", "A"},
       {}},
      {"equal priorities go by the entry script's path",
       {{"a.zip", {mod("zeta", 0)}}, {"b.zip", {mod("alpha", 0)}}, {"c.zip", {mod("mid", -1)}}},
       {},
       {"mid", "alpha", "zeta"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one fixture: packages, caches and disabled list of the case before have to
    // go, or they would count in this one.
    fs::remove_all(mods_dir_);
    fs::remove_all(user_);
    fs::create_directories(user_);
    for (const Package& p : c.packages) package(p.file, p.mods);
    disable(c.disabled);
    auto loader = launch();
    EXPECT_EQ(names(loader->active_mods), c.active);
    EXPECT_EQ(host_.started, c.active);
    EXPECT_EQ(loader->mods_w_missing_depend, c.missing);
  }
}

TEST_F(ModLoaderTest, RecordsCarryThePackageHashAndPath) {
  const fs::path path = package("two.zip", {mod("first", 1), mod("second", 0)});
  disable({"first"});
  auto loader = launch();
  ASSERT_EQ(names(loader->all_mods), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(names(loader->inactive_mods), std::vector<std::string>{"first"});
  EXPECT_EQ(names(loader->active_mods), std::vector<std::string>{"second"});
  EXPECT_EQ(loader->all_mods[1], loader->active_mods[0]);  // one record, shared
  auto hash = loader->_hash_file(path);
  ASSERT_TRUE(hash);
  // An MD5 as hex text: 16 bytes of two digits each.
  EXPECT_EQ(hash->size(), 32u);
  for (const ModRecordPtr& record : loader->all_mods) {
    SCOPED_TRACE(record->name());
    // The hash is that of the whole package, so its mods share it.
    EXPECT_EQ(record->hash, *hash);
    // The manifest written into the zip cannot know its path; the loader adds it to the record.
    EXPECT_EQ(record->manifest.get("zip_path"), engine::Variant(path.string()));
    EXPECT_EQ(record->manifest.get("id"), engine::Variant("12345"));
    const engine::Array shape = record->to_array();
    ASSERT_EQ(shape.size(), 2u);  // [hash, manifest] once loading ended
    EXPECT_EQ(shape[0], engine::Variant(*hash));
  }
  EXPECT_EQ(loader->zips_by_name,
            (std::map<std::string, std::string>{{"first", path.string()}, {"second", path.string()}}));
  EXPECT_EQ(host_.started, std::vector<std::string>{"second"});
  EXPECT_EQ(host_.sources["second"], "-- second\n");
  EXPECT_TRUE(boot_has("reading two.zip"));
  EXPECT_TRUE(boot_has("starting The second"));
  EXPECT_TRUE(boot_has("loaded The second"));
  EXPECT_TRUE(log_.contains("ModLoader: Loaded The second"));
}

TEST_F(ModLoaderTest, MergedModsAreNeitherListedNorStarted) {
  package("merged.zip", {mod("char_loader")}, {{"merged.txt", "old loader"}});
  engine::Dictionary overwriting = mods_test::manifest("A", 3, {"char_loader"});
  overwriting.set("overwrites", true);
  const fs::path a = package("a.zip", {{"AFolder", overwriting}});
  auto loader = launch();
  EXPECT_EQ(names(loader->all_mods), std::vector<std::string>{"A"});
  EXPECT_EQ(names(loader->active_mods), std::vector<std::string>{"A"});
  // A merged mod leaves three traces: this flag, the map of detected mods and its package path. It
  // gets no record, and with no started mod its package stays out of the tree.
  EXPECT_TRUE(loader->hasMergedModInstalled);
  EXPECT_EQ(loader->mergedModsDetected, (std::map<std::string, bool>{{"char_loader", true}}));
  EXPECT_EQ(loader->zips_by_name.at("char_loader"), (mods_dir_ / "merged.zip").string());
  EXPECT_FALSE(tree_.exists("res://merged.txt"));
  ASSERT_EQ(loader->mods_w_overwrites.size(), 1u);
  EXPECT_EQ(loader->mods_w_overwrites[0].subfolder, "AFolder");
  EXPECT_EQ(loader->mods_w_overwrites[0].priority, Variant(3));
  EXPECT_EQ(loader->mods_w_overwrites[0].hash, *loader->_hash_file(a));
  // The mounted manifest reads back from res://; what is not a JSON object does not.
  auto metadata = loader->_readMetadata("res://AFolder/_metadata");
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->get("name"), Variant("A"));
  EXPECT_FALSE(loader->_readMetadata("res://AFolder/ModMain.lua"));
  EXPECT_FALSE(loader->_readMetadata("res://nothing/_metadata"));
}

// Good sits in the last package of the reading order, so finding it shows that no failure before
// it ended the search.
TEST_F(ModLoaderTest, BadAndDuplicateModsAreSkippedWithTheirMessage) {
  package("a.zip", {mod("Shared")});
  package("b.zip", {{"shared", mods_test::manifest("other")}});
  mods_test::write_zip(mods_dir_ / "c.zip", {{"NoMeta/ModMain.lua", "--"}});
  engine::Dictionary missing_priority = mods_test::manifest("bad");
  missing_priority.erase("priority");
  package("d.zip", {{"Bad", missing_priority}});
  mods_test::write_zip(mods_dir_ / "e.zip", {{"ModMain.lua", "--"}});
  package("f.zip", {mod("Twice")}, {{"Twice/ModMainExtra.lua", "--"}});
  mods_test::write_zip(mods_dir_ / "g.zip",
                       {{"Broken/ModMain.lua", "--"}, {"Broken/_metadata", "{\"name\": "}});
  engine::Dictionary typed = mods_test::manifest("typed");
  typed.set("priority", "first");
  package("h.zip", {{"Typed", typed}});
  package("z.zip", {mod("Good")});

  auto loader = launch();
  EXPECT_EQ(names(loader->all_mods), (std::vector<std::string>{"Shared", "Twice", "Good"}));
  EXPECT_EQ(names(loader->active_mods), (std::vector<std::string>{"Good", "Shared", "Twice"}));
  // The folders Shared and shared differ only in case and count as the same mod, even though the
  // second manifest is named other.
  EXPECT_TRUE(boot_has("skipping duplicate mod package: b.zip"));
  // Twice/ModMainExtra.lua is taken for a second entry script of a folder already known. The first
  // one stands, so Twice is still started.
  EXPECT_TRUE(boot_has("skipping duplicate mod package: f.zip"));
  for (const char* line :
       {"ModLoader: No metadata in mod: NoMeta", "ModLoader: Metadata error: Metadata is missing fields",
        "ModLoader: No metadata in mod: ModMain.lua",
        "ModLoader: Metadata error: Invalid JSON data passed with message: parse error",
        "ModLoader: Metadata error: Metadata field \"priority\" must be a finite number"}) {
    EXPECT_TRUE(log_.contains(line)) << line;
  }
}

TEST_F(ModLoaderTest, OnlyPackagesOfStartedModsReachTheResourceTree) {
  package("a.zip", {mod("A")}, {{"game.json", "A"}, {"shared.txt", "A"}});
  package("b.zip", {mod("B")}, {{"game.json", "B"}, {"b.txt", "disabled"}});
  mods_test::write_zip(mods_dir_ / "c.zip", {{"game.json", "C"}, {"c.txt", "resource pack"}});
  package("d.zip", {mod("D", 0, {"nobody"})}, {{"d.txt", "missing dependency"}});
  package("e.zip", {mod("E")}, {{"e.txt", "its script fails to load"}});
  package("f.zip", {mod("F")}, {{"shared.txt", "F"}});
  disable({"B"});
  auto cfg = config();
  RecordingHost host;
  host.fail_load = "E";
  cfg.scripts = &host;
  auto loader = launch(cfg);

  EXPECT_EQ(names(loader->active_mods), (std::vector<std::string>{"A", "F"}));
  // This list follows the mounts: B is disabled, c.zip has no mod, D lacks a requirement and E
  // fails to load, so two packages of six are left.
  EXPECT_EQ(loader->_modZipFiles,
            (std::vector<std::string>{(mods_dir_ / "a.zip").string(), (mods_dir_ / "f.zip").string()}));
  EXPECT_EQ(res("res://game.json"), "A");
  EXPECT_EQ(res("res://shared.txt"), "F");  // the later package wins
  EXPECT_EQ(res("res://A/ModMain.lua"), "-- A\n");
  // B's manifest was read, since B is in all_mods, yet its package leaves nothing in the tree.
  for (const char* path : {"res://b.txt", "res://c.txt", "res://d.txt", "res://e.txt", "res://B/_metadata"}) {
    EXPECT_FALSE(tree_.exists(path)) << path;
  }
  EXPECT_EQ(loader->mods_w_load_errors,
            (std::map<std::string, std::string>{{"E", "syntax error near 'end'"}}));
  EXPECT_EQ(names(loader->all_mods), (std::vector<std::string>{"A", "B", "D", "E", "F"}));
  EXPECT_TRUE(boot_has("skipping mod package: " + (mods_dir_ / "c.zip").string() + " (it holds no mod)"));
}

TEST_F(ModLoaderTest, HostilePackagesAreRefusedAndTheOthersStillLoad) {
  struct Case {
    const char* file;
    std::vector<RawEntry> extra;
    const char* reason;
  };
  // The link is an entry whose Unix mode says symbolic link and whose content is the target. The
  // bomb is 4 << 20 = 4,194,304 zero bytes, which deflate shrinks to a few kilobytes; the ratio,
  // not the content, gets it refused.
  const Case cases[] = {
      {"slip.zip", {{"../../evil.txt", "pwned"}}, "\"..\" would leave"},
      {"abs.zip", {{"/tmp/evil.txt", "pwned"}}, "absolute paths are not allowed"},
      {"drive.zip", {{"C:/evil.txt", "pwned"}}, "drive letters"},
      {"backslash.zip", {{"..\\evil.txt", "pwned"}}, "backslashes are not allowed"},
      {"link.zip", {{"Evil/link", "/etc/passwd", false, S_IFLNK | 0777}}, "is a link"},
      {"bomb.zip", {{"Evil/bomb.bin", std::string(4u << 20, '\0')}}, "compressed too well"},
  };
  for (const Case& c : cases) {
    // A complete mod comes first in each of these archives, so the extra entry is the sole reason
    // for a refusal. A package that got through would show up in the tree under Evil.
    std::vector<RawEntry> entries = {{"Evil/ModMain.lua", "--"},
                                     {"Evil/_metadata", engine::to_json_text(mods_test::manifest(c.file))}};
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    mods_test::write_raw_zip(mods_dir_ / c.file, entries);
  }
  mods_test::write_zip(mods_dir_ / "truncated.zip", mods_test::mod_entries({mod("Cut")}));
  // A zip is read from its end record, 22 bytes long when it has no comment. Cutting 40 bytes
  // removes it, so the archive cannot be opened at all.
  fs::resize_file(mods_dir_ / "truncated.zip", fs::file_size(mods_dir_ / "truncated.zip") - 40);
  package("zz-good.zip", {mod("Good")});
  const auto before = files_below_root();

  auto loader = launch();
  EXPECT_EQ(names(loader->active_mods), std::vector<std::string>{"Good"});
  EXPECT_EQ(loader->_modZipFiles, std::vector<std::string>{(mods_dir_ / "zz-good.zip").string()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (mods_dir_ / c.file).string();
    auto refused = std::find_if(loader->refused_packages.begin(), loader->refused_packages.end(),
                                [&](const mods::RefusedPackage& r) { return r.path == path; });
    ASSERT_NE(refused, loader->refused_packages.end());
    EXPECT_NE(refused->reason.find(c.reason), std::string::npos) << refused->reason;
    EXPECT_TRUE(boot_has("skipping mod package: " + path + " (" + refused->reason + ")"));
  }
  EXPECT_TRUE(log_.contains("truncated.zip (not a readable zip archive"));
  EXPECT_FALSE(tree_.exists("res://Evil"));
  // Nothing was extracted anywhere: the only new files are the two caches.
  auto after = files_below_root();
  after.erase("user/mod_hash_cache.json");
  after.erase("user/mod_manifest_cache.json");
  EXPECT_EQ(after, before);
  // Where the ../../evil.txt of slip.zip would land if unpacked in the mods folder: up from mods,
  // up from game, into the root.
  EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
}

TEST_F(ModLoaderTest, CachesSpareWorkAndFollowChanges) {
  const fs::path modded = package("a.zip", {mod("A")});
  const fs::path pack = mods_dir_ / "pack.zip";
  mods_test::write_zip(pack, {{"art/x.png", "png"}});

  auto first = launch();
  EXPECT_EQ(first->hashes_computed, 2);
  EXPECT_EQ(first->archives_read, 2);
  auto hashes = engine::parse_json(read(user_ / "mod_hash_cache.json"));
  ASSERT_TRUE(hashes && hashes->is_dictionary());
  const std::string a_hash = *first->_hash_file(modded);
  // The key is made from the file's path and stat data, so a changed file gets a new key and
  // misses the old entry.
  EXPECT_EQ(hashes->as_dictionary().get(ModLoader::_hash_stat_key(modded)), engine::Variant(a_hash));
  auto manifests = engine::parse_json(read(user_ / "mod_manifest_cache.json"));
  ASSERT_TRUE(manifests && manifests->is_dictionary());
  // The entry cache goes by package path and keeps the hash it was made for, along with the mod
  // entries found.
  EXPECT_EQ(
      manifests->as_dictionary().get(modded.string()),
      engine::Variant(engine::Dictionary{
          {"hash", a_hash}, {"entries", engine::Array{Variant("A/ModMain.lua"), Variant("A/_metadata")}}}));
  EXPECT_EQ(read(user_ / "mod_hash_cache.json").find('\n'),
            std::string::npos);  // written without indentation

  // Unchanged: nothing is hashed, and the pack without a mod is not even opened.
  auto second = launch();
  // a.zip is opened for its script and manifest, which the cache does not hold; for the pack, a
  // cached list without a mod is answer enough.
  EXPECT_EQ(second->hashes_computed, 0);
  EXPECT_EQ(second->archives_read, 1);
  EXPECT_EQ(names(second->active_mods), std::vector<std::string>{"A"});

  // A new time with the same bytes: hashed again, the entry list still from the cache.
  fs::last_write_time(pack, fs::last_write_time(pack) + std::chrono::seconds(5));
  auto third = launch();
  EXPECT_EQ(third->hashes_computed, 1);
  EXPECT_EQ(third->archives_read, 1);

  // The cached entry list is what the loader goes by while the hash matches...
  engine::Dictionary edited = manifests->as_dictionary().duplicate();
  // The script is struck from the list although the zip still has it. As the hash matches, the
  // loader goes by the list and finds no mod.
  edited.set(modded.string(),
             engine::Dictionary{{"hash", a_hash}, {"entries", engine::Array{Variant("A/_metadata")}}});
  write(user_ / "mod_manifest_cache.json", engine::to_json_text(edited));
  EXPECT_TRUE(launch()->active_mods.empty());
  // ...and new content (a new hash) is read afresh.
  package("a.zip", {mod("A"), mod("A2")});
  auto changed = launch();
  // A precedes A2 because the slash in A/ModMain.lua (0x2F) sorts before the digit 2 (0x32).
  EXPECT_EQ(names(changed->active_mods), (std::vector<std::string>{"A", "A2"}));
  EXPECT_EQ(changed->hashes_computed, 1);

  // A package gone leaves the entry cache; hashes are kept.
  fs::remove(pack);
  launch();
  manifests = engine::parse_json(read(user_ / "mod_manifest_cache.json"));
  ASSERT_TRUE(manifests && manifests->is_dictionary());
  EXPECT_FALSE(manifests->as_dictionary().has(pack.string()));
  EXPECT_TRUE(manifests->as_dictionary().has(modded.string()));
  EXPECT_NE(read(user_ / "mod_hash_cache.json").find(pack.string() + "|"), std::string::npos);

  // Broken cache files start empty and are rebuilt.
  write(user_ / "mod_hash_cache.json", "not json");
  // Valid JSON, but no object, and treated like the unreadable text above.
  write(user_ / "mod_manifest_cache.json", "[1, 2]");
  auto rebuilt = launch();
  EXPECT_EQ(names(rebuilt->active_mods), (std::vector<std::string>{"A", "A2"}));
  EXPECT_EQ(rebuilt->hashes_computed, 1);
  EXPECT_TRUE(engine::parse_json(read(user_ / "mod_manifest_cache.json"))->is_dictionary());
}

TEST_F(ModLoaderTest, DiscoveryTakesTheModsFolderAndTheWorkshopFolders) {
  for (const char* name : {"b.zip", "a.zip", "notes.txt", ".hidden"}) write(mods_dir_ / name, "x");
  fs::create_directories(mods_dir_ / "folder.zip");
  const fs::path w1 = root_ / "workshop" / "1", w2 = root_ / "workshop" / "2";
  for (const char* name : {"w.zip", "W.ZIP", "readme.txt"}) write(w1 / name, "x");
  write(w2 / "x.zip", "x");
  write(user_ / "mods" / "phone.zip", "x");
  auto c = config();
  c.workshop_items = [&] {
    // The first item is taken, the second is passed over because of its false flag, and the third
    // is the mods folder once more: it is scanned again but adds no path twice.
    return std::vector<mods::WorkshopItemInstall>{{true, w1}, {false, w2}, {true, mods_dir_}};
  };
  ModLoader loader(c);
  const auto found = loader._collect_mod_files();
  // From the mods folder the plain files are taken whatever their names, notes.txt and .hidden
  // included, but not the directory folder.zip. From a workshop folder just names ending in
  // lower-case .zip count, so W.ZIP is left out.
  const std::vector<fs::path> expected = {mods_dir_ / ".hidden", mods_dir_ / "a.zip", mods_dir_ / "b.zip",
                                          mods_dir_ / "notes.txt", w1 / "w.zip"};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(boot_, (std::vector<std::string>{
                       "scanning mods in folder: " + mods_dir_.string(), "workshop subscriptions: 3",
                       "scanning mods in folder: " + w1.string(),
                       "scanning mods in folder: " + mods_dir_.string(), "found 5 mod packages"}));

  // A mobile device looks into the mods folder below user_, ignored above. An absent mods_dir and
  // an unset workshop function are no error.
  c.is_mobile_device = true;
  c.workshop_items = nullptr;
  c.mods_dir = root_ / "no-such-folder";
  ModLoader mobile(c);
  EXPECT_EQ(mobile._collect_mod_files(), std::vector<fs::path>{user_ / "mods" / "phone.zip"});
}

TEST_F(ModLoaderTest, AModWhoseScriptFailsIsNotStarted) {
  package("a.zip", {mod("Base"), mod("Needs", 1, {"Base"}), mod("Crashes", 2)});
  auto c = config();
  RecordingHost host;
  host.fail_load = "Base";
  host.fail_start = {"Crashes"};
  c.scripts = &host;
  tree_.clear_mounts();
  ModLoader loader(c);
  loader.find_and_start_mods();
  EXPECT_TRUE(loader.active_mods.empty());
  // Base is absent since a mod that fails to load is not started, and Needs since its requirement
  // fell away with Base.
  EXPECT_EQ(host.started, (std::vector<std::string>{"Crashes"}));
  EXPECT_EQ(loader.mods_w_load_errors,
            (std::map<std::string, std::string>{{"Base", "syntax error near 'end'"},
                                                {"Crashes", "runtime error"}}));
  EXPECT_EQ(loader.mods_w_missing_depend,
            (std::map<std::string, std::vector<std::string>>{{"The Needs", {"Base"}}}));
  EXPECT_EQ(names(loader.all_mods), (std::vector<std::string>{"Base", "Needs", "Crashes"}));
}

}  // namespace

namespace {

// A package counts by its started mods only: one whose every mod failed to start changes no game file,
// leaves the package list (the character scan's) and its overwrites go; one with a started mod stays.
TEST_F(ModLoaderTest, APackageWhoseModsAllFailedToStartIsUnmounted) {
  engine::Dictionary overwriting = mods_test::manifest("Boom", 0);
  overwriting.set("overwrites", true);
  package("boom.zip", {{"Boom", overwriting}}, {{"game.json", "boom"}, {"boom.txt", "x"}});
  package("half.zip", {mod("Fine"), mod("Fails", 1)}, {{"half.txt", "kept"}});
  auto c = config();
  RecordingHost host;
  host.fail_start = {"Boom", "Fails"};
  c.scripts = &host;
  tree_.clear_mounts();
  ModLoader loader(c);
  loader.find_and_start_mods();
  EXPECT_EQ(names(loader.active_mods), (std::vector<std::string>{"Fine"}));
  EXPECT_EQ(res("res://game.json"), "game");
  EXPECT_FALSE(tree_.exists("res://boom.txt"));
  EXPECT_FALSE(tree_.exists("res://Boom/_metadata"));
  // Fails shares its package with Fine, and one started mod is enough to keep the whole package
  // mounted.
  EXPECT_EQ(res("res://half.txt"), "kept");
  EXPECT_EQ(loader._modZipFiles, (std::vector<std::string>{(mods_dir_ / "half.zip").string()}));
  EXPECT_TRUE(loader.mods_w_overwrites.empty());
  EXPECT_EQ(loader.mods_w_load_errors,
            (std::map<std::string, std::string>{{"Boom", "runtime error"}, {"Fails", "runtime error"}}));
}

}  // namespace

namespace {

// A rewrite of the same size that keeps the old time to the nanosecond (cp -p, rsync -t, unzip): the
// new bytes' hash reaches the records, not the cached one.
TEST_F(ModLoaderTest, ASameSizeRewriteWithTheOldTimeIsHashedAgain) {
  const fs::path path = package("a.zip", {mod("A")}, {{"x.txt", "one"}});
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string old_hash = launch()->all_mods.at(0)->hash;

  const std::string old_bytes = read(path);
  package("a.zip", {mod("A")}, {{"x.txt", "two"}});
  // The texts one and two are of equal length, so the archives match in size. If they did not, the
  // size alone would give the rewrite away and the test would show nothing.
  ASSERT_EQ(read(path).size(), old_bytes.size());
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // Sets access and modification time, with nanoseconds. The change time is not settable this way
  // and the system stamps it anew, so a key of size and modification time alone would find the old
  // hash.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  auto loader = launch();
  ASSERT_EQ(loader->all_mods.size(), 1u);
  EXPECT_EQ(loader->hashes_computed, 1);
  EXPECT_NE(loader->all_mods[0]->hash, old_hash);
  EXPECT_EQ(loader->all_mods[0]->hash, *mods::md5_of_file(path));
}

}  // namespace
