#pragma once
// The relay and LAN lobby screen. One class, two screens: the relay screen (direct_connect false)
// lists the relay server's public rooms, hosts a room (public or private) and joins one by its code
// or from the list; the LAN screen (direct_connect true) lists the rooms heard on the local network
// and hosts or joins an address and port. Either turns into the room view (WaitingRoom) once in a
// room, from where the host starts the match.
//
// The screen talks to the network only through the session (Network), the LAN session and, while
// no room is held on the relay, the browsing connection (RelayBrowser) whose answers arrive as the
// session's signals.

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
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace net {
class LanSession;
class Network;
}  // namespace net

namespace app {

class Global;
class LobbyEntry;
class RelayBrowser;
class UIManager;
class WaitingRoom;

class RelayLobby : public QWidget {
  Q_OBJECT

 public:
  static constexpr int REFRESH_MS = 2000;
  static constexpr std::int64_t LAN_DEFAULT_PORT = 52450;

  // `lan` may be null on the relay screen.
  RelayLobby(Global& global, net::Network& network, net::LanSession* lan, UIManager* ui, bool direct_connect,
             QWidget* parent = nullptr);
  ~RelayLobby() override;

  const bool direct_connect;
  bool showing = false;
  bool show_match_list = false;
  std::vector<engine::Dictionary> match_list;
  bool match_list_request_in_flight = false;
  std::string _last_match_list_signature;
  QString pending_lan_room_name;
  bool show_custom_character_lobbies = true;
  bool show_vanilla_lobbies = true;
  bool experimental_mode = false;
  // Mods are active (the custom-characters toggle is usable).
  std::function<bool()> mods_active = [] { return false; };
  // The rematch menu of a finished match is up.
  std::function<bool()> rematch_menu;
  // A new connection to the relay server (the game's Qt socket to the relay address by default).
  std::function<std::unique_ptr<net::RelaySocket>()> make_socket;
  std::function<std::string(const std::string&)> name_filter = [](const std::string& name) {
    return net::ProfanityFilter::filter(name);
  };

  void show_lobby();
  void hide_lobby();
  // The other lobby screen opens instead (a tab): this one hides and stops answering the session's
  // errors, which are the other screen's from now on.
  void hide_for_other_screen();
  void _on_host_pressed();
  void _on_join_pressed();
  void _on_spectate_pressed(const QString& code);
  void _on_back_pressed();
  void _return_to_lobby_browse();
  void rebuild_rows();
  void remove_rows();
  void refresh();
  // Polls the browsing connection and the LAN session (a timer calls it once a frame).
  void frame();

  WaitingRoom* room() const { return room_; }
  RelayBrowser* browser() const { return browser_.get(); }
  QLineEdit* name_edit() const { return name_edit_; }
  QLineEdit* room_name_edit() const { return room_name_edit_; }
  QLineEdit* room_code_edit() const { return room_code_edit_; }
  QLineEdit* ip_edit() const { return ip_edit_; }
  QLineEdit* port_edit() const { return port_edit_; }
  QPushButton* public_button() const { return public_button_; }
  QPushButton* charloader_button() const { return charloader_button_; }
  QPushButton* host_button() const { return host_button_; }
  QPushButton* join_button() const { return join_button_; }
  QPushButton* spectate_button() const { return spectate_button_; }
  QPushButton* refresh_button() const { return refresh_button_; }
  QPushButton* filter_incompatible_button() const { return filter_incompatible_; }
  QPushButton* filter_full_button() const { return filter_full_; }
  QComboBox* sort_button() const { return sort_; }
  QPushButton* custom_char_on() const { return custom_on_; }
  QPushButton* custom_char_off() const { return custom_off_; }
  QLineEdit* code_search() const { return code_search_; }
  QPushButton* search_button() const { return search_button_; }
  QLabel* active_players() const { return active_players_; }
  QLabel* connecting_label() const { return connecting_label_; }
  QLabel* warning_label() const { return warning_label_; }
  QLabel* error_label() const { return error_label_; }
  QPushButton* steam_tab() const { return steam_tab_; }
  QPushButton* relay_tab() const { return crossplay_tab_; }
  QPushButton* direct_tab() const { return direct_tab_; }
  QPushButton* back_button() const { return back_button_; }
  QWidget* match_list_container() const { return list_container_; }
  std::vector<LobbyEntry*> rows() const;
  bool flashing() const;

 Q_SIGNALS:
  void quit_on_rematch();
  // The tabs: the owner opens the other screen.
  void steam_lobbies_requested();
  void relay_lobbies_requested();
  void direct_lobbies_requested();
  // The host's start went through (the screen has hidden itself; the character select opens).
  void match_starting();

 private:
  void build_controls();
  void connect_session();
  void on_browser_opened();
  void on_connection_failed();
  void on_game_error(const std::string& what);
  void on_match_list(const engine::Array& list);
  void on_player_count(std::int64_t count);
  void on_lan_rooms(const engine::Array& rooms);
  void request_match_list();
  void on_row_selected(LobbyEntry* row);
  void on_custom_toggled();
  void open_browser();
  void flash_invalid_name();
  void save_name();
  std::string trimmed_name() const;
  void set_error(const QString& text);
  void enable_host_join();
  void set_join_from_fields();
  void show_browse_controls();
  void hide_browse_controls();
  void enter_lan_room_view();

  Global& global_;
  net::Network& network_;
  net::LanSession* lan_ = nullptr;
  std::unique_ptr<RelayBrowser> browser_;
  WaitingRoom* room_ = nullptr;
  QString pending_join_code_;
  bool awaiting_code_ = false;

  QLabel* lobby_label_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  QLineEdit* room_name_edit_ = nullptr;
  QLineEdit* room_code_edit_ = nullptr;
  QLineEdit* ip_edit_ = nullptr;
  QLineEdit* port_edit_ = nullptr;
  QPushButton* public_button_ = nullptr;
  QPushButton* charloader_button_ = nullptr;
  QPushButton* host_button_ = nullptr;
  QPushButton* join_button_ = nullptr;
  QLabel* spectate_header_ = nullptr;
  QPushButton* spectate_button_ = nullptr;
  QWidget* connect_panel_ = nullptr;
  QWidget* filter_bar_ = nullptr;
  QWidget* list_panel_ = nullptr;
  QWidget* list_container_ = nullptr;
  QVBoxLayout* list_rows_ = nullptr;
  QPushButton* refresh_button_ = nullptr;
  QPushButton* filter_incompatible_ = nullptr;
  QPushButton* filter_full_ = nullptr;
  QComboBox* sort_ = nullptr;
  QPushButton* custom_on_ = nullptr;
  QPushButton* custom_off_ = nullptr;
  QLineEdit* code_search_ = nullptr;
  QPushButton* search_button_ = nullptr;
  QLabel* active_players_ = nullptr;
  QLabel* connecting_label_ = nullptr;
  QLabel* warning_label_ = nullptr;
  QLabel* disabled_label_ = nullptr;
  QLabel* error_label_ = nullptr;
  QWidget* nav_bar_ = nullptr;
  QPushButton* steam_tab_ = nullptr;
  QPushButton* crossplay_tab_ = nullptr;
  QPushButton* direct_tab_ = nullptr;
  QPushButton* back_button_ = nullptr;
  QTimer* refresh_timer_ = nullptr;
  QTimer* frame_timer_ = nullptr;
  QTimer* flash_timer_ = nullptr;
  int flash_steps_ = 0;
};

}  // namespace app
