#pragma once
// The UI layer's match interface: it is bound to each match the main scene builds (init), opens the two
// action panels at each turn once the match has paused and lets them hide when it runs, keeps the
// advantage and neutral labels, runs the turn clocks of watched matches, and takes the match's end,
// the pause panel's Quit and Forfeit, and the match hotkeys.
//
// The main scene hosts the match (builds it, steps it, runs the ghost, saves replays); this layer
// drives what the player sees and presses around it. It reads the match and the ghost and writes to
// the match only through the panels and the player's own choices.
//
// By concern: UILayer.cpp (binding, turn flow, per-frame labels), UILayerClocks.cpp (the clocks'
// widgets and their turn and frame duties; the rules are TurnClocks), UILayerEnd.cpp (match end,
// pause panel, quit and forfeit), UILayerHotkeys.cpp (hotkeys and toggles, help lines),
// UILayerBar.cpp (the interface's widgets: the pause panel, the playback window, the bottom and mobile
// bars with the predictions panel and the HUD's info panels, the help screen, touch scaling).
//
// Online play is not here yet. Network holds what the online layer will write; offline it stays as it
// is, so every watched-match branch is closed. The call points it will use are the public handlers
// below the "online" marks.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include <QString>
#include <QWidget>

#include "app/screens/match/TurnClocks.h"
#include "engine/Variant.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace sim {
class Fighter;
class Game;
}  // namespace sim

namespace app {

class ActionPanel;
class BottomBar;
class Global;
class Hotkeys;
class MatchHost;
class PauseStyleMenu;
class PlayerInfo;
class PoseLibrary;
class ReplayControls;
class SoundPlayer;

class UILayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr double BOTTOM_BAR_HEIGHT = 152.0;
  static constexpr std::int64_t NO_LOCK_IN_TICK = std::numeric_limits<std::int64_t>::min();
  // Low-time blink of a clock bar: one period of the wave.
  static constexpr double LOW_TIME_BLINK_PERIOD = 0.064;

  // What the online layer tells the match interface. Offline nothing sets it.
  struct Network {
    bool multiplayer_active = false;
    bool spectating = false;
    std::int64_t player_id = 1;
    // A rebuild for an undo or a resync is under way: the next turn opens even if one is open.
    bool undo = false;
    bool auto_resync = false;
    // Both peers reported the same turn-start tick.
    bool can_open_action_buttons = true;
    bool rematch_menu = false;
    // A relay spectator only watches: no panel opens at a turn.
    bool panels_closed = false;
    // Sends this side's remaining time at its lock-in.
    std::function<void(std::int64_t side, double time)> sync_timer;
    // Sends this side's forfeit to the peer.
    std::function<void()> forfeit;
    // Sends the turn-start message ("end_turn_simulation") of the turn at `tick` again.
    std::function<void(std::int64_t tick)> resend_turn_start;
  };
  // A player waiting this long for the peer's turn start sends its own again (a lost message would
  // otherwise hold both sides at the turn for ever).
  static constexpr double TURN_START_RESEND_MS = 3000.0;

  // A label's text and colour (hex without '#'); an empty text hides nothing but shows nothing.
  struct LabelText {
    QString text;
    QString color;
    double opacity = 1.0;
    bool operator==(const LabelText&) const = default;
  };

  UILayer(Global& global, MatchHost& host, Hotkeys* hotkeys, QWidget* parent);
  ~UILayer() override;

  Network network;
  // Written by the main scene before init: the match is rebuilt for an online undo or resync.
  bool keep_clock = false;
  // The panels' icons for a side (the main scene's pose cache).
  std::function<const PoseLibrary*(std::int64_t side)> panel_poses;

  // ---- Binding and turns ----
  void init(sim::Game* game);
  // Before the main scene frees the bound match.
  void unbind();
  void reset_ui();
  void setup_action_buttons();
  void on_player_actionable();
  void end_turn_for(std::int64_t player_id);
  ActionPanel* id_to_action_buttons(std::int64_t player_id) const;
  // Once a physics frame, after the match's frame: a turn waiting for the pause opens, the panels run.
  void physics_frame();
  // Once a render frame of delta seconds: clocks, labels, visibility.
  void frame(double delta);

