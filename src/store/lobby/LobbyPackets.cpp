/*
 * Carries lobby messages both ways over the store's peer-to-peer channel and decides which of them
 * reach the session. Outgoing dictionaries are encoded, split into parts when a long kind needs
 * it, and sent to one member or to all others. Incoming packets go from take_in into per-sender
 * queues, from there through serve_next to _read_P2P_Packet for decoding, and then to dispatch,
 * which tests each catalogue rule against the live session state and calls the matching handler.
 * The pump must run regularly, since reading happens there or in hear_last_of. SteamLobbyPackets,
 * at the end, ties this to the lobby's own fields.
 */
#include "store/lobby/LobbyPackets.h"

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "store/Steam.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";

bool is_side(const Variant& v) { return v.is_int() && (v.as_int() == 1 || v.as_int() == 2); }

// Passing this test is what lets receive_call read "func" without a null check. Only the name is
// tested: it must be 1 to 64 bytes long. "arg" may be absent or of any form, and its checking is
// left to the receiver of the call.
bool is_call(const Variant& v) {
  if (!v.is_dictionary()) return false;
  const Variant* func = v.as_dictionary().find("func");
  return func && func->is_string() && !func->as_string().empty() &&
         func->as_string().size() <= MAX_RPC_NAME_BYTES;
}

}  // namespace

bool is_broadcast_call(std::string_view function_name) {
  return std::find(std::begin(BROADCAST_CALLS), std::end(BROADCAST_CALLS), function_name) !=
         std::end(BROADCAST_CALLS);
}

// Bounds for decoding a single packet. The string bound equals the packet bound, so one text may
// fill nearly the whole frame, while the depth and element bounds stop a small packet from
// unfolding into a huge tree.
engine::DecodeLimits lobby_packet_limits() {
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_LOBBY_PACKET_BYTES;
  limits.max_depth = MAX_FRAME_DEPTH;
  limits.max_container_elements = MAX_FRAME_CONTAINER_ELEMENTS;
  limits.max_total_elements = MAX_FRAME_TOTAL_ELEMENTS;
  limits.max_string_bytes = MAX_LOBBY_PACKET_BYTES;
  return limits;
}

// Starts from the single-packet bounds and keeps their depth of 32. The element bounds grow
// sixteenfold, to 1,048,576 in one container and 4,194,304 in all, because a joined replay holds
// far more entries than an ordinary packet.
engine::DecodeLimits long_packet_limits() {
  engine::DecodeLimits limits = lobby_packet_limits();
  limits.max_bytes = LONG_PACKET_BYTES;
  limits.max_string_bytes = LONG_PACKET_BYTES;
  limits.max_container_elements = MAX_FRAME_CONTAINER_ELEMENTS * 16;
  limits.max_total_elements = MAX_FRAME_TOTAL_ELEMENTS * 16;
  return limits;
}

// One key of the catalogue: who it is heard from, whether its value (or, for the array form of a
// challenge, its first element; for the handshake, its "from") must name the real sender, the form of
// its value and companions, and the largest packet it may come in.
struct LobbyPackets::KeyRule {
  std::string_view key;
  Heard heard;
  bool names_sender;
  // Compared with the size of the whole packet, not of this key's value, so a small key that
  // travels beside large companions can be skipped for their weight.
  std::size_t cap;
  // A plain function pointer, so the tests in the catalogue cannot capture anything; whatever they
  // need beyond the value must come from the packet.
  bool (*fits)(const Variant& value, const Dictionary& packet);
};

