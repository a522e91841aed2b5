// Spectating a lobby member's match over the stand-in store's peer-to-peer packets: only an accepted
// request makes a spectator, the watch follows the fighter's frames and ends with its match, and an
// unanswered request is resent and given up with a message.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "engine/MsgPack.h"
#include "store/StandInBackend.h"

namespace store::testing {
namespace {

const Dictionary MATCH{{"stage_width", 1500},
                       {"selected_characters", Dictionary{{"1", "Ronin"}, {"2", "Wisp"}}}};

Dictionary frames_to(std::int64_t tick) {
  return Dictionary{{"1", Array{Variant(Dictionary{{"tick", tick}})}}, {"2", Array{}}};
}

class SpectateSessionTest : public SessionTest {
 protected:
  // alice and bob fight in alice's lobby (alice's match is live with `MATCH`); carol is in the lobby.
  void SetUpMatch() {
    alice_ = &game("alice", {}, true, true);
    bob_ = &game("bob", {}, true, true);
    carol_ = &game("carol", {}, true, true);
    const std::int64_t lobby = open_lobby(*alice_);
    enter(*bob_, lobby);
    enter(*carol_, lobby);
    settle(6);
    LobbyMember alice;
    alice.steam_id = alice_->id;
    bob_->lobby->challenge_user(alice);
    exchange();
    alice_->lobby->accept_challenge();
    exchange();
    ASSERT_TRUE(alice_->lobby->is_fighting());
    alice_->live_match = MATCH;
    alice_->frames = frames_to(10);
    carol_->lobby->received_spectator_match_data.connect(
        [this](const Dictionary& d) { watched_.push_back(d); });
    carol_->lobby->spectate_declined.connect([this] { ++declined_; });
  }
  void exchange() { settle(8); }
  void send(Game& from, std::int64_t to, const Dictionary& packet) { send_raw(*from.steam, to, packet); }
  static void send_raw(Steam& from, std::int64_t to, const Dictionary& packet) {
    from.sendP2PPacket(to, engine::encode_msgpack(Variant(packet)), P2P_SEND_RELIABLE, 0);
  }

  Game* alice_ = nullptr;
  Game* bob_ = nullptr;
  Game* carol_ = nullptr;
  std::vector<Dictionary> watched_;
  int declined_ = 0;
};

TEST_F(SpectateSessionTest, AnAcceptedRequestWatchesTheMatchUntilItEnds) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  carol.lobby->request_spectate(alice.id);
  exchange();
  ASSERT_EQ(watched_.size(), 1u);
  Dictionary expected = MATCH.duplicate(true);
  expected.set("replay", frames_to(10));
  EXPECT_EQ(watched_[0], expected);
  EXPECT_TRUE(carol.lobby->SPECTATING);
  EXPECT_EQ(carol.lobby->SPECTATING_ID, alice.id);
  EXPECT_EQ(carol.lobby->REQUESTING_TO_SPECTATE, 0);
  EXPECT_EQ(carol.lobby->get_status(), "spectating");
  EXPECT_EQ(carol.lobby->current_match_key(), alice.lobby->current_match_key());
  EXPECT_EQ(carol.frames, frames_to(10));
  EXPECT_EQ(alice.lobby->SPECTATORS, std::vector<std::int64_t>{carol.id});
  // The side lookup names the fighters of the watched match.
  EXPECT_EQ(carol.lobby->steam_id_for_match_side(2), alice.id);
  EXPECT_EQ(carol.lobby->steam_id_for_match_side(1), bob_->id);

  // A repeated request (the resend of a lost answer) is answered again in full once its interval has
  // passed, and listed once; member list refreshes keep the spectator.
  frame(alice, SPECTATE_ANSWER_INTERVAL_MS);
  carol.lobby->request_spectate(alice.id);
  exchange();
  alice.lobby->_get_Lobby_Members();
  EXPECT_EQ(watched_.size(), 2u);
  EXPECT_EQ(alice.lobby->SPECTATORS, std::vector<std::int64_t>{carol.id});

  // The frames follow the fighter's every update period; a bystander's frames change nothing.
  std::vector<std::int64_t> ready;
  carol.lobby->player_turn_ready.connect([&](std::int64_t side) { ready.push_back(side); });
  send(*bob_, carol.id, Dictionary{{"spectator_replay_update", frames_to(99)}});
  send(*bob_, carol.id, Dictionary{{"spectator_turn_ready", 1}});
  alice.frames = frames_to(30);
  frame(alice, SPECTATOR_UPDATE_MS);
  alice.lobby->spectator_turn_ready(2);
  exchange();
  EXPECT_EQ(carol.frames, frames_to(30));
  EXPECT_EQ(ready, std::vector<std::int64_t>{2});

