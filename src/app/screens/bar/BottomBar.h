#pragma once
// The match controls beside the action panels: on the desktop layout a bottom bar of nine buttons,
// each captioned with its key ("Chat (Enter)"), whose predictions button swaps the buttons for the
// ghost preview's adjustment controls and whose collapse button hides them; on the mobile layout a bar
// of buttons (chat, replay controls, nudge, predictions, help, zoom reset, menu) and a predictions
// panel whose controls mirror the desktop adjustment controls, kept in step both ways.
//
// It builds its own widgets under the match interface's layer and reads the rest of the screen
// through what it is given: the live match (bind/unbind), whether an action panel shows and whether
// an online match runs (queries), the chat window, the replay controls and the options' playback
// toggle (set_*). Presses that other parts of the screen carry out come out as signals.
//
// Per frame the layer calls frame(); on a layout switch adjust_ui(); at every new match reset_ui().
//
// It also places the HUD's two info panels: in a replay each in its own side's place at the bottom
// corners, in a live turn both together in the active player's place under the health bars. They move
// when an action panel shows or hides and when a match brings new panels (set_info_panels).

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "app/hud/PlayerInfo.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sim {
class Game;
}

namespace app {

class GhostSpeed;
class Global;
class Hotkeys;

class BottomBar : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* MOBILE_BAR_OPEN_ICON = "ghostsettingsup.png";
  static constexpr const char* MOBILE_BAR_CLOSED_ICON = "ghostsettingsdown.png";
  // The icon a button shows, by the names above.
  static constexpr const char* ICON_PROPERTY = "icon_name";
  static constexpr int BAR_HEIGHT = 16;

  struct ButtonRow {
    const char* name;
    const char* caption;
    const char* action;
  };
  static const std::array<ButtonRow, 9>& BOTTOM_BUTTONS();
  static const std::array<const char*, 6>& ADJUSTMENT_CONTROLS();
  // Mobile toggle and its desktop twin.
  static const std::array<std::pair<const char*, const char*>, 4>& MOBILE_TOGGLES();
  // Mobile speed button, desktop speed button, speed id.
  struct SpeedPair {
    const char* mobile;
    const char* desktop;
    std::int64_t id;
  };
  static const std::array<SpeedPair, 5>& MOBILE_SPEEDS();

  // `layer` is the match interface's layer, which holds the bars. `ghost_speed` is the preview speed
  // selector to put among the adjustment controls; when none is given the bar makes its own. `global`
  // and `hotkeys` must outlive the bar.
  BottomBar(Global& global, Hotkeys* hotkeys, QWidget* layer, GhostSpeed* ghost_speed = nullptr);
  ~BottomBar() override;

  // --- what the bar reads ---
  void bind(sim::Game* game) { game_ = game; }
  void unbind() { game_ = nullptr; }
  bool has_match() const { return game_ != nullptr; }
  // Both action panels exist and at least one shows.
  std::function<bool()> action_panel_shown = [] { return false; };
  // An online match is active.
  std::function<bool()> multiplayer_active = [] { return false; };
  void set_chat_window(QWidget* window, QLineEdit* input);
  void set_replay_controls(QWidget* replay_controls);
  void set_playback_controls_toggle(QAbstractButton* toggle);
  // A replay is shown (played back, or watched in full).
  std::function<bool()> replay_shown = [] { return false; };
  // The match's new info panels (either may be null); they are placed at once.
  void set_info_panels(PlayerInfo* p1, PlayerInfo* p2);
  PlayerInfo* info_panel(std::int64_t side) const { return side == 2 ? info_[1] : info_[0]; }

  // --- state ---
  bool _bottom_adjustments_mode = false;
  bool _bottom_collapsed = false;
  bool _mobile_sync_guard = false;
  bool _pred_default_captured = false;
  QPoint _pred_panel_default_pos;