// Built once, on the first call, and shared from then on. The order of the rows is the order in
// which dispatch handles the keys of one packet, so moving a row changes which handler runs first
// when several keys travel together.
const std::vector<LobbyPackets::KeyRule>& LobbyPackets::catalogue() {
  using H = Heard;
  // Tests the form only. That the number equals the real sender is checked in dispatch, for the
  // rows whose names_sender is true.
  const auto id = [](const Variant& v, const Dictionary&) { return v.is_int(); };
  const auto null = [](const Variant& v, const Dictionary&) { return v.is_nil(); };
  const auto dict = [](const Variant& v, const Dictionary&) { return v.is_dictionary(); };
  const auto whole = [](const Variant& v, const Dictionary&) { return v.is_int(); };
  static const std::vector<KeyRule> rules = {
      {"rpc_data", H::Opponent, false, CALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return is_call(v); }},
      {"rpc_broadcast", H::Member, false, CALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return is_call(v); }},
      {"challenge_from", H::Member, true, SETTINGS_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         const Variant* settings = p.find("match_settings");
         // The id comes either bare or as the first element of an array. The emptiness test must
         // precede the access to element 0, and dispatch relies on this result when it reads that
         // element again.
         const bool id_form =
             v.is_int() || (v.is_array() && !v.as_array().empty() && v.as_array()[0].is_int());
         // Settings may be left out, but when present they must be a dictionary, so a handler has
         // just two cases to deal with.
         return id_form && (!settings || settings->is_dictionary());
       }},
      {"challenge_accepted", H::Challenging, true, SMALL_PACKET_BYTES, id},
      {"replay_challenge_from", H::Member, true, MAX_LOBBY_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         const Variant* data = p.find("replay_data");
         const Variant* side = p.find("replay_challenger_side");
         return v.is_int() && data && data->is_dictionary() && side && is_side(*side);
       }},
      {"replay_challenge_accepted", H::Challenging, true, SMALL_PACKET_BYTES, id},
      {"replay_challenge_declined", H::Member, true, SETTINGS_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         const Variant* reason = p.find("replay_decline_reason");
         return v.is_int() && (!reason || reason->is_string());
       }},
      {"replay_mods_loaded", H::Opponent, true, SMALL_PACKET_BYTES, id},
      {"match_quit", H::Opponent, false, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return v.is_bool() && v.as_bool(); }},
      {"match_settings_updated", H::Owner, false, SETTINGS_PACKET_BYTES, dict},
      {"player_busy", H::Member, false, SMALL_PACKET_BYTES, null},
      {"request_match_settings", H::Member, true, SMALL_PACKET_BYTES, id},
      {"request_chat_history", H::Member, true, SMALL_PACKET_BYTES, id},
      {"chat_history_response", H::Owner, false, MAX_LOBBY_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) {
         if (!v.is_dictionary()) return false;
         const Variant* lobby = v.as_dictionary().find("lobby");
         const Variant* match = v.as_dictionary().find("match");
         return lobby && lobby->is_array() && match && match->is_dictionary();
       }},
      {"request_match_history", H::Member, true, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         const Variant* key = p.find("match_key");
         return v.is_int() && key && key->is_string();
       }},
      {"match_history_response", H::Spectating, false, MAX_LOBBY_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) {
         if (!v.is_dictionary()) return false;
         const Variant* key = v.as_dictionary().find("match_key");
         const Variant* entries = v.as_dictionary().find("entries");
         return key && key->is_string() && entries && entries->is_array();
       }},
      {"message", H::Member, true, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         // dispatch dereferences "from" without a null check for this key, so its presence has to
         // be settled here.
         const Variant* from = p.find("from");
         return v.is_string() && v.as_string() == "handshake" && from && from->is_int();
       }},
      {"_packetName", H::Opponent, false, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) {
         return v.is_string() &&
                (v.as_string() == "go_button_activate" || v.as_string() == "go_button_pressed");
       }},
      // A challenged member's answers on the mods: its character packages, or the server-side mods
      // by which the two differ.
      {"character_list", H::Challenging, false, SETTINGS_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return v.is_array(); }},
      {"character_difference", H::Challenging, false, SETTINGS_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return v.is_string(); }},
      {"challenge_cancelled", H::Member, true, SMALL_PACKET_BYTES, id},
      {"challenge_declined", H::Member, true, SMALL_PACKET_BYTES, id},
      {"spectate_accept", H::RequestingToSpectate, true, LONG_PACKET_BYTES,
       [](const Variant& v, const Dictionary& p) {
         const Variant* data = p.find("match_data");
         const Variant* replay = p.find("replay");
         const Variant* key = p.find("match_key");
         return v.is_int() && data && data->is_dictionary() && replay && replay->is_dictionary() && key &&
                key->is_string();
       }},
      {"spectator_replay_update", H::Spectating, false, LONG_PACKET_BYTES, dict},
      {"request_spectate", H::Member, true, SMALL_PACKET_BYTES, id},
      {"spectate_ended", H::Member, true, SMALL_PACKET_BYTES, id},
      {"spectate_declined", H::RequestingToSpectate, false, SMALL_PACKET_BYTES, null},
      {"spectator_sync_timers", H::Spectating, false, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) {
         if (!v.is_dictionary()) return false;
         // This "id" is a side, 1 or 2, and not an account id, which is why is_side tests it.
         const Variant* side = v.as_dictionary().find("id");
         const Variant* time = v.as_dictionary().find("time");
         return side && is_side(*side) && time && time->is_number();
       }},
      {"spectator_turn_ready", H::Spectating, false, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return is_side(v); }},
      {"spectator_tick_update", H::Spectating, false, SMALL_PACKET_BYTES, whole},
      {"spectator_player_forfeit", H::Spectating, false, SMALL_PACKET_BYTES,
       [](const Variant& v, const Dictionary&) { return is_side(v); }},
  };
  return rules;
}

