// The character select's per-player style menus: what they list, where they open, what a choice does
// to the side's style and "last_style", and the style each side takes into a match.
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CharacterSelectFixture.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterDisplay.h"
#include "app/screens/menus/CharacterSelect.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleRecord.h"

namespace app::test {
namespace {

// Clicks on the panels' own menu buttons drive these tests, which then read back the selected
// style or list, the stored "last_style", the portrait's auras and the data a started match
// carries. Saved styles never touch the disk: each panel's load_styles returns files_, which a
// test may change at any point. Style lists are real files under the global data folder, so a test
// writes a list before opening the menu that should show it. The later tests follow the same
// choices through local matches, an online pick and styles received from another machine.
engine::Dictionary style(const std::string& name) { return engine::Dictionary{{"style_name", name}}; }

class StyleMenusTest : public CharacterSelectFixture {
 protected:
  void SetUp() override {
    CharacterSelectFixture::SetUp();
    // The lambda reads files_ when it is called and returns a copy, so a later set_styles reaches
    // both panels without wiring them again.
    for (int side : {1, 2}) select_->display(side)->load_styles = [this] { return files_; };
    set_styles({"Fox", "Owl", "Zed"});
  }
  // Replaces both vectors together. They run in parallel: paths[i] belongs to styles[i], so "Fox"
  // goes with "/u/custom/Fox.style", the value expected later in "last_style".
  void set_styles(const std::vector<std::string>& names) {
    files_ = {};
    for (const std::string& name : names) {
      files_.styles.push_back(style(name));
      files_.paths.push_back("/u/custom/" + name + ".style");
    }
  }
  // active_json goes into the file as it stands, so it must already be a JSON array: "warm" with
  // ["Fox"] gives {"list_name": "warm", "active": ["Fox"]}. The name is not escaped either and
  // also serves as the file name.
  void write_list(const std::string& name, const std::string& active_json) {
    const auto dir = StyleListButton::style_list_dir(global_->data_dir());
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a menu can read it.
    std::ofstream(dir / (name + ".qvrlist")) << R"({"list_name": ")" << name << R"(", "active": )" << active_json
                                             << "}";
  }
  static std::vector<std::string> texts(const std::vector<QPushButton*>& items) {
    std::vector<std::string> out;
    for (const QPushButton* item : items) out.push_back(item->text().toStdString());
    return out;
  }
  std::string last_style() { return global_->get_player_data().get("last_style").as_string(); }
  CharacterDisplay* panel(int side) const { return select_->display(side); }

