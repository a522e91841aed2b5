#include "app/shell/MainWindow.h"

#include <utility>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/ui/lobby/NetworkLobby.h"
#include "app/ui/lobby/relay/RelayLobby.h"
#include "app/ui/match/OnlineMatch.h"
#include "app/ui/match/SpectatedMatch.h"
#include "app/ui/match/UILayer.h"
#include "app/ui/menus/BgCircle.h"
#include "app/ui/menus/BorderManager.h"
#include "app/ui/menus/CharacterSelect.h"
#include "app/ui/menus/MainMenu.h"
#include "app/ui/menus/MenuLayer.h"
#include "app/ui/replays/ReplayWindow.h"
#include "net/Network.h"
#include "net/lan/LanSession.h"
#include "sim/replay/Version.h"

namespace app {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) { build(); }

MainWindow::MainWindow(Global& global, Hotkeys* hotkeys, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(&global) {
  build();
  // The replays live in the same per-user folder as the player data.
  scene_ = new MainScene(global, *this, hotkeys, global.data_dir());
  menus_ = new MenuLayer(global, *this, hotkeys, ui, this);
  CharacterSelect* select = menus_->character_select();
  connect(menus_, &MenuLayer::singleplayer_started, this, [this, select] {
    menus_->hide_main_menu(true);
    select->init(true);
  });
  // Online, each machine's select picks its side and the host's match data starts both.
  online_ = new OnlineMatch(global, *scene_, this);
  online_->set_timer_enabled(true);
  spectated_ = new SpectatedMatch(global, *scene_, online_->network(), this);
  spectated_->set_timer_enabled(true);
  connect(select, &CharacterSelect::match_ready, this, [this](const engine::Dictionary& data) {
    if (online_->network().multiplayer_active)
      online_->start_as_host(data);
    else
      scene_->_on_match_ready(data);
  });
  lobby_ = new NetworkLobby(global, online_->network(), ui, this);
  connect(menus_, &MenuLayer::direct_lobby_requested, this, [this] {
    menus_->hide_main_menu();
    lobby_->show_lobby();
  });
  // Both sides are known: the host opens the character select on both machines (and again at a rematch).
  connect(lobby_, &NetworkLobby::game_begun, this, [this] { online_->network().begin_game(); });
  online_->set_character_select(select);
  connect(online_, &OnlineMatch::character_select_requested, this, [this] { lobby_->hide(); });
  connect(lobby_, &NetworkLobby::joined, online_, &OnlineMatch::wait_for_host);
  // The kept select outlives this scene's UI layer; the connection goes with the layer.
  connect(select, &CharacterSelect::opened, scene_->ui_layer(), &UILayer::reset_ui);
  build_online_lobbies(global, ui);
  connect(select, &CharacterSelect::opened, this, &MainWindow::hide_online_lobbies);

  // The browser opens replays into the scene's own record; its back button reloads the scene.
  replays_ = new ReplayWindow(global, scene_->replays(), this);
  replays_->hide();
  connect(menus_, &MenuLayer::replays_requested, this, [this] {
    menus_->hide_main_menu(true);
    replays_->load_replays();
  });
  connect(replays_, &ReplayWindow::loaded_replay, scene_, &MainScene::_on_loaded_replay);

  add_pause_options_button();
  // The menus give way to a match.
  connect(scene_, &MainScene::game_started, this, [this] {
    menus_->hide_main_menu(true);
    menus_->background()->hide();
    if (CharacterSelect* s = menus_->character_select()) s->hide();
    lobby_->hide();
    hide_online_lobbies();
    show_match_art();
  });
  if (BorderManager* border = BorderManager::instance()) border->show_menu_art();
}

MainWindow::~MainWindow() = default;

void MainWindow::build_online_lobbies(Global& global, UIManager* ui) {
  net::Network& network = online_->network();
  lan_ = std::make_unique<net::LanSession>();
  lan_->player_name = [&network] { return network.player_name; };
  lan_->version = std::string(sim::VERSION);
  relay_lobby_ = new RelayLobby(global, network, nullptr, ui, false, this);
  lan_lobby_ = new RelayLobby(global, network, lan_.get(), ui, true, this);
  // Each screen's tab opens the other; the main menu's multiplayer button opens the relay one.
  const auto open = [this](RelayLobby* shown) {
    RelayLobby* other = shown == relay_lobby_ ? lan_lobby_ : relay_lobby_;
    if (other->showing) other->hide_for_other_screen();
    lobby_->hide();
    menus_->hide_main_menu();
    shown->show_lobby();
  };
  connect(menus_, &MenuLayer::relay_lobby_requested, this, [this, open] { open(relay_lobby_); });
  connect(relay_lobby_, &RelayLobby::direct_lobbies_requested, this, [this, open] { open(lan_lobby_); });
  connect(lan_lobby_, &RelayLobby::relay_lobbies_requested, this, [this, open] { open(relay_lobby_); });
  // Back from an online match or a watched one: the lobby it came from opens again.
  if (std::exchange(global.return_to_multiplayer, false))
    open(global.return_to_multiplayer_direct ? lan_lobby_ : relay_lobby_);
}

void MainWindow::hide_online_lobbies() {
  for (RelayLobby* screen : {relay_lobby_, lan_lobby_})
    if (screen && screen->isVisible()) screen->hide_lobby();
}

void MainWindow::build() {
  setObjectName("Main");
  setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setFocusPolicy(Qt::StrongFocus);
  // The screen's own colour under the menus (the match view paints over it).
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#Main { background-color: #191c24; }");
}

void MainWindow::add_pause_options_button() {
  QWidget* panel = scene_->pause_panel();
  pause_options_button_ = new QPushButton("options", panel);
  pause_options_button_->setObjectName("PauseOptionsButton");
  // Under resume, above the replay name.
  if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) box->insertWidget(1, pause_options_button_);
  connect(pause_options_button_, &QPushButton::clicked, menus_, &MenuLayer::show_options);
}

void MainWindow::detach_character_select(Global& global) {
  QWidget* kept = global.character_select_node.data();
  if (!kept) return;
  kept->hide();
  kept->setParent(nullptr);
}

void MainWindow::show_match_art() {
  BorderManager* border = BorderManager::instance();
  CharacterSelect* select = menus_ ? menus_->character_select() : nullptr;
  if (!border || !select || !global_) return;
  const engine::Variant chars = scene_->match_data().get("selected_characters");
  const engine::Variant styles = scene_->match_data().get("selected_styles");
  for (int side = 1; side <= 2; ++side) {
    std::string name;
    if (chars.is_dictionary()) {
      const engine::Variant entry = chars.as_dictionary().get(engine::Variant(side));
      if (entry.is_dictionary() && entry.as_dictionary().get("name").is_string())
        name = entry.as_dictionary().get("name").as_string();
    }
    const std::string path = name.rfind("res://", 0) == 0 ? name : global_->character_path(name);
    border->set_style_params(side, engine::Variant());
    border->set_background(side, QImage());
    border->set_portrait(side, path.empty() ? Portrait() : select->portrait_for(path));
    border->apply_style(
        side, styles.is_dictionary() ? styles.as_dictionary().get(engine::Variant(side)) : engine::Variant());
  }
  border->show_character_art();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (scene_ && scene_->handle_key(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
