/*
 * Keeps a short-lived connection to the relay server for list and player-count requests. The
 * socket's events only set flags or queue answers; poll() then takes these out and runs the
 * callbacks, so nothing happens unless the owner keeps polling. Requests made before the
 * connection is open are dropped.
 */
#include "app/screens/lobby/relay/RelayBrowser.h"

#include <string>
#include <utility>
#include <vector>

#include "net/Message.h"
#include "net/Network.h"

namespace app {

RelayBrowser::RelayBrowser(net::Network& network, SocketFactory make_socket)
    : network_(network), make_socket_(std::move(make_socket)) {}

RelayBrowser::~RelayBrowser() { close(); }

void RelayBrowser::open() {
  close();
  socket_ = make_socket_ ? make_socket_() : nullptr;
  if (!socket_) {
    if (failed) failed();
    return;
  }
  // The socket's events only note what happened: the callbacks run after its poll() has returned,
  // so that they may close or reopen this connection.
  socket_->events.opened = [this] { just_opened_ = true; };
  socket_->events.closed = [this] { just_failed_ = true; };
  socket_->events.message = [this](std::span<const std::uint8_t> frame) {
    engine::Expected<net::RemoteCall> call = net::decode_call(frame);
    // Frames that do not decode are skipped without ending the connection.
    if (!call) return;
    const net::RemoteCall& c = call.value();
    if (c.method == "receive_match_list" || c.method == "receive_player_count") answers_.push_back(c);
  };
}

void RelayBrowser::close() {
  if (socket_) {
    // Events are unhooked first, so closing on purpose cannot be noted as a failure.
    socket_->events = {};
    socket_->close();
  }
  socket_.reset();
  open_ = false;
  just_opened_ = just_failed_ = false;
  answers_.clear();
}

void RelayBrowser::send(const char* method) {
  if (open_) socket_->send(net::encode_call(method, {}));
}

void RelayBrowser::fetch_match_list() { send("fetch_match_list"); }
void RelayBrowser::fetch_player_count() { send("fetch_player_count"); }

void RelayBrowser::poll() {
  if (!socket_) return;
  socket_->poll();
  // Taken and reset before any callback runs: a callback may call open() or close(), which reset
  // these members, and this round must still finish on its own copies.
  const bool was_opened = std::exchange(just_opened_, false);
  const bool was_failed = std::exchange(just_failed_, false);
  std::vector<net::RemoteCall> answers = std::move(answers_);
  answers_.clear();
  // Opened and lost within one poll counts as a failure alone, so `opened` is not called for a
  // dead link.
  if (was_opened && !was_failed) {
    open_ = true;
    if (opened) opened();
  }
  for (const net::RemoteCall& c : answers) network_.relay_server_call(c.method, c.args);
  if (was_failed) {
    close();
    if (failed) failed();
  }
}

}  // namespace app
