#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"

namespace store {
namespace {

using engine::Array;

// One process's view: its adapter and the lobby events its pumps raised, in order.
struct Player {
  std::unique_ptr<Steam> steam;
  std::vector<std::pair<std::string, Array>> events;
  std::int64_t id = 0;

  std::vector<Array> pump(const std::string& only) {
    events.clear();
    steam->run_callbacks();
    std::vector<Array> out;
    for (auto& [name, args] : events)
      if (name == only) out.push_back(args);
    return out;
  }
};

class StandInLobby : public testing::StandInStoreTest {
 protected:
  void TearDown() override {
    players_.clear();
    StandInStoreTest::TearDown();
  }
  Player& player(const std::string& user) {
    auto backend = StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    auto p = std::make_unique<Player>();
    p->steam = std::make_unique<Steam>(backend ? std::move(backend).value() : nullptr);
    for (const char* name : {"lobby_created", "lobby_joined", "lobby_match_list", "lobby_chat_update",
                             "lobby_data_update", "lobby_message"}) {
      Player* raw = p.get();
      p->steam->signal(name)->connect(
          [raw, name](const Array& a) { raw->events.emplace_back(name, a.duplicate()); });
    }
    p->id = p->steam->getSteamID();
    players_.push_back(std::move(p));
    return *players_.back();
  }
  // A public lobby owned by `owner`, with its code published; returns its id.
  std::int64_t open_lobby(Player& owner, std::int64_t limit = 4, const std::string& code = "A1B2C3") {
    owner.steam->createLobby(LOBBY_TYPE_PUBLIC, limit);
    const auto created = owner.pump("lobby_created");
    EXPECT_EQ(created.size(), 1u);
    if (created.size() != 1) return 0;
    EXPECT_EQ(created[0][0].as_int(), 1);
    const std::int64_t id = created[0][1].as_int();
    EXPECT_TRUE(owner.steam->setLobbyJoinable(id, true));
    EXPECT_TRUE(owner.steam->setLobbyData(id, "code", code));
    owner.pump("");
    return id;
  }
  std::int64_t join(Player& p, std::int64_t lobby_id) {
    p.steam->joinLobby(lobby_id);
    const auto joined = p.pump("lobby_joined");
    EXPECT_EQ(joined.size(), 1u);
    return joined.empty() ? -1 : joined[0][3].as_int();
  }
  std::vector<std::int64_t> search(Player& p, const std::vector<std::pair<std::string, std::string>>& filters) {
    p.steam->addRequestLobbyListDistanceFilter(LOBBY_DISTANCE_WORLDWIDE);
    p.steam->addRequestLobbyListResultCountFilter(5000);
    for (const auto& [k, v] : filters) p.steam->addRequestLobbyListStringFilter(k, v, LOBBY_COMPARISON_EQUAL);
    p.steam->requestLobbyList();
    const auto lists = p.pump("lobby_match_list");
    EXPECT_EQ(lists.size(), 1u);
    std::vector<std::int64_t> ids;
    if (lists.size() == 1)
      for (const auto& v : lists[0][0].as_array()) ids.push_back(v.as_int());
    return ids;
  }

  std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(StandInLobby, TwoClientsMeetBySearchAndById) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  Player& carol = player("carol");
  const std::int64_t lobby = open_lobby(alice, 2, "C0FFEE");
  open_lobby(carol, 4, "BEEF00");

  // By code: only alice's lobby, and its public face is readable before joining.
  const auto found = search(bob, {{"code", "C0FFEE"}});
  ASSERT_EQ(found, std::vector<std::int64_t>{lobby});
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "code"), "C0FFEE");
  EXPECT_EQ(bob.steam->getNumLobbyMembers(lobby), 1);
  EXPECT_EQ(bob.steam->getLobbyMemberLimit(lobby), 2);
  EXPECT_EQ(bob.steam->getLobbyOwner(lobby), 0);  // members only

