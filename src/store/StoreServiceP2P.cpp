// The stand-in's peer-to-peer packets, as the store publishes them: a packet goes from the calling
// account to any account, member of a lobby or not; the receiver's first packet from a sender raises a
// session request, and the sender's packets are readable once the receiver accepts it. Packets of one
// sender arrive in the order sent (the reliable types are the only ones the game uses, and loopback
// loses nothing unless a test says so). The sender of every packet is the connection's account. A
// sender that goes away leaves what the store took from it readable; the receiver's session fails
// once the last of it is read.

#include <sys/socket.h>

#include <algorithm>

#include "store/StoreService.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

bool StoreService::connected(std::int64_t account) const {
  return std::any_of(clients_.begin(), clients_.end(),
                     [account](const auto& c) { return c->account == account; });
}

void StoreService::push_to_account(std::int64_t account, const std::string& signal, const Array& args) {
  for (auto& c : clients_)
    if (c->account == account) push_event(*c, signal, args.duplicate());
}

const StoreService::P2PPacket* StoreService::next_readable(std::int64_t account, std::int64_t channel) {
  auto it = p2p_.find(account);
  if (it == p2p_.end()) return nullptr;
  for (const P2PPacket& p : it->second.inbox)
    if (p.channel == channel && p.held == 0 && it->second.accepted.contains(p.from)) return &p;
  return nullptr;
}

void StoreService::p2p_pumped(std::int64_t account) {
  auto it = p2p_.find(account);
  if (it == p2p_.end()) return;
  for (P2PPacket& p : it->second.inbox)
    if (p.held > 0) --p.held;
}

void StoreService::p2p_gone(std::int64_t account) {
  p2p_.erase(account);
  for (auto& [other, state] : p2p_) {
    // What the store took from the sender before it went is still delivered (its last word is often
    // the one the other side waits for), and the failure comes after it, in the sender's order.
    const bool waits = std::any_of(state.inbox.begin(), state.inbox.end(),
                                   [&](const P2PPacket& p) { return p.from == account; });
    if (waits && state.accepted.contains(account)) {
      state.gone.insert(account);
      continue;
    }
    const bool had_session = state.accepted.erase(account) > 0;
    state.requested.erase(account);
    std::erase_if(state.inbox, [&](const P2PPacket& p) { return p.from == account; });
    state.waiting.erase(account);
    state.gone.erase(account);
    if (had_session)
      push_to_account(other, "p2p_session_connect_fail", Array{account, P2P_SESSION_ERROR_TIMEOUT});
  }
}

