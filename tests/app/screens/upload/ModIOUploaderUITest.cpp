// The repository upload form in the game's own window at both sizes, opened from the browser's upload
// buttons and worked with a real pointer against the in-process stand-in: a mod with its logo and two
// files, a guide and a collection, each then listed by the browser's tab; a failed send that leaves the
// files and says why; and which files the form may ever delete.
#include "app/screens/upload/ModIOUploaderUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/ModIOTabView.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "repository/ModIOAuth.h"

namespace app::test {
namespace {

// A literal's bytes without its closing zero (the literals hold zero-free binary bytes).
template <std::size_t N>
QByteArray bytes_of(const char (&text)[N]) {
  // N counts the closing zero: a three-letter literal is a char[4], so 3 bytes are copied.
  return QByteArray(text, static_cast<qsizetype>(N - 1));
}

// The one mod the service knows at the start. The mods test checks that it stays listed beside the
// new one, and the collection test enters its ID.
QJsonObject upload_fixtures() {
  return catalogue(QJsonArray{QJsonObject{{"id", 1001}, {"name", "Old Stage"}, {"summary", "Already here"}}});
}

// Adds an account and three picked files to the browser fixture. The files lie in root()/picked,
// outside the user folder, so they play the part of the player's own files, which an upload must
// leave untouched.
class ModIOUploaderUITest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    // A fatal failure in the base SetUp() only returns from that function, so it is checked here
    // before modio_ is dereferenced.
    if (HasFatalFailure()) return;
    account_ = std::make_unique<repository::ModIOAuth>(*modio_, root() / "auth",
                                                       repository::ModIOAuth::Options{"dev", "Stillframe", {}});
    menu_user_dir_ = root() / "user";
    logo_ = write("logo.png", bytes_of("\x89PNG\r\n\x1a\n-logo-"));
    // The two zips differ in content, so comparing bytes shows which one the service received.
    zip_ = write("stage.zip", bytes_of("PK\x03\x04-first-file-"));
    zip2_ = write("stage-2.zip", bytes_of("PK\x03\x04-second-file-"));
  }
  void TearDown() override {
    // The browser was given a raw pointer to the account, so the base is taken down while account_
    // is still alive.
    BrowserFixture::TearDown();
    account_.reset();
  }
  QJsonObject standin_fixtures() const override { return upload_fixtures(); }

  // Returns the path as text because the tests type it into the form's fields. The bytes are
  // flushed when the QFile closes at the end of the function.
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = QString::fromStdString((root() / "picked" / name).string());
    fs::create_directories(root() / "picked");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that can't be opened reads as empty, so a deleted file no longer equals the bytes it
    // had before.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void sign_in() { sign_in_by_code(*account_, "maker@example.org"); }

  // The mod list as the main menu hook makes it, then the browser through its button, with the real
  // sign-in.
  void open_browser() { BrowserFixture::open_browser(modio_.get(), account_.get()); }

  // The tab's upload button, as the player presses it: the form of that kind opens.
  ModIOUploaderUI* open_form(int tab, const char* kind) {
    click(browser()->tab_buttons[tab]);
    // The tab's own search must end first, so the button is pressed on a settled tab and not in
    // the middle of a reload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view(tab)->searching; }, 10000));
    click(view(tab)->upload_btn);
    // value() gives null for a kind that has no form. The wait is then skipped and null goes back
    // to the caller, whose ASSERT_NE ends the test.
    ModIOUploaderUI* form = menu_->modio_uploaders.value(kind);
    EXPECT_NE(form, nullptr);
    if (form) {
      EXPECT_TRUE(QTest::qWaitFor([form] { return form->isVisible(); }));
    }
    frames(2);
    return form;
  }

