#pragma once
// The main menu: the title and the buttons that lead into the game. Only screens that exist have a
// button; the menu registers its elements with the touch layer so that they grow on touch screens.

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class CommunityEvents;
class Global;
class UIManager;

class MainMenu : public QWidget {
  Q_OBJECT

 public:
  // `ui` may be null.
  MainMenu(Global& global, UIManager* ui, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QWidget* button_container() const { return buttons_; }
  QPushButton* singleplayer_button() const { return singleplayer_; }
  QPushButton* multiplayer_button() const { return multiplayer_; }
  QPushButton* direct_connect_button() const { return direct_connect_; }
  QPushButton* replay_button() const { return replay_; }
  QPushButton* customize_button() const { return customize_; }
  QPushButton* options_button() const { return options_; }
  QPushButton* quit_program_button() const { return quit_; }
  QPushButton* credits_button() const { return credits_; }
  QPushButton* open_replay_folder_button() const { return replay_folder_; }
  // Hidden until the mod list is attached; "Mod Workshop" opens the mod list's browser.
  QPushButton* mod_list_button() const { return mod_list_; }
  QPushButton* mod_workshop_button() const { return mod_workshop_; }
  QPushButton* mod_options_button() const { return mod_options_; }
  QWidget* announcement_container() const { return announcements_; }
  CommunityEvents* community_events() const { return events_; }

 private:
  QPushButton* add_button(QVBoxLayout* column, const char* name, const char* text);

  UIManager* ui_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* buttons_ = nullptr;
  QPushButton* singleplayer_ = nullptr;
  QPushButton* multiplayer_ = nullptr;
  QPushButton* direct_connect_ = nullptr;
  QPushButton* replay_ = nullptr;
  QPushButton* customize_ = nullptr;
  QPushButton* options_ = nullptr;
  QPushButton* quit_ = nullptr;
  QPushButton* credits_ = nullptr;
  QPushButton* replay_folder_ = nullptr;
  QPushButton* mod_list_ = nullptr;
  QPushButton* mod_workshop_ = nullptr;
  QPushButton* mod_options_ = nullptr;
  QWidget* announcements_ = nullptr;
  CommunityEvents* events_ = nullptr;
};

}  // namespace app
