/*
 * Session signals come in through lambdas set up in the constructor; the peer's texts pass
 * shown(), then colored() where a colour applies, and end in append_line(), which writes the log
 * and trims it. Typed text goes the other way, from the input line through send_message() to the
 * network, and is not written to the log here. A style request is one flag plus three stored
 * values, ended by either answer_style_save() or clear_style_request().
 */
#include "app/ui/chat/ChatWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/DisplayText.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"

namespace app {

namespace {

// The trailing space is part of the match: "/em" alone, or with only spaces after it, is trimmed
// to "/em" and goes out as a chat line.
constexpr std::string_view EMOTE_PREFIX = "/em ";
// How far above the end the scroll bar may stand and still count as being at the end.
constexpr int SCROLL_STICK_PX = 5;

// A text of the peer's, masked and cut to at most max_bytes whole characters, as markup-free text.
QString shown(const std::string& text, std::size_t max_bytes) {
  QString out = display_text(net::ProfanityFilter::filter(text));
  while (static_cast<std::size_t>(out.toUtf8().size()) > max_bytes) out.chop(1);
  // Escaping comes last. Cut afterwards, an entity could lose its end, and a less-than sign would
  // count as four bytes against the limit instead of one.
  return out.toHtmlEscaped();
}

// The text must already be escaped. The colour is checked first because it lands inside a style
// attribute; anything else leaves the text uncoloured. Both values go into one arg() call, so a
// "%1" typed by a peer is not taken for a placeholder.
QString colored(const QString& escaped, const std::string& hex) {
  if (!net::Network::is_name_color(hex)) return escaped;
  return QStringLiteral("<span style=\"color:#%1\">%2</span>").arg(QString::fromStdString(hex), escaped);
}

}  // namespace

ChatWindow::ChatWindow(net::Network& network, QWidget* parent) : QWidget(parent), network_(network) {
  setObjectName("ChatWindow");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ChatWindow { background-color: rgba(20, 22, 30, 200); }");
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  box->setSpacing(2);
  log_ = new QTextEdit(this);
  log_->setObjectName("ChatLog");
  log_->setReadOnly(true);
  // The log and the yes and no buttons take no focus, so a click on them leaves the keyboard with
  // the input line.
  log_->setFocusPolicy(Qt::NoFocus);
  log_->setLineWrapMode(QTextEdit::WidgetWidth);
  log_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->addWidget(log_, 1);
  style_prompt_ = new QWidget(this);
  style_prompt_->setObjectName("StyleSavePrompt");
  auto* row = new QHBoxLayout(style_prompt_);
  row->setContentsMargins(0, 0, 0, 0);
  style_yes_ = new QPushButton("yes", style_prompt_);
  style_no_ = new QPushButton("no", style_prompt_);
  for (QPushButton* b : {style_yes_, style_no_}) {
    b->setMinimumHeight(18);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b, 1);
  }
  connect(style_yes_, &QPushButton::clicked, this, [this] { answer_style_save(true); });
  connect(style_no_, &QPushButton::clicked, this, [this] { answer_style_save(false); });
  style_prompt_->hide();
  box->addWidget(style_prompt_);
  notice_ = new QLabel(this);
  notice_->setObjectName("ChatTooLong");
  notice_->hide();
  box->addWidget(notice_);
  input_ = new QLineEdit(this);
  input_->setObjectName("ChatInput");
  box->addWidget(input_);
  connect(input_, &QLineEdit::returnPressed, this, [this] { send_message(input_->text()); });

  // These are not Qt connections and the window keeps no ids to end them by, so each slot holds a
  // QPointer. It turns null when the window is destroyed, where a captured this would dangle.
  const QPointer<ChatWindow> self(this);
  network_.chat_message_received.connect([self](std::int64_t pid, const std::string& message) {
    if (self) self->on_chat_message_received(pid, message);
  });
  network_.game_error.connect([self](const std::string& what) {
    if (self) self->on_game_error(what);
  });
  network_.style_save_request_received.connect([self](std::int64_t target, std::int64_t requester_id,
                                                      const std::string& requester,
                                                      const std::string& style) {
    if (self) self->on_style_save_request_received(target, requester_id, requester, style);
  });
  // The requester's id is dropped here; the handler recognises its player by name.
  network_.style_save_response_received.connect(
      [self](std::int64_t target, std::int64_t, const std::string& requester, bool allowed) {
        if (self) self->on_style_save_response_received(target, requester, allowed);
      });
  hide();
}

ChatWindow::~ChatWindow() = default;