  // A frame first: a form's controls are placed by then.
  void click(QWidget* widget) {
    frames(1);
    // This function hides the base's click(), so open_form() and type() get the extra frame as
    // well.
    BrowserFixture::click(widget);
  }
  template <typename Edit>
  void type(Edit* edit, const QString& text) {
    ASSERT_NO_FATAL_FAILURE(click(edit));
    // The keys add to what the field already holds. A test that wants to replace the text clears
    // the field first.
    QTest::keyClicks(edit, text);
  }
  static bool status_is(ModIOUploaderUI* form, const QString& text) {
    return QTest::qWaitFor([&] { return form->status->text() == text; }, 10000);
  }
  static bool status_starts(ModIOUploaderUI* form, const QString& text) {
    // For messages that end in an ID chosen by the service, which a test can't know beforehand.
    return QTest::qWaitFor([&] { return form->status->text().startsWith(text); }, 10000);
  }
  // The names the tab lists once its reload after the upload has come.
  QStringList listed(int tab) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view(tab)->searching; }, 10000));
    QStringList names;
    // The entries are guarded pointers: a widget deleted by a reload reads as null, both casts
    // then give null and the entry is skipped.
    for (const QPointer<QWidget>& entry : view(tab)->entries()) {
      // A tab's entries can be of either widget type; the cast that doesn't match gives null and
      // adds nothing.
      if (auto* card = qobject_cast<ModIOBrowserRow*>(entry.data())) names << card->name_label()->text();
      if (auto* row = qobject_cast<ModIORows*>(entry.data())) names << row->name_label()->text();
    }
    return names;
  }

  std::unique_ptr<repository::ModIOAuth> account_;
  QString logo_, zip_, zip2_;
};

TEST_P(ModIOUploaderUITest, AModWithItsLogoThenTwoFilesIsListedByTheModsTab) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* form = open_form(ModIOBrowser::TAB_MODS, "mod");
  ASSERT_NE(form, nullptr);
  // Signed out: no fields, and the way in is the bar; signing in shows them at once.
  EXPECT_FALSE(form->fields->isVisible());
  EXPECT_EQ(form->status->text(), "Sign in to Trovix to upload a mod.");
  EXPECT_FALSE(form->create_btn->isEnabled());
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->fields->isVisible(); }));
  EXPECT_EQ(form->status->text(), "Fill in the form and click Create Mod");
  // The form must lie wholly inside the window at each tested size.
  EXPECT_TRUE(QRect(QPoint(0, 0), main_->size()).contains(form->geometry()));
  EXPECT_EQ(form->title->text(), "Upload Mod to Trovix");
  EXPECT_EQ(form->name_edit->placeholderText(), "My Mod");

  // The file button stays off until the mod exists.
  EXPECT_FALSE(form->upload_file_btn->isEnabled());
  // The spaces around the name have to be trimmed: the tab is later searched for exactly "Night
  // Harbour".
  ASSERT_NO_FATAL_FAILURE(type(form->name_edit, "  Night Harbour  "));
  ASSERT_NO_FATAL_FAILURE(click(form->create_btn));
  // The summary is still missing, so this press stops at the form's own check, and the same form
  // can be completed and pressed again.
  EXPECT_EQ(form->status->text(), "Summary is required");
  ASSERT_NO_FATAL_FAILURE(type(form->summary_edit, "A stage by the sea"));
  // "Stage" is given twice; parse_tags() keeps the first of equal tags, which leaves Stage and
  // Night.
  ASSERT_NO_FATAL_FAILURE(type(form->tags_edit, "Stage, Night, Stage"));
  ASSERT_NO_FATAL_FAILURE(type(form->logo_edit, logo_));
  screenshot("upload-mod");
  ASSERT_NO_FATAL_FAILURE(click(form->create_btn));
  // Read before the service's answer has been handled, while the status still tells of the running
  // request.
  EXPECT_EQ(form->status->text(), "Creating mod on Trovix...");
  ASSERT_TRUE(status_starts(form, "Mod created (ID: ")) << form->status->text().toStdString();
  const qint64 mod_id = form->created_mod_id;
  ASSERT_GT(mod_id, 0);
  EXPECT_EQ(form->status->text(), QString("Mod created (ID: %1). Now upload the mod file.").arg(mod_id));
  EXPECT_EQ(standin_.uploaded_logo(QString("mods/%1").arg(mod_id)), read(logo_));
  // The mod exists now; a second press would create it again.
  EXPECT_FALSE(form->create_btn->isEnabled());

  // Made before the first send, so it counts the signals of both uploads.
  QSignalSpy completed(form, &ModIOUploaderUI::upload_complete);
  ASSERT_NO_FATAL_FAILURE(type(form->zip_edit, zip_));
  form->version_edit->clear();  // an empty version goes as "1.0"
  ASSERT_NO_FATAL_FAILURE(click(form->upload_file_btn));
  EXPECT_EQ(form->status->text(), "Uploading file...");
  EXPECT_TRUE(form->progress_row->isVisible());
  ASSERT_TRUE(status_starts(form, "Upload complete! Modfile ID: ")) << form->status->text().toStdString();
  // Takes the text after the last space: "Upload complete! Modfile ID: 42" gives 42.
  const qint64 first = form->status->text().section(' ', -1).toLongLong();
  EXPECT_EQ(standin_.uploaded_file(first), read(zip_));
  EXPECT_EQ(completed.count(), 1);
  EXPECT_FALSE(form->progress_row->isVisible());
  // Stays false when the form has no version part at all, so a missing field fails just as a wrong
  // value does.
  bool saw_version = false;
  for (const auto& part : standin_.last_form())
    if (part.name == "version") saw_version = part.bytes == "1.0";
  EXPECT_TRUE(saw_version);

  // A further file for the same mod.
  form->zip_edit->clear();
  ASSERT_NO_FATAL_FAILURE(type(form->zip_edit, zip2_));
  ASSERT_NO_FATAL_FAILURE(click(form->upload_file_btn));
  ASSERT_TRUE(status_starts(form, "Upload complete! Modfile ID: "));
  // The status of the first upload begins with the same words, so the second signal is awaited
  // before the ID is read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 2; }));
  const qint64 second = form->status->text().section(' ', -1).toLongLong();
  EXPECT_NE(second, first);
  EXPECT_EQ(standin_.uploaded_file(second), read(zip2_));

  // The browser reloaded its tab: the new mod is listed beside the old one.
  ASSERT_NO_FATAL_FAILURE(click(form->close_btn));
  EXPECT_FALSE(form->isVisible());
  // listed() is polled because a search that has ended may still be the one from before the
  // reload.
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed(ModIOBrowser::TAB_MODS).contains("Night Harbour"); }, 10000))
      << listed(ModIOBrowser::TAB_MODS).join(", ").toStdString();
  EXPECT_TRUE(listed(ModIOBrowser::TAB_MODS).contains("Old Stage"));
}