LobbyPackets::LobbyPackets(Steam& steam, LobbyPacketSession& session) : steam_(steam), session_(session) {}

// The signal callbacks hold a bare pointer to this object, so they must be disconnected before it
// goes. The owner of the rpc callbacks is told first, while the object is still whole.
LobbyPackets::~LobbyPackets() {
  if (rpc_sink_gone) rpc_sink_gone();
  if (connections_.size() == 2) {
    steam_.signal("p2p_session_request")->disconnect(connections_[0]);
    steam_.signal("p2p_session_connect_fail")->disconnect(connections_[1]);
  }
}

void LobbyPackets::connect_store_signals() {
  // A second call does nothing; otherwise each store event would be handled twice. The destructor
  // relies on the order below: the session request is connection 0 and the connect failure is
  // connection 1.
  if (!connections_.empty()) return;
  connections_.push_back(steam_.signal("p2p_session_request")->connect([this](const Array& a) {
    if (a.size() == 1 && a[0].is_int()) _on_P2P_Session_Request(a[0].as_int());
  }));
  connections_.push_back(steam_.signal("p2p_session_connect_fail")->connect([this](const Array& a) {
    if (a.size() == 2 && a[0].is_int() && a[1].is_int())
      _on_P2P_Session_Connect_Fail(a[0].as_int(), a[1].as_int());
  }));
}

// A console callback replaces the engine log rather than adding to it.
void LobbyPackets::say(const std::string& line) const {
  if (console)
    console(line);
  else
    engine::log_info(LOG, line);
}

// Writes at most one line per sender in each interval and counts the rest. With refusals at 0,
// 1000, 2000 and 5000 ms, the first is written, the next two are held, and the fourth is written
// with "2 more refused since the last line".
void LobbyPackets::refuse(std::int64_t sender, const std::string& line) {
  const std::int64_t now =
      now_ms ? now_ms()
             : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  const auto [it, first] = refusals_.try_emplace(sender);
  RefusalLog& log = it->second;
  // A new entry has last_ms 0, so without the test of first, a clock that still reads below 5000
  // would swallow a sender's very first refusal.
  if (!first && now - log.last_ms < REFUSAL_LOG_INTERVAL_MS) {
    ++log.held;
    return;
  }
  std::string said = line + " (from " + std::to_string(sender);
  if (log.held > 0) said += "; " + std::to_string(log.held) + " more refused since the last line";
  say(said + ")");
  log.last_ms = now;
  log.held = 0;
  // Members are few; a long stay with many comers must not grow this without end.
  if (refusals_.size() > 1024) refusals_.clear();
}

// One handler per key; a later call replaces the earlier one. A key without a catalogue row is
// never looked up, and "rpc_data", "rpc_broadcast" and "message" are dealt with in dispatch before
// the lookup, so a handler set for them does not run.
void LobbyPackets::on_key(std::string_view key, KeyHandler handler) {
  handlers_[std::string(key)] = std::move(handler);
}

std::size_t LobbyPackets::waiting(std::int64_t sender) const {
  const auto it = queues_.find(sender);
  return it == queues_.end() ? 0 : it->second.size();
}

// The queues and both byte counts must be reset together, since take_in computes the room left
// from them. A half-gathered long packet goes too. Handlers, callbacks and signal connections
// stay, so the layer can serve the next lobby.
void LobbyPackets::clear() {
  refusals_.clear();
  long_packet_ = LongPacket{};
  queues_.clear();
  queued_bytes_.clear();
  waiting_bytes_ = 0;
  flooding_.clear();
}

// ---- Sending ----

