#pragma once
// The game's scaled window (ScaledWindowFixture) with a chat window on it, and the stand-in store on a
// free loopback port with lobby members that run in this process: the window's own member ("zoe") and
// others, each with its own chat window off the game's window. Each member is a store client of its
// own, as a second game would be.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include "app/ScaledWindowFixture.h"
#include "app/chat/ChatWindow.h"
#include "app/chat/StoreChat.h"
#include "net/Network.h"
#include "store/ServedStoreService.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {

// One member of a lobby: its store client, its lobby and, once made, a chat window.
struct ChatMember {
  ChatMember(int port, const std::string& user) {
    auto backend = store::StandInBackend::connect(port, user);
    EXPECT_TRUE(backend) << (backend ? "" : backend.error());
    steam = std::make_unique<store::Steam>(backend ? std::move(backend).value() : nullptr);
    kestro = std::make_unique<store::SteamKestro>(*steam);
    kestro->start();
    // The block list as the options keep it.
    store::LobbyHooks hooks;
    hooks.blocked_users = [this] { return blocked; };
    hooks.save_blocked_users = [this](const std::vector<std::string>& list) { blocked = list; };
    hooks.is_blocked = [this](std::int64_t id) {
      return std::find(blocked.begin(), blocked.end(), std::to_string(id)) != blocked.end();
    };
    lobby = std::make_unique<store::SteamLobby>(*steam, *kestro, std::move(hooks));
    lobby->start();
  }
  ~ChatMember() {
    chat.reset();
    if (lobby) lobby->leave_Lobby();
  }
  void frame() {
    kestro->process_frame();
    lobby->process_frame(16);
  }

  std::unique_ptr<store::Steam> steam;
  std::unique_ptr<store::SteamKestro> kestro;
  std::unique_ptr<store::SteamLobby> lobby;
  std::vector<std::string> blocked;
  net::Network network;
  // A window of its own, off the game's window.
  std::unique_ptr<ChatWindow> chat;
};

class ChatStoreFixture : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    const engine::Expected<int> port = service_.start();
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    ScaledWindowFixture::SetUp();
  }
  void TearDown() override {
    chat_ = nullptr;
    delete own_chat_;
    own_chat_ = nullptr;
    members_.clear();
    ScaledWindowFixture::TearDown();
    service_.stop();
  }

  // The game's member, made with the window's chat on the game's window (its lobby is the window's).
  void place_chat(bool with_store) {
    if (with_store) {
      members_.push_back(std::make_unique<ChatMember>(port_, "zoe"));
      own_ = members_.back().get();
    }
    own_chat_ = new ChatWindow(network_, main_, own_ ? own_->lobby.get() : nullptr);
    chat_ = own_chat_;
    chat_->setGeometry(Global::RESOLUTION_WIDTH - 260, 40, 250, 220);
    chat_->show();
    chat_->raise();
    pump(2);
  }
  // A member that joins the game member's lobby, with a chat window of its own.
  ChatMember& join(const std::string& user) {
    members_.push_back(std::make_unique<ChatMember>(port_, user));
    ChatMember& m = *members_.back();
    m.chat = std::make_unique<ChatWindow>(m.network, nullptr, m.lobby.get());
    m.chat->resize(300, 240);
    m.chat->show();
    engine::Array found;
    m.lobby->lobby_match_list_received.connect([&](const engine::Array& ids) { found = ids; });
    m.lobby->request_lobby_list(own_->lobby->get_lobby_code());
    EXPECT_TRUE(pump_until([&] { return !found.empty(); }));
    if (found.empty()) return m;
    m.lobby->join_lobby(found[0].as_int());
    const std::int64_t own_id = own_->lobby->own_id();
    EXPECT_TRUE(pump_until([&] {
      return m.lobby->get_lobby_member(own_id) && own_->lobby->get_lobby_member(m.lobby->own_id());
    }));
    return m;
  }
  void create_lobby() {
    own_->lobby->create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
    ASSERT_TRUE(
        pump_until([&] { return own_->lobby->connected() && !own_->lobby->get_lobby_code().empty(); }));
  }

  // Frames of the game's window and of every member, with the store's time to answer.
  void pump(int n = 1) {
    for (int i = 0; i < n; ++i) {
      QApplication::processEvents();
      for (auto& m : members_) m->frame();
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  template <typename Done>
  bool pump_until(Done done, int limit = 1500) {
    for (int i = 0; i < limit && !done(); ++i) pump();
    return done();
  }

  // Real input: a click into the chat's line, the text as keys, then Enter.
  void type_line(const QString& text) {
    mouse_->click_at(chat_->input(), QPointF(8, chat_->input()->height() / 2.0));
    QApplication::processEvents();
    QTest::keyClicks(view_.get(), text);
    QTest::keyClick(view_.get(), Qt::Key_Return);
    pump(2);
  }
  static QString text_of(const QTextEdit* view) { return ChatWindow::plain_text(view); }
  // Under a virtual display, STILLFRAME_HOLD_MS keeps the windows up (with frames going on) so that
  // a screenshot can be taken of them.
  void hold_for_screenshot() {
    const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS");
    for (int waited = 0; waited < ms; waited += 16) {
      QTest::qWait(16);
      pump();
    }
  }

  int port_ = 0;
  net::Network network_;
  std::vector<std::unique_ptr<ChatMember>> members_;
  ChatMember* own_ = nullptr;
  // Owned by the game's window until the fixture deletes it.
  ChatWindow* own_chat_ = nullptr;
  ChatWindow* chat_ = nullptr;

 private:
  store::testing::ServedStoreService service_;
};

}  // namespace app::test
