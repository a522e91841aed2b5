// The Workshop mod upload form in the game's own window at both sizes, with a real pointer, against the
// stand-in store: opened from the mod list menu's Workshop upload button; missing files, name and tag
// shown in red with Upload off; with a zip, a PNG preview, a name and a tag the folder is published as
// a new item whose id lands in the field and in "workshop_data.json"; the next upload updates that item
// with its change note.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/kit/Theme.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModListOpener.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/upload/StoreWorkshopFixture.h"
#include "app/screens/upload/WorkshopMenu.h"
#include "mods/ModLoader.h"
#include "store/workshop/Workshop.h"

namespace app::test {
namespace {

class WorkshopMenuTest : public StoreWorkshopFixture {
 protected:
  void SetUp() override {
    StoreWorkshopFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the theme would be applied to a main scene that may not exist.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Theme::apply(*main_));
  }
  // The loader goes last, after the base fixture has taken its part down, so nothing torn down
  // there meets a loader that is already gone.
  void TearDown() override {
    menu_ = nullptr;
    StoreWorkshopFixture::TearDown();
    loader_.reset();
  }
  fs::path upload_dir() const { return global_->data_dir() / "modupload"; }

  // Clicks 7 pixels in from the left edge at half height, where the tick box itself is drawn. A
  // QCheckBox stretched wider than its label need not react to a click at its centre.
  void click_toggle(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    mouse_->click_at(box, QPointF(7, box->height() / 2.0));
  }
  // The main scene's mod list over a running loader, opened from the main menu.
  void open_mod_list() {
    // The qualified name is needed: inside the class the plain name finds this member, which hides
    // the free helper. `menu_` is set through the call.
    app::test::open_mod_list(*main_, *global_, root(), [this](const QWidget* w) { click(w); }, loader_,
                             menu_);
  }
  // The mod list, then its Workshop upload button.
  WorkshopMenu* open_form() {
    open_mod_list();
    // Null tells the test to stop, because `menu_` may not be set after a failed opening. The
    // checks below are EXPECT since googletest's ASSERT cannot be used in a function that returns
    // a value; hence the ASSERT_NE after each open_form().
    if (HasFatalFailure()) return nullptr;
    EXPECT_TRUE(menu_->button("WorkshopButton")->isVisible());
    click(menu_->button("WorkshopUploader"));
    EXPECT_FALSE(menu_->isVisible());
    auto* form = main_->findChild<WorkshopMenu*>("WorkshopMenu");
    EXPECT_NE(form, nullptr);
    EXPECT_TRUE(form && form->isVisible());
    return form;
  }
  // Looks a widget up by object name and by type, so a right name on a widget of another class
  // counts as a miss as well. A miss is recorded with its name and gives null.
  template <class T = QWidget>
  T* in(WorkshopMenu* form, const char* name) {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Returns the whole style sheet, not a colour, which is why callers search it for one of the
  // menu's colour constants.
  static QString color_of(QLabel* l) { return l->styleSheet(); }

  std::unique_ptr<mods::ModLoader> loader_;
  ModLoaderMenu* menu_ = nullptr;
};

// With exceptions off, a missing or half-written file gives a discarded value instead of a throw.
// The polling in the update test relies on this, as it may read the item while it is being
// written.
nlohmann::json read_json(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST_P(WorkshopMenuTest, APreparedFolderIsCreatedThenUpdatedWithItsChangeNote) {
  WorkshopMenu* form = open_form();
  ASSERT_NE(form, nullptr);
  // An empty folder: everything missing is red and Upload is off.
  EXPECT_TRUE(fs::is_directory(upload_dir()));
  EXPECT_EQ(in<QLabel>(form, "PreviewFoundLabel")->text(), WorkshopMenu::PREVIEW_MISSING_TEXT);
  EXPECT_EQ(in<QLabel>(form, "ZipFoundLabel")->text(), WorkshopMenu::ZIP_MISSING_TEXT);
  EXPECT_NE(color_of(in<QLabel>(form, "LocalLabel")).indexOf(WorkshopMenu::MISSING_COLOR), -1);
  EXPECT_TRUE(in<QLabel>(form, "ModNameMissingLabel")->isVisible());
  EXPECT_TRUE(in<QLabel>(form, "TagsMissingLabel")->isVisible());
  EXPECT_FALSE(in<QPushButton>(form, "UploadButton")->isEnabled());
  screenshot("workshop-upload-empty");

  // The temporary stream closes at the end of the statement, so the zip is complete on disk before
  // Refresh looks at the folder.
  std::ofstream(upload_dir() / "my_mod.zip") << "zip bytes";
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(QColor("#3366cc"));
  ASSERT_TRUE(picture.save(QString::fromStdString((upload_dir() / "preview.png").string()), "PNG"));
  click(in<QPushButton>(form, "RefreshButton"));
  EXPECT_EQ(in<QLabel>(form, "PreviewFoundLabel")->text(), WorkshopMenu::PREVIEW_FOUND_TEXT);
  EXPECT_EQ(in<QLabel>(form, "ZipFoundLabel")->text(), "using my_mod.zip.");
  EXPECT_NE(color_of(in<QLabel>(form, "LocalLabel")).indexOf(WorkshopMenu::HEADING_COLOR), -1);
  // Both files are found now, but the name and the tag are still missing, so Upload has to stay
  // off.
  EXPECT_FALSE(in<QPushButton>(form, "UploadButton")->isEnabled());

  auto* name = in<QLineEdit>(form, "ModName");
  click(name);
  QTest::keyClicks(name, "Stage Pack");
  EXPECT_FALSE(in<QLabel>(form, "ModNameMissingLabel")->isVisible());
  click_toggle(in<QCheckBox>(form, "Stage"));
  EXPECT_FALSE(in<QLabel>(form, "TagsMissingLabel")->isVisible());
  auto* upload = in<QPushButton>(form, "UploadButton");
  EXPECT_TRUE(upload->isEnabled());
  screenshot("workshop-upload-ready");

  click(upload);
  auto* link = in<QLabel>(form, "WorkshopItemLink");
  // The upload finishes some time after the click, so events are pumped until the link shows; the
  // id is read after that.
  ASSERT_TRUE(pump([&] { return link->isVisible(); }));
  EXPECT_NE(link->text().indexOf(WorkshopMenu::UPLOADED_TEXT), -1);
  const QString id = in<QLineEdit>(form, "ModID")->text();
  // An empty id must stop the test: the item path below would then point at the folder of all
  // items.
  ASSERT_FALSE(id.isEmpty());
  const nlohmann::json saved = read_json(upload_dir() / "workshop_data.json");
  // Objects compare by key and value whatever their order, and one extra or missing key fails. The
  // id is expected as a string and the untouched description as an empty one.
  EXPECT_EQ(saved, nlohmann::json::parse(R"({"name":"Stage Pack","desc":"","id":")" + id.toStdString() +
                                         R"(","tags":["Stage"]})"));
  const fs::path item = items_ / id.toStdString();
  EXPECT_EQ(read_json(item / store::WORKSHOP_ITEM_FILE)["tags"], nlohmann::json::array({"Stage"}));
  EXPECT_TRUE(fs::exists(item / "my_mod.zip"));
  screenshot("workshop-upload-done");

  // The second upload updates the item with its note.
  auto* notes = in<QLineEdit>(form, "ModUpdateNotes");
  click(notes);
  QTest::keyClicks(notes, "more stages");
  click(upload);
  // The link is still visible from the first upload and cannot signal the second. The item's own
  // file does: the first upload left one change note, so a size of 2 means the update arrived.
  ASSERT_TRUE(pump([&] {
    const nlohmann::json meta = read_json(item / store::WORKSHOP_ITEM_FILE);
    // The order of the tests matters: a discarded value stops at is_object(), and the const lookup
    // of "change_notes" may be made only once the key is known to exist.
    return meta.is_object() && meta.contains("change_notes") && meta["change_notes"].size() == 2;
  }));
  EXPECT_EQ(read_json(item / store::WORKSHOP_ITEM_FILE)["change_notes"][1], "more stages");
  // The same id means the item was updated, not published a second time.
  EXPECT_EQ(in<QLineEdit>(form, "ModID")->text(), id);
}

TEST_P(WorkshopMenuTest, ALinkInTheFolderRefusesTheUploadAndSaysWhy) {
  WorkshopMenu* form = open_form();
  ASSERT_NE(form, nullptr);
  std::ofstream(upload_dir() / "my_mod.zip") << "zip bytes";
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((upload_dir() / "preview.png").string()), "PNG"));
  std::ofstream(root() / "private.txt") << "secret";
  // The link leads out of the upload folder to an ordinary file, so a check that followed it would
  // see nothing unusual. Zip, preview, name and tag are all in place, which leaves the link as the
  // one reason to refuse.
  fs::create_symlink(root() / "private.txt", upload_dir() / "notes.txt");
  click(in<QPushButton>(form, "RefreshButton"));
  auto* name = in<QLineEdit>(form, "ModName");
  click(name);
  QTest::keyClicks(name, "Sneaky");
  click_toggle(in<QCheckBox>(form, "Tool"));
  click(in<QPushButton>(form, "UploadButton"));
  auto* status = in<QLabel>(form, "UploadStatusLabel");
  EXPECT_TRUE(status->isVisible());
  EXPECT_NE(status->text().indexOf("is a link"), -1) << status->text().toStdString();
  // The condition never holds, so these rounds just let time pass: an upload started in spite of
  // the message would get the chance to leave an item behind.
  for (int i = 0; i < 50; ++i) pump([] { return false; }, 1);
  // Names that begin with a dot are let through; an entry with another name would be a published
  // item.
  for (const auto& e : fs::directory_iterator(items_)) EXPECT_EQ(e.path().filename().string()[0], '.');
}

