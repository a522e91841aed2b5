#include "app/shell/Application.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLabel>

#include "app/audio/AudioEngine.h"
#include "app/audio/AudioSettings.h"
#include "app/audio/SoundOverwrites.h"
#include "app/characters/mutant/GasBombTrailPainter.h"
#include "app/characters/mutant/MutantPlayerInfo.h"
#include "app/characters/robo/RobotArt.h"
#include "app/characters/robo/RobotInfo.h"
#include "app/characters/stickman/NinjaArt.h"
#include "app/characters/stickman/NinjaPlayerInfo.h"
#include "app/characters/swordandgun/CowboyArt.h"
#include "app/characters/swordandgun/SwordGuyPlayerInfo.h"
#include "app/characters/wizard/WizardArt.h"
#include "app/characters/wizard/WizardPlayerInfo.h"
#include "app/charload/CharLoadQt.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/ScreenShelf.h"
#include "app/core/UIManager.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/kit/Theme.h"
#include "app/screens/lobby/room/LobbyRoom.h"
#include "app/screens/menus/BorderManager.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/warning/SubscriptionHealth.h"
#include "app/screens/repository/ModIOServices.h"
#include "app/shell/Boot.h"
#include "app/shell/BootReceiver.h"
#include "app/shell/LobbyRoomEntry.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ModListEntry.h"
#include "app/shell/ModMainHooks.h"
#include "app/shell/ModScanWait.h"
#include "app/shell/SceneView.h"
#include "app/view/FrameOverwrites.h"
#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "mods/LuaScriptHost.h"
#include "mods/ModFingerprint.h"
#include "mods/ModLoader.h"
#include "mods/ModLoaderOperations.h"
#include "mods/ModOverwrites.h"
#include "mods/ModsFolder.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/ModArchiveScan.h"
#include "mods/chars/SceneFacts.h"
#include "mods/chars/import/CharImport.h"
#include "mods/chars/import/CharImportStep.h"
#include "mods/chars/import/ImportLeftovers.h"
#include "mods/options/ModOptions.h"
#include "mods/repository/InstallStore.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "net/chars/ModLists.h"
#include "net/chars/RegistryBinding.h"
#include "net/chars/StoreChallengeLists.h"
#include "net/store/StoreLink.h"
#include "repository/workshop/StoreSubscriptions.h"
#include "repository/workshop/WorkshopAPI.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/LobbyPackets.h"
#include "store/lobby/SteamLobby.h"
#include "store/workshop/SteamWorkshop.h"

