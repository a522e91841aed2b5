/*
 * Builds the main menu as child widgets at fixed positions and hands them out through getters. It
 * connects no button itself; MenuLayer wires the clicks. The seven main buttons share a column
 * inside one container, while the bottom row and the announcements panel are placed by hand.
 * Registration with the touch layer comes last, because it passes the button pointers, which must
 * all be set by then.
 */
#include "app/screens/menus/MainMenu.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/menus/CommunityEvents.h"

namespace app {

MainMenu::MainMenu(Global& global, UIManager* ui, QWidget* parent) : QWidget(parent), ui_(ui) {
  setObjectName("MainMenu");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);

  title_ = new QLabel("STILLFRAME", this);
  title_->setObjectName("Title");
  title_->setAlignment(Qt::AlignCenter);
  title_->setStyleSheet("font-size: 30px; font-weight: bold; letter-spacing: 4px; color: #f2a541;");
  // Spans 120 to 520, so its centre is x = 320, the same as that of the button column (250 + 140 /
  // 2).
  title_->setGeometry(120, 58, 400, 48);

  buttons_ = new QWidget(this);
  buttons_->setObjectName("ButtonContainer");
  auto* column = new QVBoxLayout(buttons_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // Mods get their button with their screen; multiplayer is the store lobbies where the store runs,
  // else the relay lobby.
  singleplayer_ = add_button(column, "SingleplayerButton", "single player");
  multiplayer_ = add_button(column, "MultiplayerButton", "multiplayer");
  direct_connect_ = add_button(column, "DirectConnectButton", "direct connection");
  replay_ = add_button(column, "ReplayButton", "replays");
  customize_ = add_button(column, "CustomizeButton", "customize");
  options_ = add_button(column, "OptionsButton", "options");
  quit_ = add_button(column, "QuitProgramButton", "quit");
  // Seven buttons of 24 and six gaps of 4 make 192; adding or removing a button means changing
  // both counts.
  buttons_->setGeometry(250, 130, 140, 7 * 24 + 6 * 4);

  credits_ = new QPushButton("credits", this);
  credits_->setObjectName("CreditsButton");
  credits_->setAutoDefault(false);
  // The bottom row is 22 high and starts 28 above the lower edge, which leaves a margin of 6; 76 -
  // 70 leaves the same margin on the right.
  credits_->setGeometry(Global::RESOLUTION_WIDTH - 76, Global::RESOLUTION_HEIGHT - 28, 70, 22);
  replay_folder_ = new QPushButton("open replay folder", this);
  replay_folder_->setObjectName("OpenReplayFolderButton");
  replay_folder_->setAutoDefault(false);
  replay_folder_->setGeometry(6, Global::RESOLUTION_HEIGHT - 28, 120, 22);
  // Phones and tablets have no file browser to show it in.
  replay_folder_->setVisible(!global.is_mobile_device);
  mod_list_ = new QPushButton("Mod List", this);
  mod_list_->setObjectName("ModListButton");
  mod_list_->setAutoDefault(false);
  // The row continues with gaps of 6: the replay folder button ends at 126, this one spans 132 to
  // 202, the next 208 to 296 and the last 302 to 382.
  mod_list_->setGeometry(132, Global::RESOLUTION_HEIGHT - 28, 70, 22);
  // An explicit hide() outlasts show() on the menu, so the mod buttons stay hidden when MenuLayer
  // brings the menu back.
  mod_list_->hide();
  mod_workshop_ = new QPushButton("Mod Workshop", this);
  mod_workshop_->setObjectName("ModWorkshopButton");
  mod_workshop_->setAutoDefault(false);
  mod_workshop_->setGeometry(208, Global::RESOLUTION_HEIGHT - 28, 88, 22);
  mod_workshop_->hide();
  mod_options_ = new QPushButton("Mod Options", this);
  mod_options_->setObjectName("ModOptionsButton");
  mod_options_->setAutoDefault(false);
  mod_options_->setGeometry(302, Global::RESOLUTION_HEIGHT - 28, 80, 22);
  mod_options_->hide();

  // The announcements panel; the option "show_community_events" hides it.
  announcements_ = new QWidget(this);
  announcements_->setObjectName("AnnouncementContainer");
  // Ends at x = 136, clear of the button column at 250, and its 124 pixels of width hold a banner
  // of 112.
  announcements_->setGeometry(12, 130, 124, 196);
  auto* panel = new QVBoxLayout(announcements_);
  panel->setContentsMargins(0, 0, 0, 0);
  events_ = new CommunityEvents(global, announcements_);
  panel->addWidget(events_);

  // The mod hook's buttons grow for touch like the rest, hidden or not: the hook only shows them.
  if (ui_)
    ui_->register_menu(this, {buttons_, singleplayer_, multiplayer_, direct_connect_, replay_, customize_, options_,
                              quit_, mod_list_, mod_workshop_, mod_options_});
}

// Needs buttons_ to exist, as it is the parent: hiding that container hides the whole column,
// which MenuLayer::hide_main_menu relies on. The minimum height of 24 is the one the container's
// height is computed from.
QPushButton* MainMenu::add_button(QVBoxLayout* column, const char* name, const char* text) {
  auto* button = new QPushButton(text, buttons_);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setMinimumHeight(24);
  column->addWidget(button);
  return button;
}

}  // namespace app
