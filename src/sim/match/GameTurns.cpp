// The turn cycle: waiting for a player, opening a turn for both sides, the ways of running ticks
// (one, until someone can act, the resimulation of recorded actions), undo and the hand-over to
// playback.
//
// The record of a live match is the replay manager's own (replay_frames is a handle on it): the
// fighters append each action as they take it, and the record outlives the rebuilt matches of undo
// and playback without being handed over or copied.

#include "engine/Log.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "Game";

CharacterState* move_state(const Fighter& fighter) {
  return node_cast<CharacterState>(fighter.current_state());
}

}  // namespace

bool Game::is_waiting_on_player() const {
  if (forfeit_player_id != 0 || !game_started) return false;
  const Fighter* first = p1();
  const Fighter* second = p2();
  return (first && first->state_interruptable) || (second && second->state_interruptable);
}

bool Game::negative_on_hit(const Fighter& player) const {
  const CharacterState* own = move_state(player);
  const Fighter* opponent = player.opponent();
  const CharacterState* theirs = opponent ? move_state(*opponent) : nullptr;
  return own && own->started_during_combo && !(theirs && theirs->started_during_combo);
}

void Game::open_turn() {
  Fighter* first = p1();
  Fighter* second = p2();
  if (!first || !second || !is_waiting_on_player()) return;
  set_frames_finished(false);
  game_paused = true;

  // The side that can act opens its turn; the other side gets one too, a limited one when it is
  // still busy in its own move.
  auto open_for = [this](Fighter& actor, Fighter& other, bool& side_turn) {
    const CharacterState* other_state = move_state(other);
    other.busy_interrupt =
        !other.state_interruptable && !((other_state && other_state->interruptible_on_opponent_turn) ||
                                        other.feinting || negative_on_hit(other));
    if (!other.busy_interrupt) {
      if (CharacterState* state = move_state(other)) state->on_interrupt();
    }
    other.state_interruptable = true;
    actor.show_you_label();
    side_turn = true;
  };
  auto announce = [this](Fighter& actor) {
    if (singleplayer || spectating) player_actionable_signal.emit();
    player_actionable = true;
    hooks().player_actionable(actor);
  };

  bool online_turn = false;
  if (first->state_interruptable && !p1_turn) {
    open_for(*first, *second, p1_turn);
    if (!singleplayer && !spectating && !is_ghost) online_turn = true;
    announce(*first);
  } else if (second->state_interruptable && !p2_turn) {
    online_turn = true;
    open_for(*second, *first, p2_turn);
    announce(*second);
  } else {
    return;
  }
  if (online_turn && replay_manager) replay_manager->replaying_ingame = false;
}

void Game::simulate_until_ready() {
  // A match that ends or is given up before anyone can act would otherwise never stop.
  while (game_started && !game_finished && forfeit_player_id == 0 && !is_waiting_on_player()) tick();
}

std::int64_t Game::resim_target_tick() const {
  if (replay_manager && replay_manager->resim_tick && *replay_manager->resim_tick >= 0) {
    return *replay_manager->resim_tick;
  }
  // Taken when the match started: the record does not change while it resimulates.
  return max_replay_tick - 2;
}

void Game::end_resimulation() {
  resimulating = false;
  if (!replay_manager) return;
  replay_manager->resimulating = false;
  replay_manager->playback = false;
}

void Game::resimulate() {
  if (!replay_manager) return;
  resimulating = replay_manager->resimulating;
  while (replay_manager->resimulating) {
    // The target may lie beyond the end of the match, and an ended match ticks on forever. It may
    // also lie before the first tick (the first turn was taken back): then nothing is replayed.
    if (!game_started || game_finished || current_tick > resim_target_tick()) {
      end_resimulation();
      break;
    }
    tick();
  }
  resimulating = false;
}

void Game::undo(bool cut) {
  if (replay_manager) {
    push_replay_frames();
    replay_manager->undo(cut);
  }
  game_started = false;
  hooks().undo();
  start_playback();
}

void Game::start_playback() {
  if (replay_manager) replay_manager->replaying_ingame = true;
  playback_requested.emit();
  hooks().playback_started();
}

void Game::push_replay_frames() {
  // Nothing to do for a match that holds the manager's record; a copy of a match holds its own.
  if (!replay_manager || is_ghost || replay_manager->playback) return;
  if (replay_frames.same_storage(replay_manager->frames())) return;
  if (engine::Expected<void> kept = replay_manager->replace_frames(replay_frames); !kept) {
    engine::log_warning(LOG, "the match's replay frames were not kept: " + kept.error());
  }
}

void Game::set_frames_finished(bool finished) {
  if (is_ghost) return;
  replay_frames.set("finished", finished);
  if (replay_manager) replay_manager->set_finished(finished);
}

}  // namespace sim
