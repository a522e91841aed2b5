#pragma once
// The main scene: the place of the menus and the match. The menus (MenuLayer) open on it; the
// character select's match data starts a match, which MainScene drives, and the menus give way to it.
//
// A reload of the main scene builds a new MainWindow. The character select outlives it: before the
// old window goes, detach_character_select takes the select out of it, and the new window's menus
// take it over, so the characters loaded into it stay loaded.
//
// The main menu's replays button opens the replay browser (ReplayWindow), which plays the chosen
// replay through the scene; the pause panel's options button opens the menus' options window.
//
// A match or replay the scene refuses leaves no match to show: the menu it came from (the character
// select, the replay browser, or else the main menu) comes back with the reason over it. At the end
// of a match the post-game menu offers Quit; its Rematch is for online matches only.
//
// Online, the window's session lives in Global::online_session. After a relay match whose player
// went back to the room (Global::return_to_multiplayer), the next window keeps the session, its room
// and its opponent, and reopens the relay screen straight into the room; otherwise it starts afresh.
// A replay challenge from a room's waiting room picks its replay in the replay browser, and an
// accepted one starts as an online match on both machines.
//
// The store's lobbies: the store lobby browser (SteamLobbyList) opens from the main menu's multiplayer
// button where the store runs (not on phones, no interfering tool) and from the other online screens'
// store tab; a lobby entered there (join_lobby_success) opens the lobby room through open_lobby_room,
// as does a new window while the player is still in a lobby (back from a lobby match). Opening any
// online screen or single player leaves the store lobby first.

#include <memory>

#include "engine/Variant.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace net {
class LanSession;
class Network;
}  // namespace net
namespace store {
class Steam;
class SteamKestro;
class SteamLobby;
}  // namespace store

namespace app {

class Global;
class Hotkeys;
class MainScene;
class MenuLayer;
class NetworkLobby;
class OnlineMatch;
class ScreenShelf;
class RelayLobby;
class ReplayWindow;
class SteamLobbyList;
class CustomizationScreen;
class StoreWatch;
class WatchedMatch;
class UIManager;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  // `ui` may be null (no touch scaling).
  MainWindow(Global& global, Hotkeys* hotkeys, UIManager* ui = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Null for a window made without the services.
  MainScene* scene() const { return scene_; }
  MenuLayer* menus() const { return menus_; }
  ReplayWindow* replay_browser() const { return replays_; }
  CustomizationScreen* customization_screen() const { return customization_; }
  NetworkLobby* lobby() const { return lobby_; }
  // The relay lobby (the main menu's multiplayer button) and the LAN one (its LAN tab).
  RelayLobby* relay_lobby() const { return relay_lobby_; }
  RelayLobby* lan_lobby() const { return lan_lobby_; }
  // The store lobby browser and the lobby room screen (LobbyRoom once one is put on the window, else
  // the stand-in).
  SteamLobbyList* steam_lobby_list() const { return steam_lobby_list_; }
  QWidget* lobby_room() const;
  OnlineMatch* online() const { return online_; }
  WatchedMatch* spectated() const { return watched_; }
  QPushButton* pause_options_button() const { return pause_options_button_; }
  // The post-game menu's Quit; the reason a match was refused, over the menus.
  QPushButton* post_game_quit_button() const { return post_game_quit_; }
  QLabel* refusal_notice() const { return refusal_notice_; }
  // Under the scene's error when an online match did not start: back to the lobby (Escape too).
  QPushButton* refused_back_button() const { return refused_back_; }
  // Where the hidden screens wait off the canvas (null for a window made without the services).
  ScreenShelf* screen_shelf() const { return shelf_; }

  // Takes the kept character select out of the window it is in, hidden, so that it outlives it.
  static void detach_character_select(Global& global);
  // The last window's session when its relay room outlives the match (the room is kept for the
  // next match: Network::leave_match_keep_room), else null.
  static std::shared_ptr<net::Network> take_kept_session(Global& global);

  // The run's store services, once, right after the window is made; without them the store screens
  // say the store is not running. `mods_active`: mods are loaded this run.
  void attach_store(store::Steam& steam, store::SteamKestro& kestro, store::SteamLobby& lobby,
                    bool mods_active);
  // Store lobbies can be used here: the store runs, not a phone, no interfering tool.
  bool store_lobbies_available() const;
  // The store attached (null before attach_store).
  store::Steam* store() const { return steam_; }
  store::SteamKestro* store_start() const { return kestro_; }
  // Leaves any store lobby, hides the other online screens and shows the store lobby browser.
  void open_steam_lobbies();
  // The lobby room screen for the lobby just entered; nothing while a match is on.
  void open_lobby_room();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The refusal notice goes with the screen it was shown over.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void show_match_art();
  void add_pause_options_button();
  void build_online_lobbies(Global& global, UIManager* ui, bool reopen_lobby);
  void hide_online_lobbies();
  void build_store_screens(Global& global, UIManager* ui);
  // Hides the store browser and room, and leaves the store lobby (another online screen opens).
  void leave_store_screens();
  void wire_replay_challenges(RelayLobby* screen);
  void start_replay_challenge(const engine::Dictionary& match_data);
  void add_post_game_quit();
  void open_replay_browser();
  void open_mod_warning(Global& global);
  void show_offline_post_game(bool shown);
  void return_from_refused_match(const QString& reason);
  // Leaves the online match that did not start for the lobby it came from, as the match's quit does.
  void leave_refused_online_match();

  // Where the match on screen was opened from.
  enum class Origin { MainMenu, CharacterSelect, ReplayBrowser };
  Origin origin_ = Origin::MainMenu;

  Global* global_ = nullptr;
  MainScene* scene_ = nullptr;
  MenuLayer* menus_ = nullptr;
  ReplayWindow* replays_ = nullptr;
  CustomizationScreen* customization_ = nullptr;
  OnlineMatch* online_ = nullptr;
  WatchedMatch* watched_ = nullptr;
  QPointer<StoreWatch> store_watch_;
  NetworkLobby* lobby_ = nullptr;
  std::unique_ptr<net::LanSession> lan_;
  RelayLobby* relay_lobby_ = nullptr;
  RelayLobby* lan_lobby_ = nullptr;
  SteamLobbyList* steam_lobby_list_ = nullptr;
  store::SteamLobby* store_lobby_ = nullptr;
  store::Steam* steam_ = nullptr;
  store::SteamKestro* kestro_ = nullptr;
  std::uint64_t joined_connection_ = 0;
  QPushButton* pause_options_button_ = nullptr;
  QPushButton* post_game_quit_ = nullptr;
  QLabel* refusal_notice_ = nullptr;
  QPushButton* refused_back_ = nullptr;
  QPointer<QWidget> refusal_screen_;
  ScreenShelf* shelf_ = nullptr;
  // The screen whose waiting room opened the replay browser to pick a challenge.
  RelayLobby* picking_screen_ = nullptr;
};

}  // namespace app
