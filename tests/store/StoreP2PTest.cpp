// The stand-in's peer-to-peer packets between client processes: sessions, order, the sender the
// service stamps, the size cap, the test faults and a client that dies.

#include <gtest/gtest.h>

#include <chrono>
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
using engine::Bytes;
using engine::Dictionary;
using engine::Variant;

struct Client {
  std::unique_ptr<Steam> steam;
  std::int64_t id = 0;
  std::vector<std::pair<std::string, Array>> events;

  // Pumps and gives the events of one signal.
  std::vector<Array> pump(const std::string& only) {
    events.clear();
    steam->run_callbacks();
    std::vector<Array> out;
    for (auto& [name, args] : events)
      if (name == only) out.push_back(args);
    return out;
  }
  // Every readable packet as (sender, bytes).
  std::vector<std::pair<std::int64_t, Bytes>> read_all() {
    std::vector<std::pair<std::int64_t, Bytes>> out;
    while (const std::int64_t size = steam->getAvailableP2PPacketSize(0)) {
      const Dictionary record = steam->readP2PPacket(size, 0);
      if (record.empty()) break;
      out.emplace_back(record.get("steam_id_remote").as_int(), record.get("data").as_bytes());
    }
    return out;
  }
  bool send(std::int64_t to, const Bytes& data) {
    return steam->sendP2PPacket(to, data, P2P_SEND_RELIABLE, 0);
  }
};

Bytes bytes(std::uint8_t first, std::size_t size = 3) {
  Bytes b(size, 0);
  b[0] = first;
  return b;
}

std::vector<std::pair<std::int64_t, Bytes>> from(std::int64_t sender,
                                                 std::initializer_list<std::uint8_t> firsts) {
  std::vector<std::pair<std::int64_t, Bytes>> out;
  for (std::uint8_t f : firsts) out.emplace_back(sender, bytes(f));
  return out;
}

class StandInP2P : public testing::StandInStoreTest {
 protected:
  void TearDown() override {
    clients_.clear();
    StandInStoreTest::TearDown();
  }
  Client& client(const std::string& user) {
    auto backend = StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    auto c = std::make_unique<Client>();
    c->steam = std::make_unique<Steam>(backend ? std::move(backend).value() : nullptr);
    Client* raw = c.get();
    for (const char* name :
         {"p2p_session_request", "p2p_session_connect_fail", "lobby_chat_update", "lobby_created"})
      c->steam->signal(name)->connect(
          [raw, name](const Array& a) { raw->events.emplace_back(name, a.duplicate()); });
    c->id = c->steam->getSteamID();
    clients_.push_back(std::move(c));
    return *clients_.back();
  }
  // Bob has accepted Alice's session.
  std::pair<Client*, Client*> connected_pair() {
    Client& alice = client("alice");
    Client& bob = client("bob");
    EXPECT_TRUE(alice.send(bob.id, bytes(0)));
    EXPECT_EQ(bob.pump("p2p_session_request").size(), 1u);
    EXPECT_TRUE(bob.steam->acceptP2PSessionWithUser(alice.id));
    EXPECT_EQ(bob.read_all(), from(alice.id, {0}));
    return {&alice, &bob};
  }

  std::vector<std::unique_ptr<Client>> clients_;
};

TEST_F(StandInP2P, PacketsWaitForTheAcceptAndArriveInOrderStampedWithTheRealSender) {
  Client& alice = client("alice");
  Client& bob = client("bob");
  for (std::uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(alice.send(bob.id, bytes(i)));
  // The request comes with the pump, once, and nothing is readable before the accept.
  EXPECT_EQ(bob.steam->getAvailableP2PPacketSize(0), 0);
  const auto requests = bob.pump("p2p_session_request");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0][0], Variant(alice.id));
  EXPECT_EQ(bob.steam->getAvailableP2PPacketSize(0), 0);
  ASSERT_TRUE(bob.steam->acceptP2PSessionWithUser(alice.id));
  EXPECT_EQ(bob.steam->getAvailableP2PPacketSize(0), 3);
  EXPECT_EQ(bob.read_all(), from(alice.id, {1, 2, 3}));
  // Alice opened the session, so Bob's answer needs no accept on her side.
  ASSERT_TRUE(bob.send(alice.id, bytes(9)));
  EXPECT_EQ(alice.pump("p2p_session_request").size(), 0u);
  EXPECT_EQ(alice.read_all(), from(bob.id, {9}));
}

