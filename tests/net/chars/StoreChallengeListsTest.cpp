// A store challenge carries the challenger's mod lists: the challenged side refuses one whose
// server-side mods differ before it shows anything (both told which), answers the others with its
// character packages, and declines one whose lists cannot be read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MsgPack.h"
#include "net/Network.h"
#include "net/chars/StoreChallengeLists.h"
#include "store/SessionFixture.h"

namespace store::testing {
namespace {

const std::string A(32, 'a'), B(32, 'b');

Dictionary record(const std::vector<std::string>& normal, const std::vector<std::string>& chars,
                  const Dictionary& names) {
  Array n, c;
  for (const std::string& h : normal) n.push_back(h);
  for (const std::string& h : chars) c.push_back(h);
  return Dictionary{{"version", "1.11.1"}, {"normal_mods", n}, {"char_mods", c}, {"hash_to_folder", names}};
}

// Puts two players in one store lobby, each with its own game and a net::Network whose version
// record supplies the mod lists. bind_challenge_lists ties the two together through the lobby's
// hooks, so a challenge carries those lists and the answer reaches the challenger's network.
// Create both players, then call meet, and let settle deliver the packets before checking a
// result.
class StoreChallengeLists : public SessionTest {
 protected:
  struct Player {
    Game* game = nullptr;
    // Held by pointer so that its address stays the same when player returns the struct by value;
    // the hooks are bound to that object.
    std::unique_ptr<net::Network> network = std::make_unique<net::Network>();
    std::vector<std::int64_t> shown;
  };
  Player player(const std::string& name, const Dictionary& version) {
    Player p;
    p.game = &game(name, {}, true, true);
    p.network->version = version;
    net::chars::bind_challenge_lists(p.game->lobby->hooks(), *p.network);
    return p;
  }
  static LobbyMember member(const Game& of) {
    LobbyMember m;
    m.steam_id = of.id;
    return m;
  }
  // alice owns the lobby, bob joins and challenges her.
  void meet(Player& alice, Player& bob) {
    const std::int64_t lobby = open_lobby(*alice.game, 4);
    enter(*bob.game, lobby);
    settle(6);
    // The handler keeps a reference to the caller's alice, so that object must stay in place while
    // the lobby can still emit.
    alice.game->lobby->received_challenge.connect([&alice](std::int64_t id) { alice.shown.push_back(id); });
  }
};

TEST_F(StoreChallengeLists, ServerSideModsThatDifferDeclineTheChallengeAndNameTheMods) {
  // B is server-side and on bob's side alone, which ends the challenge; A is a character package
  // on both. The table of alice has no folder for B, so the name Rules in her message has to come
  // from bob's lists.
  Player alice = player("alice", record({}, {A}, Dictionary{{A, "res://Fighter"}}));
  Player bob = player("bob", record({B}, {A}, Dictionary{{A, "res://Fighter"}, {B, "res://Rules"}}));
  meet(alice, bob);
  bob.game->lobby->challenge_user(member(*alice.game));
  settle(8);
  EXPECT_TRUE(alice.shown.empty());
  EXPECT_EQ(alice.game->lobby->steam_errorMsg, std::string(CHALLENGED_MODS_DIFFER_TEXT) + "Rules");
  EXPECT_EQ(bob.game->lobby->steam_errorMsg, std::string(CHALLENGER_MODS_DIFFER_TEXT) + "Rules");
  EXPECT_EQ(bob.game->lobby->CHALLENGING_STEAM_ID, 0) << "the challenge has ended";
  EXPECT_EQ(alice.game->lobby->get_status(), "idle") << "the challenged side's status stays";
}

TEST_F(StoreChallengeLists, AgreeingModsShowTheChallengeAndTheChallengerLearnsTheCharacterPackages) {
  // A is on alice's side alone, but a differing character package does not decline a challenge. It
  // goes back with her answer and lands in bob's steam_oppChars.
  Player alice = player("alice", record({B}, {A}, Dictionary{{A, "res://Fighter"}, {B, "res://Rules"}}));
  Player bob = player("bob", record({B}, {}, Dictionary{{B, "res://Rules"}}));
  meet(alice, bob);
  bob.game->lobby->challenge_user(member(*alice.game));
  settle(8);
  EXPECT_EQ(alice.shown, std::vector<std::int64_t>{bob.game->id});
  EXPECT_EQ(bob.network->steam_oppChars, std::vector<std::string>{A});
  EXPECT_TRUE(alice.game->lobby->steam_errorMsg.empty() && bob.game->lobby->steam_errorMsg.empty());
}

// Lists a hostile challenger made up: declined without being shown, and nothing else changes.
TEST_F(StoreChallengeLists, AChallengeWithUnreadableListsIsDeclined) {
  Player alice = player("alice", record({}, {A}, Dictionary{}));
  Player bob = player("bob", record({}, {}, Dictionary{}));
  meet(alice, bob);
  // In order: a package that is no hash, text where the server-side list belongs, a folder table
  // whose key is no hash, and an array cut short after two of its four entries.
  const Array cases[] = {
      Array{Variant(bob.game->id), Variant(Array{}), Variant(Array{Variant("not a hash")}), Variant(Dictionary{})},
      Array{Variant(bob.game->id), Variant("normal"), Variant(Array{}), Variant(Dictionary{})},
      Array{Variant(bob.game->id), Variant(Array{}), Variant(Array{}), Variant(Dictionary{{"x", "y"}})},
      Array{Variant(bob.game->id), Variant(Array{})},
  };
  for (const Array& from : cases) {
    // Sent straight through steam, since challenge_user would fill in bob's real lists.
    bob.game->steam->sendP2PPacket(
        alice.game->id,
        engine::encode_msgpack(Variant(Dictionary{{"challenge_from", from}, {"match_settings", Dictionary{}}})),
        P2P_SEND_RELIABLE, 0);
    settle(8);
    EXPECT_TRUE(alice.shown.empty());
    EXPECT_EQ(alice.game->lobby->CHALLENGER_STEAM_ID, 0);
    EXPECT_EQ(alice.game->lobby->get_status(), "idle");
  }
  // The same packet with readable lists is shown.
  bob.game->steam->sendP2PPacket(
      alice.game->id,
      engine::encode_msgpack(Variant(Dictionary{
          {"challenge_from", Array{Variant(bob.game->id), Variant(Array{}), Variant(Array{}), Variant(Dictionary{})}},
          {"match_settings", Dictionary{}}})),
      P2P_SEND_RELIABLE, 0);
  settle(8);
  // One id in all: a malformed challenge shown late would make the list longer.
  EXPECT_EQ(alice.shown, std::vector<std::int64_t>{bob.game->id});
}

}  // namespace
}  // namespace store::testing
