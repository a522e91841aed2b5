#pragma once
// The chat window of the match screen and of the lobby screens: every link's chat (the session's
// in-match lines, the relay's match and room chat, the store lobby's chat), system lines, the
// session's errors in a match, spectators coming and going on the store, and the style-save prompt.
// It keeps no chat record: store lines are recorded by the lobby, relay lines by the session, and the
// views are rebuilt from those records when the context changes. Three views, one on screen: lobby,
// match and users; in a match a tab strip chooses.
//
// Every text that is not the window's own (names, messages, error texts, the style-save names) is
// cleaned, masked by the word filter and escaped before it goes into a line, so it shows as typed and
// opens no tag; a colour is drawn only when it is six hex digits.
//
// The input (ChatInputLine) sends through on_message_ready: a quick repeat is dropped, a line over
// the one chat limit of every link (net::MAX_CHAT_MESSAGE_CHARS) stays in the line with "message too
// long (n/limit)", the emote commands run ("/em ", and offline "/em1 " and "/em2 "; also bounded, since
// emotes are recorded in replays), and the rest goes over the link in use or shows here when there is
// none.
//
// A screen that places the window gives it the session and, in a store lobby, the lobby; that is all.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "app/chat/ChatInputLine.h"
#include "engine/Signal.h"

class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace net {
class Network;
}
namespace sim {
class Game;
}
namespace store {
class SteamLobby;
}

namespace app {

class StoreChat;

class ChatWindow : public QWidget {
  Q_OBJECT

 public:
  // A view keeps this many capped lines.
  static constexpr int MAX_LINES = 300;
  static constexpr int SCROLL_STICK_PX = 5;
  static constexpr qint64 REPEAT_MS = 250;
  static constexpr int USERS_REFRESH_MS = 500;
  static constexpr const char* ERROR_COLOR = "ff8866";
  static constexpr const char* PROMPT_GREEN = "#33dd55";
  static constexpr const char* PROMPT_RED = "#dd3333";
  static constexpr const char* LOADING_LINE = "loading messages...";
  enum Tab { TAB_MATCH = 0, TAB_LOBBY = 1, TAB_PLAYERS = 2 };

  // `lobby`: the store lobby whose chat the window shows; none: the session's own (on the store), if
  // any. The lobby must outlive the window.
  explicit ChatWindow(net::Network& network, QWidget* parent = nullptr, store::SteamLobby* lobby = nullptr);
  // The store lobby of a window made before its session reached the store (the match screen's):
  // from now on it shows and sends that lobby's chat. Nothing when it has one already.
  void attach_lobby(store::SteamLobby& lobby);
  ~ChatWindow() override;

  // ---- Showing lines ----
  void toggle();
  // A system line ":: " + text in the active view, with the chat sound.
  void god_message(const std::string& text);
  // A chat line of side 1 or 2, as the session delivers it (also a local line with no link).
  void on_chat_message_received(std::int64_t player_id, const std::string& message);
  // A relay chat line under a name (also a local line under the own name).
  void on_relay_chat_message_received(const std::string& sender_name, const std::string& message);
  void on_room_chat_received(const std::string& sender_name, const std::string& message);
  // A live store lobby line, routed by its scope and the sender's status.
  void on_steam_chat_message_received(std::int64_t steam_id, const std::string& message,
                                      const std::string& scope, const std::string& match_key);
  void play_chat_sound();
  bool is_muted() const;
  // Sounds stop while the window is hidden (the placing screen's choice).
  void set_force_mute_on_hide(bool on) { force_mute_on_hide_ = on; }
  int chat_sounds() const { return chat_sounds_; }
  // A hidden window opens for a new line of a match that the player is told of (the match screen's:
  // it starts closed, so that it covers nothing of the stage until there is a line to read).
  bool opens_on_new_line = false;

  // ---- The input and sending ----
  // The input's text: repeat and length checks, then send_message.
  void on_message_ready(const QString& message);
  // True when the text was a command, which has then been carried out.
  bool process_command(const std::string& message);
  // Commands, then the link in use, or a local line when there is none.
  void send_message(const std::string& message);
  void line_edit_focus();
  bool line_edit_focused() const;
  void unfocus_line_edit();
  bool point_is_inside(const QPoint& global) const;
  // The match an offline emote goes to (replays, local matches); unset: the session's match.
  std::function<sim::Game*()> running_match;
  // The store's achievements (SteamKestro::unlock_achievement), set by the screen; unset: none.
  std::function<void(const std::string&)> unlock_achievement;

  // ---- Style-save permission ----
  void on_style_save_request_received(std::int64_t target_player_id, std::int64_t requester_id,
                                      const std::string& requester_name, const std::string& style_name);
  void answer_style_save(bool allowed);
  void on_style_save_response_received(std::int64_t target_player_id, std::int64_t requester_id,
                                       const std::string& requester_name, bool allowed);
  bool style_request_pending() const { return pending_style_request_; }
  void clear_style_request();
  QWidget* style_prompt() const { return style_prompt_; }
  QPushButton* style_yes_button() const { return style_yes_; }
  QPushButton* style_no_button() const { return style_no_; }