namespace app {

namespace {

// The sound engine is the process's: it goes with the last application (tests run several at once).
int live_applications = 0;
constexpr const char* LOG = "Application";
}  // namespace

Application::Application(QObject* parent) : QObject(parent) {
  ++live_applications;
  QCoreApplication::setApplicationName("Stillframe");
  QCoreApplication::setApplicationVersion(
      QString::fromUtf8(sim::VERSION.data(), static_cast<qsizetype>(sim::VERSION.size())));
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  characters::register_character_classes(classes);
  NinjaPlayerInfo::register_in(PlayerInfoRegistry::instance());
  NinjaArt::register_in(CharacterArtRegistry::instance());
  WizardPlayerInfo::register_in(PlayerInfoRegistry::instance());
  WizardArt::register_in(CharacterArtRegistry::instance());
  RobotInfo::register_in(PlayerInfoRegistry::instance());
  RobotArt::register_in(CharacterArtRegistry::instance());
  SwordGuyPlayerInfo::register_in(PlayerInfoRegistry::instance());
  CowboyArt::register_in(CharacterArtRegistry::instance());
  MutantPlayerInfo::register_in(PlayerInfoRegistry::instance());
  GasBombTrailPainter::register_in(CharacterArtRegistry::instance());
  resources_ = std::make_unique<engine::ResourceTree>(Theme::data_dir());
  scenes_ = std::make_unique<engine::SceneLoader>(*resources_, classes);
  global_ = std::make_unique<Global>();
}

Application::~Application() {
  shutdown();
  // The scenes hold references to the services: the window goes first.
  if (ui_) ui_->stop();
  ui_.reset();
  view_.reset();
  audio_.reset();
  if (--live_applications == 0) AudioEngine::shutdown_instance();
  hotkeys_.reset();
  // The session's store link leans on the lobby's packets: it closes before the lobby goes.
  if (global_ && global_->online_session) {
    if (net::StoreLink* link = global_->online_session->store_link()) link->close();
    global_->online_session->steam_lobby = nullptr;
  }
  // The health checker reads the repository services and the store.
  if (global_) stop_health_checker(*global_);
  repository_use_.reset();
  workshop_.reset();
  install_store_.reset();
  repository_.reset();
  steam_lobby_.reset();
  steam_kestro_.reset();
  steam_.reset();
  if (global_) global_->custom_characters = nullptr;
  custom_chars_.reset();
  char_scan_.reset();
  global_.reset();
  scenes_.reset();
  resources_.reset();
}

void Application::start() {
  if (started_) return;
  started_ = true;

  global_->start();
  // The store comes up before the screens; an unreachable stand-in leaves it offline.
  std::unique_ptr<store::StoreBackend> backend;
  if (store_port_) {
    auto connected = store::StandInBackend::connect(*store_port_, store_user_);
    if (connected)
      backend = std::move(connected).value();
    else
      engine::log_warning(LOG, connected.error());
  }
  steam_ = std::make_unique<store::Steam>(std::move(backend));
  store::GameContext store_context;
  store_context.winws_detected = [this] { return global_->winws_detected; };
  steam_kestro_ = std::make_unique<store::SteamKestro>(*steam_, std::move(store_context));
  steam_kestro_->start();
  steam_lobby_ = std::make_unique<store::SteamLobby>(*steam_, *steam_kestro_, lobby_hooks());
  steam_lobby_->start(lobby_args_);
  start_mod_loader();
  start_repository();
  hotkeys_ = std::make_unique<Hotkeys>(*global_);
  // The song is made off this thread: the first frame does not wait for it.
  audio_ = std::make_unique<AudioSettings>(*global_, AudioEngine::instance(), nullptr,
                                           AudioSettings::SongRendering::Background);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A theme that fails to load leaves Qt's own look; the reason is in the log.
    Theme::apply(*app);
  }

  view_ = std::make_unique<SceneView>(*global_);
  // Global applied the window settings before there was a window; take them now.
  view_->apply_window_options();
  ui_ = std::make_unique<UIManager>(*global_);
  ui_->start(view_->canvas());
  // The border art fills the window beneath the canvas, in the room the canvas leaves.
  border_ = new BorderManager(*global_);
  border_->set_border_color(1, Qt::black);
  border_->set_border_color(2, Qt::black);
  border_proxy_ = view_->scene()->addWidget(border_);
  border_proxy_->setZValue(-1.0);
  view_->installEventFilter(this);
  fit_border();
  connect(global_.get(), &Global::reload_requested, this, [this] {
    if (!boot_) enter_main_scene();
  });

  auto* boot = new Boot(*global_);
  boot_ = boot;
  boot->set_mod_loader({[this](Boot& screen, Boot::Done done) {
                          mod_progress_ = std::make_unique<BootReceiver>(screen);
                          QPointer<Boot> frames(&screen);
                          mod_loader_->start(
                              mod_progress_.get(),
                              [frames](mods::ModLoader::Done next) {
                                if (frames) frames->call_next_frame(std::move(next));
                              },
                              std::move(done));
                        },
                        [this] { return mod_loader_->last_step_ms; }});
  boot->use_characters_cache([this](const std::string& path) {
    engine::SceneResult loaded = scenes_->load(path);
    if (!loaded) engine::log_warning(LOG, "character scene " + path + " left out: " + loaded.error());
    return loaded ? loaded.value() : std::shared_ptr<const engine::Scene>();
  });
  view_->change_scene(boot);
  connect(view_.get(), &SceneView::frame, boot, &Boot::process_frame);
  connect(view_.get(), &SceneView::frame, this, [this](double delta_seconds) {
    steam_kestro_->process_frame();
    steam_lobby_->process_frame(std::llround(delta_seconds * 1000.0));
  });
  connect(boot, &Boot::finished, this, &Application::enter_main_scene);
  view_->show();
  boot->ready();
}

