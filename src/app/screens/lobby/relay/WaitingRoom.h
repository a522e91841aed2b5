#pragma once
// The room view of the relay and LAN lobby screen: one room's title and code, its players and
// spectators, the ready flags, the room chat, and the buttons to start, leave, watch and offer a
// replay challenge. Everything it knows comes from the session (Network) and, on LAN, the LAN
// session; it goes back to the screen's browse state through `browse_requested`.
//
// Names and messages from other players are shown as plain text (escaped), through the word filter;
// a colour is drawn only when it is six hexadecimal digits.
//
// Replay challenges go through `ChallengeCalls`, which the owner fills from the session's challenge
// operations; the session's challenge signals come in through the on_challenge_* slots.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "engine/Variant.h"
#include "net/ProfanityFilter.h"
#include "net/relay/RelaySocket.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace net {
class LanSession;
class Network;
}  // namespace net

namespace app {

class SoundPlayer;
class UIManager;

class WaitingRoom : public QWidget {
  Q_OBJECT

 public:
  // The session's replay-challenge operations; an empty one does nothing (false for `pending`).
  struct ChallengeCalls {
    std::function<void(const engine::Dictionary& match_data, std::int64_t side)> send;
    std::function<void()> accept;
    std::function<void()> decline;
    std::function<void()> cancel;
    // An incoming challenge awaits this side's answer.
    std::function<bool()> pending;
    // Opens the replay picker for a challenge against this opponent; the pick comes back through
    // on_replay_picked.
    std::function<void(const std::string& opponent_name)> open_picker;
  };

  static constexpr int START_WAIT_MS = 5000;
  static constexpr int START_CHECK_MS = 100;

  WaitingRoom(net::Network& network, net::LanSession* lan, UIManager* ui, QWidget* parent = nullptr);
  ~WaitingRoom() override;

  bool direct_connect = false;
  // Set by the screen's first opening; several handlers wait for it.
  bool showing = false;
  ChallengeCalls challenge;
  // Opens a relay connection for watching a room (the screen's socket factory).
  std::function<std::unique_ptr<net::RelaySocket>()> make_socket;
  std::function<std::string(const std::string&)> word_filter = [](const std::string& text) {
    return net::ProfanityFilter::filter(text);
  };

  void enter_room_view(const QString& code, bool spectating = false);
  void enter_lan_room_view();
  // Clears the room view (the screen calls it on returning to browse and on opening).
  void leave_room_view();
  bool in_room_view() const { return in_room_; }
  const QString& current_room_code() const { return current_room_code_; }
  const QString& room_code_prefix() const { return room_code_prefix_; }
  bool resume_spectate = false;
  bool start_in_progress() const { return start_in_progress_; }

  // The player list changed, a connection came up, a room was hosted (the second player's sound).
  void refresh_lobby(bool hosting = false);
  void hide_challenge_controls();
  bool can_challenge() const;
  // The other player's registered name, "" when none.
  std::string opponent_name() const;
  void stop_room_info_timer();

  // ---- Replay challenges (the session's signals and the picker's answer) ----
  void on_challenge_received(const std::string& challenger_name, const engine::Dictionary& replay_data,
                             std::int64_t challenger_side);
  void on_challenge_declined(const std::string& reason, const engine::Variant& detail);
  void on_challenge_cancelled();
  // A notice about this side's challenge (its refusal, or why it could not be sent), with "ok".
  void show_challenge_notice(const QString& text);
  void on_replay_picked(const engine::Variant& match_data, const QString& path);

