#include "app/shell/MainWindow.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/chat/ChatWindow.h"
#include "app/core/Global.h"
#include "app/core/ScreenShelf.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "app/screens/lobby/store/SteamLobbyList.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/StoreWatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/match/WatchedMatch.h"
#include "app/screens/menus/BgCircle.h"
#include "app/screens/menus/BorderManager.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/warning/ModWarningWindow.h"
#include "app/screens/mods/warning/SubscriptionHealth.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/screens/repository/ModIOAuthLayer.h"
#include "app/screens/settings/OptionsContainer.h"
#include "app/shell/MainScene.h"
#include "mods/ModLoader.h"
#include "mods/chars/CustomCharacters.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "net/chars/RegistryBinding.h"
#include "net/lan/LanSession.h"
#include "net/relay/RelayLink.h"
#include "sim/replay/Version.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

// Loads each custom fighter of the match's "selected_characters" that is registered but not loaded,
// on this thread; one no mod registers, or that fails, stays unloaded.
void load_custom_fighters(mods::chars::CustomCharacters& registry, const engine::Dictionary& match_data) {
  const engine::Variant selected = match_data.get("selected_characters", {});
  if (!selected.is_dictionary()) return;
  for (const std::int64_t side : {1, 2}) {
    const engine::Variant pick = selected.as_dictionary().get(side, {});
    const engine::Variant name = pick.is_dictionary() ? pick.as_dictionary().get("name", {}) : engine::Variant();
    if (!name.is_string() || !mods::chars::isCustomChar(name.as_string())) continue;
    const std::optional<std::size_t> index = registry.char_index_for(name.as_string());
    if (!index) continue;
    const std::string& id = registry.charIds[*index];
    if (std::find(registry.loadedChars.begin(), registry.loadedChars.end(), id) != registry.loadedChars.end())
      continue;
    // A load the select queued finishes first: two loads never prepare at once.
    registry.join_loader();
    registry.load_now(*index);
  }
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) { build(); }