TEST_P(ModIOUploaderUITest, AGuideAndACollectionAreListedByTheirTabs) {
  // Signed in before the browser opens, the other order from the mod test, so the fields are there
  // as soon as the form shows.
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* guide = open_form(ModIOBrowser::TAB_GUIDES, "guide");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->create_btn->text(), "Upload Guide");
  // A guide has no file to send, so its form is made without the zip field; code shared between
  // the kinds must allow for null here.
  EXPECT_EQ(guide->zip_edit, nullptr);
  ASSERT_NO_FATAL_FAILURE(type(guide->name_edit, "Reading the frames"));
  // 9 characters, below the minimum of 20. The description is missing too, so the message below
  // also shows that the summary is checked first.
  ASSERT_NO_FATAL_FAILURE(type(guide->summary_edit, "Too short"));
  ASSERT_NO_FATAL_FAILURE(type(guide->logo_edit, logo_));
  ASSERT_NO_FATAL_FAILURE(click(guide->create_btn));
  EXPECT_EQ(guide->status->text(), "The summary must be between 20 and 250 characters");
  // Typed after the existing text: 9 + 18 = 27 characters, now within 20 to 250.
  ASSERT_NO_FATAL_FAILURE(type(guide->summary_edit, " for every fighter"));
  ASSERT_NO_FATAL_FAILURE(type(guide->description_edit, "Step one: watch."));
  ASSERT_NO_FATAL_FAILURE(type(guide->tags_edit, "Basics"));
  ASSERT_NO_FATAL_FAILURE(click(guide->create_btn));
  ASSERT_TRUE(status_starts(guide, "Guide uploaded (ID: ")) << guide->status->text().toStdString();
  // Off after the upload, so the same guide can't be sent twice; reopening the form at the end of
  // this test turns it on again.
  EXPECT_FALSE(guide->create_btn->isEnabled());
  ASSERT_NO_FATAL_FAILURE(click(guide->close_btn));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed(ModIOBrowser::TAB_GUIDES).contains("Reading the frames"); }, 10000));

  ModIOUploaderUI* collection = open_form(ModIOBrowser::TAB_COLLECTIONS, "collection");
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->tags_edit, nullptr);
  // A collection is hidden unless the player asks otherwise, so the switch has to be worked before
  // the sent value can be checked.
  EXPECT_FALSE(collection->visible_switch->isChecked());
  ASSERT_NO_FATAL_FAILURE(type(collection->name_edit, "Sea stages"));
  ASSERT_NO_FATAL_FAILURE(type(collection->logo_edit, logo_));
  // One bad word refuses the whole list, although 1001 is valid by itself.
  ASSERT_NO_FATAL_FAILURE(type(collection->mod_ids_edit, "1001 x"));
  ASSERT_NO_FATAL_FAILURE(click(collection->create_btn));
  EXPECT_EQ(collection->status->text(), "Mod IDs must be whole numbers");
  collection->mod_ids_edit->clear();
  // The same ID three times, with both separators and a plus sign. parse_mod_ids() keeps repeats,
  // so this is a list of three and still has to upload.
  ASSERT_NO_FATAL_FAILURE(type(collection->mod_ids_edit, "1001 1001,+1001"));
  // On the switch's box, as the player aims.
  mouse_->click_at(collection->visible_switch, QPointF(8, collection->visible_switch->height() / 2.0));
  EXPECT_TRUE(collection->visible_switch->isChecked());
  screenshot("upload-collection");
  ASSERT_NO_FATAL_FAILURE(click(collection->create_btn));
  ASSERT_TRUE(status_starts(collection, "Collection uploaded (ID: ")) << collection->status->text().toStdString();
  // Either spelling of true is accepted, but a missing part leaves the flag false.
  bool sent_visible = false;
  for (const auto& part : standin_.last_form())
    if (part.name == "visible") sent_visible = part.bytes == "1" || part.bytes == "true";
  EXPECT_TRUE(sent_visible);
  ASSERT_NO_FATAL_FAILURE(click(collection->close_btn));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed(ModIOBrowser::TAB_COLLECTIONS).contains("Sea stages"); }, 10000));
  // One form open at a time; the first is reused.
  EXPECT_FALSE(guide->isVisible());
  // The same pointer means that the form was kept, so the empty name and the working button below
  // come from a reset, not from a new object.
  EXPECT_EQ(open_form(ModIOBrowser::TAB_GUIDES, "guide"), guide);
  EXPECT_TRUE(guide->create_btn->isEnabled());
  EXPECT_TRUE(guide->name_edit->text().isEmpty());
}