void Application::set_repository_settings(repository::RepositorySettings settings) {
  repository_settings_ = std::make_unique<repository::RepositorySettings>(std::move(settings));
}

void Application::start_repository() {
  repository::RepositorySettings settings =
      repository_settings_ ? *repository_settings_ : repository::RepositorySettings{};
  repository_ = std::make_unique<ModIOServices>(*resources_, global_->data_dir(), std::move(settings));
  repository_->modio().set_web_opener(web_opener(steam_.get()));
  RepositoryServices services = repository_->services();
  services.open_store_page = store_page_opener(steam_.get());
  // The store's answers reach the Workshop client through the per-frame pump of the store.
  if (steam_ && steam_kestro_) {
    install_store_ = std::make_unique<mods::repository::InstallStore>(engine::user_data_dir(), mods::mods_folder());
    repository::WorkshopSettings workshop_settings;
    workshop_settings.is_mobile_device = global_->is_mobile_device;
    workshop_ = std::make_unique<repository::WorkshopAPI>(*steam_, steam_kestro_.get(), install_store_.get(),
                                                          workshop_settings);
    services.workshop = workshop_.get();
    services.install_store = install_store_.get();
  }
  repository_use_ = std::make_unique<RepositoryServices::Use>(services);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.get() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    fit_border();
  return QObject::eventFilter(watched, event);
}

void Application::fit_border() {
  if (!border_ || !border_proxy_ || !view_) return;
  const QSizeF window(view_->viewport()->size());
  border_->fit_to_window(window);
  // In the canvas's coordinates the viewport is centred on the canvas and reaches the window's edges.
  const QSizeF size = border_->current_fit().viewport;
  border_proxy_->setGeometry(QRectF(QPointF((Global::RESOLUTION_WIDTH - size.width()) / 2.0,
                                            (Global::RESOLUTION_HEIGHT - size.height()) / 2.0),
                                    size));
}

