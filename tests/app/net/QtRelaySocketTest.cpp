// The game's relay socket against a real relay server: two relay links on Qt sockets meet in a room
// and pass a packet; bad or unreachable addresses end the socket.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

#include "app/net/QtRelaySocket.h"
#include "net/Message.h"
#include "net/relay/RelayLink.h"
#include "relay/RelayServer.h"

namespace {

// The relay server runs on a thread of its own while the test's thread turns Qt's events, so
// neither side blocks the other. Each test gets a new server.
class QtRelaySocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    relay::RelayConfig config;
    config.address = "127.0.0.1";
    // Port 0 lets the system pick a free port. The number is known only once listen() has
    // succeeded, so the url is built after it.
    config.port = 0;
    server = std::make_unique<relay::RelayServer>(config);
    ASSERT_TRUE(server->listen());
    url = QString("ws://127.0.0.1:%1").arg(server->port());
    thread = std::thread([this] { server->run(); });
  }
  void TearDown() override {
    // The order matters: run() holds the thread until it is stopped, so joining first would wait
    // for ever.
    server->stop();
    thread.join();
  }
  // Runs Qt's events and polls until done() or five seconds pass.
  bool pump_until(const std::function<void()>& poll, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      poll();
      if (done()) return true;
    }
    return false;
  }

  std::unique_ptr<relay::RelayServer> server;
  std::thread thread;
  QString url;
};

TEST_F(QtRelaySocketTest, TwoLinksMeetInARoomAndPassPackets) {
  auto host =
      net::RelayLink::host(std::make_unique<app::QtRelaySocket>(url), net::RelayLink::RoomRequest("Hana"));
  std::string code;
  host->room_code_received = [&](const std::string& c) { code = c; };
  std::int64_t guest_id = 0;
  host->handlers.peer_connected = [&](std::int64_t id) { guest_id = id; };
  // The guest cannot be made before this, as join() takes the room code the host receives here.
  ASSERT_TRUE(pump_until([&] { host->poll(); }, [&] { return !code.empty(); }));

  auto guest = net::RelayLink::join(std::make_unique<app::QtRelaySocket>(url), "Gil", code);
  bool guest_in = false;
  guest->handlers.connected_ok = [&] { guest_in = true; };
  engine::Bytes got;
  std::int64_t sender = 0;
  guest->handlers.packet = [&](std::int64_t from, std::span<const std::uint8_t> p) {
    sender = from;
    // The span is only a view, so the bytes are copied out to be read after the handler has
    // returned.
    got.assign(p.begin(), p.end());
  };
  auto both = [&] {
    host->poll();
    guest->poll();
  };
  // Each side learns of the meeting through its own handler, in no set order, so both are awaited
  // before the host sends. A guest_id of 0 means not yet.
  ASSERT_TRUE(pump_until(both, [&] { return guest_in && guest_id != 0; }));
  EXPECT_EQ(guest_id, guest->relay_id());

  const engine::Bytes packet = net::encode_call("opponent_tick", {});
  host->send(packet);
  ASSERT_TRUE(pump_until(both, [&] { return !got.empty(); }));
  EXPECT_EQ(got, packet);
  EXPECT_EQ(sender, net::HOST_ID);
}

TEST_F(QtRelaySocketTest, BadAndUnreachableAddressesEndTheSocket) {
  // Text that is no address, a scheme other than ws, and a well-formed address on a port where no
  // listener is expected.
  for (const QString& bad :
       {QString("not a url"), QString("http://127.0.0.1:1/"), QString("ws://127.0.0.1:1/")}) {
    SCOPED_TRACE(bad.toStdString());
    app::QtRelaySocket socket(bad, std::chrono::milliseconds(2000));
    bool closed = false, opened = false;
    socket.events.closed = [&] { closed = true; };
    socket.events.opened = [&] { opened = true; };
    EXPECT_TRUE(pump_until([&] { socket.poll(); }, [&] { return closed; }));
    EXPECT_FALSE(opened);
  }
}

}  // namespace
