#pragma once
// Puts a store lobby room on a main window: it opens when a lobby is entered and again on every new
// main scene while the player is still in a lobby (after every match), and gives way to a match, the
// character select and the other online screens. Its chat sends on the match's bindings, and a replay
// challenge picks its replay in the window's replay browser.

namespace store {
class SteamLobby;
}

namespace app {

class Global;
class LobbyRoom;
class MainWindow;
class UIManager;

// The room made; shown at once while in a lobby.
LobbyRoom* attach_lobby_room(MainWindow& window, Global& global, store::SteamLobby& lobby, UIManager* ui);

}  // namespace app
