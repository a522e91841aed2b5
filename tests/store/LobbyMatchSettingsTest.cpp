#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "store/lobby/LobbyMatchSettings.h"

namespace store::testing {
namespace {

const Dictionary RULES{{"stage_width", 1500},
                       {"turn_time", 20},
                       {"global_damage_modifier", "1.5"},
                       {"timer_mode", "chess"},
                       {"di_enabled", false}};
const Dictionary OTHER_RULES{{"stage_width", 2000}, {"game_length", 6000}};

class LobbySettings : public SessionTest {
 protected:
  // alice owns a lobby with RULES published; bob has joined it.
  void SetUp() override {
    SessionTest::SetUp();
    alice_ = &game("alice");
    bob_ = &game("bob");
    lobby_ = open_lobby(*alice_);
    alice_->lobby->update_match_settings(RULES);
    enter(*bob_, lobby_);
    settle();
    mesh_.sent.clear();
  }
  int data_updates_seen_by(Game& g) {
    int n = 0;
    const engine::ConnectionId id =
        g.lobby->lobby_data_update.connect([&n](std::int64_t, std::int64_t, std::int64_t) { ++n; });
    settle();
    g.lobby->lobby_data_update.disconnect(id);
    return n;
  }
  Game* alice_ = nullptr;
  Game* bob_ = nullptr;
  std::int64_t lobby_ = 0;
};

TEST_F(LobbySettings, AJoiningMemberReadsTheOwnersSettingsAtTheEndOfTheFrame) {
  Game& bob = *bob_;
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  ASSERT_FALSE(bob.settings_received.empty());
  for (const Dictionary& s : bob.settings_received) EXPECT_EQ(s, RULES);
  EXPECT_TRUE(bob.lobby->lobby_data_synced);

  // Read from lobby data: no packet goes out, and the signal waits for the end of the frame.
  Game& carol = game("carol");
  carol.lobby->join_lobby(lobby_);
  frame(carol);  // the store's answer is handled in this frame
  ASSERT_EQ(carol.joined, 1);
  ASSERT_EQ(carol.settings_received.size(), 1u);
  EXPECT_EQ(carol.lobby->MATCH_SETTINGS, RULES);
  carol.lobby->request_match_settings();
  EXPECT_EQ(carol.settings_received.size(), 1u);
  frame(carol);
  EXPECT_EQ(carol.settings_received.size(), 2u);
  // Read, then the lobby left within the frame: the settings of a lobby left are not announced.
  carol.lobby->request_match_settings();
  carol.lobby->leave_Lobby();
  frame(carol);
  EXPECT_EQ(carol.settings_received.size(), 2u);
  enter(carol, lobby_);
  settle();
  EXPECT_TRUE(mesh_.sent_with("request_match_settings").empty());
  // The owner pushed them by packet to the newcomer as well, on each of her two entries.
  const auto pushed = mesh_.sent_with("match_settings_updated", alice_->id);
  ASSERT_EQ(pushed.size(), 2u);
  for (const SentPacket& p : pushed) EXPECT_EQ(p.to, carol.id);
}

TEST_F(LobbySettings, UnreadableLobbyDataSendsTheJoinerToTheOwner) {
  ASSERT_TRUE(alice_->steam->setLobbyData(lobby_, "match_settings_json", "[1, 2"));
  Game& carol = game("carol");
  carol.lobby->join_lobby(lobby_);
  settle();
  const auto asked = mesh_.sent_with("request_match_settings", carol.id);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].to, alice_->id);
  EXPECT_EQ(asked[0].packet.get("request_match_settings").as_int(), carol.id);
  EXPECT_EQ(carol.lobby->MATCH_SETTINGS, RULES);
  // The owner's push on entry, and the answer to the request.
  const auto answers = mesh_.sent_with("match_settings_updated", alice_->id);
  ASSERT_EQ(answers.size(), 2u);
  for (const SentPacket& p : answers) EXPECT_EQ(p.to, carol.id);
  EXPECT_TRUE(carol.errors.empty());
  // Answered, so no timeout follows.
  frame(carol, SETTINGS_ANSWER_TIMEOUT_MS);
  EXPECT_TRUE(carol.errors.empty());
}

