// The loader's file operations as a mod's entry script calls them: lists of res:// (the game's data
// with the started packages), never of anything outside it.
#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "mods/LuaSandbox.h"
#include "mods/ModLoaderOperations.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"
#include "mods/chars/import/ImportFixtures.h"

namespace {

namespace fs = std::filesystem;

class ModLoaderOperationsTest : public mods_test::TempDirTest {
 protected:
  // Starts one mod with `script`; its error, or "" when it started.
  std::string start(const std::string& script) {
    fs::remove_all(root_ / "mods");
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "user");
    write(root_ / "data" / "art" / "b.png", "b");
    write(root_ / "data" / "art" / "deep" / "a.png", "a");
    write(root_ / "data" / "art" / "notes.txt", "n");
    write(root_ / "outside" / "secret.lua", "--");
    write(root_ / "outside" / "secret.png", PNG);
    write(root_ / "data" / "img" / "pic.png", PNG);
    write(root_ / "data" / "img" / "huge.png", import_test::make_png(5000, 5000, true));
    write(root_ / "data" / "img" / "fake.png", "not a png");
    write(root_ / "data" / "sound" / "hit.wav", WAV);
    write(root_ / "data" / "sound" / "noise.wav", "RIFF....WAVEjunk");
    write(root_ / "data" / "scenes" / "menu.json", R"({"type": "Node", "name": "Menu"})");
    write(root_ / "data" / "scenes" / "panel.json",
          R"({"type": "Node", "name": "Panel", "children": [{"type": "Node", "name": "Box"}]})");
    mods_test::write_zip(root_ / "mods" / "ops.zip",
                         {{"Ops/_metadata", engine::to_json_text(mods_test::manifest("Ops"))},
                          {"Ops/ModMain.lua", script},
                          {"Ops/scripts/one.lua", "--"},
                          {"Ops/scripts/.hidden.lua", "--"},
                          {"Ops/scripts/two.txt", "--"},
                          {"Ops/pic.png", PNG},
                          {"Ops/voice.wav", WAV},
                          {"Ops/part.json", R"({"type": "Node", "name": "Part"})"}});
    // Another package's files are in res:// for listing, not for reading.
    mods_test::write_zip(root_ / "mods" / "other.zip",
                         {{"Other/_metadata", engine::to_json_text(mods_test::manifest("Other"))},
                          {"Other/ModMain.lua", "--"},
                          {"Other/pic.png", PNG},
                          {"Other/voice.wav", WAV},
                          {"Other/part.json", R"({"type": "Node", "name": "Theirs"})"}});
    tree_.clear_mounts();
    tree_.set_data_dir(root_ / "data");
    mods::ModSessionOptions options;
    options.mods_dir = root_ / "mods";
    options.user_dir = root_ / "user";
    options.tree = &tree_;
    session_ = std::make_unique<mods::ModSession>(std::move(options));
    session_->load();
    const auto& errors = session_->loader().mods_w_load_errors;
    return errors.count("Ops") ? errors.at("Ops") : "";
  }
  // The scene the tree gives at the path now, as the game would build it.
  std::string scene_text(const std::string& path) {
    engine::SceneLoader scenes(tree_);
    engine::InstanceResult node = scenes.instance(path);
    if (!node) return "error: " + node.error();
    return describe(**node);
  }
  static std::string describe(const engine::Node& node) {
    std::string text = node.get_name();
    if (node.get_child_count() == 0) return text;
    text += "(";
    for (std::size_t i = 0; i < node.get_child_count(); ++i) text += (i ? "," : "") + describe(*node.get_child(i));
    return text + ")";
  }
  const std::string PNG = import_test::make_png(2, 3);
  const std::string WAV = import_test::wav(1, 22050, 16, import_test::samples16({1, -1, 2, -2}));
  engine::ResourceTree tree_;
  std::unique_ptr<mods::ModSession> session_;
};

