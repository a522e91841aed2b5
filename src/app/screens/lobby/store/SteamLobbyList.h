#pragma once
// The store lobby browser: the store's lobbies, searched and filtered, one LobbyEntry row each; the
// form that creates a lobby; the tabs to the relay and LAN screens. Searching, creating and joining are
// operations of the lobby service (SteamLobby); the screen reads only the data of the listed lobbies
// from the store. Once a lobby is entered the main window hides this screen and opens the lobby room.
//
// Without the store (no services attached, or the store did not start) the screen says so, its form
// and filters stay disabled and it asks the store nothing; the tabs and Back work as ever.
//
// The lobby service outlives the screen (it is the run's, the screen the main scene's): the screen's
// connections to it go with the screen, and the found list is handled after the frame's processing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "engine/Signal.h"
#include "engine/Variant.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace net {
class Network;
}
namespace store {
class Steam;
class SteamKestro;
class SteamLobby;
}  // namespace store

namespace app {

class Global;
class LobbyEntry;
class UIManager;

class SteamLobbyList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MIN_LOBBY_SIZE = 2;
  static constexpr int MAX_LOBBY_SIZE = 32;
  static constexpr int DEFAULT_LOBBY_SIZE = 8;
  static constexpr int MAX_LOBBY_NAME_CHARS = 32;
  static constexpr const char* MISMATCHED_VERSIONS_TEXT =
      "Mismatched versions. Make sure your game is fully updated, or you have the same mods enabled.";
  static constexpr const char* LOBBY_FULL_TEXT = "This lobby is full.";
  static constexpr const char* NOT_RUNNING_TEXT =
      "The store is not running: store lobbies are unavailable. Relay and LAN play still work.";

  SteamLobbyList(Global& global, net::Network& network, UIManager* ui, QWidget* parent = nullptr);
  ~SteamLobbyList() override;

  // The run's store services; until given (or when the store did not start) the screen says the store
  // is not running. Once.
  void attach(store::Steam& steam, store::SteamKestro& kestro, store::SteamLobby& lobby);
  // The store is there to search, create and join.
  bool store_running() const;

  // Mods are active this run (the custom-characters toggle is usable).
  std::function<bool()> mods_active = [] { return false; };

  std::int64_t selected_lobby = 0;
  std::vector<std::int64_t> lobbies;
  bool show_custom_character_lobbies = true;
  bool show_vanilla_lobbies = true;

  // Shows the screen and asks for a fresh list.
  void show_screen();
  void request_lobby_list(const QString& code = QString());
  std::string get_lobby_name() const;
  void clear_lobby_list();
  void error(const QString& text);
  void _on_create_pressed();
  void _on_back_pressed();
  // A found list (the lobby service's lobby_match_list_received, handled deferred).
  void _on_lobby_match_list_received(const engine::Array& ids);
  void _on_lobby_clicked(LobbyEntry* row);

  std::vector<LobbyEntry*> rows() const;
  QWidget* nav_bar() const { return nav_bar_; }
  QPushButton* steam_tab() const { return steam_tab_; }
  QPushButton* relay_tab() const { return crossplay_tab_; }
  QPushButton* direct_tab() const { return direct_tab_; }
  QPushButton* back_button() const { return back_button_; }
  QLineEdit* lobby_name() const { return lobby_name_; }
  QPushButton* create_button() const { return create_button_; }
  QPushButton* public_button() const { return public_button_; }
  QPushButton* charloader_button() const { return charloader_button_; }
  QPushButton* replay_challenge_button() const { return replay_challenge_button_; }
  QSlider* lobby_size() const { return lobby_size_; }
  QLabel* lobby_size_count() const { return lobby_size_count_; }
  QPushButton* exclamation_button() const { return exclamation_button_; }
  QWidget* notice_window() const { return notice_window_; }
  QWidget* filter_bar() const { return filter_bar_; }
  QPushButton* refresh_button() const { return refresh_button_; }
  QPushButton* filter_incompatible_button() const { return filter_incompatible_; }
  QPushButton* filter_full_button() const { return filter_full_; }
  QComboBox* sort_button() const { return sort_; }
  QPushButton* custom_char_on() const { return custom_on_; }
  QPushButton* custom_char_off() const { return custom_off_; }
  QLineEdit* code_search() const { return code_search_; }
  QPushButton* search_button() const { return search_button_; }
  QLabel* connecting_label() const { return connecting_label_; }
  QWidget* lobby_list() const { return list_panel_; }
  QLabel* lobby_connecting_label() const { return lobby_connecting_label_; }
  QLabel* error_label() const { return error_label_; }
  QLabel* not_running_label() const { return not_running_label_; }

 Q_SIGNALS:
  // The tabs: the main window opens the other screen.
  void relay_lobbies_requested();
  void direct_lobbies_requested();

 private:
  void build_controls();
  void refresh_size_count();
  void on_custom_toggled();
  void on_join_failed(const std::string& reason);
  void apply_store_state();
  std::string own_version() const;

  Global& global_;
  net::Network& network_;
  store::Steam* steam_ = nullptr;
  store::SteamKestro* kestro_ = nullptr;
  store::SteamLobby* lobby_ = nullptr;
  engine::ConnectionId list_connection_ = engine::NO_CONNECTION;
  engine::ConnectionId failed_connection_ = engine::NO_CONNECTION;
  bool joining_ = false;

  QLabel* title_ = nullptr;
  QWidget* nav_bar_ = nullptr;
  QPushButton* steam_tab_ = nullptr;
  QPushButton* crossplay_tab_ = nullptr;
  QPushButton* direct_tab_ = nullptr;
  QPushButton* back_button_ = nullptr;
  QWidget* form_ = nullptr;
  QLineEdit* lobby_name_ = nullptr;
  QPushButton* create_button_ = nullptr;
  QPushButton* public_button_ = nullptr;
  QPushButton* charloader_button_ = nullptr;
  QPushButton* replay_challenge_button_ = nullptr;
  QSlider* lobby_size_ = nullptr;
  QLabel* lobby_size_count_ = nullptr;
  QPushButton* exclamation_button_ = nullptr;
  QWidget* notice_window_ = nullptr;
  QWidget* filter_bar_ = nullptr;
  QPushButton* refresh_button_ = nullptr;
  QPushButton* filter_incompatible_ = nullptr;
  QPushButton* filter_full_ = nullptr;
  QComboBox* sort_ = nullptr;
  QPushButton* custom_on_ = nullptr;
  QPushButton* custom_off_ = nullptr;
  QLineEdit* code_search_ = nullptr;
  QPushButton* search_button_ = nullptr;
  QLabel* connecting_label_ = nullptr;
  QWidget* list_panel_ = nullptr;
  QWidget* list_container_ = nullptr;
  QVBoxLayout* list_rows_ = nullptr;
  QLabel* lobby_connecting_label_ = nullptr;
  QLabel* error_label_ = nullptr;
  QLabel* not_running_label_ = nullptr;
};

}  // namespace app
