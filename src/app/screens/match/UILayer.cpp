#include "app/screens/match/UILayer.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/MatchHost.h"
#include "app/hud/HudLayer.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/panel/ActionPanel.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"
#include "sim/replay/ReplayManager.h"

namespace app {

namespace {

constexpr const char* LOG = "UILayer";

// Centred under the HUD's band (the info panels end at 94) and above the fighters' heads: just over
// the bar they stood on the floor line and over the fighters. The frame advantage, the block
// advantage under it.
constexpr int NEUTRAL_Y = 64;
constexpr int LABEL_HEIGHT = 14;
constexpr int ADVANTAGE_Y = 95;

QLabel* make_label(QWidget* parent, const char* name, int y) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, y, Global::RESOLUTION_WIDTH, LABEL_HEIGHT);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

std::int64_t ready_tick_difference(const sim::Fighter* you, const sim::Fighter* opponent) {
  if (!you || !opponent) return 0;
  const engine::Variant& mine = you->ghost_ready_tick.plain();
  const engine::Variant& theirs = opponent->ghost_ready_tick.plain();
  if (!mine.is_int() || !theirs.is_int()) return 0;
  return theirs.as_int() - mine.as_int();
}

}  // namespace

UILayer::UILayer(Global& global, MatchHost& host, Hotkeys* hotkeys, QWidget* parent)
    : QWidget(parent), global_(global), host_(host), hotkeys_(hotkeys) {
  setObjectName("UILayer");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  advantage_label_ = make_label(this, "AdvantageLabel", ADVANTAGE_Y);
  block_advantage_label_ = make_label(this, "BlockAdvantageLabel", ADVANTAGE_Y + LABEL_HEIGHT);
  neutral_label_ = make_label(this, "NeutralLabel", NEUTRAL_Y);
  turn_ready_sound_ = new SoundPlayer(this);
  turn_ready_sound_->setObjectName("TurnReadySound");
  turn_ready_sound_->bus = Bus::Fx;
  if (std::optional<Sound> ready = SoundBank::get("turn_ready")) turn_ready_sound_->stream = *ready;
  turn_ready_sound_->enter_tree();
  build_clock_widgets();
  update_help_text();
  if (hotkeys_) connect(hotkeys_, &Hotkeys::binding_changed, this, [this] { update_help_text(); });
  build_pause_panel();
  build_bars();
  if (HudLayer* hud = host_.hud())
    connect(hud, &HudLayer::info_panels_changed, this, &UILayer::set_info_panels);
}

UILayer::~UILayer() {
  unbind();
  // The widgets beside the layer call back into it; they go with it.
  for (QWidget* widget : bottom_bar_->widgets()) delete widget;
  delete game_ui_;
  delete replay_controls_;
  turn_ready_sound_->exit_tree();
  for (SoundPlayer* sound : outta_time_sounds_) sound->exit_tree();
}

const engine::Dictionary* UILayer::match_data() const { return game_ ? &host_.match_data() : nullptr; }

bool UILayer::in_playback() const { return host_.replays().playback; }

std::int64_t UILayer::you() const { return online() ? network.player_id : 1; }

ActionPanel* UILayer::id_to_action_buttons(std::int64_t player_id) const {
  return host_.action_panel(player_id == 1 ? 1 : 2);
}

// ---- Binding ----

void UILayer::init(sim::Game* game) {
  unbind();
  forfeit_pressed = false;
  match_over_ = false;
  game_ = game;
  if (!game_) return;
  bottom_bar_->bind(game_);
  // Found by name: the chat and the options window are built by other screens, maybe after the layer.
  QWidget* root = window();
  QWidget* chat = root ? root->findChild<QWidget*>("ChatWindow") : nullptr;
  bottom_bar_->set_chat_window(chat, chat ? chat->findChild<QLineEdit*>() : nullptr);
  bottom_bar_->set_playback_controls_toggle(root ? root->findChild<QAbstractButton*>("PlaybackControls")
                                                 : nullptr);
  // The end of every match reaches the layer, a forfeit's included.
  game_ended_connection_ = game_->game_ended.connect([this] { _on_game_ended(); });
  setup_action_buttons();
  // Above the panels, which were just raised.
  for (QWidget* widget : bottom_bar_->widgets()) widget->raise();
  const engine::Dictionary& data = host_.match_data();
  // The clocks take the match's lengths, except that a chess bank carries over an online undo.
  if (watched() && !(keep_clock && data.get("timer_mode", "default") == engine::Variant("chess")))
    clocks_.set_up_from(data);
  clocks_.init(data, keep_clock);
  const bool labels = watched() && clocks_.timer_mode != "none";
  for (QLabel* label : timer_labels_) label->setVisible(labels);
  host_.replays().chess_timer_state.reset();
  lock_in_tick = NO_LOCK_IN_TICK;
  // A rebuilt match opens its turn again, at the same tick.
  opened_tick_ = NO_LOCK_IN_TICK;
}

