// The include order: the game's own tree keeps it, and a fixture tree with one wrong include is
// caught with the file, the line and both layers named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/LayerOrder.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Comparing finished messages checks the file, line, include and both layers in one step, and a
// failing case prints readable text. The order of the violations is kept, so the expected lists
// depend on it too.
std::vector<std::string> messages(const std::vector<LayerViolation>& found) {
  std::vector<std::string> out;
  for (const LayerViolation& v : found) out.push_back(v.message());
  return out;
}

// STILLFRAME_SOURCE_DIR has to name the folder that contains src, because check() appends "src"
// itself. Each violation becomes a failure of its own, so one run lists them all. A missing src
// folder does not pass as an empty tree: the directory iterator throws.
TEST(LayerOrderTest, TheTreeKeepsTheOrder) {
  for (const LayerViolation& v : LayerOrder::stillframe().check(STILLFRAME_SOURCE_DIR))
    ADD_FAILURE() << v.message();
}

// A small tree under a fresh folder of its own (tests may run side by side), written file by file.
class LayerFixtureTree : public ::testing::Test {
 protected:
  // The process id keeps parallel test processes apart, and the test's name keeps apart the tests
  // within one process.
  LayerFixtureTree()
      : root_(fs::path(::testing::TempDir()) /
              ("layer-order-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Files left by an earlier run that ended before its destructor would be scanned as part of
    // this tree. When the folder does not exist, the call does nothing.
    fs::remove_all(root_);
  }
  ~LayerFixtureTree() override { fs::remove_all(root_); }

  // A few files of the game's layers that keep the order.
  void write_sound_files() {
    // These files stay in place through all the cases, so a false report about one of them would
    // break each exact comparison. Here sim/object, tier 2, includes engine, tier 0, and
    // sim/fixed, tier 1.
    write("sim/object/BaseObj.h",
          "#pragma once\n#include \"engine/Node.h\"\n#include \"sim/fixed/Fixed.h\"\n");
    write("sim/state/ObjectState.h", "#pragma once\n#include \"sim/object/BaseObj.h\"\n");
    write("engine/Node.h", "#pragma once\n#include <string>\n");
    write("sim/fixed/Fixed.h", "#pragma once\n#include <cstdint>\n");
    // Both rules are met in one file: app/screens is marked qt, so <QWidget> is allowed, and
    // sim/match at tier 10 lies below its tier 20.
    write("app/screens/panel/Panel.cpp", "#include <QWidget>\n#include \"sim/match/Game.h\"\n");
  }

  // The path is relative to src, and an existing file is replaced. The stream is a temporary that
  // closes at the end of its statement, so the text is on disk before a following check() reads
  // it. Binary mode keeps the line breaks exactly as given.
  void write(const std::string& path, const std::string& text) {
    const fs::path file = root_ / "src" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // The folder above src, in the form check() expects; the fixture creates its content and deletes
  // it.
  fs::path root_;
};

TEST_F(LayerFixtureTree, AWrongIncludeIsNamedWithItsFileLineAndLayers) {
  struct Case {
    std::string label;
    std::string path;
    std::string text;
    // Messages in the order check() returns them; an empty list means that the file must pass.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"an object source reaching up to the state layer",
       "sim/object/BaseObj.cpp",
       "#include \"sim/object/BaseObj.h\"\n\n#include \"sim/state/ObjectState.h\"\n",
       {"src/sim/object/BaseObj.cpp:3: sim/object includes \"sim/state/ObjectState.h\" of sim/state, "
        "which is not below it"}},
      {"a header reaching up, with odd spacing",
       "sim/object/CollisionBox.h",
       "#pragma once\n  #  include   \"sim/hitbox/Hitbox.h\"\n",
       {"src/sim/object/CollisionBox.h:2: sim/object includes \"sim/hitbox/Hitbox.h\" of sim/hitbox, "
        "which is not below it"}},
      {"a layer beside it in the same tier",
       "sim/hitbox/Hitbox.cpp",
       "#include \"sim/hurtbox/HurtboxState.h\"\n",
       {"src/sim/hitbox/Hitbox.cpp:1: sim/hitbox includes \"sim/hurtbox/HurtboxState.h\" of sim/hurtbox, "
        "which is not below it"}},
      {"a projectile reaching up to the fighter",
       "sim/projectile/BaseProjectile.cpp",
       "#include \"sim/projectile/BaseProjectile.h\"\n#include \"sim/fighter/Fighter.h\"\n",
       {"src/sim/projectile/BaseProjectile.cpp:2: sim/projectile includes \"sim/fighter/Fighter.h\" of "
        "sim/fighter, which is not below it"}},
      {"the fighter reaching up to its move states",
       "sim/fighter/FighterTurn.cpp",
       "#include \"sim/fighter/Fighter.h\"\n#include \"sim/states/ParryState.h\"\n",
       {"src/sim/fighter/FighterTurn.cpp:2: sim/fighter includes \"sim/states/ParryState.h\" of sim/states, "
        "which is not below it"}},
      {"the replay reaching up to the match",
       "sim/replay/ReplayManager.cpp",
       "#include \"sim/match/Game.h\"\n",
       {"src/sim/replay/ReplayManager.cpp:1: sim/replay includes \"sim/match/Game.h\" of sim/match, which is "
        "not below it"}},
      {"the engine reaching into the simulation",
       "engine/Scene.cpp",
       "#include \"sim/object/BaseObj.h\"\n",
       {"src/engine/Scene.cpp:1: engine includes \"sim/object/BaseObj.h\" of sim/object, which is not below "
        "it"}},
      {"the simulation reaching into the tool",
       "sim/match/Game.cpp",
       "#include \"tools/Commands.h\"\n",
       {"src/sim/match/Game.cpp:1: sim/match includes \"tools/Commands.h\" of tools, which is not below it"}},
      {"the tool reaching into the app beside it",
       "tools/Run.cpp",
       "#include \"app/core/Global.h\"\n",
       {"src/tools/Run.cpp:1: tools includes \"app/core/Global.h\" of app/core, which is not below it"}},
      {"a screen asking the main scene itself instead of its face in the core",
       "app/screens/match/UILayer.cpp",
       "#include \"app/core/MatchHost.h\"\n#include \"app/shell/MainScene.h\"\n",
       {"src/app/screens/match/UILayer.cpp:2: app/screens includes \"app/shell/MainScene.h\" of app/shell, "
        "which is not below it"}},
      {"the core reaching up to a screen",
       "app/core/Global.cpp",
       "#include \"app/core/Global.h\"\n#include \"app/screens/menus/MainMenu.h\"\n",
       {"src/app/core/Global.cpp:2: app/core includes \"app/screens/menus/MainMenu.h\" of app/screens, which "
        "is not below it"}},
      {"a kit helper reaching into the core",
       "app/kit/Theme.cpp",
       "#include \"app/core/Global.h\"\n",
       {"src/app/kit/Theme.cpp:1: app/kit includes \"app/core/Global.h\" of app/core, which is not below it"}},
      {"a drawing layer reaching into another of its tier",
       "app/hud/HudLayer.cpp",
       "#include \"app/chat/ChatWindow.h\"\n",
       {"src/app/hud/HudLayer.cpp:1: app/hud includes \"app/chat/ChatWindow.h\" of app/chat, which is not "
        "below it"}},
      {"the view reaching up to the action panel",
       "app/view/MatchView.cpp",
       "#include \"app/screens/panel/ActionPanel.h\"\n",
       {"src/app/view/MatchView.cpp:1: app/view includes \"app/screens/panel/ActionPanel.h\" of app/screens, "
        "which is not below it"}},
      {"a widget reaching up to a fighter's parts",
       "app/widgets/HorizSlider.h",
       "#pragma once\n#include \"app/characters/robo/RobotInfo.h\"\n",
       {"src/app/widgets/HorizSlider.h:2: app/widgets includes \"app/characters/robo/RobotInfo.h\" of "
        "app/characters, which is not below it"}},
      {"a screen using every layer below it and another screen's parts",
       "app/screens/match/OnlineMatch.cpp",
       "#include \"app/kit/Theme.h\"\n#include \"app/core/MatchHost.h\"\n#include \"app/widgets/HorizSlider.h\"\n"
       "#include \"app/hud/HudLayer.h\"\n#include \"app/view/MatchView.h\"\n"
       "#include \"app/screens/menus/CharacterSelect.h\"\n",
       {}},
      {"the shell building the screens and the fighters' parts, and the entry point on it",
       "app/main.cpp",
       "#include \"app/shell/Application.h\"\n#include \"app/characters/robo/RobotInfo.h\"\n",
       {}},
      {"an app file outside the app's layers",
       "app/ui/Theme.cpp",
       "#include <QColor>\n",
       {"src/app/ui/Theme.cpp:0: the file is in no layer"}},
      {"the sign-in's token file under the repository client",
       "repository/ModIOAuth.h",
       "#pragma once\n#include \"mods/repository/TokenStore.h\"\n",
       {}},
      {"Qt in the simulation",
       "sim/states/Idle.cpp",
       "#include <vector>\n#include <QString>\n",
       {"src/sim/states/Idle.cpp:2: sim/states includes <QString> of Qt, which only the app may use"}},
      {"Qt in the engine, by module path",
       "engine/Log.cpp",
       "#include <QtCore/QDebug>\n",
       {"src/engine/Log.cpp:1: engine includes <QtCore/QDebug> of Qt, which only the app may use"}},
      {"an include of a folder that has no place in the order",
       "sim/match/Game.cpp",
       "#include \"sim/net/Peer.h\"\n",
       {"src/sim/match/Game.cpp:1: sim/match includes \"sim/net/Peer.h\", which is in no layer"}},
      {"a source file in a folder that has no place in the order",
       "sim/net/Peer.cpp",
       "#include <string>\n",
       {"src/sim/net/Peer.cpp:0: the file is in no layer"}},
      {"two wrong includes in one file, reported in line order",
       "sim/state/ObjectStateCopy.cpp",
       "#include \"sim/fighter/Fighter.h\"\n#include \"sim/object/BaseObj.h\"\n#include "
       "\"sim/match/Game.h\"\n",
       {"src/sim/state/ObjectStateCopy.cpp:1: sim/state includes \"sim/fighter/Fighter.h\" of sim/fighter, "
        "which "
        "is not below it",
        "src/sim/state/ObjectStateCopy.cpp:3: sim/state includes \"sim/match/Game.h\" of sim/match, which is "
        "not "
        "below it"}},
      {"downward includes, its own layer, a commented-out include and other files",
       "sim/states/Jump.cpp",
       "#include \"sim/states/Jump.h\"\n#include \"sim/fighter/Fighter.h\"\n#include "
       "\"sim/object/BaseObj.h\"\n"
       "// #include \"sim/match/Game.h\"\n#include <map>\n",
       {}},
      {"the app including Qt and everything below it",
       "app/view/MatchView.cpp",
       "#include <QPainter>\n#include \"sim/SimLibrary.h\"\n#include \"engine/Node.h\"\n",
       {}},
      {"a text file is not a source", "sim/object/NOTES.txt", "#include \"sim/match/Game.h\"\n", {}},
  };
  // Written once before the loop, so a case must not use one of these paths: its write would
  // replace the file and its cleanup would remove it for the cases that follow.
  write_sound_files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only this file is added. The headers it names need not exist, since the check reads the
    // include lines as text and looks up their paths in the layer table without opening them.
    write(c.path, c.text);
    // An expectation that does not end the test lets the cleanup below and the remaining cases run
    // after a mismatch.
    EXPECT_EQ(messages(LayerOrder::stillframe().check(root_)), c.expected);
    // A file left behind would add its violations to the next case's result. The emptied folders
    // may stay, because check() collects regular files only.
    fs::remove(root_ / "src" / c.path);
  }
}

