#include "app/ui/match/OnlineMatch.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/panel/ActionPanel.h"
#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/ui/chat/ChatWindow.h"
#include "app/ui/hud/ResimRequestScreen.h"
#include "app/ui/match/UILayer.h"
#include "engine/Log.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/match/Game.h"

namespace app {

namespace {

constexpr const char* LOG = "OnlineMatch";
constexpr int FRAME_MS = 16;

}  // namespace

OnlineMatch::OnlineMatch(Global& global, MainScene& scene, QObject* parent,
                         std::shared_ptr<net::Network> network)
    : QObject(parent),
      global_(global),
      scene_(scene),
      network_(network ? std::move(network) : std::make_shared<net::Network>()) {
  setObjectName("OnlineMatch");
  if (QWidget* layer = scene_.ui_layer()) {
    message_ = new QLabel(layer->parentWidget());
    message_->setObjectName("OpponentDisconnectedLabel");
    message_->setAlignment(Qt::AlignCenter);
    message_->setGeometry(0, 150, Global::RESOLUTION_WIDTH, 40);
    message_->setStyleSheet("font-size: 16px; color: #ff5a5a; background-color: rgba(0, 0, 0, 160);");
    message_->hide();
    chat_ = new ChatWindow(*network_, layer->parentWidget());
    chat_->setGeometry(Global::RESOLUTION_WIDTH - 250, 40, 240, 180);
    post_game_ = new QWidget(layer->parentWidget());
    post_game_->setObjectName("PostGameButtons");
    post_game_->setGeometry(Global::RESOLUTION_WIDTH / 2 - 60, 200, 120, 32);
    auto* box = new QHBoxLayout(post_game_);
    box->setContentsMargins(0, 0, 0, 0);
    rematch_button_ = new QPushButton("rematch", post_game_);
    rematch_button_->setObjectName("RematchButton");
    box->addWidget(rematch_button_);
    post_game_->hide();
    connect(rematch_button_, &QPushButton::clicked, this, [this] {
      rematch_button_->setEnabled(false);
      network_->request_rematch();
    });
    connect(scene_.ui_layer(), &UILayer::match_ended, this, &OnlineMatch::on_match_ended);
  }

  // The session may outlive this object (tests hold it): handlers check that it is still there.
  const QPointer<OnlineMatch> self(this);
  net::Network& net = *network_;
  net.match_locked_in.connect([self](const engine::Dictionary& data) {
    if (self) self->start_match(data);
  });
  net.player_turns_synced.connect([self] {
    if (self) self->scene_.ui_layer()->network.can_open_action_buttons = true;
  });
  net.player_turn_ready.connect([self](std::int64_t id) {
    if (self && self->bound_) self->scene_.ui_layer()->_on_player_turn_ready(id);
  });
  net.turn_ready.connect([self] {
    if (self && self->bound_) self->scene_.ui_layer()->_on_turn_ready();
  });
  net.sync_timer_request.connect([self](std::int64_t id, const engine::Variant& time) {
    if (!self || !self->bound_) return;
    if (time.is_int() || time.is_real())
      self->scene_.ui_layer()->_on_sync_timer_request(
          id, time.is_int() ? static_cast<double>(time.as_int()) : time.as_real());
  });
  // Both actions are in (ours went at the lock-in): clear the turn, then release the peer, so that
  // nothing of its next turn can arrive before the clearing.
  net.opponent_action_received.connect(
      [self](std::int64_t, const engine::Variant&, const engine::Variant&, const engine::Variant&) {
        if (!self) return;
        self->network_->reset_action_inputs();
        self->network_->sync_tick();
      });
  net.game_error.connect([self](const std::string& what) {
    if (self) self->on_session_error(what);
  });
  // The opponent's resync request opens the prompt, whose answer goes back through the session.
  if (ResimRequestScreen* prompt = scene_.resim_request_screen()) {
    std::weak_ptr<net::Network> weak = network_;
    prompt->answer_resim_request = [weak](bool accept) {
      if (auto session = weak.lock()) session->answer_resim_request(accept);
    };
  }
  net.resim_requested.connect([self] {
    if (!self || !self->bound_) return;
    if (ResimRequestScreen* prompt = self->scene_.resim_request_screen()) prompt->_on_resim_requested();
  });
  net.start_game.connect([self] {
    if (self) self->on_start_game();
  });
  // The forfeit runs on both machines: the session's message reaches the peer and this match.
  forfeit_hook = [self] {
    if (self) self->network_->forfeit();
  };
  // Only the own side's panel speaks for this machine.
  for (std::int64_t side = 1; side <= 2; ++side) {
    ActionPanel* panel = scene_.action_panel(side);
    if (!panel) continue;
    connect(
        panel, &ActionPanel::action_selected, this,
        [this, side](const std::string& action, const engine::Variant& data, const engine::Variant& extra) {
          if (bound_ && network_->multiplayer_active && side == network_->player_id)
            network_->submit_action(action, data, extra);
        });
  }
}

OnlineMatch::~OnlineMatch() {
  if (network_->game == bound_) network_->game = nullptr;
}

void OnlineMatch::set_timer_enabled(bool on) {
  if (on && !timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { frame(FRAME_MS / 1000.0); });
    timer_->start(FRAME_MS);
  } else if (!on && timer_) {
    delete timer_.data();
  }
}

