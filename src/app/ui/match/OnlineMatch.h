#pragma once
// The app's half of an online match: it holds the session (Network), starts the match on both
// machines from the host's match data, and runs each turn through the session's exchange. A turn the
// match opens is reported to the peer with its tick; the UI layer opens the panels once both ticks
// agree; the own panel's lock-in is committed; the other side's action arrives through its reveal
// (the session hands it to the fighter); the match ticks on only once the peer has both actions too.
// Clocks go with each lock-in. A session error during a match (a departure, a refused action) stops
// the match, shows its text and, after a moment, returns to the menus.
//
// Not here yet, as they come with the session's match messages: the character select on both sides,
// forfeit, rematch, chat, undo and resynchronisation (forfeit_hook is their call point for forfeit).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/Variant.h"

class QLabel;
class QTimer;

namespace net {
class Network;
}

namespace sim {
class Game;
}

namespace app {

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
  // Starts or stops the frame timer (tests step frame() by hand).
  void set_timer_enabled(bool on);
  sim::Game* bound_game() const { return bound_; }
  QLabel* message_label() const { return message_; }
  // Sends this side's forfeit (the session's match messages).
  std::function<void()> forfeit_hook;

 Q_SIGNALS:
  // The session ended during a match; the menus come back after RETURN_DELAY_SECONDS.
  void session_ended(const QString& message);

 private:
  void bind(sim::Game* game);
  void begin_turn();
  void on_session_error(const std::string& what);
  void start_match(engine::Dictionary data);
  bool ui_online() const;

  Global& global_;
  MainScene& scene_;
  std::shared_ptr<net::Network> network_;
  QPointer<QTimer> timer_;
  QLabel* message_ = nullptr;
  sim::Game* bound_ = nullptr;
  bool hosting_ = false;
  bool waiting_for_host_ = false;
  // The tick of the turn last reported to the peer.
  std::int64_t reported_tick_ = 0;
  bool reported_ = false;
  double return_in_ = -1.0;
};

}  // namespace app
