// The main menu's mod notices over a real loader, at both screen sizes, pressed with the pointer: the
// window naming each mod that did not start and why, and the once-per-run alert of merged mods.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

#include "app/PointerInput.h"
#include "app/screens/mods/ModLoaderAlerts.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using mods_test::TestMod;

// Refuses to start the mod named `failing`.
class FailingHost : public mods::ModScriptHost {
 public:
  // Loading succeeds for every mod, so a failure in these tests comes from start_entry or from the
  // loader's own dependency check.
  engine::Expected<void> load_entry(const mods::ModRecord&, const std::string&) override { return {}; }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    // This text comes back unchanged after "crashy: " in the missing mods window.
    if (record.name() == "crashy") return engine::fail("[string \"res://crashy/ModMain.lua\"]:1: boom");
    return {};
  }
};

// Each TEST_P below runs once for each QSize listed at the end of the file, and show() reads the
// size from GetParam().
class ModLoaderAlertsTest : public mods_test::TempDirTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // The base set-up goes first because the folders are made under root_.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "user");
    tree_.set_data_dir(root_);
  }
  // Writes one mod as a zip under mods. Call it before load(), which looks for mods once. The
  // friendly name differs from the mod name ("The needy" against "needy"), so a test can tell
  // which of the two a notice shows.
  void package(const std::string& name, std::vector<std::string> required = {}) {
    engine::Dictionary manifest = mods_test::manifest(name, 0, std::move(required));
    manifest.set("friendly_name", "The " + name);
    mods_test::write_zip(root_ / "mods" / (name + ".zip"), mods_test::mod_entries({TestMod{name, manifest}}));
  }
  // The config holds plain pointers to tree_ and host_, so the loader must not outlive the
  // fixture. Each test keeps it in a local, which is gone before the fixture's members are.
  std::unique_ptr<mods::ModLoader> load() {
    mods::ModLoaderConfig config;
    config.user_dir = root_ / "user";
    config.mods_dir = root_ / "mods";
    config.tree = &tree_;
    config.scripts = &host_;
    auto loader = std::make_unique<mods::ModLoader>(config);
    loader->find_and_start_mods();
    return loader;
  }
  // Makes the parent widget for the notices, so it must run before anything is added to screen_.
  void show() {
    screen_ = std::make_unique<QWidget>();
    test::show_screen(*screen_, GetParam().width(), GetParam().height());
  }
  // Presses and releases at the widget's centre. A failed ASSERT here returns from this helper
  // alone and the calling test runs on.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    const QPointF at = QRectF(widget->rect()).center();
    // Fails when something else covers the widget's centre, which isVisible() would not reveal.
    ASSERT_EQ(widget->window()->childAt(widget->mapTo(widget->window(), at.toPoint())), widget);
    mouse_.press(widget, at);
    mouse_.release(widget, at);
  }
  static std::vector<std::string> lines(const QWidget& window) {
    std::vector<std::string> texts;
    for (const QLabel* line : window.findChildren<QLabel*>("Line")) texts.push_back(line->text().toStdString());
    return texts;
  }

  engine::ResourceTree tree_;
  FailingHost host_;
  // Owns the windows added to it, as their Qt parent.
  std::unique_ptr<QWidget> screen_;
  test::Mouse mouse_;
};

TEST_P(ModLoaderAlertsTest, TheWindowNamesEachModThatDidNotStartAndWhy) {
  package("fine");
  package("needy", {"nobody", "fine"});
  package("crashy");
  // "needy" requires "nobody" and "fine". Since "fine" is packaged, the expected line lists nobody
  // alone.
  auto loader = load();
  show();
  ModLoaderWindow* window = add_missing_mods_window(screen_.get(), *loader);
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->objectName(), "ModMissingContainer");
  EXPECT_EQ(window->title_label()->text(), "Mod Missing Dependecies");
  // A missing dependency is reported under the friendly name, a failed start under the mod's own
  // name followed by the host's error.
  EXPECT_EQ(lines(*window), (std::vector<std::string>{"The needy: Missing Dependency: [nobody]",
                                                      "crashy: [string \"res://crashy/ModMain.lua\"]:1: boom"}));
  // geometry() is in the parent's coordinates, so it can be compared with the screen's own rect.
  EXPECT_TRUE(screen_->rect().contains(window->geometry())) << "the whole window is on the screen";
  click(window->findChild<QPushButton*>("Close"));
  EXPECT_FALSE(window->isVisible());
}

TEST_P(ModLoaderAlertsTest, WithEveryModStartedTheWindowStaysHidden) {
  package("fine");
  auto loader = load();
  show();
  EXPECT_FALSE(add_missing_mods_window(screen_.get(), *loader)->isVisible());
}

TEST_P(ModLoaderAlertsTest, MergedModsAreNamedOncePerRun) {
  // Both packages are valid zips with no requirements, yet neither may end up in active_mods: they
  // are turned off by name.
  for (const char* merged : {"char_loader", "tamselModOptions"}) package(merged);
  auto loader = load();
  EXPECT_TRUE(loader->active_mods.empty());
  show();
  MergedModAlert* alert = add_merged_mod_alert(screen_.get(), *loader);
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->mod_count(), 2);
  EXPECT_EQ(alert->label_top()->text(),
            "The following mods have been disabled, as their functionality is now present in the base game.");
  EXPECT_EQ(alert->label_bottom()->text(), "To disable this popup, please uninstall these mod.");
  std::vector<std::string> names;
  for (const QLabel* label : alert->findChild<QWidget*>("List")->findChildren<QLabel*>())
    names.push_back(label->text().toStdString());
  // The manifests call these mods "The char_loader" and "The tamselModOptions", so the names
  // expected here cannot come from the friendly names.
  EXPECT_EQ(names, (std::vector<std::string>{"- Character Loader", "- Mod Options Menu"}));
  // QPointer turns null when the alert is destroyed, which lets the test check for deletion
  // without touching a dangling pointer.
  QPointer<MergedModAlert> gone(alert);
  click(alert->okay_button());
  // Runs the event loop while waiting, so a deletion deferred to it can happen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
  EXPECT_EQ(add_merged_mod_alert(screen_.get(), *loader), nullptr) << "a reloaded main scene shows it no more";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModLoaderAlertsTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const auto& info) {
                           // Gives suffixes such as 1280x720. GoogleTest accepts letters, digits
                           // and underscores in these names, hence the plain "x".
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace app
