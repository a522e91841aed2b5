/*
 * Maps action names to key and game-pad bindings, tells which actions a key event triggers, and
 * lets the player change and store the keys. A key travels as one int, a base key joined with
 * modifier bits, and 0 means no key. The constructor fills the map with the built-in bindings,
 * records them as defaults and only then lays the stored keys over them. Later changes go through
 * the same map, signal their listeners and write the whole section back through Global.
 */
#include "app/core/Hotkeys.h"

#include <cmath>
#include <optional>
#include <string>

#include <QKeyEvent>
#include <QKeySequence>

#include "app/core/Global.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr const char* LOG = "Hotkeys";

Hotkeys* g_instance = nullptr;

InputBinding key(int code) { return {InputBinding::Kind::Key, code}; }
InputBinding joypad(int button) { return {InputBinding::Kind::JoypadButton, button}; }

int qt_key(Qt::Key k) { return static_cast<int>(k); }

}  // namespace

// The actions whose keys are stored, loaded and reset, with the labels label_of() returns. An
// action that is not listed, such as PAUSE, takes no part in any of these.
const QList<QPair<QString, QString>> Hotkeys::REBINDABLE = {
    {TOGGLE_FULLSCREEN, QStringLiteral("Toggle Fullscreen")},
    {LOCK_IN, QStringLiteral("Lock In")},
    {WATCH_REPLAY, QStringLiteral("Watch Replay")},
    {EDIT_REPLAY, QStringLiteral("Edit Replay")},
    {FRAME_ADVANCE, QStringLiteral("Frame Advance")},
    {TOGGLE_FRAME_ADVANCE, QStringLiteral("Toggle Frame Advance")},
    {TOGGLE_HUD, QStringLiteral("Toggle HUD")},
    {OPEN_CHAT, QStringLiteral("Open Chat")},
    {TOGGLE_PREDICTIONS_MENU, QStringLiteral("Toggle Predictions Menu")},
    {TOGGLE_NUDGE_MENU, QStringLiteral("Toggle Nudge Menu")},
    {TOGGLE_FREE_CANCEL, QStringLiteral("Toggle Free Cancel")},
    {TOGGLE_FLIP, QStringLiteral("Toggle Flip")},
    {TOGGLE_PREDICTION, QStringLiteral("Toggle Prediction")},
    {PREDICTION_SPEED_1, QStringLiteral("Prediction Speed x0.25")},
    {PREDICTION_SPEED_HALF, QStringLiteral("Prediction Speed x0.5")},
    {PREDICTION_SPEED_2, QStringLiteral("Prediction Speed x1")},
    {PREDICTION_SPEED_3, QStringLiteral("Prediction Speed x2")},
    {TOGGLE_HITBOXES, QStringLiteral("Toggle Hitboxes")},
    {CLEAR_PARTICLES, QStringLiteral("Clear Particles")},
    {TOGGLE_PLAYBACK_CONTROLS, QStringLiteral("Toggle Playback Controls")},
    {PLAYBACK_SPEED_1, QStringLiteral("Playback Speed x0.25")},
    {PLAYBACK_SPEED_2, QStringLiteral("Playback Speed x0.5")},
    {PLAYBACK_SPEED_3, QStringLiteral("Playback Speed x0.75")},
    {PLAYBACK_SPEED_4, QStringLiteral("Playback Speed x1")},
    {TOGGLE_PROJECTILE_OWNERS, QStringLiteral("Toggle Projectile Owners")},
    {TOGGLE_EXTRA_INFO, QStringLiteral("Toggle Extra Game Info")},
    {RESET_ZOOM, QStringLiteral("Reset Zoom")},
    {ZOOM_IN, QStringLiteral("Zoom In")},
    {ZOOM_OUT, QStringLiteral("Zoom Out")},
    {FREEZE_ON_READY, QStringLiteral("Toggle Freeze on Ready")},
    {TOGGLE_AFTERIMAGES, QStringLiteral("Toggle Afterimages")},
    {TOGGLE_FREEZE_SOUND, QStringLiteral("Toggle Freeze Sound")},
    {UNDO, QStringLiteral("Undo")},
    {SAVE_REPLAY, QStringLiteral("Save Replay")},
    {XY_SNAP_OVERRIDE, QStringLiteral("XY Plot Snap Override (hold)")},
    {NUDGE_LEFT, QStringLiteral("Nudge XY Plot Left")},
    {NUDGE_RIGHT, QStringLiteral("Nudge XY Plot Right")},
    {NUDGE_UP, QStringLiteral("Nudge XY Plot Up")},
    {NUDGE_DOWN, QStringLiteral("Nudge XY Plot Down")},
};