  EXPECT_EQ(join(bob, lobby), JOIN_SUCCESS);
  EXPECT_EQ(bob.steam->getLobbyOwner(lobby), alice.id);
  ASSERT_EQ(alice.steam->getNumLobbyMembers(lobby), 2);
  EXPECT_EQ(alice.steam->getLobbyMemberByIndex(lobby, 0), alice.id);
  EXPECT_EQ(alice.steam->getLobbyMemberByIndex(lobby, 1), bob.id);
  EXPECT_EQ(alice.steam->getLobbyMemberByIndex(lobby, 2), 0);
  EXPECT_EQ(alice.steam->getLobbyMemberByIndex(lobby, -1), 0);
  // The owner hears the entry only when pumping.
  const auto entered = alice.pump("lobby_chat_update");
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0][0].as_int(), lobby);
  EXPECT_EQ(entered[0][1].as_int(), bob.id);
  EXPECT_EQ(entered[0][3].as_int(), CHAT_MEMBER_ENTERED);

  // Full now: gone from searches, and a join by id is answered "full".
  EXPECT_TRUE(search(carol, {{"code", "C0FFEE"}}).empty());
  EXPECT_EQ(join(carol, lobby), JOIN_FULL);
  // By id: a lobby that does not exist, and one that is not joinable.
  EXPECT_EQ(join(carol, 42), JOIN_DOES_NOT_EXIST);
  alice.steam->leaveLobby(lobby);
  bob.pump("");
  EXPECT_TRUE(bob.steam->setLobbyJoinable(lobby, false));  // bob owns it now
  EXPECT_EQ(join(carol, lobby), JOIN_NOT_ALLOWED);
  EXPECT_EQ(carol.steam->getLobbyMemberByIndex(lobby, 0), 0);

  // Chat reaches every member with the sender the service knows.
  EXPECT_TRUE(bob.steam->setLobbyJoinable(lobby, true));
  EXPECT_EQ(join(alice, lobby), JOIN_SUCCESS);
  bob.pump("");
  EXPECT_TRUE(alice.steam->sendLobbyChatMsg(lobby, R"({"sender": 1})"));
  EXPECT_FALSE(carol.steam->sendLobbyChatMsg(lobby, "not a member"));
  const auto lines = bob.pump("lobby_message");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][1].as_int(), alice.id);
  EXPECT_EQ(lines[0][2].as_string(), R"({"sender": 1})");
}

TEST_F(StandInLobby, LobbyDataIsTheOwnersAndMemberDataEachMembersOwn) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  Player& eve = player("eve");
  const std::int64_t lobby = open_lobby(alice);
  ASSERT_EQ(join(bob, lobby), JOIN_SUCCESS);
  alice.pump("");

  EXPECT_FALSE(bob.steam->setLobbyData(lobby, "code", "FORGED"));
  EXPECT_FALSE(eve.steam->setLobbyData(lobby, "code", "FORGED"));
  EXPECT_FALSE(bob.steam->setLobbyJoinable(lobby, false));
  EXPECT_FALSE(bob.steam->setLobbyOwner(lobby, bob.id));
  EXPECT_EQ(alice.steam->getLobbyData(lobby, "code"), "A1B2C3");
  EXPECT_TRUE(alice.pump("lobby_data_update").empty());

  EXPECT_TRUE(alice.steam->setLobbyData(lobby, "version", "1.0"));
  const auto update = bob.pump("lobby_data_update");
  ASSERT_EQ(update.size(), 1u);
  EXPECT_EQ(update[0][1].as_int(), lobby);
  EXPECT_EQ(update[0][2].as_int(), lobby);  // the lobby's own data
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "version"), "1.0");
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "unset"), "");
  alice.pump("");

  // A member writes only its own entry; an outsider writes none.
  EXPECT_TRUE(bob.steam->setLobbyMemberData(lobby, "status", "idle"));
  EXPECT_FALSE(eve.steam->setLobbyMemberData(lobby, "status", "fighting"));
  const auto member_update = alice.pump("lobby_data_update");
  ASSERT_EQ(member_update.size(), 1u);
  EXPECT_EQ(member_update[0][2].as_int(), bob.id);
  EXPECT_EQ(alice.steam->getLobbyMemberData(lobby, bob.id, "status"), "idle");
  EXPECT_EQ(alice.steam->getLobbyMemberData(lobby, alice.id, "status"), "");
  EXPECT_EQ(alice.steam->getLobbyMemberData(lobby, eve.id, "status"), "");
  EXPECT_EQ(eve.steam->getLobbyMemberData(lobby, bob.id, "status"), "");  // not a member, not listed
}

