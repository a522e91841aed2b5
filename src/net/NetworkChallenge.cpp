// Replay challenges: one player offers a saved replay to be played on from its end, the other accepts
// or declines, and on acceptance both start the same match with the same sides. The challenge comes
// from the other player, so its payload is inflated within a ceiling and type-checked, and only the
// registered opponent can offer, answer or withdraw one.

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "net/relay/ChallengePayload.h"
#include "net/relay/RelayLink.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/ReplayMods.h"
#include "sim/replay/Version.h"
#include "sim/style/SelectedStyles.h"

namespace net {

using namespace network_log;

void Network::_clear_replay_challenge() {
  relay_replay_data = {};
  relay_replay_challenger_side = 0;
  relay_replay_side = 0;
  relay_replay_challenger_name.clear();
  relay_replay_challenge_pending = false;
}

std::int64_t Network::relay_opponent_id() const {
  const std::int64_t self = get_self_id();
  for (const auto& [id, name] : players)
    if (id != self) return id;
  return 0;
}

void Network::_send_replay_challenge_rpc(const std::string& function_name, const engine::Array& args) {
  if (direct_connect)
    rpc_(function_name, args);
  else if (relay_connected())
    relayed(function_name, args);
}

std::string Network::replay_challenge_decline_text(const std::string& reason, const engine::Variant& detail) {
  if (reason == CHALLENGE_DECLINE_BUSY) return std::string(CHALLENGE_BUSY_TEXT);
  if (reason == CHALLENGE_DECLINE_VERSION) {
    std::string text(CHALLENGE_VERSION_TEXT);
    text.replace(text.find("%s"), 2, detail.is_string() ? detail.as_string() : std::string());
    return text;
  }
  if (reason == CHALLENGE_DECLINE_MISSING_MODS) {
    std::string names;
    if (detail.is_array())
      for (const engine::Variant& name : detail.as_array()) {
        if (!name.is_string()) continue;
        if (!names.empty()) names += ", ";
        names += name.as_string();
      }
    return std::string(CHALLENGE_MISSING_MODS_TEXT) + names;
  }
  return std::string(CHALLENGE_DECLINED_TEXT);
}

std::vector<std::string> Network::missing_characters(const engine::Dictionary& match_data) const {
  static const sim::CharacterRegistry built_in;
  // A match that recorded its mods plays the same here only with the same packages; one recorded
  // before matches kept their mods has none to compare.
  std::vector<std::string> missing;
  if (match_data.has(std::string(sim::MATCH_MODS_KEY)))
    missing = sim::match_mod_differences(match_data, match_mods);
  const engine::Variant selected = match_data.get("selected_characters", {});
  if (!selected.is_dictionary()) return missing;
  for (const std::int64_t side : {1, 2}) {
    const engine::Variant entry = selected.as_dictionary().get(side, {});
    if (!entry.is_dictionary()) continue;
    const engine::Variant name = entry.as_dictionary().get("name", {});
    if (!name.is_string() || name.as_string().empty()) continue;
    const std::string& text = name.as_string();
    // Without the app's registry: the built-in fighters, and scene paths, which the match itself
    // resolves (and refuses to start with when the scene is not there).
    const bool installed =
        has_character ? has_character(text) : text.starts_with("res://") || built_in.has_character(text);
    if (!installed)
      missing.push_back(character_display_name ? character_display_name(text)
                                               : sim::CharacterRegistry::character_display_name(text));
  }
  return missing;
}

// ---- The challenger ----

void Network::send_relay_replay_challenge(const engine::Dictionary& match_data, std::int64_t side) {
  if (!direct_connect && !relay_connected()) return;
  if (game || relay_spectating || !is_side(side) || relay_opponent_id() == 0) return;
  engine::Dictionary payload = match_data.duplicate(true);
  // The frames the replay picker loaded; without a replay manager the match data's own stand.
  if (replay_manager) payload.set("frames", replay_manager->frames().duplicate(true));
  const engine::Bytes compressed = pack_challenge(payload);
  // One message carries the whole challenge: one the link or the relay would drop is refused here,
  // where the player can be told, rather than lost on the way with the challenger left waiting.
  const std::size_t packet = encode_call(std::string(CHALLENGE_CALL), {player_name, compressed, side}).size();
  const std::size_t limit = direct_connect ? MAX_PACKET_BYTES : MAX_CHALLENGE_PACKET_BYTES;
  if (packet > limit) {
    std::string text(CHALLENGE_TOO_LARGE_TEXT);
    text.replace(text.find("%s"), 2, std::to_string((packet + 1023) / 1024));
    text.replace(text.find("%s"), 2, std::to_string(limit / 1024));
    engine::log_warning(LOG, "replay challenge not sent: " + std::to_string(packet) + " bytes");
    relay_replay_challenge_failed.emit(text);
    return;
  }
  relay_replay_data = payload;
  relay_replay_challenger_side = side;
  relay_replay_side = side;
  relay_replay_challenger_name = player_name;
  _send_replay_challenge_rpc("receive_relay_replay_challenge", {player_name, compressed, side});
}

void Network::cancel_relay_replay_challenge() {
  if (relay_replay_data.is_nil()) return;
  _send_replay_challenge_rpc("receive_relay_replay_challenge_cancelled");
  _clear_replay_challenge();
}

void Network::receive_relay_replay_challenge_accepted(const engine::Array&) {
  if (from_wire() && sender_id_ != relay_opponent_id()) {
    refuse("a replay challenge's acceptance from " + std::to_string(sender_id_));
    return;
  }
  // Only an own challenge can be accepted: a challenged side starts its match by its own answer.
  if (!relay_replay_data.is_dictionary() || relay_replay_challenge_pending) return;
  if (!_assign_relay_replay_sides(relay_replay_side)) return;
  const engine::Dictionary payload = relay_replay_data.as_dictionary();
  relay_replay_data = {};
  assign_players_for_replay_challenge(payload);
}

// ---- The challenged side ----

void Network::receive_relay_replay_challenge(const engine::Array& args) {
  if (from_wire() && sender_id_ != relay_opponent_id()) {
    refuse("a replay challenge from " + std::to_string(sender_id_));
    return;
  }
  if (game || relay_spectating || relay_replay_challenge_pending || !relay_replay_data.is_nil()) {
    decline_relay_replay_challenge(std::string(CHALLENGE_DECLINE_BUSY));
    return;
  }
  engine::Expected<engine::Dictionary> payload = unpack_challenge(args[1]);
  if (!payload) {
    refuse("a replay challenge: " + payload.error());
    return;
  }
  // The call's bounds are wide for the packed replay; the name beside it is a player's name.
  if (args[0].is_string() && args[0].as_string().size() > MAX_PLAYER_NAME_BYTES) {
    refuse("a replay challenge with a name of " + std::to_string(args[0].as_string().size()) + " bytes");
    return;
  }
  const engine::Variant& challenger_side = args[2];
  if (!challenger_side.is_int() || !is_side(challenger_side.as_int())) {
    refuse("a replay challenge for a side that is not 1 or 2");
    return;
  }
  // The match is built from these frames: they must be a record that can drive a playback.
  if (engine::Expected<void> frames = sim::check_replay_frames(payload->get("frames", {})); !frames) {
    refuse("a replay challenge's frames: " + frames.error());
    return;
  }
  const engine::Variant version_sent = payload->get("version", {});
  const std::string their_version = version_sent.is_string() ? version_sent.as_string() : std::string();
  if (!their_version.empty() && their_version != sim::VERSION) {
    decline_relay_replay_challenge(std::string(CHALLENGE_DECLINE_VERSION), their_version);
    return;
  }
  if (const std::vector<std::string> missing = missing_characters(*payload); !missing.empty()) {
    engine::Array names;
    for (const std::string& name : missing) names.push_back(name);
    decline_relay_replay_challenge(std::string(CHALLENGE_DECLINE_MISSING_MODS), names);
    return;
  }
  // The challenge is shown before it is taken up: its styles are checked now.
  sim::check_record_styles(*payload, LOG);
  relay_replay_data = *payload;
  relay_replay_challenger_side = challenger_side.as_int();
  relay_replay_side = opponent_player_id(challenger_side.as_int());
  relay_replay_challenger_name = args[0].is_string() ? args[0].as_string() : std::string();
  relay_replay_challenge_pending = true;
  relay_replay_challenge_received.emit(relay_replay_challenger_name, *payload, relay_replay_challenger_side);
}

void Network::accept_relay_replay_challenge() {
  if (!relay_replay_challenge_pending || !relay_replay_data.is_dictionary()) return;
  if (!_assign_relay_replay_sides(relay_replay_side)) return;
  const engine::Dictionary payload = relay_replay_data.as_dictionary();
  relay_replay_data = {};
  relay_replay_challenge_pending = false;
  _send_replay_challenge_rpc("receive_relay_replay_challenge_accepted");
  assign_players_for_replay_challenge(payload);
}

void Network::decline_relay_replay_challenge(const std::string& reason, const engine::Variant& detail) {
  _send_replay_challenge_rpc("receive_relay_replay_challenge_declined", {reason, detail});
  _clear_replay_challenge();
}

void Network::receive_relay_replay_challenge_declined(const engine::Array& args) {
  if (from_wire() && sender_id_ != relay_opponent_id()) {
    refuse("a replay challenge's decline from " + std::to_string(sender_id_));
    return;
  }
  const std::string reason = !args.empty() && args[0].is_string() ? args[0].as_string() : std::string();
  const engine::Variant detail = args.size() > 1 ? args[1] : engine::Variant();
  _clear_replay_challenge();
  relay_replay_challenge_declined.emit(reason, detail);
}

void Network::receive_relay_replay_challenge_cancelled(const engine::Array&) {
  if (from_wire() && sender_id_ != relay_opponent_id()) {
    refuse("a replay challenge's cancel from " + std::to_string(sender_id_));
    return;
  }
  _clear_replay_challenge();
  relay_replay_challenge_cancelled.emit();
}

// ---- Both sides ----

bool Network::_assign_relay_replay_sides(std::int64_t side) {
  const std::int64_t opponent = relay_opponent_id();
  if (!is_side(side) || opponent == 0) return false;
  player_id = side;
  network_ids = {{side, get_self_id()}, {opponent_player_id(side), opponent}};
  return true;
}

void Network::assign_players_for_replay_challenge(const engine::Dictionary& replay_data) {
  if (network_ids.size() < 2) return;
  const engine::Variant frames_sent = replay_data.get("frames", {});
  if (engine::Expected<void> checked = sim::check_replay_frames(frames_sent); !checked) {
    engine::log_warning(LOG, "replay challenge not started: " + checked.error());
    return;
  }
  // The recorded match has not ended here: it goes on with the players.
  engine::Dictionary frames = frames_sent.as_dictionary().duplicate(true);
  if (frames.has("finished")) frames.set("finished", false);
  frames.erase("end_reason");
  if (replay_manager) {
    if (engine::Expected<void> kept = replay_manager->replace_frames(frames); !kept) {
      engine::log_warning(LOG, "replay challenge not started: " + kept.error());
      return;
    }
    replay_manager->playback = true;
    replay_manager->replaying_ingame = true;
  }

  engine::Dictionary match_data = replay_data.duplicate(true);
  match_data.erase("frames");
  sim::check_record_styles(match_data, LOG);
  match_data.set("replay_challenge", true);
  match_data.set("singleplayer", false);
  std::int64_t last_tick = 0;
  for (const int side : {1, 2})
    if (const std::optional<std::int64_t> tick = sim::highest_tick(frames, side))
      last_tick = std::max(last_tick, *tick);
  const engine::Variant length = match_data.get("game_length", {});
  std::int64_t game_length = CHALLENGE_DEFAULT_LENGTH;
  if (length.is_int())
    game_length = length.as_int();
  else if (length.is_real() && std::abs(length.as_real()) < 1e15)
    game_length = static_cast<std::int64_t>(length.as_real());
  if (game_length <= last_tick + CHALLENGE_LENGTH_MARGIN)
    match_data.set("game_length", last_tick + CHALLENGE_EXTRA_LENGTH);
  multiplayer_active = true;
  match_ready.emit(match_data);
}

}  // namespace net
