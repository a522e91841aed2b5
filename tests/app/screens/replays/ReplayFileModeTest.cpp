// The replay browser's file mode in the game's own window at both sizes, with a real pointer: tick
// replays, keep the ticks as a named list, export the ticked replays as a pack, queue one for deletion,
// then start again over the same folder: the queued replay is gone, the list is applied again, and the
// pack imports back through the window's own dialog. Nothing on the way overlaps or is cut off. The
// import dialog opens inside the game's screen, painted, in the user's downloads folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayFiles.h"
#include "app/screens/replays/ReplayWindow.h"
#include "files/FileManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class ReplayFileModeTest : public test::ScaledWindowFixture {
 protected:
  fs::path user() const { return fs::path(dir_.path().toStdString()) / "data"; }
  fs::path folder() const { return user() / "replay"; }
  fs::path exports() const { return fs::path(dir_.path().toStdString()) / "downloads"; }
  ReplayWindow* browser() const { return main_->replay_browser(); }
  FileManagerInterface* fm() const { return browser()->replay_fm(); }

  void write_replays(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      test::write_replay(folder() / (key + ".replay"), test::replay_match_data("", ""), std::string("1.0"));
  }

  // The game starts again over the same folders: a new run, a new file manager.
  void restart() {
    stop_game();
    ASSERT_NO_FATAL_FAILURE(start_game());
  }

  void click(const QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    mouse_->click_at(w, QRectF(w->rect()).center());
  }

  void open_browser() {
    click(main_->menus()->main_menu()->replay_button());
    ASSERT_TRUE(browser()->isVisible());
    finish_pass();
  }
  void finish_pass() {
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    while (browser()->pass_running() && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(browser()->pass_running());
    frames(1);
  }

  void open_file_mode() {
    click(browser()->file_manager_button());
    ASSERT_TRUE(browser()->replay_fm_active);
    ASSERT_TRUE(fm()->is_open());
    fm()->export_dir = exports();
    frames(1);
  }

  ReplayButton* row(const std::string& key) const {
    for (ReplayButton* r : browser()->rows_in_order()) {
      if (r->button()->text().toStdString() == key) return r;
    }
    return nullptr;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (ReplayButton* r : browser()->rows_in_order()) out.push_back(r->button()->text().toStdString());
    return out;
  }
  std::vector<std::string> ticked() const {
    std::vector<std::string> out;
    for (ReplayButton* r : browser()->rows_in_order()) {
      if (r->ticked()) out.push_back(r->button()->text().toStdString());
    }
    return out;
  }

  // Every visible control of the browser is whole inside the window, shows its whole text, and
  // covers no other control (a control and what it holds aside; rows are compared among themselves).
  void expect_clean_layout(const char* shot) const {
    // For a look at the screen: STILLFRAME_SHOTS=DIR keeps the window's picture there.
    if (const char* shots = std::getenv("STILLFRAME_SHOTS")) {
      const QString file =
          QString("%1/%2-%3x%4.png").arg(shots, shot).arg(GetParam().width()).arg(GetParam().height());
      EXPECT_TRUE(view_->viewport()->grab().save(file)) << file.toStdString();
    }
    struct Placed {
      const QWidget* widget;
      QRect rect;
      bool in_rows;
    };
    const QWidget* window = browser();
    const QWidget* rows = browser()->replay_container();
    // In the window's own (logical) pixels, the same at both sizes.
    const QRect window_rect = window->rect();
    std::vector<Placed> placed;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window)) continue;
      const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
                           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w);
      if (!control) continue;
      if (const auto* label = qobject_cast<const QLabel*>(w); label && label->text().isEmpty()) continue;
      const QString name = w->objectName();
      const QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
      const bool in_rows = rows->isAncestorOf(w);
      if (!in_rows) {
        EXPECT_TRUE(window_rect.contains(rect)) << name.toStdString() << " leaves the window";
      }
      // The status line ends long texts in an ellipsis of its own; everything else shows it all.
      if (name != "Printer" &&
          !(qobject_cast<const QLabel*>(w) && qobject_cast<const QLabel*>(w)->wordWrap())) {
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString() << " cuts its text";
      }
      EXPECT_GE(w->height(), std::min(w->minimumSizeHint().height(), w->sizeHint().height()))
          << name.toStdString() << " cuts its text";
      placed.push_back({w, rect, in_rows});
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const Placed& a = placed[i];
        const Placed& b = placed[j];
        if (a.in_rows != b.in_rows) continue;
        if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) continue;
        EXPECT_FALSE(a.rect.intersects(b.rect))
            << a.widget->objectName().toStdString() << " covers " << b.widget->objectName().toStdString();
      }
    }
  }
};