MainWindow::MainWindow(Global& global, Hotkeys* hotkeys, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(&global) {
  build();
  // The replays live in the same per-user folder as the player data.
  scene_ = new MainScene(global, *this, hotkeys, global.data_dir());
  menus_ = new MenuLayer(global, *this, hotkeys, ui, this);
  CharacterSelect* select = menus_->character_select();
  connect(menus_, &MenuLayer::singleplayer_started, this, [this, select] {
    if (store_lobby_) store_lobby_->leave_Lobby();
    menus_->hide_main_menu(true);
    select->init(true);
  });
  // Online, each machine's select picks its side and the host's match data starts both. A relay room
  // kept from the last window's match comes with its session, and the relay screen reopens into it;
  // a relay room lost during the match reopens the relay screen to browse.
  const std::shared_ptr<net::Network> last = global.online_session;
  const bool back_to_relay = last && last->relay_link() &&
                             ((global.return_to_multiplayer && !global.return_to_multiplayer_direct) ||
                              (last->return_to_multiplayer && !last->return_to_multiplayer_direct));
  std::shared_ptr<net::Network> session = take_kept_session(global);
  if (!session) session = std::make_shared<net::Network>();
  global.online_session = session;
  session->has_character = [&global](const std::string& name) {
    // Scene paths are the match's to resolve, as it does for every match.
    return name.rfind("res://", 0) == 0 || global.has_character(name);
  };
  session->character_display_name = [](const std::string& name) {
    return Global::character_display_name(name);
  };
  // A custom fighter this machine holds but has not loaded this run is loaded here, before the check;
  // the main thread may wait on it. What still fails to load is what the match lacks.
  net::Network* const own = session.get();
  session->load_match_characters = [&global, own](const engine::Dictionary& match_data) {
    if (global.custom_characters) load_custom_fighters(*global.custom_characters, match_data);
    return own->missing_characters(match_data);
  };
  // Which custom fighters both machines hold is the run's registry's to tell; the select asks the
  // session of the moment, so a session kept from the last window answers for the select it keeps.
  if (global.custom_characters) net::chars::bind_registry(*session, *global.custom_characters);
  select->custom_chars_allowed = [&global, select] {
    const std::shared_ptr<net::Network> current = global.online_session;
    return !current || current->custom_characters_allowed(select->singleplayer());
  };
  select->is_character_available = [&global, select](const std::string& name) {
    const std::shared_ptr<net::Network> current = global.online_session;
    return !current || current->net_isCharacterAvailable(name, select->singleplayer());
  };
  online_ = new OnlineMatch(global, *scene_, this, session);
  online_->set_timer_enabled(true);
  watched_ = new WatchedMatch(global, *scene_, online_->network(), this);
  watched_->set_timer_enabled(true);
  connect(select, &CharacterSelect::match_ready, this, [this](const engine::Dictionary& data) {
    if (online_->network().multiplayer_active) {
      online_->start_as_host(data);
    } else {
      origin_ = Origin::CharacterSelect;
      scene_->_on_match_ready(data);
    }
  });
  lobby_ = new NetworkLobby(global, online_->network(), ui, this);
  connect(menus_, &MenuLayer::direct_lobby_requested, this, [this] {
    leave_store_screens();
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
  build_online_lobbies(global, ui, !back_to_relay);
  connect(select, &CharacterSelect::opened, this, &MainWindow::hide_online_lobbies);

  // The browser opens replays into the scene's own record; its back button reloads the scene.
  replays_ = new ReplayWindow(global, scene_->replays(), this);
  replays_->hide();
  connect(menus_, &MenuLayer::replays_requested, this, &MainWindow::open_replay_browser);
  // The style editor; leaving it reloads the scene, which discards it with its state.
  customization_ = new CustomizationScreen(global, ui, this);
  customization_->hide();
  connect(menus_->main_menu()->customize_button(), &QPushButton::clicked, this, [this] {
    menus_->hide_main_menu(true);
    customization_->init();
    customization_->show_screen();
  });
  connect(customization_, &CustomizationScreen::back_requested, this, [&global] { global.reload(); });
  connect(replays_, &ReplayWindow::loaded_replay, this, [this, &global](const engine::Dictionary& data) {
    origin_ = Origin::ReplayBrowser;
    // Its custom fighters first: one not loaded this run would count as missing.
    if (global.custom_characters) load_custom_fighters(*global.custom_characters, data);
    scene_->_on_loaded_replay(data);
  });
  // A waiting room's pick goes back to its screen, which the browser covered meanwhile.
  connect(replays_, &ReplayWindow::replay_picked_for_challenge, this,
          [this](const engine::Dictionary& data, const QString& path) {
            RelayLobby* screen = std::exchange(picking_screen_, nullptr);
            if (!screen) return;
            screen->show();
            screen->raise();
            screen->room()->on_replay_picked(engine::Variant(data), path);
          });
  connect(replays_, &ReplayWindow::cancelled, this, [this] {
    RelayLobby* screen = std::exchange(picking_screen_, nullptr);
    if (!screen) return;
    screen->show();
    screen->raise();
  });
  wire_replay_challenges(relay_lobby_);
  wire_replay_challenges(lan_lobby_);
  const QPointer<MainWindow> self(this);
  online_->network().match_ready.connect([self](const engine::Dictionary& data) {
    if (self) self->start_replay_challenge(data);
  });

  add_pause_options_button();
  add_post_game_quit();
  // A replay watched from the browser is quit back to it; the reload builds the next window.
  connect(scene_->ui_layer(), &UILayer::quitting, this, [this, &global] {
    global.return_to_replays = origin_ == Origin::ReplayBrowser && !global.return_to_multiplayer;
  });
  refusal_notice_ = new QLabel(this);
  refusal_notice_->setObjectName("MatchRefusedNotice");
  refusal_notice_->setTextFormat(Qt::PlainText);
  refusal_notice_->setWordWrap(true);
  refusal_notice_->setAlignment(Qt::AlignCenter);
  refusal_notice_->setGeometry(80, 6, Global::RESOLUTION_WIDTH - 160, 40);
  refusal_notice_->setStyleSheet(
      "color: #ebe7dc; background: rgba(17,19,25,230); border: 1px solid #e2614f; border-radius: 3px;"
      " font-size: 10px; padding: 3px;");
  refusal_notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  refusal_notice_->hide();
  // Online the refused match has no screen to fall back on: the scene's error stays, with a way back.
  refused_back_ = new QPushButton("back", this);
  refused_back_->setObjectName("MatchRefusedBackButton");
  refused_back_->setGeometry((Global::RESOLUTION_WIDTH - 80) / 2, 334, 80, 22);
  refused_back_->hide();
  connect(refused_back_, &QPushButton::clicked, this, &MainWindow::leave_refused_online_match);
  connect(scene_, &MainScene::match_refused, this, &MainWindow::return_from_refused_match);
  // Taking over the replay at its end plays on live: the menu goes at the next turn.
  connect(scene_, &MainScene::turn_opened, this, [this] {
    if (!scene_->replays().playback) show_offline_post_game(false);
  });
  connect(scene_->ui_layer(), &UILayer::match_ended, this, [this] {
    if (!online_->network().multiplayer_active && !scene_->ui_layer()->spectating()) show_offline_post_game(true);
  });
  // The menus give way to a match.
  connect(scene_, &MainScene::game_started, this, [this] {
    refusal_notice_->hide();
    refused_back_->hide();
    show_offline_post_game(false);
    menus_->hide_main_menu(true);
    menus_->background()->hide();
    if (CharacterSelect* s = menus_->character_select()) s->hide();
    lobby_->hide();
    hide_online_lobbies();
    show_match_art();
    // The keys are the match's from its first frame: a focus left on a screen that went (the select's
    // start button) takes them nowhere.
    const QWidget* focused = window()->focusWidget();
    if (!focused || !focused->isVisible()) setFocus();
  });
  if (BorderManager* border = BorderManager::instance()) border->show_menu_art();
  // The screens built up front stay off the canvas while hidden. The character select passes from
  // window to window on reloads: each window's shelf keeps it while it is that window's.
  shelf_ = new ScreenShelf(*this);
  for (QWidget* screen : std::initializer_list<QWidget*>{menus_->options(), replays_, lobby_, relay_lobby_,
                                                         lan_lobby_, steam_lobby_list_, select})
    shelf_->keep(screen);
  // Where the repository account bars put their sign-in windows.
  new ModIOAuthLayer(this);
  open_mod_warning(global);
  if (std::exchange(global.return_to_replays, false)) open_replay_browser();
  if (back_to_relay) {
    global.return_to_multiplayer = false;
    global.return_to_multiplayer_direct = false;
    online_->network().return_to_multiplayer = false;
    // Once the last window has gone, so that only this one's screens hear the session.
    QTimer::singleShot(0, this, [this] {
      menus_->hide_main_menu();
      lobby_->hide();
      relay_lobby_->show_lobby();
    });
  }
}

// Over everything built before it. The loader's flags say why mods are off; each is read once a run.
// Then the run's health checker fills its subscription list.
void MainWindow::open_mod_warning(Global& global) {
  auto* warning = new ModWarningWindow(this);
  if (global.mods_disabled_by_version_transition || global.mods_disabled_by_crash) {
    global.mods_off_reason =
        std::string(global.mods_disabled_by_crash ? mods::REASON_CRASH : mods::REASON_VERSION);
    global.mods_disabled_by_version_transition = false;
    if (global.mods_disabled_by_crash) {
      warning->show_crash_text(true);
      global.mods_disabled_by_crash = false;
    }
    warning->start();
  }
  feed_warning_window(*warning, health_checker(global));
}

MainWindow::~MainWindow() {
  // The lobby service is the run's; this window's handler goes with the window.
  if (store_lobby_) store_lobby_->join_lobby_success.disconnect(joined_connection_);
  // Before the session it forwards into can go with the online match.
  delete store_watch_;
}

std::shared_ptr<net::Network> MainWindow::take_kept_session(Global& global) {
  std::shared_ptr<net::Network> last = std::exchange(global.online_session, nullptr);
  // A LAN room's advertising lives with the window's LAN session, which does not outlive it: only a
  // relay room is kept, and only for its players (a spectator's watch ends with the match).
  if (!last || !global.return_to_multiplayer || last->direct_connect || !last->relay_link() ||
      last->relay_spectating || last->relay_spectate_pending)
    return nullptr;
  if (!last->leave_match_keep_room()) return nullptr;
  return last;
}

void MainWindow::wire_replay_challenges(RelayLobby* screen) {
  WaitingRoom::ChallengeCalls& calls = screen->room()->challenge;
  calls.send = [this](const engine::Dictionary& match_data, std::int64_t side) {
    online_->network().send_relay_replay_challenge(match_data, side);
  };
  calls.accept = [this] { online_->network().accept_relay_replay_challenge(); };
  calls.decline = [this] { online_->network().decline_relay_replay_challenge(); };
  calls.cancel = [this] { online_->network().cancel_relay_replay_challenge(); };
  calls.pending = [this] { return online_->network().relay_replay_challenge_pending; };
  calls.open_picker = [this, screen](const std::string&) {
    // The browser covers the screen while the player picks.
    picking_screen_ = screen;
    screen->hide();
    replays_->pick_for_challenge();
  };
  // The session outlives this window when its room is kept: each handler checks the screen is there.
  net::Network& network = online_->network();
  const QPointer<RelayLobby> shown(screen);
  network.relay_replay_challenge_received.connect(
      [shown](const std::string& name, const engine::Dictionary& data, std::int64_t side) {
        if (shown && shown->showing) shown->room()->on_challenge_received(name, data, side);
      });
  network.relay_replay_challenge_declined.connect(
      [shown](const std::string& reason, const engine::Variant& detail) {
        if (shown && shown->showing) shown->room()->on_challenge_declined(reason, detail);
      });
  network.relay_replay_challenge_cancelled.connect([shown] {
    if (shown && shown->showing) shown->room()->on_challenge_cancelled();
  });
  network.relay_replay_challenge_failed.connect([shown](const std::string& text) {
    if (shown && shown->showing) shown->room()->show_challenge_notice(QString::fromStdString(text));
  });
}

void MainWindow::start_replay_challenge(const engine::Dictionary& match_data) {
  net::Network& network = online_->network();
  engine::Dictionary data = match_data.duplicate(true);
  // The players of this match, not those who recorded the replay; the same on both machines.
  engine::Dictionary users;
  users.set("p1", net::ProfanityFilter::filter(network.pid_to_username(1)));
  users.set("p2", net::ProfanityFilter::filter(network.pid_to_username(2)));
  data.set("user_data", users);
  network.clear_ready();
  // Both machines start the same record, as they do the one the host's select sends.
  network.match_locked_in.emit(data);
}

void MainWindow::build_online_lobbies(Global& global, UIManager* ui, bool reopen_lobby) {
  net::Network& network = online_->network();
  lan_ = std::make_unique<net::LanSession>();
  lan_->player_name = [&network] { return network.player_name; };
  lan_->version = std::string(sim::VERSION);
  relay_lobby_ = new RelayLobby(global, network, nullptr, ui, false, this);
  lan_lobby_ = new RelayLobby(global, network, lan_.get(), ui, true, this);
  // Each screen's tab opens the other; the main menu's multiplayer button opens the relay one.
  build_store_screens(global, ui);
  const auto open = [this](RelayLobby* shown) {
    RelayLobby* other = shown == relay_lobby_ ? lan_lobby_ : relay_lobby_;
    if (other->showing) other->hide_for_other_screen();
    leave_store_screens();
    lobby_->hide();
    menus_->hide_main_menu();
    shown->show_lobby();
  };
  connect(menus_, &MenuLayer::relay_lobby_requested, this, [this, open] {
    if (store_lobbies_available())
      open_steam_lobbies();
    else
      open(relay_lobby_);
  });
  connect(steam_lobby_list_, &SteamLobbyList::relay_lobbies_requested, this,
          [this, open] { open(relay_lobby_); });
  connect(steam_lobby_list_, &SteamLobbyList::direct_lobbies_requested, this,
          [this, open] { open(lan_lobby_); });
  for (RelayLobby* screen : {relay_lobby_, lan_lobby_})
    connect(screen, &RelayLobby::steam_lobbies_requested, this, &MainWindow::open_steam_lobbies);
  connect(lobby_, &NetworkLobby::steam_lobbies_requested, this, &MainWindow::open_steam_lobbies);
  connect(lobby_, &NetworkLobby::relay_lobbies_requested, this, [this, open] { open(relay_lobby_); });
  connect(lobby_, &NetworkLobby::direct_lobbies_requested, this, [this, open] { open(lan_lobby_); });
  connect(relay_lobby_, &RelayLobby::direct_lobbies_requested, this, [this, open] { open(lan_lobby_); });
  connect(lan_lobby_, &RelayLobby::relay_lobbies_requested, this, [this, open] { open(relay_lobby_); });
  // Back from an online match or a watched one: the lobby it came from opens again (a relay screen
  // the constructor reopens itself, once the last window has gone).
  if (reopen_lobby && std::exchange(global.return_to_multiplayer, false))
    open(global.return_to_multiplayer_direct ? lan_lobby_ : relay_lobby_);
}

void MainWindow::hide_online_lobbies() {
  for (RelayLobby* screen : {relay_lobby_, lan_lobby_})
    if (screen && screen->isVisible()) screen->hide_lobby();
  if (steam_lobby_list_) steam_lobby_list_->hide();
  if (QWidget* room = lobby_room()) room->hide();
}

void MainWindow::build_store_screens(Global& global, UIManager* ui) {
  steam_lobby_list_ = new SteamLobbyList(global, online_->network(), ui, this);
}

QWidget* MainWindow::lobby_room() const {
  // The room screen put on this window (attach_lobby_room names it "SteamLobbyScreen"), if any, on
  // the canvas or waiting on the shelf.
  if (QWidget* room = findChild<QWidget*>("SteamLobbyScreen", Qt::FindDirectChildrenOnly)) return room;
  return shelf_ ? shelf_->shelved_screen("SteamLobbyScreen") : nullptr;
}

void MainWindow::attach_store(store::Steam& steam, store::SteamKestro& kestro, store::SteamLobby& lobby,
                              bool mods_active) {
  if (store_lobby_) return;
  store_lobby_ = &lobby;
  steam_ = &steam;
  kestro_ = &kestro;
  if (customization_) customization_->attach_store(steam, kestro);
  steam_lobby_list_->mods_active = [mods_active] { return mods_active; };
  steam_lobby_list_->attach(steam, kestro, lobby);
  // A spectate the lobby accepts is watched as a relay one is.
  store_watch_ = new StoreWatch(lobby, *watched_, online_->network(), this);
  // The match screen's chat was made before any store session: in a lobby match (played or watched)
  // it shows and sends the lobby's chat, each line under its sender.
  if (ChatWindow* chat = online_->chat_window()) chat->attach_lobby(lobby);
  const QPointer<MainWindow> self(this);
  joined_connection_ = lobby.join_lobby_success.connect([self] {
    if (self) self->open_lobby_room();
  });
  // Back from a lobby match (or any reload while in a lobby): the room again, once this frame is done.
  if (lobby.LOBBY_ID != 0)
    QTimer::singleShot(0, this, [self] {
      if (self && self->store_lobby_ && self->store_lobby_->LOBBY_ID != 0) self->open_lobby_room();
    });
}

bool MainWindow::store_lobbies_available() const {
  return global_ && !global_->is_mobile_device && !global_->winws_detected && steam_lobby_list_ &&
         steam_lobby_list_->store_running();
}

void MainWindow::open_steam_lobbies() {
  if (!steam_lobby_list_) return;
  if (store_lobby_) store_lobby_->leave_Lobby();
  for (RelayLobby* screen : {relay_lobby_, lan_lobby_})
    if (screen->showing || screen->isVisible()) screen->hide_for_other_screen();
  lobby_->hide();
  if (QWidget* room = lobby_room()) room->hide();
  menus_->hide_main_menu();
  steam_lobby_list_->show_screen();
}

void MainWindow::open_lobby_room() {
  // A match keeps the screen; the room comes back with the reload after it.
  if (scene_->game()) return;
  if (customization_) customization_->hide();
  steam_lobby_list_->hide();
  for (RelayLobby* screen : {relay_lobby_, lan_lobby_})
    if (screen->showing || screen->isVisible()) screen->hide_for_other_screen();
  lobby_->hide();
  // The room screen opens itself on the same signal.
  menus_->hide_main_menu(true);
}

void MainWindow::leave_store_screens() {
  if (store_lobby_) store_lobby_->leave_Lobby();
  if (steam_lobby_list_) steam_lobby_list_->hide();
  if (QWidget* room = lobby_room()) room->hide();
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

void MainWindow::open_replay_browser() {
  menus_->hide_main_menu(true);
  picking_screen_ = nullptr;
  replays_->close_browser();
  replays_->load_replays();
}

void MainWindow::add_post_game_quit() {
  QWidget* post_game = online_->post_game_buttons();
  if (!post_game) return;
  post_game_quit_ = new QPushButton("quit", post_game);
  post_game_quit_->setObjectName("QuitButton");
  if (auto* box = qobject_cast<QBoxLayout*>(post_game->layout())) box->addWidget(post_game_quit_);
  connect(post_game_quit_, &QPushButton::clicked, scene_->ui_layer(), &UILayer::_on_quit_button_pressed);
}

void MainWindow::show_offline_post_game(bool shown) {
  // Online the session shows and hides the menu (with Rematch); offline it offers Quit only.
  QWidget* post_game = online_->post_game_buttons();
  if (!post_game || online_->network().multiplayer_active) return;
  if (QPushButton* rematch = online_->rematch_button()) rematch->setVisible(!shown);
  post_game->setVisible(shown);
  if (shown) post_game->raise();
}

void MainWindow::return_from_refused_match(const QString& reason) {
  if (scene_->game()) return;
  if (online_->network().multiplayer_active) {
    refused_back_->show();
    refused_back_->raise();
    setFocus();
    return;
  }
  // The scene shows nothing now; its own notice would sit under the menus.
  scene_->error_label()->hide();
  show_offline_post_game(false);
  menus_->background()->show();
  if (BorderManager* border = BorderManager::instance()) border->show_menu_art();
  CharacterSelect* select = menus_->character_select();
  QWidget* screen = menus_->main_menu()->button_container();
  switch (std::exchange(origin_, Origin::MainMenu)) {
    case Origin::CharacterSelect:
      if (select) {
        select->reopen();
        screen = select;
        break;
      }
      menus_->show_main_menu();
      break;
    case Origin::ReplayBrowser:
      replays_->load_replays();
      screen = replays_;
      break;
    case Origin::MainMenu:
      menus_->show_main_menu();
      break;
  }
  refusal_notice_->setText(reason);
  refusal_notice_->show();
  refusal_notice_->raise();
  // The reason belongs to the screen it came back to: the next screen opens without it.
  if (refusal_screen_) refusal_screen_->removeEventFilter(this);
  refusal_screen_ = screen;
  screen->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == refusal_screen_ && event->type() == QEvent::Hide) {
    refusal_notice_->hide();
    refusal_screen_->removeEventFilter(this);
    refusal_screen_ = nullptr;
  }
  return QWidget::eventFilter(watched, event);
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

void MainWindow::leave_refused_online_match() {
  refused_back_->hide();
  global_->return_to_multiplayer = true;
  global_->return_to_multiplayer_direct = online_->network().direct_connect;
  scene_->ui_layer()->_on_quit_button_pressed();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && refused_back_ && refused_back_->isVisible()) {
    leave_refused_online_match();
    event->accept();
    return;
  }
  if (scene_ && scene_->handle_key(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
