#pragma once
// One member of the store lobby in the room's member list: avatar, owner mark, name (with a block or
// mute prefix) and the status button. For another member the button challenges while the member is
// idle and is a disabled badge of its status otherwise ("blocked" for a blocked member, whatever the
// status); for the own row it is the idle/busy toggle. The replay challenge button shows for others
// when the lobby allows replay challenges.
//
// A left press on another member's avatar asks for the member actions menu (the room shows the
// lobby's menu); the avatar's border shows while the pointer is over it or that menu is open for the
// member. Mute and block changes run init again, so badge and prefix follow at once.
//
// Names come through the word filter as plain text; a name colour is drawn only when valid.

#include <cstdint>
#include <string>

#include <QWidget>

#include "app/screens/lobby/room/LobbyConnections.h"
#include "store/lobby/LobbyMember.h"

class QLabel;
class QPushButton;

namespace store {
class SteamLobby;
}

namespace app {

class Global;

class LobbyUser : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* IDLE_COLORS[3] = {"008561", "64d26b", "000000"};
  static constexpr const char* BUSY_COLORS[3] = {"343537", "42525c", "000000"};
  static constexpr const char* BLOCKED_COLOR = "300505";
  static constexpr const char* PREFIX_COLOR = "85001f";

  LobbyUser(store::SteamLobby& lobby, Global& global, QWidget* parent = nullptr);
  ~LobbyUser() override;

  void init(const store::LobbyMember& member);
  // Asks the store for the member's picture again; it comes with avatar_loaded.
  void update_avatar();

  const store::LobbyMember& member() const { return member_; }
  bool is_self() const;
  QLabel* avatar() const { return avatar_; }
  QLabel* name_label() const { return name_; }
  QLabel* owner_icon() const { return owner_; }
  QPushButton* status_button() const { return status_; }
  QPushButton* replay_challenge_button() const { return replay_; }
  QWidget* avatar_border() const { return border_; }
  // The block or mute prefix, null when there is none.
  QLabel* prefix_label() const;

  // "fighting NAME", "spectating NAME" or the status itself.
  std::string _format_status_label(std::int64_t steam_id, const std::string& status) const;

 Q_SIGNALS:
  void challenge_pressed();
  void replay_challenge_pressed(const store::LobbyMember& member);
  void avatar_loaded();
  // The member actions menu for this row's member, to be placed at a screen point.
  void member_menu_requested(std::int64_t steam_id, const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _refresh_block_mute_prefix();
  void _refresh_avatar_border();
  void _refresh_self_button();
  void _apply_status_bg(const std::string& status);
  void _apply_blocked_bg();
  void on_status_pressed();
  void _loaded_Avatar(std::int64_t steam_id, int size, const QByteArray& rgba);

  store::SteamLobby& lobby_;
  Global& global_;
  store::LobbyMember member_;
  std::string _last_self_button_status;
  QLabel* avatar_ = nullptr;
  QLabel* owner_ = nullptr;
  QLabel* name_ = nullptr;
  QPushButton* status_ = nullptr;
  QPushButton* replay_ = nullptr;
  QWidget* border_ = nullptr;
  bool avatar_hovered_ = false;
  LobbyConnections lobby_signals_;
};

}  // namespace app
