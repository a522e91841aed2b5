#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/StoreWire.h"

namespace store {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

class StandIn : public testing::StandInStoreTest {
 protected:
  std::unique_ptr<Steam> client(const std::string& user) {
    auto backend = StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    return std::make_unique<Steam>(backend ? std::move(backend).value() : nullptr);
  }
  // `receive_buffer` > 0 fixes the socket's receive buffer, which the kernel otherwise grows up to its own
  // maximum (tens of MiB on some machines).
  int raw_socket(int receive_buffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
};

GameContext online_as(std::int64_t side) {
  GameContext ctx;
  ctx.multiplayer_active = [] { return true; };
  ctx.player_id = [side] { return side; };
  return ctx;
}

TEST_F(StandIn, IdentitiesAndPersonas) {
  auto alice = client("alice");
  auto bob = client("bob");
  SteamKestro kestro(*alice);
  kestro.start();
  EXPECT_TRUE(alice->is_native());
  EXPECT_EQ(kestro.LAST_INIT_STATUS, 1);
  EXPECT_EQ(kestro.LAST_INIT_VERBAL, "Steamworks active.");
  EXPECT_EQ(kestro.STEAM_NAME, "alice");
  EXPECT_EQ(kestro.APP_ID, STAND_IN_APP_ID);
  EXPECT_TRUE(kestro.connect_steam());
  const std::int64_t bob_id = bob->getSteamID();
  EXPECT_NE(bob_id, 0);
  EXPECT_NE(bob_id, kestro.STEAM_ID);
  EXPECT_EQ(alice->getFriendPersonaName(bob_id), "bob");
  EXPECT_EQ(alice->getFriendPersonaName(999999), "");

  std::vector<Array> changes;
  alice->signal("persona_state_change")->connect([&changes](const Array& a) { changes.push_back(a); });
  EXPECT_EQ(bob->_forward("_test_set_persona", Array{"robert"}), Variant(true));
  EXPECT_TRUE(changes.empty());  // only in the pump
  alice->run_callbacks();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0][0], Variant(bob_id));
  EXPECT_EQ(alice->getFriendPersonaName(bob_id), "robert");
}

