#pragma once
// The store lobby room: the screen of a player inside a store lobby and not in a match. It shows the
// lobby's name and code, the members (LobbyUser rows, with their challenge buttons and the own
// idle/busy button), the running matches (LobbyMatch rows, with spectate), the lobby's match settings
// panel (editable by the owner only, until the owner locks it for the rest of the lobby's life), and
// a place for the chat. Over it open the challenge dialogs (outgoing, incoming, replay challenge,
// notice), the side picker of an outgoing replay challenge, and the spectate, lobby loading, mods
// loading, replay loading and version mismatch overlays.
//
// The lobby logic is SteamLobby's: this screen calls its operations and answers its signals. The
// challenge queue is the lobby's too: a second challenge waits there and reaches this screen as the
// next received_challenge once the one on screen is answered or withdrawn.
//
// Showing the screen (show(), from hidden) prepares it for the current lobby: a member who does not
// own the lobby waits behind the loading overlay for the lobby's settings. A hidden screen rebuilds
// nothing; while hidden it only keeps the settings panel's state current.
//
// The shell puts a room on its main window (attach_lobby_room) through open_on_lobby_join,
// open_replay_picker and the replay pick's answers.
//
// The chat window in the room is the lobby's (with its store half); it posts the join and leave
// notices from the lobby's membership events. A member row's avatar opens the lobby's member actions
// menu, which the room shows and which outlives the rebuild of the rows.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/screens/lobby/room/LobbyConnections.h"
#include "engine/Variant.h"
#include "store/lobby/LobbyMember.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace net {
class Network;
}
namespace store {
class SteamLobby;
}

namespace app {

class ChatWindow;
class GameSettingsPanelContainer;
class Global;
class LobbyMatch;
class LobbyUser;
class SoundPlayer;
class UIManager;

class LobbyRoom : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* WRONG_VERSION_TEXT =
      "Mismatched versions. Make sure your game is fully updated, or you have the same mods "
      "enabled.\n\nYour game: %1 \nThis lobby: %2";

  // `session` is the window's online session (its errors show on the error line; leaving stops it).
  LobbyRoom(Global& global, store::SteamLobby& lobby, net::Network& session, UIManager* ui = nullptr,
            QWidget* parent = nullptr);
  ~LobbyRoom() override;

  // Runs `open` each time the player enters a lobby, for as long as the room lives.
  void open_on_lobby_join(std::function<void()> open);

  // Opens the replay browser to pick a replay for a challenge to the named member; the pick comes back
  // through on_replay_picked, a cancel through on_replay_pick_cancelled. Unset: no replay challenges.
  std::function<void(const std::string& opponent_name)> open_replay_picker;

  // ---- What the screen does (the handlers of its signals and buttons) ----
  void init();
  void _refresh_settings_panel_state();
  void _on_retrieved_lobby_members(const std::vector<store::LobbyMember>& members);
  void on_replay_picked(const engine::Dictionary& match_data);
  void on_replay_pick_cancelled();
  // A replay browser opened by open_replay_picker is still picking.
  bool picking_replay() const { return picking_replay_; }
  void leave();
  // The per-frame pass (error line, match rows' characters, mods overlay); runs on a timer while shown.
  void process_frame();

  // ---- State ----
  const std::map<std::int64_t, std::pair<store::LobbyMember, store::LobbyMember>>& matches() const {
    return matches_;
  }
  bool handshake_made() const { return handshake_made_; }
  bool incoming_is_replay_challenge() const { return incoming_is_replay_challenge_; }
  int challenge_sounds() const { return challenge_sounds_; }
  std::vector<LobbyUser*> user_rows() const;
  std::vector<LobbyMatch*> match_rows() const;
  LobbyUser* user_row(std::int64_t steam_id) const;

