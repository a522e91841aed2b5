#pragma once
// Puts the mod list into a main scene: the menu and its credits window over the scene, and the main
// menu's "Mod List" button that opens it and its "Mod Workshop" button that opens the list's repository
// browser. Only while mods loaded this launch, or while the player
// asked for the list with mods off. While mods run, the main menu's "Mod Options" button opens the
// mods' options window too. The main menu also gets the window of mods that did not start and, once
// per run, the alert of merged mods.

namespace mods {
class ModLoader;
}

namespace app {

class Global;
class MainWindow;
class ModLoaderMenu;

// The menu made, or null when the scene gets none.
ModLoaderMenu* attach_mod_list(MainWindow& main, Global& global, mods::ModLoader& loader);

}  // namespace app