  SavedStyles files_;
};

// A style wearing a floating aura and one on the head.
engine::Variant aura_style(const std::string& name) {
  // The empty settings take the sanitizer's defaults and give the floating aura; the second slot
  // names the head. Going through style_to_variant gives the record the form in which a panel
  // receives a style.
  sim::StyleRecord record;
  record.style_name = name;
  std::vector<sim::AuraSlot> slots;
  for (const engine::Dictionary& settings : {engine::Dictionary{}, engine::Dictionary{{"attach_limb", "Head"}}}) {
    std::optional<sim::ParticleSettings> checked = sim::sanitize_particle_settings(engine::Variant(settings));
    EXPECT_TRUE(checked.has_value());
    slots.push_back(sim::AuraSlot{true, checked});
  }
  record.auras = slots;
  return engine::Variant(sim::style_to_variant(record));
}

// Panel 2 shows its character mirrored. With attach_consistent_side on, the left-hand aura there
// finds the right hand and one emitter appears. Panel 1 isn't mirrored, and without the flag panel
// 2 keeps looking for the left hand, so both give none.
TEST_F(StyleMenusTest, TheMirroredPortraitKeepsAHandAuraOnTheSameSideOfTheScreen) {
  struct Case {
    int side;
    bool consistent_side;
    std::size_t emitters;
  };
  // The character shows only its right hand; the aura asks for the left one.
  for (const Case& c : {Case{1, true, 0}, Case{2, true, 1}, Case{2, false, 0}}) {
    // The trace number joins side and flag: 11, 21 and 20 for the three cases.
    SCOPED_TRACE(c.side * 10 + c.consistent_side);
    sim::StyleRecord record;
    record.style_name = "Hand";
    record.auras = std::vector<sim::AuraSlot>{sim::AuraSlot{
        true, sim::sanitize_particle_settings(engine::Variant(engine::Dictionary{
                  {"attach_limb", "LeftHand"}, {"attach_consistent_side", c.consistent_side}}))}};
    CharacterDisplayData data;
    data.limb_data = engine::Variant(engine::Dictionary{{"RightHand", engine::Dictionary{{"x", 0.8}, {"y", 0.5}}}});
    panel(c.side)->load_character_data(data);
    panel(c.side)->_on_style_selected(engine::Variant(sim::style_to_variant(record)));
    EXPECT_EQ(panel(c.side)->aura_particles().size(), c.emitters);
  }
}

TEST_F(StyleMenusTest, AnAuraStylePlaysOnThePortraitUntilTheStyleIsOff) {
  files_.styles.push_back(aura_style("Glow"));
  files_.paths.push_back("/u/custom/Glow.style");
  CharacterDisplay* p2 = panel(2);
  p2->style_menu_button()->click();
  // Glow was pushed after the three styles of SetUp, so it is the last item. The assertion stops
  // the test before a wrong style is clicked.
  ASSERT_EQ(p2->style_items().back()->text().toStdString(), "Glow");
  p2->style_items().back()->click();
  // Without limb data only the floating aura has a place on the portrait.
  ASSERT_EQ(p2->aura_particles().size(), 1u);
  // aura_particle() is a plain pointer to the first emitter, or null when there is none, as
  // checked after "style: off".
  EXPECT_EQ(p2->aura_particle(), p2->aura_particles().front().get());
  EXPECT_TRUE(p2->aura_particle()->alive());
  // The second side faces left, so its aura is turned the same way.
  EXPECT_EQ(p2->aura_particle()->facing, -1);
  // Particles appear only as frames pass, and it is the select's own frame that moves the
  // portrait's auras on.
  for (int i = 0; i < 30; ++i) select_->process_frame();
  EXPECT_GT(p2->aura_particle()->live_particles(), 0);

  // A character with a head gets that aura too; a foot marked absent would give none.
  CharacterDisplayData data;
  data.name = "Ninja";
  data.limb_data = engine::Variant(engine::Dictionary{
      {"Head", engine::Dictionary{{"x", 0.25}, {"y", 0.2}}}, {"LeftFoot", engine::Dictionary{{"absent", true}}}});
  p2->load_character_data(data);
  // Loading a character while a style is on builds the auras again: the floating one stays first
  // and the head aura, which now has a place, comes second.
  ASSERT_EQ(p2->aura_particles().size(), 2u);
  EXPECT_TRUE(p2->aura_particles()[1]->attached_to_limb);

  // Hidden, the select's frame leaves the auras where they are.
  select_->hide();
  const int live = p2->aura_particles()[1]->live_particles();
  for (int i = 0; i < 30; ++i) select_->process_frame();
  EXPECT_EQ(p2->aura_particles()[1]->live_particles(), live);
  select_->show();

  p2->style_menu_button()->click();
  p2->style_items().front()->click();  // "style: off"
  EXPECT_TRUE(p2->aura_particles().empty());
  EXPECT_EQ(p2->aura_particle(), nullptr);

  // A list draws its style only for the match: the portrait shows no aura.
  p2->style_menu_button()->click();
  p2->style_items().back()->click();
  ASSERT_FALSE(p2->aura_particles().empty());
  // The list is written just before the random menu opens, so this also relies on the menu reading
  // the folder at that moment.
  write_list("glowing", R"(["Glow"])");
  p2->random_menu_button()->click();
  p2->random_items().back()->click();
  EXPECT_TRUE(p2->aura_particles().empty());
}

TEST_F(StyleMenusTest, EachMenuListsWhatIsOnDiskAndOnlyOneIsOpen) {
  write_list("warm", R"(["Fox"])");
  // A list file with this name is on disk but must not be offered: the random menu below shows
  // only "warm".
  write_list("_current_state", "[]");
  select_->init(true);
  CharacterDisplay* p1 = panel(1);
  p1->style_menu_button()->click();
  ASSERT_TRUE(p1->style_menu()->isVisible());
  EXPECT_EQ(texts(p1->style_items()), (std::vector<std::string>{"style: off", "Fox", "Owl", "Zed"}));

  // A style saved meanwhile shows at the next opening; a second press closes.
  set_styles({"Ant", "Fox", "Owl", "Zed"});
  p1->style_menu_button()->click();
  EXPECT_FALSE(p1->style_menu()->isVisible());
  p1->style_menu_button()->click();
  // Five items: "style: off" and the four styles now saved.
  EXPECT_EQ(p1->style_items().size(), 5u);

  // Opening the other menu closes this one.
  p1->random_menu_button()->click();
  EXPECT_FALSE(p1->style_menu()->isVisible());
  ASSERT_TRUE(p1->random_menu()->isVisible());
  EXPECT_EQ(texts(p1->random_items()), (std::vector<std::string>{"random style: off", "warm"}));
}

TEST_F(StyleMenusTest, AMenuOpensUnderItsButtonOnTheScreenAndScrollsWhenLong) {
  select_->init(true);
  for (int side : {1, 2}) {
    CharacterDisplay* p = panel(side);
    p->style_menu_button()->click();
    const QFrame* menu = p->style_menu();
    const QPushButton* b = p->style_menu_button();
    // The menu belongs to the select, not to the button's panel, so the button's lower edge is
    // mapped into the select's coordinates; the menu starts 2 pixels below it.
    EXPECT_EQ(menu->y(), b->mapTo(select_, QPoint(0, b->height())).y() + 2);
    EXPECT_GE(menu->width(), 160);
    EXPECT_GE(menu->x(), 0);
    EXPECT_LE(menu->x() + menu->width(), select_->width()) << "side " << side;
    EXPECT_EQ(p->style_items().front()->height(), 14);
    // A menu that fits leaves 6 pixels beside its items. The long one further down leaves 16, the
    // other 10 going to scrolling.
    EXPECT_EQ(p->style_items().front()->width(), menu->width() - 6);
    p->style_menu_button()->click();
  }

  std::vector<std::string> many;
  // Names run from "style 100" to "style 139", all the same length. With "style: off" that makes
  // 41 items of 14 pixels, at least 574 in height.
  for (int i = 0; i < 40; ++i) many.push_back("style " + std::to_string(100 + i));
  set_styles(many);
  CharacterDisplay* p1 = panel(1);
  p1->style_menu_button()->click();
  const QFrame* menu = p1->style_menu();
  // QRect::bottom() is y + height - 1, so the added 1 gives the true lower edge, which must stop
  // 10 pixels above the select's own.
  EXPECT_EQ(menu->geometry().bottom() + 1, select_->height() - 10);
  EXPECT_EQ(p1->style_items().front()->width(), menu->width() - 16);
  EXPECT_GT(p1->style_scroll()->widget()->height(), p1->style_scroll()->height());

  // The mobile layout makes the items taller and places the open menu again.
  global_->set_mobile_ui(true);
  EXPECT_EQ(p1->style_items().front()->height(), 24);
  global_->set_mobile_ui(false);
}

TEST_F(StyleMenusTest, AFixedStyleAndAListEndEachOther) {
  write_list("birds", R"(["Owl"])");
  select_->init(true);
  CharacterDisplay* p1 = panel(1);
  std::vector<engine::Variant> announced;
  QObject::connect(p1, &CharacterDisplay::style_selected,
                   [&](const engine::Variant& s) { announced.push_back(s); });

  p1->style_menu_button()->click();
  // Item 0 is "style: off", so item 1 is the first saved style, Fox.
  p1->style_items()[1]->click();
  EXPECT_FALSE(p1->style_menu()->isVisible());
  EXPECT_EQ(p1->selected_style(), engine::Variant(style("Fox")));
  EXPECT_EQ(last_style(), "/u/custom/Fox.style");
  EXPECT_EQ(p1->get_style_for_match(5), engine::Variant(style("Fox")));

  p1->random_menu_button()->click();
  p1->random_items()[1]->click();
  // Choosing a list clears the fixed style and the stored path, so a side never holds both. The
  // panel announces this as a nil style, the second of the two signals counted below.
  EXPECT_TRUE(p1->selected_style().is_nil());
  EXPECT_EQ(p1->selected_list_data().get("list_name"), engine::Variant("birds"));
  EXPECT_EQ(last_style(), "");
  // "birds" names only Owl, which makes the random draw certain.
  EXPECT_EQ(p1->get_style_for_match(5), engine::Variant(style("Owl")));
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_TRUE(announced[1].is_nil());

  // A list that names no saved style gives no style; "random style: off" ends the list.
  set_styles({"Fox"});
  // The draw looks the list's names up among the styles saved at that moment. Owl has left files_,
  // so nothing matches although the list is still selected.
  EXPECT_TRUE(p1->get_style_for_match(5).is_nil());
  p1->random_menu_button()->click();
  p1->random_items()[0]->click();
  EXPECT_TRUE(p1->selected_list_data().empty());

  // P2's choices in single player are never written as the last style.
  ASSERT_TRUE(global_->save_player_data(engine::Dictionary{{"last_style", "/u/custom/Fox.style"}}));
  panel(2)->style_menu_button()->click();
  panel(2)->style_items()[1]->click();
  EXPECT_EQ(panel(2)->selected_style(), engine::Variant(style("Fox")));
  EXPECT_EQ(last_style(), "/u/custom/Fox.style");
}

TEST_F(StyleMenusTest, TheLastStyleComesBackWhenTheScreenOpens) {
  // The path must be stored before init, which is what brings the style back.
  ASSERT_TRUE(global_->save_player_data(engine::Dictionary{{"last_style", "/u/custom/Owl.style"}}));
  select_->init(true);
  // Pending events run first, so a restore left to the event loop is done before the check.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel(1)->selected_style(), engine::Variant(style("Owl")));
  EXPECT_TRUE(panel(2)->selected_style().is_nil());

  // A style that is gone is not restored, and nothing changes.
  select_->reset();
  ASSERT_TRUE(global_->save_player_data(engine::Dictionary{{"last_style", "/u/custom/Gone.style"}}));
  select_->init(true);
  QCoreApplication::processEvents();
  // Gone.style is not among files_.paths, so the lookup finds nothing and Owl, chosen before the
  // reset, stays.
  EXPECT_EQ(panel(1)->selected_style(), engine::Variant(style("Owl")));
}

TEST_F(StyleMenusTest, EachMatchDrawsAnewFromASidesList) {
  write_list("all", R"(["Fox", "Owl", "Zed"])");
  select_->init(true);
  panel(1)->style_menu_button()->click();
  // Item 3 is Zed, a fixed style that must come out the same in each match while the other side
  // draws from its list.
  panel(1)->style_items()[3]->click();
  panel(2)->random_menu_button()->click();
  panel(2)->random_items()[1]->click();
  std::set<std::string> p2_styles;
  for (int match = 0; match < 24; ++match) {
    // The screen opens again for each match, yet the choices made before the loop must survive it.
    // The two character clicks pick for side 1 and then side 2.
    select_->init(true);
    button("Ninja")->click();
    button("Robot")->click();
    select_->go();
    ASSERT_EQ(ready_.size(), static_cast<std::size_t>(match + 1));
    const engine::Dictionary styles = ready_.back().get("selected_styles").as_dictionary();
    EXPECT_EQ(styles.get(1), engine::Variant(style("Zed")));
    ASSERT_TRUE(styles.get(2).is_dictionary());
    p2_styles.insert(styles.get(2).as_dictionary().get("style_name").as_string());
  }
  // If the three styles are equally likely, 24 equal draws happen about once in 94 billion runs (3
  // to the power 23), so chance won't fail this.
  EXPECT_GT(p2_styles.size(), 1u);
}

TEST_F(StyleMenusTest, TheBackGestureClosesAnOpenMenuBeforeLeaving) {
  int reloads = 0;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  select_->init(true);
  panel(2)->random_menu_button()->click();
  ASSERT_TRUE(panel(2)->random_menu()->isVisible());
  // The first swipe is used up by the open menu and asks for no reload; only the second, with
  // nothing open, leaves the screen.
  select_->_on_swiped_back();
  EXPECT_FALSE(panel(2)->random_menu()->isVisible());
  EXPECT_EQ(reloads, 0);
  select_->_on_swiped_back();
  EXPECT_EQ(reloads, 1);
}

// Online the own side's pick travels with its style; the opponent's panel has no menus.
TEST_F(StyleMenusTest, OnlineTheOwnPickCarriesItsStyle) {
  write_list("birds", R"(["Owl"])");
  std::vector<engine::Variant> sent;
  CharacterSelect::Online online;
  online.player_id = 2;
  online.host = false;
  online.select_character = [&](const engine::Variant&, const engine::Variant& s) { sent.push_back(s); };
  select_->init_online(std::move(online));
  EXPECT_FALSE(panel(1)->style_menu_button()->isVisible());
  EXPECT_FALSE(panel(1)->random_menu_button()->isVisible());
  ASSERT_TRUE(panel(2)->random_menu_button()->isVisible());
  panel(2)->random_menu_button()->click();
  panel(2)->random_items()[1]->click();
  button("Wizard")->click();
  // One click on a character sends one pick, and the list's style is already drawn by then: the
  // callback receives Owl itself, not the list.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], engine::Variant(style("Owl")));
}

// What arrives from the other machine passes the style check before the screen keeps it: a refused style
// leaves the side unstyled, a bad key is brought into its range.
TEST_F(StyleMenusTest, ReceivedStylesPassTheStyleCheck) {
  CharacterSelect::Online online;
  online.player_id = 2;
  online.host = false;
  select_->init_online(std::move(online));
  const engine::Dictionary robot{{"name", "Robot"}};
  // 5000 one-byte characters, well past the name bound, so a cut name must measure exactly
  // MAX_STYLE_NAME_BYTES.
  const std::string huge_name(5000, 'n');
  struct Case {
    const char* what;
    engine::Variant style;
    bool kept;
  };
  // kept says whether a dictionary remains at all. Oversized mod data (64 << 10 is 65536 bytes)
  // refuses the whole style, while a long name or a NaN colour costs only that value.
  const Case cases[] = {
      {"no style", engine::Variant(), false},
      {"not a dictionary", engine::Variant(engine::Array{1, 2}), false},
      {"mod data past its bound", engine::Dictionary{{"style_name", "big"}, {"mod_data", engine::Dictionary{{"x", std::string(64 << 10, 'm')}}}}, false},
      {"a name past its bound", engine::Dictionary{{"style_name", huge_name}}, true},
      {"a colour that is no colour", engine::Dictionary{{"style_name", "odd"}, {"character_color", std::nan("")}}, true},
  };
  for (const Case& c : cases) {
    // The local player is 2, so side 1 is the opponent, whose pick arrives over the network.
    select_->_on_network_character_selected(1, robot, c.style);
    const engine::Variant kept = select_->selected_styles().get(1);
    EXPECT_EQ(kept.is_dictionary(), c.kept) << c.what;
    // A refused style has no keys to look at, so the checks below apply only to kept ones.
    if (!kept.is_dictionary()) continue;
    EXPECT_LE(kept.as_dictionary().get("style_name").as_string().size(), sim::MAX_STYLE_NAME_BYTES) << c.what;
    EXPECT_FALSE(kept.as_dictionary().get("character_color").is_real()) << c.what;
  }

  // The lock-in's styles the same way, on both sides.
  engine::Dictionary data{{"singleplayer", false},
                          {"selected_characters", engine::Dictionary{{1, robot}, {2, robot}}},
                          {"selected_styles", engine::Dictionary{{1, engine::Dictionary{{"style_name", huge_name}}},
                                                                 {2, engine::Variant("not a style")}}}};
  select_->_on_network_match_locked_in(data, true);
  const engine::Dictionary styles = select_->network_match_data().get("selected_styles").as_dictionary();
  ASSERT_TRUE(styles.get(1).is_dictionary());
  EXPECT_EQ(styles.get(1).as_dictionary().get("style_name").as_string().size(), sim::MAX_STYLE_NAME_BYTES);
  // A string in place of a style becomes nil and does not stop the lock-in: side 1's style is
  // still there, with its name cut.
  EXPECT_TRUE(styles.get(2).is_nil());
}

}  // namespace
}  // namespace app::test
