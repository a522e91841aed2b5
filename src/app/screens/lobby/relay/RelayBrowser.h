#pragma once
// The lobby's connection to the relay server while no room is held: it asks for the room list and the
// player count, and hands the server's answers to the session (relay_server_call), whose
// match_list_received and player_count_received the screen listens to. A session on the relay asks
// through its own link instead. Only those two answers are taken from this connection.

#include <functional>
#include <memory>
#include <vector>

#include "net/Message.h"
#include "net/relay/RelaySocket.h"

namespace net {
class Network;
}

namespace app {

class RelayBrowser {
 public:
  using SocketFactory = std::function<std::unique_ptr<net::RelaySocket>()>;

  RelayBrowser(net::Network& network, SocketFactory make_socket);
  ~RelayBrowser();

  // Ends any connection and opens a new one; `opened` or `failed` follows from poll().
  void open();
  void close();
  bool connected() const { return open_; }
  bool connecting() const { return socket_ && !open_; }
  void fetch_match_list();
  void fetch_player_count();
  void poll();

  std::function<void()> opened;
  // The connection did not open, or it ended.
  std::function<void()> failed;

 private:
  void send(const char* method);

  net::Network& network_;
  SocketFactory make_socket_;
  std::unique_ptr<net::RelaySocket> socket_;
  bool open_ = false;
  bool just_opened_ = false;
  bool just_failed_ = false;
  std::vector<net::RemoteCall> answers_;
};

}  // namespace app