void LobbyPackets::_send_P2P_Packet(std::int64_t target, const Dictionary& packet_data) {
  const engine::Bytes bytes = engine::encode_msgpack(Variant(packet_data));
  // The presence of a long key alone decides this; the other keys of the packet do not matter.
  const bool long_kind = std::any_of(std::begin(LONG_PACKET_KEYS), std::end(LONG_PACKET_KEYS),
                                     [&](std::string_view key) { return packet_data.has(std::string(key)); });
  // The limit applies to the encoded size: 1,024,000 bytes for ordinary packets and 25,165,824 for
  // the long kinds. Past it nothing is sent at all, and the caller learns of it only through the
  // console line.
  if (bytes.size() > (long_kind ? LONG_PACKET_BYTES : MAX_LOBBY_PACKET_BYTES)) {
    say("ERROR: packet too large to send (" + std::to_string(bytes.size()) + " bytes)");
    return;
  }
  if (bytes.size() <= MAX_LOBBY_PACKET_BYTES) {
    send_bytes(target, bytes);
    return;
  }
  // Rounds up, so the last part carries the remainder. For 1,200,000 bytes and parts of 524,288
  // the count is 3, with a last part of 151,424 bytes. A packet that gets here is over 1,024,000
  // bytes, so there are at least two parts, as take_part demands.
  const std::size_t count = (bytes.size() + PACKET_PART_BYTES - 1) / PACKET_PART_BYTES;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t from = i * PACKET_PART_BYTES;
    const std::size_t to = std::min(bytes.size(), from + PACKET_PART_BYTES);
    const Dictionary part{
        {"packet_part", Array{static_cast<std::int64_t>(i), static_cast<std::int64_t>(count)}},
        {"bytes", engine::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(to))}};
    // Parts leave in index order over the reliable mode. The receiver takes them in sequence only,
    // so they must not be reordered or sent at the same time as another long packet to the same
    // target.
    send_bytes(target, engine::encode_msgpack(Variant(part)));
  }
}

void LobbyPackets::send_bytes(std::int64_t target, const engine::Bytes& bytes) {
  // Target 0 stands for every other member, not for nobody. Callers that mean one account must
  // rule out 0 themselves.
  if (target != 0) {
    steam_.sendP2PPacket(target, bytes, P2P_SEND_RELIABLE, P2P_CHANNEL);
    return;
  }
  const std::vector<std::int64_t> members = session_.member_ids();
  if (members.size() <= 1) return;
  const std::int64_t own = session_.own_id();
  for (std::int64_t member : members)
    if (member != own && member != 0) steam_.sendP2PPacket(member, bytes, P2P_SEND_RELIABLE, P2P_CHANNEL);
}

void LobbyPackets::rpc_(const std::string& function_name, const Variant& arg) {
  const std::int64_t opponent = session_.opponent_id();
  // Without this return the target would be 0, and a call meant for one opponent would go to the
  // whole lobby.
  if (opponent == 0) return;
  _send_P2P_Packet(opponent, Dictionary{{"rpc_data", Dictionary{{"func", function_name}, {"arg", arg}}}});
}

void LobbyPackets::broadcast_rpc(const std::string& function_name, const Variant& arg) {
  if (session_.lobby_id() <= 0) return;
  if (!is_broadcast_call(function_name)) {
    // The name is cut to 64 bytes so that an overlong one cannot fill the console line.
    say("refused to broadcast " + function_name.substr(0, MAX_RPC_NAME_BYTES) + ": not a broadcast call");
    return;
  }
  _send_P2P_Packet(0, Dictionary{{"rpc_broadcast", Dictionary{{"func", function_name}, {"arg", arg}}}});
}

void LobbyPackets::_make_P2P_Handshake() {
  say("Sending P2P handshake to the lobby");
  // "from" has to be the player's own id: the receiving side compares it with the real sender and
  // skips the handshake when they differ.
  _send_P2P_Packet(0, Dictionary{{"message", "handshake"}, {"from", session_.own_id()}});
}

// ---- Session events ----

void LobbyPackets::_on_P2P_Session_Request(std::int64_t remote_id) {
  // Accepted without a membership test, which only opens the channel. Whether the remote account's
  // packets are heard is decided for each packet in take_in and again in _read_P2P_Packet.
  steam_.acceptP2PSessionWithUser(remote_id);
  // Anyone may open a session, but only a member's is worth greeting the lobby for: a stranger
  // would otherwise make every member send to every other.
  if (session_.is_lobby_member(remote_id)) _make_P2P_Handshake();
}

std::string LobbyPackets::session_error_reason(std::int64_t session_error) {
  switch (session_error) {
    case 0:
      return "no error given";
    case 1:
      return "target user not running the same game";
    case 2:
      return "local user doesn't own app / game";
    case 3:
      return "target user isn't connected to Steam";
    case 4:
      return "connection timed out";
    case 5:
      return "unused";
    default:
      return "unknown error " + std::to_string(session_error);
  }
}

void LobbyPackets::_on_P2P_Session_Connect_Fail(std::int64_t steam_id, std::int64_t session_error) {
  say("WARNING: Session failure with " + std::to_string(steam_id) + " [" +
      session_error_reason(session_error) + "].");
  // Only codes 3 and 4 count as the opponent being gone; the others are just logged. The test of
  // steam_id against 0 matters because opponent_id is also 0 when there is no opponent.
  const bool gone = session_error == 3 || session_error == 4;
  if (gone && steam_id != 0 && steam_id == session_.opponent_id() && session_.is_fighting() &&
      player_disconnected)
    player_disconnected(steam_id);
}

