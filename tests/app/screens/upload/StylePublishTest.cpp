// A style published to the Workshop from the customization screen in the game's own window at both
// sizes, with a real pointer, against the stand-in store: the item is created, gets the style's
// Workshop copy and its preview picture as content with the tag "Style" and the note "new style", and
// the link shows. A style named ".." publishes its own folder inside "custom", never the user folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/CustomizationScreenDriver.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/upload/StoreWorkshopFixture.h"
#include "app/screens/upload/StyleWorkshop.h"
#include "sim/style/StyleFiles.h"
#include "store/StoreService.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

class StylePublishTest : public CustomizationScreenDriver<StoreWorkshopFixture> {
 protected:
  // Publishes the style named `name` and gives the published item's folder.
  fs::path publish(const QString& name) {
    type_name(name);
    auto* upload = find<QPushButton>("WorkshopButton");
    EXPECT_TRUE(upload->isEnabled());
    click(upload);
    EXPECT_FALSE(upload->isEnabled());  // until the name changes
    auto* link = find<QLabel>("WorkshopUpdatedLabel");
    EXPECT_TRUE(pump([&] { return link->isVisible(); }));
    EXPECT_NE(link->text().indexOf(CustomizationScreen::WORKSHOP_UPLOADED_TEXT), -1);
    std::vector<fs::path> items;
    for (const auto& e : fs::directory_iterator(items_))
      if (e.path().filename().string()[0] != '.') items.push_back(e.path());
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? fs::path() : items.back();
  }
  std::set<std::string> content_of(const fs::path& item) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(item)) names.insert(fs::relative(e.path(), item).string());
    return names;
  }

};

TEST_P(StylePublishTest, AStyleIsPublishedWithItsPreviewAndTheLinkShows) {
  click(main_->menus()->main_menu()->customize_button());
  ASSERT_TRUE(screen()->isVisible());
  EXPECT_FALSE(find<QPushButton>("WorkshopButton")->isEnabled());  // no name yet
  EXPECT_TRUE(find<QPushButton>("WorkshopButton2")->isEnabled());
  click(screen()->simple_color_button(0));
  const fs::path item = publish("Shiny Style");
  ASSERT_FALSE(item.empty());
  const std::int64_t id = std::stoll(item.filename().string());

  std::ifstream meta_in(item / store::WORKSHOP_ITEM_FILE);
  const nlohmann::json meta = nlohmann::json::parse(meta_in, nullptr, false);
  EXPECT_EQ(meta["title"], "Shiny Style");
  EXPECT_EQ(meta["tags"], nlohmann::json::array({"Style"}));
  EXPECT_EQ(meta["change_notes"], nlohmann::json::array({"new style"}));
  EXPECT_EQ(meta["visibility"], 0);
  // The Workshop copy and its preview are the whole content.
  EXPECT_EQ(content_of(item), (std::set<std::string>{".preview", "Shiny Style.style", "item.json", "preview.png"}));
  const sim::StyleResult copy = sim::load_style_file(item / "Shiny Style.style");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->workshop_id, id);
  EXPECT_TRUE(copy->allow_others_save);
  const sim::StyleResult local = sim::load_style_file(global_->data_dir() / "custom" / "Shiny Style.style");
  ASSERT_TRUE(local) << local.error();
  EXPECT_FALSE(local->workshop_id.has_value());
  EXPECT_TRUE(local->allow_others_save);

  // The preview: the square around the still figure, enlarged to 420 pixels, showing the style's colour.
  QImage preview;
  ASSERT_TRUE(preview.load(QString::fromStdString((item / "preview.png").string()), "PNG"));
  EXPECT_EQ(preview.size(), QSize(420, 420));
  if (const char* folder = std::getenv("STILLFRAME_SCREENSHOTS"))
    preview.save(QString("%1/style-preview-%2x%3.png").arg(folder).arg(GetParam().width()).arg(GetParam().height()));
  bool wears_colour = false;
  for (int y = 0; y < preview.height() && !wears_colour; y += 3)
    for (int x = 0; x < preview.width() && !wears_colour; x += 3)
      wears_colour = QColor(preview.pixel(x, y)).name() == screen()->material().color.name();
  EXPECT_TRUE(wears_colour);

  screenshot("style-published");
  // A new name enables the button again and hides the link.
  type_name("Shiny Style 2");
  EXPECT_TRUE(find<QPushButton>("WorkshopButton")->isEnabled());
  EXPECT_FALSE(find<QLabel>("WorkshopUpdatedLabel")->isVisible());
}

TEST_P(StylePublishTest, AFailedCreationOrUpdateIsSaidAndTheUploadCanBeTriedAgain) {
  click(main_->menus()->main_menu()->customize_button());
  const struct {
    const char* op;
    const char* said;
  } cases[] = {{"createItem", "Failed creating workshop item"}, {"submitItemUpdate", "Failed updated workshop item"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(steam_->_forward("_test_fail_next", engine::Array{c.op}).truthy());
    type_name(QString("Refused ") + c.op);
    auto* upload = find<QPushButton>("WorkshopButton");
    click(upload);
    auto* saved = find<QLabel>("SavedLabel");
    EXPECT_TRUE(pump([&] { return saved->text().startsWith(CustomizationScreen::NOT_PUBLISHED_TEXT); }))
        << saved->text().toStdString();
    EXPECT_NE(saved->text().indexOf(c.said), -1) << saved->text().toStdString();
    EXPECT_TRUE(upload->isEnabled());
    EXPECT_FALSE(find<QLabel>("WorkshopUpdatedLabel")->isVisible());
  }
}

TEST_P(StylePublishTest, AStyleNamedDotDotPublishesOnlyItsOwnFolder) {
  // Files of the user folder that must never become an item's content.
  std::ofstream(global_->data_dir() / "secret.txt") << "private";
  click(main_->menus()->main_menu()->customize_button());
  const fs::path item = publish("..");
  ASSERT_FALSE(item.empty());
  const std::string stem = sim::style_file_stem("..");
  EXPECT_EQ(content_of(item), (std::set<std::string>{".preview", stem + ".style", "item.json", "preview.png"}));
  EXPECT_TRUE(fs::is_directory(global_->data_dir() / "custom" / stem));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StylePublishTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

TEST(StyleWorkshopFolder, AlwaysOneFolderDirectlyInsideCustom) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root(dir.path().toStdString());
  const fs::path custom = root / "custom";
  fs::create_directories(custom);
  for (const char* name : {"..", ".", "", "a/../..", "../../etc", "/etc/passwd", "..\\..", "Nice"}) {
    const engine::Expected<fs::path> folder = style_workshop_folder(custom, name);
    ASSERT_TRUE(folder) << name << ": " << folder.error();
    EXPECT_EQ(folder.value().parent_path(), fs::weakly_canonical(custom)) << name;
  }
  // A folder that is a link (to the user folder) is refused, and nothing is written through it.
  fs::create_directory_symlink(root, custom / "Linked");
  const engine::Expected<fs::path> linked = style_workshop_folder(custom, "Linked");
  ASSERT_FALSE(linked);
  sim::StyleRecord record;
  record.style_name = "Linked";
  EXPECT_FALSE(save_style_workshop(custom, record));
  EXPECT_FALSE(fs::exists(root / "Linked.style"));
}

}  // namespace
}  // namespace app::test
