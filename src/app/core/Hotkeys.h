#pragma once
// The keyboard actions of the game: their names, default keys, the rebindable list with its labels,
// rebinding, clearing and resetting, and the user's bindings in the "hotkeys" section of the player data.
//
// Key codes: one whole number per binding, the Qt key of the base key combined by bitwise or with the
// Qt modifier bits of Shift, Ctrl, Alt and Meta that must be held. Qt keys stay below 0x02000000 and the
// modifier bits lie above, so KEY_CODE_MASK recovers the base key. 0 means no key. These numbers are
// what the player data stores, so they must never change meaning.

#include <cstdint>

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

class QKeyEvent;

namespace app {

class Global;

// One input event of an action. Only keyboard events are ever touched by rebinding; game-pad and mouse
// events stay as the input settings gave them.
struct InputBinding {
  enum class Kind { Key, JoypadButton, MouseButton };
  Kind kind = Kind::Key;
  int code = 0;  // key code for Key, button index otherwise
  bool operator==(const InputBinding&) const = default;
};

class Hotkeys : public QObject {
  Q_OBJECT

 public:
  // Action names.
  static inline const QString TOGGLE_FULLSCREEN = QStringLiteral("toggle_fullscreen");
  static inline const QString LOCK_IN = QStringLiteral("submit_action");
  static inline const QString WATCH_REPLAY = QStringLiteral("playback");
  static inline const QString EDIT_REPLAY = QStringLiteral("edit_replay");
  static inline const QString FRAME_ADVANCE = QStringLiteral("frame_advance");
  static inline const QString TOGGLE_FRAME_ADVANCE = QStringLiteral("toggle_frame_advance");
  static inline const QString TOGGLE_HUD = QStringLiteral("toggle_hud");
  static inline const QString OPEN_CHAT = QStringLiteral("open_chat");
  static inline const QString TOGGLE_PREDICTIONS_MENU = QStringLiteral("toggle_predictions_menu");
  static inline const QString TOGGLE_NUDGE_MENU = QStringLiteral("toggle_nudge_menu");
  static inline const QString TOGGLE_FREE_CANCEL = QStringLiteral("toggle_free_cancel");
  static inline const QString TOGGLE_FLIP = QStringLiteral("toggle_flip");
  static inline const QString TOGGLE_PREDICTION = QStringLiteral("toggle_prediction");
  static inline const QString PREDICTION_SPEED_1 = QStringLiteral("prediction_speed_1");
  static inline const QString PREDICTION_SPEED_HALF = QStringLiteral("prediction_speed_half");
  static inline const QString PREDICTION_SPEED_2 = QStringLiteral("prediction_speed_2");
  static inline const QString PREDICTION_SPEED_3 = QStringLiteral("prediction_speed_3");
  static inline const QString TOGGLE_HITBOXES = QStringLiteral("toggle_hitboxes");
  static inline const QString CLEAR_PARTICLES = QStringLiteral("clear_particles");
  static inline const QString TOGGLE_PLAYBACK_CONTROLS = QStringLiteral("toggle_playback_controls");
  static inline const QString PLAYBACK_SPEED_1 = QStringLiteral("playback_speed_1");
  static inline const QString PLAYBACK_SPEED_2 = QStringLiteral("playback_speed_2");
  static inline const QString PLAYBACK_SPEED_3 = QStringLiteral("playback_speed_3");
  static inline const QString PLAYBACK_SPEED_4 = QStringLiteral("playback_speed_4");
  static inline const QString TOGGLE_PROJECTILE_OWNERS = QStringLiteral("toggle_projectile_owners");
  static inline const QString TOGGLE_EXTRA_INFO = QStringLiteral("toggle_extra_info");
  static inline const QString RESET_ZOOM = QStringLiteral("reset_zoom");
  static inline const QString ZOOM_IN = QStringLiteral("zoom_in");
  static inline const QString ZOOM_OUT = QStringLiteral("zoom_out");
  static inline const QString FREEZE_ON_READY = QStringLiteral("freeze_on_ready");
  static inline const QString TOGGLE_AFTERIMAGES = QStringLiteral("toggle_afterimages");
  static inline const QString TOGGLE_FREEZE_SOUND = QStringLiteral("toggle_freeze_sound");
  static inline const QString UNDO = QStringLiteral("undo_action");
  static inline const QString SAVE_REPLAY = QStringLiteral("save_replay");
  static inline const QString XY_SNAP_OVERRIDE = QStringLiteral("xy_snap_override");
  static inline const QString NUDGE_LEFT = QStringLiteral("nudge_left");
  static inline const QString NUDGE_RIGHT = QStringLiteral("nudge_right");
  static inline const QString NUDGE_UP = QStringLiteral("nudge_up");
  static inline const QString NUDGE_DOWN = QStringLiteral("nudge_down");
  static inline const QString SEND_CHAT = QStringLiteral("send_chat");
  static inline const QString PAUSE = QStringLiteral("pause");
  static inline const QString FOCUS_NEXT = QStringLiteral("ui_focus_next");
  static inline const QString ACCEPT = QStringLiteral("ui_accept");
  static inline const QString OPEN_DEBUG_PANEL = QStringLiteral("open_debug_panel");
  // Development builds only: flips the touch layout.
  static inline const QString SWAP_MOBILE_UI = QStringLiteral("swap_mobile_ui");

