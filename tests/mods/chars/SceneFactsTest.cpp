// Reading a custom fighter's JSON scene as text: its placeholder and the check of the files it names.
#include "mods/chars/SceneFacts.h"

#include <gtest/gtest.h>

#include "engine/MemoryMount.h"

namespace {

using mods::chars::_importHolderPortrait;
using mods::chars::_validateScene;

class SceneFactsTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.set_data_dir(STILLFRAME_DATA_DIR); }
  // Each call adds one more mount, and the newest wins for a path that several hold, while paths
  // only in older mounts stay readable. ASSERT_TRUE needs a function returning void, and a failure
  // leaves only this helper, not the test.
  void files(const std::map<std::string, std::string>& entries) {
    auto mount = std::make_shared<engine::MemoryMount>();
    for (const auto& [path, bytes] : entries) ASSERT_TRUE(mount->add(path, bytes)) << path;
    tree.mount(mount);
  }
  engine::ResourceTree tree;
};

TEST_F(SceneFactsTest, PlaceholderFromTheTopNodesProps) {
  files({{"M/F.json", R"({"inherits": "res://characters/BaseChar", "props": {
            "character_portrait": "res://M/p.png", "use_extra_color_1": true, "extra_color_1": "#ff0000",
            "extra_color_2": {"r": 0, "g": 1, "b": 0}, "use_extra_color_2": false}})"},
         {"M/p.png", "png"},
         {"M/G.json", R"({"props": {"use_extra_color_2": true}})"}});
  // The scene is named without its .json, and a portrait is accepted only from below the mod
  // folder given before it.
  const mods::chars::Placeholder holder = _importHolderPortrait(tree, "res://M", "res://M/F");
  EXPECT_EQ(holder.portrait_path, "res://M/p.png");
  EXPECT_TRUE(holder.use_extra_color_1);
  EXPECT_EQ(holder.extra_color_1, (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(holder.use_extra_color_2);
  EXPECT_EQ(holder.extra_color_2, (engine::Color{0, 1, 0, 1}));  // read whether used or not
  EXPECT_TRUE(holder.issues.empty());
  // Used without a colour line: opaque black; no portrait: the default.
  const mods::chars::Placeholder plain = _importHolderPortrait(tree, "res://M", "res://M/G");
  EXPECT_TRUE(plain.use_extra_color_2);
  EXPECT_EQ(plain.extra_color_2, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(plain.portrait_path, mods::chars::DEFAULT_PORTRAIT);
  // A scene that does not open: defaults.
  EXPECT_EQ(_importHolderPortrait(tree, "res://M", "res://M/None").portrait_path, mods::chars::DEFAULT_PORTRAIT);
}

TEST_F(SceneFactsTest, ABrokenPortraitKeepsTheDefaultAndSaysSo) {
  struct Case {
    const char* portrait;
    const char* issue_part;
  };
  // The text is pasted into the JSON as it stands: the inner quotes make a string, and the bare 12
  // a number, which is no path at all.
  const Case cases[] = {
      {"\"res://M/missing.png\"", "does not exist"},
      {"\"res://Other/p.png\"", "outside the mod folder"},
      {"\"res://../etc/passwd\"", "no valid path"},
      {"12", "no valid path"},
  };
  files({{"Other/p.png", "png"}});
  for (const Case& c : cases) {
    files({{"M/F.json", std::string(R"({"props": {"character_portrait": )") + c.portrait + "}}"}});
    const mods::chars::Placeholder holder = _importHolderPortrait(tree, "res://M", "res://M/F");
    EXPECT_EQ(holder.portrait_path, mods::chars::DEFAULT_PORTRAIT) << c.portrait;
    ASSERT_EQ(holder.issues.size(), 1u) << c.portrait;
    EXPECT_NE(holder.issues[0].find(c.issue_part), std::string::npos) << holder.issues[0];
  }
  // The scene at the path is still the mod's own.
  EXPECT_NE(tree.read("res://M/F.json")->find("character_portrait"), std::string::npos);
}

TEST_F(SceneFactsTest, CheckListsNoticeThenMissingThenNestedScenes) {
  files({{"M/F.json", R"({"props": {"a": "res://M/gone1.png", "b": ["res://M/gone2.wav", "res://M/here.png"]},
            "children": [{"instance": "res://M/Sub"}, {"name": "X", "props": {"c": "res://characters/BaseChar"}}]})"},
         {"M/here.png", "png"},
         {"M/Sub.json", R"({"props": {"d": "res://M/gone3.png"}})"}});
  // Missing files of the scene itself come first, array elements included, then those of the
  // instanced Sub. here.png and BaseChar exist and are left out.
  EXPECT_EQ(_validateScene(tree, "res://M/F", "res://M"),
            (std::vector<std::string>{"res://M/gone1.png", "res://M/gone2.wav", "res://M/gone3.png"}));

  // Both paths are foreign and also missing: the notice comes once for the first reason, and each
  // path is still listed for the second.
  files({{"N/F.json", R"({"props": {"a": "res://Elsewhere/x.png", "b": "res://Elsewhere/y.png"}})"}});
  std::vector<std::string> texts;
  const std::vector<std::string> lines =
      _validateScene(tree, "res://N/F", "res://N", [&](const std::string& t) { texts.push_back(t); });
  std::vector<std::string> expected = mods::chars::scene_notice("F.json");
  expected.push_back("res://Elsewhere/x.png");
  expected.push_back("res://Elsewhere/y.png");
  EXPECT_EQ(lines, expected);  // the notice once, whatever the number of foreign paths
  EXPECT_EQ(texts.front(), "Validating F.json...");
  // Cached fighters without a folder: never a notice.
  EXPECT_EQ(_validateScene(tree, "res://N/F", ""),
            (std::vector<std::string>{"res://Elsewhere/x.png", "res://Elsewhere/y.png"}));
}

TEST_F(SceneFactsTest, ACycleOfScenesEndsAndUnsafePathsAreNeverRead) {
  // A instances B and B inherits A, so a walk that did not remember visited scenes would not end.
  // Both unusable paths are reported as plain text.
  files({{"M/A.json", R"({"children": [{"instance": "res://M/B"}], "props": {"p": "user://settings.json"}})"},
         {"M/B.json", R"({"inherits": "res://M/A", "props": {"q": "res://M/../../x"}})"}});
  // A's own path comes before B's, although children stands ahead of props in A's text.
  EXPECT_EQ(_validateScene(tree, "res://M/A", "res://M"),
            (std::vector<std::string>{"user://settings.json", "res://M/../../x"}));
}

}  // namespace