// Lengths count characters: a face outside the basic plane is two UTF-16 units but one character.
TEST_P(ModIOUploaderUITest, LengthsCountCharactersNotUtf16Units) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* guide = open_form(ModIOBrowser::TAB_GUIDES, "guide");
  ASSERT_NE(guide, nullptr);
  // One code point outside the basic plane, so this string's length() is 2.
  const QString face = QString::fromUcs4(U"\U0001F600");
  // One key event carrying the whole text, as an input method sends it: key clicks go a unit at a time.
  const auto enter = [this](QWidget* edit, const QString& text) {
    ASSERT_NO_FATAL_FAILURE(click(edit));
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
  };
  // 70 characters but 140 UTF-16 units: exactly at the limit when characters are counted, and
  // twice over it when units are.
  ASSERT_NO_FATAL_FAILURE(enter(guide->name_edit, face.repeated(70)));
  ASSERT_NO_FATAL_FAILURE(enter(guide->summary_edit, face.repeated(20)));
  ASSERT_NO_FATAL_FAILURE(type(guide->logo_edit, logo_));
  // A length limit on the field itself, counted in units, would have cut the text before the
  // form's check ever saw it.
  ASSERT_EQ(guide->name_edit->text(), face.repeated(70));
  ASSERT_NO_FATAL_FAILURE(click(guide->create_btn));
  // Getting as far as the missing description shows that the name and the summary were accepted.
  // The name is checked earlier: below, with the description still missing, it is the name that is
  // reported.
  EXPECT_EQ(guide->status->text(), "A description is required");
  // Adds the 71st character, one past the limit.
  ASSERT_NO_FATAL_FAILURE(enter(guide->name_edit, face));
  ASSERT_NO_FATAL_FAILURE(click(guide->create_btn));
  EXPECT_EQ(guide->status->text(), "Guide names can be at most 70 characters");
}

