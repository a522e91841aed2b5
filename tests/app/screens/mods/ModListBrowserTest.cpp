// The mod list over a real loader and file manager in a temporary user folder, at both screen sizes,
// driven by pointer presses: three mods with descriptions, a switch that keeps a mod off at the next
// start, a named selection saved and applied through the file window, an import and a deferred delete.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>

#include "app/PointerInput.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "app/screens/mods/ModdedRichText.h"
#include "engine/ResourceTree.h"
#include "files/FileManager.h"
#include "mods/ModsTestSupport.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using mods_test::TestMod;

struct ScreenSize {
  int width;
  int height;
};

// Tests change files or switches, then call restart() to see what a new launch makes of them.
// Every restart() destroys the menu, the loader and the file manager, so an entry, button or page
// fetched before it must be looked up again afterwards.
class ModListTest : public mods_test::TempDirTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    mods_test::TempDirTest::SetUp();
    user_ = root_ / "user";
    fs::create_directories(user_ / "mods");
    fs::create_directories(root_ / "data");
    tree_.set_data_dir(root_ / "data");
    // The zips must exist before restart() below, since that launch is what finds them. Zip names
    // differ from mod names (ghost.zip holds ghosty), so a mix-up between the two shows in the
    // tests.
    add_package("ghost.zip", "ghosty", "Ghosty", "[ghost]a fading mod[/ghost]");
    add_package("pulse.zip", "pulsar", "Pulsar", "[pulse color=#ff0000 height=2]a beating mod[/pulse]");
    add_package("rain.zip", "rainy", "Rainy", "[rain]a dripping mod[/rain] [url=http://x]not a link[/url]");
    restart();
  }
  void TearDown() override {
    // The menu goes before its parent widget: screen_ deletes the children it still has, and menu_
    // would then delete the same object a second time. It also goes before the file manager and
    // loader it was built on.
    menu_.reset();
    screen_.reset();
    files_.reset();
    loader_.reset();
    mods_test::TempDirTest::TearDown();
  }

  // Writes a zip holding one mod. The name is what entry() and running() look up, while friendly
  // only goes into the manifest. Without a folder the zip lands in the user's mods folder; with
  // one it stays outside until something imports it.
  fs::path add_package(const std::string& file, const std::string& name, const std::string& friendly,
                       const std::string& description, const fs::path& folder = {}) {
    engine::Dictionary manifest = mods_test::manifest(name);
    manifest.set("friendly_name", friendly);
    manifest.set("description", description);
    const fs::path path = (folder.empty() ? user_ / "mods" : folder) / file;
    mods_test::write_zip(path, mods_test::mod_entries({TestMod{name, manifest}}));
    return path;
  }

  // A new launch: the file manager (which carries out queued deletions), the loader and the menu.
  void restart() {
    menu_.reset();
    screen_.reset();
    // Comes before the loader is made, so that a zip queued for deletion is gone by the time mods
    // are searched for.
    files_ = std::make_unique<files::FileManager>(user_, user_ / "mods");
    mods::ModLoaderConfig config;
    config.user_dir = user_;
    config.mods_dir = user_ / "mods";
    config.tree = &tree_;
    // The tree is the one engine object kept from launch to launch, so the mounts of the previous
    // loader are dropped before a new one uses it.
    tree_.clear_mounts();
    loader_ = std::make_unique<mods::ModLoader>(config);
    loader_->_load_manifest_cache();
    // The disabled names have to be read before mods are started, or a switched-off mod would run
    // again.
    loader_->_load_disabled_mods();
    loader_->find_and_start_mods();
    for (const auto& record : loader_->all_mods) {
      (void)record;
    }
    screen_ = std::make_unique<QWidget>();
    test::show_screen(*screen_, GetParam().width, GetParam().height);
    ModLoaderMenu::Config menu_config;
    menu_config.user_dir = user_;
    menu_config.use_game_folder = false;
    // Counts the request instead of ending the test process. The count is not reset by restart().
    menu_config.quit = [this] { ++quits_; };
    menu_ = std::make_unique<ModLoaderMenu>(*loader_, *files_, menu_config, screen_.get());
    // Owned by screen_ through Qt's parent link, so it is freed with the screen and never by hand.
    menu_->credits = new ModLoaderCredits(screen_.get());
    menu_->setGeometry(0, 0, GetParam().width, GetParam().height);
    // The list is not necessarily complete when this call returns, so the wait below keeps the
    // event loop turning until built() holds.
    menu_->_mainmenu_button_pressed();
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu_->built(); }));
    QCoreApplication::processEvents();
  }

  // Asks the loader what runs in this launch, not the switches, which may already say something
  // else for the next one.
  bool running(const std::string& name) const {
    for (const auto& r : loader_->active_mods)
      if (r->name() == name) return true;
    return false;
  }

  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // The hit test must return the widget itself: a child lying over its centre fails the check
    // just as a covering sibling does.
    const QPointF at = QRectF(widget->rect()).center();
    // Nothing may cover the control where the pointer lands.
    ASSERT_EQ(widget->window()->childAt(widget->mapTo(widget->window(), at.toPoint())), widget)
        << widget->objectName().toStdString();
    mouse_.press(widget, at);
    mouse_.release(widget, at);
  }

  fs::path user_;
  // The loader is given this object's address. Being declared before loader_, it is destroyed
  // after it.
  engine::ResourceTree tree_;
  std::unique_ptr<files::FileManager> files_;
  std::unique_ptr<mods::ModLoader> loader_;
  std::unique_ptr<QWidget> screen_;
  std::unique_ptr<ModLoaderMenu> menu_;
  test::Mouse mouse_;
  int quits_ = 0;
};

