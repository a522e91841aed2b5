/*
 * Turns one physics frame into at most one scheduled action on the match. physics_frame first
 * settles a forfeit, a pending unpause and an undo, then lets process_tick choose between nothing,
 * a tick and a resimulation. The choice is carried out last, after the freeze countdown, the turn
 * closing, the playback hand-over and the spectator feed, so these see the match as it stood
 * before the tick. What happened goes back to the caller in FrameOutcome. The hash functions at
 * the end reduce a match to comparable numbers.
 */
#include "sim/match/FrameDriver.h"

#include "engine/ValueHash.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace sim {

namespace {

constexpr double PHYSICS_FRAME_SECONDS = 1.0 / 60.0;

// A match without a replay manager counts as neither playing back nor resimulating.
bool in_playback(const Game& game) { return game.replay_manager && game.replay_manager->playback; }
bool is_resimulating(const Game& game) { return game.replay_manager && game.replay_manager->resimulating; }

}  // namespace

// ---- The match's turn loop ----

bool GameTurnLoop::is_waiting_on_player(const Game& game) const { return game.is_waiting_on_player(); }
void GameTurnLoop::open_turn(Game& game) { game.open_turn(); }
void GameTurnLoop::simulate_one_tick(Game& game) { game.simulate_one_tick(); }
void GameTurnLoop::resimulate(Game& game) { game.resimulate(); }
void GameTurnLoop::undo(Game& game, bool cut) { game.undo(cut); }
void GameTurnLoop::start_playback(Game& game) { game.start_playback(); }

// ---- The physics frame ----

FrameOutcome FrameDriver::physics_frame(Game& game) {
  GameTurnLoop loop;
  return physics_frame(game, loop);
}

FrameOutcome FrameDriver::physics_frame(Game& game, MatchTurnLoop& loop) {
  FrameOutcome outcome;
  game.hooks().physics_process(PHYSICS_FRAME_SECONDS);
  // A forfeit finishes the match on the frame after it began, and says so like any other end.
  if (game.forfeit_flag) {
    game.game_paused = false;
    game.finish_forfeit();
  }
  // Counts frames, not ticks: it rises during freezes, open turns and undo frames too, which gives
  // playback_speed_allows_tick a steady beat to divide.
  ++game.real_tick;
  if (clear_pause_next_frame_) {
    game.game_paused = false;
    clear_pause_next_frame_ = false;
  }
  // An undo takes the whole frame: returning here skips the freeze countdown, the turn closing and
  // the tick, and leaves a buffered playback request for later.
  if (game.undoing) {
    loop.undo(game, true);
    outcome.undone = true;
    return outcome;
  }
  if (!game.game_started) return outcome;

  Scheduled scheduled = Scheduled::Nothing;
  if (!game.game_finished) {
    scheduled = process_tick(game, loop, outcome);
  } else {
    // A finished match goes on moving in real time, turns ignored, until its replay starts.
    scheduled = Scheduled::Tick;
    // With a playback request already buffered, the block further down starts the replay; running
    // end_wait as well could call start_playback twice in one frame.
    if (!buffer_playback) end_wait(game, loop, outcome);
  }

  // Comes after process_tick, so the frame that counts a freeze from 1 to 0 still stands still and
  // the match can tick again on the next one.
  count_down_freeze(game);

  // Turn closing.
  if (!loop.is_waiting_on_player(game)) {
    game.simulation_continue.emit();
    if (game.player_actionable && !game.is_ghost && settings.online) outcome.sync_tick = true;
    game.player_actionable = false;
  }

  if (buffer_playback) {
    buffer_playback = false;
    if (ReplayManager* replays = game.replay_manager) {
      replays->resimulating = false;
      replays->play_full = false;
    }
    game.game_finished = false;
    game.simulation_continue.emit();
    loop.start_playback(game);
    outcome.playback_started = true;
  }

  if (game.spectating) feed_spectator(game);

  // The end of the frame: the decided work runs now.
  if (scheduled == Scheduled::Tick) {
    loop.simulate_one_tick(game);
    outcome.ticks = 1;
  } else if (scheduled == Scheduled::Resimulate) {
    const std::int64_t from = game.current_tick;
    loop.resimulate(game);
    outcome.ticks = game.current_tick - from;
    outcome.resimulated = true;
    clear_pause_next_frame_ = true;
  }
  if (game.playback_ends) {
    game.playback_ends = false;
    // A replay handed over this frame keeps its playback for the rebuilt match.
    if (!outcome.playback_started && game.replay_manager) game.replay_manager->playback = false;
  }
  return outcome;
}

bool FrameDriver::playback_speed_allows_tick(const Game& game) const {
  const std::int64_t mod = settings.playback_speed_mod;
  // Of the real ticks 3, 4 and 5, the remainders are 0, 1 and 2, so 3 and 4 pass and 5 is held
  // back.
  if (mod == -1) return game.real_tick % 3 != 2;
  // A value of 4 passes real ticks 4, 8, 12 and so on; 0 falls through to the last line and passes
  // every frame.
  if (mod > 0) return game.real_tick % mod == 0;
  return true;
}