TEST_P(ModIOUploaderUITest, AFailedSendLeavesTheFilesAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* form = open_form(ModIOBrowser::TAB_MODS, "mod");
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(type(form->name_edit, "Broken Pier"));
  ASSERT_NO_FATAL_FAILURE(type(form->summary_edit, "Half sent"));
  ASSERT_NO_FATAL_FAILURE(type(form->logo_edit, logo_));
  ASSERT_NO_FATAL_FAILURE(click(form->create_btn));
  ASSERT_TRUE(status_starts(form, "Mod created (ID: "));
  const QString files = QString("/v1/games/7/mods/%1/files").arg(form->created_mod_id);
  // Only the file address of this mod fails; creating the mod has already succeeded, so the form
  // is caught between its two steps.
  standin_.set_override(files, {500, R"({"error":{"code":500,"message":"Storage is full"}})"});
  const QByteArray zip_before = read(zip_);
  const QByteArray logo_before = read(logo_);
  ASSERT_NO_FATAL_FAILURE(type(form->zip_edit, zip_));
  ASSERT_NO_FATAL_FAILURE(click(form->upload_file_btn));
  ASSERT_TRUE(status_starts(form, "Upload failed: ")) << form->status->text().toStdString();
  // The service's own message has to reach the player, not just the fact that the send failed.
  EXPECT_TRUE(form->status->text().contains("Storage is full")) << form->status->text().toStdString();
  EXPECT_EQ(read(zip_), zip_before);
  EXPECT_EQ(read(logo_), logo_before);
  // The path stays in the field and the file button comes back on, so the player can try again
  // without picking the file anew. Create stays off, because the mod already exists on the
  // service.
  EXPECT_EQ(form->zip_edit->text(), zip_);
  EXPECT_TRUE(form->upload_file_btn->isEnabled());
  EXPECT_FALSE(form->create_btn->isEnabled());
  EXPECT_FALSE(form->progress_row->isVisible());
}

TEST_P(ModIOUploaderUITest, CancellingASendDropsItAndReopensEmpty) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* form = open_form(ModIOBrowser::TAB_MODS, "mod");
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(type(form->name_edit, "Slow Dock"));
  ASSERT_NO_FATAL_FAILURE(type(form->summary_edit, "Never arrives"));
  ASSERT_NO_FATAL_FAILURE(type(form->logo_edit, logo_));
  ASSERT_NO_FATAL_FAILURE(click(form->create_btn));
  ASSERT_TRUE(status_starts(form, "Mod created (ID: "));
  // The service takes the file and never answers.
  standin_.set_override(QString("/v1/games/7/mods/%1/files").arg(form->created_mod_id), {201, "{", {}, 0, true});
  ASSERT_NO_FATAL_FAILURE(type(form->zip_edit, zip_));
  ASSERT_NO_FATAL_FAILURE(click(form->upload_file_btn));
  // Cancel is pressed only once the send is known to be running; otherwise the test could pass
  // without dropping anything.
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->uploading; }));
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->progress_bar->value() > 0; }));  // the sweep runs
  ASSERT_NO_FATAL_FAILURE(click(form->cancel_btn));
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->uploading);
  // Gives a late error from the dropped request time to arrive. If it still reached the form, it
  // would overwrite the status checked next.
  QTest::qWait(300);
  EXPECT_FALSE(form->status->text().startsWith("Upload failed")) << form->status->text().toStdString();
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_MODS]));
  // The form object is reused, so the values below must have been reset, including the defaults
  // for the version and the changelog.
  ASSERT_EQ(open_form(ModIOBrowser::TAB_MODS, "mod"), form);
  EXPECT_TRUE(form->name_edit->text().isEmpty());
  EXPECT_TRUE(form->zip_edit->text().isEmpty());
  EXPECT_EQ(form->version_edit->text(), "1.0");
  EXPECT_EQ(form->changelog_edit->text(), "Initial release");
  // With the ID back at 0 the form has forgotten the mod made above, and the next create starts a
  // new one.
  EXPECT_EQ(form->created_mod_id, 0);
  EXPECT_TRUE(form->create_btn->isEnabled());
  EXPECT_FALSE(form->upload_file_btn->isEnabled());
  EXPECT_EQ(form->status->text(), "Fill in the form and click Create Mod");
  // The typed path names the player's own file, not a copy made by the form, so cancelling must
  // not delete it.
  EXPECT_EQ(read(zip_), bytes_of("PK\x03\x04-first-file-"));
}

