// The match hotkeys: the rebindable actions of Hotkeys turned into toggles, zoom, undo, playback and
// ghost speeds and hiding the interface; the particle clear; the help lines built from the bindings.
// Lock-in, watching and editing the replay, saving and pausing are handled by the panels and the main
// scene, not here.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/MatchHost.h"
#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/view/EffectLayer.h"
#include "app/view/MatchView.h"
#include "sim/match/Game.h"

namespace app {

namespace {

// The named check button under root, if any: flipped with its notification, or only shown.
QAbstractButton* named_button(QWidget* root, const char* name) {
  // The search goes through all descendants; a missing name or a widget that is not a button gives
  // null, which callers must accept.
  return root ? root->findChild<QAbstractButton*>(name) : nullptr;
}

void show_quietly(QAbstractButton* button, bool on) {
  if (!button) return;
  // Blocks the button's signals until return, so handlers of its toggle do not run for a change
  // that has already been made.
  const QSignalBlocker quiet(button);
  button->setChecked(on);
}

void flip(QAbstractButton* button) {
  // setChecked emits toggled but not clicked or pressed, so only handlers on toggled follow this.
  if (button) button->setChecked(!button->isChecked());
}

}  // namespace

QWidget* UILayer::find_named(const char* name) const {
  // Starts at the top-level window, so widgets outside this layer are found too.
  QWidget* root = window();
  return root ? root->findChild<QWidget*>(name) : nullptr;
}

// Returns true when the key was used here, so the caller can tell whether to pass it on.
bool UILayer::handle_key(QKeyEvent* event) {
  if (!event) return false;
  // Checked before the bindings: while the options are open, Escape closes them and an action
  // bound to Escape does not run as well.
  if (event->key() == Qt::Key_Escape) {
    QWidget* options = find_named("OptionsContainer");
    if (options && !options->isHidden()) {
      options->hide();
      return true;
    }
  }
  // Repeats from a held key are dropped, or holding a toggle would flicker it; zooming therefore
  // takes one press per step.
  if (!hotkeys_ || event->isAutoRepeat()) return false;
  QWidget* root = window();
  const auto is = [this, event](const QString& action) { return hotkeys_->is_action(event, action); };
  // Every action the key is bound to runs, so one key bound to two actions runs both.
  const std::vector<std::pair<QString, std::function<void()>>> commands = {
      {Hotkeys::TOGGLE_HUD, [this] { _toggle_hud(); }},
      {Hotkeys::TOGGLE_FREE_CANCEL, [this] { _toggle_free_cancel(); }},
      {Hotkeys::TOGGLE_FLIP, [this] { _toggle_flip(); }},
      {Hotkeys::TOGGLE_PREDICTION, [root] { flip(named_button(root, "GhostButton")); }},
      {Hotkeys::TOGGLE_HITBOXES, [this] { _toggle_hitboxes(); }},
      {Hotkeys::CLEAR_PARTICLES, [this] { clear_particles(); }},
      {Hotkeys::TOGGLE_PLAYBACK_CONTROLS, [this] { _toggle_playback_controls(); }},
      {Hotkeys::TOGGLE_FRAME_ADVANCE,
       [this] {
         // Acts only while the replay controls are hidden and the option does not demand that
         // window.
         if (!global_.playback_hotkeys_require_window && host_.replay_controls()->isHidden())
           host_.replay_controls()->toggle_frame_advance();
       }},
      {Hotkeys::FRAME_ADVANCE,
       [this] {
         if (!global_.playback_hotkeys_require_window && host_.replay_controls()->isHidden())
           host_.replay_controls()->frame_advance_step();
       }},
      {Hotkeys::TOGGLE_PROJECTILE_OWNERS, [this] { _toggle_projectile_owners(); }},
      {Hotkeys::TOGGLE_FULLSCREEN,
       [this, root] {
         global_.set_fullscreen(!global_.fullscreen);
         // Reads the field back after the call, so the button shows the state that was really set.
         show_quietly(named_button(root, "FullscreenButton"), global_.fullscreen);
       }},
      {Hotkeys::PLAYBACK_SPEED_1, [this] { _set_playback_speed(4); }},
      {Hotkeys::PLAYBACK_SPEED_2, [this] { _set_playback_speed(2); }},
      {Hotkeys::PLAYBACK_SPEED_3, [this] { _set_playback_speed(-1); }},
      {Hotkeys::PLAYBACK_SPEED_4, [this] { _set_playback_speed(1); }},
      {Hotkeys::RESET_ZOOM,
       [this] {
         if (game_) host_.view()->reset_zoom();
       }},
      {Hotkeys::ZOOM_IN,
       [this] {
         if (game_) host_.view()->zoom_in();
       }},
      {Hotkeys::ZOOM_OUT,
       [this] {
         if (game_) host_.view()->zoom_out();
       }},
      {Hotkeys::FREEZE_ON_READY,
       [root] {
         if (QAbstractButton* button = named_button(root, "FreezeOnMyTurn")) {
           flip(button);
           // Setting the check state does not emit pressed, so it is emitted by hand, after the
           // flip, for handlers that listen to it and read the new state.
           Q_EMIT button->pressed();
         }
       }},
      {Hotkeys::TOGGLE_AFTERIMAGES,
       [root] {
         if (QAbstractButton* button = named_button(root, "AfterimageButton")) {
           flip(button);
           Q_EMIT button->pressed();
         }
       }},
      {Hotkeys::TOGGLE_FREEZE_SOUND, [root] { flip(named_button(root, "FreezeSound")); }},
      {Hotkeys::TOGGLE_EXTRA_INFO, [root] { flip(named_button(root, "ExtraInfoButton")); }},
      {Hotkeys::UNDO, [this] { _trigger_undo(); }},
      {Hotkeys::TOGGLE_PREDICTIONS_MENU, [this] { bottom_bar_->_on_mobile_predictions_pressed(); }},
      {Hotkeys::TOGGLE_NUDGE_MENU, [this] { _on_arrows_button_pressed(); }},
      {Hotkeys::PREDICTION_SPEED_1,
       [this] {
         host_.ghost_speed_selector()->_on_button_pressed(host_.ghost_speed_selector()->button_for(1));
       }},
      {Hotkeys::PREDICTION_SPEED_HALF,
       [this] {
         // The half-speed action looks up button 5; the other three use their own number.
         host_.ghost_speed_selector()->_on_button_pressed(host_.ghost_speed_selector()->button_for(5));
       }},
      {Hotkeys::PREDICTION_SPEED_2,
       [this] {
         host_.ghost_speed_selector()->_on_button_pressed(host_.ghost_speed_selector()->button_for(2));
       }},
      {Hotkeys::PREDICTION_SPEED_3,
       [this] {
         host_.ghost_speed_selector()->_on_button_pressed(host_.ghost_speed_selector()->button_for(3));
       }},
  };
  bool taken = false;
  for (const auto& [action, command] : commands) {
    if (!is(action)) continue;
    command();
    // Set for any matching action, even when its command found nothing to do, such as a zoom
    // without a match.
    taken = true;
  }
  // The chat key is taken only when it opened the chat; with the chat's input focused it types on.
  if (game_ && is(Hotkeys::OPEN_CHAT) && bottom_bar_->_focus_chat()) taken = true;
  return taken;
}

void UILayer::_toggle_hud() {
  // isHidden reads the layer's own flag, not whether its parents are visible, so the toggle works
  // from what was last asked of this layer.
  setVisible(isHidden());
  const bool shown = !isHidden();
  if (QWidget* hud = host_.hud()) hud->setVisible(shown);
  for (std::int64_t side = 1; side <= 2; ++side) {
    // The panels sit beside the layer; they go with it, and a shown layer lets an open turn's back.
    ActionPanel* panel = id_to_action_buttons(side);
    // Hiding takes both panels away, but showing brings back only an active one, so a side without
    // an open turn does not get its panel from this key.
    if (!shown)
      panel->hide();
    else if (panel->active())
      panel->show();
  }
  global_.ui_hidden = !shown;
}

// Offline this flips the feint button of both sides; online only the own side's. Each side flips
// from its own state, so two differing sides stay different.
void UILayer::_toggle_free_cancel() {
  if (!game_) return;
  for (std::int64_t side = 1; side <= 2; ++side) {
    if (online() && side != network.player_id) continue;
    ActionPanel* panel = id_to_action_buttons(side);
    QAbstractButton* feint = panel->feint_button();
    // A missing or disabled button is passed over, and the other side is still tried.
    if (!feint || !feint->isEnabled()) continue;
    feint->setChecked(!feint->isChecked());
    // Changing the button from code is not a click, so the panel is told explicitly to send the
    // new choice.
    panel->send_ui_action();
  }
}

// Follows the same rules as _toggle_free_cancel, applied to the reverse button.
void UILayer::_toggle_flip() {
  if (!game_) return;
  for (std::int64_t side = 1; side <= 2; ++side) {
    if (online() && side != network.player_id) continue;
    ActionPanel* panel = id_to_action_buttons(side);
    QAbstractButton* reverse = panel->reverse_button();
    if (!reverse || !reverse->isEnabled()) continue;
    reverse->setChecked(!reverse->isChecked());
    panel->send_ui_action();
  }
}

void UILayer::_toggle_hitboxes() {
  global_.save_option("show_hitboxes", !global_.show_hitboxes);
  // Relies on save_option having updated the field: the button copies the value after the save,
  // not the one before it.
  show_quietly(named_button(window(), "HitboxesButton"), global_.show_hitboxes);
}

void UILayer::_toggle_playback_controls() {
  global_.save_option("show_playback_controls", !global_.show_playback_controls);
  show_quietly(named_button(window(), "PlaybackControls"), global_.show_playback_controls);
  // The option and its button change in any case; the controls themselves are only shown or hidden
  // in an offline match.
  if (!game_ || online()) return;
  if (global_.show_playback_controls)
    host_.replay_controls()->show();
  else
    host_.replay_controls()->hide();
}

void UILayer::_toggle_projectile_owners() {
  global_.save_option("show_projectile_owners", !global_.show_projectile_owners);
  show_quietly(named_button(window(), "ProjectileOwnersButton"), global_.show_projectile_owners);
}

void UILayer::_trigger_undo() {
  if (!game_) return;
  // Side 2 is asked only if side 1 had nothing undone, so one press undoes through at most one
  // panel.
  if (!id_to_action_buttons(1)->try_undo()) id_to_action_buttons(2)->try_undo();
}

// Maps the modifier to a slider position: 4 to 0, 2 to 1, -1 to 2, and anything else, including 1,
// to 3. The order must match the slider's own handler.
void UILayer::_set_playback_speed(std::int64_t mod) {
  int position = 3;
  if (mod == 4) position = 0;
  if (mod == 2) position = 1;
  if (mod == -1) position = 2;
  // setValue notifies only on a change, so choosing the current position again does nothing. The
  // field is written directly only when there is no slider.
  if (QSlider* slider = host_.replay_controls()->playback_speed()) {
    // The slider's own handler sets the mode and the caption.
    slider->setValue(position);
    return;
  }
  global_.playback_speed_mod = mod;
}

void UILayer::clear_particles() {
  if (!game_) return;
  // Effects and style sparks go; the auras start over without their bursts.
  host_.view()->clear_particles();
}

// Joins the pairs in the order given. With Escape bound to the menu and F1 to the HUD, the result
// is "Esc: Open menu - F1: Toggle HUD".
QString UILayer::_format_help(const Hotkeys* hotkeys, const std::vector<std::pair<QString, QString>>& pairs) {
  QStringList parts;
  for (const auto& [action, label] : pairs) {
    QString key = hotkeys ? hotkeys->get_display_name(action) : QString();
    // An action without a key is left out along with its separator; with no hotkeys at all the
    // line is empty.
    if (key.isEmpty()) continue;
    if (key == QLatin1String("Escape")) key = QStringLiteral("Esc");
    // Both values go into one arg call, which fills them in a single pass, so a percent sign in a
    // key's name is not taken for a placeholder.
    parts << QStringLiteral("%1: %2").arg(key, label);
  }
  return parts.join(QStringLiteral(" - "));
}

// The key names are copied into the strings, so this must run again after a binding changes or the
// lines keep the old keys.
void UILayer::update_help_text() {
  help_lines_[0] = _format_help(hotkeys_, {{Hotkeys::LOCK_IN, "Lock in"},
                                           {Hotkeys::WATCH_REPLAY, "Watch replay"},
                                           {Hotkeys::PAUSE, "Open menu"},
                                           {Hotkeys::TOGGLE_HUD, "Toggle HUD"}});
  help_lines_[1] = _format_help(hotkeys_, {{Hotkeys::LOCK_IN, "Lock in"},
                                           {Hotkeys::PAUSE, "Open menu"},
                                           {Hotkeys::OPEN_CHAT, "Chat"},
                                           {Hotkeys::TOGGLE_HUD, "Toggle HUD"}});
  help_lines_[2] = _format_help(hotkeys_, {{Hotkeys::WATCH_REPLAY, "Watch replay"},
                                           {Hotkeys::EDIT_REPLAY, "Edit replay"},
                                           {Hotkeys::PAUSE, "Open menu"},
                                           {Hotkeys::TOGGLE_HUD, "Toggle HUD"}});
}

}  // namespace app