// ---- Receiving ----

void LobbyPackets::_read_All_P2P_Packets(std::int64_t read_count) {
  // Packets queued for one lobby must not be handled in another, so a change of lobby id,
  // including to none, empties everything before new packets are taken in.
  if (session_.lobby_id() != queued_lobby_) {
    clear();
    queued_lobby_ = session_.lobby_id();
  }
  if (session_.lobby_id() <= 0) return;
  take_in();
  // A negative count is taken as 0, so a caller cannot raise the frame's limit above 32.
  std::int64_t handled = std::max<std::int64_t>(read_count, 0);
  const auto serve_one = [&](std::int64_t sender) {
    if (!serve_next(sender)) return false;
    ++handled;
    return true;
  };
  // The opponent's match goes first (a spectator's watched fighter's): a crowded lobby cannot stall
  // a turn.
  const std::int64_t first = session_.opponent_id() != 0 ? session_.opponent_id() : session_.spectating_id();
  // The opponent has no quota and may use the whole limit. With 10 packets of its own waiting and
  // three other members holding 20 each, 22 turns remain, and the others get 8, 7 and 7. When
  // first is 0 nothing is served, since no queue is ever kept for sender 0.
  while (handled < PACKET_READ_LIMIT && serve_one(first)) {
  }
  // Then the others in turn, one packet each round, each up to its quota. The senders are taken
  // afresh every round: a handling may have cleared the queues (leaving the lobby).
  std::map<std::int64_t, std::size_t> served;
  bool any = true;
  while (handled < PACKET_READ_LIMIT && any) {
    any = false;
    std::vector<std::int64_t> senders;
    for (const auto& [sender, queue] : queues_)
      if (served[sender] < SENDER_QUOTA) senders.push_back(sender);
    for (std::int64_t sender : senders) {
      // Checked before each packet, because the handling of the previous one may have left the
      // lobby.
      if (handled >= PACKET_READ_LIMIT || session_.lobby_id() <= 0) return;
      if (served[sender] >= SENDER_QUOTA) continue;
      if (serve_one(sender)) {
        ++served[sender];
        any = true;
      }
    }
  }
}

bool LobbyPackets::serve_next(std::int64_t sender) {
  auto it = queues_.find(sender);
  // An empty queue can exist: take_in creates the entry before it decides whether the packet fits.
  if (it == queues_.end() || it->second.empty()) return false;
  // The packet is moved out and all counts are settled before it is read. Its handler may call
  // clear() or otherwise change the queues, which would invalidate both the iterator and a
  // reference into the deque.
  const engine::Bytes data = std::move(it->second.front());
  it->second.pop_front();
  queued_bytes_[sender] -= data.size();
  waiting_bytes_ -= data.size();
  if (it->second.empty()) {
    queues_.erase(it);
    queued_bytes_.erase(sender);
  }
  _read_P2P_Packet(sender, data);
  return true;
}

void LobbyPackets::hear_last_of(std::int64_t member) {
  // Packets queued under another lobby id are not this lobby's, so they are not served here. The
  // test of leaving_ turns away a nested call made by a handler while the last packets of a member
  // are being heard.
  if (session_.lobby_id() <= 0 || session_.lobby_id() != queued_lobby_ || member == 0 ||
      member == session_.own_id() || leaving_ != 0)
    return;
  // The store's notice of the leaving is its word that the account was a member: it still counts as
  // one here even when a member list read since no longer has it.
  leaving_ = member;
  // Everything the store holds comes in (the intake's caps still bound what is kept), then the
  // member's packets are heard, all of them, in their order.
  for (std::size_t round = 0; round * PACKET_INTAKE_LIMIT < OPPONENT_QUEUE_LIMIT &&
                              steam_.getAvailableP2PPacketSize(P2P_CHANNEL) > 0;
       ++round)
    take_in();
  // No frame limit or quota applies here: the member has no later frame in which the rest could be
  // heard.
  while (session_.lobby_id() > 0 && serve_next(member)) {
  }
  leaving_ = 0;
}

bool LobbyPackets::is_member(std::int64_t sender) const {
  return (leaving_ != 0 && sender == leaving_) || session_.is_lobby_member(sender);
}

