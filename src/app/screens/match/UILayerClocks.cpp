// The turn clocks' widgets and duties: the step at each turn, time-outs, the synced time, and once a
// frame the playback freeze, the catch-up, the snapshot, the labels, the bars and the low-time sound.
// The rules themselves are TurnClocks.

#include <cmath>
#include <numbers>

#include <QLabel>
#include <QProgressBar>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Global.h"
#include "app/core/MatchHost.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "engine/Log.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace app {

namespace {

// Keeps two parallel sets of widgets, index 0 for side 1 and index 1 for side 2, in step with the
// two clocks in clocks_. build_clock_widgets must run first, because the other methods use the
// stored pointers without a null check. Time flows one way: clock_frame advances the clocks, hands
// each expiry to _on_turn_timer_timeout, then copies the remaining time to the widgets. A synced
// time enters separately and writes its label at once.
constexpr const char* LOG = "UILayer";
// QProgressBar holds whole numbers, so the bar's fraction is scaled: 0.25 becomes step 250.
constexpr int BAR_STEPS = 1000;
// Just above the panels, each over its own side.
constexpr int CLOCK_Y = 196;

}  // namespace

void UILayer::build_clock_widgets() {
  const int half = Global::RESOLUTION_WIDTH / 2;
  for (std::size_t i = 0; i < 2; ++i) {
    const bool left = i == 0;
    auto* bar = new QProgressBar(this);
    bar->setObjectName(left ? "P1TurnTimerBar" : "P2TurnTimerBar");
    bar->setRange(0, BAR_STEPS);
    bar->setValue(BAR_STEPS);
    bar->setTextVisible(false);
    // The right bar fills from its right end, so the two bars shrink towards opposite outer edges.
    bar->setInvertedAppearance(!left);
    bar->setGeometry(left ? 4 : half + 4, CLOCK_Y + 10, half - 8, 4);
    bar->hide();
    timer_bars_[i] = bar;
    auto* label = new QLabel(this);
    label->setObjectName(left ? "P1TurnTimerLabel" : "P2TurnTimerLabel");
    label->setAlignment(left ? Qt::AlignLeft : Qt::AlignRight);
    label->setGeometry(left ? 4 : half + 4, CLOCK_Y - 4, half - 8, 14);
    label->hide();
    timer_labels_[i] = label;
    auto* debt = new QLabel(this);
    debt->setObjectName(left ? "P1TurnDebtLabel" : "P2TurnDebtLabel");
    debt->setAlignment(left ? Qt::AlignLeft : Qt::AlignRight);
    // The debt text leaves 40 pixels at the outer edge for the clock text, which shares its row:
    // the left one starts at 44 instead of 4, the right one ends 40 short of the clock label's
    // end.
    debt->setGeometry(left ? 44 : half + 4, CLOCK_Y - 4, half - 48, 14);
    debt->setStyleSheet("color: #ff7a81;");
    debt->hide();
    debt_labels_[i] = debt;
    auto* sound = new SoundPlayer(this);
    sound->setObjectName(left ? "P1OuttaTimeSound" : "P2OuttaTimeSound");
    sound->bus = Bus::Fx;
    // Without the sound the player is still created and stored, so clock_frame needs no null
    // check.
    if (std::optional<Sound> low = SoundBank::get("timer_low")) sound->stream = *low;
    sound->enter_tree();
    outta_time_sounds_[i] = sound;
  }
}

void UILayer::hide_clocks() {
  for (std::size_t i = 0; i < 2; ++i) {
    timer_bars_[i]->hide();
    timer_labels_[i]->hide();
    debt_labels_[i]->hide();
  }
}

void UILayer::sync_timer(std::int64_t player_id) {
  // Only this machine's own clock is sent; a call for the other side does nothing.
  if (!online() || player_id != network.player_id) return;
  engine::log_info(LOG, "syncing timer");
  if (network.sync_timer) network.sync_timer(player_id, clocks_.clock(player_id).time_left());
}

void UILayer::_on_sync_timer_request(std::int64_t id, double time) {
  // A refused request changes neither the label nor anyone waiting on the signal.
  if (!clocks_.on_sync_timer_request(id, time)) return;
  timer_label(id)->setText(
      QString::fromStdString(TurnClocks::time_convert(static_cast<std::int64_t>(std::floor(time)))));
  Q_EMIT received_synced_time();
}

