// The style drop-downs: the saved styles' button and its "last_style", the style lists' button, and the
// random pick from a list.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/UiFixture.h"
#include "app/widgets/StyleDropDown.h"
#include "sim/style/StyleFiles.h"

namespace app {
namespace {

// The name alone is enough to tell records apart in the comparisons below.
engine::Dictionary style(const std::string& name) { return engine::Dictionary{{"style_name", name}}; }

// Styles as the loader gives them: sorted by name, each with its file in "custom".
SavedStyles saved(const std::vector<std::string>& files, const std::string& dir = "/u/custom/") {
  // styles and paths run side by side: entry i of one belongs to entry i of the other. The
  // record's name ends at the first dot while the path keeps the whole file name, so "a.b.style"
  // gives a record named "a" with a file key of "a.b". The random pick test relies on that
  // difference.
  SavedStyles s;
  for (const std::string& file : files) {
    s.styles.push_back(style(file.substr(0, file.find('.'))));
    s.paths.push_back(dir + file);
  }
  return s;
}

// Has no list_name, since the random pick works from the active names alone.
engine::Dictionary list(const engine::Array& active) { return engine::Dictionary{{"active", active}}; }

class StyleDropDownTest : public test::UiFixture {
 protected:
  // Asks the button's own class for the folder, so the test files land where the button will look.
  std::filesystem::path lists_dir() const { return StyleListButton::style_list_dir(global_->data_dir()); }
  void write_list(const std::string& file, const std::string& json) {
    std::filesystem::create_directories(lists_dir());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a button reads it.
    std::ofstream(lists_dir() / (file + ".qvrlist")) << json;
  }
  static std::vector<std::string> labels(const QComboBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.count(); ++i) out.push_back(box.itemText(i).toStdString());
    return out;
  }
  // Gives an empty string once the choice has been forgotten, which the tests compare against.
  std::string last_style() { return global_->get_player_data().get("last_style").as_string(); }
};

TEST_F(StyleDropDownTest, TheStyleButtonListsWhatIsSavedAndKeepsTheLastChoice) {
  LoadStyleButton button(*global_, &screen_);
  SavedStyles files;
  // Takes files by reference, so giving it new content changes what the next rebuild finds.
  button.load_styles = [&] { return files; };
  button.update_styles();
  EXPECT_EQ(labels(button), (std::vector<std::string>{"load style"}));

  files = saved({"Fox.style", "Owl.style"});
  button.save_style = true;
  std::vector<engine::Variant> chosen;
  QObject::connect(&button, &LoadStyleButton::style_selected,
                   [&](const engine::Variant& v) { chosen.push_back(v); });
  button._on_LoadStyleButton_pressed();
  EXPECT_EQ(labels(button), (std::vector<std::string>{"load style", "Fox", "Owl"}));
  // Item 0 is the "load style" title, so item n stands for style n - 1 and 2 is Owl.
  button._on_LoadStyleButton_item_selected(2);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0], engine::Variant(style("Owl")));
  // The path is stored, not the name, and it is by the path that the style is found again later.
  EXPECT_EQ(last_style(), "/u/custom/Owl.style");

  // Item 0 is no style, and forgets the last one.
  button._on_LoadStyleButton_item_selected(0);
  EXPECT_TRUE(chosen[1].is_nil());
  EXPECT_EQ(last_style(), "");

  // Without save_style nothing is written.
  button.save_style = false;
  // Fox is chosen, yet last_style stays as the previous choice left it.
  button._on_LoadStyleButton_item_selected(1);
  EXPECT_EQ(last_style(), "");
}

TEST_F(StyleDropDownTest, APressKeepsThePositionUnlessTheListGotShorter) {
  LoadStyleButton button(*global_, &screen_);
  SavedStyles files = saved({"A.style", "B.style", "C.style"});
  button.load_styles = [&] { return files; };
  button._on_LoadStyleButton_pressed();
  // Index 3 is C, as the title takes index 0.
  button.setCurrentIndex(3);
  files = saved({"A.style", "B.style", "C.style", "D.style"});
  button._on_LoadStyleButton_pressed();
  // The position is kept, not the name. D came in behind C, so index 3 still shows C.
  EXPECT_EQ(button.currentIndex(), 3);
  files = saved({"A.style"});
  button._on_LoadStyleButton_pressed();
  // With one style left there are two items and no index 3, so the button falls back to its title.
  EXPECT_EQ(button.currentIndex(), 0);
}