// Code 0 creates the action without a key, so that it is known and can be bound later. An entry is
// skipped if INPUT_SETTINGS has already defined its action.
const QList<QPair<QString, int>> Hotkeys::RUNTIME_DEFAULTS = {
    {TOGGLE_FULLSCREEN, qt_key(Qt::Key_F11)},
    {TOGGLE_HUD, qt_key(Qt::Key_F1)},
    {OPEN_CHAT, qt_key(Qt::Key_Return)},
    {TOGGLE_PREDICTIONS_MENU, 0},
    {TOGGLE_NUDGE_MENU, 0},
    {TOGGLE_FREE_CANCEL, 0},
    {TOGGLE_FLIP, 0},
    {TOGGLE_PREDICTION, 0},
    {PREDICTION_SPEED_1, 0},
    {PREDICTION_SPEED_HALF, 0},
    {PREDICTION_SPEED_2, 0},
    {PREDICTION_SPEED_3, 0},
    {TOGGLE_HITBOXES, 0},
    {CLEAR_PARTICLES, 0},
    {TOGGLE_PLAYBACK_CONTROLS, 0},
    {PLAYBACK_SPEED_1, 0},
    {PLAYBACK_SPEED_2, 0},
    {PLAYBACK_SPEED_3, 0},
    {PLAYBACK_SPEED_4, 0},
    {TOGGLE_PROJECTILE_OWNERS, 0},
    {TOGGLE_EXTRA_INFO, 0},
    {RESET_ZOOM, 0},
    {ZOOM_IN, qt_key(Qt::Key_Equal)},
    {ZOOM_OUT, qt_key(Qt::Key_Minus)},
    {FREEZE_ON_READY, 0},
    {TOGGLE_AFTERIMAGES, 0},
    {TOGGLE_FREEZE_SOUND, 0},
    {UNDO, qt_key(Qt::Key_Z) | MOD_CTRL},
    {SAVE_REPLAY, qt_key(Qt::Key_S) | MOD_CTRL},
    {XY_SNAP_OVERRIDE, qt_key(Qt::Key_Shift)},
    {NUDGE_LEFT, qt_key(Qt::Key_Left)},
    {NUDGE_RIGHT, qt_key(Qt::Key_Right)},
    {NUDGE_UP, qt_key(Qt::Key_Up)},
    {NUDGE_DOWN, qt_key(Qt::Key_Down)},
    {SEND_CHAT, qt_key(Qt::Key_Return)},
};

// Our own choice of keys for the actions the game defines up front. Lock In also answers the first
// game-pad button, and Frame Advance has a second key, so a reset shows it drop to the first.
const QList<QPair<QString, QList<InputBinding>>> Hotkeys::INPUT_SETTINGS = {
    {LOCK_IN, {key(qt_key(Qt::Key_Space)), joypad(0)}},
    {WATCH_REPLAY, {key(qt_key(Qt::Key_P))}},
    {EDIT_REPLAY, {key(qt_key(Qt::Key_E))}},
    {FRAME_ADVANCE, {key(qt_key(Qt::Key_F)), key(qt_key(Qt::Key_Period))}},
    {TOGGLE_FRAME_ADVANCE, {key(qt_key(Qt::Key_G))}},
    {PAUSE, {key(qt_key(Qt::Key_Escape)), joypad(6)}},
    {FOCUS_NEXT, {key(qt_key(Qt::Key_Tab))}},
    {ACCEPT, {key(qt_key(Qt::Key_Return)), key(qt_key(Qt::Key_Enter)), key(qt_key(Qt::Key_Space))}},
    {OPEN_DEBUG_PANEL, {key(qt_key(Qt::Key_F3))}},
    {SWAP_MOBILE_UI, {key(qt_key(Qt::Key_F9))}},
};