  // ---- Online call points (the network's signals) ----
  void _on_player_turn_ready(std::int64_t player_id);
  void _on_turn_ready();

  // ---- Clocks ----
  TurnClocks& clocks() { return clocks_; }
  void set_turn_time(double time, bool minutes = false) { clocks_.set_turn_time(time, minutes); }
  void sync_timer(std::int64_t player_id);
  void _on_sync_timer_request(std::int64_t id, double time);
  void _on_turn_timer_timeout(std::int64_t player_id);
  void restore_chess_timer_state(const engine::Dictionary& state);

  // ---- The bars ----
  BottomBar* bottom_bar() const { return bottom_bar_; }
  // Switches the match controls to the mobile (true) or the desktop layout.
  void adjust_ui(bool is_mobile);
  // Every user-facing panel of an open turn asks to lock in (offline both, online the own one).
  void lock_in();
  // The nudge window's toggle (bar, mobile bar): the nudge window plugs in here.
  void _on_arrows_button_pressed();
  void toggle_help_screen();
  QLabel* help_screen() const { return help_screen_; }
  // The HUD's info panels of a new match, for the bottom bar to place.
  void set_info_panels(PlayerInfo* p1, PlayerInfo* p2);
  void _register_ui_scaling();

  // ---- The pause panel and the playback window (the main scene saves and resumes through them) ----
  QWidget* game_ui() const { return game_ui_; }
  QWidget* pause_panel() const { return pause_panel_; }
  QPushButton* resume_button() const { return resume_button_; }
  QLineEdit* replay_name() const { return replay_name_; }
  QPushButton* save_replay_button() const { return save_replay_button_; }
  QLabel* save_replay_label() const { return save_replay_label_; }
  ReplayControls* replay_controls() const { return replay_controls_; }

  // ---- End, pause, quit, forfeit ----
  // Adds Quit and Forfeit to the main scene's pause panel (laid out in a box).
  void attach_pause_panel(QWidget& panel);
  void pause();
  bool will_forfeit() const;
  // Why a forfeit press now would not be taken (empty when it would): the pause panel shows it.
  QString forfeit_refusal() const;
  bool can_quit() const { return true; }
  void _on_quit_button_pressed();
  void _on_forfeit_button_pressed();
  // The match ended: by knockout, time or forfeit.
  void _on_game_ended();
  // Quit or Forfeit, whichever a press would do now; kept true while the pause panel is open.
  void refresh_pause_buttons();
  void fit_pause_panel();

  // ---- Hotkeys ----
  // A key press that reached the match unconsumed; true when it was taken.
  bool handle_key(QKeyEvent* event);
  void clear_particles();
  void update_help_text();
  // 4, 2, -1 or 1 (x0.25, x0.5, x0.75, x1); anything else is x1.
  void _set_playback_speed(std::int64_t mod);
  void _trigger_undo();
  void _toggle_free_cancel();
  void _toggle_flip();
  void _toggle_hitboxes();
  void _toggle_playback_controls();
  void _toggle_projectile_owners();
  void _toggle_hud();
  static QString _format_help(const Hotkeys* hotkeys, const std::vector<std::pair<QString, QString>>& pairs);

  // ---- Label rules ----
  static LabelText frame_advantage_text(std::int64_t advantage);
  static LabelText block_advantage_text(std::int64_t advantage);
  static LabelText neutral_text(const sim::Fighter& p1, const sim::Fighter& p2);

