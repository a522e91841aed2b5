// The match interface's own widgets around the layer: the pause panel (under GameUI), the playback
// window, the bottom and mobile bars with the predictions panel (BottomBar, which also places the HUD's
// info panels), the help screen, and the layer's registration with the touch layer.
//
// The layer itself lets the pointer through to the match view, and so would every child of it: the
// widgets that take presses stand beside it, under the main scene's widget, and follow its visibility.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <initializer_list>

#include "app/core/Global.h"
#include "app/core/MatchHost.h"
#include "app/core/UIManager.h"
#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PauseStyleMenu.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/NudgeWindow.h"
#include "app/view/MatchView.h"
#include "engine/Log.h"
#include "sim/replay/ReplayManager.h"

namespace app {

namespace {

// The top of the action panels, which the main scene lays out along the bottom of the screen.
constexpr int PANELS_TOP = Global::RESOLUTION_HEIGHT - 150;

}  // namespace

void UILayer::build_pause_panel() {
  QWidget* host = parentWidget() ? parentWidget() : this;
  game_ui_ = new QWidget(host);
  game_ui_->setObjectName("GameUI");
  game_ui_->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  game_ui_->setAttribute(Qt::WA_NoSystemBackground);
  game_ui_->hide();

  pause_panel_ = new QWidget(game_ui_);
  pause_panel_->setObjectName("PausePanel");
  pause_panel_->setGeometry(220, 90, 200, 170);
  pause_panel_->setAttribute(Qt::WA_StyledBackground);
  pause_panel_->setStyleSheet("#PausePanel { background: rgba(10,10,20,220); border: 1px solid #888; }");
  auto* layout = new QVBoxLayout(pause_panel_);
  resume_button_ = new QPushButton("resume", pause_panel_);
  resume_button_->setObjectName("ResumeButton");
  replay_name_ = new QLineEdit(pause_panel_);
  replay_name_->setObjectName("ReplayName");
  replay_name_->setPlaceholderText("replay name");
  save_replay_button_ = new QPushButton("save replay", pause_panel_);
  save_replay_button_->setObjectName("SaveReplayButton");
  save_replay_label_ = new QLabel(pause_panel_);
  save_replay_label_->setObjectName("SaveReplayLabel");
  save_replay_label_->setWordWrap(true);
  // The buttons' dark text would not read on the dark panel.
  save_replay_label_->setStyleSheet("color: #ebe7dc;");
  layout->addWidget(resume_button_);
  layout->addWidget(replay_name_);
  layout->addWidget(save_replay_button_);
  layout->addWidget(save_replay_label_);
  attach_pause_panel(*pause_panel_);
  style_menu_ = new PauseStyleMenu(*pause_panel_);
  pause_panel_->hide();

  replay_controls_ = new ReplayControls(global_, &host_, hotkeys_, host);
}

void UILayer::build_bars() {
  QWidget* host = parentWidget() ? parentWidget() : this;
  // Built on the layer for its size, then moved beside it.
  bottom_bar_ = new BottomBar(global_, hotkeys_, this);
  for (QWidget* widget : bottom_bar_->widgets()) {
    const bool hidden = widget->isHidden();
    widget->setParent(host);
    widget->setVisible(!hidden);
  }
  // Right over the panels, which fill the bottom of the screen.
  QWidget* row = bottom_bar_->options_bar_container();
  row->move(row->x(), PANELS_TOP - row->height());
  // The top band holds the HUD and the turn's labels down its middle, which a window this wide would
  // cover: the playback window stands at the stage's right edge, right over the bar.
  replay_controls_->move(Global::RESOLUTION_WIDTH - replay_controls_->width(), row->y() - replay_controls_->height());
  bottom_bar_->action_panel_shown = [this] {
    const ActionPanel* p1 = id_to_action_buttons(1);
    const ActionPanel* p2 = id_to_action_buttons(2);
    return p1 && p2 && (!p1->isHidden() || !p2->isHidden());
  };
  bottom_bar_->multiplayer_active = [this] { return network.multiplayer_active; };
  bottom_bar_->replay_shown = [this] { return host_.replays().playback || host_.replays().play_full; };
  bottom_bar_->set_replay_controls(replay_controls_);

  BottomBar* bar = bottom_bar_;
  connect(bar, &BottomBar::nudge_requested, this, [this] { _on_arrows_button_pressed(); });
  connect(bar, &BottomBar::pause_requested, this, [this] { pause(); });
  connect(bar, &BottomBar::hud_requested, this, [this] { _toggle_hud(); });
  connect(bar, &BottomBar::lock_in_requested, this, [this] { lock_in(); });
  connect(bar, &BottomBar::watch_requested, this, [this] { host_.request_playback(); });
  connect(bar, &BottomBar::edit_requested, this, [this] { host_.request_edit_replay(); });
  connect(bar, &BottomBar::help_requested, this, [this] { toggle_help_screen(); });
  connect(bar, &BottomBar::reset_zoom_requested, this, [this] {
    if (game_) host_.view()->reset_zoom();
  });
  connect(bar, &BottomBar::clear_particles_requested, this, [this] { clear_particles(); });

  // The preview toggles: their toggled notification only, or a mobile copy (which sends both the
  // toggled and the pressed notification of its twin) would restart the ghost twice.
  if (QAbstractButton* ghost = bar->button("GhostButton"))
    connect(ghost, &QAbstractButton::toggled, this, [this](bool on) { host_.set_ghost_enabled(on); });
  const std::pair<const char*, const char*> options[] = {
      {"AfterimageButton", "ghost_afterimages"},
      {"FreezeOnMyTurn", "freeze_ghost_prediction"},
      {"FreezeSound", "freeze_ghost_sound"},
  };
  for (const auto& [name, option] : options) {
    const std::string key = option;
    if (QAbstractButton* toggle = bar->button(name))
      connect(toggle, &QAbstractButton::toggled, this,
              [this, key](bool on) { host_.set_ghost_option(key, on); });
  }
  connect(bar->ghost_speed(), &GhostSpeed::value_changed, this, [this] {
    if (host_.game()) host_._start_ghost();
  });

  help_screen_ = new QLabel(this);
  help_screen_->setObjectName("HelpScreen");
  help_screen_->setAlignment(Qt::AlignCenter);
  help_screen_->setWordWrap(true);
  help_screen_->setGeometry(40, 20, Global::RESOLUTION_WIDTH - 80, 14);
  help_screen_->setStyleSheet("color: #e0e0e0; background: rgba(0,0,0,160); font-size: 8px;");
  help_screen_->hide();

  connect(&global_, &Global::mobile_ui_changed, this, [this](bool mobile) { adjust_ui(mobile); });
  adjust_ui(global_.mobile_ui);
  _register_ui_scaling();
}

void UILayer::adjust_ui(bool is_mobile) { bottom_bar_->adjust_ui(is_mobile); }

void UILayer::bars_frame() {
  if (isHidden()) {
    if (!bars_hidden_)
      for (QWidget* widget : bottom_bar_->widgets()) widget->hide();
    bars_hidden_ = true;
    return;
  }
  if (bars_hidden_) {
    bars_hidden_ = false;
    bottom_bar_->_on_action_buttons_visibility_changed();
  }
  bottom_bar_->frame();
}

void UILayer::set_info_panels(PlayerInfo* p1, PlayerInfo* p2) {
  bottom_bar_->set_info_panels(p1, p2);
  // A match set up while the interface is hidden keeps its panels hidden with it.
  if (bars_hidden_)
    for (QWidget* widget : bottom_bar_->widgets()) widget->hide();
}

void UILayer::lock_in() {
  if (!game_) return;
  for (std::int64_t side = 1; side <= 2; ++side) {
    ActionPanel* panel = id_to_action_buttons(side);
    if (panel && panel->user_facing && panel->active()) panel->request_lock_in();
  }
}

void UILayer::_on_arrows_button_pressed() {
  if (NudgeWindow* nudge = host_.nudge_window()) nudge->on_arrows_button_pressed();
}

void UILayer::toggle_help_screen() {
  if (!help_screen_->isHidden()) {
    help_screen_->hide();
    return;
  }
  // The line for what the player is doing: watching a replay, playing online, or playing here.
  const std::size_t line = in_playback() ? 2 : (watched() ? 1 : 0);
  help_screen_->setText(help_lines_[line]);
  help_screen_->show();
  help_screen_->raise();
}

void UILayer::_register_ui_scaling() {
  UIManager* ui = UIManager::instance();
  if (!ui) return;
  QList<UIManager::ElementEntry> elements = {pause_panel_,        resume_button_, replay_name_,
                                             save_replay_button_, quit_button_,   forfeit_button_};
  for (QWidget* widget : bottom_bar_->ui_scaling_elements())
    if (widget) elements.append(widget);
  ui->register_menu(this, elements);
  QList<UIManager::ElementEntry> parts;
  for (QObject* part : std::initializer_list<QObject*>{
           replay_controls_->show_button(), replay_controls_->play_replay_button(),
           replay_controls_->edit_replay_button(), replay_controls_->pause_button(),
           replay_controls_->frame_advance_button(), replay_controls_->playback_speed()})
    parts.append(part);
  ui->register_control(replay_controls_, parts);
}

}  // namespace app
