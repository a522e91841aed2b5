// Mods register fighters from their entry scripts through css_instance, before the select screen
// exists; a call with wrong arguments fails that mod's start and registers nothing.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/HeadlessCharacters.h"

namespace {

namespace fs = std::filesystem;

class CssInstanceTest : public mods_test::TempDirTest {};

TEST_F(CssInstanceTest, EntryScriptsRegisterAndBadCallsFailTheirMod) {
  chars_test::write_package(root_ / "mods" / "a_example.zip", mods::chars::example_fighter_files());
  // One wrong argument list per mod: a number as the name, a table as the third argument, and an
  // empty name. Each mod is named after its case, so its load error can be looked up by that name.
  const std::pair<const char*, const char*> bad[] = {
      {"BadNumber", "css_instance:addCustomChar(12, {})"},
      {"BadText", "css_instance:addCustomChar('X', 'res://BadText/X', {})"},
      {"BadEmpty", "css_instance:addCustomChar('', 'res://BadEmpty/X')"},
  };
  for (const auto& [name, call] : bad)
    mods_test::write_zip(root_ / "mods" / (std::string("b_") + name + ".zip"),
                         {{std::string(name) + "/_metadata", engine::to_json_text(mods_test::manifest(name))},
                          {std::string(name) + "/ModMain.lua", call}});
  // Registered twice by two mods' scripts: one fighter.
  mods_test::write_zip(root_ / "mods" / "c_again.zip",
                       {{"Again/_metadata", engine::to_json_text(mods_test::manifest("Again"))},
                        {"Again/ModMain.lua", R"(css_instance.addCustomChar("Dr. Ray", "res://ExampleFighter/DrRay"))"}});

  engine::ResourceTree tree(STILLFRAME_DATA_DIR);
  engine::SceneLoader scenes(tree, chars_test::sim_registry());
  mods::ModSessionOptions options;
  options.mods_dir = root_ / "mods";
  options.user_dir = root_ / "user";
  options.tree = &tree;
  options.registry = &chars_test::sim_registry();
  // The options carry plain pointers to the tree and the class registry. The tree is declared
  // before the session and so is destroyed after it.
  mods::ModSession session(std::move(options));
  session.load();
  for (const auto& [name, call] : bad) EXPECT_TRUE(session.loader().mods_w_load_errors.count(name)) << name;

  // The entry scripts already ran in load(), before this registry was made, so the fighter found
  // below comes from a call that was kept until now.
  mods::chars::HeadlessCharacters fighters(session.loader(), tree, scenes, chars_test::sim_registry(), root_ / "user");
  const mods::chars::CustomCharacters& r = fighters.registry();
  // Again's script names a scene in the ExampleFighter folder. An id is built from the package's
  // MD5 and the name, so both calls give the same id and the second adds nothing.
  ASSERT_EQ(r.charList.size(), 1u);
  EXPECT_EQ(r.charList[0].name, "Dr. Ray");
  // Dots are dropped when the id is made, so the name read back from it is "Dr Ray", while
  // charList keeps "Dr. Ray" as it was passed.
  EXPECT_EQ(mods::chars::getCharName(r.charIds[0]), "Dr Ray");
  EXPECT_EQ(mods::chars::css_instance(), &fighters.registry());
  // The match names the fighter by its id: loaded, converted into the cache, and entered in name_paths.
  const engine::Dictionary pick{{"name", r.charIds[0]}};
  // Player 1 picks the custom fighter and player 2 a built-in one, so the load has to accept both
  // kinds in one match.
  ASSERT_TRUE(fighters.load_for_match(engine::Dictionary{
      {"selected_characters", engine::Dictionary{{1, pick}, {2, engine::Dictionary{{"name", "Ninja"}}}}}}));
  EXPECT_EQ(fighters.characters().character_path(r.charIds[0]), std::string(mods::chars::EXAMPLE_SCENE));
  EXPECT_TRUE(fs::exists(root_ / "user" / "char_cache"));
  EXPECT_FALSE(fs::is_empty(root_ / "user" / "char_cache"));
}

}  // namespace
