#pragma once
// The playback window: pause and resume the match, step it one tick, set the playback speed, watch
// the match as a replay or take control of a replay. Its pause and step also serve the playback
// hotkeys while the window is closed. Pause and speed live in Global, so they outlast the window and
// the match.

#include <cstdint>

#include <QIcon>
#include <QString>

#include "app/core/Window.h"

class QLabel;
class QPushButton;
class QSlider;

namespace app {

class Global;
class Hotkeys;
class MatchHost;

class ReplayControls : public Window {
  Q_OBJECT

 public:
  // The slider's positions and what each sets.
  struct Speed {
    std::int64_t playback_speed_mod;
    const char* text;
  };
  static constexpr Speed SPEEDS[4] = {{4, "x0.25"}, {2, "x0.5"}, {-1, "x0.75"}, {1, "x1.0"}};

  // The scene is the match a step addresses and the one that watches or edits; hotkeys may be null.
  ReplayControls(Global& global, MatchHost* scene, Hotkeys* hotkeys, QWidget* parent = nullptr);

  // Shows the window only while the player wants it, in line with the current pause and speed.
  void show();
  void toggle_frame_advance();
  // The same as pressing the step button.
  void frame_advance_step() { _on_frame_advance(); }

  void _on_pause_toggled(bool on);
  void _on_frame_advance();
  void _on_play_replay_pressed();
  void _on_edit_replay_pressed();
  void _refresh_hotkey_labels(const QString& action = {});
  void _on_HSlider_value_changed(int position);
  // The slider position of a playback speed; -1 for none.
  static int position_of(std::int64_t playback_speed_mod);

  QPushButton* show_button() const { return show_button_; }
  QPushButton* pause_button() const { return pause_button_; }
  QPushButton* frame_advance_button() const { return frame_advance_; }
  QPushButton* play_replay_button() const { return play_replay_; }
  QPushButton* edit_replay_button() const { return edit_replay_; }
  QSlider* playback_speed() const { return playback_speed_; }
  QLabel* speed_text() const { return speed_text_; }
  QLabel* pause_hotkey_label() const { return pause_hotkey_label_; }
  QLabel* frame_advance_hotkey_label() const { return frame_advance_hotkey_label_; }
  bool showing_paused_icon() const { return paused_icon_shown_; }

 private:
  void set_pause_icon(bool paused);
  QString hotkey_text(const QString& action) const;

  Global& global_;
  MatchHost* scene_ = nullptr;
  Hotkeys* hotkeys_ = nullptr;
  QPushButton* show_button_ = nullptr;
  QPushButton* pause_button_ = nullptr;
  QPushButton* frame_advance_ = nullptr;
  QPushButton* play_replay_ = nullptr;
  QPushButton* edit_replay_ = nullptr;
  QSlider* playback_speed_ = nullptr;
  QLabel* speed_text_ = nullptr;
  QLabel* pause_hotkey_label_ = nullptr;
  QLabel* frame_advance_hotkey_label_ = nullptr;
  QIcon paused_icon_;
  QIcon running_icon_;
  bool paused_icon_shown_ = false;
};

}  // namespace app
