#pragma once
// The game's relay socket: a Qt WebSocket with the subprotocol "binary". Qt delivers its signals from
// the event loop; they wait here until the session polls, so the link's events still come from poll().

#include <QString>
#include <chrono>
#include <deque>
#include <memory>

#include "net/relay/RelaySocket.h"

class QTimer;
class QWebSocket;

namespace app {

class QtRelaySocket : public net::RelaySocket {
 public:
  // Starts connecting to a ws:// URL at once; a connection that has not opened within `timeout`
  // ends with `closed`.
  explicit QtRelaySocket(const QString& url, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  ~QtRelaySocket() override;

  void send(const engine::Bytes& message) override;
  void poll() override;
  void close() override;

 private:
  struct Event {
    enum class Kind { Opened, Closed, Message } kind;
    engine::Bytes message;
  };
  void end();

  std::unique_ptr<QWebSocket> socket_;
  std::unique_ptr<QTimer> timer_;
  std::deque<Event> events_;
  bool open_ = false;
  bool ended_ = false;
};

}  // namespace app
