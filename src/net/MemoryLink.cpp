/*
 * Passes packets between two objects of one process by putting events into each other's queues.
 * send() and drop() only append to the peer's inbox; the peer's own poll() takes the events out in
 * order and runs its handlers. The two find each other through a shared record of raw pointers, in
 * which each destructor clears its own entry, so a link left alone sees no peer.
 */
#include "net/MemoryLink.h"

namespace net {

struct MemoryLink::Shared {
  MemoryLink* host = nullptr;
  MemoryLink* guest = nullptr;
};

std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>> MemoryLink::make_pair(
    std::int64_t guest_id) {
  auto shared = std::make_shared<Shared>();
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<MemoryLink> host(new MemoryLink(shared, HOST_ID));
  std::unique_ptr<MemoryLink> guest(new MemoryLink(shared, guest_id));
  shared->host = host.get();
  shared->guest = guest.get();
  return {std::move(host), std::move(guest)};
}

MemoryLink::~MemoryLink() {
  if (shared_->host == this) shared_->host = nullptr;
  if (shared_->guest == this) shared_->guest = nullptr;
}

MemoryLink* MemoryLink::other() const { return shared_->host == this ? shared_->guest : shared_->host; }

void MemoryLink::send(const engine::Bytes& packet) {
  MemoryLink* peer = other();
  if (closed_ || !peer || peer->closed_ || !announced_) return;
  peer->push({Event::Kind::Packet, packet});
}

void MemoryLink::poll() {
  if (closed_) return;
  if (!announced_) {
    announced_ = true;
    MemoryLink* peer = other();
    if (peer && !peer->closed_) {
      // Whoever polls first opens the connection for both.
      push({Event::Kind::Connected, {}});
      if (!peer->announced_) {
        // Keeps the peer's own first poll from queueing a second Connected on both sides.
        peer->announced_ = true;
        peer->push({Event::Kind::Connected, {}});
      }
    }
  }
  while (!inbox_.empty() && !closed_) {
    // Taken out of the queue before its handler runs, because the handler may call close(), which
    // clears the inbox.
    Event event = std::move(inbox_.front());
    inbox_.pop_front();
    const std::int64_t peer_id = is_server() ? (shared_->guest ? shared_->guest->id_ : 0) : HOST_ID;
    switch (event.kind) {
      case Event::Kind::Connected:
        if (!is_server() && handlers.connected_ok) handlers.connected_ok();
        if (handlers.peer_connected) handlers.peer_connected(peer_id);
        break;
      case Event::Kind::Disconnected:
        if (is_server()) {
          if (handlers.peer_disconnected) handlers.peer_disconnected(peer_id);
        } else if (handlers.server_disconnected) {
          handlers.server_disconnected();
        }
        break;
      case Event::Kind::Packet:
        if (handlers.packet) handlers.packet(peer_id, event.packet);
        break;
    }
  }
}

void MemoryLink::close() {
  closed_ = true;
  inbox_.clear();
}

void MemoryLink::drop() {
  MemoryLink* peer = other();
  // Goes behind the packets already queued, so the peer still handles those first.
  if (peer && !peer->closed_) peer->push({Event::Kind::Disconnected, {}});
  close();
}

}  // namespace net