// Close (top right, beside the account bar) hides the form and lets a send go on; Cancel (the bottom
// row, beside the create buttons) drops it and clears the form. They stay apart whether the fields are
// shown or not, and each says its role when the pointer rests on it.
TEST_P(ModIOUploaderUITest, CloseAndCancelStandApartAndSayWhatTheyDo) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOUploaderUI* form = open_form(ModIOBrowser::TAB_MODS, "mod");
  ASSERT_NE(form, nullptr);
  // The buttons may sit in different containers, so their positions are mapped to the form before
  // they are compared.
  const auto rect_in_form = [form](const QWidget* w) {
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
  };
  const auto check_layout = [&](const char* state) {
    SCOPED_TRACE(state);
    // Lets the layout settle after the fields have been shown or hidden; older positions would
    // make the checks meaningless.
    frames(2);
    const QRect close = rect_in_form(form->close_btn);
    const QRect cancel = rect_in_form(form->cancel_btn);
    const QRect create = rect_in_form(form->create_btn);
    const QRect status = rect_in_form(form->status);
    const QRect bar = rect_in_form(form->account_bar);
    // Quarters of the form's height, so the check holds at each window size. In a form 600 high,
    // Close must end above 150 and Cancel must start below 450.
    EXPECT_LT(close.bottom(), form->height() / 4) << "Close in the title row";
    EXPECT_GT(close.left(), bar.right()) << "Close right of the account bar";
    EXPECT_GT(cancel.top(), form->height() * 3 / 4) << "Cancel in the bottom row";
    EXPECT_EQ(cancel.center().y(), create.center().y()) << "Cancel beside the create button";
    EXPECT_GT(cancel.left(), create.right());
    EXPECT_LE(cancel.bottom(), status.top()) << "the status line under the buttons";
  };
  ASSERT_FALSE(form->fields->isVisible());
  check_layout("signed out");
  screenshot("upload-signed-out");

  // The pointer rests on each button: the window asks for its tip.
  const auto tip_of = [&](QPushButton* button) -> QString {
    // Removes the tip of the previous button, so the wait below can't be satisfied by the old one.
    QToolTip::hideText();
    const QPointF centre = mouse_->on_screen(button, QPointF(button->width() / 2.0, button->height() / 2.0));
    mouse_->move_to(centre);
    QWidget* viewport = view_->viewport();
    const QPoint at = viewport->mapFromGlobal(centre.toPoint());
    // Sent to the view's viewport, with the position in its coordinates and on the screen, because
    // the form is shown through that view; the view has to find the button under the point.
    QHelpEvent help(QEvent::ToolTip, at, centre.toPoint());
    QApplication::sendEvent(viewport, &help);
    const bool shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000);
    // An empty text stands for no tip within two seconds, which makes the caller's contains()
    // check fail.
    const QString text = shown ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
  };
  const QString close_tip = tip_of(form->close_btn);
  EXPECT_TRUE(close_tip.contains("upload under way goes on")) << close_tip.toStdString();
  const QString cancel_tip = tip_of(form->cancel_btn);
  EXPECT_TRUE(cancel_tip.contains("Stop any upload")) << cancel_tip.toStdString();

  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->fields->isVisible(); }));
  check_layout("signed in");
  // The fields take up room only when signed in, so only now can they run into the bottom row.
  const QRect fields = rect_in_form(form->fields);
  EXPECT_LE(fields.bottom(), rect_in_form(form->cancel_btn).top());
}