// One live connection per name: a second one is refused (it would speak, and send packets, as that
// player); once the first process is gone, the name is the same account in a later one.
TEST_F(StandIn, ANameSpeaksThroughOneLiveConnectionAtATime) {
  auto bob = client("bob");
  const std::int64_t bob_id = bob->getSteamID();
  ASSERT_NE(bob_id, 0);
  const engine::Expected<std::unique_ptr<StandInBackend>> impostor = StandInBackend::connect(port_, "bob");
  ASSERT_FALSE(impostor);
  EXPECT_NE(impostor.error().find("bob is already connected"), std::string::npos) << impostor.error();
  // A refused hello leaves the connection free to say who it really is.
  const int fd = raw_socket();
  ASSERT_TRUE(send_frame(fd, Dictionary{{"op", "hello"}, {"args", Array{"bob"}}}));
  const engine::Expected<Dictionary> refused = recv_frame(fd, 5000);
  ASSERT_TRUE(refused) << refused.error();
  EXPECT_EQ(refused->get("ok"), Variant(false));
  ASSERT_TRUE(send_frame(fd, Dictionary{{"op", "hello"}, {"args", Array{"mallory"}}}));
  const engine::Expected<Dictionary> taken = recv_frame(fd, 5000);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(taken->get("ok"), Variant(true));
  EXPECT_NE(taken->get("result").as_dictionary().get("steam_id"), Variant(bob_id));
  ::close(fd);

  bob.reset();
  std::unique_ptr<StandInBackend> later;
  for (int i = 0; i < 200 && !later; ++i) {
    if (auto again = StandInBackend::connect(port_, "bob"))
      later = std::move(again).value();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(later);
  EXPECT_EQ(Steam(std::move(later)).getSteamID(), bob_id);
}

// A connection that pipelines requests and never reads its answers is dropped once they pile up, and
// everyone else is served all the while (a blocking write to it would freeze them all).
TEST_F(StandIn, AClientThatNeverReadsIsDroppedWhileTheOthersAreServed) {
  // A fixed receive buffer keeps what the kernel holds for it small beside the bound checked below.
  const int mallory = raw_socket(256 << 10);
  const auto request = [](const std::string& op, Array args) {
    return Dictionary{{"op", op}, {"args", std::move(args)}};
  };
  ASSERT_TRUE(send_frame(mallory, request("hello", Array{"mallory"})));
  ASSERT_TRUE(recv_frame(mallory, 5000));
  // Large answers: the record of 256 overlay calls of 2 KB each.
  const std::string url(2000, 'u');
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(send_frame(mallory, request("activateGameOverlayToWebPage", Array{url, 0})));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(recv_frame(mallory, 5000));
  // Then ask for it again and again without reading (about 50 MB of answers), in one write: small
  // requests sent one by one can trickle in (each waits for the last one's acknowledgement on a busy
  // machine), so that the service would meet most of them only once this test reads below.
  engine::Bytes asks;
  for (int i = 0; i < 100; ++i) {
    const engine::Bytes frame = encode_frame(request("_test_overlay_calls", Array{}));
    asks.insert(asks.end(), frame.begin(), frame.end());
  }
  for (std::size_t sent = 0; sent < asks.size();) {
    const ssize_t n = ::send(mallory, asks.data() + sent, asks.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(n, 0) << std::strerror(errno);
    sent += static_cast<std::size_t>(n);
  }

  const int alice = raw_socket();
  ASSERT_TRUE(send_frame(alice, request("hello", Array{"alice"})));
  const engine::Expected<Dictionary> hello = recv_frame(alice, 5000);
  ASSERT_TRUE(hello) << hello.error();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(send_frame(alice, request("getPersonaName", Array{})));
    const engine::Expected<Dictionary> name = recv_frame(alice, 5000);
    ASSERT_TRUE(name) << "answer " << i << ": " << name.error();
    EXPECT_EQ(name->get("result"), Variant("alice"));
  }
  // The non-reader's connection ends: what it holds is at most the backlog and the socket's buffers.
  std::size_t held = 0;
  std::uint8_t buffer[65536];
  const timeval wait{10, 0};
  ::setsockopt(mallory, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  for (;;) {
    const ssize_t n = ::recv(mallory, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
  }
  EXPECT_LT(held, std::size_t{20} << 20);
  ::close(mallory);
  ::close(alice);
}

TEST_F(StandIn, StatsRefuseWritesBeforeLoadingThenKeepTotals) {
  {
    auto steam = client("carol");
    // Straight to the service: refused until asked for and pumped.
    EXPECT_FALSE(steam->setStatInt("num_wins", 5));
    EXPECT_FALSE(steam->storeStats());
    EXPECT_FALSE(steam->setAchievement("ACH_WIN_ONCE"));
    EXPECT_EQ(steam->getAchievement("ACH_WIN_ONCE"), (Dictionary{{"ret", false}, {"achieved", false}}));
    SteamKestro kestro(*steam, online_as(1));
    kestro.start();
    for (int i = 0; i < 9; ++i) kestro.record_winner(1);  // waits for the stats
    kestro.record_winner(2);
    EXPECT_FALSE(kestro.stats_loaded());
    kestro.process_frame();
    ASSERT_TRUE(kestro.stats_loaded());
    EXPECT_EQ(steam->getStatInt("num_wins"), 9);
    EXPECT_EQ(steam->getStatInt("num_losses"), 1);
    EXPECT_EQ(steam->getStatInt("num_matches"), 10);
    EXPECT_EQ(steam->getAchievement("ACH_WIN_ONCE").get("achieved"), Variant(true));
    EXPECT_EQ(steam->getAchievement("ACH_WIN_10_TIMES").get("achieved"), Variant(false));
  }
  // A later run adds to the stored totals instead of overwriting them.
  auto steam = client("carol");
  SteamKestro kestro(*steam, online_as(1));
  kestro.start();
  kestro.record_winner(1);  // before the stats arrive
  kestro.process_frame();
  kestro.record_winner(0);  // after
  EXPECT_EQ(steam->getStatInt("num_wins"), 10);
  EXPECT_EQ(steam->getStatInt("num_draws"), 1);
  EXPECT_EQ(steam->getStatInt("num_matches"), 12);
  EXPECT_EQ(steam->getAchievement("ACH_WIN_10_TIMES").get("achieved"), Variant(true));
  EXPECT_EQ(steam->getAchievement("ACH_DRAW_GAME").get("achieved"), Variant(true));
}

TEST_F(StandIn, GatedResultsChangeNoStat) {
  auto steam = client("dave");
  GameContext ctx = online_as(1);
  bool spectating = true;
  ctx.spectating = [&spectating] { return spectating; };
  SteamKestro kestro(*steam, ctx);
  kestro.start();
  kestro.process_frame();
  kestro.record_winner(1);
  kestro.unlock_achievement("ACH_CHESS");
  EXPECT_EQ(steam->getStatInt("num_matches"), 0);
  EXPECT_EQ(steam->getAchievement("ACH_CHESS").get("achieved"), Variant(false));
}

TEST_F(StandIn, OverlayCallsAreRecordedOnly) {
  auto steam = client("erin");
  steam->activateGameOverlayToWebPage("https://example.invalid/page");
  steam->activateGameOverlayToUser("steamid", 1234);
  EXPECT_EQ(steam->_forward("_test_overlay_calls", Array{}),
            Variant(Array{Array{"activateGameOverlayToWebPage", "https://example.invalid/page", 0},
                          Array{"activateGameOverlayToUser", "steamid", 1234}}));
}

TEST_F(StandIn, AFailedNextCall) {
  auto steam = client("frank");
  ASSERT_EQ(steam->_forward("_test_fail_next", Array{""}), Variant(true));
  EXPECT_EQ(steam->getPersonaName(), "");  // the store's failure, not the offline fallback
  EXPECT_EQ(steam->getPersonaName(), "frank");

  {
    // A failed start-up is not kept: the retry asks again.
    auto other = client("frank2");
    SteamKestro kestro(*other);
    ASSERT_EQ(other->_forward("_test_fail_next", Array{"steamInit"}), Variant(true));
    kestro.start();
    EXPECT_EQ(kestro.LAST_INIT_STATUS, 0);
    EXPECT_EQ(kestro.LAST_INIT_VERBAL, "Steamworks failed to initialize.");
    EXPECT_TRUE(kestro.connect_steam());
  }
  SteamKestro kestro(*steam, online_as(1));
  ASSERT_EQ(steam->_forward("_test_fail_next", Array{"requestCurrentStats"}), Variant(true));
  kestro.start();

  // The failed stats request leaves the stats unloaded and the writes waiting; a retry loads them.
  kestro.record_winner(1);
  kestro.process_frame();
  EXPECT_FALSE(kestro.stats_loaded());
  EXPECT_EQ(steam->getStatInt("num_wins"), 0);
  steam->requestCurrentStats();
  kestro.process_frame();
  ASSERT_TRUE(kestro.stats_loaded());
  EXPECT_EQ(steam->getStatInt("num_wins"), 1);
  EXPECT_EQ(steam->getStatInt("num_matches"), 1);
}

TEST_F(StandIn, BadFramesAreRefusedAndTheServiceGoesOn) {
  const std::vector<std::pair<const char*, engine::Bytes>> cases = {
      {"oversized length", {0x7f, 0xff, 0xff, 0xff}},
      {"not msgpack", {0, 0, 0, 2, 0xc1, 0xc1}},
      {"not a dictionary", {0, 0, 0, 1, 0x01}},
  };
  for (const auto& [name, bytes] : cases) {
    const int fd = raw_socket();
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    engine::Expected<Dictionary> reply = recv_frame(fd, 2000);
    ASSERT_TRUE(reply) << name << ": " << reply.error();
    EXPECT_EQ(reply.value().get("ok"), Variant(false)) << name;
    // Then the service hangs up on that stream.
    EXPECT_FALSE(recv_frame(fd, 2000)) << name;
    ::close(fd);
  }
  // Requests that decode but are wrong are answered, and the stream stays.
  const int fd = raw_socket();
  for (const Dictionary& request :
       {Dictionary{{"op", 5}}, Dictionary{{"op", "getSteamID"}, {"args", Array{}}},
        Dictionary{{"op", "hello"}, {"args", Array{""}}}}) {
    ASSERT_TRUE(send_frame(fd, request));
    engine::Expected<Dictionary> reply = recv_frame(fd, 2000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.value().get("ok"), Variant(false));
  }
  ::close(fd);
  EXPECT_EQ(client("grace")->getPersonaName(), "grace");
}

TEST_F(StandIn, UnknownMethodsAndWrongArgumentsFallBack) {
  auto steam = client("heidi");
  EXPECT_EQ(steam->getLobbyData(1, "k"), "");                                  // not served yet: the fallback
  EXPECT_EQ(steam->_forward("getStatInt", Array{"a", "b", "c"}), Variant(0));  // trimmed to one
  EXPECT_EQ(steam->_forward("getFriendPersonaName", Array{}), Variant(""));    // padded with 0
}

TEST(StoreAddress, OnlyLoopbackIsAccepted) {
  EXPECT_EQ(parse_store_address("127.0.0.1:4000").value(), 4000);
  EXPECT_EQ(parse_store_address("localhost:1").value(), 1);
  for (const char* bad : {"10.0.0.1:4000", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000",
                          "127.0.0.1:12x", ":4000"})
    EXPECT_FALSE(parse_store_address(bad)) << bad;
}

TEST(StoreAddress, NoServiceIsAClearError) {
  int port = 0;
  {
    StoreService probe;  // a port that was free a moment ago and is closed now
    port = probe.listen(0).value();
  }
  auto backend = StandInBackend::connect(port, "x");
  ASSERT_FALSE(backend);
  EXPECT_NE(backend.error().find("cannot reach the store service"), std::string::npos);
}

}  // namespace
}  // namespace store

namespace store {
namespace {

// A service that answers the first request with the given bytes.
engine::Expected<std::unique_ptr<StandInBackend>> connect_to_liar(const engine::Bytes& answer) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread liar([listener, answer] {
    const int fd = ::accept(listener, nullptr, nullptr);
    (void)recv_frame(fd, 2000);
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(fd);
  });
  auto backend = StandInBackend::connect(ntohs(addr.sin_port), "x");
  liar.join();
  ::close(listener);
  return backend;
}

TEST(StandInClient, ABadAnswerIsAClearErrorNotACrash) {
  const std::vector<std::pair<const char*, engine::Bytes>> cases = {
      {"oversized length", {0x7f, 0xff, 0xff, 0xff}},
      {"truncated", {0, 0, 0, 9, 0x80}},
      {"not a dictionary", {0, 0, 0, 1, 0x01}},
      {"no method table", encode_frame(Dictionary{{"ok", true}, {"result", 5}})},
  };
  for (const auto& [name, bytes] : cases) {
    auto backend = connect_to_liar(bytes);
    EXPECT_FALSE(backend) << name;
  }
}

}  // namespace
}  // namespace store
