// LAN rooms on this machine only: nodes bind system-chosen ports on the loopback, probes and
// announcements go to the test's own ports, and the broadcast is off.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "engine/Json.h"
#include "engine/Log.h"
#include "net/lan/LanDiscovery.h"
#include "net/lan/LanSession.h"

namespace net {
namespace {

// Sockets want an application object on the main thread.
class QtEnvironment : public ::testing::Environment {
 public:
  // Qt holds argc by reference and keeps using argv after the constructor returns, so these are
  // static. As plain locals they would be gone as soon as SetUp returned, while the application
  // object was still alive.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "net_lan_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  // Googletest calls this before RUN_ALL_TESTS returns, so the application goes away while main is
  // still running and not during the destruction of statics.
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};
// The pointer exists so that the registration runs during static initialization, before main
// starts the tests. Googletest takes ownership of the environment, so nothing here deletes it.
const auto* const qt_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A node that stays on this machine: its own port, no broadcast, no local networks to scan.
std::unique_ptr<LanDiscovery> local_node() {
  // With port 0 the system picks a free port when a socket is bound. The real numbers are
  // therefore known only after a start call, through advertise_port() and browse_port().
  auto node = std::make_unique<LanDiscovery>(0);
  node->limited_broadcast = false;
  // Replacing the address hook also makes the result independent of the network adapters of the
  // machine that runs the tests.
  node->addresses = [] { return std::vector<std::string>{}; };
  return node;
}

// Runs the nodes' frames until done holds (loopback delivery is quick; the cap only ends a failure).
bool pump(const std::vector<LanDiscovery*>& nodes, const std::function<bool()>& done, int limit = 400) {
  // 400 rounds with a 5 ms sleep give a failing wait at least two seconds. The condition is
  // checked after the nodes have run, so they get one frame even if it already holds.
  for (int i = 0; i < limit; ++i) {
    for (LanDiscovery* node : nodes) node->process();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A few frames for whatever is still on its way.
void settle(const std::vector<LanDiscovery*>& nodes) {
  // The condition is never true, so all 20 rounds run, about 100 ms. Tests call this before
  // checking that something did not happen, because pump alone returns as soon as its condition
  // holds and would miss a late datagram.
  pump(nodes, [] { return false; }, 20);
}

// A raw socket on a loopback address, for datagrams a node did not make.
struct RawSocket {
  explicit RawSocket(const char* address = "127.0.0.1") {
    // EXPECT rather than ASSERT, because googletest's ASSERT macros return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(socket.bind(QHostAddress(address), 0));
  }
  void send(const std::string& text, std::uint16_t port) {
    socket.writeDatagram(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                         QHostAddress("127.0.0.1"), port);
  }
  // Empties the queue and counts the datagrams equal to text; others are read and dropped. A
  // second call therefore counts just what arrived since the first.
  int datagrams_waiting_as(const std::string& text) {
    int count = 0;
    while (socket.hasPendingDatagrams()) count += socket.receiveDatagram().data() == QByteArray(text.c_str());
    return count;
  }
  QUdpSocket socket;
};

// The fields are raw JSON text with their quotes already in place, so a test can also write values
// of the wrong kind. For example "id":"p0","port":0 becomes
// {"magic":"KESTRO_LAN_ROOM:1","id":"p0","port":0}; with no fields the comma is left out too.
std::string room_json(const std::string& fields) {
  return std::string("{\"magic\":\"KESTRO_LAN_ROOM:1\"") + (fields.empty() ? "" : ",") + fields + "}";
}

TEST(LanAddresses, TargetsAndTheShownAddressFollowTheLocalNetworks) {
  const std::vector<std::string> all = {"127.0.0.1", "169.254.3.4",  "10.0.0.7",
                                        "fe80::1",   "192.168.1.20", "10.0.0.7",
                                        "1.2.3",     "300.1.1.1",    "192.168.56.1"};
  EXPECT_EQ(LanDiscovery::local_addresses(all),
            (std::vector<std::string>{"10.0.0.7", "192.168.1.20", "192.168.56.1"}));
  EXPECT_EQ(LanDiscovery::probe_targets(LanDiscovery::local_addresses(all)),
            (std::vector<std::string>{"255.255.255.255", "127.0.0.1", "10.0.0.255", "192.168.1.255",
                                      "192.168.56.255"}));
  // The virtual adapter is not scanned; a network is listed once, each address skipping only itself.
  const std::vector<std::string> scan =
      LanDiscovery::unicast_targets({"10.0.0.7", "10.0.0.9", "192.168.56.1"});
  ASSERT_EQ(scan.size(), 254u);
  EXPECT_EQ(scan.front(), "10.0.0.1");
  EXPECT_EQ(std::count(scan.begin(), scan.end(), "10.0.0.9"), 1);
  EXPECT_EQ(scan.back(), "10.0.0.7");
  // A single local address leaves itself out of the 254 hosts and no second pass adds it back.
  EXPECT_EQ(LanDiscovery::unicast_targets({"10.0.0.7"}).size(), 253u);

  struct Case {
    std::vector<std::string> addresses;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {{"10.1.2.3", "192.168.1.5"}, "192.168.1.5"},
      {{"192.168.56.1"}, "192.168.56.1"},
      {{"127.0.0.1", "169.254.0.9"}, "127.0.0.1"},
      {{}, "127.0.0.1"},
      {{"8.8.1.1", "172.20.0.1", "172.17.0.1"}, "172.20.0.1"},
      {{"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},
      {{"192.168.7.1", "192.168.0.3"}, "192.168.0.3"},
      {{"172.32.0.1", "203.0.113.4"}, "172.32.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanDiscovery::choose_lan_address(c.addresses), c.chosen) << c.chosen;
}

TEST(LanDiscoveryTest, ABrowserHearsAHostOnTheLoopbackAndListsItsRoom) {
  auto host = local_node();
  host->version = "1.0-test";
  ASSERT_EQ(host->start_advertising("Den", "Ana", 52460, 1, false), 0);
  EXPECT_TRUE(host->advertising);
  // The whole text is compared, so the order of the keys is fixed as well. The id is made by the
  // node, so the expected text reads it back from room_id.
  EXPECT_EQ(host->room_datagram(),
            "{\"magic\":\"KESTRO_LAN_ROOM:1\",\"id\":\"" + host->room_id +
                "\",\"name\":\"Den\",\"host\":\"Ana\",\"port\":52460,\"players\":1,\"version\":\"1.0-test\","
                "\"charloader_enabled\":false}");
  // This has to come after start_advertising, since the port does not exist until the socket is
  // bound.
  host->target_port = host->advertise_port();

  auto browser = local_node();
  browser->target_port = host->advertise_port();
  std::vector<engine::Array> reports;
  browser->rooms_changed.connect([&](const engine::Array& rooms) { reports.push_back(rooms); });
  ASSERT_EQ(browser->start_browsing(), 0);
  // An empty report does not end the wait, so back() below is a list that holds the room.
  ASSERT_TRUE(pump({host.get(), browser.get()}, [&] { return !reports.empty() && !reports.back().empty(); }));
  EXPECT_EQ(
      engine::to_json_text(reports.back()),
      "[{\"ip\":\"127.0.0.1\",\"port\":52460,\"name\":\"Den\",\"host\":\"Ana\",\"version\":\"1.0-test\","
      "\"players\":1,\"charloader_enabled\":false}]");

  // More answers with the same content report nothing new; a new player count does.
  browser->refresh();
  // The count is taken before another frame runs. The answer to the refresh is then handled during
  // settle, and must leave the count as it was.
  const std::size_t heard = reports.size();
  settle({host.get(), browser.get()});
  EXPECT_EQ(reports.size(), heard);
  // The player count is part of the listed content, so the next answer differs from the stored
  // room and causes exactly one more report.
  host->update_players(2);
  browser->refresh();
  ASSERT_TRUE(pump({host.get(), browser.get()}, [&] { return reports.size() == heard + 1; }));
  EXPECT_EQ(reports.back()[0].as_dictionary().get("players"), engine::Variant(2));

  // Stopping reports an empty list, so a listener drops its rooms without a special case. The node
  // was not advertising either, so it has no more frames to process.
  browser->stop_browsing();
  EXPECT_FALSE(browser->browsing);
  EXPECT_TRUE(reports.back().empty());
  EXPECT_FALSE(browser->processing());
}

TEST(LanDiscoveryTest, OnlyWellFormedRoomsWithinTheCapsAreListed) {
  auto browser = local_node();
  // The clock stands still at 1000 for the whole test, so no room can expire however long the
  // waits take.
  std::int64_t now = 1000;
  browser->now_ms = [&] { return now; };
  ASSERT_EQ(browser->start_browsing(), 0);
  RawSocket raw;
  // One byte over the limit; the "edge" room below has a name of exactly the limit and is kept.
  const std::string long_text(LanDiscovery::MAX_TEXT_BYTES + 1, 'x');
  // The ports 0, -1 and 65536 lie just outside the range, whose ends 1 and 65535 are accepted
  // below. The other entries have a wrong or missing magic, a port that is text, fractional or
  // absent, a name or id over the text limit, or a datagram that is too large as a whole.
  const std::string dropped[] = {
      "not json",
      "[1,2]",
      "{\"magic\":\"OTHER\",\"id\":\"a\",\"port\":1000}",
      room_json("\"id\":\"p0\",\"port\":0"),
      room_json("\"id\":\"p-1\",\"port\":-1"),
      room_json("\"id\":\"pbig\",\"port\":65536"),
      room_json("\"id\":\"ptext\",\"port\":\"7000\""),
      room_json("\"id\":\"preal\",\"port\":7000.5"),
      room_json("\"id\":\"nop\""),
      room_json("\"id\":\"long\",\"port\":7000,\"name\":\"" + long_text + "\""),
      room_json("\"id\":\"" + long_text + "\",\"port\":7000"),
      room_json("\"id\":\"huge\",\"port\":7000,\"pad\":\"" +
                std::string(LanDiscovery::MAX_DATAGRAM_BYTES, 'y') + "\""),
  };
  for (const std::string& text : dropped) raw.send(text, browser->browse_port());
  // Kept: no id (keyed by address and game port), no players, odd kinds read as absent.
  raw.send(room_json("\"port\":7001,\"name\":\"Bare\""), browser->browse_port());
  // The numeric name reads as empty and the textual player count falls back to 1, but the number 1
  // does count as true for the flag.
  raw.send(room_json("\"id\":\"k\",\"port\":65535,\"name\":7,\"players\":\"3\",\"charloader_enabled\":1"),
           browser->browse_port());
  raw.send(room_json("\"id\":\"edge\",\"port\":1,\"name\":\"" +
                     std::string(LanDiscovery::MAX_TEXT_BYTES, 'n') + "\",\"players\":2"),
           browser->browse_port());
  ASSERT_TRUE(pump({browser.get()}, [&] { return browser->get_rooms().size() == 3; }));
  // The three good rooms may be listed while a bad datagram is still waiting, so a few more frames
  // run before the count is checked again.
  settle({browser.get()});
  const engine::Array rooms = browser->get_rooms();
  ASSERT_EQ(rooms.size(), 3u);
  // The rooms are sorted by name: the empty one first, then "Bare", then the row of n's.
  EXPECT_EQ(engine::to_json_text(rooms[0]),
            "{\"ip\":\"127.0.0.1\",\"port\":65535,\"name\":\"\",\"host\":\"\",\"version\":\"\",\"players\":1,"
            "\"charloader_enabled\":true}");
  EXPECT_EQ(rooms[1].as_dictionary().get("name"), engine::Variant("Bare"));
  EXPECT_EQ(rooms[1].as_dictionary().get("players"), engine::Variant(1));
  EXPECT_EQ(rooms[2].as_dictionary().get("port"), engine::Variant(1));

  // A flood of rooms stops at the cap.
  for (std::size_t i = 0; i < LanDiscovery::MAX_ROOMS + 10; ++i)
    raw.send(room_json("\"id\":\"flood" + std::to_string(i) + "\",\"port\":9000"), browser->browse_port());
  // Three rooms are already listed, so the flood fills the remaining places and the rest is
  // refused. The ids differ while address and port are the same, so these count as separate rooms.
  pump({browser.get()}, [&] { return browser->get_rooms().size() == LanDiscovery::MAX_ROOMS; });
  settle({browser.get()});
  EXPECT_EQ(browser->get_rooms().size(), LanDiscovery::MAX_ROOMS);
}

TEST(LanDiscoveryTest, RoomsExpireSortAndMergeByTheirId) {
  auto browser = local_node();
  std::int64_t now = 1000;
  browser->now_ms = [&] { return now; };
  ASSERT_EQ(browser->start_browsing(), 0);
  // Two loopback addresses make one machine look like two senders, since the listed ip comes from
  // the sender and not from the datagram.
  RawSocket one("127.0.0.1"), two("127.0.0.2");
  one.send(room_json("\"id\":\"b\",\"port\":7000,\"name\":\"Beta\""), browser->browse_port());
  one.send(room_json("\"id\":\"a\",\"port\":7000,\"name\":\"alpha\""), browser->browse_port());
  two.send(room_json("\"id\":\"c\",\"port\":7000,\"name\":\"Same\""), browser->browse_port());
  one.send(room_json("\"id\":\"d\",\"port\":7000,\"name\":\"same\""), browser->browse_port());
  ASSERT_TRUE(pump({browser.get()}, [&] { return browser->get_rooms().size() == 4; }));
  // Despite its name this lists name@ip pairs in list order, so one comparison checks both the
  // sorting and the addresses.
  const auto ids = [&] {
    std::string out;
    for (const engine::Variant& room : browser->get_rooms())
      out += room.as_dictionary().get("name").as_string() + "@" + room.as_dictionary().get("ip").as_string() +
             " ";
    return out;
  };
  EXPECT_EQ(ids(), "alpha@127.0.0.1 Beta@127.0.0.1 same@127.0.0.1 Same@127.0.0.2 ");

  // The same room heard through another address stays one entry, with the address heard last.
  now = 2000;
  two.send(room_json("\"id\":\"a\",\"port\":7000,\"name\":\"alpha\""), browser->browse_port());
  // The number of rooms stays at 4, so the wait has to watch for the changed address instead.
  ASSERT_TRUE(pump({browser.get()}, [&] { return ids().find("alpha@127.0.0.2") != std::string::npos; }));
  EXPECT_EQ(browser->get_rooms().size(), 4u);

  now = 9000;  // "a" was heard 7000 ms ago, the others exactly 8000: all stay.
  EXPECT_EQ(browser->get_rooms().size(), 4u);
  // Rooms b, c and d are now 8001 ms old and drop out, while "a", heard again at 2000, is 7001 ms
  // old and stays. No frame runs in between, so reading the list is enough to leave expired rooms
  // out.
  now = 9001;
  EXPECT_EQ(ids(), "alpha@127.0.0.2 ");
}

TEST(LanDiscoveryTest, ProbesFollowTheirIntervalAndRefreshSendsAtOnce) {
  RawSocket target;
  auto browser = local_node();
  // The raw socket takes the place of a host, and its queue shows how many probes the browser
  // sent.
  browser->target_port = target.socket.localPort();
  std::int64_t now = 5000;
  browser->now_ms = [&] { return now; };
  ASSERT_EQ(browser->start_browsing(), 0);
  const auto probes_after_frame = [&] {
    // Exactly one frame runs per call, so the clock set by the test decides whether a probe is
    // due. The sleep gives the datagram time to arrive before the queue is counted.
    browser->process();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return target.datagrams_waiting_as(LanDiscovery::MAGIC_PROBE);
  };
  EXPECT_EQ(probes_after_frame(), 1);  // due at once
  // The interval runs from the first probe at 5000: one millisecond short of it nothing is sent,
  // and on the exact millisecond the next probe goes out.
  now += LanDiscovery::PROBE_INTERVAL_MS - 1;
  EXPECT_EQ(probes_after_frame(), 0);
  now += 1;
  EXPECT_EQ(probes_after_frame(), 1);
  // The clock has not moved since the last probe, so the one counted next can come only from the
  // refresh.
  browser->refresh();
  EXPECT_EQ(probes_after_frame(), 1);
}

TEST(LanDiscoveryTest, AHostThatAlsoBrowsesIgnoresItsOwnRoom) {
  auto node = local_node();
  ASSERT_EQ(node->start_advertising("Mine", "Me", 52460), 0);
  node->target_port = node->advertise_port();
  // The advertise socket holds the discovery port, so the browser falls back to a free one.
  ASSERT_EQ(node->start_browsing(), 0);
  // Starting to browse leaves the advertising on. The other way round, at the end of this test,
  // start_advertising ends the browsing.
  EXPECT_TRUE(node->advertising);
  EXPECT_NE(node->browse_port(), node->advertise_port());
  RawSocket raw;
  // The node's own room goes out first, and it carries the node's room_id, by which it is
  // recognised. Once the second room is listed, the first has had its chance to appear wrongly.
  raw.send(room_json("\"id\":\"" + node->room_id + "\",\"port\":52460,\"name\":\"Mine\""),
           node->browse_port());
  raw.send(room_json("\"id\":\"other\",\"port\":52470,\"name\":\"Theirs\""), node->browse_port());
  ASSERT_TRUE(pump({node.get()}, [&] { return node->get_rooms().size() == 1; }));
  settle({node.get()});
  ASSERT_EQ(node->get_rooms().size(), 1u);
  EXPECT_EQ(node->get_rooms()[0].as_dictionary().get("name"), engine::Variant("Theirs"));

  // Advertising again stops browsing: a host does not browse.
  ASSERT_EQ(node->start_advertising("Again", "Me", 52460), 0);
  EXPECT_FALSE(node->browsing);
}

TEST(LanDiscoveryTest, ABusyPortLeavesNothingAdvertisedAndTheBrowserOnAFreePort) {
  // The holder keeps its port bound until the test ends, so the port is still busy when browsing
  // is tried further down.
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
  const std::uint16_t busy = holder.localPort();

  LanSession session(busy);
  session.player_name = [] { return std::string("Ana"); };
  // The capture must exist before hosting starts, since the failure is logged during that call.
  engine::LogCapture log;
  session.start_lan_hosting("Ana's room", "127.0.0.1", 52460);
  LanDiscovery& node = *session.lan_discovery();
  EXPECT_TRUE(log.contains("LanDiscovery: could not listen on port " + std::to_string(busy) + " ("));
  // The room is hosted, but nothing claims to advertise it.
  EXPECT_TRUE(session.lan_room_active);
  EXPECT_FALSE(node.advertising);
  EXPECT_FALSE(node.processing());
  // The failed start leaves no trace of the room in the node: name and port are back to empty and
  // 0, and no socket is left to report a port.
  EXPECT_EQ(node.room_name, "");
  EXPECT_EQ(node.room_port, 0);
  EXPECT_EQ(node.advertise_port(), 0);

  // A browser needs no fixed port for itself, so the busy one is no error here and the call still
  // returns 0.
  EXPECT_EQ(node.start_browsing(), 0);
  EXPECT_TRUE(node.browsing);
  EXPECT_NE(node.browse_port(), busy);

  session.stop_lan_hosting();
  EXPECT_FALSE(session.lan_room_active);
  EXPECT_EQ(session.lan_room_name, "");
  // Stopping clears the current room but keeps its name, address and port in the _last_ fields.
  EXPECT_EQ(session._last_lan_room_name, "Ana's room");
  EXPECT_EQ(session._last_lan_room_address, "127.0.0.1");
  EXPECT_EQ(session._last_lan_room_port, 52460);
}

TEST(LanSessionTest, HostingAdvertisesThePlayersRoomAndBrowsingReportsRooms) {
  LanSession host(0), guest(0);
  host.player_name = [] { return std::string("Ana"); };
  host.charloader_enabled = [] { return false; };
  host.version = "v9";
  // Creates the node ahead of hosting so that its broadcast and address hooks can be replaced
  // before anything is sent. From here on lan_discovery() returns that node.
  host._ensure_lan_discovery().limited_broadcast = false;
  host.lan_discovery()->addresses = [] { return std::vector<std::string>{}; };
  host.start_lan_hosting("Ana's room", "127.0.0.1", 52460);
  ASSERT_TRUE(host.lan_discovery()->advertising);
  EXPECT_EQ(host.lan_discovery()->room_host, "Ana");
  EXPECT_EQ(host.lan_discovery()->room_version, "v9");
  EXPECT_FALSE(host.lan_discovery()->room_charloader);
  // The count changes before the guest starts to browse, so the first list it hears must already
  // say 2.
  host.update_lan_hosting_players(2);

  // Without a discovery node nothing is listed and refreshing does nothing.
  EXPECT_TRUE(guest.get_lan_rooms().empty());
  guest.refresh_lan_rooms();
  // Neither reading the rooms nor refreshing creates a node; _ensure_lan_discovery does.
  EXPECT_EQ(guest.lan_discovery(), nullptr);
  LanDiscovery& browser = guest._ensure_lan_discovery();
  browser.limited_broadcast = false;
  browser.addresses = [] { return std::vector<std::string>{}; };
  browser.target_port = host.lan_discovery()->advertise_port();
  engine::Array heard;
  // Connected before browsing starts, so that no report can be missed. The session passes the
  // node's lists on through its own signal.
  guest.lan_rooms_changed.connect([&](const engine::Array& rooms) { heard = rooms; });
  guest.start_lan_browsing();
  ASSERT_TRUE(pump({host.lan_discovery(), &browser}, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0].as_dictionary().get("name"), engine::Variant("Ana's room"));
  EXPECT_EQ(heard[0].as_dictionary().get("players"), engine::Variant(2));
  EXPECT_EQ(guest.get_lan_rooms().size(), 1u);
  // The empty list that the node reports on stopping reaches the session's listeners as well.
  guest.stop_lan_browsing();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace net
