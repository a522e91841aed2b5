// The lobby list's records: relay entries and LAN rooms into one shape, what a row reads, and the
// filters and orders of the list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/lobby/relay/RoomList.h"

namespace app::test {
namespace {

using engine::Array;
using engine::Dictionary;

// Reduces a list to its code fields in order, so one vector comparison checks both which rooms
// remain and how they are sorted.
std::vector<std::string> codes(const std::vector<Dictionary>& entries) {
  std::vector<std::string> out;
  for (const Dictionary& e : entries) out.push_back(e.get("code").as_string());
  return out;
}

TEST(RoomListTest, RelayEntriesAreNormalisedAndOtherItemsDropped) {
  // Four items go in and three come out, as the plain string is dropped. The first has no counts:
  // being started gives it 2 players, and the default maximum of 2 makes it full. The second's
  // numeric version 3 becomes the text "3".
  const std::vector<Dictionary> list = room_list::from_relay_list(Array{
      Dictionary{{"code", "AAAAAA"}, {"started", true}},
      "not a room",
      Dictionary{{"code", "BBBBBB"}, {"players", 1}, {"max_players", 4}, {"version", 3}},
      Dictionary{{"code", "CCCCCC"}, {"players", "two"}},
  });
  // An ASSERT, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].get("players"), engine::Variant(2));
  EXPECT_EQ(list[0].get("max_players"), engine::Variant(2));
  EXPECT_EQ(list[0].get("version"), engine::Variant(""));
  EXPECT_TRUE(room_list::is_full(list[0]));
  EXPECT_EQ(list[1].get("max_players"), engine::Variant(4));
  EXPECT_EQ(list[1].get("version"), engine::Variant("3"));
  EXPECT_FALSE(room_list::is_full(list[1]));
  // A count of the wrong type is no count.
  EXPECT_EQ(list[2].get("players"), engine::Variant(1));
}

TEST(RoomListTest, RowsReadTheHostsRoomAndUnknownVersion) {
  const Dictionary row = room_list::row_data(room_list::normalize(
      Dictionary{{"code", "QWERTY"}, {"host", "Hana"}, {"name", ""}, {"charloader_enabled", false}}));
  EXPECT_EQ(row.get("name"), engine::Variant("Hana's room"));
  // A missing version stays an empty string in the normalised entry; only the row turns it into
  // "unknown".
  EXPECT_EQ(row.get("version"), engine::Variant("unknown"));
  EXPECT_EQ(row.get("player_count"), engine::Variant(1));
  EXPECT_EQ(row.get("max_players"), engine::Variant(2));
  EXPECT_EQ(row.get("charloader_enabled_text"), engine::Variant("No"));
  EXPECT_EQ(row.get("id"), engine::Variant("QWERTY"));
}

// Room names and host names come from other players: a row shows them masked, at their length.
TEST(RoomListTest, RowsShowRoomAndHostNamesThroughTheWordFilter) {
  // The mask covers just the matched word: "bitchy" keeps its y, and 6 letters plus "'s room" give
  // 13. In the last case the room has its own name, so the host's name never reaches the row.
  const struct {
    const char* name;
    const char* host;
    const char* kept;  // what must stay as it was
    std::size_t length;
  } cases[] = {
      {"shit room", "Hana", " room", 9},
      {"", "bitchy", "y's room", 13},
      {"Calm room", "Shit", "Calm room", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Dictionary row = room_list::row_data(
        room_list::normalize(Dictionary{{"code", "QWERTY"}, {"host", c.host}, {"name", c.name}}));
    const std::string shown = row.get("name").as_string();
    // Equal length shows that letters are replaced one for one, not cut out.
    EXPECT_EQ(shown.size(), c.length) << shown;
    EXPECT_NE(shown.find(c.kept), std::string::npos) << shown;
    for (const char* word : {"shit", "bitch"}) EXPECT_EQ(shown.find(word), std::string::npos) << shown;
  }
}

TEST(RoomListTest, LanRoomsWithoutAddressOrPortAreLeftOut) {
  // A room needs both a non-empty ip and a non-zero port, as its code is built from the two. One
  // of the five items qualifies.
  const std::vector<Dictionary> rooms = room_list::from_lan_rooms(Array{
      Dictionary{{"ip", "192.168.1.4"}, {"port", 52450}, {"name", ""}, {"host", "Gil"}, {"players", 2}},
      Dictionary{{"ip", ""}, {"port", 52450}},
      Dictionary{{"ip", "192.168.1.5"}, {"port", 0}},
      Dictionary{{"ip", "192.168.1.6"}},
      7,
  });
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].get("code"), engine::Variant("192.168.1.4:52450"));
  EXPECT_EQ(rooms[0].get("name"), engine::Variant("Gil's room"));
  // The input has no started flag, yet a room with 2 players comes out as started.
  EXPECT_EQ(rooms[0].get("started"), engine::Variant(true));
  EXPECT_EQ(rooms[0].get("charloader_enabled"), engine::Variant(true));
  EXPECT_EQ(rooms[0].get("spectators"), engine::Variant(0));
}

TEST(RoomListTest, BaseVersionDropsOnlyAHexSuffix) {
  // Only what follows the last dash is tested, and once: "1.2-abc-12" loses "12" but keeps "abc",
  // though that is hex too. An empty suffix stays, and so does one of eleven hex digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.11.1-3fa9c2", "1.11.1"},
      {"1.11.1", "1.11.1"},
      {"1.11.1-beta", "1.11.1-beta"},
      {"1.2-", "1.2-"},
      {"1.2-0123456789a", "1.2-0123456789a"},
      {"1.2-abc-12", "1.2-abc"},
  };
  for (const auto& [version, base] : cases) EXPECT_EQ(room_list::base_version(version), base) << version;
}

