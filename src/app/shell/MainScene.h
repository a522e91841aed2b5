#pragma once
// The main scene's controller: it builds each match from its match data (a local match, a loaded
// replay, a playback or undo rebuild), puts it on screen in the match view, steps it at the fixed
// physics rate from the window's frames, hands each tick's presentation to the view and the sounds,
// hands the turns to the UI layer, runs the ghost preview while a turn is open, and saves the replay
// from the pause panel, the hotkey, the automatic save at the end of a match and the backups at turn
// openings (written off this thread).
//
// Layers, bottom to top, all filling the window's canvas: the game layer (the match view, with the
// speed lines over it), the HUD layer (the error notice and the debug labels) and the UI layer (the
// menu notice and the match interface with the pause panel).
//
// Mods: the hook surface (MainHooks) is called only while mods are active; until mods exist that is
// never, unless set_hooks says otherwise.

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "app/core/MatchHost.h"
#include "app/core/ReplayFileWriter.h"
#include "app/kit/PaintDiff.h"
#include "app/view/PoseCache.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "engine/Variant.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/GhostPreview.h"
#include "sim/replay/ReplayManager.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sim {
class Game;
}

namespace app {

class GhostSpeed;
class Global;
class HudLayer;
class Hotkeys;
class ActionPanel;
class NudgeWindow;
class MainHooks;
class MatchSounds;
class MatchView;
class PoseLibrary;
class ReplayControls;
class ResimRequestScreen;
class SoundPlayer;
class SpeedLines;
class UILayer;

class MainScene : public MatchHost {
  Q_OBJECT

 public:
  static constexpr double PHYSICS_RATE = 60.0;
  // Physics frames a slow render frame may catch up at most.
  static constexpr int MAX_PHYSICS_CATCHUP = 4;
  // The delay between a turn opening and its first ghost, in physics frames.
  static constexpr int GHOST_WAIT_FRAMES = 12;
  static constexpr int TOAST_MS = 1500;
  static constexpr int LIVE_NOTICE_MS = 4000;
  static constexpr const char* LIVE_NOTICE_TEXT = "End of the replay: play goes on live from here";

  // The scene's widgets are made under `window` (the canvas-sized main scene widget). Replays go to
  // the user data folder, or to user_dir when one is given.
  MainScene(Global& global, QWidget& window, Hotkeys* hotkeys = nullptr,
            std::optional<std::filesystem::path> user_dir = std::nullopt);
  ~MainScene() override;

  // ---- Opening a match ----
  // A MATCH.json (a hot-seat local match). False with the message shown when it is refused.
  bool open_match_file(const std::filesystem::path& path);
  // A replay file played on screen. False with the message shown when it is refused.
  bool open_replay_file(const std::filesystem::path& path);
  void _on_match_ready(const engine::Dictionary& match_data) override;
  void _on_loaded_replay(const engine::Dictionary& match_data);
  void setup_game(bool singleplayer, const engine::Dictionary& match_data);

  // ---- Frames ----
  // One window frame of delta seconds: physics frames at 60 a second, then one render frame.
  void process_frame(double delta_seconds);
  // One physics frame of the live match and the ghost, then the end of the frame.
  void physics_frame();
  // One render frame: camera, speed lines, ghost pacing at high speeds, afterimage placement.
  void render_frame(double delta_seconds);
  // Runs what was deferred to the end of the frame (set-up, ghost starts).
  void end_frame();

