// The local Workshop collections: defaults, order, ids never reused, item snapshots, and the file
// surviving damage.
#include "mods/ModsTestSupport.h"
#include "mods/repository/InstallStore.h"

namespace {

using mods::repository::InstallStore;
using nlohmann::json;
namespace fs = std::filesystem;

// Works on the collections file in a fresh temporary root for each test. The helpers keep no
// state, so a test can overwrite the file by hand between two calls.
class CollectionsTest : public mods_test::TempDirTest {
 protected:
  fs::path user() const { return root_ / "user"; }
  fs::path file() const { return user() / "workshop_collections.json"; }
  // A new store for every call, so each step must read from the file what an earlier one wrote.
  // Nothing can pass by staying in memory.
  InstallStore store() const { return InstallStore(user(), root_ / "mods"); }
  // Keeps the order in which the store lists the collections, which lets one comparison check both
  // content and order.
  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> found;
    for (const json& collection : store().list_collections()) found.push_back(collection["id"].get<std::int64_t>());
    return found;
  }
};

TEST_F(CollectionsTest, DefaultsOrderAndIdsThatAreNeverReused) {
  EXPECT_EQ(store().load_collections_db(), (json{{"collections", json::array()}, {"next_id", 1}}));
  // Reading alone must not create the file.
  EXPECT_FALSE(fs::exists(file()));

  const json first = store().create_collection("Arenas");
  EXPECT_EQ(first, (json{{"id", 1}, {"name", "Arenas"}, {"summary", "Local Workshop collection"}, {"workshop", true},
                         {"mods", json::array()}}));
  store().create_collection("Fighters");
  store().create_collection("Arenas");  // names may repeat
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(store().get_collection(2)["name"], "Fighters");
  // An unknown id gives an empty object, not null or an exception.
  EXPECT_EQ(store().get_collection(9), json::object());

  store().delete_collection(1);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 3}));
  // Two collections are left at this point, so an id taken from their number would be 3 and
  // collide with a living one.
  EXPECT_EQ(store().create_collection("Next")["id"], 4);
  store().delete_collection(4);
  store().delete_collection(3);
  store().delete_collection(2);
  // The list is empty again, so the 5 can only come from the stored next_id and not from the ids
  // still present.
  EXPECT_EQ(store().create_collection("After all")["id"], 5);
  // Sorted keys, two-space indentation.
  EXPECT_EQ(read(file()).rfind("{\n  \"collections\": [\n    {\n      \"id\": 5,", 0), 0u);
}

