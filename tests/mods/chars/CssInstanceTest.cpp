// Mods register fighters from their entry scripts through css_instance, before the select screen
// exists; a call with wrong arguments fails that mod's start and registers nothing.
#include <gtest/gtest.h>

#include <thread>

#include "engine/BetterRng.h"
#include "engine/Json.h"
#include "mods/LuaSandbox.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/HeadlessCharacters.h"

namespace {

namespace fs = std::filesystem;

class CssInstanceTest : public mods_test::TempDirTest {};

TEST_F(CssInstanceTest, EntryScriptsRegisterAndBadCallsFailTheirMod) {
  chars_test::write_package(root_ / "mods" / "a_example.zip", mods::chars::example_fighter_files());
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
  mods::ModSession session(std::move(options));
  session.load();
  for (const auto& [name, call] : bad) EXPECT_TRUE(session.loader().mods_w_load_errors.count(name)) << name;

  mods::chars::HeadlessCharacters fighters(session.loader(), tree, scenes, chars_test::sim_registry(), root_ / "user");
  const mods::chars::CustomCharacters& r = fighters.registry();
  ASSERT_EQ(r.charList.size(), 1u);
  EXPECT_EQ(r.charList[0].name, "Dr. Ray");
  EXPECT_EQ(mods::chars::getCharName(r.charIds[0]), "Dr Ray");
  EXPECT_EQ(mods::chars::css_instance(), &fighters.registry());
  // The match names the fighter by its id: loaded, converted into the cache, and entered in name_paths.
  const engine::Dictionary pick{{"name", r.charIds[0]}};
  ASSERT_TRUE(fighters.load_for_match(engine::Dictionary{
      {"selected_characters", engine::Dictionary{{1, pick}, {2, engine::Dictionary{{"name", "Ninja"}}}}}}));
  EXPECT_EQ(fighters.characters().character_path(r.charIds[0]), std::string(mods::chars::EXAMPLE_SCENE));
  EXPECT_TRUE(fs::exists(root_ / "user" / "char_cache"));
  EXPECT_FALSE(fs::is_empty(root_ / "user" / "char_cache"));
}

// The queries a mod's script calls on css_instance, each with its answer as the script sees it
// (tostring of the result, or the error's text), over a registry with two packages.
TEST(CssInstanceQueriesTest, ModScriptsGetTheRegistrysAnswers) {
  constexpr const char* MD5_A = "0123456789abcdef0123456789abcdef";
  constexpr const char* MD5_B = "fedcba9876543210fedcba9876543210";
  mods::chars::ScanResults scan;
  scan.hash_order = {MD5_A, MD5_B};
  scan.hash_to_folder = {{MD5_A, "res://Mod"}, {MD5_B, "res://Other"}};
  scan.hash_folders = {{MD5_A, {"res://Mod"}}, {MD5_B, {"res://Other"}}};
  engine::BetterRng rng(7);
  mods::LuaSandbox sandbox("Queries", rng);
  mods::chars::bind_css_instance(sandbox);
  // Before any registry exists the lookups answer "none" and the pure ones still work.
  EXPECT_EQ(sandbox.run("early", "return tostring(css_instance:folder_to_hash('res://Mod'))").value(), "-1");
  EXPECT_EQ(sandbox.run("early", "return tostring(css_instance:char_index_for('F-x__Ray'))").value(), "nil");
  EXPECT_EQ(sandbox.run("early", "return css_instance:getCharName('F-x__Ray')").value(), "Ray");

  mods::chars::CustomCharacters registry{mods::chars::CustomCharactersConfig{}};
  registry.set_scan_results(scan);
  registry.addCustomChar("Ray", "res://Mod/Ray", "");
  registry.addCustomChar("Dr. Ray", "res://Other/DrRay", "");
  const std::string ray = mods::chars::fighter_id(MD5_A, "Ray");
  const std::string dr_ray = mods::chars::fighter_id(MD5_B, "Dr. Ray");

  struct Case {
    std::string call;  // a Lua expression
    std::string answer;
  };
  const Case cases[] = {
      {"css_instance:isCustomChar('" + ray + "')", "true"},
      {"css_instance.isCustomChar('Ninja')", "false"},
      {"css_instance:getCharName('" + dr_ray + "')", "Dr Ray"},
      {"css_instance:retro_charName('" + ray + "')", ray},
      {"css_instance:retro_charName('F-99999999999999999999999999999999__Dr Ray')", dr_ray},
      {"css_instance:retro_charName('F-x__Nobody')", ""},
      {"css_instance:char_index_for('" + dr_ray + "')", "1"},
      {"css_instance:char_index_for('F-x__Nobody')", "nil"},
      {"css_instance:folder_to_name('res://Other')", dr_ray},
      {"css_instance:folder_to_name('res://Nowhere')", "-1"},
      {"css_instance:folder_to_hash('res://Mod')", MD5_A},
      {"css_instance:folder_to_hash('res://Nowhere')", "-1"},
      // The first key in key order (numbers, then texts), whatever the table's layout.
      {"css_instance:dict_findKey({b = 2, a = 2, c = 3}, 2)", "a"},
      {"css_instance:dict_findKey({[10] = 'x', [3] = 'x', k = 'x'}, 'x')", "3"},
      {"css_instance:dict_findKey({a = 1}, 5)", "-1"},
      {"css_instance:dict_findKey({}, nil)", "-1"},
      {"css_instance:getButtonHeight(1)", "60"},
      {"css_instance:getButtonHeight(2)", "38"},
      {"css_instance:getButtonHeight(3)", "38"},
      {"css_instance:getButtonHeight(4)", "35"},
      {"css_instance:getButtonHeight(5)", "28"},
      {"css_instance:getButtonHeight(40)", "28"},
      {"select('#', css_instance:updateButtonHeight(3))", "0"},
      {"select('#', css_instance:on_searched('Ray'))", "0"},
  };
  for (const Case& c : cases) {
    const auto answer = sandbox.run("query", "return tostring(" + c.call + ")");
    ASSERT_TRUE(answer.ok()) << c.call << ": " << answer.error();
    EXPECT_EQ(answer.value(), c.answer) << c.call;
  }

  // Wrong argument types and out-of-range values are the script's errors, not crashes.
  const char* refused[] = {
      "css_instance:isCustomChar(12)",
      "css_instance:getCharName({})",
      "css_instance:char_index_for()",
      "css_instance:folder_to_hash(nil)",
      "css_instance:folder_to_name(string.rep('x', 5000))",
      "css_instance:dict_findKey('text', 1)",
      "css_instance:dict_findKey({a = 1})",
      "css_instance:getButtonHeight('two')",
      "css_instance:getButtonHeight(2.5)",
      "css_instance:getButtonHeight(0)",
  };
  for (const char* call : refused)
    EXPECT_FALSE(sandbox.run("refused", std::string("return ") + call).ok()) << call;
  // A huge table is refused rather than walked without end.
  EXPECT_FALSE(sandbox
                   .run("big", "local t = {} for i = 1, 5000 do t[i] = 0 end return css_instance:dict_findKey(t, 1)")
                   .ok());

  // The registry's lookups refuse another thread.
  bool refused_off_main = false;
  std::thread other([&] {
    refused_off_main = !sandbox.run("thread", "return css_instance:folder_to_hash('res://Mod')").ok();
  });
  other.join();
  EXPECT_TRUE(refused_off_main);
}

}  // namespace
