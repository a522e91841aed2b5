/*
 * Plays a ghost copy of the live match ahead and records when each fighter is hit, blocks or can
 * act again. A caller has to drive both physics_frame and render_frame: the ghost speed decides
 * which of them runs the steps, but the hold after a fighter becomes ready counts down only in
 * physics_frame. A step goes through ghost_tick, which simulates, writes the block labels, then
 * checks readiness for side 1 before side 2. The sides share actionable_ and the hold counter, so
 * one side's readiness can change the other's within the same step.
 */
#include "sim/match/GhostPreview.h"

#include <algorithm>
#include <utility>

#include "engine/Node.h"
#include "engine/SceneTree.h"
#include "sim/match/GhostSpeed.h"
#include "sim/replay/ReplayManager.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/GroundedParryState.h"

namespace sim {

namespace {

constexpr std::int64_t MICROS_PER_SECOND = 1'000'000;
constexpr std::int64_t PHYSICS_FRAMES_PER_SECOND = 60;
// Rounded up to 16667 so that run_to_end loses no step to the division: at double speed 16667 * 60
// * 2 is 2000040, enough for two steps of 1000000, while 16666 would give 1999920 and only one.
constexpr std::int64_t PHYSICS_FRAME_MICROS = MICROS_PER_SECOND / PHYSICS_FRAMES_PER_SECOND + 1;
// Enough frames for the slowest speed with both holds; a preview never needs more.
constexpr std::int64_t MAX_PREVIEW_FRAMES =
    (Game::GHOST_FRAMES + 1) * 4 + 2 * Game::GHOST_ACTIONABLE_FREEZE_TICKS + 16;

std::string with_frames(const std::string& format_head, std::int64_t frames, const std::string& tail = "f") {
  return format_head + std::to_string(frames) + tail;
}

const CharacterState* move_state(const Fighter& fighter) {
  return node_cast<CharacterState>(fighter.current_state());
}

bool is_new_parry(const Fighter& fighter) {
  return dynamic_cast<const GroundedParryState*>(fighter.current_state()) != nullptr;
}

bool can_act(const Fighter& fighter) {
  return fighter.state_interruptable || fighter.dummy_interruptable || fighter.state_hit_cancellable;
}

}  // namespace

// Counts add up and flags stay set, so a render frame of several steps still reports my_turn when
// only one of them raised it.
GhostEvents& GhostEvents::operator+=(const GhostEvents& other) {
  simulated += other.simulated;
  finished = finished || other.finished;
  my_turn = my_turn || other.my_turn;
  make_afterimage = make_afterimage || other.make_afterimage;
  return *this;
}

bool GhostPreview::may_preview(const Game& live) {
  if (!live.game_started || !live.prediction_enabled || live.is_ghost) return false;
  return !(live.replay_manager && live.replay_manager->playback);
}

GhostPreview::GhostPreview(const Game& live, engine::Node& parent,
                           const std::array<std::optional<GhostChoice>, 2>& choices, GhostOptions options)
    : parent_(&parent), options_(options) {
  std::unique_ptr<Game> copy = live.make_ghost_game();
  copy->set_name("Ghost");
  // The parent takes ownership and ghost_ is a plain pointer to its child, so the parent must
  // outlive the preview, whose destructor still calls it.
  ghost_ = static_cast<Game*>(parent_->add_child(std::move(copy)));
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::optional<GhostChoice>& choice = choices[side - 1];
    Fighter* fighter = ghost_->get_player(side);
    if (!choice || !fighter) continue;
    // Taken as the panel hands it over at lock-in, so the ghost plays what the live match will.
    const ActionCheck check = fighter->on_action_selected(choice->action, choice->data, choice->extra);
    if (!check) choice_errors_[side - 1] = check.reason;
  }
}

GhostPreview::~GhostPreview() {
  if (parent_ && ghost_) parent_->remove_child(*ghost_);
}

// ---- Pacing ----

