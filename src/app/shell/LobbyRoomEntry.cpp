/*
 * Creates the room widget and ties it to the scene, menus and replay browser the window has at the
 * time of the call; whichever is absent is skipped. The signal connections use the room as their
 * context object, so they end with it. One shared step hides the main menu and raises the room,
 * both on a lobby join and on the queued reopening. The window and the lobby are captured by
 * reference, so they must stay alive while those callbacks can run.
 */
#include "app/shell/LobbyRoomEntry.h"

#include <QPointer>
#include <QTimer>

#include "app/chat/ChatInputLine.h"
#include "app/chat/ChatWindow.h"
#include "app/screens/lobby/room/LobbyRoom.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "net/Network.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app {

LobbyRoom* attach_lobby_room(MainWindow& window, Global& global, store::SteamLobby& lobby, UIManager* ui) {
  // The window is the Qt parent and owns the room; the caller's pointer doesn't.
  auto* room = new LobbyRoom(global, lobby, window.online()->network(), ui, &window);
  const QPointer<LobbyRoom> shown(room);
  const auto open = [shown, &window] {
    if (!shown) return;
    if (window.menus()) window.menus()->hide_main_menu(true);
    shown->show();
    shown->raise();
  };
  room->open_on_lobby_join(open);
  // These connections belong to this one scene object; a later scene needs its own call.
  if (MainScene* scene = window.scene()) {
    // The room's chat sends on the same bindings as the match's.
    room->chat()->input()->hotkeys = scene->hotkeys();
    QObject::connect(scene, &MatchHost::game_started, room, &QWidget::hide);
    // A lobby match on screen: the members' match lists show it from now on, with the own character.
    QObject::connect(scene, &MatchHost::game_started, room, [&lobby, scene] {
      // With no lobby, no opponent, or while spectating, nothing is published and the lobby isn't
      // told of a start.
      if (lobby.LOBBY_ID == 0 || lobby.OPPONENT_ID == 0 || lobby.SPECTATING || !lobby.is_fighting()) return;
      const engine::Variant chars = scene->match_data().get("selected_characters", {});
      if (chars.is_dictionary()) {
        // Entries are keyed by side number: with PLAYER_SIDE 2, the name comes from entry 2. An
        // entry that isn't a dictionary with a string name publishes nothing, but on_match_started
        // still follows.
        const engine::Variant own = chars.as_dictionary().get(engine::Variant(lobby.PLAYER_SIDE), {});
        if (own.is_dictionary() && own.as_dictionary().get("name", {}).is_string())
          lobby.steam().setLobbyMemberData(lobby.LOBBY_ID, "character",
                                           own.as_dictionary().get("name").as_string());
      }
      lobby.on_match_started();
    });
  }
  if (MenuLayer* menus = window.menus()) {
    if (CharacterSelect* select = menus->character_select())
      QObject::connect(select, &CharacterSelect::opened, room, &QWidget::hide);
    QObject::connect(menus, &MenuLayer::relay_lobby_requested, room, &QWidget::hide);
    QObject::connect(menus, &MenuLayer::direct_lobby_requested, room, &QWidget::hide);
    QObject::connect(menus, &MenuLayer::replays_requested, room, &QWidget::hide);
  }
  if (ReplayWindow* replays = window.replay_browser()) {
    room->open_replay_picker = [shown, replays](const std::string&) {
      if (!shown) return;
      shown->hide();
      replays->pick_for_challenge();
    };
    QObject::connect(replays, &ReplayWindow::replay_picked_for_challenge, room,
            [shown](const engine::Dictionary& data, const QString&) {
              // A pick made while the room isn't waiting for one is ignored.
              if (!shown || !shown->picking_replay()) return;
              shown->show();
              shown->on_replay_picked(data);
            });
    QObject::connect(replays, &ReplayWindow::cancelled, room, [shown] {
      if (!shown || !shown->picking_replay()) return;
      shown->on_replay_pick_cancelled();
      shown->show();
    });
  }
  // A new main scene while still in a lobby (after every match): the room again, once the window is up.
  if (lobby.LOBBY_ID != 0) QTimer::singleShot(0, room, open);
  return room;
}

}  // namespace app