  // ---- Ghost preview ----
  // An action panel's choice changed (side 1 or 2).
  void on_action_clicked(const std::string& action, const engine::Variant& data, const engine::Variant& extra,
                         std::int64_t side);
  void start_ghost();
  void _start_ghost() override;
  void stop_ghost();
  void set_ghost_enabled(bool on) override;
  // The ghost speed selector: 1, 5, 2, 3 or 4; a new speed rebuilds the ghost at once.
  void set_ghost_speed(std::int64_t speed);
  // The three ghost toggles ("freeze_ghost_prediction", "freeze_ghost_sound", "ghost_afterimages"):
  // stored as options, then the ghost starts again.
  void set_ghost_option(const std::string& option, bool on) override;
  bool ghost_enabled() const { return ghost_enabled_; }
  const sim::GhostPreview* ghost() const override { return ghost_.get(); }
  // Builds from scratch and restarts of an unchanged ghost, counted for the curious (and tests).
  int ghost_builds() const { return ghost_builds_; }
  int ghost_restarts() const { return ghost_restarts_; }
  int ghost_wait_frames_left() const { return ghost_wait_frames_; }

  // ---- Replays ----
  void save_replay();
  // The save-replay hotkey; true when it was handled.
  bool handle_key(QKeyEvent* event);
  void _maybe_save_backup();
  void _reset_save_replay_button() override;
  void show_pause_panel(bool shown) override;
  // The playback hotkeys: watch the match so far from its start; take over a playback here.
  void request_playback() override;
  void request_edit_replay() override;
  sim::ReplayManager& replays() override { return replays_; }
  // Writes the turn backups off this thread.
  ReplayFileWriter& replay_writer() override { return replay_writer_; }

  // ---- Access ----
  sim::Game* game() const override { return game_; }
  const engine::Dictionary& match_data() const override { return match_data_; }
  bool singleplayer() const { return singleplayer_; }
  MatchView* view() const override { return view_; }
  // The action panel of side 1 or 2.
  ActionPanel* action_panel(std::int64_t side) const override { return side == 2 ? panels_[1] : panels_[0]; }
  NudgeWindow* nudge_window() const override { return nudge_window_; }
  SpeedLines* speed_lines() const { return speed_lines_; }
  MatchSounds* sounds() const { return sounds_; }
  QWidget* pause_panel() const override { return pause_panel_; }
  QPushButton* save_replay_button() const { return save_replay_button_; }
  QLabel* save_replay_label() const override { return save_replay_label_; }
  QLineEdit* replay_name() const { return replay_name_; }
  QLabel* error_label() const override { return error_label_; }
  // "End of the replay: play goes on live", while it shows.
  QLabel* replay_live_notice() const { return live_notice_; }
  // Counts the matches opened (a playback or undo rebuild is the same match).
  std::uint64_t match_serial() const override { return match_serial_; }
  QLabel* toast() const { return toast_; }
  HudLayer* hud() const override { return hud_; }
  UILayer* ui_layer() const override { return ui_layer_; }
  Hotkeys* hotkeys() const override { return hotkeys_; }
  ReplayControls* replay_controls() const override { return replay_controls_; }
  // The ghost speed selector among the bottom bar's adjustment controls.
  GhostSpeed* ghost_speed_selector() const override;
  ResimRequestScreen* resim_request_screen() const override { return resim_prompt_; }
  sim::FrameDriver& driver() override { return driver_; }
  engine::SceneTree& tree() { return tree_; }
  int ready_sounds_played() const { return ready_sounds_; }
  // The hook surface and whether mods are active (only then is it called). Not owned.
  void set_hooks(MainHooks* hooks, bool mods_active);

  bool has_submitted_a_turn = false;
  // The live tick at the last backup decision. A match's first turn may open at tick -1, so "none"
  // must be a value no tick takes.
  static constexpr std::int64_t NO_BACKUP_TICK = std::numeric_limits<std::int64_t>::min();
  std::int64_t last_backup_tick = NO_BACKUP_TICK;
  // Once a match: the automatic save at its end.
  bool replay_saved = false;

 Q_SIGNALS:
  void game_setup();
  // A match or replay was refused (unreadable, unknown fighters, refused by the match's checks); no
  // match runs now. The reason is the text shown.
  void match_refused(const QString& reason);
  // A turn opened for the players.
  void turn_opened();