// Moves packets from the store into the queues without decoding them. Dropped packets are read
// from the store as well, so they count towards the 256 and do not block those behind them.
void LobbyPackets::take_in() {
  const std::int64_t own = session_.own_id();
  for (std::size_t n = 0; n < PACKET_INTAKE_LIMIT; ++n) {
    const std::int64_t size = steam_.getAvailableP2PPacketSize(P2P_CHANNEL);
    if (size <= 0) return;
    const Dictionary record = steam_.readP2PPacket(size, P2P_CHANNEL);
    if (record.empty()) {
      say("WARNING: read an empty packet with non-zero size!");
      continue;
    }
    const Variant sender = record.get("steam_id_remote");
    const Variant data = record.get("data");
    // Strangers' packets go before anything is decoded: a non-member hears nothing and moves nothing.
    if (!sender.is_int() || sender.as_int() == 0 || sender.as_int() == own || !is_member(sender.as_int()))
      continue;
    const std::int64_t from = sender.as_int();
    if (!data.is_bytes()) {
      p2p_packet_sender = from;
      session_.set_packet_sender(from);
      refuse(from, "ERROR: no packet data!");
      continue;
    }
    // A spectator has no opponent: the fighter it watches, whose updates are long, counts as one.
    const std::int64_t first = session_.opponent_id() != 0 ? session_.opponent_id() : session_.spectating_id();
    const bool opponent = from == first;
    std::deque<engine::Bytes>& queue = queues_[from];
    std::size_t& bytes = queued_bytes_[from];
    const std::size_t length = data.as_bytes().size();
    const auto opponents = queued_bytes_.find(first);
    // The opponent's bytes are left out, so a long replay waiting in its queue takes no room from
    // the other members' shared 32 MiB.
    const std::size_t others = waiting_bytes_ - (opponents == queued_bytes_.end() ? 0 : opponents->second);
    // The opponent may have 4096 packets and 64 MiB waiting. Any other member is held to 64
    // packets and 4 MiB, and also to what is left of the shared amount, so it can be refused while
    // its own queue is still short.
    const bool full = opponent ? queue.size() >= OPPONENT_QUEUE_LIMIT || bytes + length > OPPONENT_QUEUE_BYTES
                               : queue.size() >= MEMBER_QUEUE_LIMIT || bytes + length > MEMBER_QUEUE_BYTES ||
                                     others + length > MEMBERS_WAITING_BYTES;
    if (full) {
      // Logged once a flood, not for every packet of it.
      if (flooding_.insert(from).second)
        say("WARNING: dropping packets of " + std::to_string(from) + ": too many waiting");
      continue;
    }
    // The flood mark goes only when a packet is accepted with fewer than 32 waiting. A sender
    // hovering around the limit of 64 therefore does not bring a new warning each time it dips
    // below.
    if (queue.size() < MEMBER_QUEUE_LIMIT / 2) flooding_.erase(from);
    queue.push_back(data.as_bytes());
    bytes += length;
    waiting_bytes_ += length;
  }
}

void LobbyPackets::_read_P2P_Packet(std::int64_t sender, const engine::Bytes& data) {
  // Recorded before any check, here and in the session, so during a handler both name the account
  // whose packet is being handled.
  p2p_packet_sender = sender;
  session_.set_packet_sender(sender);
  // Membership may have changed since the packet was taken in.
  if (!is_member(sender)) return;
  if (data.empty()) {
    refuse(sender, "ERROR: no packet data!");
    return;
  }
  engine::DecodeResult decoded = engine::decode_msgpack(data, lobby_packet_limits());
  if (!decoded) {
    refuse(sender, "ERROR: packet data is not readable: " + decoded.error());
    return;
  }
  if (decoded.value().is_nil()) {
    refuse(sender, "ERROR: packet data is null!");
    return;
  }
  if (!decoded.value().is_dictionary()) {
    refuse(sender, "ERROR: packet data is not a dictionary!");
    return;
  }
  const Dictionary packet = decoded.value().as_dictionary();
  if (packet.empty()) {
    refuse(sender, "ERROR: no packet data!");
    return;
  }
  // A part is never dispatched itself: its other keys are ignored, and the custom callback waits
  // for the joined packet.
  if (packet.has("packet_part")) {
    take_part(sender, packet);
    return;
  }
  dispatch(sender, data.size(), packet);
  if (_read_P2P_Packet_custom) _read_P2P_Packet_custom(packet);
}

