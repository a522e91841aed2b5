// The chat window's input side: accepting a typed text, the emote commands, and sending over the
// link in use (or showing the text here when there is none).
#include <QLabel>
#include <QTimer>

#include "app/chat/ChatInputLine.h"
#include "app/chat/ChatWindow.h"
#include "app/chat/StoreChat.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "store/lobby/LobbyMember.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

constexpr std::string_view EMOTE_PREFIX = "/em ";
constexpr std::string_view EMOTE1_PREFIX = "/em1 ";
constexpr std::string_view EMOTE2_PREFIX = "/em2 ";

std::string after_last(const std::string& text, std::string_view prefix) {
  const std::size_t at = text.rfind(prefix);
  return at == std::string::npos ? text : text.substr(at + prefix.size());
}

bool is_command(const std::string& text) {
  return text.starts_with(EMOTE_PREFIX) || text.starts_with(EMOTE1_PREFIX) || text.starts_with(EMOTE2_PREFIX);
}

}  // namespace

void ChatWindow::on_message_ready(const QString& message) {
  const qint64 now = clock_.elapsed();
  if (text_accepted_ && message == last_text_ && now - last_text_ms_ < REPEAT_MS) return;
  text_accepted_ = true;
  last_text_ = message;
  last_text_ms_ = now;
  notice_->hide();
  const std::string text = message.toStdString();
  // Online every link carries one limit; an emote is recorded in the replay, so it has the limit
  // offline too. A longer line stays in the input with a word why.
  if ((online() || is_command(text)) && !net::fits_chat_limit(text)) {
    notice_->setText(QStringLiteral("message too long (%1/%2)")
                         .arg(net::utf8_chars(text))
                         .arg(net::MAX_CHAT_MESSAGE_CHARS));
    notice_->show();
    return;
  }
  send_message(text);
  input_->clear_after_send();
}

void ChatWindow::show_local_emote(std::int64_t side, const std::string& text) {
  sim::Game* game = running_match ? running_match() : network_.game;
  sim::Fighter* fighter = game ? game->get_player(side) : nullptr;
  if (fighter) fighter->emote(net::ProfanityFilter::filter(text));
}

bool ChatWindow::process_command(const std::string& message) {
  const bool fighter = network_.multiplayer_active && !store_spectating();
  if (fighter) {
    if (!message.starts_with(EMOTE_PREFIX)) return false;
    network_.rpc_("player_emote", {network_.player_id, message});
    return true;
  }
  if (message.starts_with(EMOTE_PREFIX)) {
    show_local_emote(1, after_last(message, EMOTE_PREFIX));
  } else if (message.starts_with(EMOTE1_PREFIX)) {
    show_local_emote(1, after_last(message, EMOTE1_PREFIX));
  } else if (message.starts_with(EMOTE2_PREFIX)) {
    show_local_emote(2, after_last(message, EMOTE2_PREFIX));
  } else {
    return false;
  }
  return true;
}

void ChatWindow::send_message(const std::string& message) {
  if (process_command(message)) return;
  // The achievement's own gates (store running, no replay, not spectating) are the store's.
  if (unlock_achievement && message.find("[img") != std::string::npos &&
      message.find("ui/unknown2.png") != std::string::npos)
    unlock_achievement("ACH_JUMPSCARE");
  if (!online()) return on_chat_message_received(1, message);
  if (!on_store()) {
    if (network_.direct_connect) return network_.send_chat(message);
    if ((network_.game && network_.relay_link()) || network_.relay_spectating)
      return network_.send_relay_chat(message);
    if (network_.relay_link() && !network_.relay_room_code.empty()) return network_.send_room_chat(message);
    // A session on a link of its own (tests' memory links) carries the in-match chat.
    if (network_.multiplayer_active && network_.link()) return network_.send_chat(message);
    return on_relay_chat_message_received(network_.player_name, message);
  }
  if (!store_ || !store_->in_lobby()) return on_chat_message_received(1, message);
  const std::string category = _active_category();
  std::string scope;
  if (category == "match") {
    scope = "match";
  } else if (category == "lobby") {
    const std::string status = store_->lobby().get_status();
    if (status == store::STATUS_FIGHTING || status == store::STATUS_SPECTATING) scope = "lobby";
  }
  store_->send_chat_message(message, scope);
}

void ChatWindow::line_edit_focus() {
  focus_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    focus_pending_ = false;
    input_->setFocus(Qt::OtherFocusReason);
  });
}

bool ChatWindow::line_edit_focused() const { return focus_pending_ || input_->hasFocus(); }

void ChatWindow::unfocus_line_edit() {
  focus_pending_ = false;
  QTimer::singleShot(0, this, [this] {
    if (input_->hasFocus()) input_->clearFocus();
  });
}

bool ChatWindow::point_is_inside(const QPoint& global) const {
  return isVisible() && rect().contains(mapFromGlobal(global));
}

}  // namespace app