TEST_F(StandInLobby, LeavingHandsTheLobbyToTheNextMember) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  Player& carol = player("carol");
  const std::int64_t lobby = open_lobby(alice);
  ASSERT_EQ(join(bob, lobby), JOIN_SUCCESS);
  ASSERT_EQ(join(carol, lobby), JOIN_SUCCESS);
  EXPECT_TRUE(bob.steam->setLobbyMemberData(lobby, "status", "idle"));
  alice.pump("");
  bob.pump("");

  alice.steam->leaveLobby(lobby);
  const auto left = carol.pump("lobby_chat_update");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][1].as_int(), alice.id);
  EXPECT_EQ(left[0][3].as_int(), CHAT_MEMBER_LEFT);
  EXPECT_EQ(carol.steam->getLobbyOwner(lobby), bob.id);
  EXPECT_EQ(carol.steam->getNumLobbyMembers(lobby), 2);
  EXPECT_EQ(alice.steam->getLobbyOwner(lobby), 0);
  EXPECT_FALSE(alice.steam->setLobbyData(lobby, "code", "STALE"));
  EXPECT_TRUE(bob.steam->setLobbyData(lobby, "code", "NEW000"));
  EXPECT_EQ(bob.steam->getLobbyMemberData(lobby, bob.id, "status"), "idle");

  // Handing over, and a dropped process counts as gone.
  EXPECT_TRUE(bob.steam->setLobbyOwner(lobby, carol.id));
  EXPECT_EQ(bob.steam->getLobbyOwner(lobby), carol.id);
  players_.erase(players_.begin() + 2);  // carol's process ends
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    for (const auto& e : bob.pump("lobby_chat_update"))
      gone = gone || e[3].as_int() == CHAT_MEMBER_DISCONNECTED;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(bob.steam->getLobbyOwner(lobby), bob.id);
  // The last member out closes the lobby.
  bob.steam->leaveLobby(lobby);
  EXPECT_EQ(join(alice, lobby), JOIN_DOES_NOT_EXIST);
}

TEST_F(StandInLobby, FiltersApplyToTheNextListRequestOnly) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  const std::int64_t first = open_lobby(alice, 4, "AAAAAA");
  Player& carol = player("carol");
  const std::int64_t second = open_lobby(carol, 4, "BBBBBB");
  Player& dave = player("dave");
  dave.steam->createLobby(LOBBY_TYPE_PRIVATE, 4);
  ASSERT_EQ(dave.pump("lobby_created").size(), 1u);

  EXPECT_EQ(search(bob, {{"code", "BBBBBB"}}), std::vector<std::int64_t>{second});
  // The code filter is spent: the next search sees every public lobby, the private one never.
  bob.steam->requestLobbyList();
  const auto all = bob.pump("lobby_match_list");
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0][0].as_array().size(), 2u);
  EXPECT_EQ(all[0][0].as_array()[0].as_int(), first);
  // So is the count filter.
  bob.steam->addRequestLobbyListResultCountFilter(1);
  bob.steam->requestLobbyList();
  ASSERT_EQ(bob.pump("lobby_match_list")[0][0].as_array().size(), 1u);
  bob.steam->requestLobbyList();
  EXPECT_EQ(bob.pump("lobby_match_list")[0][0].as_array().size(), 2u);
  // Filters are the asker's own.
  alice.steam->addRequestLobbyListStringFilter("code", "none", LOBBY_COMPARISON_EQUAL);
  EXPECT_EQ(search(bob, {}).size(), 2u);
  bob.steam->addRequestLobbyListStringFilter("code", "AAAAAA", LOBBY_COMPARISON_NOT_EQUAL);
  bob.steam->requestLobbyList();
  const auto others = bob.pump("lobby_match_list");
  ASSERT_EQ(others[0][0].as_array().size(), 1u);
  EXPECT_EQ(others[0][0].as_array()[0].as_int(), second);
}