void LobbyPackets::take_part(std::int64_t sender, const Dictionary& part) {
  // Only the fighter watched or asked sends long packets.
  if (!heard(Heard::Spectating, sender) && !heard(Heard::RequestingToSpectate, sender)) return;
  const Variant place = part.get("packet_part");
  const Variant bytes = part.get("bytes");
  // 24 MiB holds 48 parts of 512 KiB, and the extra one makes the highest accepted count 49.
  const std::int64_t max_count = static_cast<std::int64_t>(LONG_PACKET_BYTES / PACKET_PART_BYTES) + 1;
  const bool formed = place.is_array() && place.as_array().size() == 2 && place.as_array()[0].is_int() &&
                      place.as_array()[1].is_int() && bytes.is_bytes() && !bytes.as_bytes().empty() &&
                      bytes.as_bytes().size() <= PACKET_PART_BYTES;
  // A malformed part gets index -1 and count 0, so the values are never read from a place that
  // lacks them.
  const std::int64_t index = formed ? place.as_array()[0].as_int() : -1;
  const std::int64_t count = formed ? place.as_array()[1].as_int() : 0;
  if (!formed || count < 2 || count > max_count || index < 0 || index >= count) {
    refuse(sender, "ERROR: a malformed packet part");
    return;
  }
  // Index 0 always starts afresh and discards whatever was unfinished, whichever sender it came
  // from, since only one long packet is gathered at a time.
  if (index == 0) long_packet_ = LongPacket{sender, 0, count, {}};
  // The idle state has sender 0, which matches no real sender. Once a run is broken, its remaining
  // parts are therefore refused until another part with index 0 arrives.
  if (long_packet_.sender != sender || long_packet_.count != count || long_packet_.next != index) {
    // A part lost or out of its run: what came of that message is dropped; the next one starts anew.
    long_packet_ = LongPacket{};
    refuse(sender, "ERROR: a packet part out of order");
    return;
  }
  const engine::Bytes& piece = bytes.as_bytes();
  // The count alone does not keep the ceiling: 49 full parts would make 24.5 MiB. The sum is
  // tested before the bytes are appended.
  if (long_packet_.bytes.size() + piece.size() > LONG_PACKET_BYTES) {
    long_packet_ = LongPacket{};
    refuse(sender, "ERROR: a long packet past its ceiling");
    return;
  }
  long_packet_.bytes.insert(long_packet_.bytes.end(), piece.begin(), piece.end());
  if (++long_packet_.next < count) return;
  const engine::Bytes whole = std::move(long_packet_.bytes);
  // Reset before decoding and dispatching, so that a failure or a handler leaves no finished
  // packet behind to be continued.
  long_packet_ = LongPacket{};
  engine::DecodeResult decoded = engine::decode_msgpack(whole, long_packet_limits());
  if (!decoded || !decoded.value().is_dictionary()) {
    refuse(sender, "ERROR: a long packet is not readable");
    return;
  }
  const Dictionary packet = decoded.value().as_dictionary();
  // Only the kinds that may be long count; anything else in it is dropped by the keys' caps.
  Dictionary kept;
  // One long key keeps the packet with all its other keys; dispatch then weighs each against the
  // joined size. The result does not pass through _read_P2P_Packet, so a "packet_part" inside it
  // is not joined again.
  for (std::string_view key : LONG_PACKET_KEYS)
    if (packet.has(std::string(key))) kept = packet;
  if (kept.empty()) {
    refuse(sender, "ERROR: a long packet of a kind that is never long");
    return;
  }
  dispatch(sender, whole.size(), kept);
  if (_read_P2P_Packet_custom) _read_P2P_Packet_custom(kept);
}

// Reads the session at the moment of asking, so a handler that changes the opponent or the fighter
// watched changes who is heard for the next key of the same packet.
bool LobbyPackets::heard(Heard from, std::int64_t sender) const {
  std::int64_t field = 0;
  switch (from) {
    case Heard::Member:
      return is_member(sender);
    case Heard::Opponent:
      field = session_.opponent_id();
      break;
    case Heard::Challenging:
      field = session_.challenging_id();
      break;
    case Heard::Owner:
      field = session_.lobby_owner();
      break;
    case Heard::Spectating:
      field = session_.spectating_id();
      break;
    case Heard::RequestingToSpectate:
      field = session_.requesting_to_spectate();
      break;
  }
  // A field of 0 means there is no such account, and then nobody is heard in that role.
  return field != 0 && field == sender;
}