  // The fighter returns to the lobby: the watch ends within one update period.
  alice.lobby->quit_match();
  exchange();
  frame(carol, SPECTATOR_UPDATE_MS);
  exchange();
  EXPECT_FALSE(carol.lobby->SPECTATING);
  EXPECT_EQ(carol.lobby->get_status(), "idle");
  EXPECT_EQ(carol.lobby->current_match_key(), "");
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
}

// A member that asks and asks: 400 spectate requests and 400 history requests bring one full answer
// each per interval, and as it never says it watches, it is not kept on the spectator list.
TEST_F(SpectateSessionTest, FloodedRequestsGetOneFullAnswerAnIntervalAndOnlyAWatcherStaysListed) {
  SetUpMatch();
  Game& alice = *alice_;  // the lobby's owner and a fighter
  auto backend = StandInBackend::connect(port_, "dave");
  ASSERT_TRUE(backend) << backend.error();
  Steam dave(std::move(backend).value());
  const std::int64_t dave_id = dave.getSteamID();
  dave.joinLobby(alice.lobby->LOBBY_ID);
  settle(6);
  ASSERT_TRUE(alice.lobby->is_lobby_member(dave_id));
  dave.acceptP2PSessionWithUser(alice.id);
  const auto flood = [&] {
    for (int i = 0; i < 400; ++i) {
      send_raw(dave, alice.id, Dictionary{{"request_spectate", dave_id}});
      send_raw(dave, alice.id, Dictionary{{"request_chat_history", dave_id}});
    }
    for (int i = 0; i < 60; ++i) {
      frame(alice);
      dave.run_callbacks();
    }
  };
  // What dave got back, by key.
  const auto answers = [&] {
    std::map<std::string, int> got;
    for (std::int64_t size = dave.getAvailableP2PPacketSize(0); size > 0; size = dave.getAvailableP2PPacketSize(0)) {
      const Variant data = dave.readP2PPacket(size, 0).get("data");
      if (!data.is_bytes()) break;
      const engine::DecodeResult packet = engine::decode_msgpack(data.as_bytes());
      if (packet && packet->is_dictionary())
        for (const auto& [key, value] : packet->as_dictionary()) ++got[key.as_string()];
    }
    return got;
  };
  flood();
  std::map<std::string, int> got = answers();
  EXPECT_EQ(got["spectate_accept"], 1);
  EXPECT_EQ(got["chat_history_response"], 1);
  EXPECT_EQ(alice.lobby->SPECTATORS, std::vector<std::int64_t>{dave_id});
  // It never wrote that it watches: dropped within the confirmation time, while a real watcher stays.
  carol_->lobby->request_spectate(alice.id);
  exchange();
  ASSERT_TRUE(carol_->lobby->SPECTATING);
  frame(alice, SPECTATOR_CONFIRM_MS);
  frame(alice, SPECTATOR_UPDATE_MS);
  EXPECT_EQ(alice.lobby->SPECTATORS, std::vector<std::int64_t>{carol_->id});
  // The next interval brings the next single answer.
  (void)answers();
  flood();
  got = answers();
  EXPECT_EQ(got["spectate_accept"], 1);
  EXPECT_EQ(got["chat_history_response"], 1);
}

TEST_F(SpectateSessionTest, ARequestIsRefusedWithoutALiveMatchOrFromABlockedMember) {
  struct Case {
    const char* name;
    void (*prepare)(Game& fighter, Game& spectator);
  };
  const Case cases[] = {
      {"character select", [](Game& f, Game&) { f.live_match.reset(); }},
      {"blocked", [](Game& f, Game& s) { f.blocked.insert(s.id); }},
      {"not fighting", [](Game& f, Game&) { f.lobby->set_status("idle"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    games_.clear();
    watched_.clear();
    declined_ = 0;
    SetUpMatch();
    c.prepare(*alice_, *carol_);
    carol_->lobby->request_spectate(alice_->id);
    exchange();
    EXPECT_EQ(declined_, 1);
    EXPECT_TRUE(watched_.empty());
    EXPECT_FALSE(carol_->lobby->SPECTATING);
    EXPECT_EQ(carol_->lobby->REQUESTING_TO_SPECTATE, 0);
    EXPECT_TRUE(alice_->lobby->SPECTATORS.empty());
  }
}

// An empty read of the fighter's status is no answer: the watch goes on until the status reads
// something else than fighting.
TEST_F(SpectateSessionTest, OneEmptyStatusReadDoesNotEndAWatch) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  carol.lobby->request_spectate(alice.id);
  exchange();
  ASSERT_TRUE(carol.lobby->SPECTATING);
  ASSERT_TRUE(alice.steam->setLobbyMemberData(alice.lobby->LOBBY_ID, "status", ""));
  exchange();
  frame(carol, SPECTATOR_UPDATE_MS);
  EXPECT_TRUE(carol.lobby->SPECTATING);
  ASSERT_TRUE(alice.steam->setLobbyMemberData(alice.lobby->LOBBY_ID, "status", "idle"));
  exchange();
  frame(carol, SPECTATOR_UPDATE_MS);
  EXPECT_FALSE(carol.lobby->SPECTATING);
}

// A decline that arrives after the asker took a challenge leaves that challenge's match alone.
TEST_F(SpectateSessionTest, ALateDeclineLeavesAJustAcceptedChallengeAlone) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  Game& dave = game("dave", {}, true, true);
  enter(dave, alice.lobby->LOBBY_ID);
  settle(6);
  LobbyMember c;
  c.steam_id = carol.id;
  dave.lobby->challenge_user(c);
  settle(2);
  ASSERT_EQ(carol.lobby->CHALLENGER_STEAM_ID, dave.id);
  carol.lobby->accept_challenge();
  ASSERT_EQ(carol.lobby->OPPONENT_ID, dave.id);
  carol.lobby->REQUESTING_TO_SPECTATE = alice.id;  // the request still stands when the decline comes
  send(alice, carol.id, Dictionary{{"spectate_declined", Variant()}});
  exchange();
  EXPECT_EQ(carol.lobby->OPPONENT_ID, dave.id);
  EXPECT_EQ(carol.lobby->get_status(), "fighting");
  EXPECT_FALSE(carol.lobby->current_match_key().empty());
}

TEST_F(SpectateSessionTest, MemberDataAloneMakesNoSpectator) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  const std::int64_t lobby = alice.lobby->LOBBY_ID;
  ASSERT_TRUE(carol.steam->setLobbyMemberData(lobby, "status", "spectating"));
  ASSERT_TRUE(carol.steam->setLobbyMemberData(lobby, "spectating_id", std::to_string(alice.id)));
  exchange();
  alice.lobby->_get_Lobby_Members();
  frame(alice, SPECTATOR_UPDATE_MS);
  exchange();
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
  EXPECT_TRUE(carol.frames.empty());
  // Nor does an accept nobody asked for.
  send(
      alice, carol.id,
      Dictionary{
          {"spectate_accept", alice.id}, {"match_data", MATCH}, {"replay", frames_to(5)}, {"match_key", ""}});
  exchange();
  EXPECT_FALSE(carol.lobby->SPECTATING);
  EXPECT_TRUE(watched_.empty());
}

TEST_F(SpectateSessionTest, AnUnansweredRequestIsResentThenGivenUpWithAMessage) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  // Alice's machine stalls: nothing she is sent is read while carol waits.
  carol.lobby->request_spectate(alice.id);
  for (std::int64_t waited = 0; waited < SPECTATE_REQUEST_TIMEOUT_MS; waited += 500) frame(carol, 500);
  EXPECT_EQ(carol.errors, std::vector<std::string>{std::string(SPECTATE_TIMED_OUT_TEXT)});
  EXPECT_EQ(declined_, 1);
  EXPECT_EQ(carol.lobby->REQUESTING_TO_SPECTATE, 0);
  // When alice reads again she answers every resent request, but the withdrawal that followed them
  // takes carol off her list, and carol ignores the late accepts.
  exchange();
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
  EXPECT_FALSE(carol.lobby->SPECTATING);
  EXPECT_TRUE(watched_.empty());
}

TEST_F(SpectateSessionTest, ACancelCrossingTheAcceptLetsNobodyIn) {
  SetUpMatch();
  Game& alice = *alice_;
  Game& carol = *carol_;
  carol.lobby->request_spectate(alice.id);
  for (int i = 0; i < 8; ++i) frame(alice);  // alice accepts; carol has not read it yet
  ASSERT_EQ(alice.lobby->SPECTATORS, std::vector<std::int64_t>{carol.id});
  carol.lobby->cancel_spectate_request();
  exchange();
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
  EXPECT_FALSE(carol.lobby->SPECTATING);
  EXPECT_TRUE(watched_.empty());
}

}  // namespace
}  // namespace store::testing
