#pragma once
// The app's half of an online match: it holds the session (Network), starts the match on both
// machines from the host's match data, and runs each turn through the session's exchange. A turn the
// match opens is reported to the peer with its tick; the UI layer opens the panels once both ticks
// agree; the own panel's lock-in is committed; the other side's action arrives through its reveal
// (the session hands it to the fighter); the match ticks on only once the peer has both actions too.
// Clocks go with each lock-in. A session error during a match (a departure, a refused action) stops
// the match, shows its text and, after a moment, returns to the menus.
//
// Around the turns: the forfeit goes to both machines; the chat window shows the session's chat and
// sends the typed lines and emotes; at the end the rematch button asks for a rematch, and once both
// sides asked the host opens the character select again on both machines (start_game): the host's
// select chooses the match (character_select_requested), the guest waits for its match data.
//
// Resynchronisation: request_resync asks the opponent (with the chat line "-- wants to resync."), whose
// resync prompt answers through the session.
//
// Not here yet: the character select on both sides and the rebuild of a resynchronised match.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/Variant.h"

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace net {
class Network;
}

namespace sim {
class Game;
}

namespace app {

class ChatWindow;
class Global;
class MainScene;

class OnlineMatch : public QObject {
  Q_OBJECT

 public:
  // How long the message of a session that ended mid-match stays before the menus come back.
  static constexpr double RETURN_DELAY_SECONDS = 3.0;

  // With no session given, the match makes its own.
  OnlineMatch(Global& global, MainScene& scene, QObject* parent = nullptr,
              std::shared_ptr<net::Network> network = nullptr);
  ~OnlineMatch() override;

  net::Network& network() { return *network_; }
  // Host: the match data (from the host's character select) goes to the peer and the match starts here.
  void start_as_host(engine::Dictionary match_data);
  // Guest: the match starts when the host's match data arrives.
  void wait_for_host();
  bool hosting() const { return hosting_; }
  // Once a frame (the timer calls it while the session is active): polls the session, binds a new
  // match, reports a turn that opened, counts down to the return after an error.
  void frame(double delta_seconds);
  // Asks the opponent to resynchronise both matches; nothing while one is under way.
  void request_resync();
  // Starts or stops the frame timer (tests step frame() by hand).
  void set_timer_enabled(bool on);
  sim::Game* bound_game() const { return bound_; }
  QLabel* message_label() const { return message_; }
  ChatWindow* chat_window() const { return chat_; }
  QWidget* post_game_buttons() const { return post_game_; }
  QPushButton* rematch_button() const { return rematch_button_; }
  // Sends this side's forfeit to both machines (the session's match messages).
  std::function<void()> forfeit_hook;

 Q_SIGNALS:
  // The session ended during a match; the menus come back after RETURN_DELAY_SECONDS.
  void session_ended(const QString& message);
  // The host's character select opens (the session's start_game on the host).
  void character_select_requested();

 private:
  void bind(sim::Game* game);
  void begin_turn();
  void on_session_error(const std::string& what);
  void start_match(engine::Dictionary data);
  bool ui_online() const;
  void on_match_ended();
  void on_start_game();
  void show_rematch_menu(bool shown);

  Global& global_;
  MainScene& scene_;
  std::shared_ptr<net::Network> network_;
  QPointer<QTimer> timer_;
  QLabel* message_ = nullptr;
  ChatWindow* chat_ = nullptr;
  QWidget* post_game_ = nullptr;
  QPushButton* rematch_button_ = nullptr;
  sim::Game* bound_ = nullptr;
  bool hosting_ = false;
  bool waiting_for_host_ = false;
  // The tick of the turn last reported to the peer.
  std::int64_t reported_tick_ = 0;
  bool reported_ = false;
  double return_in_ = -1.0;
};

}  // namespace app
