// The sign-in window and the account bar in the game's scaled main window, driven with the pointer and
// the keyboard against the in-process stand-in service: the two steps of the e-mail code sign-in, their
// failures, reopening during a step, signing out, the mobile widths and the bar's wording.

#include "app/screens/repository/ModIOAuthWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cstdlib>
#include <string>
#include <vector>

#include <QPixmap>
#include <QScreen>

#include "app/kit/Theme.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthLayer.h"
#include "app/screens/repository/RepositoryFixture.h"

namespace app::test {
namespace {

constexpr const char* EMAIL = "player@example.test";
constexpr const char* REQUEST_PATH = "/v1/oauth/emailrequest";
constexpr const char* EXCHANGE_PATH = "/v1/oauth/emailexchange";

class ModIOAuthWindowTest : public RepositoryWindowFixture {
 protected:
  // An account bar where the browser will carry one: in the main window's current scene, on top.
  ModIOAccountBar* add_bar() {
    EXPECT_EQ(view_->current_scene(), main_);
    // On a real display (a look under a virtual one) the keyboard needs the window active.
    if (QGuiApplication::platformName() != "offscreen") {
      view_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    }
    // The look is judged as the game has it: themed.
    if (std::getenv("STILLFRAME_SHOTS")) {
      EXPECT_TRUE(static_cast<bool>(Theme::apply(*view_)));
    }
    auto* bar = new ModIOAccountBar(main_);
    bar->move(8, 8);
    bar->show();
    bar->raise();
    frames(2);
    return bar;
  }

  ModIOAuthWindow* window() const { return main_->findChild<ModIOAuthWindow*>("ModIOAuthWindow"); }
  template <typename T = QWidget>
  T* part(const char* name) const {
    return window()->findChild<T*>(name);
  }
  QString status() const { return part<QLabel>("Status")->text(); }
  bool step_two() const { return part("EmailStep2")->isVisible() && !part("EmailStep1")->isVisible(); }
  bool step_one() const { return part("EmailStep1")->isVisible() && !part("EmailStep2")->isVisible(); }

  void click(QWidget* widget) {
    frames(2);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    mouse_->click_at(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
  }
  // Clicks into the field and types, as the player does.
  void type(const char* field, const QString& text) {
    auto* edit = part<QLineEdit>(field);
    ASSERT_NO_FATAL_FAILURE(click(edit));
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, text);
  }
  // With STILLFRAME_SHOTS=DIR (a look under a virtual display), the whole screen as it stands.
  void shot(const char* name) {
    const char* dir = std::getenv("STILLFRAME_SHOTS");
    if (!dir) return;
    frames(3);
    view_->screen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name + ".png");
  }
  void press_enter(const char* field) { QTest::keyClick(part<QLineEdit>(field), Qt::Key_Return); }

  // The bar's button opens the window (on the next idle moment).
  void open_from(ModIOAccountBar* bar) {
    ASSERT_NO_FATAL_FAILURE(click(bar->toggle()));
    ASSERT_TRUE(wait_for([&] { return window() && window()->isVisible(); }));
    frames(2);
  }

