// Styles that arrive from elsewhere (a peer's pick, the host's match, the spectator feed, a replay
// challenge) pass the style check on arrival: a record the check refuses is no style, and the rest of the
// message still counts.

#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/Network.h"
#include "net/OpenRelaySocket.h"
#include "net/SessionFixture.h"
#include "net/relay/ChallengePayload.h"
#include "net/relay/RelayLink.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/style/StyleRecord.h"
#include "sim/style/StyleTestSupport.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Past the style check's bound for mod_data, in pieces small enough for any packet's limits.
Dictionary oversized_style() {
  Dictionary style = sim::test::full_style("Huge");
  Dictionary mod_data;
  // The 1000 values hold 20,000 characters and the keys "key0" to "key999" another 5,890. Each
  // string is short, so it is mod_data as a whole that gets refused, and the log messages expected
  // below name it.
  for (int i = 0; i < 1000; ++i) mod_data.set("key" + std::to_string(i), std::string(20, 'm'));
  style.set("mod_data", mod_data);
  return style;
}

// As large as the check lets through: the longest modifier chain, with long names.
Dictionary longest_chain_style() {
  Dictionary style = sim::test::full_style("Passed Around");
  Array names, ids;
  // Both arrays grow in the same pass, so name i and id i stay paired and the lists have equal
  // length. The appended i keeps the entries distinct.
  for (std::size_t i = 0; i < sim::MAX_MODIFIERS; ++i) {
    names.push_back(std::string(40, 'a') + std::to_string(i));
    ids.push_back(std::to_string(76561190000000000 + i));
  }
  style.set("modifiers", names);
  style.set("modifier_ids", ids);
  return style;
}

// A style the check mends instead of refusing: it has a NaN where an aura setting holds a number,
// and a key that is not part of a style. Tests use it beside oversized_style() to tell a cleaned
// record from a rejected one. It relies on full_style() having at least one aura with a settings
// dictionary.
Dictionary hostile_numbers_style() {
  Dictionary style = sim::test::full_style("Spiky");
  style["auras"].as_array()[0].as_dictionary()["settings"].as_dictionary().set(
      "amount", std::numeric_limits<double>::quiet_NaN());
  style.set("junk", std::string(1000, 'j'));
  return style;
}

// What a receiver should end up with for a style. The result of sanitize_style is dereferenced
// without a test, so pass only styles the check accepts, never oversized_style().
Variant checked(const Dictionary& style) { return sim::style_to_variant(*sim::sanitize_style(style)); }

