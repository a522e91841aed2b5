// Resynchronisation: on the opponent's agreement, the asking machine's replay frames become the
// common history and both machines rebuild the match from them. A record from the peer is taken only
// after this side agreed, only when it keeps every action this side holds, and only for the peer's
// own side: this side's actions are never the peer's to write.

#include <algorithm>

#include "engine/Log.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace net {

using namespace network_log;

namespace {

const engine::Dictionary& actions_of(const engine::Dictionary& frames, int side) {
  static const engine::Dictionary none;
  const engine::Dictionary* actions = sim::side_actions(frames, side);
  return actions ? *actions : none;
}

// Every action of `part` is in `whole`, unchanged; else the first tick that is not.
std::optional<std::int64_t> first_difference(const engine::Dictionary& part,
                                             const engine::Dictionary& whole) {
  for (const auto& [tick, action] : part) {
    const engine::Variant* held = whole.find(tick);
    if (!held || !(*held == action)) return tick.as_int();
  }
  return std::nullopt;
}

// An action the asker adds for its own side: a move by name, never one a peer may not ask for.
bool is_playable_record(const engine::Variant& record) {
  const engine::Variant* action = record.as_dictionary().find("action");
  return action && action->is_string() && action->as_string() != sim::ACTION_UNDO &&
         action->as_string() != sim::ACTION_CONTINUE_AUTO;
}

}  // namespace

void Network::_reset_resim_state() {
  undo = false;
  auto_ = false;
  p1_undo_action = {};
  p2_undo_action = {};
  resim_ = Resim::Idle;
  resim_request_open_ = false;
  resim_wait_ms_ = 0;
}

void Network::update_resim_wait(std::int64_t elapsed_ms) {
  if (resim_ == Resim::Idle) return;
  resim_wait_ms_ -= elapsed_ms;
  if (resim_wait_ms_ > 0) return;
  const Resim lapsed = resim_;
  resim_ = Resim::Idle;
  console("the resync timed out");
  switch (lapsed) {
    case Resim::Asking:
      game_error.emit("The opponent did not answer the resync request.");
      resim_denied.emit();
      break;
    case Resim::Agreed:
      game_error.emit("The opponent did not send its replay for the resync.");
      break;
    case Resim::Sent:
      // Nothing was rebuilt: the match is where it was.
      undo = false;
      auto_ = false;
      game_error.emit("The opponent did not finish the resync.");
      resim_denied.emit();
      break;
    case Resim::Idle:
      break;
  }
}

// ---- Operations ----

void Network::request_softlock_fix() {
  if (!multiplayer_active) return;
  // The opponent asked first and waits for this side's answer: asking too is agreeing.
  if (resim_request_open_ && resim_ == Resim::Idle) return answer_resim_request(true);
  if (resim_ != Resim::Idle) {
    console("a resync is already under way");
    return;
  }
  resim_ = Resim::Asking;
  resim_wait_ms_ = RESIM_ANSWER_TIMEOUT_MS;
  rpc_("send_resim_request");
}

void Network::answer_resim_request(bool answer) {
  if (!resim_request_open_) {
    console("no resync request to answer");
    return;
  }
  resim_request_open_ = false;
  if (answer) {
    resim_ = Resim::Agreed;
    resim_wait_ms_ = RESIM_STEP_TIMEOUT_MS;
    rpc_("multiplayer_resim");
    return;
  }
  // The refusing side posts the line itself, as its own side, on both machines.
  send_chat(std::string(RESYNC_DENY_LINE));
  rpc_("deny_resim");
}

void Network::undo_finished() {
  undo = false;
  resim_target_tick = -1;
}

std::int64_t Network::_last_common_replay_tick() const {
  const sim::ReplayManager* manager = replays();
  if (!manager) return -1;
  const std::optional<std::int64_t> p1 = sim::highest_tick(manager->frames(), 1);
  const std::optional<std::int64_t> p2 = sim::highest_tick(manager->frames(), 2);
  if (!p1 || !p2) return -1;
  return std::min(*p1, *p2);
}

