#pragma once
// Stands in for the store lobby room screen (LobbyRoom, src/app/ui/lobby/room) until it is in the game:
// the entered lobby's name and code and a way out, so that a create or join never ends on a blank
// screen. MainWindow::open_lobby_room is the one place that shows the room screen; the real screen
// replaces this class there.

#include <QWidget>

class QLabel;
class QPushButton;

namespace net {
class Network;
}
namespace store {
class SteamLobby;
}

namespace app {

class Global;

class StoreRoomPlaceholder : public QWidget {
  Q_OBJECT

 public:
  StoreRoomPlaceholder(Global& global, net::Network& network, QWidget* parent = nullptr);

  void attach(store::SteamLobby& lobby) { lobby_ = &lobby; }
  // Shows the current lobby's name and code.
  void show_room();
  void _on_back_pressed();

  QLabel* lobby_label() const { return lobby_label_; }
  QLabel* room_code() const { return room_code_; }
  QPushButton* back_button() const { return back_button_; }

 private:
  Global& global_;
  net::Network& network_;
  store::SteamLobby* lobby_ = nullptr;
  QLabel* lobby_label_ = nullptr;
  QLabel* room_code_ = nullptr;
  QPushButton* back_button_ = nullptr;
};

}  // namespace app
