/*
 * Turns the send key and outside calls of send_message into one message_ready signal, and counts
 * key clicks. send_message only raises a flag and queues deferred_send on a zero timer, so
 * triggers that arrive before it fires merge into one signal. The text is read when the timer
 * fires, not at the key press.
 */
#include "app/chat/ChatInputLine.h"

#include <QKeyEvent>
#include <QTimer>

#include "app/core/Hotkeys.h"

namespace app {

ChatInputLine::ChatInputLine(QWidget* parent) : QLineEdit(parent) {
  setObjectName("ChatInput");
  clock_.start();
  now_ms = [this] { return clock_.elapsed(); };
  connect(this, &QLineEdit::returnPressed, this, &ChatInputLine::send_message);
}

void ChatInputLine::send_message() {
  if (send_queued_) return;
  send_queued_ = true;
  QTimer::singleShot(0, this, &ChatInputLine::deferred_send);
}

void ChatInputLine::deferred_send() {
  send_queued_ = false;
  // A receiver that runs its own event loop could bring a second send here while the signal is
  // still out; that one is dropped.
  if (send_running_) return;
  const QString message = text().trimmed();
  if (message.isEmpty()) return;
  send_running_ = true;
  Q_EMIT message_ready(message);
  send_running_ = false;
}

void ChatInputLine::clear_after_send() {
  QTimer::singleShot(0, this, [this] { clear(); });
}

void ChatInputLine::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool send_key = hotkeys ? hotkeys->is_action(event, Hotkeys::SEND_CHAT) : enter;
  // The line's own accept would send on Enter whatever the binding says.
  if (enter && !send_key) {
    event->accept();
    return;
  }
  if (!event->isAutoRepeat()) {
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0) != QChar(0x7f);
    if (send_key) {
      send_message();
    } else if (printable || event->key() == Qt::Key_Backspace) {
      const qint64 now = now_ms();
      // The first key passes even at 0 ms, as 0 - (-45) reaches 45; after a click at 100 the next
      // counts from 145.
      if (now - last_click_ms_ >= CLICK_INTERVAL_MS) {
        last_click_ms_ = now;
        ++clicks_;
        if (click_sound) click_sound();
      }
    }
  }
  // A send key that types (a letter bound to "send_chat") sends and types nothing.
  if (send_key && !enter) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace app