TEST_F(StyleDropDownTest, TheLastStyleComesBackOnlyWhileItsFileIsListed) {
  // Saved before the button exists, as if from an earlier run.
  ASSERT_TRUE(global_->save_player_data(engine::Dictionary{{"last_style", "/u/custom/Owl.style"}}));
  LoadStyleButton button(*global_, &screen_);
  SavedStyles files = saved({"Fox.style", "Owl.style"});
  button.load_styles = [&] { return files; };
  button.update_styles();
  std::vector<engine::Variant> chosen;
  QObject::connect(&button, &LoadStyleButton::style_selected,
                   [&](const engine::Variant& v) { chosen.push_back(v); });
  button.load_last_style();
  // The choice is put off to the event loop, so whoever connects right after the call still hears
  // it; processEvents below lets it happen.
  EXPECT_EQ(chosen.size(), 0);  // the next idle frame
  QCoreApplication::processEvents();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0], engine::Variant(style("Owl")));
  EXPECT_EQ(button.currentIndex(), 0);  // the shown item stays

  files = saved({"Fox.style"});
  // The stored path still names Owl, but it is looked up among the files listed now. Without this
  // rebuild the button would still know the old ones.
  button.update_styles();
  button.load_last_style();
  QCoreApplication::processEvents();
  EXPECT_EQ(chosen.size(), 1);
}

TEST_F(StyleDropDownTest, TheListButtonShowsDefaultFirstAndNeverTheCurrentState) {
  write_list("b", R"({"list_name": "b", "active": ["Fox"]})");
  write_list("default", R"({"list_name": "default", "active": []})");
  // The current state is stored in the same folder with the same ending, but it is no list a
  // player can choose.
  write_list("_current_state", R"({"list_name": "_current_state", "data": {}})");
  write_list("unnamed", R"({"active": ["Owl"]})");
  // Valid JSON, but an array where a list needs a dictionary, so the file is left out and the
  // others still load.
  write_list("broken", R"([1, 2])");
  StyleListButton button(*global_, &screen_);
  button._on_StyleListButton_pressed();
  const std::vector<std::string> shown = labels(button);
  // Five files make four items: the "Random: Off" title, the default list, "b" and the unnamed
  // one.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Random: Off");
  EXPECT_EQ(shown[1], "default");
  // The rest in the folder's order: "b" and the unnamed list, shown as "default".
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "b"), 1);
  // Counted instead of compared by position, as the order in which a folder gives its files is not
  // fixed.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "default"), 2);
}

TEST_F(StyleDropDownTest, TheCurrentListSurvivesARebuildByNameAndIsDroppedWhenGone) {
  write_list("reds", R"({"list_name": "reds", "active": ["Fox"]})");
  StyleListButton button(*global_, &screen_);
  std::vector<engine::Dictionary> chosen;
  QObject::connect(&button, &StyleListButton::list_selected,
                   [&](const engine::Dictionary& v) { chosen.push_back(v); });
  button._on_StyleListButton_pressed();
  button._on_StyleListButton_item_selected(1);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(button.cur_list_data().get("list_name"), engine::Variant("reds"));
  // A position outside the lists keeps the current one.
  button._on_StyleListButton_item_selected(9);
  EXPECT_EQ(button.cur_list_data().get("list_name"), engine::Variant("reds"));

  // A second file may come before or after "reds" in the folder, so the current list can change
  // its index. It has to be found again by name.
  write_list("blues", R"({"list_name": "blues", "active": []})");
  button._on_StyleListButton_pressed();
  EXPECT_EQ(button.currentText(), "reds");
  EXPECT_EQ(button.cur_list_data().get("list_name"), engine::Variant("reds"));

  std::filesystem::remove(lists_dir() / "reds.qvrlist");
  button._on_StyleListButton_pressed();
  // With its file gone the current list cannot be found by name, so the button returns to the
  // title and its data is emptied.
  EXPECT_EQ(button.currentText(), "Random: Off");
  EXPECT_TRUE(button.cur_list_data().empty());
  // The two signals are from choosing item 1 and position 9: a position outside the lists is
  // announced as well, even though it changes nothing. The last rebuild dropped the current list
  // without a signal, so cur_list_data has to be asked to notice it.
  EXPECT_EQ(chosen.size(), 2);  // a rebuild says nothing
}