class RoomFilterTest : public ::testing::Test {
 protected:
  // The names "Beta" and "beta" tie when case is ignored, so their codes decide the order. gtest
  // builds a new fixture for each test, so entries added in one do not reach another.
  std::vector<Dictionary> entries = room_list::from_relay_list(Array{
      Dictionary{{"code", "FULLAA"}, {"name", "alpha"}, {"players", 2}, {"version", "1.11.1-ab"}},
      Dictionary{{"code", "BBBBBB"}, {"name", "Beta"}, {"players", 1}, {"version", "1.11.1"}},
      Dictionary{{"code", "AAAAAA"}, {"name", "beta"}, {"players", 1}, {"charloader_enabled", false}},
      Dictionary{{"code", "CCCCCC"},
                 {"name", "Gamma"},
                 {"host", "Zed"},
                 {"players", 1},
                 {"max_players", 4},
                 {"version", "1.10.0"}},
  });
  // The filter is taken by value, so the version is set on a copy and a caller may reset its own
  // with {} between runs.
  std::vector<std::string> run(room_list::Filter f) {
    f.game_version = "1.11.1-77";
    return codes(room_list::filter_and_sort(entries, f));
  }
};

TEST_F(RoomFilterTest, FiltersLeaveRoomsOut) {
  room_list::Filter f;
  EXPECT_EQ(run(f), (std::vector<std::string>{"AAAAAA", "BBBBBB", "CCCCCC"}));
  f.include_full = true;
  EXPECT_EQ(run(f), (std::vector<std::string>{"AAAAAA", "BBBBBB", "CCCCCC", "FULLAA"}));
  f.same_version = true;
  // Versions are compared without their hex suffix: "1.11.1-ab" matches "1.11.1-77". AAAAAA has no
  // version and drops out with 1.10.0.
  EXPECT_EQ(run(f), (std::vector<std::string>{"BBBBBB", "FULLAA"}));
  f = {};
  f.show_vanilla = false;
  // The reset also cleared include_full, so FULLAA is gone again.
  EXPECT_EQ(run(f), (std::vector<std::string>{"BBBBBB", "CCCCCC"}));
  f = {};
  f.show_custom = false;
  EXPECT_EQ(run(f), (std::vector<std::string>{"AAAAAA"}));
  // The search looks through code, name, host and address, without case.
  f = {};
  // Spaces around the search text are ignored; the match is CCCCCC's host, "Zed".
  f.search = "  zED ";
  EXPECT_EQ(run(f), (std::vector<std::string>{"CCCCCC"}));
  f.search = "bbb";
  EXPECT_EQ(run(f), (std::vector<std::string>{"BBBBBB"}));
}

TEST_F(RoomFilterTest, FullRoomsComeLastInEitherOrder) {
  // With 3 of 4 players this room is not full, so it leads by count, while FULLAA with 2 of 2
  // stays behind rooms of 1.
  entries.push_back(room_list::normalize(
      Dictionary{{"code", "DDDDDD"}, {"name", "delta"}, {"players", 3}, {"max_players", 4}}));
  room_list::Filter f;
  f.include_full = true;
  // By players: more first; equal counts by name, then code.
  EXPECT_EQ(run(f), (std::vector<std::string>{"DDDDDD", "AAAAAA", "BBBBBB", "CCCCCC", "FULLAA"}));
  f.by_name = true;
  // By name alone "alpha" would lead, but FULLAA is full. "delta" before "Gamma" shows that case
  // is ignored.
  EXPECT_EQ(run(f), (std::vector<std::string>{"AAAAAA", "BBBBBB", "DDDDDD", "CCCCCC", "FULLAA"}));
}

TEST(RoomListTest, PlayerCountColourSteps) {
  // Each upper bound belongs to its own step: 200 is still the first colour and 201 the second.
  // Both sides of every edge are listed.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "#00ff00"},   {200, "#00ff00"}, {201, "#adff2e"}, {400, "#adff2e"}, {401, "#ffff00"},
      {600, "#ffff00"}, {601, "#ffa600"}, {800, "#ffa600"}, {801, "#ff0000"},
  };
  for (const auto& [count, color] : cases) EXPECT_EQ(room_list::player_count_color(count), color) << count;
}

}  // namespace
}  // namespace app::test
