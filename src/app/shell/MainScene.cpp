#include "app/shell/MainScene.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/NudgeWindow.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/audio/MatchSounds.h"
#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/DebugRegistry.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/HudTips.h"
#include "app/hud/PauseStyleMenu.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/ReplayControls.h"
#include "app/hud/ResimRequestScreen.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainHooks.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchView.h"
#include "app/view/Portrait.h"
#include "app/view/PoseLibrary.h"
#include "app/view/QtColor.h"
#include "app/view/SpeedLines.h"
#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "engine/Excerpt.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Utils.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/Game.h"
#include "sim/match/MatchFile.h"
#include "sim/replay/Version.h"
#include "sim/style/SelectedStyles.h"

namespace app {

namespace {

constexpr const char* LOG = "Main";

engine::ClassRegistry& sim_classes() {
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  characters::register_character_classes(registry);
  return registry;
}

std::string character_name(const engine::Dictionary& data, std::int64_t side) {
  const engine::Variant* chars = data.find("selected_characters");
  if (!chars || !chars->is_dictionary()) return {};
  const engine::Variant* entry = chars->as_dictionary().find(engine::Variant(side));
  if (!entry) return {};
  if (entry->is_string()) return entry->as_string();
  if (entry->is_dictionary()) {
    const engine::Variant name = entry->as_dictionary().get("name");
    if (name.is_string()) return name.as_string();
  }
  return {};
}

// A custom fighter's name is its id ("F-" and its package's hash).
bool names_custom_fighter(const engine::Dictionary& data) {
  for (std::int64_t side : {1, 2})
    if (character_name(data, side).rfind("F-", 0) == 0) return true;
  return false;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MainScene::MainScene(Global& global, QWidget& window, Hotkeys* hotkeys,
                     std::optional<std::filesystem::path> user_dir)
    : MatchHost(&window),
      global_(global),
      hotkeys_(hotkeys),
      resources_(STILLFRAME_DATA_DIR),
      loader_(resources_, sim_classes()),
      replays_(user_dir ? sim::ReplayManager(*user_dir) : sim::ReplayManager()) {
  replays_.set_version(std::string(sim::VERSION));
  auto viewport = std::make_unique<engine::Node>("GhostViewport");
  ghost_viewport_ = tree_.get_root().add_child(std::move(viewport));

  const QRect full(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  view_ = new MatchView(&window);
  // The match screen comes in close while a turn plays out; the planning view stays wide.
  view_->options.close_up_playback = true;
  view_->setGeometry(full);
  view_->hide();
  speed_lines_ = new SpeedLines(&window);
  speed_lines_->setGeometry(full);
  speed_lines_->hide();

  hud_layer_ = new QWidget(&window);
  hud_layer_->setObjectName("HudLayer");
  hud_layer_->setGeometry(full);
  hud_layer_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hud_ = new HudLayer(global_, hud_layer_);
  hud_->setGeometry(full);
  hud_->installEventFilter(this);
  // The HUD takes no pointer: the stage under it says what the part under the pointer is.
  new HudTips(*hud_, *view_);
  error_label_ = new QLabel(hud_layer_);
  error_label_->setObjectName("MatchError");
  error_label_->setWordWrap(true);
  error_label_->setAlignment(Qt::AlignCenter);
  error_label_->setGeometry(40, 250, Global::RESOLUTION_WIDTH - 80, 80);
  error_label_->setStyleSheet("color: #ff8a80; background: rgba(0,0,0,160); padding: 6px;");
  error_label_->hide();
  live_notice_ = new QLabel(qt(LIVE_NOTICE_TEXT), hud_layer_);
  live_notice_->setObjectName("ReplayLiveNotice");
  live_notice_->setAlignment(Qt::AlignCenter);
  live_notice_->setGeometry(Global::RESOLUTION_WIDTH / 2 - 160, 64, 320, 22);
  live_notice_->setStyleSheet("color: #ebe7dc; background: rgba(17,19,25,200); border: 1px solid #f2a541;"
                              " font-size: 10px; padding: 2px;");
  live_notice_->hide();
  for (std::size_t i = 0; i < debug_labels_.size(); ++i) {
    auto* label = new QLabel(hud_layer_);
    label->setObjectName(i == 0 ? "DebugLabelP1" : "DebugLabelP2");
    label->setAlignment(Qt::AlignTop | (i == 0 ? Qt::AlignLeft : Qt::AlignRight));
    label->setGeometry(i == 0 ? 4 : Global::RESOLUTION_WIDTH / 2, 40, Global::RESOLUTION_WIDTH / 2 - 4, 280);
    label->setStyleSheet("color: #e0e0e0; font-size: 8px;");
    label->hide();
    debug_labels_[i] = label;
  }

  ui_layer_ = new UILayer(global_, *this, hotkeys_, &window);
  ui_layer_->panel_poses = [this](std::int64_t side) { return poses_for(character_name(match_data_, side)); };
  // The pause panel and the playback window are the interface's; the scene saves and resumes.
  game_ui_ = ui_layer_->game_ui();
  pause_panel_ = ui_layer_->pause_panel();
  resume_button_ = ui_layer_->resume_button();
  replay_name_ = ui_layer_->replay_name();
  save_replay_button_ = ui_layer_->save_replay_button();
  save_replay_label_ = ui_layer_->save_replay_label();
  replay_controls_ = ui_layer_->replay_controls();
  connect(resume_button_, &QPushButton::clicked, this, [this] { show_pause_panel(false); });
  connect(save_replay_button_, &QPushButton::clicked, this, &MainScene::save_replay);
  connect(replay_name_, &QLineEdit::returnPressed, this, &MainScene::save_replay);
  for (int side = 1; side <= 2; ++side) {
    auto* panel = new ActionPanel(side, &window);
    panel->setGeometry(side == 1 ? 0 : Global::RESOLUTION_WIDTH / 2, Global::RESOLUTION_HEIGHT - 150,
                       Global::RESOLUTION_WIDTH / 2, 150);
    connect(panel, &ActionPanel::action_clicked, this,
            [this, side](const std::string& action, const engine::Variant& data,
                         const engine::Variant& extra) { on_action_clicked(action, data, extra, side); });
    panel->adjust_ui(global_.mobile_ui);
    connect(&global_, &Global::mobile_ui_changed, panel, &ActionPanel::adjust_ui);
    connect(panel, &ActionPanel::turn_ended, ui_layer_, [this, side] { ui_layer_->end_turn_for(side); });
    panels_[side - 1] = panel;
  }
  panels_[0]->set_opponent(panels_[1]);
  panels_[1]->set_opponent(panels_[0]);
  // The initiative markers stand over an action panel that is on screen.
  hud_->action_panel_visible = [this](std::int64_t side) {
    const ActionPanel* panel = action_panel(side);
    return panel && panel->isVisibleTo(panel->window());
  };
  // Portraits face the middle; styles reach them through the fighter's sprite material.
  hud_->set_portrait_provider([this](const sim::Fighter& fighter, std::int64_t side, bool styled) {
    const std::string character = character_name(match_data_, side);
    const Portrait portrait(poses_.for_scene(scene_of(character)), FrameOverwrites::instance().portrait(character));
    const int size = PlayerInfo::PORTRAIT_SIZE * 2;
    // Unstyled (the style shown off): the side's own colour without an outline, as the fighter
    // wears it without a style.
    PortraitMaterial material = portrait_material(fighter.view.material);
    if (!styled) {
      material = PortraitMaterial{};
      material.color = to_qcolor(side == 2 ? sim::Fighter::P2_COLOR : sim::Fighter::P1_COLOR);
    }
    return QPixmap::fromImage(portrait.render(QSize(size, size), side == 2, material));
  });
  resim_prompt_ = new ResimRequestScreen(&window);
  resim_prompt_->move((Global::RESOLUTION_WIDTH - resim_prompt_->width()) / 2, 120);
  nudge_window_ = new NudgeWindow(&window);
  nudge_window_->set_panels({panels_[0], panels_[1]});
  nudge_window_->adjust_nudge_window(global_.mobile_ui);
  connect(&global_, &Global::mobile_ui_changed, nudge_window_, &NudgeWindow::adjust_nudge_window);

  sounds_ = new MatchSounds(this);
  sounds_->character_of = [this](const std::string& object) {
    const sim::BaseObj* fighter = game_ ? game_->find_object(object) : nullptr;
    return fighter && fighter->is_class("Fighter") ? fighter->class_name() : std::string();
  };
  ghost_my_turn_sound_ = new SoundPlayer(this);
  ghost_my_turn_sound_->setObjectName("GhostMyTurnSound");
  ghost_my_turn_sound_->bus = Bus::Fx;
  if (std::optional<Sound> ready = SoundBank::get("turn_ready")) ghost_my_turn_sound_->stream = *ready;
  ghost_my_turn_sound_->enter_tree();

  view_->on_sound = [this](const MatchView::SoundCue& cue) {
    if (cue.play)
      sounds_->play(cue.object, cue.sound, cue.state, cue.entry);
    else
      sounds_->stop(cue.object, cue.sound);
  };
  view_->pan_allowed = [this] {
    if (!game_) return false;
    return (game_->is_waiting_on_player() && !replays_.playback) || global_.frame_advance;
  };
  view_->mouse_world_changed = [this](engine::Vector2 world) { global_.mouse_world_position = world; };
  connect(view_, &MatchView::zoom_changed, this, [this] { view_->clear_afterimages(); });
}

MainScene::~MainScene() {
  global_.set_screen_to_world({});
  // The mods' hooks are the run's; what they point at goes with this scene.
  if (hooks_ && hooks_->host == this) hooks_->host = nullptr;
  if (CameraHooks* camera = view_->camera().hooks; camera && camera->host == &view_->camera())
    camera->host = nullptr;
  stop_ghost();
  if (ghost_my_turn_sound_) ghost_my_turn_sound_->exit_tree();
  free_game();
  // The widgets call back into this controller; they go with it, not later with the window.
  // The layer takes its own (the pause panel, the playback window, the bars) with it.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{panels_[0], panels_[1], view_, speed_lines_, hud_layer_, ui_layer_}) {
    delete widget;
  }
}

GhostSpeed* MainScene::ghost_speed_selector() const { return ui_layer_->bottom_bar()->ghost_speed(); }

void MainScene::set_hooks(MainHooks* hooks, bool mods_active) {
  hooks_ = hooks;
  mods_active_ = mods_active;
  if (hooks_) hooks_->host = this;
  CameraHooks* camera = hooks_ && mods_active_ ? hooks_->camera_hooks() : nullptr;
  view_->camera().hooks = camera;
  view_->set_particle_hooks(hooks_ && mods_active_ ? hooks_->particle_hooks() : nullptr);
  if (camera) {
    camera->host = &view_->camera();
    camera->ready();
  }
}

void MainScene::defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

void MainScene::run_deferred() {
  // A deferred step may defer more; those run in this same pass.
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    std::function<void()> fn = std::move(deferred_[i]);
    fn();
  }
  deferred_.clear();
}

void MainScene::end_frame() {
  run_deferred();
  tree_.end_frame();
}

void MainScene::show_error(const std::string& message) {
  // The log line is the one copy on standard error.
  engine::log_error(LOG, message);
  error_label_->setText(qt(message));
  error_label_->show();
  error_label_->raise();
  live_notice_->hide();
  Q_EMIT match_refused(qt(message));
}

// ---- Opening ----

bool MainScene::open_match_file(const std::filesystem::path& path) {
  engine::Expected<engine::Dictionary> read = sim::read_match_file(path);
  if (!read) {
    show_error(read.error());
    return false;
  }
  engine::Dictionary record = std::move(*read);
  if (!record.has("singleplayer")) record.set("singleplayer", true);
  _on_match_ready(record);
  end_frame();
  return game_ != nullptr;
}

bool MainScene::open_replay_file(const std::filesystem::path& path) {
  sim::ReplayReadResult loaded = replays_.load_replay(path);
  if (!loaded) {
    show_error(path.string() + ": " + loaded.error());
    return false;
  }
  _on_loaded_replay(loaded->match_data);
  end_frame();
  return game_ != nullptr;
}

void MainScene::_on_loaded_replay(const engine::Dictionary& match_data) {
  engine::Dictionary data = match_data.duplicate(true);
  data.set("replay", true);
  _on_match_ready(data);
}

void MainScene::_on_match_ready(const engine::Dictionary& data_in) {
  engine::Dictionary data = data_in;
  engine::Utils::normalize_timer_settings(data);
  // Whatever brought the match (a match file, a peer, a replay), the border art and the HUD show only
  // styles that passed the style check.
  sim::check_record_styles(data, "MainScene");
  // Characters this build does not have stop the match before anything is built.
  const sim::CharacterRegistry& registry = global_.characters().registry();
  std::vector<std::string> missing;
  const engine::Variant* chars = data.find("selected_characters");
  if (chars && chars->is_dictionary()) {
    for (std::int64_t side = 1; side <= 2; ++side) {
      const engine::Variant* entry = chars->as_dictionary().find(engine::Variant(side));
      if (!entry || !entry->is_dictionary()) continue;
      const std::string name = character_name(data, side);
      if (name.rfind("res://", 0) == 0) continue;
      if (!registry.has_character(name))
        missing.push_back(engine::excerpt(sim::CharacterRegistry::character_display_name(name)));
    }
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
    show_error("Missing characters for match: " + list);
    return;
  }
  match_data_ = data;
  ++match_serial_;
  live_notice_->hide();
  if (MainHooks* h = hooks()) h->match_ready(match_data_);
  replay_saved = false;
  has_submitted_a_turn = false;
  last_backup_tick = NO_BACKUP_TICK;
  bool single = true;
  if (data.has("replay_challenge"))
    single = false;
  else if (data.has("replay"))
    single = true;
  else
    single = data.get("singleplayer", true).truthy();
  if (!data.has("replay") && !data.has("replay_challenge")) replays_.playback = false;
  ui_layer_->reset_ui();
  setup_game(single, match_data_);
  Q_EMIT game_started();
}

void MainScene::setup_game(bool singleplayer, const engine::Dictionary& match_data) {
  engine::Dictionary data = match_data;
  defer([this, singleplayer, data] { setup_game_deferred(singleplayer, data); });
  Q_EMIT game_setup();
  if (MainHooks* h = hooks()) h->game_setup(singleplayer, match_data);
}

void MainScene::free_game() {
  if (!game_) return;
  decided_replay_ran_out_ = false;
  replay_went_live_ = false;
  hud_->unbind();
  ui_layer_->unbind();
  for (ActionPanel* panel : panels_) panel->reset();
  view_->set_game(nullptr);
  sim::Game* old = game_;
  game_ = nullptr;
  global_.clear_current_game(old);
  tree_.get_root().remove_child(*old);
}

const PoseLibrary* MainScene::poses_for(const std::string& character) {
  return poses_.for_scene(scene_of(character)).get();
}

std::string MainScene::scene_of(const std::string& character) const {
  if (character.rfind("res://", 0) == 0) return character;
  return global_.characters().character_path(character);
}

void MainScene::setup_game_deferred(bool singleplayer, engine::Dictionary data) {
  stop_ghost();
  free_game();
  auto match = std::make_unique<sim::Game>("Game");
  // Custom fighters are published to the run's loader, over the same data.
  match->scene_loader = global_.scene_loader && names_custom_fighter(data) ? global_.scene_loader : &loader_;
  match->replay_manager = &replays_;
  match->character_registry = &global_.characters().registry();
  if (MainHooks* mod_hooks = hooks()) mod_hooks->match_created(*match);
  sim::Game* game = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
  // A replay shows the names it holds, or none: this machine's profile was not among its players.
  if (!data.has("user_data") && !data.has("replay")) {
    // Both sides are played here, so neither is the profile's alone: each shows its fighter, the
    // same kind of name on both sides.
    engine::Dictionary user;
    user.set("p1", global_.fighter_name(character_name(data, 1)));
    user.set("p2", global_.fighter_name(character_name(data, 2)));
    if (global_.has_name_color()) user.set("p1_color", global_.name_color_hex());
    data.set("user_data", user);
  }
  const sim::GameStartResult started = game->start_game(singleplayer, data);
  if (!started) {
    tree_.get_root().remove_child(*game);
    view_->hide();
    speed_lines_->hide();
    game_ui_->hide();
    show_error(started.error());
    return;
  }
  error_label_->hide();
  game_ = game;
  global_.set_current_game(game);
  singleplayer_ = singleplayer;
  game->player_actionable_signal.connect([this] { _on_player_actionable(); });
  game->simulation_continue.connect([this] { _on_simulation_continue(); });
  game->playback_requested.connect([this] { playback_rebuild_pending_ = true; });
  game->game_ended.connect([this] { _on_game_ended(); });
  driver_ = sim::FrameDriver(
      sim::FrameDriverSettings{global_.frame_advance, global_.playback_speed_mod, ui_layer_->online()});
  view_->set_poses(1, poses_for(character_name(data, 1)));
  view_->set_poses(2, poses_for(character_name(data, 2)));
  view_->set_game(game);
  view_->show();
  speed_lines_->show();
  speed_lines_->raise();
  hud_layer_->raise();
  game_ui_->setVisible(!pause_panel_->isHidden());
  game_ui_->raise();
  ui_layer_->raise();
  hud_->init(game);
  hud_diff_.reset();
  hud_->forget_painted_inputs();
  replay_controls_->show();
  ui_layer_->init(game);
  global_.set_screen_to_world([this](engine::Vector2 p) { return view_->screen_to_world(p); });
}

// ---- Frames ----

void MainScene::process_frame(double delta_seconds) {
  const double dt = std::clamp(delta_seconds, 0.0, 0.25);
  physics_accum_ += dt * PHYSICS_RATE;
  int frames = 0;
  while (physics_accum_ >= 1.0 && frames < MAX_PHYSICS_CATCHUP) {
    physics_accum_ -= 1.0;
    physics_frame();
    ++frames;
  }
  physics_accum_ = std::min(physics_accum_, 1.0);
  render_frame(dt);
}

void MainScene::physics_frame() {
  // Every panel of the frame shares one read of the pointer.
  global_.begin_pointer_frame();
  struct EndPointerFrame {
    Global& global;
    ~EndPointerFrame() { global.end_pointer_frame(); }
  } end_pointer_frame{global_};
  // One end of frame for the live match and the ghost alike, as the headless runs have it: the tick
  // decided in the frame runs there, and so do the ghost step's deferred calls.
  sim::FrameOutcome outcome;
  const std::int64_t before = game_ ? game_->current_tick : 0;
  const bool was_playback = game_ && replays_.playback;
  const bool taking_over = driver_.buffer_edit;
  if (game_) {
    driver_.settings.frame_advance = global_.frame_advance;
    driver_.settings.playback_speed_mod = global_.playback_speed_mod;
    outcome = driver_.physics_frame(*game_);
  }
  const sim::GhostEvents ghost_events = ghost_ ? ghost_->physics_frame() : sim::GhostEvents{};
  tree_.end_frame();
  if (game_) {
    const std::int64_t ticks = std::max<std::int64_t>(0, game_->current_tick - before);
    if (outcome.resimulated) {
      view_->camera().reset_shake();
      view_->effects().clear();
      game_->take_events();
    }
    // The camera steps with every tick, and on every frame while the match waits, so shakes settle.
    if (ticks > 0 || outcome.camera_tick || game_->is_waiting_on_player()) view_->camera().tick();
    view_->consume(game_->take_events());
    if (ticks > 0 && !outcome.resimulated)
      view_->tick_effects(ticks);
    else if (outcome.effects_tick)
      view_->tick_effects(1);
    if (ticks > 0 && !global_.frame_advance) view_->snapping_camera = true;
    if (driver_.playback_speed_allows_tick(*game_)) view_->follow();
    // The match raises the request and leaves it for the view to take.
    if (game_->camera_snap_requested) {
      game_->camera_snap_requested = false;
      view_->snap_to_target();
    }
    view_->show_state();
    speed_lines_->physics_frame();
    if (outcome.undone || outcome.playback_started) playback_rebuild_pending_ = true;
    // An opened replay that holds no end runs out at its last recorded tick and the match goes on
    // live from there: say so, or the player meets a turn without a word. A record of an ended match
    // stops a few ticks short of its end too, but those ticks finish the match with no turn between.
    if (was_playback && !replays_.playback && match_data_.has("replay") && !game_->game_finished &&
        replays_.end_reason().empty() && !outcome.undone && !outcome.playback_started) {
      replay_went_live_ = true;
      show_live_notice();
    }
    // A forfeit leaves no turn in the record to end the match: where its replay runs out the match
    // would open a live turn, so the replay ends there as a finished one does.
    if (outcome.undone || outcome.playback_started || taking_over) {
      decided_replay_ran_out_ = false;
    } else if (was_playback && !replays_.playback && match_data_.has("replay") && !game_->game_finished &&
               !replays_.end_reason().empty()) {
      decided_replay_ran_out_ = true;
    }
    if (decided_replay_ran_out_ && (game_->game_finished || game_->is_waiting_on_player())) {
      decided_replay_ran_out_ = false;
      game_->end_game();
    }
  }
  if (ghost_wait_frames_ > 0 && --ghost_wait_frames_ == 0 && game_) start_ghost();
  if (ghost_) {
    handle_ghost_events(ghost_events);
    view_->show_state();
  }
  update_hud();
  ui_layer_->physics_frame();
  if (playback_rebuild_pending_) {
    playback_rebuild_pending_ = false;
    _on_playback_requested();
  }
  run_deferred();
  started_ghost_this_frame_ = false;
  keep_pause_panel_in_front();
}

void MainScene::keep_pause_panel_in_front() {
  // Whatever opened meanwhile (a turn's action panels, a button of the online match) was raised over
  // it: the open panel goes back on top, so that what the player sees is what takes the press.
  if (pause_panel_->isHidden()) return;
  QWidget* parent = game_ui_->parentWidget();
  if (parent && !parent->children().isEmpty() && parent->children().last() != game_ui_) game_ui_->raise();
}

void MainScene::render_frame(double delta_seconds) {
  keep_pause_panel_in_front();
  if (!game_) return;
  view_->playback_speed_factor = global_.get_playback_speed_factor();
  view_->advance_real_time(delta_seconds);
  view_->free_bottom = MatchView::free_bottom_above(
      {panels_[0], panels_[1]},
      {ui_layer_->bottom_bar() ? ui_layer_->bottom_bar()->options_bar_container() : nullptr});
  view_->render_frame(driver_.playback_speed_allows_tick(*game_));
  if (ghost_) {
    const sim::GhostEvents events = ghost_->render_frame(static_cast<std::int64_t>(delta_seconds * 1.0e6));
    if (events.simulated > 0) {
      tree_.end_frame();
      view_->show_state();
    }
    handle_ghost_events(events);
  }
  update_fighters_presentation(delta_seconds);
  update_debug_labels();
  ui_layer_->frame(delta_seconds);
  view_->afterimages_visible = global_.ghost_afterimages;
  view_->options.show_projectile_owners = global_.show_projectile_owners;
  view_->options.ui_hidden = global_.ui_hidden;
  view_->options.show_next_turn_info_on_chars = global_.show_next_turn_info_on_chars;
  view_->options.custom_hit_sparks = global_.enable_custom_hit_sparks;
  speed_lines_->set_frame_length(delta_seconds > 0.0 ? delta_seconds : 1.0 / 60.0);
  feed_speed_lines();
  if (toast_ && (!pause_panel_->isHidden() || save_replay_label_->text() != toast_baseline_)) {
    toast_->deleteLater();
    toast_ = nullptr;
  } else if (toast_ && toast_->parentWidget()->children().last() != toast_) {
    // The action panels come forward as they refresh: the toast goes back over them.
    toast_->raise();
  }
  // While the camera moves all of the view changes: repaint it whole without comparing first.
  const GoodCamera& camera = view_->camera();
  const std::array<double, 5> framing{camera.position.x, camera.position.y, camera.offset.x, camera.offset.y,
                                      camera.zoom};
  if (framing != view_framing_) {
    view_framing_ = framing;
    view_->update_all();
  } else {
    view_->update_changes();
  }
  // The lines change every frame while they draw; once more after, to clear them.
  if (speed_lines_->draws() || speed_lines_->lines_drawn() > 0) speed_lines_->update();
  // The HUD's fields change a few times a second: between, its last record stands.
  if (hud_->painted_inputs_changed()) hud_diff_.update(*hud_, [this](QPainter& p) { hud_->paint(p); });
}

bool MainScene::eventFilter(QObject* watched, QEvent* event) {
  // The HUD spans the canvas, so it is repainted wherever the view under it is (about the moving
  // ghost, each frame of an open turn), and lays out all its texts for each paint. Where its last
  // record drew nothing the paint would leave the pixels as they are. Its picture changes only in the
  // frames, each of which records it before the window paints.
  if (watched == hud_ && event->type() == QEvent::Paint &&
      !hud_diff_.drew_in(static_cast<QPaintEvent*>(event)->region()))
    return true;
  return QObject::eventFilter(watched, event);
}

void MainScene::update_fighters_presentation(double delta_seconds) {
  for (sim::Game* g : {game_, ghost_ ? &ghost_->game() : nullptr}) {
    if (!g) continue;
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (sim::Fighter* f = g->get_player(side)) f->update_presentation(delta_seconds, game_->real_tick);
    }
  }
}

void MainScene::update_hud() {
  if (!game_) return;
  if (ghost_)
    hud_->set_ghost(&ghost_->game(), &ghost_->marks(1), &ghost_->marks(2));
  else
    hud_->set_ghost(nullptr);
  hud_->physics_tick();
}

void MainScene::update_debug_labels() {
  // The fighters' readouts, while the debug display is on.
  const bool on = DebugRegistry::instance().enabled;
  for (std::int64_t side = 1; side <= 2; ++side) {
    QLabel* label = debug_labels_[side - 1];
    sim::Fighter* f = game_->get_player(side);
    label->setVisible(on && f);
    if (!on || !f) continue;
    f->debug_text();
    const QString text = QString::fromStdString(f->debug_label_text);
    if (label->text() != text) label->setText(text);
  }
}

void MainScene::feed_speed_lines() {
  const GoodCamera& camera = view_->camera();
  speed_lines_->enabled = global_.speed_lines_enabled;
  speed_lines_->set_direction(camera.current_direction);
  speed_lines_->set_speed(camera.zoom > 0.0 ? camera.current_speed / camera.zoom : 0.0);
  speed_lines_->tick = static_cast<double>(game_->current_tick);
  const sim::Fighter* a = game_->p1();
  const sim::Fighter* b = game_->p2();
  if (a && b) {
    // Without the shake offset, so that the lines ignore the shake.
    const auto screen = [&camera](const sim::Fighter& f) {
      const engine::Vector2i p = f.get_pos();
      return engine::Vector2{(p.x - camera.position.x) / camera.zoom + MatchView::VIEW_WIDTH * 0.5,
                             (p.y - camera.position.y) / camera.zoom + MatchView::VIEW_HEIGHT * 0.5};
    };
    speed_lines_->set_player_anchors(screen(*a), screen(*b));
  }
  speed_lines_->on = !game_->is_waiting_on_player() && game_->super_freeze_ticks <= 0;
}

// ---- Turns and rebuilds ----

void MainScene::show_live_notice() {
  live_notice_->show();
  live_notice_->raise();
  QTimer::singleShot(LIVE_NOTICE_MS, live_notice_, [notice = QPointer<QLabel>(live_notice_)] {
    if (notice) notice->hide();
  });
}

void MainScene::_on_player_actionable() {
  if (MainHooks* h = hooks()) h->turn_ui_opened();
  Q_EMIT turn_opened();
  ghost_wait_frames_ = GHOST_WAIT_FRAMES;
  ui_layer_->on_player_actionable();
  start_ghost();
  _maybe_save_backup();
  _reset_save_replay_button();
}

void MainScene::_on_playback_requested() {
  // The next match's character select is open (a rematch came before the end's replay): the finished
  // match's replay is not built, for its stage and interface would be raised over the select. The
  // finished match goes instead, so that it asks no more and the next one does not start as a replay.
  if (global_.css_open) {
    replays_.replaying_ingame = false;
    defer([this] { free_game(); });
    return;
  }
  replays_.playback = true;
  setup_game(singleplayer_, match_data_);
}

void MainScene::_on_simulation_continue() {
  defer([this] {
    choices_ = {};
    stop_ghost();
  });
}

void MainScene::_on_game_ended() {
  // One automatic save a match, of a live match only; an online match is saved by the session, and an
  // opened replay that ended inside its record is already saved.
  if (replay_saved || replays_.playback || ui_layer_->online()) return;
  if (match_data_.has("replay") && !replay_went_live_) return;
  replay_saved = true;
  replay_writer_.write_autosave(replays_.make_autosave(match_data_));
}

// ---- Ghost ----

void MainScene::on_action_clicked(const std::string& action, const engine::Variant& data,
                                  const engine::Variant& extra, std::int64_t side) {
  if (MainHooks* h = hooks()) h->action_clicked(side, action, data, extra);
  if (side != 1 && side != 2) return;
  choices_[side - 1] = sim::GhostChoice{action, data, extra};
  start_ghost();
}

void MainScene::set_ghost_enabled(bool on) {
  ghost_enabled_ = on;
  if (on)
    start_ghost();
  else
    stop_ghost();
}

void MainScene::set_ghost_speed(std::int64_t speed) {
  if (!global_.save_option("ghost_speed", engine::Variant(speed))) return;
  if (game_) _start_ghost();
}

void MainScene::set_ghost_option(const std::string& option, bool on) {
  if (option != "freeze_ghost_prediction" && option != "freeze_ghost_sound" && option != "ghost_afterimages")
    return;
  global_.save_option(option, engine::Variant(on));
  start_ghost();
}

void MainScene::start_ghost() {
  defer([this] { _start_ghost(); });
}

std::vector<std::string> MainScene::ghost_signature() const {
  std::vector<std::string> sig;
  for (const std::optional<sim::GhostChoice>& choice : choices_) {
    sig.push_back(choice ? choice->action : std::string());
    sig.push_back(choice ? engine::to_json_text(choice->data) : std::string("null"));
    sig.push_back(choice ? engine::to_json_text(choice->extra) : std::string("null"));
  }
  sig.push_back(std::to_string(global_.ghost_speed));
  sig.push_back(global_.freeze_ghost_prediction ? "1" : "0");
  return sig;
}

void MainScene::_start_ghost() {
  if (started_ghost_this_frame_) return;
  started_ghost_this_frame_ = true;
  if (ghost_wait_frames_ > 0) return;
  const std::vector<std::string> sig = ghost_signature();
  const bool may = game_ && ghost_enabled_ && !replays_.playback && sim::GhostPreview::may_preview(*game_);
  const bool restart = may && ghost_ && ghost_built_sig_ && *ghost_built_sig_ == sig &&
                       ghost_built_tick_ == game_->current_tick;
  stop_ghost();
  if (!may) return;
  sim::GhostOptions options;
  options.ghost_speed = global_.ghost_speed;
  options.ghost_freeze = global_.freeze_ghost_prediction;
  // A restart copies the live match in again with the same choices; the copy is whole either way.
  ghost_ = std::make_unique<sim::GhostPreview>(*game_, *ghost_viewport_, choices_, options);
  if (restart)
    ++ghost_restarts_;
  else
    ++ghost_builds_;
  ghost_built_sig_ = sig;
  ghost_built_tick_ = game_->current_tick;
  view_->set_ghost(&ghost_->game(), &ghost_->marks(1), &ghost_->marks(2), restart);
  view_->show_state();
}

void MainScene::stop_ghost() {
  ghost_built_sig_.reset();
  ghost_built_tick_ = -1;
  if (hud_) hud_->set_ghost(nullptr);
  if (view_) {
    view_->set_ghost(nullptr);
    view_->clear_afterimages();
  }
  ghost_.reset();
}

void MainScene::handle_ghost_events(const sim::GhostEvents& events) {
  if (events.my_turn) defer([this] { ghost_my_turn(); });
  if (events.make_afterimage) defer([this] { make_afterimage(); });
  if (events.finished) start_ghost();
}

void MainScene::ghost_my_turn() {
  if (!global_.freeze_ghost_sound) return;
  ++ready_sounds_;
  ghost_my_turn_sound_->play();
}

void MainScene::make_afterimage() {
  if (!global_.ghost_afterimages || !ghost_) return;
  MatchView::AfterImage& slot =
      view_->afterimages[0].image.isNull() ? view_->afterimages[0] : view_->afterimages[1];
  slot.image = view_->capture_ghost();
  slot.start_position = view_->camera_snap_position;
}

// ---- Replays ----

void MainScene::_reset_save_replay_button() {
  save_replay_button_->setEnabled(true);
  save_replay_button_->setText("save replay");
}

void MainScene::save_replay() {
  if (!game_) return;
  const sim::ReplaySaveResult saved = replays_.save_replay(match_data_, replay_name_->text().toStdString());
  if (!saved) {
    // The button stays enabled, so the player can fix the cause and try again.
    save_replay_label_->setText(qt("could not save: " + saved.error()));
    return;
  }
  // The button goes off; the focus it had stays in the save row, not on the panel's next button
  // (quit to main menu), where a key press would leave the match.
  const bool had_focus = save_replay_button_->hasFocus();
  save_replay_button_->setEnabled(false);
  if (had_focus) replay_name_->setFocus();
  save_replay_button_->setText("saved");
  // The name field keeps its text from save to save: say so when a save took an earlier file's place.
  save_replay_label_->setText(
      qt("saved replay to " + saved.file_name + (saved.replaced ? " (replaced the earlier one)" : "")));
  if (MainHooks* h = hooks()) h->replay_saved(saved.file_name);
}

bool MainScene::handle_key(QKeyEvent* event) {
  // Nudging repeats with the key, so it comes before the repeat filter.
  if (event && game_ && hotkeys_ && nudge_window_ && nudge_window_->handle_key_nudge(event, *hotkeys_))
    return true;
  if (!event || event->isAutoRepeat()) return false;
  const bool is_save = hotkeys_ ? hotkeys_->is_action(event, Hotkeys::SAVE_REPLAY)
                                : (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier);
  if (event->key() == Qt::Key_Escape && game_) {
    ui_layer_->pause();
    return true;
  }
  if (game_ && hotkeys_ && hotkeys_->is_action(event, Hotkeys::WATCH_REPLAY)) {
    request_playback();
    return true;
  }
  if (game_ && hotkeys_ && hotkeys_->is_action(event, Hotkeys::EDIT_REPLAY)) {
    request_edit_replay();
    return true;
  }
  if (!is_save) return ui_layer_->handle_key(event);
  if (!game_ || !save_replay_button_->isEnabled()) return true;
  if (ui_layer_->style_menu() && ui_layer_->style_menu()->active()) return true;
  const bool panel_open = !pause_panel_->isHidden();
  save_replay();
  if (!panel_open) {
    if (toast_) toast_->deleteLater();
    toast_baseline_ = save_replay_label_->text();
    // Over the panels, which cover its strip below the middle, on a dark band it reads on.
    toast_ = new QLabel(save_replay_label_->text(), ui_layer_->parentWidget());
    toast_->setObjectName("_SaveReplayToast");
    toast_->setFont(save_replay_label_->font());
    toast_->setStyleSheet("color: #ebe7dc; background: rgba(10,10,20,220);");
    toast_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast_->setAlignment(Qt::AlignCenter);
    toast_->setGeometry(Global::RESOLUTION_WIDTH / 2 - 274, Global::RESOLUTION_HEIGHT / 2 + 42, 548, 16);
    toast_->show();
    toast_->raise();
    QPointer<QLabel> toast = toast_;
    QTimer::singleShot(TOAST_MS, toast, [toast] {
      if (toast) toast->deleteLater();
    });
  }
  return true;
}

void MainScene::request_playback() {
  // A local match watches itself from the start; there is nothing to watch before the first tick.
  if (!game_ || !singleplayer_ || replays_.resimulating || game_->current_tick <= 0) return;
  driver_.buffer_playback = true;
}

void MainScene::request_edit_replay() {
  if (!game_ || !replays_.playback) return;
  driver_.buffer_edit = true;
  replays_.play_full = false;
}

void MainScene::show_pause_panel(bool shown) {
  // The match interface covers the view only while the panel is up, so the view keeps its mouse.
  game_ui_->setVisible(shown && game_);
  pause_panel_->setVisible(shown);
  if (shown) {
    game_ui_->raise();
    pause_panel_->raise();
  }
}

void MainScene::_maybe_save_backup() {
  if (!game_) return;
  if (game_->current_tick == last_backup_tick) return;
  last_backup_tick = game_->current_tick;
  if (global_.enable_replay_backups && has_submitted_a_turn && !replays_.playback && !game_->game_finished) {
    replay_writer_.write_backup(replays_.make_replay_backup(match_data_));
  }
  has_submitted_a_turn = true;
}

}  // namespace app
