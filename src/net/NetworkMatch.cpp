// The session's messages around the turns: the character select on both machines, name colours,
// character choices, rematch, forfeit, emotes, chat, the autosave and the style-save permission.
// Each handler checks its arguments and, for a call from the wire, that the opponent's machine sent
// it about the opponent's own side.

#include <cctype>

#include "engine/Log.h"
#include "net/ModCheck.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "net/ProfanityFilter.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/ReplayMods.h"
#include "sim/style/SelectedStyles.h"

namespace net {

using namespace network_log;

namespace {

constexpr std::string_view EMOTE_PREFIX = "/em ";

bool is_short_text(const engine::Variant& v, std::size_t max_bytes) {
  return v.is_string() && v.as_string().size() <= max_bytes;
}

bool is_chat_line(const engine::Variant& v) { return v.is_string() && fits_chat_limit(v.as_string()); }

}  // namespace

bool Network::opponent_names_own_side(const std::string& name, std::int64_t pid) {
  if (!from_wire()) return true;
  if (pid == player_id || !sender_is_opponent()) {
    refuse(name + " for side " + std::to_string(pid) + " from " + std::to_string(sender_id_));
    return false;
  }
  return true;
}

sim::ReplayManager* Network::replays() const {
  if (replay_manager) return replay_manager;
  return game ? game->replay_manager : nullptr;
}

void Network::update_match_data_wait(std::int64_t elapsed_ms) {
  if (match_data_wait_ms_ < 0) return;
  match_data_wait_ms_ -= elapsed_ms;
  if (match_data_wait_ms_ > 0) return;
  match_data_wait_ms_ = -1;
  console("no match data from the host");
  game_error.emit("The host did not send the match. Please try again.");
}

// ---- Operations ----

void Network::begin_game() {
  rematch_menu = false;
  if (!is_host()) return;
  console("starting game");
  rematch_requested = {{1, false}, {2, false}};
  rpc_("open_chara_select");
}

void Network::select_character(const engine::Variant& character, const engine::Variant& style) {
  rpc_("sync_character_selection", {player_id, character, style});
}

void Network::send_name_color() { rpc_("sync_name_color", {player_id, name_color}); }

void Network::request_rematch() { rpc_("send_rematch_request", {player_id}); }

void Network::forfeit(bool opponent) {
  console("forfeiting");
  if (!opponent) {
    rpc_("player_forfeit", {player_id});
    return;
  }
  if (!game) return;
  // This machine's own decision: the opponent is gone and cannot say it.
  const std::int64_t previous = sender_id_;
  sender_id_ = 0;
  player_forfeit({opponent_player_id(player_id)});
  sender_id_ = previous;
}

// Both machines would refuse a longer line: it is not sent (the chat input refuses it first).
void Network::send_chat(const std::string& message) {
  if (!fits_chat_limit(message)) return console("not sending a chat line over the limit");
  rpc_("send_chat_message", {player_id, message});
}

void Network::send_emote(const std::string& message) {
  if (!fits_chat_limit(message)) return console("not sending an emote over the limit");
  rpc_("player_emote", {player_id, message});
}

bool Network::autosave_match_replay(const engine::Dictionary& match_data, const std::string& user1,
                                    const std::string& user2) {
  sim::ReplayManager* manager = replays();
  if (replay_saved || !manager) return false;
  replay_saved = true;
  sim::EncodedReplay replay = manager->make_mp_autosave(match_data, user1, user2);
  if (write_autosave) {
    write_autosave(std::move(replay));
    return true;
  }
  const sim::ReplaySaveResult saved = sim::ReplayManager::write_autosave(replay);
  if (!saved) engine::log_warning(LOG, "the match's replay was not saved: " + saved.error());
  return saved.ok();
}

void Network::request_style_save(std::int64_t target_player_id, const std::string& requester_name,
                                 const std::string& style_name) {
  rpc_("receive_style_save_request", {target_player_id, requester_name, style_name});
}

void Network::answer_style_save(std::int64_t target_player_id, std::int64_t requester_id,
                                const std::string& requester_name, bool allowed) {
  rpc_("receive_style_save_response", {target_player_id, requester_id, requester_name, allowed});
}

bool Network::is_name_color(const std::string& hex) {
  if (hex.size() != 6) return false;
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Network::player_name_color(std::int64_t pid) const {
  if (const auto sent = player_name_colors.find(pid);
      sent != player_name_colors.end() && !sent->second.empty())
    return sent->second;
  if (pid == player_id && !name_color.empty()) return name_color;
  return pid == 2 ? "ff333d" : "1d8df5";
}

// ---- Messages ----

void Network::open_chara_select(const engine::Array&) {
  // Only the host starts the character select.
  if (from_wire() && (is_host() || sender_id_ != server_network_id())) {
    refuse("open_chara_select from " + std::to_string(sender_id_));
    return;
  }
  console("opening character select");
  if (sim::ReplayManager* manager = replays()) {
    manager->playback = false;
    manager->replaying_ingame = false;
    manager->resimulating = false;
    manager->resim_tick.reset();
  }
  player_name_colors.clear();
  sides_chosen_.clear();
  match_data_wait_ms_ = -1;
  own_pick_ = {};
  locked_in_ = own_ready_ = guest_ready_ = lacks_characters_ = false;
  if (!name_color.empty()) send_name_color();
  pending_start = true;
  start_game.emit();
}

void Network::sync_name_color(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  const engine::Variant& hex = args[1];
  if (!is_side(pid) || !hex.is_string() || !(hex.as_string().empty() || is_name_color(hex.as_string()))) {
    refuse("sync_name_color with a bad side or colour");
    return;
  }
  if (!opponent_names_own_side("sync_name_color", pid)) return;
  player_name_colors[pid] = hex.as_string();
}

void Network::sync_character_selection(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  const engine::Variant& character = args[1];
  const engine::Variant style = args.size() > 2 ? args[2] : engine::Variant();
  const engine::Variant* name = character.is_dictionary() ? character.as_dictionary().find("name") : nullptr;
  if (!is_side(pid) || !name || !is_short_text(*name, MAX_CHARACTER_NAME_BYTES) ||
      !(style.is_nil() || style.is_dictionary())) {
    refuse("sync_character_selection with a bad side, character or style");
    return;
  }
  if (!opponent_names_own_side("sync_character_selection", pid)) return;
  // A record that fails the style check is no style: the pick stands and the fighter wears the default
  // look. Own picks come from this user's files and pass the same check.
  const sim::CheckedStyle checked = sim::check_style(style);
  if (!checked.refusal.empty()) refuse("the style of side " + std::to_string(pid) + ": " + checked.refusal);
  console("player " + std::to_string(pid) + " selected character");
  if (!from_wire() && pid == player_id) own_pick_ = character.duplicate(true);
  sides_chosen_.insert(pid);
  if (sides_chosen_.size() == 2 && !is_host() && match_data_wait_ms_ < 0)
    match_data_wait_ms_ = MATCH_DATA_TIMEOUT_MS;
  // The listeners keep their own copies: the wire's values are not shared with anything.
  character_selected.emit(pid, character.duplicate(true), checked.value);
}

bool Network::match_holds_own_pick(const engine::Dictionary& match_data) const {
  // Nothing picked here, or a pick that names no character: a headless peer plays what the host sends
  // (it picks only to send its style).
  if (own_pick_.is_nil() || own_pick_.as_dictionary().get("name") == engine::Variant("")) return true;
  const engine::Variant* chars = match_data.find("selected_characters");
  if (!chars || !chars->is_dictionary()) return false;
  const engine::Variant* own = chars->as_dictionary().find(engine::Variant(player_id));
  const engine::Variant* name = own && own->is_dictionary() ? own->as_dictionary().find("name") : nullptr;
  const engine::Variant* picked = own_pick_.as_dictionary().find("name");
  return name && picked && *name == *picked;
}

std::vector<std::string> Network::ready_locked_in_match(const engine::Dictionary& match_data) {
  // The match's mods before its characters: with other packages the two machines would play two
  // different matches from the same actions.
  if (const std::vector<std::string> differing = sim::match_mod_differences(match_data, match_mods);
      !differing.empty()) {
    if (locked_in_) {
      engine::Array names;
      for (std::size_t i = 0; i < differing.size() && i < MAX_MOD_DIFFERENCE_NAMES; ++i)
        names.push_back(differing[i].substr(0, MAX_MOD_DIFFERENCE_BYTES));
      rpc_("match_mods_missing", {player_id, names, std::string(MATCH_MODS_DIFFER)});
    }
    return differing;
  }
  // Both picks again, whoever sent them: a custom fighter that not both machines hold never starts.
  if (const auto unavailable = unavailable_picks(match_data); !unavailable.empty()) {
    std::vector<std::string> names;
    engine::Array lacking_here;
    for (const auto& [name, here] : unavailable) {
      names.push_back(name);
      if (here) lacking_here.push_back(name);
    }
    if (!locked_in_) return names;
    if (!lacking_here.empty()) {
      rpc_("match_mods_missing", {player_id, lacking_here});
    } else {
      // Only the other machine lacks them; it says so itself, and this one starts nothing either way.
      lacks_characters_ = true;
      std::string text(OPPONENT_MISSING_MODS_TEXT);
      for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
      match_refused.emit(text);
    }
    return names;
  }
  const std::vector<std::string> missing =
      load_match_characters ? load_match_characters(match_data) : missing_characters(match_data);
  if (!locked_in_) return missing;
  own_ready_ = missing.empty();
  if (!missing.empty()) {
    engine::Array names;
    for (const std::string& name : missing) names.push_back(name.substr(0, MAX_CHARACTER_NAME_BYTES));
    rpc_("match_mods_missing", {player_id, names});
  } else if (!is_host()) {
    rpc_("go_button_activate");
  }
  return missing;
}

void Network::press_start() {
  // The guest starts only a match both machines can play.
  if (!is_host() || !locked_in_ || !own_ready_ || !guest_ready_ || lacks_characters_) return;
  locked_in_ = false;
  rpc_("go_button_pressed");
}

void Network::go_button_activate(const engine::Array&) {
  if (!is_host() || !sender_is_opponent() || !locked_in_ || lacks_characters_) {
    refuse("go_button_activate from " + std::to_string(sender_id_));
    return;
  }
  guest_ready_ = true;
  start_activated.emit();
}

void Network::go_button_pressed(const engine::Array&) {
  if (is_host() || sender_id_ != server_network_id() || !locked_in_ || lacks_characters_) {
    refuse("go_button_pressed from " + std::to_string(sender_id_));
    return;
  }
  locked_in_ = false;
  start_pressed.emit();
}

void Network::match_mods_missing(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  const engine::Variant& names = args[1];
  // Without a third argument the names are characters; with MATCH_MODS_DIFFER, the match's mods.
  const bool mods = args.size() > 2 && args[2] == engine::Variant(MATCH_MODS_DIFFER);
  const std::size_t max_names = mods ? MAX_MOD_DIFFERENCE_NAMES : 2;
  const std::size_t max_bytes = mods ? MAX_MOD_DIFFERENCE_BYTES : MAX_CHARACTER_NAME_BYTES;
  bool names_ok = names.is_array() && !names.as_array().empty() && names.as_array().size() <= max_names &&
                  (args.size() < 3 || mods);
  if (names_ok)
    for (const engine::Variant& name : names.as_array())
      names_ok = names_ok && is_short_text(name, max_bytes);
  if (!is_side(pid) || !names_ok || !locked_in_) {
    refuse("match_mods_missing with a bad side or names");
    return;
  }
  if (!opponent_names_own_side("match_mods_missing", pid)) return;
  // Neither machine starts this match.
  lacks_characters_ = true;
  std::string text(mods ? MODS_DIFFER_TEXT
                        : (pid == player_id ? SPECTATE_MISSING_MODS_TEXT : OPPONENT_MISSING_MODS_TEXT));
  for (std::size_t i = 0; i < names.as_array().size(); ++i)
    text += (i ? ", " : "") + ProfanityFilter::filter(names.as_array()[i].as_string());
  if (mods)
    console(pid == player_id ? "this side runs other mods than the match"
                             : "the opponent runs other mods than the match");
  else
    console(pid == player_id ? "this side lacks the match's characters"
                             : "the opponent lacks the match's characters");
  match_refused.emit(text);
}

void Network::send_rematch_request(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  if (!is_side(pid)) {
    refuse("send_rematch_request for side " + std::to_string(pid));
    return;
  }
  if (!opponent_names_own_side("send_rematch_request", pid)) return;
  rematch_requested[pid] = true;
  if (!rematch_requested[1] || !rematch_requested[2] || !is_host()) return;
  if (sim::ReplayManager* manager = replays()) manager->init();
  begin_game();
}

void Network::player_forfeit(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  if (!is_side(pid)) {
    refuse("player_forfeit for side " + std::to_string(pid));
    return;
  }
  // A peer gives up for its own side only.
  if (!opponent_names_own_side("player_forfeit", pid)) return;
  if (!relay_spectating) _push_to_relay_spectators("spectator_player_forfeit", pid);
  if (!game) return;
  game->forfeit(pid);
}

void Network::player_emote(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  const engine::Variant& message = args[1];
  if (!is_side(pid) || !is_chat_line(message)) {
    refuse("player_emote with a bad side or message");
    return;
  }
  if (!opponent_names_own_side("player_emote", pid)) return;
  sim::Fighter* fighter = game ? game->get_player(pid) : nullptr;
  if (!fighter) return;
  const std::string& line = message.as_string();
  const std::size_t prefix = line.rfind(EMOTE_PREFIX);
  fighter->emote(ProfanityFilter::filter(
      prefix == std::string::npos ? line : line.substr(prefix + EMOTE_PREFIX.size())));
}

void Network::send_chat_message(const engine::Array& args) {
  const std::int64_t pid = wire_player_id(args[0]);
  const engine::Variant& message = args[1];
  if (!is_side(pid) || !is_chat_line(message)) {
    refuse("send_chat_message with a bad side or message");
    return;
  }
  // A peer posts as its own side only.
  if (!opponent_names_own_side("send_chat_message", pid)) return;
  chat_message_received.emit(pid, ProfanityFilter::filter(message.as_string()));
}

void Network::receive_style_save_request(const engine::Array& args) {
  if (!sender_is_opponent()) return refuse("receive_style_save_request from " + std::to_string(sender_id_));
  const std::int64_t target = wire_player_id(args[0]);
  if (!is_side(target) || !is_short_text(args[1], MAX_PLAYER_NAME_BYTES) ||
      !is_short_text(args[2], MAX_STYLE_NAME_BYTES)) {
    refuse("receive_style_save_request with a bad side or name");
    return;
  }
  // The direct link knows the asker by the name it gives only.
  style_save_request_received.emit(target, 0, args[1].as_string(), args[2].as_string());
}

void Network::receive_style_save_response(const engine::Array& args) {
  if (!sender_is_opponent()) return refuse("receive_style_save_response from " + std::to_string(sender_id_));
  const std::int64_t target = wire_player_id(args[0]);
  if (!is_side(target) || !args[1].is_int() || !is_short_text(args[2], MAX_PLAYER_NAME_BYTES) ||
      !args[3].is_bool()) {
    refuse("receive_style_save_response with a bad side, id, name or answer");
    return;
  }
  // Only the owner of a style answers for it: the peer plays the opponent's side.
  if (target != opponent_player_id(player_id)) {
    refuse("receive_style_save_response for side " + std::to_string(target));
    return;
  }
  style_save_response_received.emit(target, args[1].as_int(), args[2].as_string(), args[3].as_bool());
}

}  // namespace net
