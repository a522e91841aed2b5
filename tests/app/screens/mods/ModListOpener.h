#pragma once
// The main scene's mod list over a running loader in the test's user folder, opened as a player opens
// it: the main menu's button, clicked through the window, then the list's build waited for.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/Global.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ModListEntry.h"
#include "mods/ModLoader.h"

namespace app::test {

// click: the fixture's pointer click on a shown widget. loader and menu are the fixture's own, so it
// keeps its order of tearing down.
inline void open_mod_list(MainWindow& main, Global& global, const std::filesystem::path& root,
                          const std::function<void(const QWidget*)>& click,
                          std::unique_ptr<mods::ModLoader>& loader, ModLoaderMenu*& menu) {
  mods::ModLoaderConfig config;
  config.user_dir = root / "user";
  config.mods_dir = root / "user" / "mods";
  loader = std::make_unique<mods::ModLoader>(config);
  loader->active = true;
  menu = attach_mod_list(main, global, *loader);
  ASSERT_NE(menu, nullptr);
  click(main.menus()->main_menu()->mod_list_button());
  if (::testing::Test::HasFatalFailure()) return;
  ModLoaderMenu* const opened = menu;
  ASSERT_TRUE(QTest::qWaitFor([opened] { return opened->built(); }));
}

}  // namespace app::test
