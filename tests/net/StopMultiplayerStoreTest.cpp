// Stopping the session of a store lobby: the lobby is left only when asked, a watch or a pending
// spectate request ends either way, and the store session lasts as long as the lobby.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/Network.h"
#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"

namespace net {
namespace {

struct StoreProcess {
  std::unique_ptr<store::Steam> steam;
  std::unique_ptr<store::SteamKestro> kestro;
  std::unique_ptr<store::SteamLobby> lobby;
  void frame() {
    kestro->process_frame();
    lobby->process_frame(16);
  }
};

class StopMultiplayerInAStoreLobby : public store::testing::StandInStoreTest {
 protected:
  void TearDown() override {
    alice_.reset();
    bob_.reset();
    StandInStoreTest::TearDown();
  }
  std::unique_ptr<StoreProcess> process(const std::string& user) {
    auto backend = store::StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    auto p = std::make_unique<StoreProcess>();
    p->steam = std::make_unique<store::Steam>(std::move(backend).value());
    p->kestro = std::make_unique<store::SteamKestro>(*p->steam);
    p->kestro->start();
    p->lobby = std::make_unique<store::SteamLobby>(*p->steam, *p->kestro);
    p->lobby->start();
    return p;
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      alice_->frame();
      bob_->frame();
    }
  }

  std::unique_ptr<StoreProcess> alice_, bob_;
};

TEST_F(StopMultiplayerInAStoreLobby, TheLobbyIsLeftOnlyWhenAskedAndTheSessionLastsWithIt) {
  alice_ = process("alice");
  bob_ = process("bob");
  alice_->lobby->create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
  settle();
  const std::int64_t lobby = alice_->lobby->LOBBY_ID;
  ASSERT_NE(lobby, 0);
  bob_->lobby->join_lobby(lobby);
  settle();
  ASSERT_EQ(bob_->lobby->LOBBY_ID, lobby);

  Network network;
  network.steam_lobby = bob_->lobby.get();
  network.steam = true;
  int stopped = 0;
  network.multiplayer_stopped.connect([&] { ++stopped; });

  // Kept in the lobby: the session stays up, and a pending spectate request is withdrawn.
  network.multiplayer_active = true;
  bob_->lobby->REQUESTING_TO_SPECTATE = alice_->steam->getSteamID();
  network.stop_multiplayer();
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(network.multiplayer_active);
  EXPECT_TRUE(network.steam);
  EXPECT_EQ(bob_->lobby->LOBBY_ID, lobby);
  EXPECT_EQ(bob_->lobby->REQUESTING_TO_SPECTATE, 0);

  // A watch ends the same way.
  bob_->lobby->SPECTATING = true;
  bob_->lobby->SPECTATING_ID = alice_->steam->getSteamID();
  network.stop_multiplayer();
  EXPECT_FALSE(bob_->lobby->SPECTATING);
  EXPECT_EQ(bob_->lobby->SPECTATING_ID, 0);
  EXPECT_EQ(bob_->lobby->LOBBY_ID, lobby);

  // Asked to leave: out of the lobby, the store link and the session, and the others see it.
  network.stop_multiplayer(true);
  EXPECT_EQ(stopped, 3);
  EXPECT_FALSE(network.multiplayer_active);
  EXPECT_FALSE(network.steam);
  EXPECT_EQ(bob_->lobby->LOBBY_ID, 0);
  settle();
  EXPECT_EQ(alice_->steam->getNumLobbyMembers(lobby), 1);

  // Outside a lobby a stop is a plain stop.
  network.multiplayer_active = true;
  network.steam = true;
  network.stop_multiplayer();
  EXPECT_FALSE(network.multiplayer_active);
}

TEST(StopMultiplayerWithoutAStoreLobby, EndsTheSession) {
  Network network;
  network.multiplayer_active = true;
  network.stop_multiplayer(true);
  EXPECT_FALSE(network.multiplayer_active);
  EXPECT_FALSE(network.steam);
}

}  // namespace
}  // namespace net