TEST_F(LobbySettings, AnOwnerWhoNeverAnswersEndsTheWaitWithAMessage) {
  ASSERT_TRUE(alice_->steam->setLobbyData(lobby_, "match_settings_json", ""));
  alice_->lobby->set_packet_layer(nullptr);  // alice neither reads nor sends packets
  Game& carol = game("carol");
  carol.lobby->join_lobby(lobby_);
  settle();
  ASSERT_EQ(carol.joined, 1);
  EXPECT_TRUE(carol.settings_received.empty());
  frame(carol, SETTINGS_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(carol.errors, std::vector<std::string>{std::string(SETTINGS_TIMED_OUT_TEXT)});
  frame(carol, SETTINGS_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(carol.errors.size(), 1u);
}

TEST_F(LobbySettings, TheOwnerSendsOnlyWhatChanged) {
  Game& alice = *alice_;
  // The same settings again (the panel republishes on every data update): nothing written, nothing sent.
  alice.lobby->update_match_settings(RULES);
  EXPECT_EQ(data_updates_seen_by(*bob_), 0);
  EXPECT_TRUE(mesh_.sent_with("match_settings_updated").empty());
  alice.lobby->update_match_settings(OTHER_RULES);
  EXPECT_EQ(data_updates_seen_by(*bob_), 1);
  const auto sent = mesh_.sent_with("match_settings_updated", alice.id);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, 0);
  EXPECT_EQ(bob_->lobby->MATCH_SETTINGS, OTHER_RULES);
  EXPECT_EQ(bob_->settings_received.back(), OTHER_RULES);
  // A member's own publish changes its copy only; nobody takes it.
  bob_->lobby->update_match_settings(RULES);
  settle();
  EXPECT_EQ(alice.lobby->MATCH_SETTINGS, OTHER_RULES);
  EXPECT_EQ(alice.steam->getLobbyData(lobby_, "match_settings_json"),
            engine::to_json_text(Variant(OTHER_RULES)));
}

TEST_F(LobbySettings, ANegotiatingMembersSettingsStayFrozenUntilTheLockIsCleared) {
  Game& bob = *bob_;
  bob.lobby->SETTINGS_LOCKED = true;
  const std::size_t heard = bob.settings_received.size();
  alice_->lobby->update_match_settings(OTHER_RULES);
  settle(5);
  // Announced at once, kept aside.
  ASSERT_EQ(bob.settings_received.size(), heard + 1);
  EXPECT_EQ(bob.settings_received.back(), OTHER_RULES);
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  ASSERT_TRUE(bob.lobby->NEW_MATCH_SETTINGS.has_value());
  bob.lobby->SETTINGS_LOCKED = false;
  frame(bob);
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, OTHER_RULES);
  EXPECT_FALSE(bob.lobby->NEW_MATCH_SETTINGS.has_value());

  // Parked settings do not outlive the lobby.
  bob.lobby->SETTINGS_LOCKED = true;
  alice_->lobby->update_match_settings(RULES);
  settle();
  ASSERT_TRUE(bob.lobby->NEW_MATCH_SETTINGS.has_value());
  bob.lobby->leave_Lobby();
  EXPECT_FALSE(bob.lobby->NEW_MATCH_SETTINGS.has_value());
  EXPECT_TRUE(bob.lobby->MATCH_SETTINGS.empty());
}

TEST_F(LobbySettings, TheLockHoldsForEveryOwnerUntilTheLobbyIsLeft) {
  Game& alice = *alice_;
  Game& bob = *bob_;
  bob.lobby->lock_lobby_settings();  // not the owner: nothing
  settle();
  EXPECT_FALSE(alice.lobby->is_lobby_settings_locked());
  alice.lobby->lock_lobby_settings();
  settle();
  EXPECT_TRUE(bob.lobby->_cached_lock_state);
  EXPECT_TRUE(bob.lobby->is_lobby_settings_locked());

  alice.lobby->update_match_settings(OTHER_RULES);
  EXPECT_EQ(alice.lobby->MATCH_SETTINGS, RULES);
  EXPECT_EQ(data_updates_seen_by(bob), 0);
  EXPECT_TRUE(mesh_.sent.empty());

  // Handed over, the lock stays with the lobby.
  ASSERT_TRUE(alice.steam->setLobbyOwner(lobby_, bob.id));
  settle();
  ASSERT_TRUE(bob.lobby->am_i_lobby_owner());
  bob.lobby->update_match_settings(OTHER_RULES);
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  EXPECT_EQ(bob.steam->getLobbyData(lobby_, "match_settings_json"), engine::to_json_text(Variant(RULES)));

  // A lobby of one's own starts unlocked, and its first publish is written even with the same text.
  alice.lobby->leave_Lobby();
  EXPECT_FALSE(alice.lobby->is_lobby_settings_locked());
  const std::int64_t next = open_lobby(alice);
  ASSERT_NE(next, lobby_);
  EXPECT_FALSE(alice.lobby->is_lobby_settings_locked());
  alice.lobby->update_match_settings(RULES);
  EXPECT_EQ(alice.steam->getLobbyData(next, "match_settings_json"), engine::to_json_text(Variant(RULES)));
}

TEST_F(LobbySettings, NothingIsPublishedBeforeTheLobbyDataArrived) {
  Game& carol = game("carol");
  carol.lobby->join_lobby(lobby_);
  frame(carol);
  ASSERT_EQ(carol.joined, 1);
  ASSERT_FALSE(carol.lobby->lobby_data_synced);
  mesh_.sent.clear();
  carol.lobby->update_match_settings(OTHER_RULES);
  EXPECT_EQ(carol.lobby->MATCH_SETTINGS, RULES);
  EXPECT_TRUE(mesh_.sent.empty());
}