// Runs each test of this suite once per window size. The ModIOUploaderUIFiles tests below need no
// window and run once.
INSTANTIATE_TEST_SUITE_P(Sizes, ModIOUploaderUITest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

// Which files the form may delete: only regular files inside its upload folder.
TEST(ModIOUploaderUIFiles, DeletesOnlyFilesInsideTheUploadFolder) {
  QTemporaryDir dir;
  const fs::path root(dir.path().toStdString());
  const fs::path uploads = root / "user" / "modio_uploads";
  fs::create_directories(uploads / "zip");
  fs::create_directories(root / "user" / "mods");
  // The temporary stream closes at the end of the statement, so the file exists before the next
  // line.
  const auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  touch(uploads / "zip" / "a.zip");
  touch(root / "user" / "mods" / "mine.zip");
  // This file and the folder below have names that begin with "modio_uploads"; a plain comparison
  // of leading text would take them for part of the upload folder.
  touch(root / "user" / "modio_uploads_other.zip");
  fs::create_directories(root / "user" / "modio_uploads_x");
  touch(root / "user" / "modio_uploads_x" / "b.zip");
  // Both links sit inside the folder but lead out of it: dirlink/mine.zip is really
  // user/mods/mine.zip.
  fs::create_symlink(root / "user" / "mods" / "mine.zip", uploads / "zip" / "link.zip");
  fs::create_directory_symlink(root / "user" / "mods", uploads / "dirlink");
  struct Case {
    const char* what;
    fs::path file;
    bool removable;
  } cases[] = {
      {"a copy in the folder", uploads / "zip" / "a.zip", true},
      {"the same by a detour", uploads / "zip" / ".." / "zip" / "a.zip", true},
      {"a user's mod outside", root / "user" / "mods" / "mine.zip", false},
      {"out by ..", uploads / ".." / "mods" / "mine.zip", false},
      {"a folder named alike", root / "user" / "modio_uploads_x" / "b.zip", false},
      {"a file named alike", root / "user" / "modio_uploads_other.zip", false},
      {"a link inside to a file outside", uploads / "zip" / "link.zip", false},
      {"through a linked folder", uploads / "dirlink" / "mine.zip", false},
      {"the folder itself", uploads, false},
      {"a folder inside", uploads / "zip", false},
      {"missing", uploads / "zip" / "gone.zip", false},
      {"empty", fs::path(), false},
  };
  // The answer depends on where a path ends up, not on how it is written: zip/../zip/a.zip stays
  // inside, while ../mods/mine.zip starts with the folder's path and still leaves it.
  for (const Case& c : cases)
    EXPECT_EQ(ModIOUploaderUI::may_remove(c.file, uploads), c.removable) << c.what;
}

// A picked file: copied into the upload folder under a safe name; whatever path the picker handed
// back outside that folder is left alone; the copies go when the form closes.
TEST(ModIOUploaderUIFiles, PickedFilesAreCopiedInAndOnlyTheCopiesRemoved) {
  QTemporaryDir dir;
  const fs::path root(dir.path().toStdString());
  const fs::path user = root / "user";
  fs::create_directories(user / "mods");
  // The name holds a space and a question mark to try the safe naming of the copy. The file is in
  // the user folder but not in the upload folder, so it must survive.
  const fs::path mine = user / "mods" / "my stage?.zip";
  std::ofstream(mine) << "PK-mine";
  const fs::path picture = root / "shot.png";
  std::ofstream(picture) << "png";
  // Declared before the form, whose callback refers to it, so it also outlives the form.
  QStringList opened;
  // The callback takes the place of a file picker: it only records the filter asked for, and the
  // test hands over the chosen path itself through _on_file_picked().
  ModIOUploaderUI form("mod", {nullptr, nullptr, user, nullptr, [&opened](const QString& f) { opened << f; }});
  form.open();
  EXPECT_EQ(form.status->text(), "Sign in to Trovix to upload a mod.");
  // Without a target the pick is ignored.
  form._on_file_picked(QString::fromStdString(mine.string()), "application/zip");
  EXPECT_TRUE(form.temp_copies.isEmpty());

  // Pressing a browse button tells the form which field the next pick is for, so each pick below
  // follows such a press.
  form.zip_browse->click();
  EXPECT_EQ(opened, QStringList({"*/*"}));
  form._on_file_picked(QString::fromStdString(mine.string()), "application/zip");
  EXPECT_TRUE(fs::exists(mine));  // the user's own file, not the picker's scratch copy
  ASSERT_EQ(form.temp_copies.size(), 1);
  // Kept aside because closing the form empties temp_copies, and the path is needed afterwards to
  // see that the copy is gone.
  const fs::path copy(form.temp_copies[0].toStdString());
  EXPECT_EQ(copy.parent_path(), user / "modio_uploads" / "zip");
  EXPECT_EQ(form.zip_edit->text(), form.temp_copies[0]);
  // The status names the copy, whose name may differ from that of the picked file.
  EXPECT_EQ(form.status->text(), "Selected " + QString::fromStdString(copy.filename().string()));

  // Not a zip for the zip field: its copy goes at once, the field stays.
  form.zip_browse->click();
  form._on_file_picked(QString::fromStdString(picture.string()), "image/png");
  EXPECT_EQ(form.status->text(), "Only .zip files can be uploaded");
  EXPECT_FALSE(fs::exists(user / "modio_uploads" / "zip" / "shot.png"));
  EXPECT_TRUE(fs::exists(picture));
  // A refused pick must not cost the player the good file chosen before it.
  EXPECT_EQ(form.zip_edit->text(), form.temp_copies[0]);

  form.logo_browse->click();
  form._on_file_picked(QString::fromStdString((root / "missing.png").string()), "image/png");
  // A picked path may no longer exist; that ends in a message and not in a copy.
  EXPECT_EQ(form.status->text(), "Couldn't read the selected file.");
  form.logo_browse->click();
  form._on_file_picked(QString::fromStdString(picture.string()), "image/png");
  EXPECT_TRUE(fs::exists(user / "modio_uploads" / "logo" / "shot.png"));
  // A scratch copy the picker left inside the folder goes once it is copied.
  const fs::path scratch = user / "modio_uploads" / "scratch.png";
  std::ofstream(scratch) << "png";
  form.logo_browse->click();
  form._on_file_picked(QString::fromStdString(scratch.string()), "image/png");
  EXPECT_FALSE(fs::exists(scratch));

  // Closing removes the copies made for both fields; the two originals, checked last, stay.
  form.close_menu();
  EXPECT_TRUE(form.temp_copies.isEmpty());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(user / "modio_uploads" / "logo" / "shot.png"));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(picture));
}