engine::Expected<engine::Dictionary> Network::merge_resim_record(const engine::Variant& replay) const {
  const sim::ReplayManager* manager = replays();
  if (!manager) return engine::fail("there is no replay here to compare with");
  if (engine::Expected<void> shape = sim::check_replay_frames(replay); !shape)
    return engine::fail(shape.error());
  const engine::Dictionary& theirs = replay.as_dictionary();
  const engine::Dictionary& ours = manager->frames();
  const int own = static_cast<int>(player_id);
  const int other = static_cast<int>(opponent_player_id(player_id));

  if (auto tick = first_difference(actions_of(theirs, own), actions_of(ours, own)))
    return engine::fail("it gives this side an action at tick " + std::to_string(*tick) +
                        " that this side did not take");
  if (auto tick = first_difference(actions_of(ours, other), actions_of(theirs, other)))
    return engine::fail("it drops or changes the opponent's action at tick " + std::to_string(*tick));
  for (const auto& [tick, record] : actions_of(theirs, other))
    if (!is_playable_record(record))
      return engine::fail("the opponent's action at tick " + std::to_string(tick.as_int()) +
                          " is not a move");

  const engine::Variant* finished = theirs.find("finished");
  if (finished && !finished->is_bool()) return engine::fail("\"finished\" is not a bool");
  const engine::Variant* end_reason = theirs.find("end_reason");
  if (end_reason && !end_reason->is_string()) return engine::fail("\"end_reason\" is not a text");
  engine::Dictionary their_emotes;
  if (const engine::Variant* emotes = theirs.find("emotes")) {
    const engine::Variant* side = emotes->is_dictionary() ? emotes->as_dictionary().find(other) : nullptr;
    if (!emotes->is_dictionary() || (side && !side->is_dictionary()))
      return engine::fail("\"emotes\" is not a table of sides");
    if (side) {
      for (const auto& [tick, text] : side->as_dictionary())
        if (!tick.is_int() || !text.is_string() || !fits_chat_limit(text.as_string()))
          return engine::fail("an emote of the opponent is not a short text at a tick");
      their_emotes = side->as_dictionary().duplicate(true);
    }
  }

  // This side's actions are its own, at the ticks the asker also has; the asker's are as sent.
  engine::Dictionary own_actions;
  const engine::Dictionary& their_view = actions_of(theirs, own);
  for (const auto& [tick, action] : actions_of(ours, own))
    if (their_view.has(tick)) own_actions.set(tick, action.duplicate(true));
  engine::Dictionary own_emotes;
  if (const engine::Dictionary* emotes = manager->emotes(own)) own_emotes = emotes->duplicate(true);

  engine::Dictionary merged;
  merged.set(1, own == 1 ? own_actions : actions_of(theirs, other).duplicate(true));
  merged.set(2, own == 2 ? own_actions : actions_of(theirs, other).duplicate(true));
  merged.set("finished", finished ? *finished : engine::Variant(false));
  merged.set("emotes", engine::Dictionary{{1, own == 1 ? own_emotes : their_emotes},
                                          {2, own == 2 ? own_emotes : their_emotes}});
  if (end_reason) merged.set("end_reason", *end_reason);
  return merged;
}

// ---- Messages ----

void Network::send_resim_request(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("send_resim_request from " + std::to_string(sender_id_));
  if (resim_ == Resim::Asking) {
    // Both asked before either heard the other: side 1's request stands on both machines, and side 2
    // takes it as the answer it would have given, so that one resync runs instead of two that wait on
    // each other.
    if (player_id == 1) return console("both asked for a resync: ours stands");
    console("both asked for a resync: the opponent's stands");
    resim_request_open_ = true;
    return answer_resim_request(true);
  }
  resim_request_open_ = true;
  resim_requested.emit();
}

void Network::deny_resim(const engine::Array&) {
  if (!sender_is_opponent() || resim_ != Resim::Asking) return refuse("deny_resim without a request of ours");
  resim_ = Resim::Idle;
  resim_denied.emit();
}

void Network::multiplayer_resim(const engine::Array&) {
  if (!sender_is_opponent() || resim_ != Resim::Asking)
    return refuse("multiplayer_resim without a request of ours");
  sim::ReplayManager* manager = replays();
  if (!manager) {
    resim_ = Resim::Idle;
    game_error.emit("Could not resync: there is no replay of this match.");
    resim_denied.emit();
    return;
  }
  if (game) game->push_replay_frames();
  auto_ = true;
  undo = true;
  resim_ = Resim::Sent;
  resim_wait_ms_ = RESIM_STEP_TIMEOUT_MS;
  if (!rpc_("send_opponent_replay_for_resim",
            {manager->frames().duplicate(true), p1_undo_action, p2_undo_action})) {
    // Past the ceiling of a message: the asked side would only wait out its step.
    _reset_resim_state();
    game_error.emit("Could not resync: the match's record is too large to send.");
    resim_denied.emit();
  }
}

void Network::send_opponent_replay_for_resim(const engine::Array& args) {
  // The two undo actions are never set on either side and are not read.
  if (!sender_is_opponent() || resim_ != Resim::Agreed)
    return refuse("send_opponent_replay_for_resim without this side's agreement");
  resim_ = Resim::Idle;
  engine::Expected<engine::Dictionary> merged = merge_resim_record(args[0]);
  sim::ReplayManager* manager = replays();
  if (merged && manager)
    if (engine::Expected<void> taken = manager->replace_frames(*merged); !taken)
      merged = engine::fail(taken.error());
  if (!merged || !manager) {
    refuse("the opponent's replay for the resync: " +
           (merged ? std::string("no replay here") : merged.error()));
    game_error.emit("The opponent's replay does not match this match. The resync was refused.");
    return;
  }
  undo = true;
  auto_ = true;
  rpc_("finalize_resim");
}

void Network::finalize_resim(const engine::Array&) {
  if (from_wire() && (!sender_is_opponent() || resim_ != Resim::Sent))
    return refuse("finalize_resim without a record of ours");
  resim_ = Resim::Idle;
  if (!game) return;
  // The turn exchange starts afresh at the rebuilt match's next turn: nothing of the stalled turn
  // (its ticks, lock-ins or a release) may open or release that turn early.
  ticks = {{1, {}}, {2, {}}};
  reset_action_inputs();
  turn_synced = false;
  release_pending_ = false;
  resim_target_tick = _last_common_replay_tick();
  game->undo(false);
  // The rebuild replays the frames up to the tick both sides reach, then goes on live.
  if (sim::ReplayManager* manager = replays(); manager && resim_target_tick >= 0)
    manager->resim_tick = resim_target_tick;
}

}  // namespace net