void UILayer::unbind() {
  if (game_ && game_ended_connection_) game_->game_ended.disconnect(game_ended_connection_);
  game_ended_connection_ = 0;
  game_ = nullptr;
  open_pending_ = false;
  if (bottom_bar_) bottom_bar_->unbind();
}

void UILayer::setup_action_buttons() {
  for (std::int64_t side = 1; side <= 2; ++side) {
    ActionPanel* panel = id_to_action_buttons(side);
    panel->auto_fc = global_.auto_fc;
    // Offline both panels are the player's; online only the own side's.
    panel->user_facing = !watched() || (online() && side == network.player_id);
    panel->online = online();
    panel->init(game_, panel_poses ? panel_poses(side) : nullptr);
    panel->raise();
  }
}

void UILayer::reset_ui() {
  hide_clocks();
  clocks_.stop_both();
  host_.show_pause_panel(false);
  for (std::int64_t side = 1; side <= 2; ++side) id_to_action_buttons(side)->reset();
  forfeit_pressed = false;
  actionable = false;
  open_pending_ = false;
  bottom_bar_->reset_ui();
}

// ---- Turns ----

void UILayer::on_player_actionable() {
  // The network's two turn-start signals come together: one opening a turn.
  if (online() && actionable && !network.undo && !network.auto_resync) return;
  if (!game_) return;
  // A local or spectated match announces a turn once for each side's opening, a frame apart: the
  // second one must not step the clocks again.
  if (actionable && opened_tick_ == game_->current_tick && !network.undo && !network.auto_resync) return;
  open_pending_ = true;
  turn_start_wait_ms_ = 0.0;
  // Offline the match has paused already when it announces the turn.
  if (game_->game_paused) open_turn();
}

void UILayer::open_turn() {
  open_pending_ = false;
  if (global_.auto_clear_particles) clear_particles();
  network.undo = false;
  network.auto_resync = false;
  actionable = true;
  actionable_time = 0.0;
  opened_tick_ = game_->current_tick;
  if (watched()) {
    // The online layer holds the opening back until both peers agree on the tick
    // (can_open_action_buttons) and re-sends its turn start while it waits.
    if (!network.can_open_action_buttons) {
      open_pending_ = true;
      turn_start_wait_ms_ = 0.0;
      return;
    }
    engine::log_info(LOG, "starting turn timer");
    clocks_.step_turn(host_.match_data());
    for (QProgressBar* bar : timer_bars_) bar->show();
  }
  for (std::int64_t side = 1; side <= 2 && !network.panels_closed; ++side) {
    ActionPanel* panel = id_to_action_buttons(side);
    panel->activate();
    // An undo online rebuilds both machines' matches; until the session carries it, it is not offered,
    // or this match would part from the peer's.
    if (online()) panel->undo_button()->setEnabled(false);
  }
  game_->is_in_replay = false;
  advantage_label_->clear();
}

void UILayer::physics_frame() {
  if (!game_) return;
  // A turn announced before the pause opens on the first frame that finds the match paused.
  if (open_pending_ && game_->game_paused && (!watched() || network.can_open_action_buttons)) open_turn();
  // A player (never a spectator) still waiting for the peer's turn start sends its own again.
  if (open_pending_ && game_->game_paused && online() && !spectating() && !network.can_open_action_buttons) {
    turn_start_wait_ms_ += 1000.0 / 60.0;
    if (turn_start_wait_ms_ > TURN_START_RESEND_MS) {
      turn_start_wait_ms_ = 0.0;
      engine::log_info(LOG, "button-open watchdog: stuck waiting >3s, resending end_turn_simulation");
      if (network.resend_turn_start) network.resend_turn_start(game_->current_tick);
    }
  }
  // Offline a turn closes when the match runs on; online the network says so (_on_turn_ready).
  if (!watched() && actionable && !game_->is_waiting_on_player()) actionable = false;
  for (std::int64_t side = 1; side <= 2; ++side) id_to_action_buttons(side)->frame();
}

void UILayer::end_turn_for(std::int64_t player_id) {
  ++turn_ready_sounds_;
  turn_ready_sound_->play();
  if (!watched()) return;
  if (online() && player_id == network.player_id) sync_timer(player_id);
  timer_bar(player_id)->hide();
  clocks_.clock(player_id).paused = true;
}