TEST(LayerOrderTableTest, TheLongestPathDecidesAndTheRootFilesHaveTheirOwnPlace) {
  const LayerOrder& order = LayerOrder::stillframe();
  // Pairs of a path under src and the name of its layer, with an empty name for a path that no
  // layer owns. The slash that ends a folder prefix matters: "sim/state/" does not match
  // sim/states/Idle.cpp, so the two folders stay distinct. Prefixes ending in a dot claim single
  // files, as "app/main." does for app/main.cpp, which thereby belongs to app/shell. sim/Other.h
  // matches nothing, since sim/ itself is no layer.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sim/object/BaseObj.h", "sim/object"},
      {"sim/states/Idle.cpp", "sim/states"},
      {"sim/state/ObjectState.h", "sim/state"},
      {"sim/SimLibrary.cpp", "sim/SimLibrary"},
      {"sim/RegistryHelpers.h", "sim/RegistryHelpers"},
      {"engine/Node.h", "engine"},
      {"app/core/Global.h", "app/core"},
      {"app/shell/MainScene.h", "app/shell"},
      {"app/main.cpp", "app/shell"},
      {"app/screens/browser/card/ModCard.h", "app/screens"},
      {"app/ui/Theme.h", ""},
      {"sim/Other.h", ""},
      {"characters/robo/Robot.h", "characters"},
      {"tools/RandomPlay.h", "tools"},
      {"mods/ModLoader.h", "mods"},
  };
  for (const auto& [path, layer] : cases) {
    const Layer* found = order.layer_of(path);
    // A null result is turned into an empty string, so paths with and without a layer go through
    // the same comparison and a null pointer is not dereferenced.
    EXPECT_EQ(found ? found->name : std::string(), layer) << path;
  }
}

}  // namespace
}  // namespace tools