FrameDriver::Scheduled FrameDriver::process_tick(Game& game, MatchTurnLoop& loop, FrameOutcome& outcome) {
  game.hooks().process_tick();
  // Checked before anything else, so a freeze also holds back a resimulation, and a frame-advance
  // step asked for meanwhile stays buffered.
  if (game.super_freeze_ticks > 0) {
    outcome.camera_tick = playback_speed_allows_tick(game);
    outcome.effects_tick = game.hit_freeze;
    return Scheduled::Nothing;
  }

  // The rules below run from weakest to strongest, each overwriting can_tick: frame advance or
  // playback speed, then the online gate for players who are not spectating, then a resimulation,
  // which ignores them all.
  bool can_tick = !settings.frame_advance || advance_frame_input;
  if (can_tick) advance_frame_input = false;
  if (!settings.frame_advance) can_tick = playback_speed_allows_tick(game);
  if (settings.online && !game.spectating) can_tick = game.network_simulate_ready;
  if (is_resimulating(game)) {
    // Setting playback makes the in_playback test below fail to divert the frame into live play,
    // so it reaches the Resimulate return.
    game.replay_manager->playback = true;
    can_tick = true;
  }
  if (settings.frame_advance && !can_tick) outcome.camera_tick = true;

  if (!in_playback(game)) {
    if (!loop.is_waiting_on_player(game)) {
      if (!can_tick) return Scheduled::Nothing;
      // The turn flags and the pause are dropped only once a tick is certain; a frame held back by
      // can_tick leaves them untouched.
      game.p1_turn = false;
      game.p2_turn = false;
      game.game_paused = false;
      return Scheduled::Tick;
    }
    loop.open_turn(game);
    outcome.turn_opening = true;
    return Scheduled::Nothing;
  }

  if (is_resimulating(game)) return Scheduled::Resimulate;
  // Reached only in playback and after the resimulation check, so a takeover requested during a
  // resimulation waits until that is over.
  if (buffer_edit) {
    // The player takes over: live play from here, the later recorded actions gone.
    ReplayManager& replays = *game.replay_manager;
    replays.playback = false;
    replays.cut_replay(game.current_tick);
    // Live play records into the manager's record from here.
    game.replay_frames = replays.live_frames();
    buffer_edit = false;
  }
  return can_tick ? Scheduled::Tick : Scheduled::Nothing;
}

void FrameDriver::count_down_freeze(Game& game) const {
  game.super_active = game.super_freeze_ticks > 0;
  // The countdown follows the playback speed: at a modifier of 2, a freeze of 10 lasts about 20
  // frames.
  if (!game.super_active || !playback_speed_allows_tick(game)) return;
  // From 2 the counter drops to 1 and the flags stay; from 1 it drops to 0 and all the freeze
  // flags below are cleared together.
  if (--game.super_freeze_ticks > 0) return;
  game.super_active = false;
  game.p1_super = false;
  game.p2_super = false;
  game.parry_freeze = false;
  game.prediction_effect = false;
  game.hit_freeze = false;
}

void FrameDriver::end_wait(Game& game, MatchTurnLoop& loop, FrameOutcome& outcome) {
  // Measures how long the tick has stood still. The first frame on a new tick sets the count to 0,
  // so the limit of 180 is passed on the 181st further frame at that tick.
  if (game.current_tick == game.end_wait_tick) {
    ++game.end_wait_frames;
  } else {
    game.end_wait_tick = game.current_tick;
    game.end_wait_frames = 0;
  }
  // A match that ended at tick 400 starts its replay at tick 520, or earlier if it stalls.
  if (game.current_tick >= game.game_end_tick + END_REPLAY_DELAY_TICKS ||
      game.end_wait_frames > END_WAIT_MAX_FRAMES) {
    loop.start_playback(game);
    outcome.playback_started = true;
  }
}

void FrameDriver::feed_spectator(Game& game) const {
  const ReplayManager* replays = game.replay_manager;
  if (!replays || replays->play_full) return;
  for (int side : REPLAY_SIDES) {
    Fighter* fighter = game.get_player(side);
    const engine::Dictionary* actions = side_actions(replays->frames(), side);
    if (!fighter || !actions) continue;
    // Looks one tick ahead: at current_tick 41 it feeds the record stored under 42. A side with no
    // record there is skipped without holding up the other.
    const engine::Variant* record = actions->find(game.current_tick + 1);
    if (!record || !record->is_dictionary()) continue;
    const engine::Dictionary& fields = record->as_dictionary();
    const engine::Variant action = fields.get("action");
    if (!action.is_string()) continue;
    // A peer's record: checked like one, refused records are logged by the fighter.
    fighter->on_action_selected(action.as_string(), fields.get("data"), fields.get("extra"),
                                ActionSource::Peer);
  }
}

// ---- State hashes ----

std::vector<std::pair<std::string, std::uint32_t>> match_state_hashes(const Game& game) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  out.emplace_back("#tick", engine::value_hash_int(game.current_tick));
  out.emplace_back("#counter", engine::value_hash_int(game.spawn_counter));
  // Added only when there are script variables, so a match without them yields a list with no such
  // entry.
  if (!game.script_vars.empty()) out.emplace_back("#script", engine::value_hash(game.script_vars.plain()));
  for (const auto& entry : game.objs_map()) {
    const BaseObj* object = game.find_object(entry.first);
    // An object that cannot be found keeps its place in the list with hash 0, so its name still
    // counts in the comparison.
    std::uint32_t hash = object ? object->state_hash() : 0u;
    if (const auto* fighter = node_cast<Fighter>(object)) {
      // Folds health, meters and penalty into the fighter's state hash, so a difference in one of
      // them shows up under that fighter's name.
      hash = engine::value_hash(engine::Array{static_cast<std::int64_t>(hash), fighter->hp,
                                              fighter->super_meter, fighter->supers_available,
                                              fighter->burst_meter, fighter->penalty});
    }
    out.emplace_back(entry.first, hash);
  }
  return out;
}

std::uint32_t match_state_hash(const Game& game) {
  engine::Array parts;
  for (const auto& [name, hash] : match_state_hashes(game)) {
    // Names go in beside the hashes, so the same values under different object names or in another
    // order give a different input to the final hash.
    parts.push_back(name);
    parts.push_back(static_cast<std::int64_t>(hash));
  }
  return engine::value_hash(parts);
}

}  // namespace sim
