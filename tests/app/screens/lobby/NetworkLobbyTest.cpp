// The direct-address lobby over real direct links on the loopback, with system-chosen ports.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "net/MemoryLink.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "net/direct/DirectLink.h"

namespace app::test {
namespace {

// One player's whole setup: its own saved data, session and lobby screen, so two of them in one
// test act as two separate games. Declaration order matters: members are destroyed in reverse, so
// the screen, and the lobby that is its child, go before the network and global the lobby was
// built on.
struct Side {
  Side(const std::filesystem::path& dir) : global(dir) {
    // Short enough that an unanswered join fails well within the three seconds or more that pump
    // allows.
    network.direct_timeout_ms = 400;
    lobby = new NetworkLobby(global, network, nullptr, &screen);
    show_screen(screen);
    lobby->show_lobby();
  }
  Global global;
  net::Network network;
  QWidget screen;
  // Owned by screen as its parent, so it is never deleted here.
  NetworkLobby* lobby = nullptr;
};

class NetworkLobbyTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no side is built on a missing
  // directory.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::unique_ptr<Side> side(const char* name) {
    // Each name is a subdirectory of its own, which keeps the sides of one test from sharing saved
    // data. Two sides with the same name would share it.
    return std::make_unique<Side>(std::filesystem::path(dir_.path().toStdString()) / name);
  }
  // Polls the sessions until done holds (loopback answers quickly; the cap only ends a failure).
  template <class Done>
  bool pump(std::initializer_list<Side*> sides, Done done) {
    // 600 rounds with a 5 ms sleep give at least 3 seconds. Sessions are updated before done is
    // asked, so even a condition that already holds gets one update. A side left out of the list
    // stands still.
    for (int i = 0; i < 600; ++i) {
      for (Side* s : sides) s->network.update(5);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Keeps the list's own order, so the tests can check sorting as well as content.
  static std::vector<std::string> names(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  static std::uint16_t port_of(const Side& s) {
    // The cast is unchecked: it holds only for a session that is running over a DirectLink, not
    // for one opened on a MemoryLink. It gives the real port where "0" was typed.
    return static_cast<net::DirectLink*>(s.network.link())->port();
  }

  // Belongs to the fixture, so it outlives the sides, which are locals of the test bodies, and is
  // removed after them.
  QTemporaryDir dir_;
};

TEST_F(NetworkLobbyTest, BadInputIsRefusedAndTheScreenStaysReady) {
  struct Case {
    const char* label;
    const char* name;
    const char* address;
    bool join;
    const char* error;
  };
  // Each row has one deciding fault. The nameless join has a valid address, so only the name can
  // be refused, and 300 is above the 255 a quad can hold.
  const Case cases[] = {
      {"host without a name", "", "", false, "Invalid username!"},
      {"join without a name", "", "127.0.0.1", true, "Invalid username!"},
      {"join a host name", "Ana", "localhost", true, "Invalid IP address!"},
      {"join a quad out of range", "Ana", "300.1.2.3", true, "Invalid IP address!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = side(c.label);
    s->lobby->name_edit()->setText(c.name);
    s->lobby->ip_edit()->setText(c.address);
    // The handlers are called directly, so the checks inside them are tested whatever state the
    // buttons are in.
    c.join ? s->lobby->_on_join_pressed() : s->lobby->_on_host_pressed();
    EXPECT_EQ(s->lobby->error_label()->text().toStdString(), c.error);
    EXPECT_FALSE(s->network.multiplayer_active);
    EXPECT_FALSE(s->lobby->name_edit()->isHidden());
    EXPECT_TRUE(s->lobby->host_button()->isEnabled());
    EXPECT_FALSE(s->lobby->host_button()->isHidden());
  }
}

TEST_F(NetworkLobbyTest, JoinIsEnabledByAnAddress) {
  auto s = side("join");
  EXPECT_FALSE(s->lobby->join_button()->isEnabled());
  // Blanks alone do not count as an address, while a leading blank before a real one is accepted
  // below.
  s->lobby->ip_edit()->setText("  ");
  EXPECT_FALSE(s->lobby->join_button()->isEnabled());
  s->lobby->ip_edit()->setText(" 10.0.0.2");
  EXPECT_TRUE(s->lobby->join_button()->isEnabled());
}

TEST_F(NetworkLobbyTest, AHostAndAGuestSeeEachOtherAndOnlyTheHostStarts) {
  auto host = side("host");
  auto guest = side("guest");
  host->lobby->name_edit()->setText("Zed");
  host->lobby->port_edit()->setText("0");
  host->lobby->_on_host_pressed();
  // Fatal, because port_of below needs a running link.
  ASSERT_TRUE(host->network.multiplayer_active);
  EXPECT_TRUE(host->lobby->name_edit()->isHidden());
  EXPECT_FALSE(host->lobby->start_button()->isHidden());
  // Shown but closed while the host is alone; it opens once the guest is listed.
  EXPECT_FALSE(host->lobby->start_button()->isEnabled());
  EXPECT_EQ(names(host->lobby->player_list()), std::vector<std::string>{"Zed"});

  // The spy must exist before the press: joined is expected from the press itself, before any
  // session update.
  QSignalSpy joined(guest->lobby, &NetworkLobby::joined);
  guest->lobby->name_edit()->setText(" Amy ");
  guest->lobby->ip_edit()->setText("127.0.0.1");
  guest->lobby->port_edit()->setText(QString::number(port_of(*host)));
  guest->lobby->_on_join_pressed();
  EXPECT_EQ(joined.count(), 1);
  ASSERT_TRUE(pump({host.get(), guest.get()}, [&] {
    return names(host->lobby->player_list()).size() == 2 && names(guest->lobby->player_list()).size() == 2;
  }));
  // The guest came second but is listed first, as a space sorts before "Z". The session keeps the
  // blanks as typed.
  EXPECT_EQ(names(host->lobby->player_list()), (std::vector<std::string>{" Amy ", "Zed"}));
  EXPECT_EQ(names(guest->lobby->player_list()), names(host->lobby->player_list()));
  EXPECT_TRUE(host->lobby->start_button()->isEnabled());
  EXPECT_EQ(host->lobby->challenge_sounds(), 1);
  EXPECT_FALSE(guest->lobby->start_button()->isEnabled());
  // The name is kept trimmed for the next time.
  EXPECT_EQ(guest->global.custom_name, "Amy");
  EXPECT_EQ(guest->global.get_player_data().get("username"), engine::Variant("Amy"));

  QSignalSpy begun(host->lobby, &NetworkLobby::game_begun);
  host->lobby->_on_start_pressed();
  EXPECT_TRUE(host->lobby->isHidden());
  // The ids are compared only after the guest reports them synced.
  ASSERT_TRUE(
      pump({host.get(), guest.get()}, [&] { return begun.count() == 1 && guest->network.ids_synced; }));
  EXPECT_NE(host->network.player_id, guest->network.player_id);
}

// A name that passed the word filter: its length kept, the listed word gone.
bool masked(const std::string& shown, const std::string& raw, const std::string& word) {
  // Only the shown name is lowered, so word must be given in lower case. The cast to unsigned char
  // is needed because tolower is undefined for negative values.
  std::string lower = shown;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return shown.size() == raw.size() && lower.find(word) == std::string::npos;
}

TEST_F(NetworkLobbyTest, NamesPassTheWordFilterWhereverTheyAppear) {
  // Taken from the filter's own list, so the test follows that list when it changes.
  const std::string word = net::ProfanityFilter::arr_bad().front();
  // A peer whose session sends its name as typed: the list shows it masked.
  auto host = side("host");
  auto guest = side("guest");
  auto [host_link, guest_link] = net::MemoryLink::make_pair(7);
  // Opening the link directly passes by the name field and its handler, so the raw name reaches
  // the other session.
  host->network.open_link(std::move(host_link), "Zed");
  guest->network.open_link(std::move(guest_link), "x" + word);
  ASSERT_TRUE(pump({host.get(), guest.get()}, [&] { return names(host->lobby->player_list()).size() == 2; }));
  const std::vector<std::string> listed = names(host->lobby->player_list());
  // In byte order "Z" (90) comes before "x" (120), so the masked name is at index 1.
  EXPECT_EQ(listed[0], "Zed");
  EXPECT_TRUE(masked(listed[1], "x" + word, word)) << listed[1];

  // The own typed name: the session's and the saved one are masked alike.
  auto typed = side("typed");
  typed->lobby->name_edit()->setText(QString::fromStdString(word + "y"));
  typed->lobby->port_edit()->setText("0");
  typed->lobby->_on_host_pressed();
  ASSERT_TRUE(typed->network.multiplayer_active);
  EXPECT_TRUE(masked(typed->network.player_name, word + "y", word)) << typed->network.player_name;
  EXPECT_TRUE(masked(typed->global.custom_name, word + "y", word)) << typed->global.custom_name;
  EXPECT_EQ(typed->global.get_player_data().get("username"), engine::Variant(typed->global.custom_name));
}

TEST_F(NetworkLobbyTest, FailuresShowTheirTextAndLeaveTheScreenUsable) {
  // Nobody answers on a port this test holds with a plain socket.
  QUdpSocket holder;
  // The socket never replies, and holding the port keeps any other program from answering, so the
  // join has to run into its timeout.
  ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
  auto guest = side("guest");
  guest->lobby->name_edit()->setText("Amy");
  guest->lobby->ip_edit()->setText("127.0.0.1");
  guest->lobby->port_edit()->setText(QString::number(holder.localPort()));
  guest->lobby->_on_join_pressed();
  EXPECT_FALSE(guest->lobby->join_button()->isEnabled());
  ASSERT_TRUE(
      pump({guest.get()}, [&] { return guest->lobby->error_label()->text() == "Connection failed."; }));
  EXPECT_TRUE(guest->lobby->join_button()->isEnabled());
  EXPECT_TRUE(guest->lobby->host_button()->isEnabled());
  EXPECT_FALSE(guest->lobby->name_edit()->isHidden());

  // A port another game holds: the session's text, and the host controls come back for another try.
  auto first = side("first");
  first->lobby->name_edit()->setText("Zed");
  first->lobby->port_edit()->setText("0");
  first->lobby->_on_host_pressed();
  ASSERT_TRUE(first->network.multiplayer_active);
  // The first side must stay alive through the loop below, or its port would be free again.
  const std::string busy = std::to_string(port_of(*first));
  struct Case {
    std::string port;
    std::string error;
  };
  // 70000 is above the highest port, 65535, and is shown as typed; text that is not a number is
  // shown as -1.
  const Case cases[] = {
      {busy, "Could not host on port " + busy + ". Is another game already using it?"},
      {"70000", "Could not host on port 70000. Is another game already using it?"},
      {"port", "Could not host on port -1. Is another game already using it?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    auto second = side(("second" + c.port).c_str());
    second->lobby->name_edit()->setText("Ann");
    second->lobby->port_edit()->setText(QString::fromStdString(c.port));
    second->lobby->_on_host_pressed();
    EXPECT_EQ(second->lobby->error_label()->text().toStdString(), c.error);
    EXPECT_FALSE(second->lobby->host_button()->isHidden());
    EXPECT_FALSE(second->lobby->name_edit()->isHidden());
    EXPECT_TRUE(second->lobby->start_button()->isHidden());
  }
}

TEST_F(NetworkLobbyTest, BackEndsTheSessionAndReloads) {
  auto s = side("back");
  s->lobby->name_edit()->setText("Zed");
  s->lobby->port_edit()->setText("0");
  s->lobby->_on_host_pressed();
  ASSERT_TRUE(s->network.multiplayer_active);
  QSignalSpy reload(&s->global, &Global::reload_requested);
  s->lobby->_on_back_pressed();
  // No pump comes between, so the handler itself must have ended the session.
  EXPECT_FALSE(s->network.multiplayer_active);
  EXPECT_EQ(reload.count(), 1);
}

}  // namespace
}  // namespace app::test