GhostEvents GhostPreview::physics_frame() {
  GhostEvents events;
  if (ghost_actionable_freeze_ticks_ > 0) {
    // The call that ends the hold runs no step: after a hold of 3, three calls count down, the
    // third reports the afterimage, and stepping resumes on the fourth.
    if (--ghost_actionable_freeze_ticks_ == 0) events.make_afterimage = true;
    return events;
  }
  if (options_.ghost_speed <= 2) events += ghost_tick();
  return events;
}

GhostEvents GhostPreview::render_frame(std::int64_t frame_micros) {
  GhostEvents events;
  if (options_.ghost_speed <= 2) return events;
  if (ghost_actionable_freeze_ticks_ > 0) {
    ghost_accum_ = 0;
    return events;
  }
  const GhostSpeedFactor factor = ghost_speed_factor(options_.ghost_speed);
  // In units of 1 / (60 * numerator) microseconds, a step is exactly 10^6 * denominator of them.
  const std::int64_t step = MICROS_PER_SECOND * factor.denominator;
  // The cap drops time beyond the catch-up limit, so a long stall causes no burst in later frames.
  // With a limit of 4 at double speed, 100000 microseconds give 12000000, cut to 4000000: four
  // steps and nothing left over.
  ghost_accum_ = std::min(
      ghost_accum_ + std::max<std::int64_t>(frame_micros, 0) * PHYSICS_FRAMES_PER_SECOND * factor.numerator,
      step * Game::GHOST_MAX_CATCHUP_TICKS);
  const std::int64_t steps = std::min(ghost_accum_ / step, Game::GHOST_MAX_CATCHUP_TICKS);
  ghost_accum_ -= steps * step;
  for (std::int64_t i = 0; i < steps; ++i) {
    events += ghost_tick();
    // A fighter became ready: the hold starts now, the remaining steps wait.
    if (ghost_actionable_freeze_ticks_ > 0) break;
  }
  return events;
}

GhostEvents GhostPreview::run_to_end(engine::SceneTree* tree) {
  GhostEvents events;
  // At speeds 3 to 5 render_frame cannot step until physics_frame has ended the hold, so both run
  // here. The frame limit stops the loop even if finished() stays false.
  for (std::int64_t frame = 0; frame < MAX_PREVIEW_FRAMES && !finished(); ++frame) {
    events += physics_frame();
    events += render_frame(PHYSICS_FRAME_MICROS);
    if (tree) tree->end_frame();
  }
  return events;
}

// ---- The ghost step ----

GhostEvents GhostPreview::ghost_tick() {
  GhostEvents events;
  const bool simulates = options_.ghost_speed != 1 || ghost_tick_ % 4 == 0;
  ++ghost_tick_;
  // Cleared on skipped steps too. No step runs while the frame calls count down a hold, so an
  // indicator set with the ready label lasts through it.
  for (GhostMarks& marks : marks_) marks.grounded_indicator = false;
  if (!simulates) return events;

  if (ghost_actionable_freeze_ticks_ <= 0) {
    ++ghost_simulated_ticks_;
    ghost_->simulate_one_tick();
    events.simulated = 1;
  }
  if (finished()) events.finished = true;
  show_block_label(1);
  show_block_label(2);
  update_readiness(1, events);
  update_readiness(2, events);
  return events;
}

