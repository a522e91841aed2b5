/*
 * Follows mod packages from a scan to the choice of fighters: the active packages are split into
 * character and server-side lists, the lists go into the registration record and are read back as
 * a peer's, and two players' character lists then decide whether a custom fighter may be picked.
 * The data is built by hand and the registry lookups are lambdas, so no session or mod file is
 * involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/chars/CharAvailability.h"
#include "net/chars/ModLists.h"

namespace net::chars {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using Strings = std::vector<std::string>;

// Thirty-two lower-case hex digits each, the shape read_peer_char_lists accepts as a package; the
// same length in upper case is refused below.
const std::string A(32, 'a'), B(32, 'b'), C(32, 'c'), D(32, 'd');

// A character package, a server-side package, a package with both kinds of folder seen through two of
// its mods, a client-side package, and one the scan knows only by hash_to_folder and serverMods.
TEST(OnlineModLists, SplitsThePackagesIntoCharacterAndServerSideOnesEachOnce) {
  ModScanView scan;
  scan.hash_folders = {{A, {"res://Fighter"}}, {B, {"res://Rules"}}, {C, {"res://Pair", "res://PairRules"}}};
  scan.hash_to_folder = {{D, "res://Legacy"}};
  // Also names the two character folders. They must still stay out of normal_folders, so
  // membership in charFolders has to win over this list.
  scan.server_folders = {"res://Rules", "res://PairRules", "res://Pair", "res://Fighter"};
  // D has no entry in hash_folders; its folder comes from hash_to_folder, and being listed here is
  // what makes it server-side.
  scan.serverMods = {D};
  scan.charFolders = {"res://Fighter", "res://Pair"};
  const std::vector<ActiveModPackage> active = {
      {A, "/m/fighter.zip"}, {B, "/m/rules.zip"}, {C, "/m/pair.zip"},
      {C, "/m/pair.zip"},  // a second mod of the same package counts once
      {D, "/m/legacy.zip"},
  };
  const ModLists lists = net_updateModLists(active, scan);
  EXPECT_EQ(lists.char_mods, (Strings{A, C}));
  EXPECT_EQ(lists.char_folders, (Strings{"res://Fighter", "res://Pair"}));
  EXPECT_EQ(lists.normal_mods, (Strings{B, C, D}));
  EXPECT_EQ(lists.normal_folders, (Strings{"res://Rules", "res://PairRules", "res://Legacy"}));
}

TEST(OnlineModLists, APackageTheScanDoesNotKnowHoldsNothing) {
  ModScanView scan;
  // A is marked server-side, yet neither folder table has an entry for it, so it is left out just
  // like B.
  scan.serverMods = {A};
  const ModLists lists = net_updateModLists({{A, "/m/a.zip"}, {B, ""}}, scan);
  EXPECT_TRUE(lists.char_mods.empty() && lists.normal_mods.empty());
  EXPECT_TRUE(lists.char_folders.empty() && lists.normal_folders.empty());
}

TEST(OnlineModLists, TheRegistrationRecordCarriesTheListsAndNoCharacterPackageAsServerSide) {
  // normal_mods starts with the character package A in it, to show that write_mod_lists replaces
  // the old list instead of adding to it: {A, B} becomes {B}.
  Dictionary payload{{"normal_mods", Array{Variant(A), Variant(B)}}, {"version", "1.0"}};
  write_mod_lists(payload, ModLists{{A}, {B}, {"res://Fighter"}, {"res://Rules"}});
  EXPECT_EQ(payload.get("normal_mods"), Variant(Array{Variant(B)}));
  EXPECT_EQ(payload.get("char_mods"), Variant(Array{Variant(A)}));
  const engine::Expected<PeerCharLists> read = read_peer_char_lists(payload);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->char_mods, Strings{A});
  ASSERT_TRUE(read->char_folders.has_value());
  EXPECT_EQ(*read->char_folders, Strings{"res://Fighter"});
}

TEST(OnlineModLists, AFightersOnlyPackageIsNoModOfTheMatch) {
  const Array match_mods{Variant(Dictionary{{"name", "Fighter"}, {"hash", A}}),
                         Variant(Dictionary{{"name", "Rules"}, {"hash", B}}),
                         Variant(Dictionary{{"name", "Pair"}, {"hash", C}})};
  // The braces fill char_mods first and normal_mods second. A is in the first alone and is
  // dropped; C is in both, so its server-side part keeps it in the match. The remaining mods keep
  // their order.
  const Array kept = match_mods_without_fighters(match_mods, ModLists{{A, C}, {B, C}, {}, {}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].as_dictionary().get("name"), Variant("Rules"));
  EXPECT_EQ(kept[1].as_dictionary().get("name"), Variant("Pair")) << "a package with both kinds stays";
}

// What a hostile peer may put in its lists: each is refused as a whole, with a reason.
TEST(OnlinePeerLists, HostileListsAreRefused) {
  Array too_many, long_folders;
  // With <= the loops add one entry more than the limit. The packages are copies of one hash, so
  // the limit has to count entries before duplicates are merged.
  for (std::size_t i = 0; i <= MAX_PEER_PACKAGES; ++i) too_many.push_back(A);
  for (std::size_t i = 0; i <= MAX_PEER_FOLDERS; ++i) long_folders.push_back("res://F");
  struct Case {
    const char* what;
    Dictionary record;
  };
  // Each record holds a single list, and a missing list is accepted, so a refusal can come only
  // from the value named in its row.
  const Case cases[] = {
      {"char_mods not a list", Dictionary{{"char_mods", "F-" + A}}},
      {"char_mods a table", Dictionary{{"char_mods", Dictionary{{A, true}}}}},
      {"a package that is no MD5", Dictionary{{"char_mods", Array{Variant("not-a-hash")}}}},
      {"an upper-case MD5", Dictionary{{"char_mods", Array{Variant(std::string(32, 'A'))}}}},
      {"a number for a package", Dictionary{{"char_mods", Array{Variant(std::int64_t{7})}}}},
      {"a nested list", Dictionary{{"char_mods", Array{Variant(Array{Variant(A)})}}}},
      {"too many packages", Dictionary{{"char_mods", too_many}}},
      {"char_folders not a list", Dictionary{{"char_folders", "res://F"}}},
      {"too many folders", Dictionary{{"char_folders", long_folders}}},
      {"a folder too long", Dictionary{{"char_folders", Array{Variant(std::string(MAX_FOLDER_NAME_BYTES + 1, 'f'))}}}},
      {"an empty folder", Dictionary{{"char_folders", Array{Variant("")}}}},
      {"a folder that is no text", Dictionary{{"char_folders", Array{Variant(true)}}}},
  };
  for (const Case& c : cases) {
    const engine::Expected<PeerCharLists> read = read_peer_char_lists(c.record);
    EXPECT_FALSE(read) << c.what;
    if (!read) {
      EXPECT_FALSE(read.error().empty()) << c.what;
    }
  }
  // The bounds themselves pass, duplicates count once, and absent lists are empty or none.
  Array at_most;
  for (std::size_t i = 0; i < MAX_PEER_PACKAGES; ++i) at_most.push_back(A);
  // A nil char_folders reads as no list, like a missing one, and is not refused as a value of the
  // wrong type.
  Dictionary at_bound{{"char_mods", at_most}, {"char_folders", Variant()}};
  const engine::Expected<PeerCharLists> read = read_peer_char_lists(at_bound);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->char_mods, Strings{A});
  EXPECT_FALSE(read->char_folders.has_value());
  EXPECT_TRUE(read_peer_char_lists(Dictionary{}));
}

// The fighter "F-<A>__Dr Ray" lives in res://Ray, which packages A and (another build) C hold here.
TEST(OnlineAvailability, ACustomFighterNeedsBothPlayersToHoldItsPackage) {
  const std::string ray = "F-" + A + "__Dr Ray";
  CharLoaderHooks hooks;
  hooks.folder_of = [&](const std::string& id) -> std::optional<std::string> {
    if (id == ray) return "res://Ray";
    return std::nullopt;
  };
  hooks.hash_has_folder = [](const std::string& md5, const std::string& folder) {
    return folder == "res://Ray" && md5 == A;
  };
  struct Case {
    const char* what;
    std::string name;
    AvailabilityState state;
    Strings p1, p2;
    bool available;
  };
  AvailabilityState online;
  online.single_player = false;
  AvailabilityState store_off = online;
  store_off.in_store_lobby = true;
  store_off.lobby_charloader_enabled = false;
  AvailabilityState store_off_single = store_off;
  store_off_single.single_player = true;
  AvailabilityState connection_off = online;
  connection_off.connection_active = true;
  connection_off.charloader_enabled = false;
  // Where two players meet without custom characters, both hold the package, so the setting is the
  // sole reason for the refusal. The unregistered fighter's package is likewise in both lists, but
  // folder_of finds no folder for it.
  const Case cases[] = {
      {"a built-in fighter", "Ninja", store_off, {}, {}, true},
      {"single player", ray, AvailabilityState{}, {}, {}, true},
      {"both hold the package", ray, online, {A}, {B, A}, true},
      {"the opponent holds an older build", ray, online, {A}, {C}, false},
      {"the opponent has no character mods", ray, online, {A}, {}, false},
      {"neither list holds anything", ray, online, {}, {}, false},
      {"a fighter not registered here", "F-" + B + "__Other", online, {A, B}, {A, B}, false},
      {"a store lobby without custom characters", ray, store_off, {A}, {A}, false},
      {"the same in single player", ray, store_off_single, {}, {}, false},
      {"a connection without custom characters", ray, connection_off, {A}, {A}, false},
  };
  for (const Case& c : cases) {
    AvailabilityState state = c.state;
    state.player1_chars = &c.p1;
    state.player2_chars = &c.p2;
    EXPECT_EQ(net_isCharacterAvailable(c.name, state, hooks), c.available) << c.what;
  }
  EXPECT_FALSE(custom_fighters_allowed(store_off));
  EXPECT_TRUE(custom_fighters_allowed(online));
}

TEST(OnlineAvailability, DisplayNames) {
  EXPECT_EQ(custom_display_name("F-" + A + "__Dr Ray"), "Dr Ray");
  // The name ends at the next double underscore; an id with no double underscore, as in the next
  // check, comes back unchanged.
  EXPECT_EQ(custom_display_name("F-" + A + "__Dr Ray__x"), "Dr Ray");
  EXPECT_EQ(custom_display_name("F-nothing"), "F-nothing");
  EXPECT_TRUE(is_custom_fighter("F-x"));
  EXPECT_FALSE(is_custom_fighter("Ninja"));
}

}  // namespace
}  // namespace net::chars
