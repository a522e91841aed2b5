// The exchange of every turn: each side commits to its action by a digest, both reveal once both
// commitments are in and both ticks agree, and a reveal is taken only when it matches its commitment
// and is an action the peer may play. The clocks and the calls that pace a turn's phases are here too.

#include <cmath>

#include "engine/Log.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"

namespace net {

using namespace network_log;

void Network::end_turn_simulation(const engine::Array& args) {
  const engine::Variant& tick = args[0];
  const std::int64_t pid = wire_player_id(args[1]);
  if (!tick.is_int() || !is_side(pid)) {
    refuse("end_turn_simulation with " + describe(tick) + ", " + describe(args[1]));
    return;
  }
  // A local call may report either side; from the wire the opponent may report only its own, or it
  // could open the turn on this machine's behalf.
  if (from_wire() && (pid == player_id || !sender_is_opponent())) {
    refuse("end_turn_simulation for side " + std::to_string(pid) + " from " + std::to_string(sender_id_));
    return;
  }
  ticks[pid] = tick;
  // The turn opens only when both sides stopped at the same tick. If side 1 reports 40 while side
  // 2 stands at 38, nothing happens until side 2 reports 40 as well.
  if (ticks[1] == ticks[2]) {
    turn_synced = true;
    can_open_action_buttons = true;
    player_turns_synced.emit();
    force_open_action_buttons.emit();
    // Both commitments may already be in, held back only by differing ticks, so the reveal is
    // tried again here.
    _try_send_reveal();
  }
}

void Network::submit_action(const std::string& action, const engine::Variant& data,
                            const engine::Variant& extra) {
  if (!multiplayer_active) return;
  // One lock-in per turn: a second action would no longer fit the digest already sent.
  // _reset_commit_state lifts this for the next turn.
  if (commit_sent) {
    console("submit_action: already locked in this turn: " + action);
    return;
  }
  // A fresh random nonce hides the move. Without it the opponent could hash each likely action and
  // compare the results with the digest.
  const std::string nonce = nonce_source(COMMIT_NONCE_BYTES);
  // The opponent refuses a reveal whose nonce has another form, so it is checked before anything
  // is stored. After a failure the player is not locked in and can try again.
  if (!is_lower_hex(nonce, COMMIT_NONCE_HEX_LENGTH)) {
    engine::log_error(LOG, "lock in not sent");
    game_error.emit("Could not lock in: rng failed");
    return;
  }
  action_inputs[player_id] = {action, data, extra, true};
  // Later changes to the caller's dictionaries must not change what was committed.
  commit_payload = {action, data.duplicate(true), extra.duplicate(true), true};
  commit_nonce = nonce;
  commit_hashes[player_id] =
      compute_commit_hash(player_id, nonce, commit_payload.action, commit_payload.data, commit_payload.extra);
  commit_sent = true;
  console("submitting action: " + action);
  _announce_turn_ready(player_id);
  rpc_("multiplayer_commit_hash", {player_id, commit_hashes[player_id]});
  // If the opponent committed first, its digest is already here and the reveal can go out at once.
  _try_send_reveal();
}

void Network::multiplayer_commit_hash(const engine::Array& args) {
  const std::int64_t id = wire_player_id(args[0]);
  const engine::Variant& hash_val = args[1];
  if (id != opponent_player_id(player_id)) {
    refuse("commitment for side " + std::to_string(id));
    return;
  }
  if (!sender_is_opponent()) {
    refuse("commitment from " + std::to_string(sender_id_));
    return;
  }
  // Our own digests are lowercase hex; anything else could never be matched by a reveal.
  if (!hash_val.is_string() || !is_lower_hex(hash_val.as_string(), COMMIT_HASH_HEX_LENGTH)) {
    refuse("commitment " + describe(hash_val));
    return;
  }
  std::string& stored = commit_hashes[id];
  // check_opponent_sent_action makes a side repeat its commitment, so the same digest may come
  // twice and only retries the reveal. A different one is refused and the first stands, or the
  // opponent could change its move.
  if (!stored.empty()) {
    if (stored != hash_val.as_string()) refuse("second, different commitment of side " + std::to_string(id));
    _try_send_reveal();
    return;
  }
  stored = hash_val.as_string();
  _announce_turn_ready(id);
  _try_send_reveal();
}

void Network::_announce_turn_ready(std::int64_t id) {
  turns_ready[id] = true;
  console("turn ready for player " + std::to_string(id));
  player_turn_ready.emit(id);
  if (!relay_spectating) _push_to_relay_spectators("spectator_turn_ready", id);
}

// The single gate to the reveal, tried after each event that may complete the conditions: a local
// lock-in, the opponent's commitment, or a reported tick. The order of those events therefore does
// not matter, and reveal_sent keeps it to one pass per turn.
void Network::_try_send_reveal() {
  if (!commit_sent || reveal_sent) return;
  if (commit_hashes[1].empty() || commit_hashes[2].empty()) return;
  if (ticks[1] != ticks[2]) {
    console("ticks differ: " + describe(ticks[1]) + " and " + describe(ticks[2]));
    return;
  }
  // Must be set before the send, since send_current_action_reveal does nothing while it is false.
  reveal_sent = true;
  action_submitted = true;
  console("sending action");
  send_current_action_reveal();
  turn_ready.emit();
  turn_synced = false;
  can_open_action_buttons = false;
}

void Network::send_current_action_reveal() {
  // Sends the copy taken at lock-in, not action_inputs, so the values are those that were hashed.
  // A repeat therefore carries the same nonce and action as the first.
  if (!reveal_sent || !commit_payload.set || commit_nonce.empty()) return;
  rpc_("send_action_reveal",
       {player_id, commit_nonce, commit_payload.action, commit_payload.data, commit_payload.extra});
}

void Network::send_action_reveal(const engine::Array& args) {
  const std::int64_t opponent = opponent_player_id(player_id);
  if (wire_player_id(args[0]) != opponent) {
    refuse("reveal for side " + describe(args[0]));
    return;
  }
  if (!sender_is_opponent()) {
    refuse("reveal from " + std::to_string(sender_id_));
    return;
  }
  // A reveal may be repeated on request; once one has been taken, later ones are dropped quietly
  // and the fighter does not get the action twice.
  if (action_inputs[opponent].set) return;
  // With no commitment of its own, this side could still choose its move after seeing the
  // opponent's.
  if (!commit_sent || commit_hashes[1].empty() || commit_hashes[2].empty()) {
    refuse("reveal before both commitments");
    return;
  }
  const engine::Variant& nonce = args[1];
  if (!nonce.is_string() || !is_lower_hex(nonce.as_string(), COMMIT_NONCE_HEX_LENGTH)) {
    refuse("reveal with nonce " + describe(nonce));
    return;
  }
  const engine::Variant& action = args[2];
  const engine::Variant& data = args[3];
  const engine::Variant& extra = args[4];
  // The digest is computed again from the received values for the opponent's side, so a change to
  // the nonce, action, data or extra after the commitment shows up as a mismatch.
  if (compute_commit_hash(opponent, nonce.as_string(), action, data, extra) != commit_hashes[opponent]) {
    refuse("reveal that does not match the commitment of side " + std::to_string(opponent));
    game_error.emit("you're playing casualty bro");
    return;
  }
  sim::Fighter* fighter = player_objects[opponent];
  if (!fighter) {
    refuse("reveal: no fighter for side " + std::to_string(opponent));
    return;
  }
  // A committed action can still be one the peer may not play; take it and both matches would part.
  std::string why;
  if (!action.is_string()) {
    why = "the action is not a text";
  } else if (action.as_string() == sim::ACTION_UNDO || action.as_string() == sim::ACTION_CONTINUE_AUTO) {
    why = "\"" + action.as_string() + "\" is not the peer's to ask";
  } else {
    const sim::ActionCheck check =
        sim::check_action(*fighter, action.as_string(), data, extra, sim::ActionSource::Peer);
    if (!check) why = check.reason;
  }
  // The match ends here and does not skip the action, because the opponent's machine may already
  // be playing it.
  if (!why.empty()) {
    refuse("revealed action " + describe(action) + ": " + why);
    game_error.emit("The opponent sent an action that cannot be played. The match has stopped.");
    end_game();
    return;
  }
  console("received action: " + action.as_string());
  // The fighter keeps its own copies: the wire's values are not shared with anything.
  action_inputs[opponent] = {action, data.duplicate(true), extra.duplicate(true), true};
  fighter->on_action_selected(action.as_string(), data.duplicate(true), extra.duplicate(true),
                              sim::ActionSource::Peer);
  opponent_action_received.emit(opponent, action, data, extra);
  rpc_("opponent_received_action");
}

void Network::opponent_received_action(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("opponent_received_action from " + std::to_string(sender_id_));
  console("opponent received my action");
}

void Network::reset_action_inputs() {
  // Both sides are cleared together with the commitments. An action left set would make the next
  // turn's reveal look like a repeat and be ignored.
  action_inputs = {{1, {}}, {2, {}}};
  turns_ready = {{1, false}, {2, false}};
  _reset_commit_state();
}

void Network::_reset_commit_state() {
  // The opponent's digest has to go too, or its next commitment would be refused as a second,
  // different one.
  commit_hashes = {{1, ""}, {2, ""}};
  commit_nonce.clear();
  commit_payload = {};
  commit_sent = false;
  reveal_sent = false;
}

void Network::sync_tick() {
  console("notifying opponent");
  rpc_("opponent_tick");
}

void Network::opponent_tick(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("opponent_tick from " + std::to_string(sender_id_));
  console("opponent ready");
  // Only notes that a release is due; finalize_resim drops the note when the match is rebuilt.
  release_pending_ = true;
}

void Network::sync_timer(std::int64_t id, const engine::Variant& time) {
  rpc_("receive_player_timer", {id, time});
}

void Network::receive_player_timer(const engine::Array& args) {
  const std::int64_t id = wire_player_id(args[0]);
  const engine::Variant& timer = args[1];
  // Whole numbers and finite reals pass; NaN and infinity are refused before they can reach a
  // clock or the spectators.
  if (!is_side(id) || !(timer.is_int() || (timer.is_real() && std::isfinite(timer.as_real())))) {
    refuse("receive_player_timer with " + describe(args[0]) + ", " + describe(timer));
    return;
  }
  // The opponent may set only its own clock on this machine, never this side's.
  if (from_wire() && (id == player_id || !sender_is_opponent())) {
    refuse("clock of side " + std::to_string(id) + " from " + std::to_string(sender_id_));
    return;
  }
  sync_timer_request.emit(id, timer);
  engine::Dictionary clock;
  clock.set("id", id);
  clock.set("time", timer);
  _push_to_relay_spectators("spectator_sync_timers", engine::Array{engine::Variant(clock)});
}

void Network::check_players_ready_call(const engine::Array&) {
  if (from_wire() && !sender_is_opponent())
    return refuse("check_players_ready from " + std::to_string(sender_id_));
  check_players_ready.emit();
}

void Network::check_opponent_sent_action(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("check_opponent_sent_action from " + std::to_string(sender_id_));
  console("i've been asked politely if we softlocked");
  // Answers a suspected stall by repeating what was already sent. The receiver takes repeats
  // without harm: an equal digest only retries the reveal, and a second reveal is ignored.
  if (commit_sent) rpc_("multiplayer_commit_hash", {player_id, commit_hashes[player_id]});
  if (reveal_sent) send_current_action_reveal();
  if (!commit_sent && !reveal_sent) console("the answer is no");
}

void Network::no_effect(const engine::Array&) {
  // Does nothing for a valid caller; a call from the wire is still checked, so that one from
  // anybody but the opponent is refused.
  if (from_wire() && !sender_is_opponent()) refuse("call from " + std::to_string(sender_id_));
}

void Network::client_actionable_call(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("client_actionable from " + std::to_string(sender_id_));
  client_actionable.emit();
}

void Network::client_turn_synced(const engine::Array&) {
  // Unlike client_actionable_call, this one may also be run locally, so the sender is checked only
  // for calls from the wire.
  if (from_wire() && !sender_is_opponent())
    return refuse("client_turn_synced from " + std::to_string(sender_id_));
  both_players_actionable.emit();
}

void Network::client_turn_end_call(const engine::Array&) {
  // Reports the opponent's end of turn alone; client_turn_end_synced is the call that signals it
  // for both players.
  if (!sender_is_opponent()) return refuse("client_turn_end from " + std::to_string(sender_id_));
  client_turn_end.emit();
}

void Network::client_turn_end_synced(const engine::Array&) {
  if (from_wire() && !sender_is_opponent())
    return refuse("client_turn_end_synced from " + std::to_string(sender_id_));
  both_players_turn_end.emit();
}

}  // namespace net