  // ---- Controls by node ----
  QLabel* lobby_label() const { return lobby_label_; }
  QLabel* room_code() const { return room_code_; }
  QWidget* user_list() const { return user_list_; }
  QWidget* match_list() const { return match_list_; }
  GameSettingsPanelContainer* settings_panel() const { return settings_; }
  QPushButton* lock_button() const { return lock_button_; }
  QWidget* lock_dialog() const { return lock_dialog_; }
  QPushButton* lock_confirm_button() const { return lock_confirm_; }
  QPushButton* lock_cancel_button() const { return lock_cancel_; }
  QWidget* send_challenge_dialog() const { return send_dialog_; }
  QPushButton* challenge_cancel_button() const { return send_cancel_; }
  QWidget* challenge_dialog() const { return incoming_; }
  QLabel* challenge_label() const { return incoming_label_; }
  QPushButton* accept_button() const { return accept_; }
  QPushButton* decline_button() const { return decline_; }
  QWidget* side_picker() const { return side_picker_; }
  QLabel* side_picker_label() const { return side_label_; }
  QPushButton* side_button(int side) const { return side == 1 ? side1_ : side2_; }
  QCheckBox* restore_timers_box() const { return restore_timers_; }
  QPushButton* side_cancel_button() const { return side_cancel_; }
  QWidget* spectate_overlay() const { return spectate_rect_; }
  QLabel* spectate_status_label() const { return spectate_status_; }
  QPushButton* spectate_cancel_button() const { return spectate_cancel_; }
  QWidget* lobby_loading_overlay() const { return loading_lobby_; }
  QWidget* mods_loading_overlay() const { return loading_mods_; }
  QWidget* replay_loading_overlay() const { return replay_loading_; }
  QLabel* replay_loading_label() const { return replay_loading_label_; }
  QWidget* wrong_version_screen() const { return wrong_version_; }
  QLabel* wrong_version_label() const { return wrong_version_label_; }
  QPushButton* wrong_version_quit_button() const { return wrong_version_quit_; }
  QPushButton* back_button() const { return back_; }
  QLabel* error_line() const { return error_line_; }
  // The chat's place in the room, and the chat window in it.
  QWidget* chat_slot() const { return chat_slot_; }
  ChatWindow* chat() const { return chat_; }
  // The member actions menu (the lobby's items for the member it was opened for).
  QMenu* member_menu() const { return member_menu_; }

 Q_SIGNALS:
  // The player left the lobby from this screen (the main scene reloads next).
  void left();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build(UIManager* ui);
  void connect_lobby();
  void finish_showing();
  void rebuild_lists(const std::vector<store::LobbyMember>& members);
  void open_member_menu(std::int64_t steam_id, const QPoint& global);
  void on_received_challenge(std::int64_t challenger);
  void on_received_replay_challenge(std::int64_t challenger, const engine::Dictionary& replay,
                                    std::int64_t side);
  void on_replay_challenge_declined(const engine::Variant& reason, const engine::Variant& detail);
  void on_accept();
  void on_decline();
  void on_replay_challenge_pressed(const store::LobbyMember& member);
  void show_side_picker();
  void pick_side(std::int64_t side);
  void close_side_picker();
  void on_spectate_requested(const store::LobbyMember& player);
  void hide_spectate_overlay();
  void play_challenge_sound();
  bool is_owner() const;
  std::vector<std::string> _missing_chars_for_replay(const engine::Dictionary& replay) const;

  Global& global_;
  store::SteamLobby& lobby_;
  net::Network& session_;
  LobbyConnections lobby_signals_;

  std::map<std::int64_t, std::pair<store::LobbyMember, store::LobbyMember>> matches_;
  std::optional<store::LobbyMember> pending_replay_challenge_member_;
  std::optional<engine::Dictionary> pending_replay_match_data_;
  bool incoming_is_replay_challenge_ = false;
  bool handshake_made_ = false;
  bool _was_owner = false;
  bool waiting_settings_ = false;
  bool picking_replay_ = false;
  int challenge_sounds_ = 0;
  // The lobby owner the member rows were built with.
  std::int64_t rows_owner_ = 0;

  QLabel* lobby_label_ = nullptr;
  QLabel* room_code_ = nullptr;
  QWidget* user_list_ = nullptr;
  QVBoxLayout* user_rows_ = nullptr;
  QWidget* match_list_ = nullptr;
  QVBoxLayout* match_rows_ = nullptr;
  GameSettingsPanelContainer* settings_ = nullptr;
  QPushButton* lock_button_ = nullptr;
  QWidget* lock_dialog_ = nullptr;
  QPushButton* lock_confirm_ = nullptr;
  QPushButton* lock_cancel_ = nullptr;
  QWidget* send_dialog_ = nullptr;
  QPushButton* send_cancel_ = nullptr;
  QWidget* incoming_ = nullptr;
  QLabel* incoming_label_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* decline_ = nullptr;
  SoundPlayer* challenge_sound_ = nullptr;
  QWidget* side_picker_ = nullptr;
  QLabel* side_label_ = nullptr;
  QPushButton* side1_ = nullptr;
  QPushButton* side2_ = nullptr;
  QCheckBox* restore_timers_ = nullptr;
  QPushButton* side_cancel_ = nullptr;
  QWidget* spectate_rect_ = nullptr;
  QLabel* spectate_status_ = nullptr;
  QPushButton* spectate_cancel_ = nullptr;
  QWidget* loading_lobby_ = nullptr;
  QWidget* loading_mods_ = nullptr;
  QWidget* replay_loading_ = nullptr;
  QLabel* replay_loading_label_ = nullptr;
  QWidget* wrong_version_ = nullptr;
  QLabel* wrong_version_label_ = nullptr;
  QPushButton* wrong_version_quit_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* error_line_ = nullptr;
  QWidget* chat_slot_ = nullptr;
  ChatWindow* chat_ = nullptr;
  QMenu* member_menu_ = nullptr;
  QTimer* frame_timer_ = nullptr;
};

}  // namespace app