store::LobbyHooks Application::lobby_hooks() {
  store::LobbyHooks hooks;
  Global* global = global_.get();
  hooks.winws_check = [global] { return global->winws_check(); };
  hooks.reload = [global] { global->reload(); };
  hooks.lobby_busy_mode = [global] { return global->lobby_busy_mode; };
  hooks.set_lobby_busy_mode = [global](bool on) { global->lobby_busy_mode = on; };
  hooks.version = [global] { return global->running_version(); };
  hooks.name_color = [global] { return global->has_name_color() ? global->name_color_hex() : std::string(); };
  hooks.is_blocked = [global](std::int64_t id) {
    const std::string text = std::to_string(id);
    return std::find(global->blocked_users.begin(), global->blocked_users.end(), text) !=
           global->blocked_users.end();
  };
  hooks.blocked_users = [global] { return global->blocked_users; };
  hooks.save_blocked_users = [global](const std::vector<std::string>& list) {
    global->blocked_users = list;
    global->save_options();
  };
  hooks.filter = [](std::string_view text) { return net::ProfanityFilter::filter(text); };
  // A store challenge's lists are those of the session of the moment.
  const auto challenge_hooks = [global] {
    store::LobbyHooks bound;
    if (global->online_session) net::chars::bind_challenge_lists(bound, *global->online_session);
    return bound;
  };
  hooks.challenge_mods = [challenge_hooks] { return challenge_hooks().challenge_mods(); };
  hooks.own_char_mods = [challenge_hooks] { return challenge_hooks().own_char_mods(); };
  hooks.challenge_mods_differ = [challenge_hooks](const engine::Array& challenge) {
    return challenge_hooks().challenge_mods_differ(challenge);
  };
  hooks.set_opponent_chars = [challenge_hooks](const engine::Variant& list) {
    challenge_hooks().set_opponent_chars(list);
  };
  hooks.is_modded = [this] {
    return mod_loader_ && mod_loader_->hash_check_installed &&
           mods::ModFingerprint(mod_loader_->active_mods).is_modded();
  };
  // The online session is made per match screen; the lobby reaches whichever one is current.
  hooks.player_disconnected = [global](std::int64_t id) {
    if (global->online_session) global->online_session->player_disconnected(id);
  };
  hooks.network_player_id = [global] {
    return global->online_session ? global->online_session->player_id : std::int64_t{1};
  };
  hooks.game_error = [global](const std::string& text) {
    if (global->online_session)
      global->online_session->game_error.emit(text);
    else
      engine::log_warning("SteamLobby", text);
  };
  // An accepted challenge opens the session on the store link to the opponent; the link registers
  // both players itself (store account ids as network ids), so a lone registration has nothing to do.
  hooks.register_player_steam = [](std::int64_t) {};
  // Each start counts: a wait left from an earlier start on the same session gives up.
  auto starts = std::make_shared<std::uint64_t>(0);
  const auto open_store_session = [this, global, starts](std::int64_t own_side, std::int64_t side1,
                                                         std::int64_t side2,
                                                         std::function<void(net::Network&)> registered) {
    const std::shared_ptr<net::Network> session = global->online_session;
    auto* layer =
        steam_lobby_ ? dynamic_cast<store::SteamLobbyPackets*>(steam_lobby_->packet_layer()) : nullptr;
    if (!session || !layer) return;
    const std::int64_t own = steam_lobby_->own_id();
    const std::string name =
        steam_kestro_->STEAM_NAME.empty() ? std::string("Me") : steam_kestro_->STEAM_NAME;
    session->start_steam_mp(
        std::make_unique<net::StoreLink>(layer->packets(), own, own_side == 1 ? side2 : side1, own_side == 1),
        net::ProfanityFilter::filter(name));
    session->steam_lobby = steam_lobby_.get();
    const std::uint64_t start = ++*starts;
    const std::weak_ptr<net::Network> weak = session;
    auto connection = std::make_shared<engine::ConnectionId>(engine::NO_CONNECTION);
    const auto check = [weak, starts, start, connection, registered] {
      const std::shared_ptr<net::Network> s = weak.lock();
      if (!s) return;
      if (*starts != start || !s->store_link()) {
        s->player_list_changed.disconnect(*connection);
        return;
      }
      if (s->players.size() != 2) return;
      s->player_list_changed.disconnect(*connection);
      registered(*s);
    };
    *connection = session->player_list_changed.connect(check);
    check();
  };
  // The lobby chose the sides (side 1 hosts): the host gives the session those, not a draw of its
  // own, then opens the character select on both machines as a room's start does.
  hooks.assign_players = [open_store_session](std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
    open_store_session(own_side, side1, side2, [own_side, side1, side2](net::Network& s) {
      if (own_side != 1) return;
      s.rpc_("sync_ids", {engine::Dictionary{{1, side1}, {2, side2}}});
      if (s.ids_synced) s.begin_game();
    });
  };
  // Both machines know the sides and the replay: each starts the challenge's match once the other
  // is registered, as the relay's replay challenge does.
  hooks.assign_players_for_replay_challenge = [open_store_session, global](const engine::Dictionary& replay,
                                                                           std::int64_t own_side,
                                                                           std::int64_t side1, std::int64_t side2) {
    const engine::Dictionary data = replay.duplicate(true);
    open_store_session(own_side, side1, side2, [data, own_side, side1, side2](net::Network& s) {
      s.player_id = own_side;
      s.network_ids = {{1, side1}, {2, side2}};
      s.assign_players_for_replay_challenge(data);
    });
    // The opponent may resume and send its first turn before this machine has seen it register.
    if (global->online_session) global->online_session->take_store_sides(own_side, side1, side2);
  };
  hooks.stop_multiplayer = [global] {
    if (global->online_session) global->online_session->stop_multiplayer();
  };
  hooks.rematch_menu = [global] { return global->online_session && global->online_session->rematch_menu; };
  // A match is live once the session holds it; the character select has none yet.
  hooks.live_match_data = [global]() -> std::optional<engine::Dictionary> {
    const net::Network* s = global->online_session.get();
    if (!s || !s->game) return std::nullopt;
    return engine::Dictionary(s->game->match_data).duplicate(true);
  };
  // The session's replay manager (the match screen's), else the running match's.
  const auto replays_of = [global]() -> sim::ReplayManager* {
    const net::Network* s = global->online_session.get();
    if (!s) return nullptr;
    if (s->replay_manager) return s->replay_manager;
    return s->game ? s->game->replay_manager : nullptr;
  };
  hooks.replay_frames = [replays_of] {
    const sim::ReplayManager* replays = replays_of();
    return replays ? replays->frames().duplicate(true) : engine::Dictionary();
  };
  // A watched match's frames go where a relay spectator's do: the window's watched match takes them
  // into the match screen's record as it follows the match.
  hooks.set_replay_frames = [global](const engine::Dictionary& frames) {
    const std::shared_ptr<net::Network> s = global->online_session;
    if (!s) return;
    s->relay_spectator_frames = frames.duplicate(true);
    s->spectator_frames_changed.emit();
  };
  hooks.reset_replay_frames = [replays_of, global] {
    if (sim::ReplayManager* replays = replays_of()) replays->init();
    if (global->online_session) global->online_session->relay_spectator_frames = {};
  };
  return hooks;
}

