#pragma once
// The peer-to-peer packet layer of the store lobby: the frame, sending to a member or to every other
// member, the per-frame pump, the dispatcher, the handshake and the store's session events, and the
// carriage of the session's remote calls (the store link of Network sits on rpc_received).
//
// A frame is one dictionary with text keys in the compact encoding (MsgPack.h). Everything that comes
// in is hostile until shown otherwise:
// - the sender is the one the store stamped on the packet, never a field inside it; a key whose value
//   names the sender is skipped when the name is not the real sender;
// - a packet from an account that is not a member of the current lobby is dropped before it is decoded
//   (a member the store reports leaving is heard to its last packet first);
// - decoding is bounded in size, depth and elements, and each key has its own packet size cap;
// - each frame the opponent's packets are served first, then the other members' in turn, each at most
//   SENDER_QUOTA, PACKET_READ_LIMIT in all; a member whose waiting packets pass MEMBER_QUEUE_LIMIT
//   (or MEMBER_QUEUE_BYTES) loses the rest, so a flooder can neither push the opponent's packets out nor
//   fill the memory;
// - "rpc_data" is heard from the opponent only; "rpc_broadcast" from members, and only for the calls
//   that are broadcast (BROADCAST_CALLS), on both the sending and the receiving side.
// The keys are tested in their catalogue order; each key is skipped on its own (sender not heard,
// value or companion of the wrong form, packet over the key's cap) without stopping the others.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MsgPack.h"
#include "engine/Signal.h"
#include "engine/Variant.h"
#include "store/lobby/SteamLobby.h"

namespace store {

class Steam;

inline constexpr std::int64_t PACKET_READ_LIMIT = 32;
// Packets taken from the store in one frame at most; they wait in each sender's queue here.
inline constexpr std::size_t PACKET_INTAKE_LIMIT = 256;
// Most packets of one member other than the opponent handled in one frame.
inline constexpr std::size_t SENDER_QUOTA = 8;
// Waiting packets of one sender past which its further packets are dropped.
inline constexpr std::size_t MEMBER_QUEUE_LIMIT = 64;
inline constexpr std::size_t OPPONENT_QUEUE_LIMIT = 4096;
// And the bytes that may wait: for one member, for all members but the opponent, for the opponent.
inline constexpr std::size_t MEMBER_QUEUE_BYTES = 4u << 20;
inline constexpr std::size_t MEMBERS_WAITING_BYTES = 32u << 20;
inline constexpr std::size_t OPPONENT_QUEUE_BYTES = 64u << 20;
// The largest frame (the store's reliable packet), and the caps of the keys' packets.
inline constexpr std::size_t MAX_LOBBY_PACKET_BYTES = 1000u << 10;
inline constexpr std::size_t SMALL_PACKET_BYTES = 1u << 10;
inline constexpr std::size_t SETTINGS_PACKET_BYTES = 16u << 10;
// A remote call of the session: one packet of the store link and its envelope.
inline constexpr std::size_t CALL_PACKET_BYTES = 80u << 10;
inline constexpr std::size_t MAX_FRAME_DEPTH = 32;
inline constexpr std::size_t MAX_FRAME_CONTAINER_ELEMENTS = 1u << 16;
inline constexpr std::size_t MAX_FRAME_TOTAL_ELEMENTS = 1u << 18;
inline constexpr std::size_t MAX_RPC_NAME_BYTES = 64;
inline constexpr std::int64_t P2P_CHANNEL = 0;
// A watched match's replay outgrows one packet: the match to a new spectator and the frames of its
// updates go as a run of parts ({"packet_part": [index, count], "bytes": ...}), each at most
// PACKET_PART_BYTES, the whole at most LONG_PACKET_BYTES. Parts are taken only from the fighter watched
// or asked, in order; a part out of order drops what came of its message so far.
inline constexpr std::size_t PACKET_PART_BYTES = 512u << 10;
inline constexpr std::size_t LONG_PACKET_BYTES = 24u << 20;
inline constexpr std::string_view LONG_PACKET_KEYS[] = {"spectate_accept", "spectator_replay_update"};
engine::DecodeLimits long_packet_limits();
// A sender's refused packets are logged at most once an interval; the next line counts those held back.
inline constexpr std::int64_t REFUSAL_LOG_INTERVAL_MS = 5000;

// The calls of the session that go to every member: a style-save request and its answer.
inline constexpr std::string_view BROADCAST_CALLS[] = {"receive_style_save_request",
                                                       "receive_style_save_response"};
bool is_broadcast_call(std::string_view function_name);

engine::DecodeLimits lobby_packet_limits();

// What the packet layer reads of the lobby session.
class LobbyPacketSession {
 public:
  virtual ~LobbyPacketSession() = default;
  virtual std::int64_t own_id() const = 0;
  // 0 outside a lobby.
  virtual std::int64_t lobby_id() const = 0;
  // The last member list, in its order, the player included.
  virtual std::vector<std::int64_t> member_ids() const = 0;
  virtual bool is_lobby_member(std::int64_t steam_id) const = 0;
  virtual std::int64_t opponent_id() const = 0;
  virtual std::int64_t lobby_owner() const = 0;
  virtual std::int64_t challenging_id() const = 0;
  virtual std::int64_t spectating_id() const = 0;
  virtual std::int64_t requesting_to_spectate() const = 0;
  virtual void clear_requesting_to_spectate() = 0;
  virtual bool is_fighting() const = 0;
  // The sender of the packet being dispatched, for the session's own record of it.
  virtual void set_packet_sender(std::int64_t /*steam_id*/) {}
};

class LobbyPackets {
 public:
  // (real sender, the key's value, the whole packet for its companions)
  using KeyHandler = std::function<void(std::int64_t sender, const engine::Variant& value,
                                        const engine::Dictionary& packet)>;
  // Who a key is heard from.
  enum class Heard { Opponent, Member, Challenging, Owner, Spectating, RequestingToSpectate };

