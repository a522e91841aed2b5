#include "app/screens/menus/MenuLayer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/core/Global.h"
#include "app/kit/FolderOpener.h"
#include "app/screens/menus/BgCircle.h"
#include "app/screens/menus/ButtonSoundPlayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/Credits.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/OptionsHandlers.h"
#include "app/screens/mods/options/ModOptionsWindow.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/screens/settings/OptionsContainer.h"
#include "engine/Files.h"
#include "net/Network.h"

namespace app {

MenuLayer::MenuLayer(Global& global, QWidget& window, Hotkeys* hotkeys, UIManager* ui, QObject* parent)
    : QObject(parent), global_(global), window_(window), ui_(ui) {
  setObjectName("MenuLayer");
  open_url = platform_url_opener();

  circles_ = new BgCircle(global_, &window_);
  circles_->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  circles_->origin = QPointF(Global::RESOLUTION_WIDTH / 2.0, Global::RESOLUTION_HEIGHT / 2.0);
  menu_ = new MainMenu(global_, ui_, &window_);
  sounds_ = new ButtonSoundPlayer(this);
  sounds_->add_container(menu_->button_container());
  select_ = take_over_character_select();
  credits_ = new Credits(global_, ui_, &window_);
  credits_->setGeometry(170, 60, 300, 240);
  credits_->hide();
  // The kept select stands where the fresh one would: above the menu, under the credits.
  select_->stackUnder(credits_);
  if (hotkeys) {
    options_ = new OptionsContainer(global_, *hotkeys, &window_);
    options_->setGeometry(120, 20, 400, 320);
    options_->hide();
    handlers_ = new OptionsHandlers(global_, *options_, this);
    handlers_->quit_program = [this] { _on_quit_program_button_pressed(); };
  }

  connect(menu_->singleplayer_button(), &QPushButton::clicked, this, &MenuLayer::_on_singleplayer_pressed);
  connect(menu_->multiplayer_button(), &QPushButton::clicked, this, &MenuLayer::relay_lobby_requested);
  connect(menu_->direct_connect_button(), &QPushButton::clicked, this, &MenuLayer::direct_lobby_requested);
  connect(menu_->replay_button(), &QPushButton::clicked, this, &MenuLayer::replays_requested);
  connect(menu_->options_button(), &QPushButton::clicked, this, &MenuLayer::show_options);
  connect(menu_->credits_button(), &QPushButton::clicked, this, [this] {
    credits_->show();
    credits_->raise();
    menu_->hide();
  });
  connect(menu_->quit_program_button(), &QPushButton::clicked, this,
          &MenuLayer::_on_quit_program_button_pressed);
  connect(menu_->open_replay_folder_button(), &QPushButton::clicked, this, &MenuLayer::open_replay_folder);
}

CharacterSelect* MenuLayer::take_over_character_select() {
  auto* kept = qobject_cast<CharacterSelect*>(global_.character_select_node.data());
  if (!kept) {
    auto* fresh = new CharacterSelect(global_, ui_, &window_);
    global_.character_select_node = fresh;
    place_settings_panel(*fresh);
    return fresh;
  }
  kept->setParent(&window_);
  kept->setObjectName("CharacterSelect");
  kept->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  kept->reset();
  return kept;
}

CharacterSelect* MenuLayer::character_select() const { return select_.data(); }

void MenuLayer::place_settings_panel(CharacterSelect& select) {
  // The panel is the select's child, so it lives as long as the select (across reloads) and keeps
  // the settings the player set; the select reaches it only through these two functions.
  QWidget* slot = select.settings_slot();
  auto* panel = new GameSettingsPanelContainer(global_, slot);
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  select.settings_data = [panel] { return panel->get_data(); };
  // Online, the panel is bound to the session of that select: the host's settings go out as they
  // change, and the other side's panel takes them in. The select outlives sessions, so each opening
  // drops the last one's binding.
  struct Binding {
    std::weak_ptr<net::Network> session;
    engine::ConnectionId received = engine::NO_CONNECTION;
    QMetaObject::Connection published;
  };
  auto binding = std::make_shared<Binding>();
  // The select outlives this layer (a reload frees the layer and keeps the select): the closure holds
  // only what lives as long as the select, the run's Global and the panel.
  Global& global = global_;
  select.settings_init = [&global, panel, binding](bool singleplayer) {
    if (const std::shared_ptr<net::Network> old = binding->session.lock())
      old->relay_match_settings_received.disconnect(binding->received);
    QObject::disconnect(binding->published);
    *binding = Binding{};
    GameSettingsPanelContainer::Online online;
    const std::shared_ptr<net::Network> session = singleplayer ? nullptr : global.online_session;
    // A store match's settings are the lobby's (the select shows them); none go between the two.
    if (session && session->multiplayer_active && !session->steam) {
      online.active = true;
      online.host = session->is_host();
      online.charloader_enabled = session->relay_room_info.get("charloader_enabled", true).truthy();
      binding->session = session;
      const QPointer<GameSettingsPanelContainer> guard(panel);
      binding->received =
          session->relay_match_settings_received.connect([guard](const engine::Dictionary& settings) {
            if (guard) guard->_on_relay_match_settings_received(engine::Variant(settings));
          });
      const std::weak_ptr<net::Network> weak = session;
      binding->published = QObject::connect(panel, &GameSettingsPanelContainer::publish_match_settings, panel,
                                            [weak](const engine::Dictionary& settings) {
                                              if (const auto network = weak.lock())
                                                network->publish_relay_match_settings(settings);
                                            });
    }
    panel->init(singleplayer, online);
    // Settings the host published before this select opened.
    if (session && online.active && !online.host && !session->relay_match_settings.empty())
      panel->_on_relay_match_settings_received(engine::Variant(session->relay_match_settings));
  };
}

GameSettingsPanelContainer* MenuLayer::settings_panel() const {
  return select_ ? select_->settings_slot()->findChild<GameSettingsPanelContainer*>() : nullptr;
}

void MenuLayer::hide_main_menu(bool all) {
  if (all) {
    menu_->hide();
    return;
  }
  menu_->title()->hide();
  menu_->button_container()->hide();
}

void MenuLayer::show_main_menu() {
  if (select_ && select_->isVisible()) return;
  menu_->show();
  menu_->title()->show();
  menu_->button_container()->show();
}

void MenuLayer::show_options() {
  if (!options_) return;
  options_->show();
  options_->raise();
}

void MenuLayer::_on_singleplayer_pressed() {
  global_.frame_advance = false;
  Q_EMIT singleplayer_started();
}

void MenuLayer::open_replay_folder() {
  show_folder((user_dir.empty() ? engine::user_data_dir() : user_dir) / "replay", open_url);
}

void MenuLayer::_on_quit_program_button_pressed() {
  // Quitting here is the one way out that keeps the mods' unsaved options.
  if (auto* options = window_.findChild<ModOptionsWindow*>("ModOptionsWindow", Qt::FindDirectChildrenOnly))
    options->_close_clicked();
  if (end_program)
    end_program();
  else
    QCoreApplication::quit();
}

void MenuLayer::process_frame() {
  if (select_) select_->process_frame();
}

}  // namespace app
