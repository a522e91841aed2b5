// The end of a match as the player meets it: the pause panel with Quit or Forfeit, quitting to the
// main menu, forfeiting, and the match's end (a knockout, the time, or a forfeit).

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/core/Global.h"
#include "app/core/MatchHost.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/MatchControls.h"
#include "engine/Log.h"
#include "sim/match/Game.h"

namespace app {

namespace {

constexpr const char* LOG = "UILayer";

}  // namespace

void UILayer::attach_pause_panel(QWidget& panel) {
  quit_button_ = new QPushButton("quit to main menu", &panel);
  quit_button_->setObjectName("QuitToMainMenuButton");
  forfeit_button_ = new QPushButton("forfeit", &panel);
  forfeit_button_->setObjectName("ForfeitButton");
  forfeit_button_->hide();
  forfeit_label_ = new QLabel(&panel);
  forfeit_label_->setObjectName("ForfeitLabel");
  forfeit_label_->setWordWrap(true);
  // The error tone of the scene's error label, readable on the dark panel.
  forfeit_label_->setStyleSheet("color: #ff8a80;");
  forfeit_label_->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(panel.layout())) {
    box->addWidget(quit_button_);
    box->addWidget(forfeit_button_);
    box->addWidget(forfeit_label_);
  }
  connect(quit_button_, &QPushButton::clicked, this, &UILayer::_on_quit_button_pressed);
  connect(forfeit_button_, &QPushButton::clicked, this, &UILayer::_on_forfeit_button_pressed);
}

void UILayer::pause() {
  QWidget* panel = host_.pause_panel();
  const bool shown = panel->isHidden();
  host_.show_pause_panel(shown);
  if (!shown) return;
  if (forfeit_label_) forfeit_label_->hide();
  refresh_pause_buttons();
  host_._reset_save_replay_button();
  host_.save_replay_label()->clear();
  fit_pause_panel();
}

void UILayer::refresh_pause_buttons() {
  // Forfeit is offered only while a press would be taken; the match can end under the open panel.
  const bool forfeit = will_forfeit() && forfeit_refusal().isEmpty();
  if (quit_button_ && quit_button_->isHidden() != forfeit) quit_button_->setVisible(!forfeit);
  if (forfeit_button_ && forfeit_button_->isHidden() == forfeit) forfeit_button_->setVisible(forfeit);
}

void UILayer::fit_pause_panel() {
  // The panel keeps its built height, and grows to show its wrapped lines in full: a forfeit's reason,
  // and what a save did (a long replay name).
  QWidget* panel = host_.pause_panel();
  if (pause_panel_height_ < 0) pause_panel_height_ = panel->height();
  int height = pause_panel_height_;
  const bool wrapped = (forfeit_label_ && !forfeit_label_->isHidden()) ||
                       (save_replay_label_ && !save_replay_label_->text().isEmpty());
  if (wrapped && panel->layout()) {
    QLayout* layout = panel->layout();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(panel->width())
                                                   : layout->totalSizeHint().height();
    height = std::max(height, needed);
  }
  if (panel->height() != height) panel->resize(panel->width(), height);
}

bool UILayer::will_forfeit() const {
  return MatchControls::will_forfeit({spectating(), online(), game_ != nullptr, game_ && game_->game_finished,
                                      game_ && game_->forfeit_flag, in_playback(), forfeit_pressed});
}

QString UILayer::forfeit_refusal() const {
  if (!game_) return QStringLiteral("There is no match to forfeit.");
  if (spectating()) return QStringLiteral("A spectator cannot forfeit.");
  if (!online()) return QStringLiteral("Only an online match is forfeited; quit leaves this one.");
  if (in_playback()) return QStringLiteral("The replay is playing: the match is over.");
  if (game_->game_finished) return QStringLiteral("The match is over: there is nothing to forfeit.");
  if (forfeit_pressed || game_->forfeit_flag)
    return QStringLiteral("The match is already ending by a forfeit.");
  if (!network.forfeit) return QStringLiteral("The other player cannot be told: not connected.");
  return {};
}

void UILayer::_on_quit_button_pressed() {
  if (will_forfeit()) _on_forfeit_button_pressed();
  // Online the room is kept or left here (the online layer's leave_match_keep_room and
  // stop_multiplayer); offline there is nothing to leave.
  const bool was_online = online() || spectating() || global_.return_to_multiplayer;
  if (!global_.return_to_multiplayer) global_.return_to_multiplayer_direct = false;
  global_.return_to_multiplayer = was_online;
  Q_EMIT quitting();
  global_.reload();
}

void UILayer::_on_forfeit_button_pressed() {
  if (const QString refusal = forfeit_refusal(); !refusal.isEmpty()) {
    // The panel stays open with the reason, and offers what a press does now.
    engine::log_info(LOG, "forfeit not taken: " + refusal.toStdString());
    if (forfeit_label_) {
      forfeit_label_->setText(refusal);
      forfeit_label_->show();
    }
    refresh_pause_buttons();
    fit_pause_panel();
    return;
  }
  // The session's forfeit runs on this machine as on the peer's, at whatever point the turn is: this
  // side's fighter is not asked, since its forfeit move is offered only while its turn is open.
  network.forfeit();
  forfeit_pressed = true;
  actionable = false;
  host_.show_pause_panel(false);
}

void UILayer::_on_game_ended() {
  if (!game_) return;
  match_over_ = true;
  actionable = false;
  open_pending_ = false;
  // The match can end with a turn open (a forfeit, a time-out): its clocks have nothing left to time.
  clocks_.pause_both();
  const std::int64_t winner = game_->get_winner();
  if (end_logged_for_ != host_.match_serial()) {
    end_logged_for_ = host_.match_serial();
    engine::log_info(LOG, "match ended, winner " + std::to_string(winner));
  }
  Q_EMIT match_ended(winner);
}

}  // namespace app