TEST_P(ModListTest, ListsEveryModWithItsDescription) {
  ASSERT_EQ(menu_->mods().size(), 3u);
  struct Case {
    const char* name;
    const char* shown;
    TextEffect effect;
  };
  // The effect tags vanish from the shown text and turn into an effect on its runs. The url tag is
  // no such tag here and stays as plain characters, as the rainy case shows.
  const Case cases[] = {{"ghosty", "Description: a fading mod", TextEffect::Ghost},
                        {"pulsar", "Description: a beating mod", TextEffect::Pulse},
                        {"rainy", "Description: a dripping mod [url=http://x]not a link[/url]", TextEffect::Rain}};
  for (const Case& c : cases) {
    const ModLoaderMenu::Entry* e = menu_->entry(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_TRUE(e->toggle->isChecked());
    EXPECT_TRUE(running(c.name));
    // Pressing a row shows its page, makes it current_mod and also points the file window at that
    // mod's zip, which is checked last in the loop.
    click(e->button);
    ASSERT_TRUE(e->page->isVisible()) << c.name;
    EXPECT_EQ(menu_->current_mod, e->page);
    auto* text = e->page->findChild<ModdedRichText*>("Description");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->plain_text(), QString(c.shown));
    EXPECT_TRUE(text->animating());
    bool has_effect = false;
    // One run with the effect is enough, since the text also has parts outside the tags, such as
    // the leading "Description: ".
    for (const RichRun& run : text->runs()) has_effect |= run.effect == c.effect;
    EXPECT_TRUE(has_effect) << c.name;
    EXPECT_EQ(e->page->findChild<QLabel*>("Author")->text(), "Author: tests");
    EXPECT_EQ(e->page->findChild<QLabel*>("Requires"), nullptr);  // requires nothing
    // Picks the zip by mod name: ghosty gives ghost.zip, pulsar gives pulse.zip and anything else
    // rain.zip, so a further case needs its own branch.
    EXPECT_EQ(menu_->file_manager->cur_item_path, fs::path(user_ / "mods" / (std::string(c.name).substr(0, 4) == "ghos" ? "ghost.zip" : std::string(c.name) == "pulsar" ? "pulse.zip" : "rain.zip")));
  }
  // The hidden windows stay hidden until they exist.
  for (const char* hidden : {"WorkshopButton", "WorkshopUploader", "PlayerDataFolder"})
    EXPECT_FALSE(menu_->button(hidden)->isVisible()) << hidden;
  click(menu_->button("ModCredits"));
  EXPECT_TRUE(menu_->credits->isVisible());
  click(menu_->credits->close_button());
  EXPECT_FALSE(menu_->credits->isVisible());
  click(menu_->button("ApplyChanges"));
  EXPECT_EQ(quits_, 1);
}

