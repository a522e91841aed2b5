#pragma once
// The direct-address lobby: host on a port or join an address and port, see who is connected, and
// Start on the host once both players are there. Everything goes through the session (Network) and
// its signals; the screen polls nothing itself.
//
// Only the direct mode exists: the relay mode (room list, room codes, server selector) needs the
// relay client. Its tabs open the store lobby browser and the relay and LAN screens. Names pass the word filter: the own one before it is used or saved, the peer's as
// the list shows it (the session keeps a peer's name as it came).

#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "net/ProfanityFilter.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace net {
class Network;
}

namespace app {

class Global;
class SoundPlayer;
class UIManager;

class NetworkLobby : public QWidget {
  Q_OBJECT

 public:
  NetworkLobby(Global& global, net::Network& network, UIManager* ui, QWidget* parent = nullptr);
  ~NetworkLobby() override;

  bool direct_connect = true;
  bool showing = false;
  // The rematch menu of a finished match is up (the session's flag, which the online match sets).
  std::function<bool()> rematch_menu;
  // Masks listed words in a player name before it is used, saved or shown.
  std::function<std::string(const std::string&)> name_filter = [](const std::string& name) {
    return net::ProfanityFilter::filter(name);
  };

  void show_lobby();
  void _on_host_pressed();
  void _on_join_pressed();
  void _on_start_pressed();
  void _on_back_pressed();
  void refresh_player_list();

  QLineEdit* name_edit() const { return name_edit_; }
  QLineEdit* ip_edit() const { return ip_edit_; }
  QLineEdit* port_edit() const { return port_edit_; }
  QPushButton* host_button() const { return host_button_; }
  QPushButton* join_button() const { return join_button_; }
  QPushButton* start_button() const { return start_button_; }
  QPushButton* back_button() const { return back_button_; }
  QWidget* nav_bar() const { return nav_bar_; }
  QPushButton* steam_tab() const { return steam_tab_; }
  QPushButton* relay_tab() const { return relay_tab_; }
  QPushButton* lan_tab() const { return lan_tab_; }
  QListWidget* player_list() const { return player_list_; }
  QLabel* error_label() const { return error_label_; }
  int challenge_sounds() const { return challenge_sounds_; }

 Q_SIGNALS:
  void quit_on_rematch();
  // The host's sides are set: the match can be set up (the host's character select opens).
  void game_begun();
  // A join went out: the match data will come from the host.
  void joined();
  // The tabs: the main window opens that screen instead.
  void steam_lobbies_requested();
  void relay_lobbies_requested();
  void direct_lobbies_requested();

 private:
  void on_game_error(const std::string& what);
  void save_name();
  std::string player_name() const;
  void set_error(const QString& text);
  // After a failure: Host and Join usable again, and without a session the name and both buttons back.
  void restore_connect_controls(bool no_link = false);

  Global& global_;
  net::Network& network_;
  QLineEdit* name_edit_ = nullptr;
  QLineEdit* ip_edit_ = nullptr;
  QLineEdit* port_edit_ = nullptr;
  QPushButton* host_button_ = nullptr;
  QPushButton* join_button_ = nullptr;
  QPushButton* start_button_ = nullptr;
  QPushButton* back_button_ = nullptr;
  QWidget* nav_bar_ = nullptr;
  QPushButton* steam_tab_ = nullptr;
  QPushButton* relay_tab_ = nullptr;
  QPushButton* lan_tab_ = nullptr;
  QListWidget* player_list_ = nullptr;
  QLabel* warning_label_ = nullptr;
  QLabel* error_label_ = nullptr;
  QLabel* connecting_label_ = nullptr;
  QWidget* connect_panel_ = nullptr;
  SoundPlayer* challenge_sound_ = nullptr;
  int challenge_sounds_ = 0;
  bool waiting_for_sides_ = false;
};

}  // namespace app