TEST(ModIOUploaderUIFiles, TagsAndModIds) {
  // Tags are split at commas and trimmed; empty ones and repeats are dropped, and case counts. The
  // input splits into a, b, an empty one, a, A and b, which leaves a, b and A.
  EXPECT_EQ(ModIOUploaderUI::parse_tags(" a, b ,,a, A , b"), QStringList({"a", "b", "A"}));
  // Spaces, line breaks and commas all separate IDs, and several in a row count as one. A single
  // sign is allowed, repeats are kept and an empty text is a valid empty list.
  struct Case {
    const char* text;
    bool ok;
    QList<std::int64_t> ids;
  } cases[] = {
      {"1\n2 3,4", true, {1, 2, 3, 4}},
      {" 5,,5 \n", true, {5, 5}},
      {"+7 -8", true, {7, -8}},
      {"", true, {}},
      {"1 2x", false, {}},
      {"1.5", false, {}},
      {"++1", false, {}},
  };
  for (const Case& c : cases) {
    // A new list for each row, so IDs from an earlier row can't mix in.
    QList<std::int64_t> ids;
    EXPECT_EQ(ModIOUploaderUI::parse_mod_ids(c.text, &ids), c.ok) << c.text;
    // After a refusal only the result is checked; what the list then holds is left open, so
    // callers should not use it.
    if (c.ok) {
      EXPECT_EQ(ids, c.ids) << c.text;
    }
  }
}

}  // namespace
}  // namespace app::test
