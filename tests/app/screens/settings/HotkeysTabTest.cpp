/*
 * Drives the hotkeys settings list with simulated mouse and key events and compares up to three
 * views of a binding: the button's text, the code that Hotkeys reports and the value in
 * playerdata.json. A click on an action's button starts a capture; a key, a second click, another
 * action's button or hiding the tab ends it. The fixture builds Global, then Hotkeys, then the tab
 * over a temporary user folder. Calling start() again replaces those three objects but keeps the
 * folder, so whatever survives has come from disk.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/settings/HotkeysTab.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace app {
namespace {

class HotkeysTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    start();
  }

  // A fresh run of the program on the same user folder.
  void start() {
    // The old objects go in reverse order of building, the tab first. Assigning alone would
    // construct the new Global while the old one was still alive on the same folder.
    tab_.reset();
    hotkeys_.reset();
    global_.reset();
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    global_->start();
    // Whatever start() left in the event queue is delivered before Hotkeys and the tab are built.
    QCoreApplication::processEvents();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    tab_ = std::make_unique<HotkeysTab>(*global_, *hotkeys_);
    tab_->show();
  }

  // Looked up afresh on each call, because a rebuild of the list replaces the buttons and a kept
  // pointer would dangle. at() throws for an action without a row.
  QPushButton* button(const QString& action) const { return tab_->rebind_buttons().at(action); }

  // The ASSERTs return from this helper only; the calling test goes on with its next line.
  void start_capture(const QString& action) {
    QTest::mouseClick(button(action), Qt::LeftButton);
    ASSERT_EQ(tab_->rebinding_action(), action);
    ASSERT_EQ(button(action)->text(), HotkeysTab::CAPTURE_TEXT);
  }

  // Reads the binding from disk, not from memory. A missing file, text that is not a JSON
  // dictionary or a "hotkeys" entry of another type gives an empty Variant.
  engine::Variant stored(const QString& action) const {
    const auto text = engine::read_file(std::filesystem::path(dir_.path().toStdString()) / "playerdata.json");
    if (!text) return {};
    const auto parsed = engine::parse_json(*text);
    if (!parsed || !parsed->is_dictionary()) return {};
    const engine::Variant section = parsed->as_dictionary().get("hotkeys");
    return section.is_dictionary() ? section.as_dictionary().get(action.toStdString()) : engine::Variant();
  }

  // Members are destroyed in reverse order: the tab before the Hotkeys and Global it was built
  // from, and the folder last.
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<HotkeysTab> tab_;
};

TEST_F(HotkeysTabTest, ListsEveryEnabledActionInOrderThenTheResetButton) {
  const QLayout* layout = tab_->hotkeys_list()->layout();
  // Advances only for enabled actions, so a disabled one must leave no gap. After the loop it is
  // the index of the reset button: with 5 enabled actions that is 5, and the layout holds 6 items.
  int row = 0;
  for (const auto& [action, label] : Hotkeys::REBINDABLE) {
    if (!Hotkeys::is_action_enabled(action)) {
      EXPECT_EQ(tab_->rebind_buttons().count(action), 0u) << action.toStdString();
      continue;
    }
    SCOPED_TRACE(action.toStdString());
    QWidget* widget = layout->itemAt(row++)->widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->findChild<QLabel*>()->text(), label);
    EXPECT_EQ(widget->findChild<QPushButton*>(), button(action));
  }
  EXPECT_EQ(layout->itemAt(row)->widget(), tab_->reset_button());
  EXPECT_EQ(tab_->reset_button()->text(), "reset to defaults");
  EXPECT_EQ(layout->count(), row + 1);

  // The folder was empty at start, so these are the defaults: one action with a binding and one
  // without.
  EXPECT_EQ(button(Hotkeys::UNDO)->text(), "Ctrl+Z");
  EXPECT_EQ(button(Hotkeys::TOGGLE_FLIP)->text(), "(unbound)");
  EXPECT_EQ(button(Hotkeys::UNDO)->minimumWidth(), 80);
}

TEST_F(HotkeysTabTest, CapturedKeysBecomeTheBinding) {
  // The expected code is the Qt key with the modifier's bit OR-ed in. A modifier tapped by itself
  // is stored as a plain key, so Shift alone gives Qt::Key_Shift without MOD_SHIFT.
  const struct {
    const char* what;
    std::function<void(QWidget*)> keys;
    int code;
    const char* text;
  } cases[] = {
      {"a plain key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Z); }, Qt::Key_Z, "Z"},
      {"shift held with z", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Z, Qt::ShiftModifier); },
       Qt::Key_Z | Hotkeys::MOD_SHIFT, "Shift+Z"},
      {"shift pressed and released alone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); },
       Qt::Key_Shift, "Shift"},
      {"ctrl released after shift was let go",
       [](QWidget* w) {
         // Shift goes down first and comes up first. The result must be Ctrl alone, neither Shift
         // nor a mix of the two.
         QTest::keyPress(w, Qt::Key_Shift);
         QTest::keyPress(w, Qt::Key_Control, Qt::ShiftModifier);
         QTest::keyRelease(w, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
         QTest::keyRelease(w, Qt::Key_Control, Qt::ControlModifier);
       },
       Qt::Key_Control, "Ctrl"},
      {"enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, Qt::Key_Return, "Enter"},
      // Escape never becomes a binding: it clears the captured action's binding instead.
      {"escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 0, "(unbound)"},
      {"ctrl with escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape, Qt::ControlModifier); }, 0,
       "(unbound)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from F1. Without this the second escape row would begin unbound and pass
    // even if its key did nothing.
    ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_HUD, Qt::Key_F1));
    start_capture(Hotkeys::TOGGLE_HUD);
    c.keys(button(Hotkeys::TOGGLE_HUD));
    EXPECT_TRUE(tab_->rebinding_action().isEmpty());
    // A modifier left pending here would leak into the next row's capture.
    EXPECT_EQ(tab_->pending_modifier(), 0);
    EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), c.code);
    EXPECT_EQ(button(Hotkeys::TOGGLE_HUD)->text().toStdString(), c.text);
    EXPECT_EQ(stored(Hotkeys::TOGGLE_HUD), engine::Variant(c.code));
  }
}

TEST_F(HotkeysTabTest, KeysTypedWhileCapturingDoNotPressTheFocusedButton) {
  QPushButton* hud = button(Hotkeys::TOGGLE_HUD);
  // Space clicks a focused push button by default. A click that got through would show on the spy
  // and could start a new capture right after the key was bound.
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    start_capture(Hotkeys::TOGGLE_HUD);
    hud->setFocus();
    // Made after start_capture(), whose own mouse click would otherwise be counted.
    QSignalSpy clicked(hud, &QPushButton::clicked);
    QTest::keyClick(hud, key);
    EXPECT_EQ(clicked.count(), 0) << key;
    EXPECT_TRUE(tab_->rebinding_action().isEmpty());
    EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), key);
  }
}

TEST_F(HotkeysTabTest, PressingButtonsStartsStopsAndMovesTheCapture) {
  start_capture(Hotkeys::TOGGLE_HUD);
  // A second press of the same button stops without a change.
  QTest::mouseClick(button(Hotkeys::TOGGLE_HUD), Qt::LeftButton);
  EXPECT_TRUE(tab_->rebinding_action().isEmpty());
  EXPECT_EQ(button(Hotkeys::TOGGLE_HUD)->text(), "F1");
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);

  // Another button takes the capture over; only it reads "press a key...".
  start_capture(Hotkeys::TOGGLE_HUD);
  // One click is enough to move the capture: the helper checks that UNDO is now the captured
  // action.
  start_capture(Hotkeys::UNDO);
  EXPECT_EQ(button(Hotkeys::TOGGLE_HUD)->text(), "F1");
  QTest::keyClick(button(Hotkeys::UNDO), Qt::Key_U);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::UNDO), Qt::Key_U);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);

  // Once the capture is over, keys are only keys again.
  QTest::keyClick(button(Hotkeys::UNDO), Qt::Key_X);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::UNDO), Qt::Key_U);
}

TEST_F(HotkeysTabTest, KeysWithoutACodeAndHidingLeaveTheBindingAlone) {
  start_capture(Hotkeys::TOGGLE_HUD);
  // Qt gives key code 0 to events without a known key. 0 is also the code of an unbound action, so
  // accepting it would wipe the F1 binding.
  QKeyEvent nameless(QEvent::KeyPress, 0, Qt::NoModifier);
  QCoreApplication::sendEvent(button(Hotkeys::TOGGLE_HUD), &nameless);
  EXPECT_EQ(tab_->rebinding_action(), Hotkeys::TOGGLE_HUD);

  // Closing the list ends the capture, so a later key in a match does not rebind.
  tab_->hide();
  EXPECT_TRUE(tab_->rebinding_action().isEmpty());
  EXPECT_EQ(button(Hotkeys::TOGGLE_HUD)->text(), "F1");
  QTest::keyClick(button(Hotkeys::TOGGLE_HUD), Qt::Key_Z);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
}

TEST_F(HotkeysTabTest, ARebindSurvivesARestart) {
  start_capture(Hotkeys::TOGGLE_FLIP);
  QTest::keyClick(button(Hotkeys::TOGGLE_FLIP), Qt::Key_K, Qt::ControlModifier);
  start();
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FLIP), Qt::Key_K | Hotkeys::MOD_CTRL);
  EXPECT_EQ(button(Hotkeys::TOGGLE_FLIP)->text(), "Ctrl+K");
}

TEST_F(HotkeysTabTest, ResetHotkeysRestoresTheDefaultsOnConfirmation) {
  // One binding changed and one removed, so the reset has to undo both kinds of edit.
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_FULLSCREEN, Qt::Key_F5));
  hotkeys_->clear_binding(Hotkeys::UNDO);
  QMessageBox* dialog = tab_->confirm_dialog();
  EXPECT_EQ(dialog->windowTitle(), "reset hotkeys");
  EXPECT_EQ(dialog->text(), "reset all hotkeys to defaults?");

  QTest::mouseClick(tab_->reset_button(), Qt::LeftButton);
  // The click has returned with the box still open, so the tab must show it without a blocking
  // exec().
  ASSERT_TRUE(dialog->isVisible());
  dialog->button(QMessageBox::Cancel)->click();
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FULLSCREEN), Qt::Key_F5);

  QTest::mouseClick(tab_->reset_button(), Qt::LeftButton);
  dialog->button(QMessageBox::Ok)->click();
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FULLSCREEN), Qt::Key_F11);
  EXPECT_EQ(button(Hotkeys::TOGGLE_FULLSCREEN)->text(), "F11");
  EXPECT_EQ(button(Hotkeys::UNDO)->text(), "Ctrl+Z");
  EXPECT_EQ(stored(Hotkeys::UNDO), engine::Variant(Qt::Key_Z | Hotkeys::MOD_CTRL));
}

TEST_F(HotkeysTabTest, SwitchingTheLayoutRebuildsTheList) {
  EXPECT_EQ(button(Hotkeys::UNDO)->minimumHeight(), 0);
  global_->set_force_alt_ui(true);
  ASSERT_TRUE(global_->mobile_ui);
  // button() returns the rebuilt widget here; the switch must have replaced the rows by the time
  // the setter returns.
  EXPECT_EQ(button(Hotkeys::UNDO)->minimumSize(), QSize(80, 26));
  EXPECT_EQ(button(Hotkeys::UNDO)->text(), "Ctrl+Z");
  // The old rows are gone, not hidden behind the new ones.
  EXPECT_EQ(tab_->hotkeys_list()->findChildren<QPushButton*>(Hotkeys::UNDO).size(), 1);
  global_->set_force_alt_ui(false);
  EXPECT_EQ(button(Hotkeys::UNDO)->minimumHeight(), 0);
}

}  // namespace
}  // namespace app