void Application::start_mod_loader() {
  mod_random_ = std::make_unique<engine::BetterRng>(0);
  mod_extensions_ =
      std::make_unique<mods::ScriptExtensions>(mods::game_hook_surfaces(engine::ClassRegistry::global()));
  mod_main_hooks_ = std::make_unique<ModMainHooks>(*mod_extensions_);
  mod_scripts_ =
      std::make_unique<mods::LuaScriptHost>(*mod_random_, mods::LuaLimits{}, mod_extensions_.get());
  mod_options_ = std::make_unique<mods::options::ModOptions>(engine::user_data_dir());
  // Icon items of the mods' drop-downs read their images from the mods' mounted files.
  mod_options_->resources = resources_.get();
  mod_scripts_->prepare = [this](mods::LuaSandbox& box) {
    mod_options_->bind(box);
    mods::bind_loader_operations(box, *resources_, engine::ClassRegistry::global());
  };
  mod_scripts_->release = [this](mods::LuaSandbox& box) { mod_options_->unbind(box); };
  mods::ModLoaderConfig config;
  config.user_dir = engine::user_data_dir();
  config.mods_dir = mods::mods_folder();
  config.tree = resources_.get();
  config.scripts = mod_scripts_.get();
  config.clock_ms = &Boot::program_clock_ms;
  config.scene_classes = &engine::ClassRegistry::global();
  const std::string base(sim::current_base_version(sim::VERSION));
  config.should_disable_mods_for_version_transition = [this, base] {
    return global_->should_disable_mods_for_version_transition(base);
  };
  config.mark_mod_sensitive_version_opened = [this, base] {
    global_->mark_mod_sensitive_version_opened(base);
  };
  config.store_started = [this] { return steam_kestro_ && steam_kestro_->STARTED; };
  // The subscribed Workshop items are read from the store's install folders, and staged items the
  // store no longer lists are subscribed again.
  if (steam_ && steam_kestro_) {
    workshop_subscriptions_ = std::make_unique<repository::StoreSubscriptions>(*steam_, *steam_kestro_);
    config.workshop_subscriptions = workshop_subscriptions_.get();
    global_->workshop_item_folders = [this] {
      std::vector<std::filesystem::path> folders;
      if (!steam_kestro_->STARTED || !steam_kestro_->WORKSHOP_ENABLED) return folders;
      const store::SteamWorkshop scan(*steam_);
      for (const auto& [id, info] : scan.installed_items())
        if (info.ret && !info.folder.empty()) folders.push_back(info.folder);
      return folders;
    };
    config.workshop_items = [this] {
      std::vector<mods::WorkshopItemInstall> items;
      const store::SteamWorkshop scan(*steam_);
      for (const auto& [id, info] : scan.installed_items()) items.push_back({info.ret, info.folder});
      return items;
    };
  }
  // Frames and sounds of the mods' overwrites and replaced sounds, decoded once before any match.
  config.overwrite_pass = [this](std::function<void()> done) {
    const mods::Overwrites overwrites = mods::collect_overwrites(*resources_, mod_loader_->mods_w_overwrites);
    const FrameOverwrites::ShownAnimations shown =
        FrameOverwrites::shown_animations(*scenes_, sim::CharacterRegistry().name_paths());
    FrameOverwrites::instance().apply(overwrites, *resources_, &shown);
    apply_sound_overwrites(overwrites, *resources_);
    apply_sound_replacements(*resources_);
    done();
  };
  mod_loader_ = std::make_unique<mods::ModLoader>(std::move(config));
  mod_loader_->launch();
  global_->mods_disabled_by_version_transition = mod_loader_->mods_disabled_by_version_transition;
  global_->mods_disabled_by_crash = mod_loader_->mods_disabled_by_crash;
  // The options window exists only while mods are loaded.
  if (mod_loader_->active) {
    mod_options_->ready();
    mods::options::set_current(mod_options_.get());
  }
}