  QLabel* title_label() const { return title_; }
  QPushButton* code_button() const { return code_button_; }
  QLabel* players_label() const { return players_; }
  QLabel* spectators_label() const { return spectators_; }
  QLabel* status_label() const { return status_; }
  QPushButton* ready_button() const { return ready_; }
  QPushButton* watch_button() const { return watch_; }
  QPushButton* challenge_button() const { return challenge_button_; }
  QPushButton* start_button() const { return start_; }
  QPushButton* leave_button() const { return leave_; }
  QTextEdit* chat_history() const { return chat_history_; }
  QLineEdit* chat_edit() const { return chat_edit_; }
  QPushButton* chat_send_button() const { return chat_send_; }
  QWidget* side_picker() const { return side_picker_; }
  QPushButton* side_button(int side) const { return side == 1 ? side1_ : side2_; }
  QCheckBox* restore_timers_box() const { return restore_timers_; }
  QWidget* incoming_dialog() const { return incoming_; }
  QLabel* incoming_label() const { return incoming_label_; }
  QPushButton* accept_button() const { return accept_; }
  QPushButton* decline_button() const { return decline_; }
  int challenge_sounds() const { return challenge_sounds_; }
  const engine::Variant& pending_replay_match_data() const { return pending_replay_; }

  // One chat line as the view shows it: "<name> message", the name in its colour when valid.
  static QString chat_line_html(const std::string& name, const std::string& message, const std::string& color,
                                const std::function<std::string(const std::string&)>& filter);

 Q_SIGNALS:
  // Back to the screen's browse state; a non-empty message goes to its error text.
  void browse_requested(const QString& message);
  // A text for the screen's error label, the room view staying.
  void error_shown(const QString& message);
  // The host's start went through: the screen hides and the character select opens on both sides.
  void match_starting();
  // The room view has opened: the screen hides its browse state.
  void entered();
  // The ready toggle was pressed (tests and the screen may listen).
  void ready_toggled(bool ready);

 private:
  void on_room_info(const engine::Variant& info);
  void update_room_roles(const engine::Dictionary& info);
  void update_lan_room_info();
  void on_start_pressed();
  void check_sides_synced();
  void on_leave_pressed();
  void on_opponent_left();
  void on_room_closed(const std::string& player_name);
  void on_spectate_declined(const std::string& reason);
  void on_watch_pressed();
  void on_match_live_changed(bool live);
  void send_chat();
  void add_chat_line(const std::string& name, const std::string& message, const std::string& color);
  void redraw_chat_history();
  void scroll_chat_to_end();
  void copy_code();
  void set_code_text(bool copied);
  void set_player_names(const std::vector<std::string>& names);
  void set_spectator_names(const std::vector<std::string>& names);
  void close_side_picker();
  void show_side_picker();
  bool is_fighter() const;
  std::vector<std::string> lan_player_names() const;
  bool lan_all_ready() const;
  bool relay_both_ready() const;

  net::Network& network_;
  net::LanSession* lan_ = nullptr;
  bool in_room_ = false;
  bool spectating_view_ = false;
  QString current_room_code_;
  QString room_code_prefix_ = "Room: ";
  bool start_in_progress_ = false;
  int start_waited_ms_ = 0;
  bool can_start_mark_ = false;
  bool opponent_seen_ = false;
  bool picker_connected_ = false;
  engine::Variant pending_replay_;
  int challenge_sounds_ = 0;

  QLabel* title_ = nullptr;
  QPushButton* code_button_ = nullptr;
  QLabel* players_ = nullptr;
  QLabel* spectators_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ready_ = nullptr;
  QPushButton* watch_ = nullptr;
  QPushButton* challenge_button_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* leave_ = nullptr;
  QTextEdit* chat_history_ = nullptr;
  QLineEdit* chat_edit_ = nullptr;
  QPushButton* chat_send_ = nullptr;
  QTimer* room_info_timer_ = nullptr;
  QTimer* start_timer_ = nullptr;
  QTimer* copy_timer_ = nullptr;
  SoundPlayer* challenge_sound_ = nullptr;
  QWidget* side_picker_ = nullptr;
  QLabel* side_label_ = nullptr;
  QPushButton* side1_ = nullptr;
  QPushButton* side2_ = nullptr;
  QCheckBox* restore_timers_ = nullptr;
  QWidget* incoming_ = nullptr;
  QLabel* incoming_label_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* decline_ = nullptr;
};

}  // namespace app