  // Key-code layout.
  static constexpr int KEY_CODE_MASK = 0x01ffffff;
  static constexpr int MOD_SHIFT = 0x02000000;
  static constexpr int MOD_CTRL = 0x04000000;
  static constexpr int MOD_ALT = 0x08000000;
  static constexpr int MOD_META = 0x10000000;
  static constexpr int MODIFIER_MASK = MOD_SHIFT | MOD_CTRL | MOD_ALT | MOD_META;

  // The rebind list, in order: action name and label. Also the order of the stored section.
  static const QList<QPair<QString, QString>> REBINDABLE;
  // The keys this class registers for actions the input settings lack (0: registered without a key).
  static const QList<QPair<QString, int>> RUNTIME_DEFAULTS;
  // The application's input settings: the actions and events the input map starts with.
  static const QList<QPair<QString, QList<InputBinding>>> INPUT_SETTINGS;
  // Base keys that can never be bound: Escape clears a binding in the rebind list instead.
  static const QList<int> PROTECTED_KEYS;

  // Builds the input map from the input settings, adds the runtime defaults, fixes `defaults` and
  // applies the stored bindings. `global` must outlive this object.
  explicit Hotkeys(Global& global, QObject* parent = nullptr);
  ~Hotkeys() override;

  // The most recently constructed instance, for code that has no handle passed in; null when none.
  static Hotkeys* instance();

  // Key codes and events.
  static int key_code_of(const QKeyEvent* event);
  static int base_key_of(const QKeyEvent* event);
  static bool is_modifier_key(int base_key);
  static QString key_code_display_name(int code);

  // Queries of the input map.
  bool has_action(const QString& action) const;
  QList<InputBinding> action_events(const QString& action) const;
  // Whether the key event is one of the action's keyboard bindings. A modifier key's own modifier bit,
  // which the platform sets on its press, is disregarded, so a binding of plain Shift matches it.
  bool is_action(const QKeyEvent* event, const QString& action) const;
  // Every action the key event triggers, in name order.
  QStringList actions_for(const QKeyEvent* event) const;

  QString get_display_name(const QString& action) const;
  int get_bound_scancode(const QString& action) const;
  static bool is_protected_key(int code);
  static bool is_action_enabled(const QString& action);
  // The label of a rebindable action; empty for others.
  static QString label_of(const QString& action);

  // A code names a key when its base key is set and nothing lies outside the key and modifier bits.
  static bool is_valid_key_code(std::int64_t code);

  void clear_binding(const QString& action);
  // False, with nothing changed, for a protected key or a code that names no key.
  bool rebind(const QString& action, int code);
  void reset_to_defaults();
  void save_overrides();
  void load_overrides();

  // First key binding of each enabled rebindable action as it stood before the stored bindings.
  const std::map<QString, int>& defaults() const { return defaults_; }

  // The XY plot and horizontal slider under the pointer, set and cleared by those widgets.
  // Guarded, so a widget destroyed while hovered never leaves a dangling pointer behind.
  QPointer<QObject> hovered_xy_plot;
  QPointer<QObject> hovered_horiz_slider;

 Q_SIGNALS:
  void binding_changed(const QString& action);

 private:
  void remove_key_events(const QString& action);
  void add_key_event(const QString& action, int code);

  Global& global_;
  std::map<QString, QList<InputBinding>> input_map_;
  std::map<QString, int> defaults_;
};

}  // namespace app