TEST_F(StyleDropDownTest, TheRandomPickDrawsOnlyFromTheListsSavedStyles) {
  const SavedStyles files = saved({"Fox.style", "Owl.style", "a.b.style", "Zed.style"});
  struct Case {
    const char* what;
    engine::Dictionary list;
    engine::Variant expected;  // for every seed
  };
  // An active name has to equal a file's name without its ending, in the same case, so neither
  // "fox" nor "Fox.style" finds Fox. A missing, empty or wrongly typed active gives nil instead of
  // a pick.
  const Case cases[] = {
      {"no active names", engine::Dictionary{{"list_name", "x"}}, {}},
      {"active not an array", engine::Dictionary{{"active", "Fox"}}, {}},
      {"empty active", list(engine::Array{}), {}},
      {"names matching nothing", list(engine::Array{"Cat", "fox", "Fox.style"}), {}},
      {"one match", list(engine::Array{"Owl", "Cat"}), style("Owl")},
      {"a file's key keeps its inner dot", list(engine::Array{"a.b"}), style("a")},
      {"the record's own name is not the key", list(engine::Array{"a"}), {}},
  };
  // The seeds include a negative one and one that needs more than 31 bits: whichever is given, the
  // pick must stay inside the matches, and with a single match it must be that one.
  for (const Case& c : cases)
    for (std::int64_t seed : {0LL, 1LL, 77LL, -5LL, 4294967295LL})
      EXPECT_EQ(StyleListButton::pick_from_list(c.list, seed, files), c.expected) << c.what << " seed " << seed;

  // Several matches: the same seed and files give the same record, and every one can come up.
  const engine::Dictionary three = list(engine::Array{"Fox", "Owl", "Zed"});
  std::set<std::string> seen;
  // The pick depends only on its arguments, so these 64 seeds give the same result in each run and
  // the check for all three names cannot fail by chance.
  for (std::int64_t seed = 0; seed < 64; ++seed) {
    const engine::Variant a = StyleListButton::pick_from_list(three, seed, files);
    EXPECT_EQ(a, StyleListButton::pick_from_list(three, seed, files));
    ASSERT_TRUE(a.is_dictionary());
    seen.insert(a.as_dictionary().get("style_name").as_string());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Fox", "Owl", "Zed"}));
}

TEST_F(StyleDropDownTest, GetRandomStyleNeedsACurrentList) {
  write_list("one", R"({"list_name": "one", "active": ["Owl"]})");
  StyleListButton button(*global_, &screen_);
  button.load_styles = [] { return saved({"Fox.style", "Owl.style"}); };
  // Before a choice there is no current list and so nothing to draw from, even though styles are
  // saved.
  EXPECT_TRUE(button.get_random_style(3).is_nil());
  button._on_StyleListButton_pressed();
  button._on_StyleListButton_item_selected(1);
  // Owl is the only active name, so the result does not depend on the seed.
  EXPECT_EQ(button.get_random_style(3), engine::Variant(style("Owl")));
  // Item 0 is "Random: Off" and clears the current list again.
  button._on_StyleListButton_item_selected(0);
  EXPECT_TRUE(button.get_random_style(3).is_nil());
}

// The real folder: records come through the style check, sorted by name; a file that does not load is
// listed after them with its reason and cannot be chosen.
TEST_F(StyleDropDownTest, DamagedFilesSayWhyAndCannotBeChosen) {
  const std::filesystem::path custom = global_->data_dir() / "custom";
  for (const char* name : {"owl", "Zebra"}) {
    const sim::StyleResult record = sim::sanitize_style(style(name));
    // The result has to be tested before it is dereferenced for saving.
    ASSERT_TRUE(record);
    ASSERT_TRUE(sim::save_style(*record, custom));
  }
  // Leaves a file with the right ending that does not load as a style.
  std::ofstream(custom / "Torn.style") << "\x81";
  // The leading dot keeps this file out altogether: it is neither a style nor counted among the
  // refused below.
  std::ofstream(custom / ".hidden.style") << "junk";
  const SavedStyles loaded = load_saved_styles(global_->data_dir());
  ASSERT_EQ(loaded.styles.size(), 2u);
  // Upper case sorts before lower case, so Zebra comes before owl.
  EXPECT_EQ(loaded.styles[0].as_dictionary().get("style_name"), engine::Variant("Zebra"));
  ASSERT_EQ(loaded.refused.size(), 1u);
  // rfind from position 0 can match only at the start, so this checks the file name in front and
  // leaves the wording of the reason open.
  EXPECT_EQ(loaded.refused[0].rfind("Torn.style: ", 0), 0u) << loaded.refused[0];

  LoadStyleButton button(*global_, &screen_);
  std::vector<engine::Variant> chosen;
  QObject::connect(&button, &LoadStyleButton::style_selected,
                   [&](const engine::Variant& v) { chosen.push_back(v); });
  button._on_LoadStyleButton_pressed();
  // The title, two styles and the refused file, which comes last at index 3.
  ASSERT_EQ(button.count(), 4);
  EXPECT_EQ(button.itemText(3).toStdString(), loaded.refused[0]);
  EXPECT_FALSE(button.model()->flags(button.model()->index(3, 0)).testFlag(Qt::ItemIsEnabled));
  // Calls the slot directly, past the disabled item that would stop a click. The slot must refuse
  // by itself, since no record stands behind this index.
  button._on_LoadStyleButton_item_selected(3);
  EXPECT_TRUE(chosen.empty());
}

// With the store's Workshop on, the style button lists the subscribed items' styles from their own
// folders: one of the same name hides the player's own, whose file is left as it is and not called
// damaged.
TEST_F(StyleDropDownTest, TheStyleButtonListsSubscribedWorkshopStylesFromTheirFolders) {
  const std::filesystem::path custom = global_->data_dir() / "custom";
  const std::filesystem::path item = global_->data_dir() / "store" / "101";
  // Fox is written twice, once to the player's folder and once to the item's, while Owl exists
  // only as the player's own.
  for (const auto& [name, folder] : {std::pair{"Fox", custom}, std::pair{"Owl", custom}, std::pair{"Fox", item}}) {
    engine::Dictionary record = style(name);
    // Marks the item's copy, as both records are named Fox and could not be told apart otherwise.
    if (folder == item) record.set("creator", "Workshop");
    const sim::StyleResult checked = sim::sanitize_style(record);
    ASSERT_TRUE(checked);
    ASSERT_TRUE(sim::save_style(*checked, folder));
  }
  // load_styles is left unset in this test, so the button uses its own loading, which takes in the
  // folders given here.
  global_->workshop_item_folders = [&] { return std::vector<std::filesystem::path>{item}; };
  LoadStyleButton button(*global_, &screen_);
  std::vector<engine::Variant> chosen;
  QObject::connect(&button, &LoadStyleButton::style_selected,
                   [&](const engine::Variant& v) { chosen.push_back(v); });
  button._on_LoadStyleButton_pressed();
  // Fox appears once, and there is no fourth item: the hidden copy is not shown as a refused file.
  EXPECT_EQ(labels(button), (std::vector<std::string>{"load style", "Fox", "Owl"}));
  button._on_LoadStyleButton_item_selected(1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].as_dictionary().get("creator"), engine::Variant("Workshop"));
  const sim::StyleResult own = sim::load_style_file(custom / "Fox.style");
  ASSERT_TRUE(own);
  // Read straight from the player's folder: the creator is still empty, so the item's record was
  // not written over it.
  EXPECT_EQ(own.value().creator, "");
}

}  // namespace
}  // namespace app
