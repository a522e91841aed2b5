#include "app/shell/Application.h"

#include <utility>

#include <QApplication>

#include "app/audio/AudioEngine.h"
#include "app/audio/AudioSettings.h"
#include "app/shell/Boot.h"
#include "app/shell/Global.h"
#include "app/shell/Hotkeys.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "app/shell/UIManager.h"
#include "app/ui/Theme.h"
#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "characters/CharacterClasses.h"
#include "sim/replay/Version.h"

namespace app {

namespace {
constexpr const char* LOG = "Application";
}

Application::Application(QObject* parent) : QObject(parent) {
  QCoreApplication::setApplicationName("Stillframe");
  QCoreApplication::setApplicationVersion(
      QString::fromUtf8(sim::VERSION.data(), static_cast<qsizetype>(sim::VERSION.size())));
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  characters::register_character_classes(classes);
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
  AudioEngine::shutdown_instance();
  hotkeys_.reset();
  global_.reset();
  scenes_.reset();
  resources_.reset();
}

void Application::start() {
  if (started_) return;
  started_ = true;

  global_->start();
  hotkeys_ = std::make_unique<Hotkeys>(*global_);
  audio_ = std::make_unique<AudioSettings>(*global_, AudioEngine::instance());
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A theme that fails to load leaves Qt's own look; the reason is in the log.
    Theme::apply(*app);
  }

  view_ = std::make_unique<SceneView>(*global_);
  // Global applied the window settings before there was a window; take them now.
  view_->apply_window_options();
  ui_ = std::make_unique<UIManager>(*global_);
  ui_->start(view_->canvas());
  connect(global_.get(), &Global::reload_requested, this, [this] {
    if (!boot_) enter_main_scene();
  });

  auto* boot = new Boot(*global_);
  boot_ = boot;
  boot->use_characters_cache([this](const std::string& path) {
    engine::SceneResult loaded = scenes_->load(path);
    if (!loaded) engine::log_warning(LOG, "character scene " + path + " left out: " + loaded.error());
    return loaded ? loaded.value() : std::shared_ptr<const engine::Scene>();
  });
  view_->change_scene(boot);
  connect(view_.get(), &SceneView::frame, boot, &Boot::process_frame);
  connect(boot, &Boot::finished, this, &Application::enter_main_scene);
  view_->show();
  boot->ready();
}

void Application::shutdown() {
  if (global_) global_->flush_pending_save();
}

void Application::enter_main_scene() {
  if (boot_) {
    engine::log_info(LOG,
                     "characters ready: " + std::to_string(global_->characters().characters_cache().size()));
  }
  auto* main = new MainWindow(*global_, hotkeys_.get());
  view_->change_scene(main);
  boot_ = nullptr;
  main_ = main;
  connect(view_.get(), &SceneView::frame, main->scene(), &MainScene::process_frame);
  global_->reloading = false;
  engine::log_info(LOG, "main scene ready");
  // The switches open their match once, on the first main scene.
  const StartMatch start = std::exchange(start_match_, {});
  if (!start.match_file.empty()) main->scene()->open_match_file(start.match_file);
  if (!start.replay_file.empty()) main->scene()->open_replay_file(start.replay_file);
  Q_EMIT main_scene_entered();
}

}  // namespace app
