/*
 * Builds a window-sized panel that stays hidden until show_room() fills its labels from the
 * attached lobby and raises it. attach() has to come first for the texts to be set. Leaving ends
 * the network session, then the lobby membership, then reloads through Global.
 */
#include "app/ui/lobby/store/StoreRoomPlaceholder.h"

#include <QLabel>
#include <QPushButton>

#include "app/shell/Global.h"
#include "app/ui/DisplayText.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app {

StoreRoomPlaceholder::StoreRoomPlaceholder(Global& global, net::Network& network, QWidget* parent)
    : QWidget(parent), global_(global), network_(network) {
  setObjectName("SteamLobby");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  // A QWidget subclass without its own paintEvent needs this attribute for its style sheet
  // background to be painted.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#SteamLobby { background-color: #191c24; }");
  lobby_label_ = new QLabel(this);
  lobby_label_->setObjectName("LobbyLabel");
  // The name is free text from the lobby's data, so Qt must not interpret markup in it.
  lobby_label_->setTextFormat(Qt::PlainText);
  lobby_label_->setGeometry(20, 12, 400, 24);
  lobby_label_->setStyleSheet("font-size: 16px; font-weight: bold; color: #f2a541;");
  room_code_ = new QLabel(this);
  room_code_->setObjectName("RoomCode");
  room_code_->setTextFormat(Qt::PlainText);
  room_code_->setGeometry(20, 40, 300, 20);
  back_button_ = new QPushButton("leave", this);
  back_button_->setObjectName("BackButton");
  back_button_->setAutoDefault(false);
  back_button_->setGeometry(20, Global::RESOLUTION_HEIGHT - 36, 80, 24);
  connect(back_button_, &QPushButton::clicked, this, &StoreRoomPlaceholder::_on_back_pressed);
  hide();
}

void StoreRoomPlaceholder::show_room() {
  // With no lobby, or an id of 0, the labels keep their earlier texts and the panel still opens.
  if (lobby_ && lobby_->LOBBY_ID != 0) {
    const std::string name = lobby_->steam().getLobbyData(lobby_->LOBBY_ID, "name");
    lobby_label_->setText(display_text(net::ProfanityFilter::filter(name)));
    room_code_->setText("code: " + display_text(lobby_->get_lobby_code()));
  }
  show();
  raise();
}

void StoreRoomPlaceholder::_on_back_pressed() {
  if (!isVisible()) return;
  network_.stop_multiplayer();
  if (lobby_) lobby_->leave_Lobby();
  global_.reload();
}

}  // namespace app
