// Lobby chat: the envelope each line travels in, the records lines are filed in (the lobby's and one per
// match), the history a joining member asks the owner for and a new spectator asks the fighter for,
// merged without duplicates, and the moderation of other members (mute, block, the member actions).
//
// Everything that comes in is checked before it is kept: a sender must be a member; texts must be
// UTF-8 within the line limit, and any line break becomes a space, so no line can pass for a system
// line; a message id counts only when it names the real sender; history answers are taken only from
// the member asked, entry by entry, with their counts capped; a match record exists only for a key of
// two members, and there are at most CHAT_MATCH_RECORDS_MAX of them, so made-up keys cannot grow what
// the owner sends a newcomer. The owner's answer always fits one packet.

#include <algorithm>
#include <charconv>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MsgPack.h"
#include "store/Steam.h"
#include "store/lobby/LobbyPackets.h"
#include "store/lobby/SteamLobby.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";
// The envelope is read with a bound of its own: the store caps a chat message well below it.
constexpr std::size_t MAX_ENVELOPE_BYTES = 8192;
// The only scopes acted on are "match" and "lobby", five bytes each; a longer value is read as
// empty and the sender's status then decides.
constexpr std::size_t MAX_SCOPE_BYTES = 16;
// Two ids of up to 19 digits and the underscore between them make 39 bytes, so a key built from
// any two 64-bit ids fits.
constexpr std::size_t MAX_MATCH_KEY_BYTES = 48;
// Room left in the owner's answer for the frame around the records.
constexpr std::size_t ANSWER_HEADROOM_BYTES = 4096;

void log(const std::string& message) { engine::log_info(LOG, message); }

// The casts matter: where char is signed, UTF-8 bytes from 0x80 up would compare as negative and
// be stripped as if they were spaces. The result is a view into the argument and must not outlive
// it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

// A missing key, a value of another type and a text over `max` all give an empty string; a long
// text is dropped whole, never cut, so no half character can result.
std::string text_of(const Dictionary& d, const char* key, std::size_t max) {
  const Variant* v = d.find(key);
  if (!v || !v->is_string() || v->as_string().size() > max) return std::string();
  return v->as_string();
}

// Empty input is false, which is what makes checked_message_id refuse doubled and trailing dashes.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_watching_status(const std::string& status) {
  return status == STATUS_FIGHTING || status == STATUS_SPECTATING;
}

// Encodes the whole value just to measure it, so the cost grows with the record.
std::size_t encoded_size(const Variant& v) { return engine::encode_msgpack(v).size(); }

}  // namespace

// These are the keys _on_chat_packet answers to; a new one has to be added in both places.
const std::vector<std::string_view>& SteamLobby::chat_keys() {
  static const std::vector<std::string_view> keys = {"request_chat_history", "chat_history_response",
                                                     "request_match_history", "match_history_response"};
  return keys;
}

// ---- Texts and ids ----