TEST_P(ModListTest, SwitchedOffModStaysUnloadedAfterRestart) {
  const ModLoaderMenu::Entry* pulsar = menu_->entry("pulsar");
  // The switch saves at once, with no save button: the default list file exists right after the
  // click. The pending mark means that the switch and the running state differ.
  click(pulsar->toggle);
  EXPECT_FALSE(pulsar->toggle->isChecked());
  EXPECT_TRUE(pulsar->button->property("pending_change").toBool());
  EXPECT_TRUE(fs::exists(user_ / "lists" / "mods" / "default.qvrlist"));
  EXPECT_TRUE(running("pulsar"));  // nothing changes in the running game

  restart();
  EXPECT_FALSE(running("pulsar"));
  EXPECT_TRUE(running("ghosty"));
  EXPECT_TRUE(running("rainy"));
  const ModLoaderMenu::Entry* again = menu_->entry("pulsar");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->toggle->isChecked());
  // Off and not running agree after the restart, so nothing is pending.
  EXPECT_FALSE(again->button->property("pending_change").toBool());
  click(again->toggle);  // back on: differs from what runs now
  EXPECT_TRUE(again->button->property("pending_change").toBool());
}

TEST_P(ModListTest, NamedSelectionSavedAndAppliedThroughTheFileWindow) {
  click(menu_->button("OpenFileManager"));
  ASSERT_TRUE(menu_->file_manager->is_open());
  EXPECT_TRUE(menu_->fm_row()->isVisible());
  // All off, then rainy on, leaves ghosty and pulsar inactive: 2 of 3, with 1 left for get_listed.
  click(menu_->button("AllOffButton"));
  click(menu_->entry("rainy")->toggle);  // only rainy on
  QTest::keyClicks(menu_->file_manager->list_edit(), "rain only");
  click(menu_->file_manager->button("SaveList"));
  // Read back from disk, so this checks the written file rather than the menu's own state.
  const engine::Dictionary saved = files::FileManager::load_list(user_ / "lists" / "mods", "rain only");
  ASSERT_TRUE(saved.get("inactive").is_array());
  EXPECT_EQ(saved.get("inactive").as_array().size(), 2u);
  EXPECT_EQ(menu_->get_listed(saved).size(), 1u);

  // Another list, selected on saving, takes the next switches; then the named one applied again.
  menu_->file_manager->list_edit()->clear();
  QTest::keyClicks(menu_->file_manager->list_edit(), "everything");
  click(menu_->file_manager->button("SaveList"));
  click(menu_->button("AllOnButton"));
  // Still 2, because the all-on press went into "everything", the list selected by the last save.
  EXPECT_EQ(files::FileManager::load_list(user_ / "lists" / "mods", "rain only").get("inactive").as_array().size(), 2u);
  for (const auto& e : menu_->mods()) EXPECT_TRUE(e.toggle->isChecked());
  // Choosing a list moves the switches with no click on them, and the restart below shows that the
  // loader follows the list chosen last.
  menu_->file_manager->select_list_by_name("rain only");
  EXPECT_FALSE(menu_->entry("ghosty")->toggle->isChecked());
  EXPECT_FALSE(menu_->entry("pulsar")->toggle->isChecked());
  EXPECT_TRUE(menu_->entry("rainy")->toggle->isChecked());

  restart();
  EXPECT_TRUE(running("rainy"));
  EXPECT_FALSE(running("ghosty"));
  EXPECT_FALSE(running("pulsar"));
}