  // From an open window at the first step to the second, through the stand-in's mail.
  void request_code() {
    ASSERT_NO_FATAL_FAILURE(type("EmailEdit", EMAIL));
    ASSERT_NO_FATAL_FAILURE(click(part("EmailSend")));
    ASSERT_TRUE(wait_for([&] { return step_two(); }));
  }
};

TEST_P(ModIOAuthWindowTest, SignsInByCodeStaysSignedInAfterARestartAndSignsOut) {
  ModIOAccountBar* bar = add_bar();
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
  QSignalSpy signed_in(bar, &ModIOAccountBar::signed_in);
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  ASSERT_EQ(window()->parentWidget()->objectName(), "ModIOAuthLayer");
  EXPECT_EQ(part<QLabel>("Title")->text(), "Sign in to Trovix");
  EXPECT_EQ(window()->size(), QSize(520, 150));
  EXPECT_TRUE(step_one());
  EXPECT_FALSE(part("AccountRow")->isVisible());
  EXPECT_TRUE(part("Terms")->isVisible());
  EXPECT_TRUE(part("Links")->isVisible());

  ASSERT_NO_FATAL_FAILURE(type("EmailEdit", EMAIL));
  shot("signin-step1");
  ASSERT_NO_FATAL_FAILURE(click(part("EmailSend")));
  ASSERT_TRUE(wait_for([&] { return step_two(); }));
  EXPECT_EQ(status(), "Check your inbox for the Trovix security code.");
  EXPECT_TRUE(part("CodeEdit")->hasFocus());
  const QString code = code_for(EMAIL);
  ASSERT_FALSE(code.isEmpty());
  QTest::keyClicks(part<QLineEdit>("CodeEdit"), code);
  shot("signin-step2");
  ASSERT_NO_FATAL_FAILURE(click(part("CodeVerify")));
  ASSERT_TRUE(wait_for([&] { return auth_->is_logged_in(); }));
  frames(2);
  EXPECT_EQ(signed_in.count(), 1);
  EXPECT_EQ(bar->toggle()->text(), "Sign out");
  EXPECT_EQ(part<QLabel>("Title")->text(), "Trovix Account");
  EXPECT_EQ(window()->size(), QSize(520, 88));
  EXPECT_TRUE(part("AccountRow")->isVisible());
  for (const char* hidden : {"EmailPanel", "Terms", "Links", "Status"})
    EXPECT_FALSE(part(hidden)->isVisible()) << hidden;
  // The name arrives with the user lookup that follows the sign-in.
  ASSERT_TRUE(wait_for([&] { return part<QLabel>("AccountLabel")->text() != "Signed in to Trovix"; }));
  EXPECT_EQ(part<QLabel>("AccountLabel")->text(), "Signed in to Trovix as " + auth_->username());
  // The user's name, like every text of the service, is never read as markup.
  for (const char* label : {"Title", "AccountLabel", "Status"})
    EXPECT_EQ(part<QLabel>(label)->textFormat(), Qt::PlainText) << label;
  shot("signin-signed-in");

  // A new run on the same folder reads the token file.
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  bar = add_bar();
  ASSERT_TRUE(auth_->is_logged_in());
  EXPECT_EQ(bar->toggle()->text(), "Sign out");
  QSignalSpy signed_out(bar, &ModIOAccountBar::signed_out);
  ASSERT_NO_FATAL_FAILURE(click(bar->toggle()));
  EXPECT_FALSE(auth_->is_logged_in());
  EXPECT_EQ(signed_out.count(), 1);
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
}

TEST_P(ModIOAuthWindowTest, SigningOutFromTheWindowShowsTheFirstStepEmpty) {
  ModIOAccountBar* bar = add_bar();
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  ASSERT_NO_FATAL_FAILURE(request_code());
  QTest::keyClicks(part<QLineEdit>("CodeEdit"), code_for(EMAIL));
  press_enter("CodeEdit");
  ASSERT_TRUE(wait_for([&] { return auth_->is_logged_in() && part("SignOut")->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(click(part("SignOut")));
  frames(2);
  EXPECT_FALSE(auth_->is_logged_in());
  EXPECT_TRUE(window()->isVisible());
  EXPECT_EQ(part<QLabel>("Title")->text(), "Sign in to Trovix");
  EXPECT_EQ(window()->size(), QSize(520, 150));
  EXPECT_TRUE(step_one());
  EXPECT_TRUE(part<QLineEdit>("EmailEdit")->text().isEmpty());
  EXPECT_TRUE(part<QLineEdit>("CodeEdit")->text().isEmpty());
  EXPECT_EQ(status(), "Signed out of Trovix.");
  EXPECT_EQ(part<QLabel>("AccountLabel")->text(), "");
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
}

// The compact bar (the browser's on the mobile interface) follows the request as it runs.
TEST_P(ModIOAuthWindowTest, EnterInTheEmailFieldSendsTheRequest) {
  ModIOAccountBar* bar = add_bar();
  bar->set_compact(true);
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  ASSERT_NO_FATAL_FAILURE(type("EmailEdit", QString("  ") + EMAIL + " "));
  press_enter("EmailEdit");
  ASSERT_TRUE(auth_->is_busy());
  EXPECT_EQ(status(), QString("Sending a security code to ") + EMAIL + "...");
  EXPECT_EQ(bar->toggle()->text(), "Signing in...");
  ASSERT_TRUE(wait_for([&] { return step_two(); }));
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
  EXPECT_EQ(standin_.requests(REQUEST_PATH), 1);
  // The address went stripped: the code was mailed to it.
  EXPECT_FALSE(code_for(EMAIL).isEmpty());
}

// The service's texts reach the status line as plain text, markup and all.
TEST_P(ModIOAuthWindowTest, AFailedCodeRequestKeepsTheFirstStepWithTheMessage) {
  standin_.set_override(REQUEST_PATH, {422, R"({"error": {"message": "<b>No</b> such address"}})"});
  ASSERT_NO_FATAL_FAILURE(open_from(add_bar()));
  ASSERT_NO_FATAL_FAILURE(type("EmailEdit", EMAIL));
  ASSERT_NO_FATAL_FAILURE(click(part("EmailSend")));
  ASSERT_TRUE(wait_for([&] { return status().startsWith("Trovix: "); }));
  EXPECT_EQ(status(), "Trovix: <b>No</b> such address");
  EXPECT_EQ(part<QLabel>("Status")->textFormat(), Qt::PlainText);
  EXPECT_TRUE(step_one());
  EXPECT_EQ(part<QLineEdit>("EmailEdit")->text(), EMAIL);
  // A field left empty is refused before anything is sent.
  part<QLineEdit>("EmailEdit")->clear();
  ASSERT_NO_FATAL_FAILURE(click(part("EmailSend")));
  EXPECT_EQ(status(), "Enter a valid email address");
  EXPECT_EQ(standin_.requests(REQUEST_PATH), 1);
}

TEST_P(ModIOAuthWindowTest, AFailedCodeExchangeKeepsTheSecondStep) {
  ASSERT_NO_FATAL_FAILURE(open_from(add_bar()));
  ASSERT_NO_FATAL_FAILURE(request_code());
  QTest::keyClicks(part<QLineEdit>("CodeEdit"), "not-the-code");
  press_enter("CodeEdit");
  ASSERT_TRUE(wait_for([&] { return status().startsWith("Trovix: "); }));
  EXPECT_TRUE(step_two());
  EXPECT_FALSE(auth_->is_logged_in());
  EXPECT_EQ(part<QLabel>("Title")->text(), "Sign in to Trovix");
  // Back returns to the first step with the code emptied and the status cleared.
  ASSERT_NO_FATAL_FAILURE(click(part("EmailBack")));
  EXPECT_TRUE(step_one());
  EXPECT_TRUE(part<QLineEdit>("CodeEdit")->text().isEmpty());
  EXPECT_EQ(status(), "");
}

// While an exchange runs the bar's compact wording says so; closing and reopening the window keeps the
// step and the typed code.
TEST_P(ModIOAuthWindowTest, ReopeningDuringAnExchangeKeepsTheStepAndTheCode) {
  ModIOAccountBar* bar = add_bar();
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  ASSERT_NO_FATAL_FAILURE(request_code());
  standin_.set_override(EXCHANGE_PATH, {200, "{", {}, 0, true});
  QTest::keyClicks(part<QLineEdit>("CodeEdit"), "123456");
  ASSERT_NO_FATAL_FAILURE(click(part("CodeVerify")));
  ASSERT_TRUE(auth_->is_busy());
  EXPECT_EQ(status(), "Verifying security code...");
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
  bar->set_compact(true);
  EXPECT_EQ(bar->toggle()->text(), "Signing in...");
  bar->set_compact(false);
  EXPECT_EQ(bar->toggle()->text(), "Sign in");

  ASSERT_NO_FATAL_FAILURE(click(part("Close")));
  EXPECT_FALSE(window()->isVisible());
  ModIOAuthWindow* first = window();
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  EXPECT_EQ(window(), first);
  EXPECT_TRUE(step_two());
  EXPECT_EQ(part<QLineEdit>("CodeEdit")->text(), "123456");
  auth_->logout();  // ends the stalled exchange
}

// Reopening while idle and signed out starts over at the first step.
TEST_P(ModIOAuthWindowTest, ReopeningWhileIdleStartsOver) {
  ModIOAccountBar* bar = add_bar();
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  ASSERT_NO_FATAL_FAILURE(request_code());
  QTest::keyClicks(part<QLineEdit>("CodeEdit"), "12");
  ASSERT_NO_FATAL_FAILURE(click(part("Close")));
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  EXPECT_TRUE(step_one());
  EXPECT_TRUE(part<QLineEdit>("EmailEdit")->text().isEmpty());
  EXPECT_TRUE(part<QLineEdit>("CodeEdit")->text().isEmpty());
}

TEST_P(ModIOAuthWindowTest, TheMobileInterfaceFitsTheWidthToTheViewport) {
  ASSERT_NO_FATAL_FAILURE(open_from(add_bar()));
  QWidget* layer = window()->parentWidget();
  const struct {
    int viewport;
    int mobile_width;
  } cases[] = {{300, 284}, {600, 520}, {10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewport);
    layer->resize(c.viewport, layer->height());
    global_->set_mobile_ui(true);
    frames(1);
    EXPECT_EQ(window()->width(), c.mobile_width);
    EXPECT_EQ(window()->height(), 150);
    global_->set_mobile_ui(false);
    frames(1);
    EXPECT_EQ(window()->width(), 520);
  }
}

TEST_P(ModIOAuthWindowTest, TheTermsAndPrivacyLinksOpenInTheSystemBrowser) {
  std::vector<std::pair<QString, bool>> opened;
  modio_->set_web_opener([&](const QUrl& url, bool system_browser) {
    opened.emplace_back(url.toString(QUrl::FullyEncoded), system_browser);
  });
  ASSERT_NO_FATAL_FAILURE(open_from(add_bar()));
  ASSERT_NO_FATAL_FAILURE(click(part("TermsBtn")));
  ASSERT_NO_FATAL_FAILURE(click(part("PrivacyBtn")));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::make_pair(QString("https://trovix.io/terms?portal=steam"), true));
  EXPECT_EQ(opened[1], std::make_pair(QString("https://trovix.io/privacy?portal=steam"), true));
}

// The layer lies over the whole scene but takes presses only where its window is.
TEST_P(ModIOAuthWindowTest, TheLayerPassesPressesOutsideItsWindowToTheScreensBelow) {
  auto* below = new QPushButton("Below", main_);
  below->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  below->show();
  ModIOAccountBar* bar = add_bar();
  EXPECT_TRUE(main_->findChild<ModIOAuthLayer*>("ModIOAuthLayer")->isHidden());
  ASSERT_NO_FATAL_FAILURE(open_from(bar));
  QSignalSpy pressed(below, &QPushButton::clicked);
  frames(2);
  mouse_->click_at(window(), QPointF(window()->width() / 2.0, 4));  // the window's own surface
  EXPECT_EQ(pressed.count(), 0);
  mouse_->click_at(below, QPointF(20, Global::RESOLUTION_HEIGHT - 10));  // beside the window
  EXPECT_EQ(pressed.count(), 1);
  ASSERT_NO_FATAL_FAILURE(click(part("Close")));
  EXPECT_TRUE(main_->findChild<ModIOAuthLayer*>("ModIOAuthLayer")->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOAuthWindowTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
