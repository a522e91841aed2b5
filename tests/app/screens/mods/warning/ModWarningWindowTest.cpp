// The mod warning window on the game's scaled window, opened at start-up by the loader's reasons for
// turning mods off, with its OK locked through the countdown; and the subscription issues it lists,
// fed here as the health checker will feed them.

#include "app/screens/mods/warning/ModWarningWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "app/ScaledWindowFixture.h"

namespace app::test {
namespace {

class ModWarningWindowTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    // Short enough for a test, long enough to show two different seconds.
    ModWarningWindow::timer_ms = 1500;
    ScaledWindowFixture::SetUp();
  }
  void TearDown() override {
    ScaledWindowFixture::TearDown();
    ModWarningWindow::timer_ms = ModWarningWindow::DEFAULT_TIMER_MS;
  }
  void before_main_window() override {
    global_->mods_disabled_by_version_transition = by_version_;
    global_->mods_disabled_by_crash = by_crash_;
  }
  void restart(bool by_version, bool by_crash) {
    stop_game();
    by_version_ = by_version;
    by_crash_ = by_crash;
    ASSERT_NO_FATAL_FAILURE(start_game());
  }

  ModWarningWindow* window() const { return main_->findChild<ModWarningWindow*>("ModWarningWindow"); }
  template <typename T = QWidget>
  T* part(const char* name) const {
    return window()->findChild<T*>(name);
  }
  // Once the window's layout has placed the control.
  void click(QWidget* widget) {
    frames(2);
    mouse_->click_at(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
  }
  // Frames until the countdown has run out.
  void run_out() {
    for (int waited = 0; waited < 3000 && !part<QPushButton>("OkButton")->isEnabled(); waited += 16) {
      QTest::qWait(16);
      frames(1);
    }
  }

  static engine::Dictionary issue(const char* title, const char* author, bool busy = false, bool resolved = false) {
    engine::Dictionary record{{"source_label", "Workshop"}, {"author", author}, {"status", "Update available"},
                              {"busy", busy}, {"resolved", resolved}};
    if (title) record.set("title", title);
    return record;
  }

  bool by_version_ = false;
  bool by_crash_ = false;
};

TEST_P(ModWarningWindowTest, EachReasonOpensTheWarningOnceWithOkLockedUntilTheCountdownEnds) {
  struct Case {
    const char* reason;
    bool by_version, by_crash;
    const char* text;  // the warning text shown; none: no window
  };
  const Case cases[] = {
      {"the first start on a version that turns mods off", true, false, "Label"},
      {"a previous start that did not finish", false, true, "Crash"},
      {"both at once: the crash text", true, true, "Crash"},
      {"the player's own switch", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ASSERT_NO_FATAL_FAILURE(restart(c.by_version, c.by_crash));
    ASSERT_NE(window(), nullptr);
    // Shown once a run: the flags are read and cleared.
    EXPECT_FALSE(global_->mods_disabled_by_version_transition);
    EXPECT_FALSE(global_->mods_disabled_by_crash);
    if (!c.text) {
      EXPECT_FALSE(window()->isVisible());
      continue;
    }
    ASSERT_TRUE(window()->isVisible());
    EXPECT_EQ(part<QLabel>("Title")->text(), "WARNING!!!");
    EXPECT_EQ(part("Label")->isVisible(), std::string(c.text) == "Label");
    EXPECT_EQ(part("Crash")->isVisible(), std::string(c.text) == "Crash");
    EXPECT_FALSE(part("SubscriptionSection")->isVisible());
    QPushButton* ok = part<QPushButton>("OkButton");
    QLabel* seconds = part<QLabel>("TimerLabel");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(seconds->isVisible());
    EXPECT_EQ(seconds->text(), "2");
    // A press on the locked button changes nothing.
    click(ok);
    EXPECT_TRUE(window()->isVisible());
    wait_frames_ms(700);
    EXPECT_EQ(seconds->text(), "1");
    EXPECT_FALSE(ok->isEnabled());
    run_out();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(seconds->isVisible());
    QSignalSpy dismissed(window(), &ModWarningWindow::issues_dismissed);
    click(ok);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(window()->warning_showing());
    // With no rows listed, OK dismisses nothing.
    EXPECT_EQ(dismissed.count(), 0);
  }
}

// Issues that arrive during the countdown are listed under the warning; OK stays locked, and once
// pressed dismisses every listed key, so the checker's next list leaves them out and nothing shows.
TEST_P(ModWarningWindowTest, IssuesDuringTheWarningAreListedUnderItAndDismissedWithOk) {
  ASSERT_NO_FATAL_FAILURE(restart(false, true));
  ModWarningWindow* w = window();
  w->set_issues(engine::Dictionary{});
  EXPECT_TRUE(w->isVisible());
  w->set_issues(engine::Dictionary{{"a", issue("Grapple", "hana")}, {"b", issue(nullptr, "")},
                                   {"c", issue("Turbo", "gil", false, true)}});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(part<QLabel>("Title")->text(), "WARNING!!!");
  EXPECT_TRUE(part("WarningContainer")->isVisible());
  EXPECT_TRUE(part("SubscriptionSection")->isVisible());
  EXPECT_FALSE(part<QPushButton>("OkButton")->isEnabled());
  EXPECT_EQ(w->keys(), (QStringList{"a", "b", "c"}));
  const QList<QLabel*> titles = part("SubscriptionRows")->findChildren<QLabel*>("RowTitle");
  const QList<QLabel*> infos = part("SubscriptionRows")->findChildren<QLabel*>("RowInfo");
  ASSERT_EQ(titles.size(), 3);
  EXPECT_EQ(titles[0]->text(), "Grapple");
  EXPECT_EQ(infos[0]->text(), "Workshop  |  hana");
  // No title reads "Mod"; an empty author leaves the source alone.
  EXPECT_EQ(titles[1]->text(), "Mod");
  EXPECT_EQ(infos[1]->text(), "Workshop");

  QSignalSpy updates(w, &ModWarningWindow::update_requested);
  QSignalSpy unsubscribes(w, &ModWarningWindow::unsubscribe_requested);
  QSignalSpy dismissed(w, &ModWarningWindow::issues_dismissed);
  run_out();
  click(part("UpdateAll"));
  ASSERT_EQ(updates.count(), 3);
  EXPECT_EQ(updates[0][0].toString(), "a");
  EXPECT_EQ(updates[2][0].toString(), "c");
  click(part<QPushButton>("OkButton"));
  EXPECT_FALSE(w->isVisible());
  ASSERT_EQ(dismissed.count(), 1);
  EXPECT_EQ(dismissed[0][0].toStringList(), (QStringList{"a", "b", "c"}));
  // The checker's next list no longer holds the dismissed keys: the rows go, the window stays hidden.
  w->set_issues(engine::Dictionary{});
  EXPECT_TRUE(w->keys().isEmpty());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(unsubscribes.count(), 0);
}

// Without a warning the window is a plain list of issues: OK open, its rows kept in place by key while
// their texts change, the buttons locked by the issue's state.
TEST_P(ModWarningWindowTest, WithoutAWarningTheIssuesShowAsAPlainList) {
  ModWarningWindow* w = window();
  ASSERT_FALSE(w->isVisible());
  w->set_issues(engine::Dictionary{{"a", issue("Grapple", "hana")}, {"b", issue("Turbo", "gil")}});
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(part<QLabel>("Title")->text(), "Mod subscriptions");
  EXPECT_TRUE(part<QPushButton>("OkButton")->isEnabled());
  EXPECT_FALSE(part("TimerLabel")->isVisible());
  EXPECT_FALSE(part("Label")->isVisible());
  EXPECT_FALSE(part("Crash")->isVisible());
  QWidget* rows = part("SubscriptionRows");
  QPushButton* b_update = rows->findChildren<QPushButton*>("RowUpdate")[1];

  struct Case {
    const char* what;
    bool busy, resolved;
    bool update, unsubscribe;  // enabled
  };
  const Case cases[] = {
      {"waiting", false, false, true, true},
      {"busy", true, false, false, false},
      {"resolved", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "a" leaves, "b" stays and keeps its row; "c" comes after it.
    w->set_issues(engine::Dictionary{{"b", issue("Turbo 2", "gil", c.busy, c.resolved)},
                                     {"c", issue("Zoom", "zoe")}});
    EXPECT_EQ(w->keys(), (QStringList{"b", "c"}));
    const QList<QPushButton*> updates = rows->findChildren<QPushButton*>("RowUpdate");
    const QList<QPushButton*> unsubscribes = rows->findChildren<QPushButton*>("RowUnsubscribe");
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0], b_update);
    EXPECT_EQ(rows->findChildren<QLabel*>("RowTitle")[0]->text(), "Turbo 2");
    EXPECT_EQ(updates[0]->isEnabled(), c.update);
    EXPECT_EQ(unsubscribes[0]->isEnabled(), c.unsubscribe);
  }
  QSignalSpy unsubscribes(w, &ModWarningWindow::unsubscribe_requested);
  click(rows->findChildren<QPushButton*>("RowUnsubscribe")[0]);
  ASSERT_EQ(unsubscribes.count(), 1);
  EXPECT_EQ(unsubscribes[0][0].toString(), "b");
  w->set_issues(engine::Dictionary{});
  EXPECT_FALSE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ModWarningWindowTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
