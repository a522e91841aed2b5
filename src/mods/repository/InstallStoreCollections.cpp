// The player's local collections of Workshop items ("workshop_collections.json"): each keeps a
// snapshot of its items' records, every value of its type and size; ids are never reused.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "mods/repository/InstallStore.h"
#include "mods/repository/InstallStoreHelpers.h"

namespace mods::repository {

using nlohmann::json;
using namespace install_helpers;

namespace {

// Gives no value for anything but a whole number in the signed 64-bit range. An empty result
// equals no id, so collections without a usable "id" never match in the lookups below.
std::optional<std::int64_t> whole_value(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !is_whole(*it)) return std::nullopt;
  // 9223372036854775808 is one past the signed maximum and would come out negative.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return it->get<std::int64_t>();
}

// An item's "id" as text: a text as it stands, a whole number in decimal.
std::string id_text(const json& object) {
  if (!object.is_object()) return {};
  const auto it = object.find("id");
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // The unsigned test must come first: the library's is_number_integer is also true for unsigned
  // numbers, and reading a large one as signed would give a negative id.
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// The part of a Workshop item record that a collection keeps, every value of its type.
json item_snapshot(const json& record) {
  // The fallback stands in for a missing or mistyped value only; an empty text in the record stays
  // empty.
  const auto text = [&](const char* key, std::size_t max_chars, const char* fallback = "") {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? cut_characters(it->get<std::string>(), max_chars)
                                                 : std::string(fallback);
  };
  const auto url = [&](const char* key) {
    const std::string value = text_of(record, key);
    return value.size() <= InstallStore::MAX_URL_BYTES ? value : std::string();
  };
  const auto whole = [&](const char* key) { return whole_value(record, key).value_or(0); };
  const auto object_or = [&](const char* key, json fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_object() ? *it : fallback;
  };
  const auto tags = record.find("tags");
  // Lists and objects such as "tags" and "modfile" are copied with their contents unchecked, so
  // the size limit in add_item is what bounds them.
  return {{"id", id_text(record)},
          {"name", text("name", InstallStore::MAX_TITLE_CHARS, "Workshop item")},
          {"summary", text("summary", InstallStore::MAX_DESCRIPTION_CHARS)},
          {"description_plaintext", text("description_plaintext", InstallStore::MAX_DESCRIPTION_CHARS)},
          {"profile_url", url("profile_url")},
          {"tags", tags != record.end() && tags->is_array() ? *tags : json::array()},
          {"date_updated", whole("date_updated")},
          {"workshop_time_updated", whole("workshop_time_updated")},
          {"workshop_votes_up", whole("workshop_votes_up")},
          {"workshop_votes_down", whole("workshop_votes_down")},
          {"modfile", object_or("modfile", json::object())},
          {"logo", object_or("logo", json::object())},
          {"homepage_url", ""},
          {"workshop", true},
          {"workshop_author", text("workshop_author", InstallStore::MAX_TITLE_CHARS, "Steam user")},
          {"submitted_by", object_or("submitted_by", json{{"display_name", "Steam user"}})},
          {"stats", object_or("stats", json::object())}};
}

}  // namespace

// Repairs the loaded object in memory, so callers can index "collections" and "next_id" without
// checking. Nothing is written until a caller saves.
json InstallStore::load_collections_db() const {
  json db = load(COLLECTIONS_DB);
  if (!db.contains("collections") || !db["collections"].is_array()) db["collections"] = json::array();
  // Ids are never reused: a next id that is missing, damaged or behind a stored one starts after the
  // largest id there.
  std::int64_t next = whole_value(db, "next_id").value_or(1);
  for (const json& collection : db["collections"]) {
    const auto id = whole_value(collection, "id");
    // With a stored next_id of 3 and a collection with id 7, next becomes 8. An id at the 64-bit
    // maximum is passed over, since adding 1 to it would overflow.
    if (id && *id < INT64_MAX && *id >= next) next = *id + 1;
  }
  // A stored next_id of zero or below is raised to 1.
  db["next_id"] = std::max<std::int64_t>(next, 1);
  return db;
}

void InstallStore::save_collections_db(const json& db) { save(COLLECTIONS_DB, db); }

json InstallStore::list_collections() const {
  json list = json::array();
  const json db = load_collections_db();
  for (const json& collection : db["collections"]) {
    if (collection.is_object()) list.push_back(collection);
  }
  return list;
}

json InstallStore::get_collection(std::int64_t collection_id) const {
  const json db = load_collections_db();
  for (const json& collection : db["collections"]) {
    if (whole_value(collection, "id") == collection_id) return collection;
  }
  return json::object();
}

// The new collection and the advanced next_id go out in the same save. After collections 1 to 3,
// deleting 3 still makes the next one 4, because the stored counter does not go back.
json InstallStore::create_collection(const std::string& name) {
  json db = load_collections_db();
  const std::int64_t id = db["next_id"].get<std::int64_t>();
  const json collection = {{"id", id},
                           {"name", cut_characters(name, MAX_TITLE_CHARS)},
                           {"summary", COLLECTION_SUMMARY},
                           {"workshop", true},
                           {"mods", json::array()}};
  db["collections"].push_back(collection);
  db["next_id"] = id + 1;
  save_collections_db(db);
  return collection;
}

void InstallStore::delete_collection(std::int64_t collection_id) {
  json db = load_collections_db();
  json kept = json::array();
  for (const json& collection : db["collections"]) {
    // List elements that are not objects are dropped along with the match. The file is saved even
    // when no collection had the id.
    if (collection.is_object() && whole_value(collection, "id") != collection_id) kept.push_back(collection);
  }
  db["collections"] = kept;
  save_collections_db(db);
}

// The record is reduced to a snapshot and checked before the database is loaded, so a refused
// record costs no file access.
bool InstallStore::add_item(std::int64_t collection_id, const json& record) {
  if (!record.is_object() || record.empty()) return false;
  const json snapshot = item_snapshot(record);
  if (!valid_id(snapshot["id"].get<std::string>())) {
    warn("refused a collection item without a Workshop item id");
    return false;
  }
  // The limit applies to the serialised text in bytes, 262144 at most, not to characters.
  if (snapshot.dump().size() > MAX_SNAPSHOT_BYTES) {
    warn("refused Workshop item " + snapshot["id"].get<std::string>() + " for a collection: its record is too large");
    return false;
  }
  json db = load_collections_db();
  for (json& collection : db["collections"]) {
    if (whole_value(collection, "id") != collection_id) continue;
    if (!collection.contains("mods") || !collection["mods"].is_array()) collection["mods"] = json::array();
    for (const json& item : collection["mods"]) {
      // Ids are compared as text, so a stored number 42 and a new "42" count as the same item.
      if (id_text(item) == snapshot["id"].get<std::string>()) return false;
    }
    collection["mods"].push_back(snapshot);
    save_collections_db(db);
    return true;
  }
  return false;
}

// Rebuilds the item list without the id, which also removes repeated entries of the same item.
// Items without a readable id have an empty id text and stay, unless item_id is empty too.
bool InstallStore::remove_item(std::int64_t collection_id, std::string_view item_id) {
  json db = load_collections_db();
  for (json& collection : db["collections"]) {
    if (whole_value(collection, "id") != collection_id) continue;
    if (!collection.contains("mods") || !collection["mods"].is_array()) return false;
    json kept = json::array();
    for (const json& item : collection["mods"]) {
      if (id_text(item) != item_id) kept.push_back(item);
    }
    // Equal sizes mean the item was not there, so the file is left unwritten.
    if (kept.size() == collection["mods"].size()) return false;
    collection["mods"] = kept;
    save_collections_db(db);
    return true;
  }
  return false;
}

bool InstallStore::has_item(std::int64_t collection_id, std::string_view item_id) const {
  // An unknown collection comes back as an empty object, which has no "mods" and so gives false
  // below.
  const json collection = get_collection(collection_id);
  const auto mods = collection.find("mods");
  if (mods == collection.end() || !mods->is_array()) return false;
  for (const json& item : *mods) {
    if (id_text(item) == item_id) return true;
  }
  return false;
}

}  // namespace mods::repository
