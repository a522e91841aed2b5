// The lobby service with its own packet layer on the stand-in store: what members send each other by
// peer-to-peer packets reaches the lobby's handlings only from the member each key is heard from.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/MsgPack.h"
#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/LobbyPackets.h"
#include "store/lobby/SteamLobby.h"

namespace store {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// The two differ in stage_width, and only RULES has turn_time, so a receiver that compares equal
// to OTHER_RULES has replaced its settings, not merged the new ones into the old.
const Dictionary RULES{{"stage_width", 1500}, {"turn_time", 20}};
const Dictionary OTHER_RULES{{"stage_width", 900}};

struct Process {
  std::unique_ptr<Steam> steam;
  std::unique_ptr<SteamKestro> kestro;
  std::unique_ptr<SteamLobby> lobby;
  std::vector<Dictionary> settings_received;
  std::int64_t id = 0;
  // Kestro's frame comes first because it pumps the store's events, so the lobby's frame already
  // works on what has just arrived.
  void frame() {
    kestro->process_frame();
    lobby->process_frame(16);
  }
  // Goes straight to the adapter, past the lobby's own sending, so a process can send a key that
  // is not its to send, or send while it is in no lobby.
  void send(std::int64_t to, const Dictionary& packet) {
    steam->sendP2PPacket(to, engine::encode_msgpack(Variant(packet)), P2P_SEND_RELIABLE, 0);
  }
};

class LobbyWithPackets : public testing::StandInStoreTest {
 protected:
  // Left to themselves, processes_ would live until the fixture is destroyed, which is after
  // TearDown, and the clients would still be there when the service stops.
  void TearDown() override {
    processes_.clear();
    StandInStoreTest::TearDown();
  }
  Process& process(const std::string& user) {
    auto backend = StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    auto p = std::make_unique<Process>();
    p->steam = std::make_unique<Steam>(std::move(backend).value());
    p->kestro = std::make_unique<SteamKestro>(*p->steam);
    p->kestro->start();
    p->lobby = std::make_unique<SteamLobby>(*p->steam, *p->kestro);
    // Each Process stays at its heap address when the vector grows and moves its pointers, so this
    // pointer and the returned reference survive later calls of process().
    Process* raw = p.get();
    p->lobby->received_match_settings.connect(
        [raw](const Dictionary& s) { raw->settings_received.push_back(s); });
    p->lobby->start();
    p->id = p->kestro->STEAM_ID;
    processes_.push_back(std::move(p));
    return *processes_.back();
  }
  // Each round gives every process one frame in order of creation, so what a later one sends is
  // seen by an earlier one only in the next round.
  void settle(int frames = 4) {
    for (int i = 0; i < frames; ++i)
      for (auto& p : processes_) p->frame();
  }

  std::vector<std::unique_ptr<Process>> processes_;
};

TEST_F(LobbyWithPackets, SettingsByPacketAreTakenFromTheOwnerAloneWithTheRealSenderRecorded) {
  Process& alice = process("alice");
  Process& bob = process("bob");
  Process& carol = process("carol");
  Process& dave = process("dave");  // in no lobby
  alice.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  settle();
  const std::int64_t lobby = alice.lobby->LOBBY_ID;
  ASSERT_NE(lobby, 0);
  alice.lobby->update_match_settings(RULES);
  bob.lobby->join_lobby(lobby);
  carol.lobby->join_lobby(lobby);
  settle();
  ASSERT_EQ(bob.lobby->LOBBY_ID, lobby);
  ASSERT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  // Joining may already have announced settings, so the checks below count from here.
  const std::size_t heard = bob.settings_received.size();

  carol.send(bob.id, Dictionary{{"match_settings_updated", OTHER_RULES}});
  dave.send(bob.id, Dictionary{{"match_settings_updated", OTHER_RULES}});
  settle();
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, RULES);
  EXPECT_EQ(bob.settings_received.size(), heard);
  // Both packets have been read by now. The sender is recorded for carol, a member, although her
  // settings are refused; dave's packet came after hers and left no trace, so it is dropped before
  // the sender is noted.
  EXPECT_EQ(bob.lobby->p2p_packet_sender, carol.id);

  alice.send(bob.id, Dictionary{{"match_settings_updated", OTHER_RULES}});
  settle();
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, OTHER_RULES);
  ASSERT_EQ(bob.settings_received.size(), heard + 1);
  EXPECT_EQ(bob.lobby->p2p_packet_sender, alice.id);
}

TEST_F(LobbyWithPackets, AMembersLastPacketIsHeardWhenItsProcessEndsBeforeTheReceiverReadsIt) {
  Process& alice = process("alice");
  Process& bob = process("bob");
  alice.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  settle();
  const std::int64_t lobby = alice.lobby->LOBBY_ID;
  ASSERT_NE(lobby, 0);
  bob.lobby->join_lobby(lobby);
  settle();
  ASSERT_EQ(bob.lobby->LOBBY_ID, lobby);
  const std::size_t heard = bob.settings_received.size();

  // The owner's last word, then its process is gone before bob's next frame reads anything.
  alice.send(bob.id, Dictionary{{"match_settings_updated", OTHER_RULES}});
  ASSERT_TRUE(bob.steam->_forward("_test_kill_client", Array{alice.id}).as_bool());
  // Waits up to 400 * 5 ms = 2 s for the store to drop alice, without running a frame of bob's, so
  // her packet is still unread when she is gone.
  for (int i = 0; i < 400 && bob.steam->getNumLobbyMembers(lobby) != 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(bob.steam->getNumLobbyMembers(lobby), 1);
  // This single frame has to do both: take the settings from alice, whom the store no longer
  // counts as a member, and end with her off bob's member list.
  bob.frame();
  EXPECT_EQ(bob.lobby->MATCH_SETTINGS, OTHER_RULES);
  ASSERT_EQ(bob.settings_received.size(), heard + 1);
  EXPECT_FALSE(bob.lobby->is_lobby_member(alice.id));
}

}  // namespace
}  // namespace store