void ChatWindow::append_line(const QString& html) {
  // A reader scrolled back stays where they are; one at the end follows the new line.
  QScrollBar* bar = log_->verticalScrollBar();
  // Read before the insert, because a new line raises the maximum. With a maximum of 200, a value
  // of 195 still follows the log and 194 stays put.
  const bool stuck = bar->value() >= bar->maximum() - SCROLL_STICK_PX;
  QTextDocument* doc = log_->document();
  // As markup always: the composed line escapes every text it holds.
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  // An empty document already has one block, so the first line goes into that one; a new block
  // there would leave a blank row on top. The fresh formats keep the previous line's colour from
  // running on.
  if (!doc->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  end.insertHtml(html);
  while (doc->blockCount() > MAX_LINES) {
    QTextCursor first(doc->firstBlock());
    // The selection runs to the start of the second block and so takes the line break with it.
    // Without that the block would only become empty, the count would not fall and the loop would
    // not end.
    first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    first.removeSelectedText();
  }
  if (stuck) bar->setValue(bar->maximum());
}

void ChatWindow::on_chat_message_received(std::int64_t player_id, const std::string& message) {
  // Name and message are cut separately, each to its own limit, so a long name takes nothing from
  // the message.
  const QString name = shown(network_.pid_to_username(player_id), net::MAX_PLAYER_NAME_BYTES);
  append_line(colored("&lt;" + name + "&gt;", network_.player_name_color(player_id)) + " " +
              shown(message, net::MAX_CHAT_MESSAGE_BYTES));
}

void ChatWindow::god_message(const std::string& text) {
  append_line(":: " + shown(text, net::MAX_CHAT_MESSAGE_BYTES));
}

void ChatWindow::on_game_error(const std::string& what) {
  // Errors raised outside a running online match are not written to the log.
  if (!network_.multiplayer_active || !network_.game) return;
  append_line(colored(":: " + shown(what, net::MAX_CHAT_MESSAGE_BYTES), ERROR_COLOR));
}

void ChatWindow::send_message(const QString& text) {
  const QString line = text.trimmed();
  if (line.isEmpty()) return;
  // The limit counts UTF-8 bytes, not characters: an "é" takes two.
  const std::string bytes = line.toStdString();
  // The session refuses longer lines on both machines: such a line would vanish, so it stays here.
  if (bytes.size() > net::MAX_CHAT_MESSAGE_BYTES) {
    notice_->setText(
        QStringLiteral("message too long (%1/%2)").arg(bytes.size()).arg(net::MAX_CHAT_MESSAGE_BYTES));
    notice_->show();
    return;
  }
  notice_->hide();
  input_->clear();
  if (!network_.multiplayer_active) return;
  if (bytes.starts_with(EMOTE_PREFIX))
    network_.send_emote(bytes);
  else
    network_.send_chat(bytes);
}

void ChatWindow::on_style_save_request_received(std::int64_t target_player_id, std::int64_t requester_id,
                                                const std::string& requester_name,
                                                const std::string& style_name) {
  // The flag lets the first question stand: a later request is ignored rather than replacing the
  // stored ids, so the answer goes to the player named in the prompt.
  if (target_player_id != network_.player_id || network_.relay_spectating || pending_style_request_) return;
  pending_style_request_ = true;
  style_target_ = target_player_id;
  style_requester_id_ = requester_id;
  style_requester_ = requester_name;
  show();
  raise();
  // Both branches give escaped text, which the line below needs since it is inserted as markup.
  const QString style =
      style_name.empty() ? QStringLiteral("your style") : shown(style_name, net::MAX_STYLE_NAME_BYTES);
  append_line(":: " + shown(requester_name, net::MAX_PLAYER_NAME_BYTES) +
              " wants to save your style, &quot;" + style + "&quot;");
  style_prompt_->show();
}

void ChatWindow::answer_style_save(bool allowed) {
  // A second click, or an answer after clear_style_request(), ends here and sends nothing.
  if (!pending_style_request_) return;
  pending_style_request_ = false;
  style_prompt_->hide();
  network_.answer_style_save(style_target_, style_requester_id_, style_requester_, allowed);
  // The stored name is still raw; god_message() masks, cuts and escapes the whole sentence.
  god_message((allowed ? "granted save permission to " : "denied save permission to ") + style_requester_ +
              ".");
}

// The stored ids and name stay behind, but nothing reads them while the flag is off.
void ChatWindow::clear_style_request() {
  pending_style_request_ = false;
  style_prompt_->hide();
}

void ChatWindow::on_style_save_response_received(std::int64_t target_player_id,
                                                 const std::string& requester_name, bool allowed) {
  if (requester_name != network_.player_name) return;
  god_message("p" + std::to_string(target_player_id) +
              (allowed ? " granted save permission." : " denied save permission."));
}

QString ChatWindow::plain_text() const { return log_->toPlainText(); }

void ChatWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A waiting question stays pending while the window is hidden and is there again, with the log,
  // when it is next shown.
  input_->clearFocus();
  hide();
  event->accept();
}

}  // namespace app
