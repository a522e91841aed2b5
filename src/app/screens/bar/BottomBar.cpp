/*
 * Builds the match's bottom bar, mobile button column, mobile prediction panel and info panel
 * places as children of one layer, then wires them by object name. Presses end either in a signal
 * for the owner or in a change to a few mode flags, and _apply_bottom_bar_visibility turns those
 * flags into what shows. The desktop adjustment controls hold the state, and their mobile copies
 * push changes into them and are refreshed from them, with a shared guard flag and signal blockers
 * stopping echoes. Building must come before wiring, because the wiring looks widgets up and uses
 * them without null checks.
 */
#include "app/screens/bar/BottomBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"

namespace app {

namespace {

// Order matters here: the bar creates its buttons in this order, and both the press handlers and
// the caption refresh pair with them by index. A row added or moved here needs the same change in
// the presses array of _setup_bottom_bar_buttons.
constexpr std::array<BottomBar::ButtonRow, 9> BUTTONS = {{
    {"BottomPredictionsButton", "Predictions", "toggle_predictions_menu"},
    {"BottomNudgeButton", "Nudge", "toggle_nudge_menu"},
    {"BottomReplayButton", "Playback", "toggle_playback_controls"},
    {"BottomMenuButton", "Menu", "pause"},
    {"BottomChatButton", "Chat", "open_chat"},
    {"BottomHudButton", "HUD", "toggle_hud"},
    {"BottomLockInButton", "Lock In", "submit_action"},
    {"BottomWatchReplayButton", "Watch", "playback"},
    {"BottomEditReplayButton", "Edit", "edit_replay"},
}};

constexpr std::array<const char*, 6> ADJUSTMENTS = {
    "GhostButton", "AfterimageButton", "FreezeOnMyTurn", "FreezeSound", "GhostSpeed", "ClearParticlesButton"};

// Each pair is the mobile copy, then its desktop twin. The captions in build_prediction_panel are
// matched to these rows by index.
constexpr std::array<std::pair<const char*, const char*>, 4> TOGGLES = {{
    {"MobileGhostButton", "GhostButton"},
    {"MobileAfterimageButton", "AfterimageButton"},
    {"MobileFreezeOnMyTurn", "FreezeOnMyTurn"},
    {"MobileFreezeSound", "FreezeSound"},
}};

// Rows are in display order, not id order: the captions x0.25, x0.5, x1, x2, x3 are paired by
// index, so id 5 is the second button and reads x0.5, while id 2 is the third and reads x1.
constexpr std::array<BottomBar::SpeedPair, 5> SPEEDS = {{
    {"Mobile1Speed", "1Speed", 1},
    {"Mobile5Speed", "5Speed", 5},
    {"Mobile2Speed", "2Speed", 2},
    {"Mobile3Speed", "3Speed", 3},
    {"Mobile4Speed", "4Speed", 4},
}};

// Names the three buttons that are withheld while an online match runs.
bool is_replay_button(const QString& name) {
  return name == "BottomReplayButton" || name == "BottomWatchReplayButton" ||
         name == "BottomEditReplayButton";
}

// The two bar icons, drawn here: an arrow pointing up (open) or down (closed).
QIcon arrow_icon(bool up) {
  QPixmap pixmap(12, 12);
  // A new QPixmap has undefined contents, so it is cleared before the arrow is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  // Widget y grows downwards, so the tip at (6, 3) above ends at y 9 points up, and the tip at (6,
  // 9) below ends at y 3 points down.
  if (up) {
    arrow.moveTo(2, 9);
    arrow.lineTo(6, 3);
    arrow.lineTo(10, 9);
  } else {
    arrow.moveTo(2, 3);
    arrow.lineTo(6, 9);
    arrow.lineTo(10, 3);
  }
  painter.setPen(QPen(Qt::white, 2));
  painter.drawPath(arrow);
  return QIcon(pixmap);
}

// The object name is the key that node() and button() search for, so it must be unique among the
// bar's widgets. NoFocus keeps a click from taking the keyboard focus away from whatever holds it,
// such as the chat input.
QPushButton* make_button(const QString& name, const QString& text, QWidget* parent, bool checkable = false) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setCheckable(checkable);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

const std::array<BottomBar::ButtonRow, 9>& BottomBar::BOTTOM_BUTTONS() { return BUTTONS; }
const std::array<const char*, 6>& BottomBar::ADJUSTMENT_CONTROLS() { return ADJUSTMENTS; }
const std::array<std::pair<const char*, const char*>, 4>& BottomBar::MOBILE_TOGGLES() { return TOGGLES; }
const std::array<BottomBar::SpeedPair, 5>& BottomBar::MOBILE_SPEEDS() { return SPEEDS; }

// The four build steps create every widget that the two setup steps then find by name. The
// prediction setup also ties mobile copies to buttons of the bottom bar, so it needs both bars
// built.
BottomBar::BottomBar(Global& global, Hotkeys* hotkeys, QWidget* layer, GhostSpeed* ghost_speed)
    : QObject(layer), global_(global), hotkeys_(hotkeys), layer_(layer), ghost_speed_(ghost_speed) {
  build_bottom_bar();
  build_mobile_bar();
  build_prediction_panel();
  build_info_places();
  _setup_bottom_bar_buttons();
  _setup_mobile_prediction_controls();
}

// Deletes none of the widgets, since their Qt parent is the layer. Connections made with the bar
// as context end with it, so widgets that outlive it no longer call into it.
BottomBar::~BottomBar() = default;

void BottomBar::build_bottom_bar() {
  bar_container_ = new QWidget(layer_);
  bar_container_->setObjectName("OptionsBarContainer");
  auto* container_row = new QHBoxLayout(bar_container_);
  container_row->setContentsMargins(0, 0, 0, 0);
  bar_ = new QWidget(bar_container_);
  bar_->setObjectName("OptionsBar");
  bar_->setStyleSheet("QPushButton { padding: 0px 3px; font-size: 8px; }");
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  container_row->addWidget(bar_);
  // A layer that has not been sized yet reports no width or height, so the game's base resolution
  // stands in. With a height of 360, for example, the bar would sit at y 344, as it is 16 high.
  const int width = layer_->width() > 0 ? layer_->width() : Global::RESOLUTION_WIDTH;
  const int height = layer_->height() > 0 ? layer_->height() : Global::RESOLUTION_HEIGHT;
  bar_container_->setGeometry(0, height - BAR_HEIGHT, width, BAR_HEIGHT);

  // This stretch and the one at the end of the row centre whichever controls are showing between
  // them.
  row->addStretch(1);
  for (const ButtonRow& b : BUTTONS) {
    QPushButton* button = make_button(b.name, b.caption, bar_);
    row->addWidget(button);
    _bottom_menu_buttons.push_back(button);
  }
  auto* toggle = make_button("BottomBarToggleButton", "Back", bar_);
  row->addWidget(toggle);
  // The push order is relied on below, where entries 0 to 3 are cast to QPushButton without a
  // check. Keep the four checkable buttons first.
  _bottom_adjustment_controls.push_back(make_button("GhostButton", "Preview", bar_, true));
  _bottom_adjustment_controls.push_back(make_button("AfterimageButton", "Afterimages", bar_, true));
  _bottom_adjustment_controls.push_back(make_button("FreezeOnMyTurn", "Freeze On My Turn", bar_, true));
  _bottom_adjustment_controls.push_back(make_button("FreezeSound", "Freeze Sound", bar_, true));
  if (!ghost_speed_) ghost_speed_ = new GhostSpeed(global_, bar_);
  // A selector handed in by the caller may sit under another widget; from here on the bar row is
  // its parent and owns it.
  ghost_speed_->setParent(bar_);
  _bottom_adjustment_controls.push_back(ghost_speed_);
  _bottom_adjustment_controls.push_back(make_button("ClearParticlesButton", "Clear Particles", bar_));
  {
    // Starting values are set silently so that they do not count as a player's choice. The first
    // toggle starts on regardless of settings, and the other three take their state from the
    // global options.
    const QSignalBlocker a(_bottom_adjustment_controls[0]), b(_bottom_adjustment_controls[1]),
        c(_bottom_adjustment_controls[2]), d(_bottom_adjustment_controls[3]);
    static_cast<QPushButton*>(_bottom_adjustment_controls[0])->setChecked(true);
    static_cast<QPushButton*>(_bottom_adjustment_controls[1])->setChecked(global_.ghost_afterimages);
    static_cast<QPushButton*>(_bottom_adjustment_controls[2])->setChecked(global_.freeze_ghost_prediction);
    static_cast<QPushButton*>(_bottom_adjustment_controls[3])->setChecked(global_.freeze_ghost_sound);
  }
  for (QWidget* control : _bottom_adjustment_controls) row->addWidget(control);
  auto* collapse = make_button("BottomCollapseButton", "", bar_);
  row->addWidget(collapse);
  row->addStretch(1);
}

void BottomBar::build_mobile_bar() {
  mobile_buttons_ = new QWidget(layer_);
  mobile_buttons_->setObjectName("MobileMatchButtons");
  auto* column = new QVBoxLayout(mobile_buttons_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* bar_toggle = make_button("MobileBarToggleButton", "", mobile_buttons_, true);
  set_icon(bar_toggle, MOBILE_BAR_CLOSED_ICON);
  column->addWidget(bar_toggle);
  const std::pair<const char*, const char*> buttons[] = {
      {"ChatButton", "Chat"},       {"MobileReplayButton", "Replay"},
      {"ArrowsButton", "Nudge"},    {"MobilePredictionsButton", "Predict"},
      {"MobileHelpButton", "Help"}, {"MobileResetZoomButton", "Zoom"},
      {"OpenMenuButton", "Menu"},
  };
  for (const auto& [name, text] : buttons) column->addWidget(make_button(name, text, mobile_buttons_));
  const int width = layer_->width() > 0 ? layer_->width() : Global::RESOLUTION_WIDTH;
  // The column is 50 wide and starts 52 from the right edge, which leaves a gap of 2.
  mobile_buttons_->setGeometry(width - 52, 40, 50, 7 * 26);
  mobile_buttons_->hide();
}

void BottomBar::build_prediction_panel() {
  prediction_panel_ = new QFrame(layer_);
  prediction_panel_->setObjectName("MobilePredictionPanel");
  auto* column = new QVBoxLayout(prediction_panel_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  column->addWidget(make_button("MobilePredictionClose", "Close", prediction_panel_));
  const char* texts[] = {"Preview", "Afterimages", "Freeze On My Turn", "Freeze Sound"};
  // Captions are matched to TOGGLES by index, so both lists must keep the same order and length.
  for (std::size_t i = 0; i < TOGGLES.size(); ++i)
    column->addWidget(make_button(TOGGLES[i].first, texts[i], prediction_panel_, true));
  auto* speeds = new QHBoxLayout();
  const char* speed_texts[] = {"x0.25", "x0.5", "x1", "x2", "x3"};
  for (std::size_t i = 0; i < SPEEDS.size(); ++i)
    speeds->addWidget(make_button(SPEEDS[i].mobile, speed_texts[i], prediction_panel_, true));
  column->addLayout(speeds);
  column->addWidget(make_button("MobileClearParticlesButton", "Clear Particles", prediction_panel_));
  prediction_panel_->setGeometry(200, 80, 240, 180);
  prediction_panel_->hide();
}

void BottomBar::build_info_places() {
  const auto place = [](QWidget* parent, const char* name, const QRect& rect) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setGeometry(rect);
    // The panels only show; the match view keeps the pointer under them.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->hide();
    return widget;
  };
  // Replays keep each side's panel where its turns had it, under its health bar: the bottom corners
  // are where fighters at the stage's ends stand.
  info_places_[0] = place(layer_, "P1InfoContainer", HudLayer::info_panel_rect(1));
  info_places_[1] = place(layer_, "P2InfoContainer", HudLayer::info_panel_rect(2));
  // Live turns: both under the health bars, where the HUD puts them, side 1's at the left.
  const QRect row = HudLayer::info_panel_rect(1).united(HudLayer::info_panel_rect(2));
  active_player_ = place(layer_, "ActivePlayer", row);
  active_info_ = place(active_player_, "ActivePlayerInfoContainer", QRect(QPoint(0, 0), row.size()));
  // Clears the hidden state that the helper gave it. It still appears only when its parent does,
  // so showing or hiding active_player_ is enough from then on.
  active_info_->show();
}

// Lists only direct children of the layer; the inner bar row and the active player's inner
// container follow their parents.
std::vector<QWidget*> BottomBar::widgets() const {
  return {info_places_[0], info_places_[1], active_player_,
          bar_container_,  mobile_buttons_, prediction_panel_};
}

// Only the bar's own widgets: the layer may hold others of the same names (a second speed selector).
QWidget* BottomBar::node(const QString& name) const {
  // Each root's own name is tested first because findChild looks only at descendants. The null
  // test lets this run while some of the roots are not yet built.
  for (QWidget* root : {bar_container_, mobile_buttons_, prediction_panel_}) {
    if (!root) continue;
    if (root->objectName() == name) return root;
    if (auto* found = root->findChild<QWidget*>(name)) return found;
  }
  return nullptr;
}

// Gives null both for an unknown name and for a widget that is not a push button, such as the
// container MobileMatchButtons.
QPushButton* BottomBar::button(const QString& name) const { return qobject_cast<QPushButton*>(node(name)); }

// The icon names act as keys, not as files to load: the open name draws the up arrow and any other
// name the down arrow. The name last drawn is kept as a property on the button, which is what the
// comparison below reads.
void BottomBar::set_icon(QAbstractButton* b, const char* icon) {
  // Called every frame for the collapse button: draw only when the icon changes.
  if (b->property(ICON_PROPERTY).toString() == icon) return;
  b->setProperty(ICON_PROPERTY, QString(icon));
  b->setIcon(arrow_icon(QString(icon) == MOBILE_BAR_OPEN_ICON));
}

// Both are held as QPointer, so they turn null when the widgets are destroyed, and the chat
// methods test them at each use.
void BottomBar::set_chat_window(QWidget* window, QLineEdit* input) {
  chat_window_ = window;
  chat_input_ = input;
}

std::vector<QWidget*> BottomBar::ui_scaling_elements() const {
  std::vector<QWidget*> elements = {node("MobileBarToggleButton"), node("BottomBarToggleButton"),
                                    mobile_buttons_};
  elements.insert(elements.end(), _bottom_menu_buttons.begin(), _bottom_menu_buttons.end());
  return elements;
}

GhostSpeed* BottomBar::ghost_speed() const { return ghost_speed_; }

void BottomBar::set_replay_controls(QWidget* replay_controls) { replay_controls_ = replay_controls; }

void BottomBar::set_playback_controls_toggle(QAbstractButton* toggle) { playback_toggle_ = toggle; }

bool BottomBar::is_desktop_now() const { return !global_.mobile_ui; }

// ---------------------------------------------------------------------------------------------------
// Layout

void BottomBar::adjust_ui(bool is_mobile) {
  _apply_mobile_bar_visibility(is_mobile);
  prediction_panel_->hide();
  // Must come before the visibility step, which reads this flag. The adjustment controls belong to
  // the desktop bar, and the mobile layout uses the prediction panel in their place.
  if (is_mobile) _bottom_adjustments_mode = false;
  _apply_bottom_bar_visibility(!is_mobile);
  // Returns the panel to the position recorded just before it first opened. Until that has
  // happened there is no recorded position to go back to.
  if (!is_mobile && _pred_default_captured) prediction_panel_->move(_pred_panel_default_pos);
}

void BottomBar::_apply_mobile_bar_visibility(bool is_mobile) {
  button("ChatButton")->setVisible(is_mobile);
  button("ArrowsButton")->setVisible(is_mobile);
  button("MobilePredictionsButton")->setVisible(is_mobile);
  button("MobileReplayButton")->setVisible(is_mobile && !multiplayer_active());
}

void BottomBar::_apply_bottom_bar_visibility(bool is_desktop) {
  // The desktop layout alone is not enough: an action panel must show too, unless the device is a
  // mobile one, where the bar stays up without it. The query functions must hold a callable, since
  // calling an empty std::function throws.
  const bool enabled = is_desktop && (action_panel_shown() || global_.is_mobile_device);
  bar_container_->setVisible(enabled);
  bar_->setVisible(enabled);
  // One of three faces shows: Back with the adjustment controls; the collapse button alone; or the
  // menu buttons with the collapse button. Adjustment mode wins over collapsed, and online the
  // menu face drops its three replay buttons, leaving six of nine.
  const bool adjustments = enabled && _bottom_adjustments_mode;
  button("BottomBarToggleButton")->setVisible(adjustments);
  for (QWidget* control : _bottom_adjustment_controls) control->setVisible(adjustments);
  const bool online = multiplayer_active();
  for (QPushButton* b : _bottom_menu_buttons) {
    const bool available = !(online && is_replay_button(b->objectName()));
    b->setVisible(enabled && !adjustments && !_bottom_collapsed && available);
  }
  if (QPushButton* collapse = button("BottomCollapseButton")) {
    collapse->setVisible(enabled && !adjustments);
    set_icon(collapse, _bottom_collapsed ? MOBILE_BAR_OPEN_ICON : MOBILE_BAR_CLOSED_ICON);
    collapse->setToolTip(_bottom_collapsed ? "Show the action bar buttons" : "Hide the action bar buttons");
  }
  mask_to_controls();
}

void BottomBar::mask_to_controls() {
  // The row spans the screen; only its controls take the pointer, the match view keeps the rest.
  if (!bar_container_->isVisible()) return;
  // Showing and hiding children only marks the layout for a later update. Activating it now makes
  // the geometries read below match the new set of controls.
  bar_->layout()->activate();
  QRegion controls;
  // Direct children suffice, because a control's own parts lie inside it. The shift by the row's
  // position turns row coordinates into the container's, which the mask uses.
  for (QWidget* child : bar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) controls += child->geometry().translated(bar_->pos());
  // Qt treats an empty mask as no mask at all, which would let the whole row take the pointer, so
  // a single pixel is used when no control shows.
  if (controls.isEmpty()) controls = QRegion(0, 0, 1, 1);
  // This is reached every frame, so the mask is set only when the region has changed.
  if (bar_container_->mask() != controls) bar_container_->setMask(controls);
}

void BottomBar::frame() {
  const bool mobile = global_.mobile_ui;
  // The panels show and hide as turns open and close; the info panels follow within the frame.
  const bool panels_shown = action_panel_shown();
  // The handler also applies the bottom bar's visibility, but without asking whether a match
  // exists. The calls after this block do ask, so they must stay last to decide the frame's final
  // state.
  if (panels_shown != panels_were_shown_) {
    panels_were_shown_ = panels_shown;
    _on_action_buttons_visibility_changed();
  }
  _apply_bottom_bar_visibility(!mobile && has_match());
  mobile_buttons_->setVisible(mobile && has_match());
}

// Leaves the bar hidden; the next frame() shows it again if the layout, match and action panels
// allow it. The flags are cleared first because the visibility step reads them.
void BottomBar::reset_ui() {
  _bottom_adjustments_mode = false;
  _bottom_collapsed = false;
  _apply_bottom_bar_visibility(false);
}

// ---------------------------------------------------------------------------------------------------
// Bottom bar

void BottomBar::_setup_bottom_bar_buttons() {
  // Entries follow the order of BUTTONS, as the loop below connects them by index. Each connection
  // keeps its own copy of the function, so the array may go out of scope.
  const std::array<std::function<void()>, 9> presses = {
      [this] { _on_bottom_predictions_pressed(); },
      [this] { Q_EMIT nudge_requested(); },
      [this] { _on_mobile_replay_button_pressed(); },
      [this] { Q_EMIT pause_requested(); },
      [this] { _on_chat_button_pressed(); },
      [this] { Q_EMIT hud_requested(); },
      [this] { Q_EMIT lock_in_requested(); },
      [this] { Q_EMIT watch_requested(); },
      [this] { Q_EMIT edit_requested(); },
  };
  for (std::size_t i = 0; i < BUTTONS.size(); ++i)
    connect(_bottom_menu_buttons[i], &QPushButton::clicked, this, presses[i]);
  connect(button("BottomCollapseButton"), &QPushButton::clicked, this,
          [this] { _on_bottom_collapse_pressed(); });
  connect(button("BottomBarToggleButton"), &QPushButton::clicked, this,
          [this] { _on_close_prediction_settings_pressed(); });
  connect(button("ClearParticlesButton"), &QPushButton::clicked, this,
          [this] { Q_EMIT clear_particles_requested(); });
  // Without hotkeys the captions stay as plain words. With them, a rebinding refreshes all nine at
  // once.
  if (hotkeys_) connect(hotkeys_, &Hotkeys::binding_changed, this, [this] { _refresh_bottom_bar_labels(); });
  _refresh_bottom_bar_labels();

  connect(button("MobileBarToggleButton"), &QPushButton::toggled, this,
          [this](bool pressed) { _on_mobile_bar_toggled(pressed); });
  connect(button("ChatButton"), &QPushButton::clicked, this, [this] { _on_chat_button_pressed(); });
  connect(button("MobileReplayButton"), &QPushButton::clicked, this,
          [this] { _on_mobile_replay_button_pressed(); });
  connect(button("ArrowsButton"), &QPushButton::clicked, this, [this] { Q_EMIT nudge_requested(); });
  connect(button("MobileHelpButton"), &QPushButton::clicked, this, [this] { Q_EMIT help_requested(); });
  connect(button("MobileResetZoomButton"), &QPushButton::clicked, this,
          [this] { Q_EMIT reset_zoom_requested(); });
  connect(button("OpenMenuButton"), &QPushButton::clicked, this, [this] { Q_EMIT pause_requested(); });
}

// A button with a bound key named Esc and the word Menu reads "Menu (Esc)"; with no action, no
// hotkeys or an empty key name it reads just "Menu". Both parts are filled in one arg call, so a
// percent sequence inside a key name is not replaced in turn.
void BottomBar::_set_button_keybind(QPushButton* b, const QString& word, const QString& action) {
  const QString key = action.isEmpty() || !hotkeys_ ? QString() : hotkeys_->get_display_name(action);
  b->setText(key.isEmpty() ? word : QString("%1 (%2)").arg(word, key));
}

void BottomBar::_refresh_bottom_bar_labels() {
  for (std::size_t i = 0; i < BUTTONS.size(); ++i)
    _set_button_keybind(_bottom_menu_buttons[i], BUTTONS[i].caption, BUTTONS[i].action);
}

void BottomBar::_on_bottom_predictions_pressed() {
  // The mobile layout has no bottom bar to swap, so the same press opens or closes the prediction
  // panel there.
  if (global_.mobile_ui) {
    _on_mobile_predictions_pressed();
    return;
  }
  _bottom_adjustments_mode = !_bottom_adjustments_mode;
  _apply_bottom_bar_visibility(true);
}

void BottomBar::_on_bottom_collapse_pressed() {
  _bottom_collapsed = !_bottom_collapsed;
  QPushButton* collapse = button("BottomCollapseButton");
  auto* row = static_cast<QHBoxLayout*>(bar_->layout());
  // At first the row holds 19 items: stretch, nine buttons, Back, six controls, collapse, stretch.
  // The collapse button is then at 17, which equals 19 - 2, and stays put. If it is elsewhere,
  // removing it shortens the row by one and inserting at count - 1 puts it just before the closing
  // stretch.
  const int at = row->indexOf(collapse);
  // The last item of the row is its closing stretch.
  if (collapse && at >= 0 && at != row->count() - 2) {
    row->removeWidget(collapse);
    row->insertWidget(row->count() - 1, collapse);
  }
  _apply_bottom_bar_visibility(true);
}

void BottomBar::_on_open_prediction_settings_pressed() {
  _bottom_adjustments_mode = true;
  // On the mobile layout the flag is set but the bar stays hidden.
  _apply_bottom_bar_visibility(is_desktop_now());
}

void BottomBar::_on_close_prediction_settings_pressed() {
  _bottom_adjustments_mode = false;
  _apply_bottom_bar_visibility(is_desktop_now());
}

// ---------------------------------------------------------------------------------------------------
// Mobile bar

void BottomBar::_on_mobile_bar_toggled(bool pressed) {
  _apply_mobile_bar_visibility(global_.mobile_ui);
  set_icon(button("MobileBarToggleButton"), pressed ? MOBILE_BAR_OPEN_ICON : MOBILE_BAR_CLOSED_ICON);
}

void BottomBar::_on_chat_button_pressed() {
  if (!has_match() || !chat_window_) return;
  if (chat_window_->isVisible()) {
    chat_window_->hide();
    if (chat_input_) chat_input_->clearFocus();
  } else {
    chat_window_->show();
    chat_window_->raise();
    if (chat_input_) chat_input_->setFocus();
  }
}

// Unlike the chat button this never closes the chat. When the input already has the focus it
// returns false, so the key press can go on to the text field.
bool BottomBar::_focus_chat() {
  if (!has_match() || !chat_window_) return false;
  if (chat_input_ && chat_input_->hasFocus()) return false;
  chat_window_->show();
  chat_window_->raise();
  if (chat_input_) chat_input_->setFocus();
  return true;
}

void BottomBar::_on_mobile_replay_button_pressed() {
  if (!has_match()) return;
  // Flips what is really on screen when the replay controls are known, and falls back to the
  // global flag when they are not.
  const bool shown = replay_controls_ ? !replay_controls_->isVisible() : !global_.show_playback_controls;
  // For this run only; the options window stores it when the player changes it there.
  global_.show_playback_controls = shown;
  if (playback_toggle_) {
    // Keeps the options toggle in step without running its handlers, as if the player had not
    // touched it.
    const QSignalBlocker quiet(playback_toggle_);
    playback_toggle_->setChecked(shown);
  }
  // During an online match the flag and the toggle still change, but the controls themselves are
  // left as they are.
  if (!multiplayer_active() && replay_controls_) replay_controls_->setVisible(shown);
}

// ---------------------------------------------------------------------------------------------------
// Predictions panel

void BottomBar::_setup_mobile_prediction_controls() {
  connect(button("MobilePredictionsButton"), &QPushButton::clicked, this,
          [this] { _on_mobile_predictions_pressed(); });
  connect(button("MobilePredictionClose"), &QPushButton::clicked, this,
          [this] { _on_mobile_prediction_close(); });
  for (const auto& [copy, twin] : TOGGLES) _bind_mobile_toggle(button(copy), button(twin));
  connect(button("MobileClearParticlesButton"), &QPushButton::clicked, this,
          [this] { Q_EMIT clear_particles_requested(); });
  for (const SpeedPair& pair : SPEEDS) {
    connect(button(pair.mobile), &QPushButton::clicked, this, [this, pair] {
      // The desktop button is looked up at each press by speed id, so Mobile5Speed asks for the
      // button of id 5. Emitting its clicked signal runs the handlers attached there, without a
      // real press on it.
      QPushButton* twin = ghost_speed_ ? ghost_speed_->button_for(pair.id) : nullptr;
      if (_mobile_sync_guard || !twin) return;
      Q_EMIT twin->clicked(true);
    });
  }
  if (ghost_speed_) {
    connect(ghost_speed_, &GhostSpeed::value_changed, this,
            [this](std::int64_t speed) { _sync_mobile_speed(speed); });
  }
  // Queued, so it runs once control is back in the event loop, after the constructor has finished.
  // With the bar as context, the call is dropped if the bar is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { _sync_mobile_prediction_controls(); }, Qt::QueuedConnection);
}

// Links one mobile copy with its desktop twin in both directions; neither may be null. The copy
// starts from the twin's state, and the handlers hold QPointers, so a button destroyed later is
// skipped.
void BottomBar::_bind_mobile_toggle(QAbstractButton* copy, QAbstractButton* twin) {
  {
    const QSignalBlocker quiet(copy);
    copy->setChecked(twin->isChecked());
  }
  QPointer<QAbstractButton> twin_ref(twin);
  QPointer<QAbstractButton> copy_ref(copy);
  connect(copy, &QAbstractButton::toggled, this,
          [this, twin_ref](bool pressed) { _on_mobile_toggle(pressed, twin_ref); });
  connect(twin, &QAbstractButton::toggled, this, [this, copy_ref](bool pressed) {
    // When the change began at the copy, the guard is set and the copy already has the right
    // state. Otherwise the copy is updated with its signals blocked, so the change does not travel
    // back to the twin.
    if (_mobile_sync_guard || !copy_ref) return;
    const QSignalBlocker quiet(copy_ref);
    copy_ref->setChecked(pressed);
  });
}

void BottomBar::_on_mobile_toggle(bool pressed, QAbstractButton* twin) {
  if (_mobile_sync_guard || !twin) return;
  // Turning a copy on runs this with true: the twin's setChecked emits toggled, whose handler here
  // sees the guard and returns, and then clicked(true) is sent. That second signal is needed
  // because setChecked does not emit clicked.
  _mobile_sync_guard = true;
  twin->setChecked(pressed);
  // Both kinds of the twin's handlers run: the toggled ones above and the pressed ones.
  Q_EMIT twin->clicked(pressed);
  _mobile_sync_guard = false;
}

// Checks the one button whose id matches and unchecks the rest, so 5 leaves only Mobile5Speed
// checked. An id that is not in SPEEDS leaves all five unchecked.
void BottomBar::_sync_mobile_speed(std::int64_t speed) {
  _mobile_sync_guard = true;
  for (const SpeedPair& pair : SPEEDS) {
    QPushButton* b = button(pair.mobile);
    const QSignalBlocker quiet(b);
    b->setChecked(pair.id == speed);
  }
  _mobile_sync_guard = false;
}

// Copies from the desktop side only, so the twins and the global speed decide whenever the two
// sides differ.
void BottomBar::_sync_mobile_prediction_controls() {
  for (const auto& [copy, twin] : TOGGLES) {
    QPushButton* c = button(copy);
    const QSignalBlocker quiet(c);
    c->setChecked(button(twin)->isChecked());
  }
  _sync_mobile_speed(global_.ghost_speed);
}

void BottomBar::_on_mobile_predictions_pressed() {
  // The position is recorded once, before the panel first opens, for adjust_ui to restore. Later
  // openings keep that first value even if the panel has been moved since.
  if (prediction_panel_->isHidden() && !_pred_default_captured) {
    _pred_panel_default_pos = prediction_panel_->pos();
    _pred_default_captured = true;
  }
  // isHidden reads the panel's own flag, not whether its ancestors show, so each press flips
  // exactly that flag. The check below then sees the new state and refreshes the controls only on
  // opening.
  prediction_panel_->setVisible(prediction_panel_->isHidden());
  if (!prediction_panel_->isHidden()) {
    _sync_mobile_prediction_controls();
    prediction_panel_->raise();
  }
}

void BottomBar::_on_mobile_prediction_close() { prediction_panel_->hide(); }

// ---------------------------------------------------------------------------------------------------
// Info panels

void BottomBar::set_info_panels(PlayerInfo* p1, PlayerInfo* p2) {
  info_ = {p1, p2};
  _on_action_buttons_visibility_changed();
}

void BottomBar::_on_action_buttons_visibility_changed() {
  _apply_bottom_bar_visibility(!global_.mobile_ui);
  const auto take = [](QWidget* place, PlayerInfo* panel, bool right) {
    // setParent hides a widget, which is why show() follows below. The place now also owns the
    // panel and would delete it along with itself.
    if (panel->parentWidget() != place) panel->setParent(place);
    const QSize size(PlayerInfo::PANEL_WIDTH, PlayerInfo::PORTRAIT_SIZE);
    panel->setGeometry(QRect(QPoint(right ? place->width() - size.width() : 0, 0), size));
    panel->show();
  };
  const bool replay = replay_shown();
  // The two replay places and the shared live place are never shown together.
  for (QWidget* place : info_places_) place->setVisible(replay);
  active_player_->setVisible(!replay);
  for (std::size_t i = 0; i < info_.size(); ++i) {
    PlayerInfo* panel = info_[i];
    // A slot is null when no panel was given for that side or when the panel has since been
    // destroyed.
    if (!panel) continue;
    // In a replay each in its own side's place; live both in the active player's, side 2's at the right.
    take(replay ? info_places_[i] : active_info_, panel, !replay && i == 1);
    panel->on_position_changed(!replay);
  }
}

}  // namespace app
