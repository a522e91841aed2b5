/*
 * Queues what the WebSocket and the connect timer report, and hands it to the callbacks in events
 * when poll is called. A connection goes from connecting to open to ended, and ended_ is never
 * cleared, so an object serves one connection. Failure, timeout and a remote close all meet in
 * end, which queues one Closed; a close asked for by the owner queues nothing.
 */
#include "app/net/QtRelaySocket.h"

#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace app {

QtRelaySocket::QtRelaySocket(const QString& url, std::chrono::milliseconds timeout)
    : socket_(std::make_unique<QWebSocket>()), timer_(std::make_unique<QTimer>()) {
  QWebSocket* socket = socket_.get();
  QObject::connect(socket, &QWebSocket::connected, socket, [this] {
    if (ended_) return;
    timer_->stop();
    open_ = true;
    events_.push_back({Event::Kind::Opened, {}});
  });
  QObject::connect(socket, &QWebSocket::disconnected, socket, [this] { end(); });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                   [this](QAbstractSocket::SocketError) { end(); });
  QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this](const QByteArray& data) {
    if (ended_) return;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data.constData());
    events_.push_back({Event::Kind::Message, engine::Bytes(begin, begin + data.size())});
  });
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, socket, [this] { end(); });
  timer_->start(timeout);

  const QUrl address(url);
  if (!address.isValid() || (address.scheme() != "ws" && address.scheme() != "wss")) {
    // A bad address fails like a lost connection: Closed waits in the queue, so the caller hears
    // of it from poll, not during construction.
    end();
    return;
  }
  QWebSocketHandshakeOptions options;
  options.setSubprotocols({QStringLiteral("binary")});
  socket->open(address, options);
}

QtRelaySocket::~QtRelaySocket() {
  // No signal may reach this object while it goes.
  socket_->disconnect();
  timer_->disconnect();
  socket_->abort();
}

void QtRelaySocket::end() {
  if (ended_) return;
  // Set before abort below, which can emit disconnected and so enter end again; the flag stops a
  // second Closed. Messages that were queued earlier are still delivered ahead of Closed.
  ended_ = true;
  open_ = false;
  timer_->stop();
  events_.push_back({Event::Kind::Closed, {}});
  socket_->abort();
}

void QtRelaySocket::send(const engine::Bytes& message) {
  if (!open_) return;
  socket_->sendBinaryMessage(
      QByteArray(reinterpret_cast<const char*>(message.data()), static_cast<qsizetype>(message.size())));
}

void QtRelaySocket::poll() {
  while (!events_.empty()) {
    Event event = std::move(events_.front());
    // The event leaves the queue before its callback runs, because the callback may call close,
    // which empties the queue and so ends this loop.
    events_.pop_front();
    switch (event.kind) {
      case Event::Kind::Opened:
        if (events.opened) events.opened();
        break;
      case Event::Kind::Closed:
        events_.clear();
        if (events.closed) events.closed();
        return;
      case Event::Kind::Message:
        if (events.message) events.message(event.message);
        break;
    }
  }
}

void QtRelaySocket::close() {
  if (ended_) return;
  ended_ = true;
  open_ = false;
  events_.clear();
  timer_->stop();
  // Signals are cut before the socket closes, so the owner gets no closed callback for its own
  // close.
  socket_->disconnect();
  socket_->close();
}

}  // namespace app
