#pragma once
// The in-match chat of an online match: the session's chat lines ("<name> message", the name in the
// side's colour), system lines (":: text") and the session's errors, over an input line. Enter sends
// the typed line: "/em " at its start makes it an emote of the own fighter on both machines, anything
// else a chat line. Every text a peer sends is escaped, masked by the word filter and cut to the
// session's own limits before it is drawn, and lines wrap anywhere, so no text can stretch the window.

#include <cstdint>
#include <string>

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace net {
class Network;
}

namespace app {

class ChatWindow : public QWidget {
  Q_OBJECT

 public:
  // The oldest line goes once the log holds more.
  static constexpr int MAX_LINES = 300;
  static constexpr const char* ERROR_COLOR = "ff8866";

  ChatWindow(net::Network& network, QWidget* parent = nullptr);
  ~ChatWindow() override;

  // A chat line of side 1 or 2, as the session delivers it.
  void on_chat_message_received(std::int64_t player_id, const std::string& message);
  // A system line ":: " + text.
  void god_message(const std::string& text);
  // The input's send: trimmed; empty sends nothing; over the session's limit it stays in the line.
  void send_message(const QString& text);

  QLineEdit* input() const { return input_; }
  QTextEdit* log() const { return log_; }
  QLabel* notice() const { return notice_; }
  // The log as plain text, one line a row.
  QString plain_text() const;

 private:
  void append_line(const QString& html);
  void on_game_error(const std::string& what);

  net::Network& network_;
  QTextEdit* log_ = nullptr;
  QLineEdit* input_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace app