const QList<int> Hotkeys::PROTECTED_KEYS = {qt_key(Qt::Key_Escape)};

Hotkeys::Hotkeys(Global& global, QObject* parent) : QObject(parent), global_(global) {
  for (const auto& [action, events] : INPUT_SETTINGS) {
    input_map_[action] = events;
  }
  for (const auto& [action, code] : RUNTIME_DEFAULTS) {
    if (!is_action_enabled(action) || has_action(action)) {
      continue;
    }
    // The bare lookup creates an empty entry, which makes has_action() true even for an action
    // without a key.
    input_map_[action];
    if (code != 0) {
      add_key_event(action, code);
    }
  }
  // Must run before load_overrides(), or a reset would bring back the player's keys instead of the
  // built-in ones. Only the first key is recorded: for Frame Advance that is F, not Period.
  for (const auto& [action, label] : REBINDABLE) {
    if (is_action_enabled(action)) {
      defaults_[action] = get_bound_scancode(action);
    }
  }
  load_overrides();
  g_instance = this;
}

Hotkeys::~Hotkeys() {
  // If a newer object has taken over the pointer, destroying the older one must not clear it.
  if (g_instance == this) {
    g_instance = nullptr;
  }
}

Hotkeys* Hotkeys::instance() { return g_instance; }

int Hotkeys::base_key_of(const QKeyEvent* event) {
  if (event == nullptr) {
    return 0;
  }
  // Dead and unmapped keys arrive as 0 or Key_unknown; neither names a key that could be shown or
  // stored portably, so they count as no key.
  const int k = event->key();
  if (k == 0 || k == qt_key(Qt::Key_unknown)) {
    return 0;
  }
  return k & KEY_CODE_MASK;
}

int Hotkeys::key_code_of(const QKeyEvent* event) {
  const int base = base_key_of(event);
  if (base == 0) {
    return 0;
  }
  // Other modifiers, the keypad flag among them, are dropped, so a digit on the keypad matches the
  // same digit on the main row.
  const Qt::KeyboardModifiers mods = event->modifiers();
  int code = base;
  if (mods & Qt::ShiftModifier) code |= MOD_SHIFT;
  if (mods & Qt::ControlModifier) code |= MOD_CTRL;
  if (mods & Qt::AltModifier) code |= MOD_ALT;
  if (mods & Qt::MetaModifier) code |= MOD_META;
  return code;
}

bool Hotkeys::is_modifier_key(int base_key) {
  switch (base_key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
      return true;
    default:
      return false;
  }
}

// Modifier names come in a fixed order: Key_Z with MOD_SHIFT and MOD_CTRL gives "Ctrl+Shift+Z". A
// code without a base key gives an empty text, so an unbound action shows as empty.
QString Hotkeys::key_code_display_name(int code) {
  const int base = code & KEY_CODE_MASK;
  if (base == 0) {
    return {};
  }
  QString text;
  if (code & MOD_CTRL) text += QStringLiteral("Ctrl+");
  if (code & MOD_SHIFT) text += QStringLiteral("Shift+");
  if (code & MOD_ALT) text += QStringLiteral("Alt+");
  if (code & MOD_META) text += QStringLiteral("Meta+");
  QString name;
  // Qt calls the main Enter key Key_Return and the keypad's Key_Enter; these names keep the two
  // apart for the player.
  switch (base) {
    case Qt::Key_Control:
      name = QStringLiteral("Ctrl");
      break;
    case Qt::Key_Return:
      name = QStringLiteral("Enter");
      break;
    case Qt::Key_Enter:
      name = QStringLiteral("Keypad Enter");
      break;
    default:
      name = QKeySequence(QKeyCombination::fromCombined(base)).toString(QKeySequence::PortableText);
      break;
  }
  // A key for which Qt has no text still gets a visible name, made from its number.
  if (name.isEmpty()) {
    name = QStringLiteral("Key %1").arg(base);
  }
  text += name;
  text.replace(QStringLiteral("Escape"), QStringLiteral("Esc"));
  return text;
}

bool Hotkeys::has_action(const QString& action) const { return input_map_.count(action) != 0; }

