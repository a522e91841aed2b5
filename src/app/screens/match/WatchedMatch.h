#pragma once
// A relay room's match watched on the match screen. The session's acceptance brings the match data and
// the frames recorded so far; the main scene builds the match from them as a spectated replay, which
// catches up by playing the frames back and then follows live: the match feeds each recorded action to
// its fighter as its tick comes, so the frames the feed sends later extend it. The spectator never
// acts: the panels stay closed, the HUD and the clocks show both fighters.
//
// The watch ends when the match is over on screen, when the room closes (the host left), when the
// players leave the match or when the relay connection ends. The match plays on through the frames
// that are here: to its end when that was among them, else until it has caught up, where it stops and
// the reason shows over it. RETURN_DELAY_SECONDS later the scene reloads into the relay lobby.

#include <cstdint>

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
class MatchHost;

class WatchedMatch : public QObject {
  Q_OBJECT

 public:
  static constexpr double RETURN_DELAY_SECONDS = 3.0;

  // The session is the window's (OnlineMatch polls it); it may go before this object does.
  WatchedMatch(Global& global, MatchHost& scene, net::Network& network, QObject* parent = nullptr);
  ~WatchedMatch() override;

  // Once a frame: binds the match the scene built, gives a forfeit to the match once it has caught up,
  // counts down to the lobby.
  void frame(double delta_seconds);
  // Starts or stops the frame timer (tests step frame() by hand).
  void set_timer_enabled(bool on);

  // A watched match is on screen (from its acceptance until the scene reloads).
  bool watching() const { return watching_; }
  sim::Game* watched_game() const { return bound_; }
  // Why the watch was cut short, shown over the match ("" for a match that played to its end).
  const QString& end_text() const { return end_text_; }
  bool returning() const { return return_in_ >= 0.0; }
  QLabel* message_label() const { return message_; }
  // The watch was ended from outside the session (a store lobby's spectate): plays out as any end.
  void end_watch(const QString& text) { on_watch_ended(text); }

 Q_SIGNALS:
  // This side gave the watch up (refused, over, or its end heard), after telling the session.
  void watch_left();

 private:
  void leave_session();
  void start(const engine::Dictionary& data);
  void bind(sim::Game* game);
  void take_frames();
  void on_watch_ended(const QString& text);
  void on_match_over();
  void show_end();
  bool frames_finished() const;
  bool caught_up() const;

  Global& global_;
  MatchHost& scene_;
  net::Network& network_;
  QPointer<QTimer> timer_;
  QLabel* message_ = nullptr;
  sim::Game* bound_ = nullptr;
  bool watching_ = false;
  // The watch has ended; the match plays on through the frames it has.
  bool playing_out_ = false;
  bool over_ = false;
  QString end_text_;
  // A side's forfeit that waits until the match has played every frame before it.
  std::int64_t pending_forfeit_ = 0;
  double return_in_ = -1.0;
};

}  // namespace app