TEST_P(ReplayFileModeTest, TicksBecomeAListThatOutlivesARestartAndThePackAndDeletionFollowThem) {
  write_replays({"alpha", "bravo", "charlie"});
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_EQ(keys().size(), 3u);
  ReplayButton* alpha = row("alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_TRUE(alpha->toggle()->isHidden());

  ASSERT_NO_FATAL_FAILURE(open_file_mode());
  EXPECT_TRUE(browser()->fm_row()->isVisible());
  EXPECT_TRUE(fm()->button("Close")->isHidden());
  EXPECT_TRUE(alpha->toggle()->isVisible());
  expect_clean_layout("files-1");

  // Ticking with no list chosen fills the list "default" and selects it.
  click(row("alpha")->toggle());
  click(row("bravo")->toggle());
  EXPECT_EQ(ticked().size(), 2u);
  EXPECT_EQ(fm()->option_button()->currentText(), "default");
  const engine::Dictionary saved = files::FileManager::load_list(fm()->list_dir_path, "default");
  ASSERT_TRUE(saved.get("selected").is_array());
  EXPECT_EQ(saved.get("selected").as_array().size(), 2u);

  // The same ticks under a name of their own.
  click(fm()->list_edit());
  QTest::keyClicks(fm()->list_edit(), "picks");
  click(fm()->button("SaveList"));
  EXPECT_EQ(fm()->option_button()->currentText(), "picks");
  EXPECT_EQ(fm()->cur_list_name, "picks");

  // The ticked replays go out as one pack.
  click(fm()->button("ExportListed"));
  const fs::path pack = exports() / "picks_pack.qvrpack";
  ASSERT_TRUE(fs::exists(pack)) << fm()->printer()->text().toStdString();
  files::FileManager reader(user() / "reader", user() / "reader" / "mods");
  const files::PackReadResult listed = reader.list_pack(pack);
  ASSERT_TRUE(listed.ok) << listed.reason;
  ASSERT_EQ(listed.entries.size(), 2u);
  std::vector<std::string> names;
  for (const files::PackEntryReport& e : listed.entries) {
    EXPECT_EQ(e.category, "replay");
    names.push_back(e.stored_name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alpha.replay", "bravo.replay"}));

  // In the file mode a press only picks the row; with deferred deletion it waits for the next start.
  click(row("charlie")->button());
  EXPECT_FALSE(browser()->isHidden());
  EXPECT_EQ(fm()->cur_item_path, folder() / "charlie.replay");
  fm()->deferred_delete = true;
  click(fm()->button("DeleteFile"));
  EXPECT_EQ(fm()->printer()->text(), FileManagerInterface::QUEUED_FILE_TEXT);
  EXPECT_TRUE(fs::exists(folder() / "charlie.replay"));
  EXPECT_TRUE(fm()->cur_item_path.empty());
  frames(2);
  expect_clean_layout("files-2");

  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_FALSE(fs::exists(folder() / "charlie.replay"));
  ASSERT_NO_FATAL_FAILURE(open_browser());
  EXPECT_EQ(keys().size(), 2u);
  EXPECT_EQ(row("charlie"), nullptr);
  // The list chosen last is applied again at the start.
  std::vector<std::string> restored = ticked();
  std::sort(restored.begin(), restored.end());
  EXPECT_EQ(restored, (std::vector<std::string>{"alpha", "bravo"}));
  ASSERT_NO_FATAL_FAILURE(open_file_mode());
  EXPECT_EQ(fm()->option_button()->currentText(), "picks");

  // Deleting at once drops exactly the row; importing the pack through the dialog brings it back.
  click(row("bravo")->button());
  click(fm()->button("DeleteFile"));
  frames(2);
  EXPECT_FALSE(fs::exists(folder() / "bravo.replay"));
  EXPECT_EQ(keys(), std::vector<std::string>{"alpha"});

  click(fm()->button("ImportFiles"));
  QFileDialog* dialog = fm()->open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_GE(dialog->minimumWidth(), 500);
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"Game Files (*.replay)", "Game Files (*.qvrpack)"}));
  // The player's choice, as the dialog hands it over.
  Q_EMIT dialog->fileSelected(QString::fromStdString(pack.string()));
  dialog->close();
  ASSERT_NO_FATAL_FAILURE(finish_pass());
  EXPECT_TRUE(browser()->isVisible());
  EXPECT_TRUE(fs::exists(folder() / "bravo.replay"));
  EXPECT_NE(row("bravo"), nullptr);
  EXPECT_TRUE(fm()->printer()->text().startsWith("Package imported 2 file(s)"))
      << fm()->printer()->text().toStdString();
  expect_clean_layout("files-3");
}