QList<InputBinding> Hotkeys::action_events(const QString& action) const {
  const auto it = input_map_.find(action);
  return it == input_map_.end() ? QList<InputBinding>{} : it->second;
}

// Modifiers must match exactly: with Ctrl+Z bound, Ctrl+Shift+Z does not trigger the action.
bool Hotkeys::is_action(const QKeyEvent* event, const QString& action) const {
  int code = key_code_of(event);
  if (code == 0) {
    return false;
  }
  const auto it = input_map_.find(action);
  if (it == input_map_.end()) {
    return false;
  }
  const int base = code & KEY_CODE_MASK;
  // The event of a modifier key may or may not carry that key's own bit, so the bit is dropped on
  // both sides. Shift arriving as Key_Shift with MOD_SHIFT becomes plain Key_Shift and meets its
  // binding. If Ctrl is held too, MOD_CTRL stays in the code and the match fails.
  const int own_bit = base == Qt::Key_Shift     ? MOD_SHIFT
                      : base == Qt::Key_Control ? MOD_CTRL
                      : base == Qt::Key_Alt     ? MOD_ALT
                      : base == Qt::Key_Meta    ? MOD_META
                                                : 0;
  code &= ~own_bit;
  for (const InputBinding& b : it->second) {
    if (b.kind == InputBinding::Kind::Key && (b.code & ~own_bit) == code) {
      return true;
    }
  }
  return false;
}

// One key may trigger several actions, as rebind() does not look for clashes: by default Return
// answers OPEN_CHAT, SEND_CHAT and ACCEPT. The result follows the order of the map, which is no
// order of priority.
QStringList Hotkeys::actions_for(const QKeyEvent* event) const {
  QStringList out;
  for (const auto& [action, events] : input_map_) {
    if (is_action(event, action)) {
      out.push_back(action);
    }
  }
  return out;
}

QString Hotkeys::get_display_name(const QString& action) const {
  return key_code_display_name(get_bound_scancode(action));
}

// Gives the first keyboard binding and passes over game-pad ones; 0 means there is none. This is
// the one code that is shown, saved and recorded as the default.
int Hotkeys::get_bound_scancode(const QString& action) const {
  const auto it = input_map_.find(action);
  if (it == input_map_.end()) {
    return 0;
  }
  for (const InputBinding& b : it->second) {
    if (b.kind == InputBinding::Kind::Key) {
      return b.code;
    }
  }
  return 0;
}

// Modifiers are masked off first, so Ctrl+Escape is refused as well as Escape.
bool Hotkeys::is_protected_key(int code) { return PROTECTED_KEYS.contains(code & KEY_CODE_MASK); }

// While the snap switch is off, XY_SNAP_OVERRIDE stays out of the defaults, the stored section and
// the reset alike.
bool Hotkeys::is_action_enabled(const QString& action) {
  return Global::XY_SNAP_TOGGLE_ENABLED || action != XY_SNAP_OVERRIDE;
}

QString Hotkeys::label_of(const QString& action) {
  for (const auto& [name, label] : REBINDABLE) {
    if (name == action) {
      return label;
    }
  }
  return {};
}

void Hotkeys::remove_key_events(const QString& action) {
  auto it = input_map_.find(action);
  if (it == input_map_.end()) {
    return;
  }
  // Game-pad bindings stay: once Lock In is moved off Space, joypad button 0 is still bound to it.
  it->second.removeIf([](const InputBinding& b) { return b.kind == InputBinding::Kind::Key; });
}

// Appends without looking for duplicates, so a caller that replaces a key has to call
// remove_key_events() first.
void Hotkeys::add_key_event(const QString& action, int code) { input_map_[action].push_back(key(code)); }

void Hotkeys::clear_binding(const QString& action) {
  if (!has_action(action)) {
    return;
  }
  remove_key_events(action);
  Q_EMIT binding_changed(action);
  save_overrides();
}