TEST_P(ModListTest, ImportedZipIsListedAndDeletedOneGoesAtTheNextStart) {
  // Written outside the mods folder, so the file found there afterwards can only have come from
  // the import.
  const fs::path outside = add_package("extra.zip", "extra", "Extra", "[b]imported[/b]", root_ / "downloads");
  menu_->file_manager->import_file(outside);
  const ModLoaderMenu::Entry* extra = menu_->entry("extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(fs::exists(user_ / "mods" / "extra.zip"));
  EXPECT_TRUE(extra->toggle->isChecked());
  EXPECT_TRUE(extra->button->property("pending_change").toBool());  // on, but not running yet
  // The loader counts the import as disabled in this launch although its switch is on; the restart
  // below then runs it.
  EXPECT_EQ(loader_->disabled_mod_names.count("extra"), 1u);

  click(menu_->button("OpenFileManager"));
  // Selects the file that DeleteFile acts on. The zip belongs to a running mod, so the press only
  // queues the deletion, and the file manager made in restart() carries it out.
  click(menu_->entry("ghosty")->button);
  click(menu_->file_manager->button("DeleteFile"));
  EXPECT_EQ(menu_->file_manager->printer()->text().toStdString(), FileManagerInterface::QUEUED_FILE_TEXT);

  restart();
  EXPECT_FALSE(fs::exists(user_ / "mods" / "ghost.zip"));
  EXPECT_EQ(menu_->entry("ghosty"), nullptr);
  EXPECT_TRUE(running("extra"));
  // Three at first, plus extra, minus ghosty.
  EXPECT_EQ(menu_->mods().size(), 3u);
}

TEST_P(ModListTest, ZipsThatHoldNoUsableModAddNothing) {
  // Each file fails in its own way: no _metadata, _metadata that is an array instead of a
  // dictionary, a mod named char_loader, bytes that are no zip, and a file without the zip
  // extension.
  mods_test::write_zip(user_ / "mods" / "nometa.zip", {{"lost/ModMain.lua", "--"}});
  mods_test::write_zip(user_ / "mods" / "badmeta.zip", {{"bad/ModMain.lua", "--"}, {"bad/_metadata", "[1,2]"}});
  mods_test::write_zip(user_ / "mods" / "merged.zip",
                       mods_test::mod_entries({TestMod{"char_loader", mods_test::manifest("char_loader")}}));
  write(user_ / "mods" / "broken.zip", "not a zip");
  write(user_ / "mods" / "notes.txt", "x");
  for (const char* file : {"nometa.zip", "badmeta.zip", "merged.zip", "broken.zip", "notes.txt"})
    menu_->refresh_mod((user_ / "mods" / file).string());
  EXPECT_EQ(menu_->mods().size(), 3u);
  // A zip removed while the menu is closed goes at the next opening, with its records.
  fs::remove(user_ / "mods" / "rain.zip");
  click(menu_->button("Close"));
  EXPECT_FALSE(menu_->isVisible());
  // The checks follow without a wait, so the vanished zip has to be dealt with inside this call.
  menu_->_mainmenu_button_pressed();
  EXPECT_EQ(menu_->entry("rainy"), nullptr);
  for (const auto& r : loader_->all_mods) EXPECT_NE(r->name(), "rainy");
  EXPECT_EQ(loader_->zips_by_name.count("rainy"), 0u);
  // Its row goes, but the running mod is counted until the next start.
  EXPECT_TRUE(running("rainy"));
  // An empty path and an unknown one must match no row: 3 mods less rainy stay 2.
  menu_->remove_mod_by_zip("");
  menu_->remove_mod_by_zip((user_ / "mods" / "none.zip").string());
  EXPECT_EQ(menu_->mods().size(), 2u);
}

TEST_P(ModListTest, RequiresLineNamesOnlyRealNames) {
  struct Case {
    const char* name;
    std::vector<std::string> requires_names;
    const char* shown;  // null: no line
  };
  // Blank names are dropped before the line is made. A lone " " leaves no names and therefore no
  // label at all, while "", ghosty and rainy leave two, joined by a comma.
  const Case cases[] = {{"blank", {" "}, nullptr}, {"needs", {"", "ghosty", "rainy"}, "Requires: [ghosty, rainy]"}};
  for (const Case& c : cases) {
    engine::Dictionary manifest = mods_test::manifest(c.name, 0, c.requires_names);
    const fs::path path = user_ / "mods" / (std::string(c.name) + ".zip");
    mods_test::write_zip(path, mods_test::mod_entries({TestMod{c.name, manifest}}));
    // Adds the row for a zip written after the launch, without a restart.
    menu_->refresh_mod(path.string());
    const ModLoaderMenu::Entry* e = menu_->entry(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    auto* line = e->page->findChild<QLabel*>("Requires");
    if (!c.shown) {
      EXPECT_EQ(line, nullptr) << c.name;
    } else {
      ASSERT_NE(line, nullptr) << c.name;
      EXPECT_EQ(line->text(), QString(c.shown));
    }
  }
}

// The width alone names each instance, giving 1280 and 640. A further size needs a width not used
// yet, as gtest requires unique names.
INSTANTIATE_TEST_SUITE_P(Sizes, ModListTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{640, 360}),
                         [](const auto& info) { return std::to_string(info.param.width); });

}  // namespace
}  // namespace app
