// The warning window fed by the run's health checker in the real main window: the checker's records
// listed one row each, the rows' Update and Unsubscribe reaching the checker and its answers coming
// back into the rows, OK dismissing for the rest of the run, a reloaded main scene refilled without a
// new scan.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/ScaledWindowFixture.h"
#include "app/screens/mods/warning/ModWarningWindow.h"
#include "app/screens/mods/warning/SubscriptionHealth.h"
#include "repository/health/HealthFakes.h"

namespace app::test {
namespace {

using health_test::FakeRepository;
using health_test::FakeStore;
using health_test::FakeWorkshop;
using health_test::json;
using health_test::mod;
using health_test::page;
using health_test::qjson;
using repository::health::HealthChecker;
namespace fs = std::filesystem;

class SubscriptionListTest : public ScaledWindowFixture {
 protected:
  void before_main_window() override {
    const fs::path root = fs::path(dir_.path().toStdString()) / "health";
    user_ = root / "user";
    fs::create_directories(user_);
    fs::create_directories(root / "mods");
    files_ = std::make_unique<files::FileManager>(user_, root / "mods");
    // A Workshop item the store lists as subscribed but not installed; two repository subscriptions,
    // one never downloaded and one whose newer file waits.
    store_.subscribed = {"30"};
    store_.states = {{"30", 1}};
    pages_[0] = engine::Array{
        engine::Variant(engine::Dictionary{{"id", "30"}, {"name", "Turbo"}, {"workshop_author", "gil"}})};
    repository_.pages[0] = page({mod("12", 3, "Grapple"), mod("13", 4, "Zoom")}, 2);
    const fs::path installed = root / "mods" / "modio_13.zip";
    std::ofstream(installed) << "zip";
    std::ofstream(user_ / "modio_installed.json")
        << json{{"13", {{"file_id", 2}, {"path", installed.string()}, {"user_id", 7}}}}.dump();
    repository_.download_content = "";
    repository_.files = {
        qjson(json{{"data", json::array({{{"id", 3},
                                          {"date_added", 5},
                                          {"filename", "grapple.zip"},
                                          {"download", {{"binary_url", "https://dl.test/g"}}},
                                          {"filehash", {{"md5", "d41d8cd98f00b204e9800998ecf8427e"}}}}})}}),
        200};
    checker_ = std::make_unique<HealthChecker>(
        mods::repository::InstallStore(user_, root / "mods", files_.get()), &repository_, &store_,
        [this](HealthChecker& c) { return std::make_unique<FakeWorkshop>(c, workshop_, pages_, 1, ""); });
    use_health_checker(*global_, *checker_);
  }
  void TearDown() override {
    ScaledWindowFixture::TearDown();
    checker_.reset();
  }