  // ---- State, for the screens and tests ----
  bool _in_match() const;
  // "lobby", "match" or "players".
  std::string _active_category() const;
  void _update_tabs_visibility();
  void _replay_chat_history();
  void _rebuild_lobby_container_from_history();
  void _rebuild_match_container_from_history();
  void _rebuild_player_list();
  // The member actions menu for a store member at a screen point (not for the own account).
  void open_user_menu(std::int64_t steam_id, const QPoint& global);

  ChatInputLine* input() const { return input_; }
  QLabel* notice() const { return notice_; }
  QTabBar* tabs() const { return tabs_; }
  QToolButton* strip_toggle() const { return strip_toggle_; }
  QTextEdit* lobby_view() const { return lobby_view_; }
  QTextEdit* match_view() const { return match_view_; }
  QWidget* users_view() const { return users_view_; }
  QMenu* user_menu() const { return user_menu_; }
  StoreChat* store_chat() const { return store_.get(); }
  // The view that takes the active category's lines (the lobby view for the users tab).
  QTextEdit* active_view() const;
  // The text of the chat view on screen as the tabs were last evaluated, one line a row.
  QString plain_text() const;
  static QString plain_text(const QTextEdit* view);
  bool unread_match() const { return unread_match_; }
  bool unread_lobby() const { return unread_lobby_; }

 protected:
  // Escape closes the window (and gives up the input's focus), as the chat button would.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ViewState {
    bool stuck = true;
    bool loading_line = false;
  };
  bool on_store() const;
  bool online() const;
  bool store_spectating() const;
  QTextEdit* container_for(const std::string& category) const;
  QTextEdit* make_view(const char* name);
  // Adds a line at the end and trims the view to MAX_LINES (never the loading line).
  void append_line(QTextEdit* view, const QString& html);
  void scroll_to_end_later(QTextEdit* view);
  void mark_unread(const std::string& category);
  void set_current_tab(int index);
  void refresh_titles();
  void apply_loading_line(QTextEdit* view, bool loading);
  void clear_view(QTextEdit* view);
  QString compose_store_line(std::int64_t steam_id, const std::string& message) const;
  QString compose_relay_line(const std::string& name, const std::string& message,
                             const std::string& color) const;
  std::string store_name_color(std::int64_t steam_id) const;
  std::string name_color_for(const std::string& name) const;
  std::string _categorize_message(std::int64_t steam_id) const;
  void on_game_error(const std::string& what);
  void on_match_ready();
  void on_lobby_data_update();
  void on_member_line(const std::string& name, const char* what);
  void _refresh_match_spectators();
  void show_local_emote(std::int64_t side, const std::string& text);
  // A new line the player is told of: the chat sound, and the window opens when it is set to.
  void tell_player();
  ViewState& state_of(QTextEdit* view);

  net::Network& network_;
  std::unique_ptr<StoreChat> store_;
  QTabBar* tabs_ = nullptr;
  QToolButton* strip_toggle_ = nullptr;
  QToolButton* mute_button_ = nullptr;
  QToolButton* hide_button_ = nullptr;
  QTextEdit* lobby_view_ = nullptr;
  QTextEdit* match_view_ = nullptr;
  QWidget* users_view_ = nullptr;
  QVBoxLayout* users_box_ = nullptr;
  QMenu* user_menu_ = nullptr;
  std::int64_t menu_target_ = 0;
  ChatInputLine* input_ = nullptr;
  QLabel* notice_ = nullptr;
  QWidget* style_prompt_ = nullptr;
  QPushButton* style_yes_ = nullptr;
  QPushButton* style_no_ = nullptr;
  QTimer* users_timer_ = nullptr;
  std::map<const QTextEdit*, ViewState> view_states_;

  bool unread_match_ = false;
  bool unread_lobby_ = false;
  bool was_in_match_ = false;
  bool force_mute_on_hide_ = false;
  int chat_sounds_ = 0;
  std::string last_match_key_;
  std::map<std::int64_t, std::string> known_spectators_;
  std::string known_spectators_key_;

  bool pending_style_request_ = false;
  std::int64_t style_target_ = 0;
  std::int64_t style_requester_id_ = 0;
  std::string style_requester_;

  QString last_text_;
  qint64 last_text_ms_ = 0;
  bool text_accepted_ = false;
  QElapsedTimer clock_;
  bool focus_pending_ = false;

  // The lobby's signals, given back when the window goes (the lobby outlives every screen).
  std::vector<std::function<void()>> disconnects_;
};

}  // namespace app
