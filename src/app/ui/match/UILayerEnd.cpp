// The end of a match as the player meets it: the pause panel with Quit or Forfeit, quitting to the
// main menu, forfeiting, and the match's end (a knockout, the time, or a forfeit).

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/ui/match/UILayer.h"
#include "app/ui/menus/MatchControls.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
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
  if (auto* box = qobject_cast<QBoxLayout*>(panel.layout())) {
    box->addWidget(quit_button_);
    box->addWidget(forfeit_button_);
  }
  connect(quit_button_, &QPushButton::clicked, this, &UILayer::_on_quit_button_pressed);
  connect(forfeit_button_, &QPushButton::clicked, this, &UILayer::_on_forfeit_button_pressed);
}

void UILayer::pause() {
  QWidget* panel = host_.pause_panel();
  const bool shown = panel->isHidden();
  host_.show_pause_panel(shown);
  if (!shown) return;
  const bool forfeit = will_forfeit();
  if (quit_button_) quit_button_->setVisible(!forfeit);
  if (forfeit_button_) forfeit_button_->setVisible(forfeit);
  host_._reset_save_replay_button();
  host_.save_replay_label()->clear();
}

bool UILayer::will_forfeit() const {
  return MatchControls::will_forfeit({spectating(), online(), game_ != nullptr, game_ && game_->game_finished,
                                      game_ && game_->forfeit_flag, in_playback(), forfeit_pressed});
}

void UILayer::_on_quit_button_pressed() {
  if (will_forfeit()) _on_forfeit_button_pressed();
  // Online the room is kept or left here (the online layer's leave_match_keep_room and
  // stop_multiplayer); offline there is nothing to leave.
  const bool was_online = online() || spectating() || global_.return_to_multiplayer;
  if (!global_.return_to_multiplayer) global_.return_to_multiplayer_direct = false;
  global_.return_to_multiplayer = was_online;
  global_.reload();
}

void UILayer::_on_forfeit_button_pressed() {
  if (game_ && !game_->game_finished) {
    if (sim::Fighter* own = game_->get_player(network.player_id)) own->on_action_selected("Forfeit");
    if (network.forfeit) network.forfeit();
    forfeit_pressed = true;
    actionable = false;
  }
  host_.show_pause_panel(false);
}

void UILayer::_on_game_ended() {
  if (!game_) return;
  match_over_ = true;
  actionable = false;
  open_pending_ = false;
  const std::int64_t winner = game_->get_winner();
  if (end_logged_for_ != host_.match_serial()) {
    end_logged_for_ = host_.match_serial();
    engine::log_info(LOG, "match ended, winner " + std::to_string(winner));
  }
  Q_EMIT match_ended(winner);
}

}  // namespace app