TEST_F(StandInLobby, BadArgumentsAreRefused) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  struct Create {
    std::int64_t type, limit;
  };
  for (const Create c : {Create{-1, 4}, Create{4, 4}, Create{LOBBY_TYPE_PUBLIC, 0},
                         Create{LOBBY_TYPE_PUBLIC, MAX_LOBBY_MEMBERS + 1}}) {
    alice.steam->createLobby(c.type, c.limit);
    const auto created = alice.pump("lobby_created");
    ASSERT_EQ(created.size(), 1u) << c.type << " " << c.limit;
    EXPECT_EQ(created[0][0].as_int(), 2) << c.type << " " << c.limit;
    EXPECT_EQ(created[0][1].as_int(), 0);
  }
  EXPECT_EQ(join(bob, 0), JOIN_DOES_NOT_EXIST);

  const std::int64_t lobby = open_lobby(alice);
  const std::string long_key(256, 'k');
  const std::string long_value(8193, 'v');
  EXPECT_FALSE(alice.steam->setLobbyData(lobby, "", "x"));
  EXPECT_FALSE(alice.steam->setLobbyData(lobby, long_key, "x"));
  EXPECT_FALSE(alice.steam->setLobbyData(lobby, "k", long_value));
  EXPECT_FALSE(alice.steam->setLobbyMemberData(lobby, long_key, "x"));
  EXPECT_FALSE(alice.steam->setLobbyOwner(lobby, bob.id));  // not a member
  EXPECT_FALSE(alice.steam->setLobbyData(lobby + 1, "k", "x"));
  EXPECT_FALSE(alice.steam->sendLobbyChatMsg(lobby, std::string(4097, 'c')));
  EXPECT_FALSE(alice.steam->sendLobbyChatMsg(lobby, ""));
  EXPECT_EQ(alice.steam->getLobbyData(lobby, "k"), "");
  // The key count is bounded, yet a key already there can still change.
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(alice.steam->setLobbyData(lobby, "k" + std::to_string(i), "v"));
  EXPECT_FALSE(alice.steam->setLobbyData(lobby, "one-too-many", "v"));
  EXPECT_TRUE(alice.steam->setLobbyData(lobby, "k0", "w"));

  // Raw calls of the wrong types are refused, not trusted.
  EXPECT_EQ(alice.steam->_forward("getLobbyData", Array{"not an id", "code"}, "fallback").as_string(), "");
  EXPECT_FALSE(alice.steam->_forward("setLobbyJoinable", Array{lobby, "yes"}, true).as_bool());
  // A refused filter is dropped; the search still answers.
  bob.steam->addRequestLobbyListStringFilter("code", "A1B2C3", 7);
  bob.steam->addRequestLobbyListResultCountFilter(0);
  bob.steam->requestLobbyList();
  const auto lists = bob.pump("lobby_match_list");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0][0].as_array().size(), 1u);
}

TEST_F(StandInLobby, AFailedLobbyCallIsStillAnswered) {
  Player& alice = player("alice");
  Player& bob = player("bob");
  const std::int64_t lobby = open_lobby(alice);

  ASSERT_TRUE(bob.steam->_forward("_test_fail_next", Array{"joinLobby"}).as_bool());
  EXPECT_EQ(join(bob, lobby), JOIN_ERROR);
  EXPECT_EQ(alice.steam->getNumLobbyMembers(lobby), 1);
  EXPECT_EQ(join(bob, lobby), JOIN_SUCCESS);

  ASSERT_TRUE(alice.steam->_forward("_test_fail_next", Array{"createLobby"}).as_bool());
  alice.steam->createLobby(LOBBY_TYPE_PUBLIC, 4);
  const auto created = alice.pump("lobby_created");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0][0].as_int(), 2);

  // A failed search answers empty and spends its filters too.
  bob.steam->addRequestLobbyListStringFilter("code", "none", LOBBY_COMPARISON_EQUAL);
  ASSERT_TRUE(bob.steam->_forward("_test_fail_next", Array{"requestLobbyList"}).as_bool());
  bob.steam->requestLobbyList();
  const auto failed = bob.pump("lobby_match_list");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0][0].as_array().empty());
  EXPECT_EQ(search(bob, {}), std::vector<std::int64_t>{lobby});
}

}  // namespace
}  // namespace store
