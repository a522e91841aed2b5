// The end of a match: its reason, the winner, and the flags that hand the finished match over to
// its automatic replay.

#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace sim {

namespace {

constexpr const char* ACH_CHESS = "ACH_CHESS";

std::string recorded_reason(const engine::Dictionary& frames) {
  const engine::Variant* reason = frames.find("end_reason");
  return reason && reason->is_string() ? reason->as_string() : std::string();
}

}  // namespace

void Game::_record_end_reason() {
  // The first reason stays: a replay being played back keeps the one it was recorded with.
  std::string reason = recorded_reason(replay_frames);
  if (reason.empty() && replay_manager && !is_ghost) reason = replay_manager->end_reason();
  if (reason.empty()) {
    const Fighter* first = p1();
    const Fighter* second = p2();
    if (forfeit_flag || forfeit_player_id != 0) {
      reason = "forfeit";
    } else if ((first && first->hp <= 0) || (second && second->hp <= 0)) {
      reason = "ko";
    } else if (current_tick > time) {
      reason = "timeout";
    } else {
      reason = "unknown";
    }
  }
  replay_frames.set("end_reason", reason);
  if (replay_manager && !is_ghost) replay_manager->set_end_reason(reason);
}

std::int64_t Game::get_winner() const {
  // Giving up loses whatever the health says.
  if (forfeit_player_id == 1) return 2;
  if (forfeit_player_id == 2) return 1;
  const Fighter* first = p1();
  const Fighter* second = p2();
  const std::int64_t hp1 = first ? first->hp : 0;
  const std::int64_t hp2 = second ? second->hp : 0;
  if (hp2 > hp1) return 2;
  if (hp1 > hp2) return 1;
  return 0;
}

void Game::end_game() {
  if (game_finished) return;
  _record_end_reason();
  game_end_tick = current_tick;
  game_finished = true;
  end_wait_tick = -1;
  end_wait_frames = 0;
  for (Fighter* fighter : {p1(), p2()}) {
    if (fighter) fighter->game_over = true;
  }
  push_replay_frames();

  if (!is_ghost) {
    const bool replay =
        is_in_replay || (replay_manager && (replay_manager->playback || replay_manager->replaying_ingame));
    if (!replay && !started_multiplayer && !spectating) {
      if (Fighter* first = p1()) first->unlock_achievement(ACH_CHESS);
    }
    if (replay_manager) replay_manager->play_full = true;
  }

  const std::int64_t winner = get_winner();
  game_ended.emit();
  game_won.emit(winner);
  hooks().game_ended(winner);
}

void Game::finish_forfeit() {
  if (game_finished) return;
  game_finished = true;
  const std::int64_t winner = get_winner();
  game_ended.emit();
  game_won.emit(winner);
  hooks().game_ended(winner);
}

}  // namespace sim
