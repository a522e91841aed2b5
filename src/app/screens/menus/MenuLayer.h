#pragma once
// The menu side of the main scene's UI layer: the main menu with its background, the credits, the
// options window with its handlers and the character select with its match settings panel, which it
// takes over from the previous main scene when one was kept across a reload
// (Global::character_select_node).
//
// Its widgets live on the main scene's window, above the match layers. What the match interface
// owns (pause panel, turn clocks, forfeit, zoom, prediction speed) is not here; the pause panel
// reaches the options through show_options.

#include <filesystem>
#include <functional>

#include <QObject>
#include <QPointer>

#include "app/kit/FolderOpener.h"

class QWidget;

namespace app {

class BgCircle;
class ButtonSoundPlayer;
class CharacterSelect;
class Credits;
class GameSettingsPanelContainer;
class Global;
class Hotkeys;
class MainMenu;
class OptionsContainer;
class OptionsHandlers;
class UIManager;

class MenuLayer : public QObject {
  Q_OBJECT

 public:
  // Widgets are made under `window`. Without hotkeys there is no options window. `ui` may be null.
  MenuLayer(Global& global, QWidget& window, Hotkeys* hotkeys, UIManager* ui, QObject* parent = nullptr);

  // Main menu: without `all` only the title and the buttons go, the menu itself stays.
  void hide_main_menu(bool all = false);
  // Nothing while the character select is open.
  void show_main_menu();
  void show_options();
  void _on_singleplayer_pressed();
  // The "replay" folder of the per-user data folder in the system's file browser (made when
  // missing). The opener gets the folder as an address, never through a shell.
  void open_replay_folder();
  void _on_quit_program_button_pressed();
  // How the program ends after the quit steps; the application's quit when unset (tests watch it).
  std::function<void()> end_program;
  void process_frame();

  // How a folder is shown; the system's opener unless replaced (tests).
  UrlOpener open_url;
  // Where the per-user data lives; the user data folder unless given.
  std::filesystem::path user_dir;

  CharacterSelect* character_select() const;
  // The match settings panel in the character select's slot (made with the select, kept with it).
  GameSettingsPanelContainer* settings_panel() const;
  MainMenu* main_menu() const { return menu_; }
  Credits* credits() const { return credits_; }
  OptionsContainer* options() const { return options_; }
  OptionsHandlers* options_handlers() const { return handlers_; }
  BgCircle* background() const { return circles_; }
  ButtonSoundPlayer* button_sounds() const { return sounds_; }

 Q_SIGNALS:
  void singleplayer_started();
  // The main menu's multiplayer button: the store lobbies open on it where they are available, else
  // the relay lobby.
  void relay_lobby_requested();
  // The main menu's direct-connection button; the direct-connection lobby opens on it.
  void direct_lobby_requested();
  // The main menu's replays button; the replay browser opens on it.
  void replays_requested();

 private:
  CharacterSelect* take_over_character_select();
  void place_settings_panel(CharacterSelect& select);

  Global& global_;
  QWidget& window_;
  UIManager* ui_ = nullptr;
  BgCircle* circles_ = nullptr;
  MainMenu* menu_ = nullptr;
  ButtonSoundPlayer* sounds_ = nullptr;
  Credits* credits_ = nullptr;
  QPointer<CharacterSelect> select_;
  OptionsContainer* options_ = nullptr;
  OptionsHandlers* handlers_ = nullptr;
};

}  // namespace app
