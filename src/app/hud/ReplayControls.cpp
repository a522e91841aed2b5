/*
 * Connects the window's buttons and slider to the pause and speed values in Global and to the
 * match scene. Pause changes go through _on_pause_toggled, whether they come from the button or
 * from toggle_frame_advance, so the stored value and the icon change together. Stepping sets an
 * input flag on the scene's frame driver, while watching and editing are requests to the scene.
 * show copies the stored values back into the widgets, since they may have changed while the
 * window was closed.
 */
#include "app/hud/ReplayControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/MatchHost.h"
#include "app/hud/HudPalette.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace app {

namespace {

// The two pause icons, drawn here: a play triangle while paused, two bars while running.
QIcon make_icon(bool paused) {
  QPixmap pixmap(12, 12);
  // A new pixmap's contents are undefined until filled.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(hud::CHALK);
  if (paused) {
    const QPointF tri[3] = {{3, 2}, {10, 6}, {3, 10}};
    p.drawPolygon(tri, 3);
  } else {
    p.drawRect(QRectF(3, 2, 2.5, 8));
    p.drawRect(QRectF(7, 2, 2.5, 8));
  }
  return QIcon(pixmap);
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // A click leaves the keyboard focus where it was, so key presses do not end up operating these
  // buttons.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

ReplayControls::ReplayControls(Global& global, MatchHost* scene, Hotkeys* hotkeys, QWidget* parent)
    : Window(parent), global_(global), scene_(scene), hotkeys_(hotkeys) {
  setObjectName("ReplayControls");
  paused_icon_ = make_icon(true);
  running_icon_ = make_icon(false);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(3);
  auto* title = new QLabel("playback", this);
  show_button_ = button("ShowButton", "x", this);
  show_button_->setFixedWidth(16);
  pause_button_ = button("PauseButton", QString(), this);
  pause_button_->setCheckable(true);
  frame_advance_ = button("FrameAdvance", "step", this);
  play_replay_ = button("PlayReplayButton", "watch", this);
  edit_replay_ = button("EditReplayButton", "edit", this);
  pause_hotkey_label_ = new QLabel(this);
  pause_hotkey_label_->setObjectName("PauseHotkeyLabel");
  frame_advance_hotkey_label_ = new QLabel(this);
  frame_advance_hotkey_label_->setObjectName("FrameAdvanceHotkeyLabel");
  playback_speed_ = new QSlider(Qt::Horizontal, this);
  playback_speed_->setObjectName("PlaybackSpeed");
  // Slider positions are indices into SPEEDS, so this range must match the table's length, as must
  // the bounds in position_of and _on_HSlider_value_changed.
  playback_speed_->setRange(0, 3);
  playback_speed_->setPageStep(1);
  // Set before valueChanged is connected, so building the window does not write to Global. A speed
  // outside the table gives -1, which the slider clamps to 0, and the text below stays empty.
  playback_speed_->setValue(position_of(global_.playback_speed_mod));
  speed_text_ = new QLabel(this);
  speed_text_->setObjectName("SpeedText");
  const int position = position_of(global_.playback_speed_mod);
  speed_text_->setText(position >= 0 ? SPEEDS[position].text : "");
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(show_button_, 0, 2, Qt::AlignRight);
  grid->addWidget(pause_button_, 1, 0);
  grid->addWidget(frame_advance_, 1, 1);
  grid->addWidget(play_replay_, 1, 2);
  grid->addWidget(pause_hotkey_label_, 2, 0);
  grid->addWidget(frame_advance_hotkey_label_, 2, 1);
  grid->addWidget(edit_replay_, 2, 2);
  grid->addWidget(playback_speed_, 3, 0, 1, 2);
  grid->addWidget(speed_text_, 3, 2);
  set_pause_icon(global_.frame_advance);

  connect(show_button_, &QPushButton::clicked, this, [this] {
    // Clearing the option as well as hiding means later show calls do nothing until it is turned
    // on again.
    global_.set_playback_controls(false);
    hide();
  });
  connect(pause_button_, &QPushButton::toggled, this, &ReplayControls::_on_pause_toggled);
  connect(frame_advance_, &QPushButton::clicked, this, &ReplayControls::_on_frame_advance);
  connect(play_replay_, &QPushButton::clicked, this, &ReplayControls::_on_play_replay_pressed);
  connect(edit_replay_, &QPushButton::clicked, this, &ReplayControls::_on_edit_replay_pressed);
  connect(playback_speed_, &QSlider::valueChanged, this, &ReplayControls::_on_HSlider_value_changed);
  if (hotkeys_) connect(hotkeys_, &Hotkeys::binding_changed, this, &ReplayControls::_refresh_hotkey_labels);
  _refresh_hotkey_labels();
  adjustSize();
  // Marks the window as explicitly hidden; otherwise it would appear together with its parent.
  QWidget::hide();
}

int ReplayControls::position_of(std::int64_t playback_speed_mod) {
  // The stored values are not in order, so this is a search: 2 gives position 1, -1 gives 2, and 3
  // gives -1.
  for (int i = 0; i < 4; ++i) {
    if (SPEEDS[i].playback_speed_mod == playback_speed_mod) return i;
  }
  return -1;
}

void ReplayControls::show() {
  if (!global_.show_playback_controls) return;
  set_pause_icon(global_.frame_advance);
  {
    // The stored pause is only being mirrored here, so toggled must not fire; that is why the icon
    // is set separately above.
    const QSignalBlocker quiet(pause_button_);
    pause_button_->setChecked(global_.frame_advance);
  }
  const int position = position_of(global_.playback_speed_mod);
  // Signals stay on here: a changed position runs the slider's handler, which writes the same
  // speed back and updates the text. An unlisted speed leaves the slider where it was.
  if (position >= 0) playback_speed_->setValue(position);
  QWidget::show();
  raise();
}

void ReplayControls::set_pause_icon(bool paused) {
  pause_button_->setIcon(paused ? paused_icon_ : running_icon_);
  paused_icon_shown_ = paused;
}

void ReplayControls::_on_pause_toggled(bool on) {
  global_.frame_advance = on;
  set_pause_icon(on);
}

void ReplayControls::toggle_frame_advance() {
  const bool on = !global_.frame_advance;
  _on_pause_toggled(on);
  // The change is already applied, so the button only catches up; unblocked, its toggled signal
  // would run the handler a second time.
  const QSignalBlocker quiet(pause_button_);
  pause_button_->setChecked(on);
}

void ReplayControls::_on_frame_advance() {
  if (!scene_) return;
  // One key first pauses a running replay, then steps it.
  if (scene_->replays().playback && !global_.frame_advance) {
    toggle_frame_advance();
    return;
  }
  // The driver is touched only when the scene has a game.
  if (scene_->game()) scene_->driver().advance_frame_input = true;
}

void ReplayControls::_on_play_replay_pressed() {
  if (scene_) scene_->request_playback();
}

void ReplayControls::_on_edit_replay_pressed() {
  if (scene_) scene_->request_edit_replay();
}

QString ReplayControls::hotkey_text(const QString& action) const {
  if (!hotkeys_) return {};
  const QString key = hotkeys_->get_display_name(action);
  // A key named F reads "(F)"; an action with no name or with scancode 0 gets an empty label
  // instead of empty brackets.
  return key.isEmpty() || hotkeys_->get_bound_scancode(action) == 0 ? QString()
                                                                    : QStringLiteral("(%1)").arg(key);
}

// The changed action is ignored and both labels are rebuilt, which also lets the constructor call
// this without one.
void ReplayControls::_refresh_hotkey_labels(const QString&) {
  pause_hotkey_label_->setText(hotkey_text(Hotkeys::TOGGLE_FRAME_ADVANCE));
  frame_advance_hotkey_label_->setText(hotkey_text(Hotkeys::FRAME_ADVANCE));
}

void ReplayControls::_on_HSlider_value_changed(int position) {
  // Guards the table lookup, as this method is public and can be called with a position the slider
  // would not give. Position 2 stores -1 and shows "x0.75".
  if (position < 0 || position > 3) return;
  global_.playback_speed_mod = SPEEDS[position].playback_speed_mod;
  speed_text_->setText(SPEEDS[position].text);
}

}  // namespace app