TEST_F(StandInP2P, SendsAreCappedAndCheckedAndAShortReadKeepsThePacket) {
  auto [alice, bob] = connected_pair();
  struct Case {
    const char* what;
    std::int64_t to;
    std::size_t size;
    std::int64_t type, channel;
    bool sent;
  };
  const Case cases[] = {
      {"one byte", bob->id, 1, P2P_SEND_RELIABLE, 0, true},
      {"the largest reliable packet", bob->id, P2P_MAX_RELIABLE_BYTES, P2P_SEND_RELIABLE, 0, true},
      {"one byte more", bob->id, P2P_MAX_RELIABLE_BYTES + 1, P2P_SEND_RELIABLE, 0, false},
      {"no bytes", bob->id, 0, P2P_SEND_RELIABLE, 0, false},
      {"to itself", alice->id, 4, P2P_SEND_RELIABLE, 0, false},
      {"to no account", 0, 4, P2P_SEND_RELIABLE, 0, false},
      {"an unknown send type", bob->id, 4, 9, 0, false},
      {"a negative channel", bob->id, 4, P2P_SEND_RELIABLE, -1, false},
  };
  for (const Case& c : cases) {
    const Bytes data = c.size == 0 ? Bytes() : bytes(7, c.size);
    EXPECT_EQ(alice->steam->sendP2PPacket(c.to, data, c.type, c.channel), c.sent) << c.what;
  }
  EXPECT_EQ(bob->steam->getAvailableP2PPacketSize(0), 1);
  EXPECT_EQ(bob->steam->readP2PPacket(1, 0).get("data").as_bytes().size(), 1u);
  const std::int64_t big = bob->steam->getAvailableP2PPacketSize(0);
  ASSERT_EQ(big, static_cast<std::int64_t>(P2P_MAX_RELIABLE_BYTES));
  EXPECT_TRUE(bob->steam->readP2PPacket(big - 1, 0).empty());
  EXPECT_EQ(bob->steam->getAvailableP2PPacketSize(0), big);
  EXPECT_EQ(bob->steam->readP2PPacket(big, 0).get("data").as_bytes().size(), P2P_MAX_RELIABLE_BYTES);
  EXPECT_EQ(bob->steam->getAvailableP2PPacketSize(0), 0);
}

TEST_F(StandInP2P, TestFaultsDropDuplicateOrDelayTheNextPacketsAndKeepTheOrder) {
  using Packets = std::vector<std::pair<std::int64_t, Bytes>>;
  struct Case {
    const char* mode;
    // What Bob reads before his next pump, after it, and after the one after.
    Packets (*reads)(std::int64_t alice, int pumps);
  };
  const Case cases[] = {
      {"drop",
       [](std::int64_t a, int pumps) {
         return pumps == 0 ? from(a, {3, 4}) : from(0, {});
       }},
      {"duplicate",
       [](std::int64_t a, int pumps) {
         return pumps == 0 ? from(a, {1, 1, 2, 2, 3, 4}) : from(0, {});
       }},
      // The delayed packets, and those sent after them, come a frame late: not after the next pump but
      // after the one after it.
      {"delay",
       [](std::int64_t a, int pumps) {
         return pumps == 2 ? from(a, {1, 2, 3, 4}) : from(0, {});
       }},
  };
  for (const Case& c : cases) {
    clients_.clear();
    auto [alice, bob] = connected_pair();
    ASSERT_TRUE(alice->steam->_forward("_test_p2p_fault", Array{c.mode, 2}).as_bool()) << c.mode;
    for (std::uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(alice->send(bob->id, bytes(i)));
    ASSERT_TRUE(alice->steam->_forward("_test_p2p_fault", Array{c.mode, 0}).as_bool());
    ASSERT_TRUE(alice->send(bob->id, bytes(4)));
    for (int pumps = 0; pumps <= 2; ++pumps) {
      if (pumps > 0) bob->pump("");
      EXPECT_EQ(bob->read_all(), c.reads(alice->id, pumps)) << c.mode << " after " << pumps << " pump(s)";
    }
  }
}

TEST_F(StandInP2P, ClosingASessionDropsWhatWaitsAndTheNextPacketAsksAgain) {
  auto [alice, bob] = connected_pair();
  ASSERT_TRUE(alice->send(bob->id, bytes(1)));
  ASSERT_TRUE(bob->steam->closeP2PSessionWithUser(alice->id));
  EXPECT_EQ(bob->steam->getAvailableP2PPacketSize(0), 0);
  ASSERT_TRUE(alice->send(bob->id, bytes(2)));
  EXPECT_EQ(bob->pump("p2p_session_request").size(), 1u);
  ASSERT_TRUE(bob->steam->acceptP2PSessionWithUser(alice->id));
  EXPECT_EQ(bob->read_all(), from(alice->id, {2}));
}

TEST_F(StandInP2P, APacketToAnAccountThatIsNotThereFailsItsSessionInThePump) {
  Client& alice = client("alice");
  ASSERT_TRUE(alice.send(987654, bytes(1)));
  EXPECT_EQ(alice.pump("p2p_session_connect_fail"),
            (std::vector<Array>{Array{987654, P2P_SESSION_ERROR_NOT_RUNNING_APP}}));
  // An account whose process has gone: the service lets it go once it sees the connection end.
  const std::int64_t carol = client("carol").id;
  clients_.pop_back();
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(alice.send(carol, bytes(2)));
    for (const Array& fail : alice.pump("p2p_session_connect_fail"))
      if (fail == Array{carol, P2P_SESSION_ERROR_DESTINATION_NOT_LOGGED_IN}) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "no connect failure for a client that has gone";
}

TEST_F(StandInP2P, AKilledClientLeavesItsLobbyAndItsSessionsFail) {
  auto [alice, bob] = connected_pair();
  alice->steam->createLobby(LOBBY_TYPE_PUBLIC, 4);
  const auto created = alice->pump("lobby_created");
  ASSERT_EQ(created.size(), 1u);
  const std::int64_t lobby = created[0][1].as_int();
  bob->steam->joinLobby(lobby);
  bob->pump("");
  alice->pump("");
  ASSERT_TRUE(alice->steam->_forward("_test_kill_client", Array{bob->id}).as_bool());
  // Bob's process finds its link gone: every call falls back from now on.
  std::vector<Array> fails, left;
  for (int i = 0; i < 200 && (fails.empty() || left.empty()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    alice->events.clear();
    alice->steam->run_callbacks();
    for (auto& [name, args] : alice->events) {
      if (name == "p2p_session_connect_fail") fails.push_back(args);
      if (name == "lobby_chat_update") left.push_back(args);
    }
  }
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(fails[0], (Array{bob->id, P2P_SESSION_ERROR_TIMEOUT}));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][3], Variant(CHAT_MEMBER_DISCONNECTED));
  EXPECT_EQ(alice->steam->getNumLobbyMembers(lobby), 1);
  EXPECT_EQ(bob->steam->getSteamID(), 0);
}