TEST_F(ModLoaderOperationsTest, ListFilesAndScriptsOfTheResourceTree) {
  EXPECT_EQ(start(R"(
    local name, loader = ...
    local all = loader._get_all_files("res://art")
    assert(table.concat(all, ",") == "res://art/deep/a.png,res://art/b.png,res://art/notes.txt", table.concat(all, ","))
    local pngs = loader._get_all_files("res://art", "png", {"kept"}, false)
    assert(table.concat(pngs, ",") == "kept,a.png,b.png", table.concat(pngs, ","))
    local scripts = loader.get_scripts("res://Ops/scripts")
    assert(#scripts == 1 and scripts[1] == "one.lua")
    assert(loader._dir_accessible("res://Ops/scripts"))
    assert(loader._dir_accessible("res://art/deep/"))
    assert(not loader._dir_accessible("res://art/b.png"))
  )"),
            "");
}

// Outside res:// nothing is listed: the user folder, a path that climbs out, a missing folder.
TEST_F(ModLoaderOperationsTest, NothingOutsideTheResourceTreeIsListed) {
  engine::LogCapture log;
  EXPECT_EQ(start(R"(
    local name, loader = ...
    for _, folder in ipairs({"user://", "res://../outside", "/", "res://missing"}) do
      assert(#loader._get_all_files(folder) == 0, folder)
      assert(loader.get_scripts(folder) == nil, folder)
      assert(not loader._dir_accessible(folder), folder)
    end
  )"),
            "");
  EXPECT_TRUE(log.contains("ModLoader: Ops: An error occurred when trying to access res://../outside."));
  EXPECT_TRUE(log.contains("ModLoader: Ops: FAILED TO LOAD SCRIPTS"));
}

// Textures and sounds from the game's files and the mod's own folder.
TEST_F(ModLoaderOperationsTest, TexturesAndSoundsFromTheGameAndTheModsOwnFolder) {
  EXPECT_EQ(start(R"(
    local name, loader = ...
    for _, path in ipairs({"res://img/pic.png", "res://Ops/pic.png", "res://img/./pic.png"}) do
      local texture = loader.textureGet(path)
      assert(texture and texture.width == 2 and texture.height == 3, path)
    end
    assert(loader.textureGet("res://img/./pic.png").path == "res://img/pic.png")
    local sound = loader.loadSound("res://Ops/voice.wav")
    assert(sound.path == "res://Ops/voice.wav" and sound.mix_rate == 44100 and sound.stereo == false)
    assert(sound.data_bytes > 44, sound.data_bytes)
    assert(loader.loadSound("res://sound/hit.wav").data_bytes == sound.data_bytes)
  )"),
            "");
}

// Hostile and unusable paths: no texture, a sound without data, and a console line with the reason.
TEST_F(ModLoaderOperationsTest, TexturesAndSoundsRefuseWhatIsNotTheirs) {
  write(root_ / "data" / "sound" / "big.wav",
        import_test::wav(1, 44100, 16, std::string(mods::MAX_SOUND_FILE_BYTES, '\0')));
  engine::LogCapture log;
  EXPECT_EQ(start(R"(
    local name, loader = ...
    local refused = {
      "res://../outside/secret.png", "/etc/passwd", "user://secret.png", "res://Other/pic.png",
      "res://missing.png", "res://img/huge.png", "res://img/fake.png", "res://img", "res://" .. string.rep("a", 2000),
    }
    assert(loader._dir_accessible("res://Other"))
    for _, path in ipairs(refused) do
      assert(loader.textureGet(path) == nil, path)
      local sound = loader.loadSound(path:gsub("png$", "wav"))
      assert(sound.path == "" and sound.data_bytes == 0, path)
    end
    for _, path in ipairs({"res://sound/big.wav", "res://sound/noise.wav", "res://Other/voice.wav"}) do
      local sound = loader.loadSound(path)
      assert(sound.path == "" and sound.data_bytes == 0, path)
    end
  )"),
            "");
  EXPECT_TRUE(log.contains("Ops: textureGet res://Other/pic.png refused: it is neither one of the game's files"));
  EXPECT_TRUE(log.contains("Ops: textureGet user://secret.png refused: it is not a res:// path"));
  EXPECT_TRUE(log.contains("Ops: textureGet res://img/huge.png refused:"));
  EXPECT_TRUE(log.contains("Ops: loadSound res://sound/big.wav refused: the file is larger than 16 MB"));
}

// A scene built from nodes and scenes, saved over one of the game's and in the mod's own folder: later
// builds of the path give it.
TEST_F(ModLoaderOperationsTest, NodesAppendedToASceneAndSavedOverItsPath) {
  EXPECT_EQ(start(R"(
    local name, loader = ...
    local root = {type = "Node", name = "Built"}
    loader.appendNodeInScene(root, "Extra")
    loader.appendNodeInScene(root, "Deep", "Extra")
    loader.appendNodeInScene(root, "Copy", nil, "res://Ops/part")
    loader.appendNodeInScene(root, "", nil, "res://scenes/panel.json")
    assert(loader.saveScene(root, "res://scenes/menu") == "res://scenes/menu.json")
    assert(loader.saveScene({type = "Node", name = "Mine", props = {}, children = {}}, "res://Ops/mine") == "res://Ops/mine.json")
    -- A parent the table lacks is the inherited child of that name.
    local derived = {inherits = "res://scenes/panel"}
    loader.appendNodeInScene(derived, "Added", "Box")
    assert(loader.saveScene(derived, "res://Ops/panel"))
    local hidden = {type = "Node", name = "H"}
    loader.appendNodeInScene(hidden, "Ghost", nil, nil, false)
    assert(hidden.children[1].props.visible == false)
  )"),
            "");
  EXPECT_EQ(scene_text("res://scenes/menu"), "Built(Extra(Deep),Copy,Panel(Box))");
  EXPECT_EQ(scene_text("res://Ops/mine"), "Mine");
  EXPECT_EQ(scene_text("res://Ops/panel"), "Panel(Box(Added))");
}

// Saving refuses hostile paths, another package's files, what does not load and what is too large;
// the tree keeps the game's scene.
TEST_F(ModLoaderOperationsTest, SavingRefusesWhatIsNotTheModsOrDoesNotLoad) {
  engine::LogCapture log;
  EXPECT_EQ(start(R"(
    local name, loader = ...
    local good = {type = "Node", name = "Mine"}
    for _, path in ipairs({"res://../outside/x", "/tmp/x", "user://x", "res://Other/part", "res://elsewhere"}) do
      assert(loader.saveScene(good, path) == nil, path)
    end
    local bad = {
      {type = "NoSuchClass", name = "X"}, {type = "Node", name = 1.5}, {type = "Node", name = "X", [1] = "mixed"},
      {type = "Node", name = string.rep("x", 5 << 20)}, {type = "Node", name = "X", props = {nothing = 1}},
      {type = "Node", name = "X", children = {print}}, {"a list"},
    }
    for i, scene in ipairs(bad) do assert(loader.saveScene(scene, "res://scenes/menu") == nil, i) end
    local loop = {type = "Node", name = "R"}
    loader.appendNodeInScene(loop, "", nil, "res://scenes/menu")
    assert(loader.saveScene(loop, "res://scenes/menu") == nil)
    local lost = {type = "Node", name = "R"}
    loader.appendNodeInScene(lost, "A", "Nowhere")
    assert(loader.saveScene(lost, "res://scenes/menu") == nil)
    local root = {type = "Node", name = "R"}
    loader.appendNodeInScene(root, "A", "../x")
    loader.appendNodeInScene(root, "B", nil, "res://Other/part")
    loader.appendNodeInScene(root, "C", nil, "res://Ops/missing")
    loader.appendNodeInScene(root, "D/E")
    assert(root.children == nil)
  )"),
            "");
  EXPECT_EQ(scene_text("res://scenes/menu"), "Menu");
  EXPECT_FALSE(tree_.exists("res://elsewhere.json"));
  EXPECT_TRUE(log.contains("Ops: saveScene res://Other/part refused: it is neither one of the game's files"));
  EXPECT_TRUE(log.contains("Ops: saveScene res://scenes/menu refused: the scene is too large"));
  EXPECT_TRUE(log.contains("Ops: appendNodeInScene res://Other/part refused"));
  EXPECT_TRUE(log.contains("Ops: saveScene res://scenes/menu refused: res://scenes/menu.json: node R/Nowhere: missing \"type\""));
}

// A scene is saved while the mod loads and goes with the mod: a mod whose entry script then fails
// leaves the game's scene in place.
TEST_F(ModLoaderOperationsTest, AFailedModLeavesNoSavedScene) {
  EXPECT_NE(start(R"(
    local name, loader = ...
    assert(loader.saveScene({type = "Node", name = "Gone"}, "res://scenes/menu"))
    error("boom")
  )"),
            "");
  EXPECT_EQ(scene_text("res://scenes/menu"), "Menu");
}

// After the entry script (from a hook, a menu, a later call) scenes stay as they are, so that no match
// is built from a scene that changed while it ran.
TEST_F(ModLoaderOperationsTest, ScenesAreSavedOnlyByTheEntryScript) {
  start("");
  engine::BetterRng random(0);
  {
    mods::LuaSandbox box("Late", random);
    mods::bind_loader_operations(box, tree_, engine::ClassRegistry::global());
    ASSERT_TRUE(box.load("res://Late/ModMain.lua", R"(
      local name, loader = ...
      kept = loader
      assert(loader.saveScene({type = "Node", name = "Early"}, "res://scenes/menu"))
    )"));
    ASSERT_TRUE(box.run_entry("Late"));
    EXPECT_EQ(scene_text("res://scenes/menu"), "Early");
    engine::Expected<std::string> later =
        box.run("later", R"(return kept.saveScene({type = "Node", name = "Late"}, "res://scenes/menu"))");
    ASSERT_TRUE(later) << later.error();
    EXPECT_EQ(*later, "nil");
    EXPECT_EQ(scene_text("res://scenes/menu"), "Early");
    // Outside the simulation files are read; a hook of the match reads none.
    const std::string read = R"(return tostring(kept.textureGet("res://img/pic.png") ~= nil) .. " " ..
                                       kept.loadSound("res://sound/hit.wav").data_bytes)";
    engine::Expected<std::string> in_menu = box.run("menu", read);
    ASSERT_TRUE(in_menu) << in_menu.error();
    EXPECT_EQ(*in_menu, "true " + std::to_string(WAV.size()));
    box.simulated_call = true;
    engine::Expected<std::string> in_hook = box.run("hook", read);
    ASSERT_TRUE(in_hook) << in_hook.error();
    EXPECT_EQ(*in_hook, "false 0");
    box.simulated_call = false;
  }
  // The saved scenes go with the mod's state.
  EXPECT_EQ(scene_text("res://scenes/menu"), "Menu");
}

// The operations' own work counts against the call's budget: a loop of reads or of saves stops at
// the instruction limit as a loop of instructions does.
TEST_F(ModLoaderOperationsTest, ALoopOfReadsOrSavesStopsAtTheBudget) {
  write(root_ / "data" / "img" / "padded.png", PNG + std::string(10u << 20, '\0'));
  for (const char* loop : {"for i = 1, 20 do loader.textureGet('res://img/padded.png') end",
                           "for i = 1, 20 do loader.loadSound('res://img/padded.png') end",
                           "for i = 1, 1000 do loader.saveScene({type = 'Node', name = 'N' .. i}, 'res://Ops/s') end"}) {
    SCOPED_TRACE(loop);
    EXPECT_NE(start(std::string("local name, loader = ...\n") + loop).find("instruction limit reached"),
              std::string::npos);
  }
}

// A saved scene that leaves a game fighter unbuildable (here the first fighter changes the panel's
// child "Box") is refused with the reason, and the game keeps its scene.
TEST_F(ModLoaderOperationsTest, ASavedSceneMayNotBreakTheGamesFighters) {
  write(root_ / "data" / "characters" / "stickman" / "Stickman.json",
        R"({"inherits": "res://scenes/panel", "name": "Stickman",
            "children": [{"name": "Box", "children": [{"type": "Node", "name": "Inside"}]}]})");
  start("");
  ASSERT_EQ(scene_text("res://characters/stickman/Stickman"), "Stickman(Box(Inside))");
  engine::BetterRng random(0);
  engine::LogCapture log;
  mods::LuaSandbox box("Breaker", random);
  mods::bind_loader_operations(box, tree_, engine::ClassRegistry::global());
  ASSERT_TRUE(box.load("res://Breaker/ModMain.lua", R"(
    local name, loader = ...
    assert(loader.saveScene({type = "Node", name = "Panel"}, "res://scenes/panel") == nil)
    local kept = {type = "Node", name = "Panel"}
    loader.appendNodeInScene(kept, "Box")
    assert(loader.saveScene(kept, "res://scenes/panel"))
  )"));
  ASSERT_TRUE(box.run_entry("Breaker"));
  EXPECT_TRUE(log.contains("Breaker: saveScene res://scenes/panel refused: it breaks the game's scene "
                           "res://characters/stickman/Stickman"));
  EXPECT_EQ(scene_text("res://characters/stickman/Stickman"), "Stickman(Box(Inside))");
}

}  // namespace
