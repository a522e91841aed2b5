// The LAN screen on this machine only: discovery on system-chosen ports without the broadcast, the
// direct link on a free loopback port. A room hosted on one screen is listed on the other, joined from
// its row and started from the waiting room.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "net/Network.h"
#include "net/lan/LanDiscovery.h"
#include "net/lan/LanSession.h"

namespace app::test {
namespace {

// A UDP port free on the loopback just now.
std::uint16_t closed_port() {
  // Binding to port 0 makes the system pick the number. The socket closes when probe goes out of
  // scope on return, so the caller gets a number that nothing holds at that moment, not a
  // reservation.
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// One player's whole LAN stack and its screen. Declaration order matters: screen comes after
// global, network and lan, so it is destroyed before the objects the lobby was built on.
struct LanSide {
  explicit LanSide(const std::filesystem::path& dir) : global(dir), lan(0) {
    // Well below pump's default of 6000 ms, so a direct link that times out does so within a
    // single wait.
    network.direct_timeout_ms = 1000;
    net::LanDiscovery& discovery = lan._ensure_lan_discovery();
    discovery.limited_broadcast = false;
    discovery.addresses = [] { return std::vector<std::string>{}; };
    // Announcements go nowhere but to this test's own nodes.
    discovery.target_port = closed_port();
    // Reads the name at call time, because the tests type it only after construction. The captured
    // this also means a LanSide must stay at one address.
    lan.player_name = [this] { return network.player_name; };
    lobby = new RelayLobby(global, network, &lan, nullptr, true, &screen);
    show_screen(screen);
  }
  // The network goes first, so the lobby's frame works on what this turn's update brought in.
  void poll() {
    network.update(5);
    lobby->frame();
  }
  WaitingRoom* room() const { return lobby->room(); }
  Global global;
  net::Network network;
  net::LanSession lan;
  QWidget screen;
  RelayLobby* lobby = nullptr;
};

class LanLobbyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Each name gets its own subfolder, keeping the two Globals apart. The returned reference
  // survives later calls because the vector holds pointers, not the sides themselves.
  LanSide& side(const char* name) {
    sides_.push_back(std::make_unique<LanSide>(std::filesystem::path(dir_.path().toStdString()) / name));
    return *sides_.back();
  }
  // Turns every side on this one thread, so host and guest advance together. done is checked after
  // each round, never before the first, and false means ms of real time ran out.
  bool pump(const std::function<bool()>& done, int ms = 6000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      for (auto& s : sides_) s->poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Declared before sides_, so the folder is removed only after the sides using it are gone.
  QTemporaryDir dir_;
  std::vector<std::unique_ptr<LanSide>> sides_;
};

TEST_F(LanLobbyTest, AHostedRoomIsListedJoinedFromItsRowAndStarted) {
  LanSide& host = side("host");
  host.lobby->show_lobby();
  EXPECT_EQ(
      host.lobby->warning_label()->text(),
      "host on the same Wi-Fi network, or type an IP and port to join. If no rooms appear, allow the game "
      "through your firewall.");
  EXPECT_FALSE(host.lobby->room_code_edit()->isVisible());
  EXPECT_FALSE(host.lobby->spectate_button()->isVisible());
  // Room for a dotted address, a colon and a five-digit port.
  EXPECT_EQ(host.lobby->code_search()->maxLength(), 21);
  EXPECT_EQ(host.lobby->code_search()->placeholderText(), "search by ip");
  host.lobby->name_edit()->setText("Ana");
  host.lobby->port_edit()->setText(QString::number(closed_port()));
  host.lobby->host_button()->click();
  ASSERT_TRUE(host.room()->in_room_view());
  EXPECT_EQ(host.room()->title_label()->text(), "Ana's room");
  EXPECT_EQ(host.room()->spectators_label()->text(), "Spectators\n  (not available on LAN)");
  EXPECT_TRUE(host.lan.lan_room_active);
  // Alone: ready, one of two, and Start off.
  ASSERT_TRUE(pump([&] { return host.room()->ready_button()->text() == "ready (1/2)"; }));
  EXPECT_TRUE(host.room()->ready_button()->isChecked());
  EXPECT_FALSE(host.room()->start_button()->isEnabled());

  LanSide& guest = side("guest");
  // The constructor aimed this at a port nobody listens on. Without redirecting it to the host's
  // port, the row awaited below would not appear.
  guest.lan.lan_discovery()->target_port = host.lan.lan_discovery()->advertise_port();
  guest.lobby->show_lobby();
  guest.lobby->name_edit()->setText("Bo");
  ASSERT_TRUE(pump([&] { return guest.lobby->rows().size() == 1; }));
  LobbyEntry* row = guest.lobby->rows()[0];
  EXPECT_EQ(row->name_label()->text(), "Ana's room");
  EXPECT_FALSE(row->spectate_button()->isVisible());
  row->button()->click();
  ASSERT_TRUE(guest.room()->in_room_view());
  EXPECT_EQ(guest.room()->title_label()->text(), "Ana's room");
  EXPECT_EQ(guest.room()->code_button()->text(), "Address: " + row->code());

  ASSERT_TRUE(pump([&] { return host.room()->start_button()->isEnabled(); }));
  EXPECT_EQ(host.room()->players_label()->text(), "Players\n  Ana\n  Bo\n");
  EXPECT_EQ(host.room()->ready_button()->text(), "ready (2/2)");
  EXPECT_FALSE(guest.room()->start_button()->isEnabled());
  EXPECT_EQ(host.lan.lan_discovery()->room_players, 2);

  // Both counters are hooked up before the click, so an immediate signal is not missed. Requiring
  // exactly 1 makes a double start within one round fail the wait.
  int guest_selects = 0;
  guest.network.start_game.connect([&] { ++guest_selects; });
  QSignalSpy starting(host.lobby, &RelayLobby::match_starting);
  host.room()->start_button()->click();
  ASSERT_TRUE(pump([&] { return starting.count() == 1 && guest_selects == 1; }));
  // The room is no longer advertised once the match starts.
  EXPECT_FALSE(host.lan.lan_room_active);
  EXPECT_FALSE(host.lan.lan_discovery()->advertising);
}

TEST_F(LanLobbyTest, ABadAddressOrPortIsRefusedAndTheControlsComeBack) {
  LanSide& s = side("a");
  s.lobby->show_lobby();
  s.lobby->name_edit()->setText("Bo");
  // Each case spoils one field and keeps the other valid, so the message can only come from the
  // bad one. 300 exceeds an address part's limit of 255, and 65536 is one past the highest port,
  // 65535.
  const struct {
    const char* ip;
    const char* port;
    const char* error;
  } cases[] = {
      {"300.1.1.1", "52450", "Invalid IP address!"}, {"not an ip", "52450", "Invalid IP address!"},
      {"127.0.0.1", "0", "Invalid port!"},           {"127.0.0.1", "65536", "Invalid port!"},
      {"127.0.0.1", "port", "Invalid port!"},
  };
  // The same screen serves all the cases without pumping, so each refusal must happen within the
  // click itself. A join button left disabled would ignore the next case's click.
  for (const auto& c : cases) {
    s.lobby->ip_edit()->setText(c.ip);
    s.lobby->port_edit()->setText(c.port);
    s.lobby->join_button()->click();
    EXPECT_EQ(s.lobby->error_label()->text(), c.error) << c.ip << " " << c.port;
    EXPECT_TRUE(s.lobby->name_edit()->isVisible());
    EXPECT_TRUE(s.lobby->host_button()->isEnabled());
    EXPECT_TRUE(s.lobby->join_button()->isEnabled());
    // The refusal comes before any link is opened, so nothing is left to close.
    EXPECT_EQ(s.network.link(), nullptr);
  }
}

}  // namespace
}  // namespace app::test