void Application::apply_mod_fingerprint(MainWindow& main) {
  if (!mod_loader_ || !mod_loader_->hash_check_installed) return;
  global_->MOD_FINGERPRINT = mod_loader_->MOD_FINGERPRINT;
  // Peers, replays and the store's lobbies see which mods change the match; the player's own paths
  // stay out of all of them.
  const mods::ModFingerprint fingerprint(mod_loader_->active_mods);
  const std::string version = global_->running_version();
  main.scene()->replays().set_version(version);
  main.scene()->replays().set_mods(fingerprint.match_mods());
  if (const std::shared_ptr<net::Network> session = global_->online_session) {
    // Without a mod that changes the match the machine registers as a plain one: it plays every
    // other machine that runs none either.
    // The record also carries this machine's package lists, which tell the other one which custom
    // fighters both hold; packages that only add fighters do not change the match.
    engine::Dictionary record = fingerprint.registration_payload(version, session->charloader_enabled);
    net::chars::ModLists lists;
    if (custom_chars_) lists = net::chars::own_mod_lists(*custom_chars_, mod_loader_->active_mods);
    net::chars::write_mod_lists(record, lists);
    session->version = fingerprint.is_modded() ? engine::Variant(record) : engine::Variant(version);
    session->match_mods = net::chars::match_mods_without_fighters(fingerprint.match_mods(), lists);
  }
}

void Application::start_custom_characters() {
  // Fresh packs and work files of an earlier run are not mounted by this one: they go before any load.
  mods::chars::clear_import_leftovers(engine::user_data_dir());
  mods::chars::CustomCharactersConfig config;
  config.tree = resources_.get();
  config.scenes = scenes_.get();
  config.characters = &global_->characters().registry();
  config.classes = &engine::ClassRegistry::global();
  mods::chars::ImportConfig import;
  import.user_dir = engine::user_data_dir();
  import.image_to_png = qt_image_to_png();
  import.texture_decoder = qt_texture_decoder();
  import.is_mobile_device = global_->is_mobile_device;
  import.validate_scene = [](const engine::ResourceTree& tree, const std::string& scene_path,
                             const std::string& folder) { return mods::chars::_validateScene(tree, scene_path, folder); };
  config.import = mods::chars::make_import_step(std::move(import));
  custom_chars_ = std::make_unique<mods::chars::CustomCharacters>(std::move(config));
  global_->custom_characters = custom_chars_.get();
  global_->resource_tree = resources_.get();
  global_->scene_loader = scenes_.get();

  // The mods' archives scanned once for their packages and caches; registrations wait for it.
  mods::chars::ScanConfig scan;
  if (mod_loader_ && mod_loader_->active) scan.zip_files = mod_loader_->_modZipFiles;
  scan.cache_dir = engine::user_data_dir() / "char_cache";
  mods::ModLoader* loader = mod_loader_.get();
  if (loader) scan.hash_file = [loader](const std::filesystem::path& path) { return loader->_hash_file(path); };
  char_scan_ = std::make_unique<mods::chars::ModArchiveScan>();
  char_scan_->mods_loaded = [this] {
    if (custom_chars_ && char_scan_) custom_chars_->set_scan_results(char_scan_->results());
    // The package lists are the scan's: the registration record is made again with them.
    if (main_) apply_mod_fingerprint(*main_);
  };
  char_scan_->start(std::move(scan));
  connect(view_.get(), &SceneView::frame, this, [this] {
    if (char_scan_ && !char_scan_->joined()) char_scan_->poll();
  });
}