void LobbyPackets::dispatch(std::int64_t sender, std::size_t packet_bytes, const Dictionary& packet) {
  for (const KeyRule& rule : catalogue()) {
    const Variant* value = packet.find(Variant(std::string(rule.key)));
    // The form test comes before the sender's name is read below, since that reading relies on it.
    if (!value || packet_bytes > rule.cap || !heard(rule.heard, sender) || !rule.fits(*value, packet))
      continue;
    if (rule.names_sender) {
      const Variant& named = rule.key == "message" ? *packet.find("from")
                             : value->is_array()   ? value->as_array()[0]
                                                   : *value;
      if (!named.is_int() || named.as_int() != sender) continue;
    }
    if (rule.key == "rpc_data" || rule.key == "rpc_broadcast") {
      receive_call(sender, *value, rule.key == "rpc_broadcast");
      continue;
    }
    if (rule.key == "message") {
      handshake_made.emit();
      continue;
    }
    if (rule.key == "_packetName") css_packet_received.emit(value->as_string());
    // Cleared before the handler runs, so the request is answered once: a further accept or
    // decline is not heard, even from the same packet, unless a new request has been set.
    if (rule.heard == Heard::RequestingToSpectate) session_.clear_requesting_to_spectate();
    const auto handler = handlers_.find(rule.key);
    if (handler != handlers_.end() && handler->second) handler->second(sender, *value, packet);
  }
}

void LobbyPackets::receive_call(std::int64_t sender, const Variant& value, bool broadcast) {
  const Dictionary& call = value.as_dictionary();
  const std::string function_name = call.find("func")->as_string();
  const Variant arg = call.get("arg");
  // An array is spread into separate arguments: [1, 2] gives two, a bare 5 gives one, and nil
  // gives none. A call whose single argument is itself an array must therefore send it wrapped, as
  // [[1, 2]].
  Array args;
  if (arg.is_array())
    args = arg.as_array();
  else if (!arg.is_nil())
    args.push_back(arg);
  if (broadcast) {
    // Only what is meant for every member travels this way; anything else would let a bystander run
    // a match call on a fighter's machine.
    if (!is_broadcast_call(function_name)) return;
    if (broadcast_received) broadcast_received(sender, function_name, args);
    return;
  }
  if (rpc_received) rpc_received(sender, function_name, args);
}

// ---- The lobby's packet layer ----

SteamLobbyPackets::SteamLobbyPackets(Steam& steam, SteamLobby& lobby)
    : lobby_(lobby), packets_(steam, *this) {
  // packets_ holds a reference to this object and the callbacks capture its address, so they reach
  // the lobby through it. Only two keys are bound here; handlers for others are set through
  // packets().
  packets_.connect_store_signals();
  packets_.on_key("request_match_settings",
                  [this](std::int64_t sender, const Variant& value, const Dictionary&) {
                    lobby_._on_request_match_settings(sender, value);
                  });
  packets_.on_key("match_settings_updated",
                  [this](std::int64_t sender, const Variant& value, const Dictionary&) {
                    lobby_._on_match_settings_updated(sender, value);
                  });
  packets_.player_disconnected = [this](std::int64_t steam_id) {
    // The hook is looked up when the failure happens, so one installed after construction is still
    // used.
    lobby_.hooks().player_disconnected(steam_id);
  };
}

std::int64_t SteamLobbyPackets::own_id() const { return lobby_.own_id(); }
std::int64_t SteamLobbyPackets::lobby_id() const { return lobby_.LOBBY_ID; }
// Built anew on each call from the lobby's list, so the caller may keep it while that list
// changes.
std::vector<std::int64_t> SteamLobbyPackets::member_ids() const {
  std::vector<std::int64_t> ids;
  for (const LobbyMember& m : lobby_.LOBBY_MEMBERS) ids.push_back(m.steam_id);
  return ids;
}
bool SteamLobbyPackets::is_lobby_member(std::int64_t steam_id) const {
  // Asks the lobby's store membership check instead of searching LOBBY_MEMBERS, so whom packets
  // are sent to and whom they are heard from rest on different lookups.
  return lobby_.is_store_member(steam_id);
}
std::int64_t SteamLobbyPackets::opponent_id() const { return lobby_.OPPONENT_ID; }
std::int64_t SteamLobbyPackets::lobby_owner() const { return lobby_.LOBBY_OWNER; }
std::int64_t SteamLobbyPackets::challenging_id() const { return lobby_.CHALLENGING_STEAM_ID; }
std::int64_t SteamLobbyPackets::spectating_id() const { return lobby_.SPECTATING_ID; }
std::int64_t SteamLobbyPackets::requesting_to_spectate() const { return lobby_.REQUESTING_TO_SPECTATE; }
void SteamLobbyPackets::clear_requesting_to_spectate() { lobby_.REQUESTING_TO_SPECTATE = 0; }
bool SteamLobbyPackets::is_fighting() const { return lobby_.get_status() == STATUS_FIGHTING; }
void SteamLobbyPackets::set_packet_sender(std::int64_t steam_id) { lobby_.p2p_packet_sender = steam_id; }

}  // namespace store
