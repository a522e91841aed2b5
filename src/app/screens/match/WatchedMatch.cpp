#include "app/screens/match/WatchedMatch.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/core/Global.h"
#include "app/core/MatchHost.h"
#include "app/screens/match/MatchNoticeLabel.h"
#include "app/screens/match/UILayer.h"
#include "engine/Log.h"
#include "net/Network.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace app {

namespace {

constexpr const char* LOG = "WatchedMatch";
constexpr int FRAME_MS = 16;
// The session's decline text, for watched frames that could not drive the match.
constexpr const char* COULD_NOT_SPECTATE = "Could not spectate that match.";

}  // namespace

WatchedMatch::WatchedMatch(Global& global, MatchHost& scene, net::Network& network, QObject* parent)
    : QObject(parent), global_(global), scene_(scene), network_(network) {
  setObjectName("WatchedMatch");
  if (QWidget* layer = scene_.ui_layer()) {
    message_ = make_match_notice_label(layer->parentWidget(), "SpectateEndedLabel");
  }
  // The watched match is built here only with characters this installation has; the session refuses
  // the others at the acceptance, in its own words.
  if (!network_.has_character)
    network_.has_character = [&global](const std::string& name) {
      return name.starts_with("res://") || global.has_character(name);
    };
  if (!network_.character_display_name)
    network_.character_display_name = [](const std::string& name) {
      return Global::character_display_name(name);
    };

  // The session may outlive this object and this object the session: each side checks the other.
  const QPointer<WatchedMatch> self(this);
  network_.received_spectator_match_data.connect([self](const engine::Dictionary& data) {
    if (self) self->start(data);
  });
  network_.spectator_frames_changed.connect([self] {
    if (self) self->take_frames();
  });
  network_.player_turn_ready.connect([self](std::int64_t side) {
    if (self && self->watching_ && self->bound_ && !self->over_)
      self->scene_.ui_layer()->_on_player_turn_ready(side);
  });
  network_.sync_timer_request.connect([self](std::int64_t side, const engine::Variant& time) {
    if (!self || !self->watching_ || !self->bound_ || self->over_) return;
    if (time.is_int() || time.is_real())
      self->scene_.ui_layer()->_on_sync_timer_request(
          side, time.is_int() ? static_cast<double>(time.as_int()) : time.as_real());
  });
  network_.spectator_forfeit.connect([self](std::int64_t side) {
    if (self && self->watching_) self->pending_forfeit_ = side;
  });
  network_.room_closed.connect([self](const std::string&, const std::string& host) {
    if (self)
      self->on_watch_ended(host.empty() ? QString()
                                        : "The room was closed by " + QString::fromStdString(host) + ".");
  });
  network_.match_live_changed.connect([self](bool live) {
    if (self && !live) self->on_watch_ended("That match has already ended.");
  });
  network_.game_error.connect([self](const std::string& what) {
    if (self) self->on_watch_ended(QString::fromStdString(what));
  });
}

// Nothing of the session here: it may be gone already (the window's online match holds it).
WatchedMatch::~WatchedMatch() = default;

void WatchedMatch::set_timer_enabled(bool on) {
  if (on && !timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { frame(FRAME_MS / 1000.0); });
    timer_->start(FRAME_MS);
  } else if (!on && timer_) {
    delete timer_.data();
  }
}