TEST_P(WorkshopMenuTest, APreviewKeepsItsProportions) {
  WorkshopMenu* form = open_form();
  ASSERT_NE(form, nullptr);
  // The picture is fitted into a 96 pixel square by its longer side: 200x100 is scaled by 0.48 to
  // 96x48, 30x90 becomes 32x96, and the small 48x48 is enlarged to 96x96.
  const struct {
    QSize picture;
    QSize shown;
  } cases[] = {{{200, 100}, {96, 48}}, {{30, 90}, {32, 96}}, {{48, 48}, {96, 96}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture.width());
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(QColor("#3366cc"));
    // Every round writes over the same file name, so Refresh has to read the picture again and not
    // keep the one it loaded before.
    ASSERT_TRUE(picture.save(QString::fromStdString((upload_dir() / "preview.png").string()), "PNG"));
    click(in<QPushButton>(form, "RefreshButton"));
    auto* shown = in<QLabel>(form, "PreviewImage");
    EXPECT_EQ(shown->pixmap().size(), c.shown);
    EXPECT_FALSE(shown->hasScaledContents()) << "the box would stretch the picture to its square";
    if (c.picture.width() == 200) screenshot("workshop-upload-wide-preview");
  }
}

TEST_P(WorkshopMenuTest, AFailedCreationSaysWhatTheStoresCodeMeans) {
  WorkshopMenu* form = open_form();
  ASSERT_NE(form, nullptr);
  std::ofstream(upload_dir() / "my_mod.zip") << "zip bytes";
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString((upload_dir() / "preview.png").string()), "PNG"));
  click(in<QPushButton>(form, "RefreshButton"));
  auto* name = in<QLineEdit>(form, "ModName");
  click(name);
  QTest::keyClicks(name, "Refused");
  click_toggle(in<QCheckBox>(form, "Tool"));
  ASSERT_TRUE(steam_->_forward("_test_fail_next", engine::Array{"createItem"}).truthy());
  click(in<QPushButton>(form, "UploadButton"));
  auto* status = in<QLabel>(form, "UploadStatusLabel");
  ASSERT_TRUE(pump([&] { return status->isVisible(); }));
  EXPECT_EQ(status->text().toStdString(),
            "upload failed: Failed creating workshop item. Error: 2 (the store could not carry it out)");
  screenshot("workshop-upload-failed");
}

