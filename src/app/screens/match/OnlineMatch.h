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
// sends the typed lines and emotes. The session's start_game (the host's begin_game, and again once
// both sides asked for a rematch at the end) opens the character select on both machines: each picks
// its own side, and the host's select sends the match data once both picks are in; once each machine
// has loaded what the match needs, the host's start press starts it on both.
//
// Resynchronisation: the resync button shows once this side has been unable to act for more than
// RESYNC_BUTTON_SECONDS (waiting after its lock-in, or for a turn that does not open); request_resync
// asks the opponent (with the chat line "-- wants to resync."), whose resync prompt answers through the
// session. Once both agreed, each machine's match is rebuilt from the common record (the clocks keep
// their banks), the session hears undo_finished when the rebuild has ended, and the rebuilt match's
// next turn opens afresh on both machines.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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
class ReplayManager;
}  // namespace sim

namespace app {

class CharacterSelect;
class ChatWindow;
class Global;
class MatchHost;

class OnlineMatch : public QObject {
  Q_OBJECT

 public:
  // How long the message of a session that ended mid-match stays before the menus come back.
  static constexpr double RETURN_DELAY_SECONDS = 3.0;
  // How long this side must have been unable to act before the resync button shows.
  static constexpr double RESYNC_BUTTON_SECONDS = 5.0;

  // With no session given, the match makes its own.
  OnlineMatch(Global& global, MatchHost& scene, QObject* parent = nullptr,
              std::shared_ptr<net::Network> network = nullptr);
  ~OnlineMatch() override;

  net::Network& network() { return *network_; }
  // The select the session's start_game opens (online, on both machines).
  void set_character_select(CharacterSelect* select) { select_ = select; }
  // Host: the match data (from the host's character select) goes to the peer and the match starts here.
  void start_as_host(engine::Dictionary match_data);
  // Guest: the match starts when the host's match data arrives.
  void wait_for_host();
  bool hosting() const { return hosting_; }
  // Once a frame (the timer calls it while the session is active): polls the session, binds a new
  // match, reports a turn that opened, counts down to the return after an error.
  void frame(double delta_seconds);
  // Saves the style side `side`'s fighter wears into the player's styles (the pause panel's style
  // menu calls it): at once when it is the own side's or its record lets others save it, else after
  // its owner allowed it (asked once a side and match; that side's save button stays off until the
  // next match), and never without a peer to ask. Gives the text for the save label ("" for none).
  QString save_player_style(std::int64_t side);
  // Writes a copy of the style as custom/<name>.style in the user folder under a name not yet taken;
  // gives the label's text.
  QString save_style_file(std::int64_t side, const engine::Variant& style);
  // Asks the opponent to resynchronise both matches; nothing while one is under way or rebuilding.
  void request_resync();
  QPushButton* resync_button() const { return resync_button_; }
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
  // The character select opens for an online match (the session's start_game, on both machines).
  void character_select_requested();

 private:
  // A match the scene holds is to be bound: a new one, not the one going.
  bool needs_bind() const;
  void bind(sim::Game* game);
  void begin_turn();
  void on_session_error(const std::string& what);
  void on_locked_in(const engine::Dictionary& data);
  void start_match(engine::Dictionary data);
  bool ui_online() const;
  void on_match_ended();
  void on_game_ended(const sim::Game& game);
  void on_start_game();
  void show_rematch_menu(bool shown);
  // The opponent left while the post-game menu was up: no rematch any more.
  void quit_on_rematch();
  void update_resync(double delta_seconds);
  void on_style_save_response(std::int64_t target, const std::string& requester_name, bool allowed);
  const engine::Variant* applied_style(std::int64_t side) const;
  // This machine plays the match online (not watching it); and the match the player is in: the bound
  // one online, the scene's own offline.
  bool playing_online() const;
  sim::Game* live_game() const;

  Global& global_;
  MatchHost& scene_;
  std::shared_ptr<net::Network> network_;
  QPointer<QTimer> timer_;
  QPointer<CharacterSelect> select_;
  QLabel* message_ = nullptr;
  ChatWindow* chat_ = nullptr;
  QWidget* post_game_ = nullptr;
  QPushButton* rematch_button_ = nullptr;
  QPushButton* resync_button_ = nullptr;
  sim::Game* bound_ = nullptr;
  // The match whose rebuild (or successor) was asked for: the scene still holds it for a frame or
  // so, and the next may take its place in memory. Each watched match's token lives as long as it.
  sim::Game* leaving_ = nullptr;
  std::weak_ptr<bool> bound_alive_, leaving_alive_;
  static std::weak_ptr<bool> watch(sim::Game* game);
  // The scene's replay record, which the session works on.
  sim::ReplayManager* replays_ = nullptr;
  // This side has been unable to act for this long (seconds).
  double unable_time_ = 0.0;
  // The bound match is a resync's rebuild that has not ended yet.
  bool rebuilding_ = false;
  // The UI layer was told to open the rebuilt match's next turn and has not yet.
  bool resync_turn_pending_ = false;
  // Sides whose owner was asked for its style in this match, and those whose answer is awaited.
  std::set<std::int64_t> style_asked_, style_pending_;
  bool hosting_ = false;
  bool waiting_for_host_ = false;
  // The tick of the turn last reported to the peer.
  std::int64_t reported_tick_ = 0;
  bool reported_ = false;
  double return_in_ = -1.0;
};

}  // namespace app
