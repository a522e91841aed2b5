#pragma once
// One match running in the store lobby, in the room's match list: the two fighters' names and
// characters, their health, the number of members watching, and the spectate button, which asks to
// watch one of the two at random. Health and the watcher count are read live from member data while
// the row is visible (the member records are snapshots); health is a checked percentage and the count
// never exceeds the lobby's members.

#include <cstdint>

#include <QPixmap>
#include <QWidget>

#include "app/screens/lobby/room/LobbyConnections.h"
#include "store/lobby/LobbyMember.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace store {
class SteamLobby;
}

namespace app {

class Global;

class LobbyMatch : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* COUNT_NONE_COLOR = "6e707f";
  static constexpr const char* COUNT_SOME_COLOR = "94e4ff";
  static constexpr const char* COUNT_MANY_COLOR = "ffd519";
  static constexpr int MANY_SPECTATORS = 4;
  // The two spectator icons, drawn here: one figure for a few, three for many.
  static QPixmap SOME_PEOPLE_SPRITE();
  static QPixmap MANY_PEOPLE_SPRITE();

  LobbyMatch(store::SteamLobby& lobby, Global& global, QWidget* parent = nullptr);
  ~LobbyMatch() override;

  void init(const store::LobbyMember& p1, const store::LobbyMember& p2);
  void _refresh_health();
  void _refresh_spectator_count();

  const store::LobbyMember& p1() const { return p1_; }
  const store::LobbyMember& p2() const { return p2_; }
  int spectator_count() const { return spectators_; }
  bool many_icon_shown() const { return many_icon_; }
  QLabel* name_label(int side) const { return side == 1 ? p1_name_ : p2_name_; }
  QLabel* character_label(int side) const { return side == 1 ? p1_char_ : p2_char_; }
  QProgressBar* health_bar(int side) const { return side == 1 ? p1_health_ : p2_health_; }
  QLabel* count_label() const { return count_; }
  QPushButton* spectate_button() const { return spectate_; }

 Q_SIGNALS:
  void spectate_requested(const store::LobbyMember& player);

 private:
  store::SteamLobby& lobby_;
  Global& global_;
  store::LobbyMember p1_;
  store::LobbyMember p2_;
  bool has_sides_ = false;
  int spectators_ = 0;
  bool many_icon_ = false;
  QLabel* p1_name_ = nullptr;
  QLabel* p2_name_ = nullptr;
  QLabel* p1_char_ = nullptr;
  QLabel* p2_char_ = nullptr;
  QProgressBar* p1_health_ = nullptr;
  QProgressBar* p2_health_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* spectate_ = nullptr;
  LobbyConnections lobby_signals_;
};

}  // namespace app