  LobbyPackets(Steam& steam, LobbyPacketSession& session);
  ~LobbyPackets();
  LobbyPackets(const LobbyPackets&) = delete;
  LobbyPackets& operator=(const LobbyPackets&) = delete;

  // Listens to the store's session requests and connect failures.
  void connect_store_signals();

  void _send_P2P_Packet(std::int64_t target, const engine::Dictionary& packet_data);
  // A remote call of the session to the opponent; nothing without one.
  void rpc_(const std::string& function_name, const engine::Variant& arg = {});
  // A broadcast call to every other member; nothing outside a lobby or for a call that is not broadcast.
  void broadcast_rpc(const std::string& function_name, const engine::Variant& arg = {});
  // The per-frame pump; read_count packets count as handled already.
  void _read_All_P2P_Packets(std::int64_t read_count = 0);
  void _make_P2P_Handshake();
  void _on_P2P_Session_Request(std::int64_t remote_id);
  void _on_P2P_Session_Connect_Fail(std::int64_t steam_id, std::int64_t session_error);
  static std::string session_error_reason(std::int64_t session_error);
  // Forgets what waits here (leaving a lobby).
  void clear();
  // A member is leaving: what it sent before it went is heard now, before it stops counting as one.
  void hear_last_of(std::int64_t member);

  // The handling of a key of the catalogue (Parts of the lobby set these); an unset key is ignored.
  void on_key(std::string_view key, KeyHandler handler);
  // Runs last for every dispatched packet.
  std::function<void(const engine::Dictionary& readable)> _read_P2P_Packet_custom;
  // A call from the opponent ("rpc_data") and a broadcast call from a member ("rpc_broadcast"), with
  // their arguments spread; the receiver checks the name and the arguments.
  std::function<void(std::int64_t sender, const std::string& function_name, const engine::Array& args)>
      rpc_received;
  std::function<void(std::int64_t sender, const std::string& function_name, const engine::Array& args)>
      broadcast_received;
  // Whoever set the two above (the store link of the current match), and what tells it that this
  // layer is gone (the lobby may end before the session does).
  const void* rpc_sink = nullptr;
  std::function<void()> rpc_sink_gone;
  // The session with the opponent failed during a match.
  std::function<void(std::int64_t steam_id)> player_disconnected;
  // Console lines (the engine log by default); tests listen here.
  std::function<void(const std::string& line)> console;
  // A clock in milliseconds that never goes back, for the refusal log's pace (tests set their own).
  std::function<std::int64_t()> now_ms;