  // --- steps ---
  void adjust_ui(bool is_mobile);
  void _apply_bottom_bar_visibility(bool is_desktop);
  void _apply_mobile_bar_visibility(bool is_mobile);
  void _refresh_bottom_bar_labels();
  // The per-frame step: the bottom bar with true exactly on the desktop layout while a match exists,
  // and the mobile bar only on the mobile layout while a match exists.
  void frame();
  // A new match: both modes left, the bar expanded.
  void reset_ui();
  void _on_bottom_predictions_pressed();
  void _on_bottom_collapse_pressed();
  void _on_chat_button_pressed();
  // True when it opened the chat (the key is then handled and goes no further).
  bool _focus_chat();
  void _on_mobile_predictions_pressed();
  void _on_mobile_prediction_close();
  void _on_mobile_replay_button_pressed();
  void _on_mobile_bar_toggled(bool pressed);
  // The prediction settings button of the character select's screen: enters and leaves the mode.
  void _on_open_prediction_settings_pressed();
  void _on_close_prediction_settings_pressed();
  void _sync_mobile_speed(std::int64_t speed);
  void _sync_mobile_prediction_controls();
  // Chooses the replay or the live layout and places the info panels.
  void _on_action_buttons_visibility_changed();

  // The bar's controls in the layer's one registration with the touch layer: the two bar toggles,
  // the mobile bar and the nine bottom bar buttons.
  std::vector<QWidget*> ui_scaling_elements() const;

  // --- widgets by node name ---
  QWidget* node(const QString& name) const;
  QPushButton* button(const QString& name) const;
  QWidget* options_bar_container() const { return bar_container_; }
  QWidget* mobile_match_buttons() const { return mobile_buttons_; }
  QWidget* mobile_prediction_panel() const { return prediction_panel_; }
  // The info panels' places: side 1's and side 2's (replays) and the active player's (live turns).
  QWidget* info_container(std::int64_t side) const { return side == 2 ? info_places_[1] : info_places_[0]; }
  QWidget* active_player_info_container() const { return active_info_; }
  // Every top-level widget the bar made under the layer (the layer raises and frees them).
  std::vector<QWidget*> widgets() const;
  GhostSpeed* ghost_speed() const;

 Q_SIGNALS:
  void nudge_requested();
  void pause_requested();
  void hud_requested();
  void lock_in_requested();
  void watch_requested();
  void edit_requested();
  void help_requested();
  void reset_zoom_requested();
  void clear_particles_requested();

 private:
  void build_bottom_bar();
  void build_mobile_bar();
  void build_prediction_panel();
  void build_info_places();
  void _setup_bottom_bar_buttons();
  void _setup_mobile_prediction_controls();
  void _bind_mobile_toggle(QAbstractButton* copy, QAbstractButton* twin);
  void _on_mobile_toggle(bool pressed, QAbstractButton* twin);
  void _set_button_keybind(QPushButton* button, const QString& word, const QString& action);
  void set_icon(QAbstractButton* button, const char* icon);
  void mask_to_controls();
  bool is_desktop_now() const;

  Global& global_;
  QPointer<Hotkeys> hotkeys_;
  QWidget* layer_;
  sim::Game* game_ = nullptr;
  QWidget* bar_container_ = nullptr;
  QWidget* bar_ = nullptr;
  QWidget* mobile_buttons_ = nullptr;
  QWidget* prediction_panel_ = nullptr;
  QPointer<GhostSpeed> ghost_speed_;
  QPointer<QWidget> chat_window_;
  QPointer<QLineEdit> chat_input_;
  QPointer<QWidget> replay_controls_;
  QPointer<QAbstractButton> playback_toggle_;
  std::array<QWidget*, 2> info_places_{};
  QWidget* active_player_ = nullptr;
  QWidget* active_info_ = nullptr;
  std::array<QPointer<PlayerInfo>, 2> info_{};
  // The action panels' visibility at the last frame, to place the info panels when it changes.
  bool panels_were_shown_ = false;
  std::vector<QPushButton*> _bottom_menu_buttons;
  std::vector<QWidget*> _bottom_adjustment_controls;
};

}  // namespace app