  ModWarningWindow* window() const { return main_->findChild<ModWarningWindow*>("ModWarningWindow"); }
  QWidget* rows() const { return window()->findChild<QWidget*>("SubscriptionRows"); }
  template <typename T = QLabel>
  T* in_row(int row, const char* name) const {
    const QList<QWidget*> all = rows()->findChildren<QWidget*>("SubscriptionRow", Qt::FindDirectChildrenOnly);
    return all.at(row)->findChild<T*>(name);
  }
  QStringList texts(const char* name) const {
    QStringList out;
    for (QLabel* label : rows()->findChildren<QLabel*>(name)) out.push_back(label->text());
    return out;
  }
  // Wheels the list until the control is in its view, as a player scrolls to a row.
  void reveal(QWidget* widget) {
    auto* scroll = window()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    for (int i = 0; i < 40; ++i) {
      frames(1);
      const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
      if (viewport->rect().contains(shown)) return;
      mouse_->move_to(viewport, QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
      mouse_->wheel(shown.top() < 0 ? 1 : -1);
    }
    FAIL() << "the control never came into the list's view";
  }
  void click(QWidget* widget) {
    frames(2);
    if (rows()->isAncestorOf(widget)) {
      ASSERT_NO_FATAL_FAILURE(reveal(widget));
    }
    mouse_->click_at(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
    frames(1);
  }

  fs::path user_;
  std::unique_ptr<files::FileManager> files_;
  FakeRepository repository_;
  FakeStore store_;
  FakeWorkshop::Log workshop_;
  std::map<std::int64_t, engine::Array> pages_;
  std::unique_ptr<HealthChecker> checker_;
};

TEST_P(SubscriptionListTest, ListsTheCheckersIssuesAndSendsTheRequestsBack) {
  ModWarningWindow* w = window();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->findChild<QLabel*>("Title")->text(), "Mod subscriptions");
  EXPECT_EQ(w->keys(), (QStringList{"steam:30", "modio:12", "modio:13"}));
  EXPECT_EQ(texts("RowTitle"), (QStringList{"Turbo", "Grapple", "Zoom"}));
  EXPECT_EQ(texts("RowInfo"), (QStringList{"Steam Workshop  |  gil", "Trovix  |  hana", "Trovix  |  hana"}));
  EXPECT_EQ(texts("RowStatus"), (QStringList{"Not downloaded", "Not downloaded", "An update is available"}));
  // The whole window is on the canvas at this size.
  EXPECT_TRUE(main_->rect().contains(w->geometry()))
      << w->geometry().width() << "x" << w->geometry().height();

  // The repository mod's Update downloads its newest file and queues it.
  click(in_row<QPushButton>(1, "RowUpdate"));
  EXPECT_EQ(repository_.downloads.size(), 1u);
  EXPECT_EQ(in_row(1, "RowStatus")->text(), "Downloaded. Queued for the next launch.");
  EXPECT_FALSE(in_row<QPushButton>(1, "RowUpdate")->isEnabled());
  EXPECT_TRUE(in_row<QPushButton>(1, "RowUnsubscribe")->isEnabled());
  EXPECT_TRUE(fs::exists(user_ / "modio_pending.json"));

  // The Workshop item's Update asks the client; its events drive the row while it is busy.
  click(in_row<QPushButton>(0, "RowUpdate"));
  ASSERT_EQ(workshop_.installs.size(), 1u);
  EXPECT_EQ(in_row(0, "RowStatus")->text(), "Starting download...");
  EXPECT_FALSE(in_row<QPushButton>(0, "RowUpdate")->isEnabled());
  EXPECT_FALSE(in_row<QPushButton>(0, "RowUnsubscribe")->isEnabled());
  checker_->on_install_progress("30", 1536, 1048576);
  EXPECT_EQ(in_row(0, "RowStatus")->text(), "1.5 KB / 1.0 MB");
  checker_->on_install_finished("30", {});
  EXPECT_EQ(in_row(0, "RowStatus")->text(), "Downloaded. Restart the game to load it.");

  // Unsubscribe takes the row away.
  click(in_row<QPushButton>(0, "RowUnsubscribe"));
  EXPECT_EQ(workshop_.uninstalls, (std::vector<std::string>{"30"}));
  EXPECT_EQ(w->keys(), (QStringList{"modio:12", "modio:13"}));

  // OK dismisses what is listed for the rest of the run: a reloaded main scene shows none of it and
  // the checker does not scan again.
  click(w->findChild<QPushButton*>("OkButton"));
  EXPECT_FALSE(w->isVisible());
  main_ = new MainWindow(*global_, hotkeys_.get(), ui_.get());
  view_->change_scene(main_);
  QCoreApplication::processEvents();
  ASSERT_NE(window(), nullptr);
  EXPECT_FALSE(window()->isVisible());
  EXPECT_TRUE(window()->keys().isEmpty());
  EXPECT_EQ(repository_.page_offsets.size(), 1u);
  EXPECT_EQ(workshop_.offsets.size(), 1u);
}

// Update all reaches every issue once; the ones already busy or resolved stay as they are.
TEST_P(SubscriptionListTest, UpdateAllSendsEveryRowAndAReloadRefillsTheList) {
  click(window()->findChild<QPushButton*>("UpdateAll"));
  EXPECT_EQ(workshop_.installs.size(), 1u);
  EXPECT_EQ(repository_.downloads.size(), 2u);
  EXPECT_EQ(texts("RowStatus"),
            (QStringList{"Starting download...", "Downloaded. Queued for the next launch.",
                         "Downloaded. Queued for the next launch."}));
  click(window()->findChild<QPushButton*>("UpdateAll"));
  EXPECT_EQ(workshop_.installs.size(), 1u);
  EXPECT_EQ(repository_.downloads.size(), 2u);

  // A new main scene without OK pressed: the same records, listed again without a scan.
  main_ = new MainWindow(*global_, hotkeys_.get(), ui_.get());
  view_->change_scene(main_);
  QCoreApplication::processEvents();
  ASSERT_TRUE(window()->isVisible());
  EXPECT_EQ(window()->keys(), (QStringList{"steam:30", "modio:12", "modio:13"}));
  EXPECT_EQ(texts("RowStatus").at(0), "Starting download...");
  EXPECT_EQ(repository_.page_offsets.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SubscriptionListTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
