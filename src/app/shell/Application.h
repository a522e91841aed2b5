#pragma once
// The running game: owns the application-wide services and brings them up in their order. Global
// comes first (process check, player data, stored options, window and frame settings), the hotkeys
// next, then the window with the start-up screen, which loads the characters' scenes into Global's cache
// and hands over to the main scene when it is done.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

class QGraphicsProxyWidget;
#include <QPointer>

#include "app/core/RepositoryServices.h"
#include "app/shell/Boot.h"
#include "app/shell/MainWindow.h"
#include "engine/BetterRng.h"
#include "mods/ModLoader.h"

namespace engine {
class ResourceTree;
class SceneLoader;
}  // namespace engine

namespace mods {
class LuaScriptHost;
namespace options {
class ModOptions;
}
class ModLoader;
class ScriptExtensions;
}  // namespace mods
namespace repository {
struct RepositorySettings;
class StoreSubscriptions;
class WorkshopAPI;
}  // namespace repository
namespace mods::repository {
class InstallStore;
}
namespace store {
class Steam;
class SteamKestro;
class SteamLobby;
struct LobbyHooks;
}  // namespace store

namespace mods::chars {
class CustomCharacters;
class ModArchiveScan;
}  // namespace mods::chars

namespace app {

class AudioSettings;
class BorderManager;
class Global;
class Hotkeys;
class MainHooks;
class MainWindow;
class ModScanWait;
class ModIOServices;
class SceneView;
class UIManager;

class Application : public QObject {
  Q_OBJECT

 public:
  explicit Application(QObject* parent = nullptr);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // What the main scene opens once it is up (developer switches until the menus exist).
  struct StartMatch {
    std::string match_file;   // a MATCH.json: a hot-seat local match
    std::string replay_file;  // a replay played on screen
  };
  void set_start_match(StartMatch start) { start_match_ = std::move(start); }
  // The stand-in store service to use (127.0.0.1:port) and the identity there; none: offline.
  void set_store(std::optional<int> port, std::string user) {
    store_port_ = port;
    store_user_ = std::move(user);
  }
  // The store's lobby join request from the command line ("+connect_lobby ID"), read once at start.
  void set_lobby_arguments(std::vector<std::string> args) { lobby_args_ = std::move(args); }
  // Where the repository service is reached (the command line's --repository options); the service's
  // own hosts when never called.
  void set_repository_settings(repository::RepositorySettings settings);

  // Brings the services up and shows the window with the start-up screen. Call once.
  void start();
  // Writes what is still due (the options save of this frame). Safe to call more than once.
  void shutdown();

  // The mod archive scan has ended, so this launch is marked clean (the next one meets no crash mark).
  bool mod_scan_over() const;

  Global& global() { return *global_; }
  Hotkeys* hotkeys() { return hotkeys_.get(); }
  SceneView* view() { return view_.get(); }
  Boot* boot() const { return boot_; }
  // The game's scenes (res:// over data/), with every simulation class registered.
  engine::SceneLoader& scenes() { return *scenes_; }
  MainWindow* main_window() const { return main_; }
  store::Steam* steam() { return steam_.get(); }
  store::SteamKestro* steam_kestro() { return steam_kestro_.get(); }
  store::SteamLobby* steam_lobby() { return steam_lobby_.get(); }
  mods::ModLoader* mod_loader() { return mod_loader_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // A fresh main scene is on the canvas (after the start-up screen, and after every reload).
  void main_scene_entered();

 private:
  void enter_main_scene();
  // Marks the launch clean once the mod-archive scan has ended, showing its progress until then.
  void wait_for_mod_scan(MainWindow& main);
  // The mod loader's construction: its gates and, when they pass, the mods started.
  void start_mod_loader();
  // The repository client and the sign-in service, before the first scene.
  void start_repository();
  // Once the mods are loaded: the fingerprint, and the mods records of the session and the replays.
  void apply_mod_fingerprint(MainWindow& main);
  void fit_border();
  store::LobbyHooks lobby_hooks();

  std::unique_ptr<engine::ResourceTree> resources_;
  std::unique_ptr<engine::SceneLoader> scenes_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<SceneView> view_;
  std::unique_ptr<UIManager> ui_;
  std::unique_ptr<AudioSettings> audio_;
  QPointer<Boot> boot_;
  QPointer<MainWindow> main_;
  // Owned by the window's graphics scene.
  QPointer<BorderManager> border_;
  QGraphicsProxyWidget* border_proxy_ = nullptr;
  bool started_ = false;
  StartMatch start_match_;
  std::optional<int> store_port_;
  std::string store_user_ = "Player";
  std::unique_ptr<store::Steam> steam_;
  std::unique_ptr<store::SteamKestro> steam_kestro_;
  std::unique_ptr<repository::StoreSubscriptions> workshop_subscriptions_;
  std::vector<std::string> lobby_args_;
  // The one lobby service of the run: it outlives every main scene.
  std::unique_ptr<store::SteamLobby> steam_lobby_;
  // The mod loader runs before the first scene; its scripts' generator is seeded, fixed.
  std::unique_ptr<engine::BetterRng> mod_random_;
  std::unique_ptr<mods::ScriptExtensions> mod_extensions_;
  // The mods' options pages; outlives the scripts that build them.
  std::unique_ptr<mods::options::ModOptions> mod_options_;
  std::unique_ptr<MainHooks> mod_main_hooks_;
  std::unique_ptr<mods::LuaScriptHost> mod_scripts_;
  std::unique_ptr<mods::ModLoader> mod_loader_;
  std::unique_ptr<mods::BootProgress> mod_progress_;
  // Custom fighters: the archive scan started once the mods are up, then the registry and load queue.
  void start_custom_characters();
  // Opens the command line's match or replay once the custom fighters it may name are loaded.
  void open_start_match(MainWindow& main, StartMatch start);
  std::unique_ptr<mods::chars::ModArchiveScan> char_scan_;
  std::unique_ptr<ModScanWait> scan_wait_;
  std::unique_ptr<mods::chars::CustomCharacters> custom_chars_;
  // The repository client and sign-in service of the run, installed for the screens while they live.
  std::unique_ptr<repository::RepositorySettings> repository_settings_;
  std::unique_ptr<ModIOServices> repository_;
  std::unique_ptr<RepositoryServices::Use> repository_use_;
  // The Workshop client on the run's store and the install store it records into.
  std::unique_ptr<mods::repository::InstallStore> install_store_;
  std::unique_ptr<repository::WorkshopAPI> workshop_;
};

}  // namespace app