void UILayer::_on_turn_timer_timeout(std::int64_t player_id) {
  const engine::Dictionary* data = match_data();
  const bool own = player_id == network.player_id;
  // The clocks decide whether the expiry also times out the side's panel; without match data they
  // get an empty dictionary.
  if (clocks_.on_timeout(player_id, own, data ? *data : engine::Dictionary()))
    id_to_action_buttons(player_id)->timeout();
}

void UILayer::restore_chess_timer_state(const engine::Dictionary& state) {
  clocks_.restore_chess_timer_state(state, match_data());
}

void UILayer::clock_frame(double delta) {
  clock_time_ += delta;
  const bool none = clocks_.timer_mode == "none";
  sim::ReplayManager& replays = host_.replays();
  // This comes before the advance below, so watching a playback costs neither side any time.
  if (!none && replays.playback && !replays.resimulating) clocks_.pause_both();
  clocks_.catch_up(delta);
  for (std::int64_t side = 1; side <= 2; ++side) {
    if (clocks_.clock(side).advance(delta)) _on_turn_timer_timeout(side);
  }
  // Offline the clocks never run: nothing to show or keep.
  if (!watched()) return;
  // Taken after the advance and its time-outs, so the snapshot includes this frame.
  if (clocks_.chess_timer && game_) replays.chess_timer_state = clocks_.get_chess_timer_state();

  std::array<bool, 2> changed{};
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::size_t i = static_cast<std::size_t>(side - 1);
    const TurnClock& c = clocks_.clock(side);
    // Skipping also leaves changed false, so a paused side cannot sound below.
    if (clocks_.timer_mode == "increment" && c.paused) continue;
    const QString text = QString::fromStdString(
        TurnClocks::time_convert(static_cast<std::int64_t>(std::floor(c.time_left()))));
    // Compared with the last text made here, not the label's, which a synced time may already have
    // rewritten.
    changed[i] = text != last_timer_texts_[i];
    last_timer_texts_[i] = text;
    if (timer_labels_[i]->text() != text) timer_labels_[i]->setText(text);
  }
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::size_t i = static_cast<std::size_t>(side - 1);
    const bool show_debt =
        clocks_.timer_mode == "increment" && !timer_labels_[i]->isHidden() && clocks_.debt[i] > 0.0;
    debt_labels_[i]->setVisible(show_debt);
    // Debt rounds up where the clocks round down: 0.2 owed counts as 1, so a remaining debt never
    // reads as zero.
    if (show_debt)
      debt_labels_[i]->setText(QStringLiteral("-") +
                               QString::fromStdString(TurnClocks::time_convert(
                                   static_cast<std::int64_t>(std::ceil(clocks_.debt[i])))));
  }
  if (!game_) return;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::size_t i = static_cast<std::size_t>(side - 1);
    QProgressBar* bar = timer_bars_[i];
    if (none) {
      bar->setValue(BAR_STEPS);
      continue;
    }
    const TurnClock& c = clocks_.clock(side);
    if (c.paused) continue;
    bar->setValue(static_cast<int>(std::lround(clocks_.bar_value(side) * BAR_STEPS)));
    // The sine is positive for the first half of each period, so the bar is shown for that half
    // and hidden for the other.
    if (c.time_left() < clocks_.min_turn_time)
      bar->setVisible(std::sin(2.0 * std::numbers::pi * clock_time_ / LOW_TIME_BLINK_PERIOD) > 0.0);
    // Outside the default mode the sound plays once, until time_run_out is cleared.
    const bool latch_free = clocks_.timer_mode == "default" || !clocks_.time_run_out[i];
    // The text changes as a whole second is crossed, and rounding picks which one. With a minimum
    // of 5, going from 5.01 to 4.99 rounds to 5 and plays; going from 6.01 to 5.99 rounds to 6 and
    // does not.
    if (side == you() && changed[i] && global_.enable_timer_sound &&
        std::round(c.time_left()) == clocks_.min_turn_time && latch_free) {
      outta_time_sounds_[i]->play();
      clocks_.time_run_out[i] = true;
    }
  }
}

}  // namespace app