TEST_F(CollectionsTest, ADamagedFileReadsWithDefaultsAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::int64_t> listed;
    std::int64_t next_id;
  };
  // The expected next id is the larger of the stored one and the highest id plus one: a stored 2
  // beside id 6 gives 7, and a stored 4 without a usable list stays 4. A missing or mistyped value
  // counts as not stored. Entries that are no objects are passed over while their neighbours are
  // kept.
  const std::vector<Case> cases = {
      {"torn", R"({"collections": [{"id": 1, "name": "a", "mo)", {}, 1},
      {"not an object", R"([{"id": 1}])", {}, 1},
      {"collections no list", R"({"collections": {"id": 1}, "next_id": 4})", {}, 4},
      {"values that are no objects", R"({"collections": [3, {"id": 2, "mods": []}, "x"], "next_id": 3})", {2}, 3},
      {"next id missing", R"({"collections": [{"id": 6, "mods": []}]})", {6}, 7},
      {"next id behind a stored id", R"({"collections": [{"id": 6, "mods": []}], "next_id": 2})", {6}, 7},
      {"next id of the wrong type", R"({"collections": [{"id": 2, "mods": []}], "next_id": "9"})", {2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the copy set aside by the previous case, which would otherwise spoil the check
    // for this one.
    fs::remove_all(user());
    write(file(), c.content);
    EXPECT_EQ(ids(), c.listed);
    EXPECT_EQ(store().load_collections_db()["next_id"], c.next_id);
    // Creating writes the file anew, which is the moment when damaged content would be lost
    // without the copy.
    EXPECT_EQ(store().create_collection("new")["id"], c.next_id);
    // Damaged means that the text does not parse or that its root is no object. Smaller faults are
    // mended while reading and leave no copy. The second parse throws on torn text, so it must
    // stay behind the ||.
    const bool damaged = json::parse(c.content, nullptr, false).is_discarded() || !json::parse(c.content).is_object();
    EXPECT_EQ(fs::exists(user() / "workshop_collections.json.damaged"), damaged);
    if (damaged) {
      // The copy keeps the old text byte for byte.
      EXPECT_EQ(read(user() / "workshop_collections.json.damaged"), c.content);
    }
  }
}

TEST_F(CollectionsTest, ItemsAreSnapshotsAddedOnceInOrder) {
  const std::int64_t id = store().create_collection("Mine")["id"].get<std::int64_t>();
  // Mixes fields that a snapshot keeps with some it must drop, such as the owner, the install
  // state and the previews.
  const json record = {{"id", 9001},
                       {"name", "Big Arena"},
                       {"summary", "s"},
                       {"tags", json::array({json{{"name", "Stage"}}})},
                       {"workshop_time_updated", 77},
                       {"workshop_votes_up", 5},
                       {"workshop_owner", 123},
                       {"workshop_installed", {{"state", "installed"}}},
                       {"additional_previews", json::array({"p"})},
                       {"stats", {{"subscribers_total", 4}}},
                       {"homepage_url", "https://elsewhere"}};
  EXPECT_TRUE(store().add_item(id, record));
  const json snapshot = store().get_collection(id)["mods"][0];
  // The numeric id is stored as text, and fields absent from the record appear with defaults.
  // homepage_url comes out empty although the record has one.
  EXPECT_EQ(snapshot, (json{{"id", "9001"},
                            {"name", "Big Arena"},
                            {"summary", "s"},
                            {"description_plaintext", ""},
                            {"profile_url", ""},
                            {"tags", json::array({json{{"name", "Stage"}}})},
                            {"date_updated", 0},
                            {"workshop_time_updated", 77},
                            {"workshop_votes_up", 5},
                            {"workshop_votes_down", 0},
                            {"modfile", json::object()},
                            {"logo", json::object()},
                            {"homepage_url", ""},
                            {"workshop", true},
                            {"workshop_author", "Steam user"},
                            {"submitted_by", {{"display_name", "Steam user"}}},
                            {"stats", {{"subscribers_total", 4}}}}));

  // The same id as text is the same item; the file does not change.
  const std::string before = read(file());
  // Refused by its id alone, and the new name does not replace the stored one.
  EXPECT_FALSE(store().add_item(id, {{"id", "9001"}, {"name", "Again"}}));
  EXPECT_EQ(read(file()), before);
  EXPECT_TRUE(store().add_item(id, {{"id", "42"}}));
  // A record with nothing but an id is enough; its name comes from a default.
  EXPECT_EQ(store().get_collection(id)["mods"][1]["name"], "Workshop item");
  EXPECT_TRUE(store().has_item(id, "9001"));
  EXPECT_TRUE(store().has_item(id, "42"));
  EXPECT_FALSE(store().has_item(id, "7"));
  // An unknown collection reads as not holding the item.
  EXPECT_FALSE(store().has_item(id + 1, "42"));

  EXPECT_TRUE(store().remove_item(id, "9001"));
  // The second removal finds nothing and says so, as does one from an unknown collection.
  EXPECT_FALSE(store().remove_item(id, "9001"));
  EXPECT_FALSE(store().remove_item(id + 1, "42"));
  EXPECT_EQ(store().get_collection(id)["mods"].size(), 1u);
  EXPECT_EQ(store().get_collection(id)["mods"][0]["id"], "42");
}

// Records of the wrong shape, without an item id, or with huge values add nothing.
TEST_F(CollectionsTest, HostileRecordsAreRefusedOrCutAndNothingElseChanges) {
  const std::int64_t id = store().create_collection("Mine")["id"].get<std::int64_t>();
  struct Case {
    const char* name;
    json record;
    std::int64_t collection;
  };
  // Each record fails for one reason. The last has a good id but one mebibyte of nested text, so
  // the size of the values is checked besides the shape.
  const std::vector<Case> refused = {
      {"empty", json::object(), id},
      {"no object", json::array({1, 2}), id},
      {"no id", {{"name", "x"}}, id},
      {"id that climbs", {{"id", "../1"}}, id},
      {"id of the wrong type", {{"id", json::array({1})}}, id},
      {"negative id", {{"id", -5}}, id},
      {"no such collection", {{"id", 5}}, id + 10},
      {"huge nested value", {{"id", 6}, {"stats", {{"blob", std::string(1 << 20, 'b')}}}}, id},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string before = read(file());
    EXPECT_FALSE(store().add_item(c.collection, c.record));
    // Compares the whole text, so a refused record may not even cause the file to be written in
    // another form.
    EXPECT_EQ(read(file()), before);
  }

  // Texts are cut and values of the wrong type take their defaults.
  ASSERT_TRUE(store().add_item(id, {{"id", 8},
                                    {"name", std::string(100000, 'n')},
                                    {"description_plaintext", std::string(100000, 'd')},
                                    {"profile_url", std::string(5000, 'u')},
                                    {"tags", "Stage"},
                                    {"workshop_votes_up", "5"},
                                    {"date_updated", 1.5},
                                    {"modfile", "file"},
                                    {"submitted_by", "someone"},
                                    {"workshop_author", 12}}));
  const json snapshot = store().get_collection(id)["mods"][0];
  // Long names and descriptions are cut to their limits, and the item is still added.
  EXPECT_EQ(snapshot["name"].get<std::string>().size(), InstallStore::MAX_TITLE_CHARS);
  EXPECT_EQ(snapshot["description_plaintext"].get<std::string>().size(), InstallStore::MAX_DESCRIPTION_CHARS);
  // A link that is too long is dropped whole, since a shortened one would lead elsewhere.
  EXPECT_EQ(snapshot["profile_url"], "");
  EXPECT_EQ(snapshot["tags"], json::array());
  // Numbers are not converted: the text "5" and the fraction 1.5 both count as the wrong type and
  // become 0.
  EXPECT_EQ(snapshot["workshop_votes_up"], 0);
  EXPECT_EQ(snapshot["date_updated"], 0);
  EXPECT_EQ(snapshot["modfile"], json::object());
  EXPECT_EQ(snapshot["submitted_by"], (json{{"display_name", "Steam user"}}));
  EXPECT_EQ(snapshot["workshop_author"], "Steam user");

  // A hand-edited collection whose "mods" is no list takes items again.
  write(file(), R"({"collections": [{"id": 1, "mods": "broken"}], "next_id": 2})");
  // A "mods" value that is no list reads as an empty one, so lookups and removals answer false
  // instead of throwing.
  EXPECT_FALSE(store().has_item(1, "8"));
  EXPECT_FALSE(store().remove_item(1, "8"));
  // Adding puts a proper list in place of the broken value, and the item is found in it
  // afterwards.
  EXPECT_TRUE(store().add_item(1, {{"id", 8}}));
  EXPECT_TRUE(store().has_item(1, "8"));
}

}  // namespace