void OnlineMatch::start_as_host(engine::Dictionary match_data) {
  hosting_ = true;
  engine::Dictionary data = match_data.duplicate(true);
  data.set("singleplayer", false);
  engine::Dictionary users;
  // The session keeps the peer's name as it came: both machines show the masked one.
  users.set("p1", net::ProfanityFilter::filter(network_->pid_to_username(1)));
  users.set("p2", net::ProfanityFilter::filter(network_->pid_to_username(2)));
  data.set("user_data", users);
  // The session runs the call here too, so both machines start from the same record.
  network_->rpc_("send_match_data", {data});
}

void OnlineMatch::wait_for_host() {
  hosting_ = false;
  waiting_for_host_ = true;
  network_->character_select_open = true;
}

void OnlineMatch::start_match(engine::Dictionary data) {
  waiting_for_host_ = false;
  network_->character_select_open = false;
  // What the match interface needs before the match binds: its panels and clocks follow the sides.
  UILayer::Network& ui = scene_.ui_layer()->network;
  ui.multiplayer_active = true;
  ui.spectating = false;
  ui.player_id = network_->player_id;
  ui.can_open_action_buttons = true;
  std::weak_ptr<net::Network> weak = network_;
  ui.sync_timer = [weak](std::int64_t side, double time) {
    if (auto net = weak.lock()) net->sync_timer(side, time);
  };
  ui.forfeit = [this] {
    if (forfeit_hook) forfeit_hook();
  };
  reported_ = false;
  show_rematch_menu(false);
  if (chat_) {
    chat_->show();
    chat_->raise();
  }
  engine::log_info(LOG, "match starting as side " + std::to_string(network_->player_id));
  // The next frame binds the new match, even one built where the last one was.
  bound_ = nullptr;
  scene_._on_match_ready(data);
}

void OnlineMatch::bind(sim::Game* game) {
  bound_ = game;
  reported_ = false;
  network_->game = game;
  if (game) network_->player_objects = {{1, game->get_player(1)}, {2, game->get_player(2)}};
}

void OnlineMatch::frame(double delta_seconds) {
  const auto ms = static_cast<std::int64_t>(std::lround(delta_seconds * 1000.0));
  network_->update(ms);
  if (return_in_ >= 0.0) {
    if (network_->multiplayer_active) network_->stop_multiplayer();
    return_in_ -= delta_seconds;
    if (return_in_ < 0.0) {
      return_in_ = -1.0;
      global_.reload();
    }
    return;
  }
  if (scene_.game() != bound_ && ui_online()) bind(scene_.game());
  sim::Game* game = bound_;
  if (!game || game->game_finished || !network_->multiplayer_active) return;
  // A turn is open on both sides of the match and not yet reported: report it.
  if (game->game_paused && game->p1_turn && game->p2_turn &&
      (!reported_ || game->current_tick != reported_tick_))
    begin_turn();
}

bool OnlineMatch::ui_online() const { return scene_.ui_layer()->network.multiplayer_active; }

void OnlineMatch::begin_turn() {
  sim::Game& game = *bound_;
  reported_ = true;
  reported_tick_ = game.current_tick;
  // The match holds at the turn until the peer has both actions too.
  game.network_simulate_ready = false;
  UILayer::Network& ui = scene_.ui_layer()->network;
  ui.can_open_action_buttons = false;
  network_->player_objects = {{1, game.get_player(1)}, {2, game.get_player(2)}};
  // Announced on this machine as a local match announces it, so the scene runs its turn duties.
  game.player_actionable_signal.emit();
  // Runs here too: when the peer's tick is in already, the panels may open at once.
  network_->rpc_("end_turn_simulation", {game.current_tick, network_->player_id});
}

void OnlineMatch::request_resync() {
  if (!bound_ || !network_->multiplayer_active || network_->undo) return;
  network_->send_chat(std::string(net::RESYNC_ASK_LINE));
  network_->request_softlock_fix();
}

void OnlineMatch::show_rematch_menu(bool shown) {
  network_->rematch_menu = shown;
  scene_.ui_layer()->network.rematch_menu = shown;
  if (!post_game_) return;
  rematch_button_->setEnabled(true);
  post_game_->setVisible(shown);
  if (shown) post_game_->raise();
}

void OnlineMatch::on_match_ended() {
  if (bound_ && network_->multiplayer_active && return_in_ < 0.0) show_rematch_menu(true);
}

void OnlineMatch::on_start_game() {
  show_rematch_menu(false);
  if (network_->is_host()) {
    Q_EMIT character_select_requested();
    return;
  }
  wait_for_host();
}

void OnlineMatch::on_session_error(const std::string& what) {
  if (!bound_ || return_in_ >= 0.0) return;
  engine::log_warning(LOG, "the match stops: " + what);
  // Nothing more is simulated: the peer is gone or the two matches would part. The session stops on
  // the next frame, so that every other handler of this error still sees the match it is about.
  bound_->network_simulate_ready = false;
  if (message_) {
    message_->setText(QString::fromStdString(what));
    message_->show();
    message_->raise();
  }
  return_in_ = RETURN_DELAY_SECONDS;
  // No rematch with a session that is gone; the flag stays for the lobby, which shows no error then.
  if (post_game_) post_game_->hide();
  Q_EMIT session_ended(QString::fromStdString(what));
}

}  // namespace app
