#pragma once
// A store lobby's accepted spectate, shown by the window's WatchedMatch. The lobby hears the fighter;
// this forwards what it hears into the window's session, whose signals the watched match follows as
// for a relay spectate: the match data, the clocks, the lock-ins and a forfeit (the frames come
// through the lobby's replay hook into the same session). A watch the lobby ended (the fighter no
// longer fighting, the lobby left) ends the watched match; one the watched match ended ends the
// lobby's.

#include <QObject>
#include <QPointer>

#include "app/screens/lobby/room/LobbyConnections.h"

class QTimer;

namespace net {
class Network;
}

namespace store {
class SteamLobby;
}

namespace app {

class WatchedMatch;

class StoreWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr int CHECK_MS = 50;

  // The lobby is the run's and outlives this object; the session and the watch are the window's.
  StoreWatch(store::SteamLobby& lobby, WatchedMatch& watched, net::Network& session, QObject* parent = nullptr);
  ~StoreWatch() override;

  // Ends the watched match once the lobby no longer spectates (tests call it by hand). Runs every
  // CHECK_MS from a spectate's match data until neither side watches.
  void check();
  bool checking() const;

 private:
  store::SteamLobby& lobby_;
  QPointer<WatchedMatch> watched_;
  net::Network& session_;
  LobbyConnections lobby_signals_;
  QTimer* timer_ = nullptr;
  // The lobby spectated when last looked at while the match was watched.
  bool lobby_watching_ = false;
};

}  // namespace app