 protected:
  // Skips the HUD's paint where its last record drew nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_error(const std::string& message);
  void show_live_notice();
  void setup_game_deferred(bool singleplayer, engine::Dictionary match_data);
  void free_game();
  // The open pause panel (with the match interface it sits in) above its siblings again.
  void keep_pause_panel_in_front();
  void _on_player_actionable();
  void _on_playback_requested();
  void _on_simulation_continue();
  void _on_game_ended();
  void ghost_my_turn();
  void make_afterimage();
  void handle_ghost_events(const sim::GhostEvents& events);
  std::vector<std::string> ghost_signature() const;
  void update_fighters_presentation(double delta_seconds);
  void feed_speed_lines();
  void update_debug_labels();
  void update_hud();
  const PoseLibrary* poses_for(const std::string& character);
  // The scene path of a character given by registry name or by path (empty when unknown).
  std::string scene_of(const std::string& character) const;
  void defer(std::function<void()> fn);
  void run_deferred();
  MainHooks* hooks() const { return mods_active_ ? hooks_ : nullptr; }

  Global& global_;
  Hotkeys* hotkeys_ = nullptr;
  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  ReplayFileWriter replay_writer_;
  sim::FrameDriver driver_;
  sim::Game* game_ = nullptr;
  engine::Node* ghost_viewport_ = nullptr;
  engine::Dictionary match_data_;
  bool singleplayer_ = true;
  PoseCache poses_{resources_};
  std::vector<std::function<void()>> deferred_;
  double physics_accum_ = 0.0;
  bool playback_rebuild_pending_ = false;

  // Ghost.
  std::unique_ptr<sim::GhostPreview> ghost_;
  std::array<std::optional<sim::GhostChoice>, 2> choices_;
  bool started_ghost_this_frame_ = false;
  std::optional<std::vector<std::string>> ghost_built_sig_;
  std::int64_t ghost_built_tick_ = -1;
  int ghost_wait_frames_ = 0;
  // An opened record of a decided match ran out: the turn it would open next belongs to no one.
  bool decided_replay_ran_out_ = false;
  // An opened replay ran out and the match went on live: only then is its end a live match's.
  bool replay_went_live_ = false;
  bool ghost_enabled_ = true;
  int ghost_builds_ = 0;
  int ghost_restarts_ = 0;
  int ready_sounds_ = 0;

  MainHooks* hooks_ = nullptr;
  bool mods_active_ = false;

  // Widgets (owned by the window).
  UILayer* ui_layer_ = nullptr;
  QWidget* hud_layer_ = nullptr;
  QWidget* game_ui_ = nullptr;
  MatchView* view_ = nullptr;
  std::array<ActionPanel*, 2> panels_{};
  NudgeWindow* nudge_window_ = nullptr;
  SpeedLines* speed_lines_ = nullptr;
  QLabel* error_label_ = nullptr;
  QLabel* live_notice_ = nullptr;
  std::uint64_t match_serial_ = 0;
  std::array<QLabel*, 2> debug_labels_{};
  QWidget* pause_panel_ = nullptr;
  QLineEdit* replay_name_ = nullptr;
  QPushButton* save_replay_button_ = nullptr;
  QPushButton* resume_button_ = nullptr;
  QLabel* save_replay_label_ = nullptr;
  QPointer<QLabel> toast_;
  QString toast_baseline_;
  HudLayer* hud_ = nullptr;
  // The view and HUD are fed every frame but repaint only where their picture changed.
  PaintDiff hud_diff_;
  // The view's camera (position, shake offset, zoom) at the last repaint.
  std::array<double, 5> view_framing_{};
  ReplayControls* replay_controls_ = nullptr;
  ResimRequestScreen* resim_prompt_ = nullptr;
  MatchSounds* sounds_ = nullptr;
  SoundPlayer* ghost_my_turn_sound_ = nullptr;
};

}  // namespace app
