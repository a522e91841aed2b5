#include "net/store/StoreLink.h"

#include "engine/Log.h"
#include "net/LargeMessage.h"
#include "net/Message.h"
#include "store/lobby/LobbyPackets.h"

namespace net {

namespace {
constexpr std::string_view LOG = "Network";

engine::Variant call_arg(const engine::Array& args) {
  // No arguments travel as null; any others as their array, which the receiver spreads again.
  return args.empty() ? engine::Variant() : engine::Variant(args);
}
}  // namespace

StoreLink::StoreLink(store::LobbyPackets& packets, std::int64_t own_account, std::int64_t opponent_account,
                     bool host)
    : packets_(&packets), own_(own_account), opponent_(opponent_account), host_(host) {
  attach();
}

StoreLink::~StoreLink() { detach(); }

void StoreLink::attach() {
  packets_->rpc_received = [this](std::int64_t sender, const std::string& name, const engine::Array& args) {
    received(sender, name, args);
  };
  packets_->broadcast_received = [this](std::int64_t sender, const std::string& name,
                                        const engine::Array& args) {
    // A broadcast call from any member; the session decides whether it concerns this machine.
    if (closed_ || !peer_seen_) return;
    inbox_.push_back({Event::Kind::Packet, sender, encode_call(name, args)});
  };
  packets_->rpc_sink = this;
  packets_->rpc_sink_gone = [this] { packets_ = nullptr; };
}

void StoreLink::detach() {
  if (!packets_) return;
  // A later link of the same lobby may have taken the calls over already.
  if (packets_->rpc_sink == this) {
    packets_->rpc_received = nullptr;
    packets_->broadcast_received = nullptr;
    packets_->rpc_sink = nullptr;
    packets_->rpc_sink_gone = nullptr;
  }
  packets_ = nullptr;
}

std::size_t StoreLink::max_packet_bytes() const { return MAX_PACKET_BYTES; }

void StoreLink::announce() {
  if (packets_) packets_->rpc_(std::string(LINK_OPEN_CALL), engine::Variant());
}

void StoreLink::send(const engine::Bytes& packet) {
  if (closed_ || !packets_ || !peer_seen_) return;
  if (packet.size() > max_packet_bytes()) {
    engine::log_warning(LOG, "store link: refused a packet of " + std::to_string(packet.size()) + " bytes");
    return;
  }
  // The session's own encoding: taken apart again so that the packet layer carries name and arguments.
  engine::Expected<RemoteCall> call = decode_call(packet);
  if (!call) {
    engine::log_warning(LOG, "store link: refused to send " + call.error());
    return;
  }
  packets_->rpc_(call->method, call_arg(call->args));
}

void StoreLink::received(std::int64_t sender, const std::string& function_name, const engine::Array& args) {
  if (closed_ || sender != opponent_) return;
  if (function_name == LINK_OPEN_CALL) {
    if (peer_seen_) return;
    peer_seen_ = true;
    // The other side may have announced itself before this link existed: answer, once.
    announce();
    inbox_.push_back({Event::Kind::Connected, opponent_, {}});
    return;
  }
  if (!peer_seen_) return;
  inbox_.push_back({Event::Kind::Packet, sender, encode_call(function_name, args)});
}

void StoreLink::opponent_gone() {
  if (closed_ || !peer_seen_) return;
  inbox_.push_back({Event::Kind::Gone, opponent_, {}});
}

void StoreLink::poll() {
  if (closed_) return;
  if (!announced_) {
    announced_ = true;
    announce();
  }
  while (!inbox_.empty() && !closed_) {
    Event event = std::move(inbox_.front());
    inbox_.pop_front();
    switch (event.kind) {
      case Event::Kind::Connected:
        if (!host_ && handlers.connected_ok) handlers.connected_ok();
        if (handlers.peer_connected) handlers.peer_connected(opponent_);
        break;
      case Event::Kind::Gone:
        // Either side may be the one left: both hear it as the opponent's departure.
        peer_seen_ = false;
        if (handlers.peer_disconnected) handlers.peer_disconnected(opponent_);
        break;
      case Event::Kind::Packet:
        if (handlers.packet) handlers.packet(event.sender, event.packet);
        break;
    }
  }
}

void StoreLink::close() {
  closed_ = true;
  inbox_.clear();
  detach();
}

}  // namespace net