TEST_P(ReplayFileModeTest, TickAllAndClearAllReachEveryRowAndLeavingTheModeHidesTheBoxes) {
  write_replays({"one", "two", "three"});
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_NO_FATAL_FAILURE(open_file_mode());
  // A search hides a row; tick all still ticks it.
  browser()->search_edit()->setText("one");
  frames(1);
  click(browser()->all_on_button());
  browser()->search_edit()->clear();
  frames(1);
  EXPECT_EQ(ticked().size(), 3u);
  click(browser()->all_off_button());
  EXPECT_TRUE(ticked().empty());

  click(browser()->file_manager_button());
  EXPECT_FALSE(browser()->replay_fm_active);
  EXPECT_FALSE(fm()->is_open());
  EXPECT_TRUE(browser()->fm_row()->isHidden());
  EXPECT_TRUE(row("one")->toggle()->isHidden());
  // Out of the file mode a press opens the replay again.
  EXPECT_TRUE(fm()->cur_item_path.empty());
}

TEST_P(ReplayFileModeTest, TheImportDialogOpensInsideTheScreenInTheDownloadsFolder) {
  // A home of the test's own with its downloads folder; the process's is put back after.
  const QByteArray home = qgetenv("HOME");
  const fs::path own_home = fs::path(dir_.path().toStdString()) / "home";
  fs::create_directories(own_home / "Downloads");
  qputenv("HOME", QByteArray::fromStdString(own_home.string()));
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_NO_FATAL_FAILURE(open_file_mode());
  click(fm()->button("ImportFiles"));
  QFileDialog* dialog = fm()->open_dialog();
  qputenv("HOME", home);
  ASSERT_NE(dialog, nullptr);
  frames(2);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isWindow());
  EXPECT_EQ(dialog->window(), main_->window());
  EXPECT_TRUE(QRect(QPoint(0, 0), main_->window()->size()).contains(dialog->geometry()))
      << dialog->geometry().x() << "," << dialog->geometry().y();
  EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), own_home / "Downloads");
  const auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text().isEmpty()) << name->text().toStdString();
  // Painted as the player sees it: the dialog's own background at its top left, not black.
  const QImage shot = view_->grab().toImage();
  const QPointF corner = view_->mapFromGlobal(dialog->mapToGlobal(QPointF(4, 4)));
  EXPECT_NE(shot.pixelColor(corner.toPoint()), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(corner.toPoint()), dialog->palette().color(QPalette::Window));
  dialog->close();
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ReplayFileModeTest, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

}  // namespace
}  // namespace app
