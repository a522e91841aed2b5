#pragma once
// The chat window's input line: the send key or the send button hands the trimmed text over once
// (message_ready), however many of them arrive in one frame: Enter comes both as the send key and as
// the line's own accept. The send key is the hotkeys' "send_chat" when the line has them (Enter
// without); Enter sends nothing once "send_chat" is bound elsewhere. The line is emptied only when the window
// says so (clear_after_send). Each printable key or Backspace is a key click, at most one every
// CLICK_INTERVAL_MS.

#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QLineEdit>

namespace app {

class Hotkeys;

class ChatInputLine : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr qint64 CLICK_INTERVAL_MS = 45;

  explicit ChatInputLine(QWidget* parent = nullptr);

  // Queues a send for the end of the frame.
  void send_message();
  // Empties the line at the end of the frame.
  void clear_after_send();
  // The key-click sound; counted here, played by whoever sets it.
  std::function<void()> click_sound;
  int clicks() const { return clicks_; }
  // The bindings the send key follows; none: Enter.
  const Hotkeys* hotkeys = nullptr;
  // Milliseconds of a monotonic clock; tests give their own.
  std::function<qint64()> now_ms;

 Q_SIGNALS:
  void message_ready(const QString& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void deferred_send();

  bool send_queued_ = false;
  bool send_running_ = false;
  qint64 last_click_ms_ = -CLICK_INTERVAL_MS;
  int clicks_ = 0;
  QElapsedTimer clock_;
};

}  // namespace app