void WatchedMatch::start(const engine::Dictionary& data) {
  if (watching_) return;
  sim::ReplayManager& replays = scene_.replays();
  replays.playback = false;
  replays.resimulating = false;
  replays.resim_tick.reset();
  replays.play_full = false;
  replays.replaying_ingame = false;
  const auto refuse = [this](const std::string& why) {
    engine::log_warning(LOG, "the watched match is not shown: " + why);
    leave_session();
    network_.spectator_error.emit(why);
  };
  if (engine::Expected<void> kept = replays.replace_frames(network_.relay_spectator_frames); !kept) {
    engine::log_warning(LOG, "the watched frames were refused: " + kept.error());
    refuse(COULD_NOT_SPECTATE);
    return;
  }
  // What the match interface needs before the match binds: nobody's side here, the clocks shown.
  UILayer::Network& ui = scene_.ui_layer()->network;
  ui = UILayer::Network{};
  ui.spectating = true;
  ui.panels_closed = true;
  engine::Dictionary record = data.duplicate(true);
  // The frames are in the scene's record; the match plays them back and then follows them.
  record.set("replay", true);
  record.set("spectating", true);
  // Without the players' names the scene would name side 1 after this player, who is not in the match.
  if (!record.has("user_data")) {
    const sim::CharacterRegistry& registry = global_.characters().registry();
    const engine::Variant chars = record.get("selected_characters");
    const auto shown = [&](std::int64_t side) {
      const engine::Variant entry =
          chars.is_dictionary() ? chars.as_dictionary().get(engine::Variant(side)) : engine::Variant();
      const engine::Variant name =
          entry.is_dictionary() ? entry.as_dictionary().get("name") : engine::Variant();
      return registry.shown_name(name.is_string() ? name.as_string() : std::string());
    };
    record.set("user_data", engine::Dictionary{{"p1", shown(1)}, {"p2", shown(2)}});
  }
  bool built = false;
  const QMetaObject::Connection started =
      connect(&scene_, &MatchHost::game_started, this, [&built] { built = true; });
  scene_._on_match_ready(record);
  disconnect(started);
  if (!built) {
    ui = UILayer::Network{};
    refuse(scene_.error_label() ? scene_.error_label()->text().toStdString() : COULD_NOT_SPECTATE);
    return;
  }
  watching_ = true;
  over_ = false;
  playing_out_ = false;
  pending_forfeit_ = 0;
  end_text_.clear();
  bound_ = nullptr;
  if (message_) message_->hide();
  engine::log_info(LOG, "watching the room's match");
}

void WatchedMatch::bind(sim::Game* game) {
  bound_ = game;
  if (!game) return;
  if (network_.relay_spectating) network_.game = game;
  const QPointer<WatchedMatch> self(this);
  game->game_ended.connect([self, game] {
    if (self && self->bound_ == game) self->on_match_over();
  });
  // A rebuilt match (a playback asked for by hotkey, the replay after the end) is bound afresh, even
  // where this one was.
  game->playback_requested.connect([self, game] {
    if (self && self->bound_ == game) self->bound_ = nullptr;
  });
}

void WatchedMatch::take_frames() {
  if (!watching_ || over_) return;
  if (engine::Expected<void> kept = scene_.replays().replace_frames(network_.relay_spectator_frames); !kept)
    engine::log_warning(LOG, "a watched update was refused: " + kept.error());
}

bool WatchedMatch::frames_finished() const {
  const engine::Variant* finished = network_.relay_spectator_frames.find("finished");
  return finished && finished->is_bool() && finished->as_bool();
}

bool WatchedMatch::caught_up() const {
  const sim::ReplayManager& replays = scene_.replays();
  if (!bound_ || replays.playback || !bound_->is_waiting_on_player()) return false;
  for (int side : {1, 2})
    if (sim::highest_tick(replays.frames(), side).value_or(-1) > bound_->current_tick) return false;
  return true;
}

void WatchedMatch::frame(double delta_seconds) {
  if (!watching_) return;
  if (!over_ && scene_.game() != bound_) bind(scene_.game());
  // The players' forfeit came as it happened there; here it waits until the match has played every
  // frame before it, or a spectator behind the players would see the match end early.
  if (pending_forfeit_ != 0 && !over_ && caught_up()) {
    bound_->forfeit(pending_forfeit_);
    pending_forfeit_ = 0;
  }
  if (playing_out_ && !over_ && !frames_finished() && caught_up()) {
    over_ = true;
    show_end();
  }
  if (return_in_ < 0.0) return;
  return_in_ -= delta_seconds;
  if (return_in_ >= 0.0) return;
  watching_ = false;
  global_.return_to_multiplayer = true;
  global_.return_to_multiplayer_direct = false;
  global_.reload();
}

void WatchedMatch::leave_session() {
  network_.end_spectate();
  Q_EMIT watch_left();
}

void WatchedMatch::on_watch_ended(const QString& text) {
  if (!watching_ || over_ || playing_out_) return;
  leave_session();
  engine::log_info(LOG, "the watch ended: " + text.toStdString());
  // The match (built, or about to be) plays on through every frame that is here: with the match's end
  // among them to that end, else until it has caught up, where it stops with the reason.
  playing_out_ = true;
  if (!frames_finished()) end_text_ = text;
}

void WatchedMatch::on_match_over() {
  if (!watching_ || over_) return;
  over_ = true;
  leave_session();
  engine::log_info(LOG, "the watched match is over");
  show_end();
}

void WatchedMatch::show_end() {
  if (message_ && !end_text_.isEmpty()) {
    message_->setText(end_text_);
    message_->show();
    message_->raise();
  }
  return_in_ = RETURN_DELAY_SECONDS;
}

}  // namespace app