std::optional<std::string> SteamLobby::checked_chat_text(std::string_view text) {
  // Checked before the loop, so the multi-byte tests below can rely on well-formed sequences.
  if (!engine::is_valid_utf8(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  // Each control character becomes one space and runs are not merged: "a\r\nb" comes out with two
  // spaces. The output is never longer than the input, so the reserve above is enough.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // The C1 controls, U+0085 (next line) among them.
      out += ' ';
      // Skips the second byte of the pair; copied on its own it would leave invalid UTF-8 in the
      // output.
      ++i;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      // The line and paragraph separators.
      out += ' ';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  // Trimming comes after the replacement, so breaks at either end vanish too, and the limit
  // applies to what is left. Callers test for an empty text as well as for no value.
  const std::string_view kept = trimmed(out);
  if (!engine::fits_chat_limit(kept)) return std::nullopt;
  return std::string(kept);
}

// Returns the id unchanged or an empty string. For sender 42, "42-1700-7-3" loses "42-" and leaves
// three runs of digits, so it is accepted; "42-1700-7" leaves two and "43-1700-7-3" has the wrong
// prefix, so both give an empty string. The dash in the prefix keeps sender 4 from matching an id
// of sender 42.
std::string SteamLobby::checked_message_id(std::int64_t sender, std::string_view id) {
  if (sender <= 0 || id.empty() || id.size() > CHAT_MESSAGE_ID_MAX_BYTES) return std::string();
  const std::string prefix = std::to_string(sender) + "-";
  if (id.substr(0, prefix.size()) != prefix) return std::string();
  // The rest is the token (seconds "-" a number) and the sequence, all decimal.
  std::string_view rest = id.substr(prefix.size());
  int parts = 0;
  while (true) {
    const std::size_t dash = rest.find('-');
    // On the last part `dash` is npos and substr takes all that remains, so the final part is
    // tested before the loop ends.
    if (!all_digits(rest.substr(0, dash))) return std::string();
    ++parts;
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  return parts == 3 ? std::string(id) : std::string();
}

// ---- Sending ----

bool SteamLobby::send_chat_message(const std::string& message, const std::string& scope) {
  // Line breaks inside the text are not replaced here; _on_Lobby_Message does that for every line,
  // our own included.
  const std::string_view line = trimmed(message);
  if (line.empty()) return false;
  if (!engine::fits_chat_limit(line) || !engine::is_valid_utf8(line)) {
    log("refused a chat line of " + std::to_string(line.size()) + " bytes");
    return false;
  }
  Dictionary envelope{{"v", 1}, {"text", std::string(line)}, {"scope", scope}};
  // The number goes up before the send, so a failed send leaves a gap in the sequence instead of
  // an id that is used again.
  ++_chat_seq;
  // The layout must stay in step with checked_message_id, which wants exactly three decimal parts
  // after the sender's id; otherwise receivers drop the id and duplicates are recognised by text
  // alone.
  envelope.set("id", std::to_string(own_id()) + "-" + _chat_session_token + "-" + std::to_string(_chat_seq));
  if (scope == "match") envelope.set("match_key", current_match_key());
  // Nothing is filed here. Our own line is recorded when the store delivers it back to
  // _on_Lobby_Message, so success means it was handed over, not that it is in the history yet.
  if (LOBBY_ID == 0 || !steam_.sendLobbyChatMsg(LOBBY_ID, engine::to_json_text(Variant(envelope)))) {
    const std::string text(CHAT_SEND_FAILED_TEXT);
    if (hooks_.console)
      hooks_.console(text);
    else
      engine::log_warning(LOG, text);
    return false;
  }
  return true;
}

// ---- Receiving and filing ----

void SteamLobby::_on_Lobby_Message(std::int64_t lobby_id, std::int64_t user, const std::string& message,
                                   std::int64_t) {
  if (LOBBY_ID == 0 || lobby_id != LOBBY_ID || user == 0) return;
  if (user != own_id() && !is_store_member(user)) return;
  // take_chat_allowance has to stay last: it spends a line and may mute the sender, so our own
  // lines and those of members already silenced must not reach it.
  if (user != own_id() && !is_silenced(user) && !take_chat_allowance(user)) return;
  // The raw message is the default text. Anything that is not a version 1 envelope, such as a
  // plain line that happens to begin with a brace, is shown as it came, without scope, key or id.
  std::string text = message, scope, carried, id;
  if (message.size() <= MAX_ENVELOPE_BYTES && !message.empty() && message.front() == '{') {
    engine::JsonResult parsed = engine::parse_json(message, MAX_ENVELOPE_BYTES, 4);
    if (parsed && parsed.value().is_dictionary()) {
      const Dictionary envelope = parsed.value().as_dictionary();
      const Variant v = envelope.get("v");
      if (v.is_int() && v.as_int() == 1) {
        // From here the envelope replaces the raw message. If its text is missing or too long the
        // line becomes empty and is ignored below; the JSON itself is never shown.
        text = text_of(envelope, "text", MAX_ENVELOPE_BYTES);
        scope = text_of(envelope, "scope", MAX_SCOPE_BYTES);
        carried = text_of(envelope, "match_key", MAX_MATCH_KEY_BYTES);
        // A bad id does not cost the sender the line: it is kept with an empty id.
        id = checked_message_id(user, text_of(envelope, "id", CHAT_MESSAGE_ID_MAX_BYTES));
      }
    }
  }
  const std::optional<std::string> line = checked_chat_text(text);
  if (!line || line->empty()) {
    log("ignored a chat line from " + std::to_string(user) + " that cannot be shown");
    return;
  }
  // An unknown scope is treated like none, and chat_target then goes by the sender's status.
  if (scope != "match" && scope != "lobby") scope.clear();
  // There are three outcomes: no value files the line in the lobby record, a key files it under
  // that match, and an empty key means a match line with no valid match, which is announced but
  // not filed.
  const std::optional<std::string> target = chat_target(user, scope, carried);
  if (user == own_id() || !is_silenced(user)) {
    if (!target)
      record_chat_message(user, *line, "lobby", "", id);
    else if (!target->empty())
      record_chat_message(user, *line, "match", *target, id);
  }
  // This is also emitted for silenced senders, whose lines are only kept out of the records, so
  // hiding them is up to the listener. An empty last argument can mean the lobby record or no
  // record at all.
  chat_message_received.emit(user, *line, scope, target ? *target : std::string());
}

// Each sender holds up to CHAT_FLOOD_BURST lines, spends one per message and regains one per
// CHAT_FLOOD_REFILL_MS. Running out mutes the sender, and the line that found the allowance empty
// is dropped.
bool SteamLobby::take_chat_allowance(std::int64_t sender) {
  const auto it = chat_allowance_.try_emplace(sender, ChatAllowance{CHAT_FLOOD_BURST, clock_ms_}).first;
  ChatAllowance& a = it->second;
  const std::int64_t grown = (clock_ms_ - a.since_ms) / CHAT_FLOOD_REFILL_MS;
  if (grown > 0) {
    a.lines = std::min(CHAT_FLOOD_BURST, a.lines + grown);
    // Moves on by whole intervals only, so the remainder is not lost. With an interval of 1000 ms,
    // a start at 5000 and a clock at 7500, two lines are regained, the start becomes 7000 and 500
    // ms already count toward the next one.
    a.since_ms += grown * CHAT_FLOOD_REFILL_MS;
  }
  // While the allowance is full no time is saved up: the next interval is counted from the line
  // being spent now.
  if (a.lines == CHAT_FLOOD_BURST) a.since_ms = clock_ms_;
  if (a.lines > 0) {
    --a.lines;
    return true;
  }
  log("muted " + std::to_string(sender) + " for flooding the chat");
  // This ends the life of `a` and `it`, so neither may be used below. If the member is unmuted
  // later, the next line starts with a full allowance.
  chat_allowance_.erase(it);
  set_muted(sender, true);
  chat_flood_muted.emit(sender);
  return false;
}

// Gives no value for the lobby record, otherwise the match key, which is empty when no match of
// two present members can be found.
std::optional<std::string> SteamLobby::chat_target(std::int64_t sender, const std::string& scope,
                                                   const std::string& carried) {
  const bool own = sender == own_id();
  if (scope == "lobby") return std::nullopt;
  std::string key;
  if (scope == "match") {
    // A carried key is the sender's word only: it counts when it is the match the sender's own
    // member data names (ours: the match we are in), so nobody files lines under a key made up.
    key = own ? current_match_key() : match_key_for_user(sender);
    // Our own line carries the key written when it was sent. It is preferred because we may have
    // left or changed the match by the time the line comes back.
    if (own && !carried.empty() && is_member_match_key(carried)) key = carried;
  } else if (own) {
    // A line without a scope belongs to the match only while its sender fights or spectates; in
    // any other status it is a lobby line.
    if (!is_watching_status(get_status())) return std::nullopt;
    key = current_match_key();
  } else {
    if (!is_watching_status(member_status(sender))) return std::nullopt;
    key = match_key_for_user(sender);
  }
  if (!key.empty() && !is_member_match_key(key)) key.clear();
  return key;
}

void SteamLobby::record_chat_message(std::int64_t steam_id, const std::string& message,
                                     const std::string& scope, const std::string& match_key,
                                     const std::string& id) {
  // All three keys are set even when the id is empty, because merge_chat_entries reads them
  // without checking.
  const Variant entry(Dictionary{{"steam_id", steam_id}, {"message", message}, {"id", id}});
  // A match line without a key would land in the lobby record, which is why _on_Lobby_Message
  // leaves out the call when the target is empty.
  if (scope != "match" || match_key.empty()) {
    lobby_chat_history.push_back(entry);
    while (lobby_chat_history.size() > CHAT_HISTORY_LOBBY_MAX) lobby_chat_history.erase_at(0);
    return;
  }
  Array& record = match_record(match_key);
  record.push_back(entry);
  while (record.size() > CHAT_HISTORY_MATCH_MAX) record.erase_at(0);
}

// Returns the record itself, created if needed. Don't hold the reference across another call with
// a different key, since that may erase or add records.
Array& SteamLobby::match_record(const std::string& match_key) {
  if (!match_chat_history.has(match_key)) {
    // The oldest record goes first, never the one of the match we are in.
    while (match_chat_history.size() >= CHAT_MATCH_RECORDS_MAX) {
      // `keys` is a copy, so `victim` stays valid while the dictionary loses the entry.
      const std::vector<Variant> keys = match_chat_history.keys();
      const auto victim = std::find_if(keys.begin(), keys.end(), [this](const Variant& k) {
        return k.as_string() != current_match_key();
      });
      // If the only record left is that of the current match, it goes after all; the loop would
      // never end otherwise.
      match_chat_history.erase(victim == keys.end() ? keys.front() : *victim);
    }
    match_chat_history.set(match_key, Array());
  }
  return match_chat_history.find(match_key)->as_array();
}

void SteamLobby::clear_chat_history() {
  lobby_chat_history = Array();
  match_chat_history = Dictionary();
}

std::string SteamLobby::member_status(std::int64_t steam_id) const {
  if (LOBBY_ID == 0) return std::string();
  std::string status = checked_member_status(steam_.getLobbyMemberData(LOBBY_ID, steam_id, "status"));
  // A member gone from the store keeps the status the last member list saw.
  if (status.empty())
    if (const LobbyMember* m = get_lobby_member(steam_id)) status = m->status;
  return status;
}

// Zero stands for no lobby, no member or no usable id, and callers treat it as nobody.
std::int64_t SteamLobby::member_id_data(std::int64_t steam_id, const char* key) const {
  if (LOBBY_ID == 0 || steam_id == 0) return 0;
  return checked_member_id(steam_.getLobbyMemberData(LOBBY_ID, steam_id, key));
}

// A fighter's key comes from its own opponent_id; a spectator's takes two steps. If member 30
// spectates 10 and 10 names 20 as opponent, the key is match_key_for(10, 20), the same one that
// 10's own lines are filed under.
std::string SteamLobby::match_key_for_user(std::int64_t steam_id) {
  if (LOBBY_ID == 0 || steam_id == 0) return std::string();
  const std::string status = member_status(steam_id);
  if (status == STATUS_FIGHTING) return match_key_for(steam_id, member_id_data(steam_id, "opponent_id"));
  if (status == STATUS_SPECTATING) {
    const std::int64_t fighter = member_id_data(steam_id, "spectating_id");
    if (fighter == 0) return std::string();
    return match_key_for(fighter, member_id_data(fighter, "opponent_id"));
  }
  return std::string();
}

bool SteamLobby::is_member_match_key(const std::string& key) const {
  const std::size_t cut = key.find('_');
  if (cut == std::string::npos) return false;
  const std::int64_t a = checked_member_id(std::string_view(key).substr(0, cut));
  const std::int64_t b = checked_member_id(std::string_view(key).substr(cut + 1));
  // The key is rebuilt from its two ids and compared, so another spelling of the same pair cannot
  // open a second record beside the real one.
  if (a == 0 || b == 0 || match_key_for(a, b) != key) return false;
  const auto member = [this](std::int64_t id) { return id == own_id() || is_store_member(id); };
  // Both players must be in the lobby now. Once one of them leaves, the key is refused for new
  // lines and for history answers.
  return member(a) && member(b);
}

// ---- Merging ----

Array SteamLobby::merge_chat_entries(const Array& snapshot, const Array& local, std::size_t cap) {
  Array merged = snapshot.duplicate(true);
  std::set<std::string> ids;
  for (const Variant& e : merged) {
    const std::string id = e.as_dictionary().get("id").as_string();
    if (!id.empty()) ids.insert(id);
  }
  for (const Variant& entry : local) {
    const Dictionary& e = entry.as_dictionary();
    const std::string id = e.get("id").as_string();
    bool present = false;
    if (!id.empty()) {
      // An id names one line of one sender: it is looked for everywhere, not only in the last
      // entries, so lines that came in while the answer travelled are never kept twice.
      present = ids.contains(id);
    }
    if (!present) {
      // The window is taken from the end of the growing result, so it also covers local entries
      // just added: equal lines of one sender without ids collapse into one when they are this
      // close.
      const std::size_t from =
          merged.size() > CHAT_DUPLICATE_WINDOW ? merged.size() - CHAT_DUPLICATE_WINDOW : 0;
      for (std::size_t i = from; i < merged.size() && !present; ++i) {
        const Dictionary& m = merged[i].as_dictionary();
        const std::string other = m.get("id").as_string();
        // Both have ids and the set has already shown that they differ, so these are two lines
        // even if the same words were said twice.
        if (!id.empty() && !other.empty()) continue;
        present = m.get("steam_id") == e.get("steam_id") && m.get("message") == e.get("message");
      }
    }
    if (present) continue;
    merged.push_back(entry.duplicate(true));
    if (!id.empty()) ids.insert(id);
  }
  while (merged.size() > cap) merged.erase_at(0);
  return merged;
}

namespace {

// An answer's entries as they may be kept: each a dictionary with a member's id and a text that can
// be shown, its id only when it names that member; the rest is dropped, and at most `cap` of the
// newest are taken.
Array checked_entries(const Array& entries, std::size_t cap) {
  Array out;
  // The newest entries are at the end, so the surplus is skipped at the front: 120 entries with a
  // cap of 100 start at index 20. Entries refused below are not made up for with older ones.
  const std::size_t from = entries.size() > cap ? entries.size() - cap : 0;
  for (std::size_t i = from; i < entries.size(); ++i) {
    if (!entries[i].is_dictionary()) continue;
    const Dictionary& e = entries[i].as_dictionary();
    const Variant sender = e.get("steam_id");
    const Variant message = e.get("message");
    const Variant id = e.get("id");
    // Only the form of the sender's id is tested, not presence in the lobby, so lines of people
    // who have since left stay in the history.
    if (!sender.is_int() || sender.as_int() <= 0 || !message.is_string()) continue;
    const std::optional<std::string> text = SteamLobby::checked_chat_text(message.as_string());
    if (!text || text->empty()) continue;
    // An id that does not fit the sender is blanked and the entry kept; merging then compares it
    // by sender and text.
    const std::string checked_id =
        id.is_string() ? SteamLobby::checked_message_id(sender.as_int(), id.as_string()) : std::string();
    out.push_back(Variant(Dictionary{{"steam_id", sender}, {"message", *text}, {"id", checked_id}}));
  }
  return out;
}

}  // namespace

// ---- History requests ----

void SteamLobby::set_loading(bool& flag, bool on) {
  if (flag == on) return;
  // Set before the signal, so a listener that reads the flag sees the new state.
  flag = on;
  chat_history_loading_changed.emit();
}

void SteamLobby::end_chat_requests() {
  // Timers already queued are not removed. Raising both generations makes them do nothing when
  // they fire, so one from an earlier lobby cannot touch a later request.
  ++_lobby_history_gen;
  ++_match_history_gen;
  _awaiting_lobby_history = false;
  _awaiting_match_history = false;
  _match_history_key.clear();
  set_loading(loading_lobby_chat_history, false);
  set_loading(loading_match_chat_history, false);
  hide_lobby_user_popup();
}

void SteamLobby::run_chat_timers(std::int64_t elapsed_ms) {
  if (chat_timers_.empty()) return;
  std::vector<ChatTimer> due;
  for (auto it = chat_timers_.begin(); it != chat_timers_.end();) {
    it->left_ms -= elapsed_ms;
    if (it->left_ms <= 0) {
      // Due timers are moved out before any of them runs, because a callback may queue a new one
      // through after_ms (the retries do), which would upset the iteration. A timer added that way
      // also does not lose this call's elapsed time.
      due.push_back(std::move(*it));
      it = chat_timers_.erase(it);
    } else {
      ++it;
    }
  }
  for (ChatTimer& t : due) t.fn();
}

void SteamLobby::request_chat_history() {
  if (LOBBY_ID == 0) return;
  // A new request makes the timers and retries of the previous one stale.
  const std::int64_t gen = ++_lobby_history_gen;
  _awaiting_lobby_history = true;
  set_loading(loading_lobby_chat_history, true);
  after_ms(CHAT_HISTORY_LOADING_TIMEOUT_MS, [this, gen] {
    // The timeout ends only the loading state; _awaiting_lobby_history stays on, so a late answer
    // is still merged.
    if (gen == _lobby_history_gen) set_loading(loading_lobby_chat_history, false);
  });
  lobby_history_attempt(gen, LOBBY_ID, 0);
}

void SteamLobby::lobby_history_attempt(std::int64_t gen, std::int64_t lobby, std::int64_t attempt) {
  if (gen != _lobby_history_gen || !_awaiting_lobby_history || LOBBY_ID == 0 || LOBBY_ID != lobby) return;
  // The owner is looked up again on every attempt because it may change between them. LOBBY_OWNER
  // must follow, as _on_chat_packet takes the answer from that member only.
  const std::int64_t owner = steam_.getLobbyOwner(LOBBY_ID);
  if (owner != 0) LOBBY_OWNER = owner;
  // If ownership has passed to us there is nobody left to ask, and our own record stands.
  if (am_i_lobby_owner()) {
    _awaiting_lobby_history = false;
    set_loading(loading_lobby_chat_history, false);
    return;
  }
  if (owner != 0) send_packet(owner, Dictionary{{"request_chat_history", own_id()}});
  // Attempts count from 0, so a maximum of 3 sends at attempts 0, 1 and 2. A try that found no
  // owner sends nothing but still uses up its turn.
  if (attempt + 1 < CHAT_HISTORY_MAX_REQUESTS)
    after_ms(CHAT_HISTORY_RETRY_INTERVAL_MS,
             [this, gen, lobby, attempt] { lobby_history_attempt(gen, lobby, attempt + 1); });
}

// An answer is accepted only from SPECTATING_ID, so `host_id` has to be the fighter being watched
// when it arrives.
void SteamLobby::request_match_history(std::int64_t host_id, const std::string& match_key) {
  if (LOBBY_ID == 0 || host_id == 0 || host_id == own_id() || match_key.empty()) return;
  const std::int64_t gen = ++_match_history_gen;
  _awaiting_match_history = true;
  // Kept for two uses: each retry sends it, and take_match_history_answer refuses an answer that
  // names another key.
  _match_history_key = match_key;
  set_loading(loading_match_chat_history, true);
  after_ms(CHAT_HISTORY_LOADING_TIMEOUT_MS, [this, gen] {
    if (gen == _match_history_gen) set_loading(loading_match_chat_history, false);
  });
  match_history_attempt(gen, LOBBY_ID, host_id, 0);
}

void SteamLobby::match_history_attempt(std::int64_t gen, std::int64_t lobby, std::int64_t host,
                                       std::int64_t attempt) {
  if (gen != _match_history_gen || !_awaiting_match_history || LOBBY_ID == 0 || LOBBY_ID != lobby) return;
  send_packet(host, Dictionary{{"request_match_history", own_id()}, {"match_key", _match_history_key}});
  if (attempt + 1 < CHAT_HISTORY_MAX_REQUESTS)
    after_ms(CHAT_HISTORY_RETRY_INTERVAL_MS,
             [this, gen, lobby, host, attempt] { match_history_attempt(gen, lobby, host, attempt + 1); });
}

Dictionary SteamLobby::history_answer() const {
  // The lobby record always fits (its cap times the longest entry is below a packet); match records
  // follow, the newest first, as long as the packet holds them.
  std::size_t budget = MAX_LOBBY_PACKET_BYTES - ANSWER_HEADROOM_BYTES;
  const Variant lobby(lobby_chat_history.duplicate(true));
  // The min keeps the unsigned budget from wrapping round to a huge number if the lobby record
  // were larger than it.
  budget -= std::min(budget, encoded_size(lobby));
  std::vector<std::pair<Variant, Variant>> kept;
  const std::vector<Dictionary::Entry>& records = match_chat_history.entries();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const std::size_t size = encoded_size(it->second) + encoded_size(it->first);
    if (size > budget) {
      log("left the chat of match " + it->first.as_string() + " out of the history answer: too long");
      // Goes on instead of stopping, so a smaller, older record can still use the room. With a
      // budget of 100 and sizes 60, 50 and 30 from newest to oldest, the first and the last are
      // sent.
      continue;
    }
    budget -= size;
    kept.emplace_back(it->first, it->second.duplicate(true));
  }
  Dictionary match;
  // Turned back to oldest first, so the member who receives it creates the records in the same
  // order and its own eviction in match_record still starts with the oldest.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) match.set(it->first, it->second);
  return Dictionary{{"lobby", lobby}, {"match", match}};
}

void SteamLobby::take_history_answer(const Variant& value) {
  if (!value.is_dictionary()) return;
  const Dictionary& answer = value.as_dictionary();
  // Any dictionary ends the wait, even one without usable records: the retries stop and a second
  // answer is ignored. A value of another type leaves the request open.
  _awaiting_lobby_history = false;
  if (const Variant* lobby = answer.find("lobby"); lobby && lobby->is_array())
    lobby_chat_history = merge_chat_entries(checked_entries(lobby->as_array(), CHAT_HISTORY_LOBBY_MAX),
                                            lobby_chat_history, CHAT_HISTORY_LOBBY_MAX);
  if (const Variant* match = answer.find("match"); match && match->is_dictionary()) {
    std::size_t taken = 0;
    for (const auto& [key, entries] : match->as_dictionary()) {
      // Only accepted keys count toward the limit; refused ones are passed over without using a
      // place.
      if (taken >= CHAT_MATCH_RECORDS_MAX) break;
      if (!key.is_string() || !entries.is_array() || !is_member_match_key(key.as_string())) continue;
      ++taken;
      Array& record = match_record(key.as_string());
      record = merge_chat_entries(checked_entries(entries.as_array(), CHAT_HISTORY_MATCH_MAX), record,
                                  CHAT_HISTORY_MATCH_MAX);
    }
  }
  set_loading(loading_lobby_chat_history, false);
  chat_history_synced.emit();
}

void SteamLobby::take_match_history_answer(const Variant& value) {
  if (!value.is_dictionary()) return;
  const Dictionary& answer = value.as_dictionary();
  const Variant key = answer.get("match_key");
  const Variant entries = answer.get("entries");
  if (!key.is_string() || key.as_string().empty() || !entries.is_array()) return;
  // Only the record asked for: a fighter cannot make a spectator file lines under another key.
  if (key.as_string() != _match_history_key || !is_member_match_key(key.as_string())) return;
  // Cleared only after all checks have passed, so an unusable answer leaves the retries running.
  _awaiting_match_history = false;
  Array& record = match_record(key.as_string());
  record = merge_chat_entries(checked_entries(entries.as_array(), CHAT_HISTORY_MATCH_MAX), record,
                              CHAT_HISTORY_MATCH_MAX);
  set_loading(loading_match_chat_history, false);
  chat_history_synced.emit();
}

void SteamLobby::_on_chat_packet(std::string_view key, std::int64_t sender, const Variant& value,
                                 const Dictionary& packet) {
  if (LOBBY_ID == 0 || sender == 0 || sender == own_id() || !is_store_member(sender)) return;
  if (key == "request_chat_history") {
    // The value must repeat the sender's own id, so nobody can ask in another member's name.
    if (!value.is_int() || value.as_int() != sender || !am_i_lobby_owner()) return;
    // Asked last, so that refused requests never reach the limiter, and before history_answer,
    // which encodes every record to measure it.
    if (!history_answers_.allow(sender, clock_ms_)) return;
    send_packet(sender, Dictionary{{"chat_history_response", history_answer()}});
  } else if (key == "chat_history_response") {
    if (sender != LOBBY_OWNER || !_awaiting_lobby_history) return;
    take_history_answer(value);
  } else if (key == "request_match_history") {
    const Variant asked = packet.get("match_key");
    if (!value.is_int() || value.as_int() != sender || !asked.is_string()) return;
    const std::string& match_key = asked.as_string();
    // A fighter hands out only the record of the match it is fighting now, whatever key was asked
    // for.
    if (match_key.empty() || match_key != current_match_key() || get_status() != STATUS_FIGHTING) return;
    const Variant* record = match_chat_history.find(match_key);
    // With no record yet nothing is sent and the limiter is not consulted; the asker's next retry
    // may find one.
    if (!record || !match_history_answers_.allow(sender, clock_ms_)) return;
    send_packet(sender,
                Dictionary{{"match_history_response",
                            Dictionary{{"match_key", match_key}, {"entries", record->duplicate(true)}}}});
  } else if (key == "match_history_response") {
    if (sender != SPECTATING_ID || !_awaiting_match_history) return;
    take_match_history_answer(value);
  }
}

// ---- Moderation ----

void SteamLobby::set_muted(std::int64_t steam_id, bool on) {
  if (on)
    muted_users.insert(steam_id);
  else
    muted_users.erase(steam_id);
  // Emitted even when the mute did not change, so listeners should read the state and not toggle
  // their own.
  user_block_state_changed.emit(steam_id);
}

void SteamLobby::set_blocked(std::int64_t steam_id, bool on) {
  if (steam_id <= 0) return;
  const std::string text = std::to_string(steam_id);
  // The list is read, changed and saved whole, with ids as decimal text; the search below keeps an
  // id from being added twice.
  std::vector<std::string> list = hooks_.blocked_users();
  if (on) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    // A block includes the mute: unblocking later leaves the member unmuted.
    muted_users.erase(steam_id);
  } else {
    std::erase(list, text);
  }
  hooks_.save_blocked_users(list);
  user_block_state_changed.emit(steam_id);
}

// Decides by status whether two members are in the same conversation: idle and busy members hear
// each other, and those around one match hear each other. Mutes and blocks are not looked at here.
bool SteamLobby::can_get_messages_from_user(std::int64_t steam_id) const {
  if (steam_id == 0) return false;
  if (steam_id == own_id()) return true;
  const std::string own = member_status(own_id());
  std::string other = member_status(steam_id);
  // A member that has just entered has written no status yet: it is in the lobby, not in a match.
  if (other.empty()) other = STATUS_IDLE;
  const auto watching = [&](std::int64_t fighter) {
    return fighter != 0 && other == STATUS_SPECTATING && member_id_data(steam_id, "spectating_id") == fighter;
  };
  if (own == STATUS_IDLE || own == STATUS_BUSY) return other == STATUS_IDLE || other == STATUS_BUSY;
  if (own == STATUS_FIGHTING) {
    // Three ways in: the opponent, a member on our own spectator list, or one whose member data
    // says it watches the opponent.
    return (OPPONENT_ID != 0 && steam_id == OPPONENT_ID) ||
           std::find(SPECTATORS.begin(), SPECTATORS.end(), steam_id) != SPECTATORS.end() ||
           watching(OPPONENT_ID);
  }
  if (own == STATUS_SPECTATING) {
    const std::int64_t fighter = SPECTATING_ID;
    // The second fighter is known only through the first one's member data; while that is zero,
    // only the watched fighter and its spectators pass.
    const std::int64_t other_fighter = member_id_data(fighter, "opponent_id");
    return (fighter != 0 && steam_id == fighter) || (other_fighter != 0 && steam_id == other_fighter) ||
           watching(fighter) || watching(other_fighter);
  }
  return false;
}

// ---- The member actions menu ----

std::vector<SteamLobby::PopupItem> SteamLobby::lobby_user_popup_items(std::int64_t steam_id) {
  std::vector<PopupItem> items = {{_LOBBY_POPUP_ACTION_PROFILE, "Open Steam Profile"}};
  // Muting is not offered for a blocked member, since set_blocked removes the mute as part of the
  // block.
  if (!is_blocked(steam_id))
    items.push_back({_LOBBY_POPUP_ACTION_MUTE, is_muted(steam_id) ? "Unmute" : "Mute"});
  items.push_back({_LOBBY_POPUP_ACTION_BLOCK, is_blocked(steam_id) ? "Unblock" : "Block"});
  // Ownership is read from the store each time the menu is built, not from LOBBY_OWNER, which is
  // updated only at certain moments.
  if (LOBBY_ID != 0 && steam_.getLobbyOwner(LOBBY_ID) == own_id()) {
    items.push_back({-1, ""});
    items.push_back({_LOBBY_POPUP_ACTION_TRANSFER, "Transfer Ownership"});
  }
  return items;
}

std::vector<SteamLobby::PopupItem> SteamLobby::show_lobby_user_popup(std::int64_t steam_id) {
  // Moving to another member first reports the old popup as hidden, with the old id; showing the
  // same member again only rebuilds the items.
  if (_popup_open && _popup_target != steam_id) hide_lobby_user_popup();
  _popup_open = true;
  _popup_target = steam_id;
  return lobby_user_popup_items(steam_id);
}

void SteamLobby::lobby_user_popup_chosen(std::int64_t action_id) {
  if (!_popup_open) return;
  // The target is copied before hiding because a listener to the hidden signal may open a popup
  // for someone else.
  const std::int64_t target = _popup_target;
  hide_lobby_user_popup();
  if (target == 0) return;
  switch (action_id) {
    case _LOBBY_POPUP_ACTION_PROFILE:
      steam_.activateGameOverlayToUser("steamid", target);
      break;
    case _LOBBY_POPUP_ACTION_MUTE:
      // Toggles the state as it is now, which may differ from the label shown if a mute came in
      // while the menu was open.
      set_muted(target, !is_muted(target));
      break;
    case _LOBBY_POPUP_ACTION_BLOCK:
      set_blocked(target, !is_blocked(target));
      break;
    case _LOBBY_POPUP_ACTION_TRANSFER:
      if (LOBBY_ID != 0) steam_.setLobbyOwner(LOBBY_ID, target);
      break;
    default:
      break;
  }
}

void SteamLobby::hide_lobby_user_popup() {
  if (!_popup_open) return;
  // Cleared before the signal, so a listener that calls this again returns at once and the signal
  // is not repeated.
  _popup_open = false;
  lobby_user_popup_hidden.emit(_popup_target);
}

}  // namespace store