bool Hotkeys::rebind(const QString& action, int code) {
  // A bare modifier bit or 0 would leave a keyboard event that no key ever matches.
  if (!is_valid_key_code(code)) {
    engine::log_warning(LOG, "refused to bind the key code " + std::to_string(code) + " to " +
                                 action.toStdString() + ": it names no key");
    return false;
  }
  if (is_protected_key(code)) {
    engine::log_info(LOG, "refused to bind " + key_code_display_name(code).toStdString() + " to " +
                              action.toStdString() + ": the key is protected");
    return false;
  }
  input_map_[action];
  remove_key_events(action);
  add_key_event(action, code);
  // Listeners already find the new key in the map, though it is not saved yet. A failed save is
  // only logged, so the true below means that the key is in force, not that it is stored.
  Q_EMIT binding_changed(action);
  save_overrides();
  return true;
}

void Hotkeys::reset_to_defaults() {
  for (const auto& [action, label] : REBINDABLE) {
    if (!is_action_enabled(action)) {
      continue;
    }
    input_map_[action];
    remove_key_events(action);
    const auto it = defaults_.find(action);
    const int code = it == defaults_.end() ? 0 : it->second;
    if (code != 0) {
      add_key_event(action, code);
    }
    // Sent while the loop is running, so a listener may still see old keys on actions further down
    // the list. The save waits until all are reset.
    Q_EMIT binding_changed(action);
  }
  save_overrides();
}

void Hotkeys::save_overrides() {
  engine::Dictionary section;
  for (const auto& [action, label] : REBINDABLE) {
    if (is_action_enabled(action)) {
      // An unbound action is stored as 0, which sets it apart from one missing in the section: on
      // loading, the first stays without a key and the second keeps its default.
      section.set(action.toStdString(), get_bound_scancode(action));
    }
  }
  if (!global_.set_player_data_section("hotkeys", section)) {
    engine::log_warning(LOG, "could not save the hotkeys");
  }
}

// Takes 64 bits so that a stored number too large for an int is judged before it is narrowed. A
// valid code has no bits outside the two masks and does name a base key: MOD_CTRL alone fails,
// Key_Z with MOD_CTRL passes.
bool Hotkeys::is_valid_key_code(std::int64_t code) {
  if (code <= 0 || (code & ~static_cast<std::int64_t>(KEY_CODE_MASK | MODIFIER_MASK)) != 0) {
    return false;
  }
  return (code & KEY_CODE_MASK) != 0;
}

void Hotkeys::load_overrides() {
  // This local must live as long as the loop below, because section and stored point into it.
  const engine::Dictionary data = global_.get_player_data();
  const engine::Variant* section = data.find("hotkeys");
  if (section == nullptr) {
    return;
  }
  if (!section->is_dictionary()) {
    engine::log_warning(LOG, std::string("the stored \"hotkeys\" section is a ") +
                                 engine::Variant::type_name(section->type()) +
                                 ", not an object; keeping the default keys");
    return;
  }
  const engine::Dictionary& stored = section->as_dictionary();
  for (const auto& [action, label] : REBINDABLE) {
    if (!is_action_enabled(action)) {
      continue;
    }
    const engine::Variant* value = stored.find(action.toStdString());
    if (value == nullptr) {
      continue;
    }
    // Whole numbers only: a real with a fraction, a text or a flag is not a key code.
    std::optional<std::int64_t> code;
    if (value->is_int()) {
      code = value->as_int();
    } else if (value->is_real()) {
      const double r = value->as_real();
      // 32.0 is taken as 32, while 32.5 is refused. The range test comes before the cast, since
      // casting a real that does not fit is undefined; NaN fails it too.
      if (r >= 0 && r <= static_cast<double>(KEY_CODE_MASK | MODIFIER_MASK) && r == std::floor(r)) {
        code = static_cast<std::int64_t>(r);
      }
    }
    // The order matters: an empty optional is ruled out before it is read, and the range is
    // checked before the cast to int. 0 passes as "no key". A refused value leaves the action with
    // the keys it has.
    if (!code || (*code != 0 && !is_valid_key_code(*code)) || is_protected_key(static_cast<int>(*code))) {
      engine::log_warning(
          LOG, "ignored the stored key " + value->to_display_string() + " of " + action.toStdString());
      continue;
    }
    // Unlike rebind(), loading sends no signal and saves nothing.
    input_map_[action];
    remove_key_events(action);
    if (*code != 0) {
      add_key_event(action, static_cast<int>(*code));
    }
  }
}

}  // namespace app
