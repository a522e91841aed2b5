// What the session keeps for the room after a match, and a replay challenge's size: one that a link
// message cannot carry is refused at the sender with a text for the player, and anything below that
// reaches the other side whole.

#include <random>

#include "net/SessionFixture.h"
#include "net/relay/ChallengePayload.h"
#include "sim/replay/ReplayFrames.h"

namespace net::test {
namespace {

using engine::Dictionary;
using engine::Variant;

TEST_F(Session, LeavingAMatchKeepsTheLinkThePlayersAndTheOpponentsFlag) {
  connect_and_assign();
  Network& net = host.network;
  net.set_ready(true);
  pump();
  const auto players = net.players;
  const auto ids = net.network_ids;
  net.relay_replay_data = Dictionary{{"seed", 1}};
  net.rematch_menu = true;
  net.character_select_open = true;

  ASSERT_TRUE(net.leave_match_keep_room());
  EXPECT_TRUE(net.multiplayer_active);
  EXPECT_NE(net.link(), nullptr);
  EXPECT_EQ(net.players, players);
  EXPECT_EQ(net.network_ids, ids);
  EXPECT_EQ(net.lan_ready.at(net.get_self_id()), true);
  EXPECT_FALSE(net.ids_synced);
  EXPECT_FALSE(net.rematch_menu);
  EXPECT_FALSE(net.character_select_open);
  EXPECT_TRUE(net.relay_replay_data.is_nil());
  // Still one session: the other side hears this one as before.
  host.network.send_chat("again?");
  pump();
  EXPECT_EQ(guest.chat.size(), 1u);
}

TEST_F(Session, ThereIsNoRoomToKeepWithoutALiveSession) {
  Network fresh;
  EXPECT_FALSE(fresh.leave_match_keep_room());
  EXPECT_FALSE(fresh.multiplayer_active);
  connect_and_assign();
  guest.network.stop_multiplayer();
  EXPECT_FALSE(guest.network.leave_match_keep_room());
  EXPECT_FALSE(guest.network.multiplayer_active);
  EXPECT_TRUE(guest.network.players.empty());
}

TEST_F(Session, AChallengeIsSentWholeUpToTheLinksMessageSizeAndRefusedPastIt) {
  connect_and_assign();
  std::vector<std::string> failed;
  host.network.relay_replay_challenge_failed.connect(
      [&](const std::string& text) { failed.push_back(text); });
  int heard = 0;
  Dictionary heard_data;
  guest.network.relay_replay_challenge_received.connect(
      [&](const std::string&, const Dictionary& data, std::int64_t) {
        ++heard;
        heard_data = data;
      });
  std::mt19937 random(11);
  const struct {
    std::size_t bytes;
    bool arrives;
  } cases[] = {
      // Past the bounds of every other call, within a direct link's packet.
      {30u << 10, true},
      {MAX_PACKET_BYTES, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    heard = 0;
    failed.clear();
    // Random bytes do not deflate: the packed challenge is about as large as they are.
    engine::Bytes noise(c.bytes);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    const Dictionary data{{"frames", sim::empty_replay_frames()}, {"notes", noise}};
    host.network.send_relay_replay_challenge(data, 1);
    pump();
    if (c.arrives) {
      EXPECT_TRUE(failed.empty());
      ASSERT_EQ(heard, 1);
      EXPECT_EQ(heard_data.get("notes"), Variant(noise));
      guest.network.decline_relay_replay_challenge();
      pump();
    } else {
      EXPECT_EQ(heard, 0);
      ASSERT_EQ(failed.size(), 1u);
      EXPECT_TRUE(failed[0].starts_with("This replay is too large for a replay challenge ("));
      EXPECT_TRUE(failed[0].ends_with(" KiB packed, at most 64 KiB)."));
      EXPECT_TRUE(host.network.relay_replay_data.is_nil());
    }
  }
}

TEST_F(Session, TheNameBesideALargeChallengeIsStillAPlayersName) {
  connect_and_assign();
  int heard = 0;
  host.network.relay_replay_challenge_received.connect(
      [&](const std::string&, const Dictionary&, std::int64_t) { ++heard; });
  const engine::Bytes packed = pack_challenge(Dictionary{{"frames", sim::empty_replay_frames()}});
  guest_sends(std::string(CHALLENGE_CALL), {std::string(MAX_PLAYER_NAME_BYTES + 1, 'x'), packed, 1});
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(host.network.relay_replay_challenge_pending);
  guest_sends(std::string(CHALLENGE_CALL), {std::string(MAX_PLAYER_NAME_BYTES, 'x'), packed, 1});
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace net::test
