#include "app/screens/match/OnlineMatch.h"

#include <cmath>
#include <filesystem>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/chat/ChatWindow.h"
#include "app/core/Global.h"
#include "app/core/MatchHost.h"
#include "app/core/ReplayFileWriter.h"
#include "app/hud/PauseStyleMenu.h"
#include "app/hud/ResimRequestScreen.h"
#include "app/screens/match/MatchNoticeLabel.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/panel/ActionPanel.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/MsgPack.h"
#include "engine/Utils.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/ReplayMods.h"
#include "sim/style/StyleFiles.h"
#include "store/lobby/LobbyMatchSettings.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

constexpr const char* LOG = "OnlineMatch";
constexpr int FRAME_MS = 16;
constexpr int CHAT_WIDTH = 240;
constexpr int CHAT_Y = 110;
constexpr int CHAT_HEIGHT = 80;

}  // namespace

OnlineMatch::OnlineMatch(Global& global, MatchHost& scene, QObject* parent,
                         std::shared_ptr<net::Network> network)
    : QObject(parent),
      global_(global),
      scene_(scene),
      network_(network ? std::move(network) : std::make_shared<net::Network>()) {
  setObjectName("OnlineMatch");
  if (QWidget* layer = scene_.ui_layer()) {
    message_ = make_match_notice_label(layer->parentWidget(), "OpponentDisconnectedLabel");
    chat_ = new ChatWindow(*network_, layer->parentWidget());
    chat_->input()->hotkeys = scene_.hotkeys();
    // Between the two sides' HUD columns, under their info panels and above the bar: the top right
    // holds side 2's meters, portrait and combo labels.
    chat_->setGeometry((Global::RESOLUTION_WIDTH - CHAT_WIDTH) / 2, CHAT_Y, CHAT_WIDTH, CHAT_HEIGHT);
    // Closed at a match's start, where it would cover the stage the fighters meet on: it opens with
    // the match's first line, or when the player asks (the bar's chat button, the chat key).
    chat_->opens_on_new_line = true;
    // Emotes of spectators and replays go to the match on this screen.
    chat_->running_match = [this] { return scene_.game(); };
    post_game_ = new QWidget(layer->parentWidget());
    post_game_->setObjectName("PostGameButtons");
    // Under the turn clocks' row, which stays up after an online end: on it the bars covered them.
    post_game_->setGeometry(Global::RESOLUTION_WIDTH / 2 - 60, 214, 120, 32);
    auto* box = new QHBoxLayout(post_game_);
    box->setContentsMargins(0, 0, 0, 0);
    rematch_button_ = new QPushButton("rematch", post_game_);
    rematch_button_->setObjectName("RematchButton");
    box->addWidget(rematch_button_);
    post_game_->hide();
    resync_button_ = new QPushButton("resync", layer->parentWidget());
    resync_button_->setObjectName("SoftlockResetButton");
    resync_button_->setGeometry(Global::RESOLUTION_WIDTH / 2 - 40, 40, 80, 24);
    resync_button_->hide();
    connect(resync_button_, &QPushButton::clicked, this, &OnlineMatch::request_resync);
    connect(rematch_button_, &QPushButton::clicked, this, [this] {
      rematch_button_->setEnabled(false);
      network_->request_rematch();
    });
    connect(scene_.ui_layer(), &UILayer::match_ended, this, &OnlineMatch::on_match_ended);
  }

  // The session may outlive this object (tests hold it): handlers check that it is still there.
  const QPointer<OnlineMatch> self(this);
  // The pause panel's style menu saves through the permission rules here, offline too.
  if (PauseStyleMenu* menu = scene_.ui_layer() ? scene_.ui_layer()->style_menu() : nullptr)
    menu->save_player_style = [self](std::int64_t side) {
      return self ? self->save_player_style(side) : QString();
    };
  net::Network& net = *network_;
  // The scene's record outlives each rebuilt match: resync and the autosave work on it.
  replays_ = &scene_.replays();
  net.replay_manager = replays_;
  net.write_autosave = [this](sim::EncodedReplay replay) {
    scene_.replay_writer().write_autosave(std::move(replay));
  };
  net.match_locked_in.connect([self](const engine::Dictionary& data) {
    if (self) self->on_locked_in(data);
  });
  net.start_activated.connect([self] {
    if (self && self->select_) self->select_->_on_start_activated();
  });
  net.start_pressed.connect([self] {
    if (self && self->select_) self->select_->_on_network_start_pressed();
  });
  net.match_refused.connect([self](const std::string& why) {
    if (!self) return;
    engine::log_warning(LOG, "the match does not start: " + why);
    if (self->select_) self->select_->show_refusal(QString::fromStdString(why));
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
  // Declined (or lapsed): the button may be used again once it shows again.
  net.resim_denied.connect([self] {
    if (!self || !self->resync_button_) return;
    self->resync_button_->setEnabled(true);
    self->resync_button_->hide();
  });
  net.style_save_response_received.connect(
      [self](std::int64_t target, std::int64_t, const std::string& requester, bool allowed) {
        if (self) self->on_style_save_response(target, requester, allowed);
      });
  net.start_game.connect([self] {
    if (self) self->on_start_game();
  });
  net.character_selected.connect(
      [self](std::int64_t side, const engine::Variant& character, const engine::Variant& style) {
        if (self && self->select_) self->select_->_on_network_character_selected(side, character, style);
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
  if (network_->replay_manager == replays_) {
    network_->replay_manager = nullptr;
    network_->write_autosave = nullptr;
  }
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
  // The mods that change this match: the guest starts it only when it runs the same packages.
  data.set(std::string(sim::MATCH_MODS_KEY), network_->match_mods.duplicate(true));
  // The session runs the call here too, so both machines start from the same record.
  network_->rpc_("send_match_data", {data});
}

void OnlineMatch::wait_for_host() {
  hosting_ = false;
  waiting_for_host_ = true;
  network_->character_select_open = true;
}

void OnlineMatch::on_locked_in(const engine::Dictionary& data) {
  // Through the character select: both machines load what the match needs, and the host's start
  // press starts both. Without one open (a match set up directly), it starts at once.
  if (!select_ || !select_->isVisible() || select_->singleplayer()) {
    start_match(data);
    return;
  }
  network_->character_select_open = false;
  const bool ready = network_->ready_locked_in_match(data).empty();
  // A refusal may have stopped the session or closed the screen already.
  if (select_ && select_->isVisible()) select_->_on_network_match_locked_in(data, ready);
}

void OnlineMatch::start_match(engine::Dictionary data) {
  waiting_for_host_ = false;
  network_->character_select_open = false;
  // A match set up without the select: a screen still open gives way to it.
  if (select_ && select_->isVisible() && !select_->singleplayer()) {
    select_->hide();
    global_.css_open = false;
  }
  // What the match interface needs before the match binds: its panels and clocks follow the sides.
  UILayer::Network& ui = scene_.ui_layer()->network;
  ui.multiplayer_active = true;
  ui.spectating = false;
  ui.player_id = network_->player_id;
  ui.can_open_action_buttons = true;
  scene_.ui_layer()->quit_on_rematch = false;
  std::weak_ptr<net::Network> weak = network_;
  ui.sync_timer = [weak](std::int64_t side, double time) {
    if (auto net = weak.lock()) net->sync_timer(side, time);
  };
  ui.forfeit = [this] {
    if (forfeit_hook) forfeit_hook();
  };
  ui.resend_turn_start = [weak](std::int64_t tick) {
    if (auto net = weak.lock()) net->rpc_("end_turn_simulation", {tick, net->player_id});
  };
  reported_ = false;
  // A new match: its replay is saved once more at its end, and style owners may be asked again.
  network_->replay_saved = false;
  style_asked_.clear();
  style_pending_.clear();
  if (PauseStyleMenu* menu = scene_.ui_layer()->style_menu())
    for (std::int64_t side : {1, 2}) menu->set_save_enabled(side, true);
  if (chat_) chat_->clear_style_request();
  show_rematch_menu(false);
  engine::log_info(LOG, "match starting as side " + std::to_string(network_->player_id));
  // The next frame binds the new match, even one built where the last one was; until then the session
  // holds no match (the last one is going).
  leaving_ = scene_.game();
  leaving_alive_ = leaving_ == bound_ ? bound_alive_ : watch(leaving_);
  bound_ = nullptr;
  network_->game = nullptr;
  scene_._on_match_ready(data);
}

std::weak_ptr<bool> OnlineMatch::watch(sim::Game* game) {
  if (!game) return {};
  // The token lives as long as the match holds this connection: while the match lives.
  auto token = std::make_shared<bool>(true);
  game->game_ended.connect([token] {});
  return token;
}

bool OnlineMatch::needs_bind() const {
  if (!ui_online()) return false;
  sim::Game* game = scene_.game();
  if (!game) return bound_ != nullptr;
  if (game == bound_ && !bound_alive_.expired()) return false;
  // The match that is going (its rebuild or the next match was asked for) is not bound again while it
  // lives; the one the scene builds next is, even where the old one was in memory.
  return !(game == leaving_ && !leaving_alive_.expired());
}

void OnlineMatch::bind(sim::Game* game) {
  leaving_ = nullptr;
  leaving_alive_.reset();
  bound_ = game;
  bound_alive_ = watch(game);
  reported_ = false;
  unable_time_ = 0.0;
  network_->game = game;
  if (game) network_->player_objects = {{1, game->get_player(1)}, {2, game->get_player(2)}};
  if (game) {
    const QPointer<OnlineMatch> self(this);
    game->game_ended.connect([self, game] {
      if (self && self->bound_ == game) self->on_game_ended(*game);
    });
    // The scene rebuilds the match (a resync, the replay at the end), maybe where this one was: the
    // rebuilt one is bound afresh, and the session holds no match that is about to go.
    game->playback_requested.connect([self, game] {
      if (!self || self->bound_ != game) return;
      self->bound_ = nullptr;
      self->leaving_ = game;
      self->leaving_alive_ = self->bound_alive_;
      if (self->network_->game == game) self->network_->game = nullptr;
    });
  }
  rebuilding_ = game && network_->undo;
  if (!rebuilding_) return;
  // The rebuilt match's next turn opens even though the layer still holds the stalled one open.
  UILayer::Network& ui = scene_.ui_layer()->network;
  ui.undo = true;
  ui.auto_resync = network_->auto_;
  resync_turn_pending_ = true;
}

void OnlineMatch::frame(double delta_seconds) {
  const auto ms = static_cast<std::int64_t>(std::lround(delta_seconds * 1000.0));
  // The host's start press that arrived last frame starts the guest's match now.
  if (select_) select_->run_buffered_go();
  // A match the scene built since the last frame is the session's before any call reaches it.
  if (return_in_ < 0.0 && needs_bind()) bind(scene_.game());
  network_->update(ms);
  // A guest who leaves a finished match goes without an error: the host sees the peer gone.
  if (network_->rematch_menu && !scene_.ui_layer()->quit_on_rematch && network_->players.size() < 2)
    quit_on_rematch();
  if (return_in_ >= 0.0) {
    if (network_->multiplayer_active) network_->stop_multiplayer();
    return_in_ -= delta_seconds;
    if (return_in_ < 0.0) {
      return_in_ = -1.0;
      global_.reload();
    }
    return;
  }
  // A resync's rebuild keeps the running chess clocks.
  scene_.ui_layer()->keep_clock = network_->undo;
  if (needs_bind()) bind(scene_.game());
  update_resync(delta_seconds);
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
  if (bound_->replay_manager && bound_->replay_manager->resimulating) return;
  network_->send_chat(std::string(net::RESYNC_ASK_LINE));
  network_->request_softlock_fix();
  if (resync_button_) resync_button_->setEnabled(false);
}

void OnlineMatch::update_resync(double delta_seconds) {
  sim::Game* game = bound_;
  const bool resimulating = game && game->replay_manager && game->replay_manager->resimulating;
  if (rebuilding_ && game && !resimulating) {
    rebuilding_ = false;
    network_->undo_finished();
  }
  UILayer& layer = *scene_.ui_layer();
  if (resync_turn_pending_ && !layer.network.undo && !layer.network.auto_resync) {
    // The layer opened the rebuilt match's turn.
    resync_turn_pending_ = false;
    network_->undo = false;
    network_->auto_ = false;
  }
  if (network_->undo && network_->rematch_menu) show_rematch_menu(false);
  if (!resync_button_) return;
  const bool live = game && network_->multiplayer_active && !layer.network.spectating;
  const ActionPanel* own = live ? scene_.action_panel(network_->player_id) : nullptr;
  const bool unable = own && (own->isHidden() || !own->select_button()->isEnabled());
  unable_time_ = unable ? unable_time_ + delta_seconds : 0.0;
  const bool playback = game && game->replay_manager && game->replay_manager->playback;
  const bool shown = own && unable_time_ > RESYNC_BUTTON_SECONDS && !game->game_finished && !playback;
  if (!shown) resync_button_->setEnabled(true);
  if (resync_button_->isHidden() == shown) {
    resync_button_->setVisible(shown);
    if (shown) resync_button_->raise();
  }
}

void OnlineMatch::quit_on_rematch() {
  scene_.ui_layer()->quit_on_rematch = true;
  if (rematch_button_) rematch_button_->hide();
}

void OnlineMatch::show_rematch_menu(bool shown) {
  network_->rematch_menu = shown;
  scene_.ui_layer()->network.rematch_menu = shown;
  if (!post_game_) return;
  rematch_button_->setEnabled(true);
  // No rematch once the opponent has left, nor for one who only watched.
  const UILayer& layer = *scene_.ui_layer();
  rematch_button_->setVisible(!layer.quit_on_rematch && !layer.spectating());
  post_game_->setVisible(shown);
  if (shown) post_game_->raise();
}

void OnlineMatch::on_game_ended(const sim::Game& game) {
  // Once a match, as the live match ends on this machine (its replays and rebuilds save nothing).
  const sim::ReplayManager* replays = game.replay_manager;
  if (!network_->multiplayer_active || scene_.ui_layer()->network.spectating || !replays ||
      replays->playback || replays->resimulating)
    return;
  const engine::Dictionary& data = scene_.match_data();
  const engine::Variant users = data.get("user_data");
  const auto name = [&](std::int64_t side) {
    const engine::Variant n =
        users.is_dictionary() ? users.as_dictionary().get(side == 1 ? "p1" : "p2") : engine::Variant();
    return n.is_string() ? n.as_string() : network_->pid_to_username(side);
  };
  network_->autosave_match_replay(data, name(1), name(2));
}

bool OnlineMatch::playing_online() const {
  return network_->multiplayer_active && ui_online() && !scene_.ui_layer()->network.spectating;
}

sim::Game* OnlineMatch::live_game() const { return playing_online() ? bound_ : scene_.game(); }

const engine::Variant* OnlineMatch::applied_style(std::int64_t side) const {
  const sim::Game* game = live_game();
  const sim::Fighter* fighter = game ? game->get_player(side) : nullptr;
  if (!fighter || fighter->applied_style.is_nil()) return nullptr;
  return &fighter->applied_style;
}

QString OnlineMatch::save_player_style(std::int64_t side) {
  if (!live_game() || (side != 1 && side != 2)) return {};
  const engine::Variant* style = applied_style(side);
  if (!style) return QStringLiteral("p%1 has no style to save").arg(side);
  const engine::Dictionary& data = scene_.match_data();
  const auto set = [&data](const char* key) {
    const engine::Variant* v = data.find(key);
    return v && !v->is_nil() && !(v->is_bool() && !v->as_bool());
  };
  // A replay's, a spectated match's or a challenge's fighters are never the player's own.
  const bool online = playing_online();
  const bool own = !set("replay") && !set("replay_challenge") && !scene_.ui_layer()->network.spectating &&
                   (!online || side == network_->player_id);
  const engine::Variant allow =
      style->is_dictionary() ? style->as_dictionary().get("allow_others_save", true) : engine::Variant(true);
  if (own || !allow.is_bool() || allow.as_bool()) return save_style_file(side, *style);
  if (!online) return QStringLiteral("p%1's style is not shareable").arg(side);
  // The owner decides, once a match.
  if (style_asked_.contains(side)) return {};
  style_asked_.insert(side);
  style_pending_.insert(side);
  const engine::Variant name = style->as_dictionary().get("style_name", "");
  network_->request_style_save(side, network_->player_name,
                               name.is_string() ? name.as_string() : std::string());
  if (PauseStyleMenu* menu = scene_.ui_layer()->style_menu()) menu->set_save_enabled(side, false);
  return QStringLiteral("asked p%1 for permission...").arg(side);
}

void OnlineMatch::on_style_save_response(std::int64_t target, const std::string& requester_name,
                                         bool allowed) {
  // Only this player's own request, once.
  if (requester_name != network_->player_name || !style_pending_.erase(target) || !allowed || !live_game())
    return;
  const engine::Variant* style = applied_style(target);
  const QString text =
      style ? save_style_file(target, *style) : QStringLiteral("p%1's style is gone").arg(target);
  if (QLabel* label = scene_.save_replay_label()) label->setText(text);
}

QString OnlineMatch::save_style_file(std::int64_t side, const engine::Variant& style) {
  // The applied style passed the check when the match began; checking it again costs nothing and keeps
  // whatever a file may hold to what a style file can be.
  sim::StyleResult record = sim::sanitize_style(style.duplicate(true));
  if (!record) {
    engine::log_warning(LOG, "the style was not saved: " + record.error());
    return QStringLiteral("could not save p%1 style").arg(side);
  }
  // The name typed in the pause panel's style menu, else the style's own, else the player's.
  const PauseStyleMenu* menu = scene_.ui_layer()->style_menu();
  std::string name = menu ? menu->requested_name() : std::string();
  if (name.empty()) name = record->style_name;
  if (name.empty()) {
    const engine::Variant users = scene_.match_data().get("user_data");
    const engine::Variant user =
        users.is_dictionary() ? users.as_dictionary().get(side == 1 ? "p1" : "p2") : engine::Variant();
    name = user.is_string() && !user.as_string().empty() ? user.as_string() : "untitled";
  }
  // The file's own naming rule, so that the free name found here is the file written.
  name = sim::style_file_stem(name);
  const std::filesystem::path dir = scene_.replays().folders().root.parent_path() / sim::STYLE_FOLDER;
  // Room for the number at a long name's end (cut at a character boundary), or the stem rule would cut
  // the number off again and the search would never end.
  std::string base = name;
  if (base.size() > sim::MAX_STYLE_NAME_BYTES - 10) {
    std::size_t end = sim::MAX_STYLE_NAME_BYTES - 10;
    while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
    base.resize(end);
  }
  std::string unique = name;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(sim::style_file_path(dir, unique), ec); ++n)
    unique = sim::style_file_stem(base + std::to_string(n));
  record->style_name = unique;
  const engine::Expected<std::filesystem::path> written = sim::save_style(*record, dir);
  if (!written) {
    engine::log_warning(LOG, "the style was not saved: " + written.error());
    return QStringLiteral("could not save p%1 style").arg(side);
  }
  return QStringLiteral("saved p%1 style as %2").arg(side).arg(QString::fromStdString(written->filename().string()));
}

void OnlineMatch::on_match_ended() {
  if (bound_ && network_->multiplayer_active && return_in_ < 0.0) show_rematch_menu(true);
}

void OnlineMatch::on_start_game() {
  show_rematch_menu(false);
  if (network_->is_host()) {
    hosting_ = true;
    network_->character_select_open = true;
  } else {
    wait_for_host();
  }
  if (select_) {
    std::weak_ptr<net::Network> weak = network_;
    CharacterSelect::Online online;
    online.player_id = network_->player_id;
    online.host = hosting_;
    online.select_character = [weak](const engine::Variant& character, const engine::Variant& style) {
      if (auto net = weak.lock()) net->select_character(character, style);
    };
    const QPointer<OnlineMatch> self(this);
    online.send_match_data = [self](const engine::Dictionary& data) {
      if (self) self->start_as_host(data);
    };
    online.press_start = [weak] {
      if (auto net = weak.lock()) net->press_start();
    };
    online.start_match = [self](const engine::Dictionary& data) {
      if (self) self->start_match(data);
    };
    online.quit = [weak] {
      if (auto net = weak.lock()) net->stop_multiplayer();
    };
    if (store::SteamLobby* lobby = network_->steam ? network_->steam_lobby : nullptr; lobby && lobby->LOBBY_ID != 0) {
      engine::Dictionary settings = store::check_lobby_match_settings(lobby->MATCH_SETTINGS).settings;
      settings.erase("charloader_enabled");
      online.lobby_settings = std::move(settings);
      online.lobby_settings_locked = lobby->is_lobby_settings_locked();
    }
    select_->init_online(std::move(online));
  }
  // Once more as the select opens, so the peer has it even when none was chosen ("").
  network_->send_name_color();
  Q_EMIT character_select_requested();
}

void OnlineMatch::on_session_error(const std::string& what) {
  if (!bound_ || return_in_ >= 0.0) return;
  engine::log_warning(LOG, "the match stops: " + what);
  if (network_->rematch_menu) quit_on_rematch();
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