std::optional<Variant> StoreService::p2p_call(Client& client, const std::string& op, const Array& a) {
  const std::int64_t me = client.account;
  if (op == "sendP2PPacket") {
    const bool ok = a[0].is_int() && a[0].as_int() > 0 && a[0].as_int() != me && a[1].is_bytes() &&
                    !a[1].as_bytes().empty() && a[1].as_bytes().size() <= P2P_MAX_RELIABLE_BYTES &&
                    a[2].is_int() && a[2].as_int() >= 0 &&
                    a[2].as_int() <= P2P_SEND_RELIABLE_WITH_BUFFERING && a[3].is_int() &&
                    a[3].as_int() >= 0 && a[3].as_int() <= P2P_MAX_CHANNEL;
    if (!ok) return Variant(false);
    const std::int64_t to = a[0].as_int();
    // Sending opens our side of the session: the answers are readable without a request.
    p2p_[me].accepted.insert(to);
    if (!connected(to)) {
      // The store accepts the packet and reports later that the other side is not there.
      const std::int64_t why =
          account(to) ? P2P_SESSION_ERROR_DESTINATION_NOT_LOGGED_IN : P2P_SESSION_ERROR_NOT_RUNNING_APP;
      push_event(client, "p2p_session_connect_fail", Array{to, why});
      return Variant(true);
    }
    int copies = 1;
    int held = 0;
    if (client.p2p_fault_count > 0) {
      --client.p2p_fault_count;
      if (client.p2p_fault == "drop") copies = 0;
      if (client.p2p_fault == "duplicate") copies = 2;
      // Not readable in the receiver's next frame, but in the one after.
      if (client.p2p_fault == "delay") held = 2;
    }
    P2PState& them = p2p_[to];
    // Back again: its new packets are no part of an old session's end.
    them.gone.erase(me);
    const std::size_t size = a[1].as_bytes().size();
    auto& [waiting_packets, waiting_bytes] = them.waiting[me];
    if (waiting_packets + static_cast<std::size_t>(copies) > P2P_MAX_WAITING_PACKETS ||
        waiting_bytes + size * static_cast<std::size_t>(copies) > P2P_MAX_WAITING_BYTES)
      return Variant(false);
    // A packet after a delayed one of the same sender waits with it, so the order holds.
    for (const P2PPacket& p : them.inbox)
      if (p.from == me) held = std::max(held, p.held);
    for (int i = 0; i < copies; ++i) {
      them.inbox.push_back(P2PPacket{me, a[3].as_int(), a[1].as_bytes(), held});
      ++waiting_packets;
      waiting_bytes += size;
    }
    if (!them.accepted.contains(me) && them.requested.insert(me).second)
      push_to_account(to, "p2p_session_request", Array{me});
    return Variant(true);
  }
  if (op == "getAvailableP2PPacketSize") {
    if (!a[0].is_int()) return Variant(std::int64_t{0});
    const P2PPacket* next = next_readable(me, a[0].as_int());
    return Variant(next ? static_cast<std::int64_t>(next->data.size()) : std::int64_t{0});
  }
  if (op == "readP2PPacket") {
    if (!a[0].is_int() || !a[1].is_int()) return Variant(Dictionary());
    const P2PPacket* next = next_readable(me, a[1].as_int());
    // Too small a buffer reads nothing, and the packet stays for a read that fits it.
    if (!next || static_cast<std::int64_t>(next->data.size()) > a[0].as_int()) return Variant(Dictionary());
    P2PState& mine = p2p_[me];
    const auto it = mine.inbox.begin() + (next - mine.inbox.data());
    Dictionary record{{"data", it->data}, {"steam_id_remote", it->from}};
    auto& [waiting_packets, waiting_bytes] = mine.waiting[it->from];
    --waiting_packets;
    waiting_bytes -= it->data.size();
    const std::int64_t from = it->from;
    mine.inbox.erase(it);
    if (mine.gone.contains(from) && std::none_of(mine.inbox.begin(), mine.inbox.end(),
                                                 [&](const P2PPacket& p) { return p.from == from; })) {
      mine.gone.erase(from);
      mine.accepted.erase(from);
      mine.requested.erase(from);
      mine.waiting.erase(from);
      push_event(client, "p2p_session_connect_fail", Array{from, P2P_SESSION_ERROR_TIMEOUT});
    }
    return Variant(record);
  }
  if (op == "acceptP2PSessionWithUser") {
    if (!a[0].is_int() || a[0].as_int() <= 0) return Variant(false);
    P2PState& mine = p2p_[me];
    mine.requested.erase(a[0].as_int());
    mine.accepted.insert(a[0].as_int());
    return Variant(true);
  }
  if (op == "closeP2PSessionWithUser") {
    if (!a[0].is_int()) return Variant(false);
    const std::int64_t other = a[0].as_int();
    P2PState& mine = p2p_[me];
    mine.accepted.erase(other);
    mine.requested.erase(other);
    std::erase_if(mine.inbox, [&](const P2PPacket& p) { return p.from == other; });
    mine.waiting.erase(other);
    mine.gone.erase(other);
    return Variant(true);
  }
  if (op == "allowP2PPacketRelay") return Variant(a[0].is_bool());
  if (op == "_test_p2p_fault") {
    const bool ok =
        a[0].is_string() &&
        (a[0].as_string() == "drop" || a[0].as_string() == "duplicate" || a[0].as_string() == "delay") &&
        a[1].is_int() && a[1].as_int() >= 0;
    if (!ok) return Variant(false);
    client.p2p_fault = a[0].as_string();
    client.p2p_fault_count = a[1].as_int();
    return Variant(true);
  }
  if (op == "_test_kill_client") {
    if (!a[0].is_int() || !connected(a[0].as_int())) return Variant(false);
    // The next round of the loop sees the connections end and lets the account go.
    for (auto& c : clients_)
      if (c->account == a[0].as_int()) ::shutdown(c->fd, SHUT_RDWR);
    return Variant(true);
  }
  return std::nullopt;
}

}  // namespace store