void GhostPreview::update_readiness(std::int64_t side, GhostEvents& events) {
  Fighter* fighter = ghost_->get_player(side);
  Fighter* other = ghost_->get_player(side == 1 ? 2 : 1);
  if (!fighter || !other) return;
  const std::size_t me = side == 1 ? 0 : 1;
  const std::size_t them = 1 - me;
  GhostMarks& marks = marks_[me];

  // The hitlag counts only while the other side has not become ready in the preview.
  const std::int64_t candidate = ghost_simulated_ticks_ + (actionable_[them] ? 0 : fighter->hitlag_ticks);
  // The candidate is rebuilt each step and means ready only when it equals the current tick. At
  // tick 10 with 3 ticks of hitlag it is 13, so the side waits; if the other side is already
  // ready, it is 10 and the side is ready at once.
  if (can_act(*fighter) && !actionable_[me]) {
    ready_candidate_[me] = candidate;
  } else {
    ready_candidate_[me].reset();
  }

  if (fighter->ghost_got_hit && marks.hit_frame_label.empty()) {
    marks.hit_frame_label = with_frames("Hit @ ", fighter->turn_frames);
  }

  if (ready_candidate_[me] != ghost_simulated_ticks_) return;
  fighter->ghost_ready_tick = ghost_simulated_ticks_;
  marks.ready_tick = ghost_simulated_ticks_;
  ready_candidate_[me].reset();
  actionable_[me] = true;
  fighter->set_ghost_colors();
  // Without the freeze the hold is still 1, not 0, because physics_frame reports the afterimage
  // only when a hold runs out.
  ghost_actionable_freeze_ticks_ = options_.ghost_freeze ? Game::GHOST_ACTIONABLE_FREEZE_TICKS : 1;
  ghost_accum_ = 0;
  show_actionable_label(side, with_frames("Ready\nin ", fighter->turn_frames));
  events.my_turn = true;

  // The other side may act on this side's turn: it is ready now as well.
  const CharacterState* other_state = move_state(*other);
  const bool other_may_act = (other_state && other_state->interruptible_on_opponent_turn) ||
                             other->feinting || ghost_->negative_on_hit(*other);
  if (!other_may_act) return;
  const bool at_end = other_state && (other_state->anim_length == other_state->current_tick + 1 ||
                                      other_state->current_tick == other_state->iasa_at);
  show_actionable_label(side == 1 ? 2 : 1,
                        with_frames(at_end ? "Ready\nin " : "Interrupt\nin ", other->turn_frames));
  // Setting this here keeps the other side's own update from passing the readiness check later, so
  // it raises no second my_turn and starts no second hold.
  actionable_[them] = true;
  if (!is_new_parry(*fighter)) queue_ghost_block_continue(*other);
}

void GhostPreview::show_actionable_label(std::int64_t side, const std::string& label) {
  Fighter* fighter = ghost_->get_player(side);
  GhostMarks& marks = marks_[side == 2 ? 1 : 0];
  // The first label stays: a later call for the same side changes neither the text nor the
  // indicator.
  if (!fighter || !marks.actionable_label.empty()) return;
  marks.actionable_label = label;
  if (fighter->is_grounded() && fighter->ghost_was_in_air) marks.grounded_indicator = true;
}

void GhostPreview::show_block_label(std::int64_t side) {
  const Fighter* fighter = ghost_->get_player(side);
  GhostMarks& marks = marks_[side == 2 ? 1 : 0];
  if (!fighter || fighter->ghost_blocked_melee_attack < 0 || !marks.block_frame_label.empty()) return;
  // The two cases count from different sources: a right block shows the preview's current tick, a
  // wrong one the number stored in ghost_blocked_melee_attack.
  if (fighter->ghost_wrong_block.empty()) {
    marks.block_frame_label = with_frames(
        std::string(fighter->ghost_projectile_parry ? "Parry" : "Block") + " @ ", ghost_simulated_ticks_);
  } else {
    marks.block_frame_label =
        with_frames("Parry " + fighter->ghost_wrong_block + " @ ", fighter->ghost_blocked_melee_attack);
  }
}

void GhostPreview::queue_ghost_block_continue(Fighter& fighter) {
  // In the preview a fighter holding a parry keeps holding it on the opponent's turn.
  if (!fighter.queued_action.empty() || fighter.hitlag_ticks > 0 || fighter.blockstun_ticks > 0) return;
  const auto* parry = dynamic_cast<const GroundedParryState*>(fighter.current_state());
  if (!parry || parry->push || parry->autoguard || !parry->interruptible_on_opponent_turn) return;
  const std::string restart = parry->get_hold_restart();
  // An empty name, or one this fighter has no state for, queues nothing and leaves its action as
  // it was.
  if (restart.empty() || !fighter.get_state(restart)) return;
  fighter.queued_action = restart;
  fighter.queued_data = parry->data.duplicate(true);
  fighter.queued_extra = engine::Variant();
}

}  // namespace sim