TEST_F(Session, APeersStyleIsCheckedAndARefusedOneLeavesThePick) {
  connect_and_assign();
  std::vector<std::pair<std::string, Variant>> seen;
  host.network.character_selected.connect([&](std::int64_t, const Variant& character, const Variant& style) {
    seen.emplace_back(character.as_dictionary().get("name").as_string(), style);
  });
  const std::int64_t g = guest.network.player_id;
  engine::LogCapture log;
  guest_sends("sync_character_selection", {g, Dictionary{{"name", "Ninja"}}, sim::test::full_style()});
  guest_sends("sync_character_selection", {g, Dictionary{{"name", "Robot"}}, hostile_numbers_style()});
  // Looked at before the third pick goes out: at this point the log covers only the first two, so
  // a mended style must not be reported as refused.
  EXPECT_FALSE(log.contains("refused"));
  guest_sends("sync_character_selection", {g, Dictionary{{"name", "Cowboy"}}, oversized_style()});
  EXPECT_TRUE(log.contains("Network: refused the style of side " + std::to_string(g) + ": mod_data is"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, checked(sim::test::full_style()));
  const Variant& spiky = seen[1].second;
  ASSERT_TRUE(spiky.is_dictionary());
  EXPECT_FALSE(spiky.as_dictionary().has("junk"));
  EXPECT_EQ(spiky, checked(hostile_numbers_style()));
  // The character of the third pick still arrives; only its style becomes nil.
  EXPECT_EQ(seen[2].first, "Cowboy");
  EXPECT_TRUE(seen[2].second.is_nil());
}

TEST_F(Session, TheLargestStyleTheCheckTakesTravelsWithAPick) {
  connect_and_assign();
  std::vector<Variant> seen;
  host.network.character_selected.connect(
      [&](std::int64_t, const Variant&, const Variant& style) { seen.push_back(style); });
  // The premise of the test: encoded as one call, this pick is larger than a packet may be. If a
  // changed limit made it fit, the test would prove nothing, so it stops here.
  ASSERT_GT(
      encode_call(std::string(STYLE_PICK_CALL), {2, Dictionary{{"name", "Ninja"}}, longest_chain_style()})
          .size(),
      MAX_PACKET_BYTES);
  // Goes through the guest's own select_character, not a handmade call as in the test above, so
  // the sending side has to cope with the size too.
  guest.network.select_character(Dictionary{{"name", "Ninja"}}, longest_chain_style());
  pump(40);
  // However the pick travels, the host must announce it exactly once.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], checked(longest_chain_style()));
}

TEST(SessionMatchStyles, TheHostsMatchReachesTheGuestWithCheckedStyles) {
  MachinePair pair;
  Network& guest = pair.guest.network;
  std::vector<Dictionary> locked;
  guest.match_locked_in.connect([&](const Dictionary& data) { locked.push_back(data); });
  // The guest is put in character select with a pick of its own before the host's match arrives,
  // and the match below names that same character for the guest's side.
  guest.character_select_open = true;
  guest.select_character(Dictionary{{"name", "Mutant"}});
  pair.pump();
  engine::LogCapture log;
  pair.host.network.rpc_(
      "send_match_data",
      {Dictionary{{"seed", 3},
                  {"selected_characters", Dictionary{{guest.player_id, Dictionary{{"name", "Mutant"}}}}},
                  {"selected_styles", Dictionary{{1, hostile_numbers_style()}, {2, oversized_style()}}}}});
  pair.pump();
  ASSERT_EQ(locked.size(), 1u);
  const Dictionary styles = locked[0].get("selected_styles").as_dictionary();
  EXPECT_EQ(styles.get(1), checked(hostile_numbers_style()));
  // The refused side keeps its key with a nil value. Checking has(2) separates that from an entry
  // dropped altogether, which the nil check alone might not show.
  EXPECT_TRUE(styles.has(2));
  EXPECT_TRUE(styles.get(2).is_nil());
  EXPECT_TRUE(log.contains("the style of side 2: mod_data is"));
}

TEST(SpectatorStyles, TheWatchedMatchsStylesAreChecked) {
  Network network;
  network.request_spectate(std::make_unique<OpenRelaySocket>(), "Watcher", "abcdef");
  network.update(0);
  std::vector<Dictionary> watched;
  network.received_spectator_match_data.connect([&](const Dictionary& data) { watched.push_back(data); });
  // The sides are string keys here, yet the result is read with the integers 1 and 2, so the
  // feed's keys must be converted as well as its styles checked. The refused style is on side 1
  // this time, so the outcome cannot depend on which side comes first.
  const Dictionary match{
      {"seed", 7}, {"selected_styles", Dictionary{{"1", oversized_style()}, {"2", hostile_numbers_style()}}}};
  // Calls the handler directly in place of a relay. The signal has to fire within this call, since
  // nothing is pumped before the result is read.
  network.relay_server_call("spectate_accept", {Dictionary{{"match_data", match}, {"replay", Dictionary{}}}});
  ASSERT_EQ(watched.size(), 1u);
  const Dictionary styles = watched[0].get("selected_styles").as_dictionary();
  EXPECT_TRUE(styles.get(1).is_nil());
  EXPECT_EQ(styles.get(2), checked(hostile_numbers_style()));
}

TEST(ChallengeStyles, AReplayChallengesStylesAreChecked) {
  MachinePair pair;
  Network& guest = pair.guest.network;
  std::vector<Dictionary> ready;
  guest.match_ready.connect([&](const Dictionary& data) { ready.push_back(data); });
  // Side 2 has no style at all, which must pass through as nil just as the refused style of side 1
  // ends up nil.
  const Dictionary replay{{"seed", 7},
                          {"frames", Dictionary{{1, Dictionary{}}, {2, Dictionary{}}}},
                          {"selected_styles", Dictionary{{1, oversized_style()}, {2, Variant()}}}};
  guest.assign_players_for_replay_challenge(replay);
  ASSERT_EQ(ready.size(), 1u);
  const Dictionary styles = ready[0].get("selected_styles").as_dictionary();
  EXPECT_TRUE(styles.get(1).is_nil());
  EXPECT_TRUE(styles.get(2).is_nil());
}

TEST_F(Session, AReceivedReplayChallengeShowsOnlyCheckedStyles) {
  connect_and_assign();
  std::vector<Dictionary> heard;
  host.network.relay_replay_challenge_received.connect(
      [&](const std::string&, const Dictionary& data, std::int64_t) { heard.push_back(data); });
  const Dictionary payload{
      {"frames", sim::empty_replay_frames()},
      {"selected_styles", Dictionary{{1, hostile_numbers_style()}, {2, oversized_style()}}}};
  // The styles travel inside the packed challenge, so they can be checked only once the host has
  // unpacked it.
  guest_sends(std::string(CHALLENGE_CALL), {"Gil", pack_challenge(payload), 1});
  ASSERT_EQ(heard.size(), 1u);
  const Dictionary styles = heard[0].get("selected_styles").as_dictionary();
  EXPECT_EQ(styles.get(1), checked(hostile_numbers_style()));
  EXPECT_TRUE(styles.get(2).is_nil());
  // The challenge the session keeps must hold the same checked styles as the signal carried;
  // otherwise code reading the stored copy later would get the raw ones.
  EXPECT_EQ(host.network.relay_replay_data.as_dictionary().get("selected_styles"), Variant(styles));
}

}  // namespace
}  // namespace net::test
