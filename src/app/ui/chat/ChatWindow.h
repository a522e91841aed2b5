#pragma once
// The in-match chat of an online match: the session's chat lines ("<name> message", the name in the
// side's colour), system lines (":: text") and the session's errors, over an input line. Enter sends
// the typed line: "/em " at its start makes it an emote of the own fighter on both machines, anything
// else a chat line. Every text a peer sends is escaped, masked by the word filter and cut to the
// session's own limits before it is drawn, and lines wrap anywhere, so no text can stretch the window.
//
// A request to save the own fighter's style asks the player here, one request at a time, with yes and
// no under the question; the answer goes back through the session and the requester's chat says it.

#include <cstdint>
#include <string>

#include <QString>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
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
  // A peer asks to save a style: only the target side's player is asked, and not while a question waits.
  void on_style_save_request_received(std::int64_t target_player_id, std::int64_t requester_id,
                                      const std::string& requester_name, const std::string& style_name);
  // The answer to the waiting question.
  void answer_style_save(bool allowed);
  // An owner's answer: only the player who asked is told.
  void on_style_save_response_received(std::int64_t target_player_id, const std::string& requester_name,
                                       bool allowed);
  bool style_request_pending() const { return pending_style_request_; }
  // A new match: a question still waiting is dropped unanswered.
  void clear_style_request();
  // The waiting question's buttons, hidden while none waits.
  QWidget* style_prompt() const { return style_prompt_; }
  QPushButton* style_yes_button() const { return style_yes_; }
  QPushButton* style_no_button() const { return style_no_; }

  QLineEdit* input() const { return input_; }
  QTextEdit* log() const { return log_; }
  QLabel* notice() const { return notice_; }
  // The log as plain text, one line a row.
  QString plain_text() const;

 protected:
  // Escape closes the window (and gives up the input's focus), as the chat button would.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void append_line(const QString& html);
  void on_game_error(const std::string& what);

  net::Network& network_;
  QTextEdit* log_ = nullptr;
  QLineEdit* input_ = nullptr;
  QLabel* notice_ = nullptr;
  QWidget* style_prompt_ = nullptr;
  QPushButton* style_yes_ = nullptr;
  QPushButton* style_no_ = nullptr;
  bool pending_style_request_ = false;
  // The waiting question, as it came.
  std::int64_t style_target_ = 0;
  std::int64_t style_requester_id_ = 0;
  std::string style_requester_;
};

}  // namespace app