  // ---- Access ----
  sim::Game* game() const { return game_; }
  bool actionable = false;
  double actionable_time = 0.0;
  std::int64_t lock_in_tick = NO_LOCK_IN_TICK;
  bool forfeit_pressed = false;
  bool quit_on_rematch = false;
  bool match_over() const { return match_over_; }
  // The side the player watches from: 1 offline, the own side online.
  std::int64_t you() const;
  bool online() const { return network.multiplayer_active; }
  bool spectating() const { return network.spectating; }
  bool watched() const { return online() || spectating(); }
  int turn_ready_sounds() const { return turn_ready_sounds_; }
  QLabel* advantage_label() const { return advantage_label_; }
  QLabel* block_advantage_label() const { return block_advantage_label_; }
  QLabel* neutral_label() const { return neutral_label_; }
  QLabel* timer_label(std::int64_t side) const { return timer_labels_[side == 2 ? 1 : 0]; }
  QLabel* debt_label(std::int64_t side) const { return debt_labels_[side == 2 ? 1 : 0]; }
  QProgressBar* timer_bar(std::int64_t side) const { return timer_bars_[side == 2 ? 1 : 0]; }
  QPushButton* quit_button() const { return quit_button_; }
  QPushButton* forfeit_button() const { return forfeit_button_; }
  QLabel* forfeit_label() const { return forfeit_label_; }
  PauseStyleMenu* style_menu() const { return style_menu_; }
  const std::array<QString, 3>& help_lines() const { return help_lines_; }

 Q_SIGNALS:
  // The bound match ended (after a forfeit too); its result is on the HUD.
  void match_ended(std::int64_t winner);
  // The opponent's clock arrived at its lock-in.
  void received_synced_time();
  // Quit was taken: the main scene reloads right after, so whoever chooses the next screen does it now.
  void quitting();

 private:
  void open_turn();
  void update_advantage_labels();
  void update_neutral_label();
  void build_clock_widgets();
  void clock_frame(double delta);
  void hide_clocks();
  void apply_label(QLabel* label, const LabelText& text);
  const engine::Dictionary* match_data() const;
  bool in_playback() const;
  QWidget* find_named(const char* name) const;
  void build_pause_panel();
  void build_bars();
  // The bars stand beside the layer (the layer lets the pointer through); they follow its visibility.
  void bars_frame();

  Global& global_;
  MatchHost& host_;
  Hotkeys* hotkeys_ = nullptr;
  sim::Game* game_ = nullptr;
  std::uint64_t game_ended_connection_ = 0;
  bool open_pending_ = false;
  // How long the pending opening has waited for the peer since the turn start was last sent.
  double turn_start_wait_ms_ = 0.0;
  // The tick the last turn opened at.
  std::int64_t opened_tick_ = NO_LOCK_IN_TICK;
  bool match_over_ = false;
  // The match (MatchHost::match_serial) whose end was logged: its replay loops end it again.
  std::uint64_t end_logged_for_ = 0;
  int turn_ready_sounds_ = 0;
  TurnClocks clocks_;
  // Seconds of clock frames, for the low-time blink.
  double clock_time_ = 0.0;
  std::array<QString, 2> last_timer_texts_;

  QLabel* advantage_label_ = nullptr;
  QLabel* block_advantage_label_ = nullptr;
  QLabel* neutral_label_ = nullptr;
  std::array<QLabel*, 2> timer_labels_{};
  std::array<QLabel*, 2> debt_labels_{};
  std::array<QProgressBar*, 2> timer_bars_{};
  std::array<SoundPlayer*, 2> outta_time_sounds_{};
  SoundPlayer* turn_ready_sound_ = nullptr;
  QPushButton* quit_button_ = nullptr;
  QPushButton* forfeit_button_ = nullptr;
  QLabel* forfeit_label_ = nullptr;
  // The pause panel's height as built (-1 until first opened).
  int pause_panel_height_ = -1;
  std::array<QString, 3> help_lines_;
  QLabel* help_screen_ = nullptr;
  QWidget* game_ui_ = nullptr;
  QWidget* pause_panel_ = nullptr;
  QPushButton* resume_button_ = nullptr;
  QLineEdit* replay_name_ = nullptr;
  QPushButton* save_replay_button_ = nullptr;
  QLabel* save_replay_label_ = nullptr;
  ReplayControls* replay_controls_ = nullptr;
  PauseStyleMenu* style_menu_ = nullptr;
  BottomBar* bottom_bar_ = nullptr;
  bool bars_hidden_ = false;
};

}  // namespace app