TEST_F(StandInP2P, AGoneSendersLastPacketsAreStillReadAndItsSessionFailsAfterThem) {
  // Named pointers, not a structured binding: the lambda below captures bob.
  const auto pair = connected_pair();
  Client* const alice = pair.first;
  Client* const bob = pair.second;
  alice->steam->createLobby(LOBBY_TYPE_PUBLIC, 4);
  const auto created = alice->pump("lobby_created");
  ASSERT_EQ(created.size(), 1u);
  bob->steam->joinLobby(created[0][1].as_int());
  bob->pump("");
  ASSERT_TRUE(alice->send(bob->id, bytes(1)));
  ASSERT_TRUE(alice->send(bob->id, bytes(2)));
  ASSERT_TRUE(bob->steam->_forward("_test_kill_client", Array{alice->id}).as_bool());
  // The lobby's notice of the departure comes after the store let the account go.
  std::vector<Array> fails, left;
  const auto take_events = [&] {
    bob->events.clear();
    bob->steam->run_callbacks();
    for (auto& [name, args] : bob->events) {
      if (name == "p2p_session_connect_fail") fails.push_back(args);
      if (name == "lobby_chat_update") left.push_back(args);
    }
  };
  for (int i = 0; i < 200 && left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    take_events();
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fails.empty()) << "the session failed before its last packets were read";
  EXPECT_EQ(bob->read_all(), from(alice->id, {1, 2}));
  take_events();
  EXPECT_EQ(fails, (std::vector<Array>{Array{alice->id, P2P_SESSION_ERROR_TIMEOUT}}));
  // Nothing of the old session is left behind.
  EXPECT_EQ(bob->steam->getAvailableP2PPacketSize(0), 0);
}

TEST_F(StandInP2P, AnyAccountMaySendAndTheServiceNamesIt) {
  Client& alice = client("alice");
  Client& mallory = client("mallory");
  // No lobby in common, and nothing in the bytes can claim another sender.
  ASSERT_TRUE(mallory.send(alice.id, bytes(static_cast<std::uint8_t>(alice.id & 0xff))));
  ASSERT_EQ(alice.pump("p2p_session_request").size(), 1u);
  ASSERT_TRUE(alice.steam->acceptP2PSessionWithUser(mallory.id));
  const auto got = alice.read_all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, mallory.id);
}

}  // namespace
}  // namespace store