  std::int64_t p2p_packet_sender = 0;
  engine::Signal<> handshake_made;
  engine::Signal<std::string> css_packet_received;

  // Packets waiting here for a later frame, by sender.
  std::size_t waiting(std::int64_t sender) const;

 private:
  struct KeyRule;
  static const std::vector<KeyRule>& catalogue();
  void take_in();
  // Hands the sender's oldest waiting packet on; false when none waits.
  bool serve_next(std::int64_t sender);
  bool is_member(std::int64_t sender) const;
  void _read_P2P_Packet(std::int64_t sender, const engine::Bytes& data);
  void dispatch(std::int64_t sender, std::size_t packet_bytes, const engine::Dictionary& packet);
  bool heard(Heard from, std::int64_t sender) const;
  void receive_call(std::int64_t sender, const engine::Variant& value, bool broadcast);
  void say(const std::string& line) const;
  // A refused packet of `sender`: said at REFUSAL_LOG_INTERVAL_MS at most, with the count held back.
  void refuse(std::int64_t sender, const std::string& line);
  // A part of a long packet; the whole is dispatched once its last part is in.
  void take_part(std::int64_t sender, const engine::Dictionary& part);
  void send_bytes(std::int64_t target, const engine::Bytes& bytes);
  struct LongPacket {
    std::int64_t sender = 0;
    std::int64_t next = 0, count = 0;
    engine::Bytes bytes;
  };
  LongPacket long_packet_;
  struct RefusalLog {
    std::int64_t last_ms = 0;
    std::int64_t held = 0;
  };
  std::map<std::int64_t, RefusalLog> refusals_;

  Steam& steam_;
  LobbyPacketSession& session_;
  std::map<std::string, KeyHandler, std::less<>> handlers_;
  std::map<std::int64_t, std::deque<engine::Bytes>> queues_;
  // The lobby the waiting packets came in for: another one drops them.
  std::int64_t queued_lobby_ = 0;
  std::map<std::int64_t, std::size_t> queued_bytes_;
  std::size_t waiting_bytes_ = 0;
  std::set<std::int64_t> flooding_;  // senders whose excess is being dropped
  std::int64_t leaving_ = 0;         // the member whose last packets are being heard
  std::vector<engine::ConnectionId> connections_;
};

// The packet layer of a SteamLobby: the session is the lobby's own fields, the lobby's keys go to its
// handlers, and a session that fails during a match reaches the lobby's player_disconnected hook.
class SteamLobbyPackets : public LobbyPacketLayer, private LobbyPacketSession {
 public:
  SteamLobbyPackets(Steam& steam, SteamLobby& lobby);
  void _read_All_P2P_Packets() override { packets_._read_All_P2P_Packets(0); }
  void _send_P2P_Packet(std::int64_t target, const engine::Dictionary& packet_data) override {
    packets_._send_P2P_Packet(target, packet_data);
  }
  void _make_P2P_Handshake() override { packets_._make_P2P_Handshake(); }
  void hear_last_of(std::int64_t member) override { packets_.hear_last_of(member); }
  LobbyPackets& packets() { return packets_; }

 private:
  std::int64_t own_id() const override;
  std::int64_t lobby_id() const override;
  std::vector<std::int64_t> member_ids() const override;
  bool is_lobby_member(std::int64_t steam_id) const override;
  std::int64_t opponent_id() const override;
  std::int64_t lobby_owner() const override;
  std::int64_t challenging_id() const override;
  std::int64_t spectating_id() const override;
  std::int64_t requesting_to_spectate() const override;
  void clear_requesting_to_spectate() override;
  bool is_fighting() const override;
  void set_packet_sender(std::int64_t steam_id) override;

  SteamLobby& lobby_;
  LobbyPackets packets_;
};

}  // namespace store