// A hostile member or outsider sends settings or asks for them: nothing changes on bob.
TEST_F(LobbySettings, SettingsFromAnyoneButTheOwnerChangeNothing) {
  Game& bob = *bob_;
  Game& carol = game("carol");
  enter(carol, lobby_);
  Game& dave = game("dave");  // in no lobby
  settle();
  mesh_.sent.clear();
  const std::size_t heard = bob.settings_received.size();
  struct Attack {
    const char* what;
    std::int64_t from;
    Dictionary packet;
  };
  const Attack attacks[] = {
      {"a member's settings", carol.id, Dictionary{{"match_settings_updated", OTHER_RULES}}},
      {"an outsider's settings", dave.id, Dictionary{{"match_settings_updated", OTHER_RULES}}},
      {"the owner's id forged as a field", carol.id,
       Dictionary{{"match_settings_updated", OTHER_RULES}, {"from", alice_->id}}},
      {"a request naming someone else", carol.id, Dictionary{{"request_match_settings", alice_->id}}},
      {"a request from an outsider", dave.id, Dictionary{{"request_match_settings", dave.id}}},
      {"a request that is no id", carol.id, Dictionary{{"request_match_settings", "me"}}},
  };
  for (const Attack& a : attacks) {
    mesh_.deliver(a.from, bob.id, a.packet);
    settle(1);
    EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES) << a.what;
    EXPECT_EQ(bob.settings_received.size(), heard) << a.what;
    EXPECT_TRUE(mesh_.sent_with("match_settings_updated", bob.id).empty()) << a.what;
  }
  // The owner's own packet of the wrong type is ignored too; one with foreign keys keeps the rest.
  mesh_.deliver(alice_->id, bob.id, Dictionary{{"match_settings_updated", Array{Variant(1)}}});
  settle(1);
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  mesh_.deliver(alice_->id, bob.id,
                Dictionary{{"match_settings_updated",
                            Dictionary{{"stage_width", 900}, {"seed", 7}, {"turn_time", "forever"}}}});
  settle(1);
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, (Dictionary{{"stage_width", 900}}));
  // A member's proper request is answered, to that member.
  mesh_.deliver(carol.id, bob.id, Dictionary{{"request_match_settings", carol.id}});
  settle(1);
  const auto answered = mesh_.sent_with("match_settings_updated", bob.id);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].to, carol.id);
}

TEST(LobbyMatchSettingsWhitelist, KeepsKnownKeysWithValuesOfTheirKindInTheirRange) {
  engine::LogCapture log;
  struct Case {
    const char* key;
    Variant value;
    Variant kept;  // nil: dropped
  };
  const Case cases[] = {
      {"stage_width", 1100, 1100},
      {"stage_width", 1100.0, 1100},
      {"stage_width", 1100.5, Variant()},
      {"stage_width", "1100", Variant()},
      {"di_enabled", true, true},
      {"di_enabled", 1, Variant()},
      {"global_damage_modifier", "0.85", "0.85"},
      {"global_damage_modifier", 2, 2},
      {"global_damage_modifier", "1e9", Variant()},
      {"global_damage_modifier", "0.8.5", Variant()},
      {"global_damage_modifier", std::string(40, '1'), Variant()},
      {"global_damage_modifier", 0.85, Variant()},
      {"timer_mode", "increment", "increment"},
      {"timer_mode", "sudden death", Variant()},
      {"charloader_enabled", false, false},
      {"seed", 5, Variant()},
      {"p1_character", "Robot", Variant()},
      // Numbers are held to the panel's ranges.
      {"stage_width", 100, 100},
      {"stage_width", 50000, 50000},
      {"stage_width", 99, Variant()},
      {"stage_width", 50001, Variant()},
      {"game_length", 0, Variant()},
      {"turn_time", -5, Variant()},
      {"p2_starting_health", 0, Variant()},
      {"parry_combo_scaling", "1.01", Variant()},
      {"global_damage_modifier", "-0.5", Variant()},
      {"global_damage_modifier", 6, Variant()},
      {"starting_meter", "9", "9"},
  };
  for (const Case& c : cases) {
    const CheckedLobbySettings checked = check_lobby_match_settings(Dictionary{{c.key, c.value}});
    if (c.kept.is_nil()) {
      EXPECT_TRUE(checked.settings.empty()) << c.key;
      EXPECT_EQ(checked.refused.size(), 1u) << c.key;
    } else {
      ASSERT_TRUE(checked.settings.has(c.key)) << c.key;
      EXPECT_EQ(checked.settings.get(c.key), c.kept) << c.key;
      const Variant& got = checked.settings.get(c.key);
      EXPECT_EQ(got.type(), c.kept.type()) << c.key;
    }
  }
  // Every key the settings panel writes passes.
  EXPECT_EQ(lobby_match_setting_rules().size(), 45u);
}

}  // namespace
}  // namespace store::testing