TEST_P(WorkshopMenuTest, TheWorkshopButtonsOpenTheGamesWorkshopPage) {
  const std::string page = std::string(store::COMMUNITY_ORIGIN) + "/app/" + std::to_string(store::WORKSHOP_APP_ID) + "/workshop/";
  const auto pages = [this] {
    std::vector<std::string> opened;
    const engine::Variant calls = steam_->_forward("_test_overlay_calls", engine::Array{});
    for (const engine::Variant& call : calls.as_array())
      if (call.is_array() && call.as_array()[0].as_string() == "activateGameOverlayToWebPage")
        opened.push_back(call.as_array()[1].as_string());
    return opened;
  };
  // open_mod_list() may fail inside; this stops the test before `menu_` is used.
  ASSERT_NO_FATAL_FAILURE(open_mod_list());
  click(menu_->button("WorkshopButton"));
  EXPECT_TRUE(menu_->isVisible());  // the menu stays open
  EXPECT_EQ(pages(), std::vector<std::string>{page});
  click(menu_->button("WorkshopUploader"));
  auto* form = main_->findChild<WorkshopMenu*>("WorkshopMenu");
  ASSERT_NE(form, nullptr);
  click(in<QPushButton>(form, "VisitWorkshopButton"));
  // Two entries: one from the mod list's button and one from the form's.
  EXPECT_EQ(pages(), (std::vector<std::string>{page, page}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkshopMenuTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
