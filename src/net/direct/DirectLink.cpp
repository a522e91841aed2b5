/*
 * Carries session packets over a single ENet connection, with one class for both the listening and
 * the joining side. After host() or join(), poll() must be called regularly: it is where connects,
 * losses and packets reach the session through handlers. remote_ and remote_id_ together hold the
 * state: on the joining side remote_ is set and remote_id_ is 0 while the attempt is pending, and
 * both are set once connected. close() destroys the ENet host, after which send() and poll() do
 * nothing.
 */
#include "net/direct/DirectLink.h"

#include <enet/enet.h>

#include <mutex>
#include <random>

#include "engine/Log.h"
#include "net/Message.h"

namespace net {

namespace {

constexpr std::string_view LOG = "DirectLink";
constexpr std::size_t CHANNELS = 1;
// How long closing waits for the peer to take in what was sent and answer the goodbye.
constexpr enet_uint32 CLOSE_WAIT_MS = 1000;
// Each service call counts as a full 5 ms even when it returns early, so closing makes at most
// 1000 / 5 = 200 calls and may take less than a second.
constexpr enet_uint32 CLOSE_POLL_MS = 5;

// ENet has to be initialised before its other calls. The result is kept, so after a failure every
// later host() or join() returns null too.
bool ensure_enet() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = enet_initialize() == 0; });
  return ready;
}

// A guest id that is neither "nobody" (0) nor the host (1).
std::int64_t random_guest_id() {
  std::random_device device;
  std::uniform_int_distribution<std::uint32_t> pick(2, 0x7fffffff);
  return pick(device);
}

}  // namespace

DirectLink::DirectLink(ENetHost* host, bool server, std::int64_t id, std::uint32_t timeout_ms)
    : host_(host), server_(server), id_(id), timeout_ms_(timeout_ms) {
  // Nothing the session sends comes near this; a peer cannot make us buffer more.
  host_->maximumPacketSize = MAX_PACKET_BYTES;
  host_->maximumWaitingData = 4 * MAX_PACKET_BYTES;
}

std::unique_ptr<DirectLink> DirectLink::host(std::uint16_t port, std::uint32_t timeout_ms) {
  if (!ensure_enet()) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  // One peer slot means ENet has no place for a second guest while the first is connected. The two
  // zeros leave the bandwidth unlimited.
  ENetHost* host = enet_host_create(&address, 1, CHANNELS, 0, 0);
  if (!host) return nullptr;
  return std::unique_ptr<DirectLink>(new DirectLink(host, true, HOST_ID, timeout_ms));
}

std::unique_ptr<DirectLink> DirectLink::join(const std::string& address_text, std::uint16_t port,
                                             std::uint32_t timeout_ms) {
  if (!ensure_enet()) return nullptr;
  ENetAddress address{};
  if (enet_address_set_host(&address, address_text.c_str()) != 0) return nullptr;
  address.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
  if (!host) return nullptr;
  const std::int64_t id = random_guest_id();
  // The link owns the ENet host from here on, so the null return below still destroys it.
  std::unique_ptr<DirectLink> link(new DirectLink(host, false, id, timeout_ms));
  // The id travels as ENet's 32-bit connect data and reaches the server as event.data in poll().
  link->remote_ = enet_host_connect(host, &address, CHANNELS, static_cast<enet_uint32>(id));
  if (!link->remote_) return nullptr;
  // With minimum and maximum equal, ENet gives up about timeout_ms after a reliable packet goes
  // unacknowledged; this also bounds the connection attempt.
  enet_peer_timeout(link->remote_, 0, timeout_ms, timeout_ms);
  return link;
}

DirectLink::~DirectLink() {
  close();
  if (host_) enet_host_destroy(host_);
}

std::uint16_t DirectLink::port() const { return host_ ? host_->address.port : 0; }

std::size_t DirectLink::max_packet_bytes() const { return MAX_PACKET_BYTES; }