void Application::open_start_match(MainWindow& main, StartMatch start) {
  // A match or replay may name custom fighters: every registered one is loaded first, through the
  // queue, once the archive scan has ended; then it opens.
  QPointer<MainWindow> window(&main);
  auto queued = std::make_shared<bool>(false);
  auto opened = std::make_shared<bool>(false);
  auto step = std::make_shared<QMetaObject::Connection>();
  *step = connect(view_.get(), &SceneView::frame, this, [this, window, start, queued, opened, step] {
    if (*opened) return;
    if (!window) {
      disconnect(*step);
      return;
    }
    mods::chars::CustomCharacters* chars = custom_chars_.get();
    if (chars && !chars->loaded_mods()) return;
    if (chars && !*queued) {
      *queued = true;
      for (std::size_t i = 0; i < chars->charList.size(); ++i) chars->start_char_load(i);
    }
    if (chars && !chars->loads_settled()) return;
    *opened = true;
    disconnect(*step);
    if (!start.match_file.empty()) window->scene()->open_match_file(start.match_file);
    if (!start.replay_file.empty()) window->scene()->open_replay_file(start.replay_file);
  });
}

void Application::shutdown() {
  if (global_) global_->flush_pending_save();
}

void Application::enter_main_scene() {
  if (boot_) {
    engine::log_info(LOG,
                     "characters ready: " + std::to_string(global_->characters().characters_cache().size()));
  }
  if (!custom_chars_) start_custom_characters();
  // The character select of the scene that goes lives on in the new one.
  MainWindow::detach_character_select(*global_);
  // The health checker of the run, before the first warning window asks it to check.
  start_health_checker(*global_, steam_.get(), steam_kestro_.get());
  auto* main = new MainWindow(*global_, hotkeys_.get(), ui_.get());
  main->attach_store(*steam_, *steam_kestro_, *steam_lobby_, mod_loader_ && mod_loader_->active);
  view_->change_scene(main);
  boot_ = nullptr;
  main_ = main;
  connect(view_.get(), &SceneView::frame, main->scene(), &MainScene::process_frame);
  connect(view_.get(), &SceneView::frame, main->menus(), &MenuLayer::process_frame);
  global_->reloading = false;
  steam_lobby_->_on_main_scene_started();
  // The room's 288 widgets wait off the canvas with the other screens while it is hidden.
  main->screen_shelf()->keep(attach_lobby_room(*main, *global_, *steam_lobby_, ui_.get()));
  // The mods' hooks attach only while mods are active this launch.
  if (mod_loader_) main->scene()->set_hooks(mod_main_hooks_.get(), mod_loader_->active);
  if (mod_loader_) attach_mod_list(*main, *global_, *mod_loader_);
  apply_mod_fingerprint(*main);
  engine::log_info(LOG, "main scene ready");
  if (mods::options::ModOptions* options = mods::options::current()) options->late_init();
  // The switches open their match once, on the first main scene.
  StartMatch start = std::exchange(start_match_, {});
  if (!start.match_file.empty() || !start.replay_file.empty()) open_start_match(*main, std::move(start));
  Q_EMIT main_scene_entered();
  wait_for_mod_scan(*main);
}

bool Application::mod_scan_over() const { return !char_scan_ || (scan_wait_ && scan_wait_->over()); }

void Application::wait_for_mod_scan(MainWindow& main) {
  // The main scene got through its start-up once the archive scan has ended too: only then did this
  // launch not crash on a mod.
  auto mark_clean = [this] {
    if (mod_loader_) mod_loader_->mark_launch_clean();
  };
  if (mod_scan_over()) {
    mark_clean();
    return;
  }
  if (scan_wait_) return;
  auto* label = new QLabel(main.menus()->main_menu());
  label->setObjectName("ModScanProgress");
  // A note, never a cover: the menu's buttons under it stay pressable.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, Global::RESOLUTION_HEIGHT - 56, Global::RESOLUTION_WIDTH, 20);
  label->hide();
  scan_wait_ = std::make_unique<ModScanWait>(*char_scan_, label, &Boot::program_clock_ms, mark_clean);
  connect(view_.get(), &SceneView::frame, this, [this] {
    if (scan_wait_) scan_wait_->frame();
  });
}

}  // namespace app