void UILayer::_on_player_turn_ready(std::int64_t player_id) {
  if (!game_) return;
  lock_in_tick = game_->current_tick;
  if (!(player_id == network.player_id && !spectating())) {
    ++turn_ready_sounds_;
    turn_ready_sound_->play();
  }
  timer_bar(player_id)->hide();
  clocks_.clock(player_id).paused = true;
}

void UILayer::_on_turn_ready() {
  for (QProgressBar* bar : timer_bars_) bar->hide();
  actionable = false;
  if (global_.auto_clear_particles) clear_particles();
}

// ---- Per frame ----

void UILayer::frame(double delta) {
  bars_frame();
  clock_frame(delta);
  if (pause_panel_ && pause_panel_->isVisible()) {
    refresh_pause_buttons();
    // Its lines change from the save, the style menu and the forfeit's answer.
    fit_pause_panel();
  }
  if (!game_) return;
  update_advantage_labels();
  update_neutral_label();
}

void UILayer::apply_label(QLabel* label, const LabelText& text) {
  if (label->text() != text.text) label->setText(text.text);
  QString style;
  if (!text.color.isEmpty()) {
    const QColor color(QStringLiteral("#") + text.color);
    style = QStringLiteral("color: rgba(%1, %2, %3, %4);")
                .arg(color.red())
                .arg(color.green())
                .arg(color.blue())
                .arg(static_cast<int>(text.opacity * 255.0 + 0.5));
  }
  if (label->styleSheet() != style) label->setStyleSheet(style);
}

UILayer::LabelText UILayer::frame_advantage_text(std::int64_t advantage) {
  if (advantage == 0) return {};
  if (advantage > 0) return {QStringLiteral("frame advantage: +%1").arg(advantage), QStringLiteral("1d8df5")};
  return {QStringLiteral("frame advantage: %1").arg(advantage), QStringLiteral("ff333d")};
}

UILayer::LabelText UILayer::block_advantage_text(std::int64_t advantage) {
  if (advantage == 0) return {};
  if (advantage > 0) return {QStringLiteral("block advantage: +%1").arg(advantage), QStringLiteral("94e4ff")};
  return {QStringLiteral("block advantage: %1").arg(advantage), QStringLiteral("ff7a81")};
}

UILayer::LabelText UILayer::neutral_text(const sim::Fighter& p1, const sim::Fighter& p2) {
  const bool combo = p1.combo_count > 0 || p2.combo_count > 0;
  const bool trade = p1.combo_count > 0 && p2.combo_count > 0;
  const bool initiative =
      !combo && p1.state_interruptable && p2.state_interruptable && !p1.busy_interrupt && !p2.busy_interrupt;
  if (trade) return {QStringLiteral("TRADE"), QStringLiteral("c735d4")};
  if (combo && p1.combo_count > 0) return {QStringLiteral("<-COMBO"), QStringLiteral("1d8df5")};
  if (combo) return {QStringLiteral(" COMBO->"), QStringLiteral("ff333d")};
  if (initiative) return {QStringLiteral("NEUTRAL"), QStringLiteral("5a5a5a")};
  return {QStringLiteral("BUSY"), QStringLiteral("5a5a5a"), 0.5};
}

void UILayer::update_advantage_labels() {
  if (!game_->game_paused) {
    apply_label(advantage_label_, {});
    apply_label(block_advantage_label_, {});
    return;
  }
  const std::int64_t side = you();
  const std::int64_t other = side % 2 + 1;
  const sim::GhostPreview* ghost = host_.ghost();
  const sim::Game* ghost_game = ghost ? &ghost->game() : nullptr;
  std::int64_t block = 0;
  if (const sim::Fighter* fighter = game_->get_player(side)) block = fighter->last_block_advantage;
  if (ghost_game) {
    const sim::Fighter* ghost_fighter = ghost_game->get_player(side);
    if (ghost_fighter && ghost_fighter->has_block_advantage) block = ghost_fighter->last_block_advantage;
  }
  apply_label(block_advantage_label_, block_advantage_text(block));
  // Without a ghost the label keeps what the last one showed.
  if (ghost_game)
    apply_label(advantage_label_, frame_advantage_text(ready_tick_difference(ghost_game->get_player(side),
                                                                             ghost_game->get_player(other))));
}

void UILayer::update_neutral_label() {
  const sim::Fighter* p1 = game_->p1();
  const sim::Fighter* p2 = game_->p2();
  if (in_playback() || !p1 || !p2) {
    apply_label(neutral_label_, {});
    return;
  }
  apply_label(neutral_label_, neutral_text(*p1, *p2));
}

}  // namespace app