void DirectLink::send(const engine::Bytes& packet) {
  if (!host_ || !connected()) return;
  if (packet.size() > MAX_PACKET_BYTES) {
    engine::log_warning(LOG, "refused to send a packet of " + std::to_string(packet.size()) + " bytes");
    return;
  }
  // ENet copies the bytes, so the caller may free or reuse its packet after the call.
  ENetPacket* out = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!out) return;
  if (enet_peer_send(remote_, 0, out) != 0) {
    engine::log_warning(LOG, "could not queue a packet of " + std::to_string(packet.size()) + " bytes");
    // A queued packet belongs to ENet; only one it refused has to be destroyed here.
    enet_packet_destroy(out);
  }
  enet_host_flush(host_);
}

void DirectLink::poll() {
  ENetEvent event;
  // host_ is tested on each round because a handler may call close(), which destroys the ENet
  // host.
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (server_) {
          // One guest at a time, and never one that claims the host's id.
          if (remote_ || event.data < 2) {
            engine::log_warning(LOG, "refused a second or nameless guest");
            // This form of disconnect raises no local event, and the current guest's remote_ stays
            // untouched.
            enet_peer_disconnect_now(event.peer, 0);
            break;
          }
          remote_ = event.peer;
          remote_id_ = event.data;
          enet_peer_timeout(remote_, 0, timeout_ms_, timeout_ms_);
          if (handlers.peer_connected) handlers.peer_connected(remote_id_);
        } else {
          // remote_ is already set by join(), so this assignment is what makes connected() true;
          // it comes first so that handlers can send.
          remote_id_ = HOST_ID;
          if (handlers.connected_ok) handlers.connected_ok();
          if (handlers.peer_connected) handlers.peer_connected(HOST_ID);
        }
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer != remote_) break;
        if (server_) {
          // The state is cleared before the handler runs, so connected() is already false there,
          // and the id is kept aside to report.
          const std::int64_t gone = remote_id_;
          remote_ = nullptr;
          remote_id_ = 0;
          if (handlers.peer_disconnected) handlers.peer_disconnected(gone);
        } else {
          // remote_id_ stays 0 until the connect event, which tells a lost connection from an
          // attempt that never succeeded.
          const bool was_connected = remote_id_ != 0;
          remote_ = nullptr;
          remote_id_ = 0;
          if (was_connected) {
            if (handlers.server_disconnected) handlers.server_disconnected();
          } else {
            engine::log_warning(LOG, "no answer from the host");
            if (handlers.connected_fail) handlers.connected_fail();
          }
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (event.peer == remote_ && remote_id_ != 0 && handlers.packet)
          handlers.packet(remote_id_,
                          std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        // The packet is freed whether or not a handler took it, so the span given to the handler
        // is valid only during that call.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

void DirectLink::close() {
  if (!host_) return;
  if (remote_) {
    // A goodbye that waits for every reliable packet to be acknowledged: closing at once would let
    // the peer drop the last messages (a match's final reveal) when the goodbye arrives with them.
    enet_peer_disconnect_later(remote_, 0);
    bool gone = false;
    ENetEvent event;
    for (enet_uint32 waited = 0; !gone && waited < CLOSE_WAIT_MS; waited += CLOSE_POLL_MS) {
      const int got = enet_host_service(host_, &event, CLOSE_POLL_MS);
      if (got < 0) break;
      if (got == 0) continue;
      // Packets arriving during the close are dropped without reaching the handlers, and no
      // disconnect handler is called either.
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == remote_) gone = true;
    }
    // A peer that does not answer is told now rather than left to time out.
    if (!gone) {
      enet_peer_disconnect_now(remote_, 0);
      enet_host_flush(host_);
    }
    remote_ = nullptr;
    remote_id_ = 0;
  }
  enet_host_destroy(host_);
  host_ = nullptr;
}

}  // namespace net
