// The file window on its own, bound to a small owner that answers its requests from a map of on/off
// names: lists saved, applied and forgotten, list members confined to the folder before anything is
// deleted or packed, deferred deletion that says what it queued, and imports announced to the window
// of the category they went into.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/files/FileManagerInterface.h"
#include "engine/Json.h"
#include "files/FileManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Answers as the replay browser does: its state is the ticked paths under "selected".
struct Owner {
  engine::Array selected;
  engine::Array applied;
  // Counts each apply request, including one that carries no selection. An empty `applied` alone
  // could mean "never asked" or "asked with nothing", so cases about nothing being applied check
  // this counter.
  int applies = 0;
  engine::Array listed;  // what it hands back as a list's members

  // The lambdas capture this owner by pointer, so it has to outlive the window; the window is the
  // context object, so the connections end with it. Answers are written into the signal's
  // reference argument, which works because the slots run directly, before the emit returns.
  void bind(FileManagerInterface& window) {
    QObject::connect(&window, &FileManagerInterface::get_data_requested, &window,
                     [this](bool, engine::Dictionary& result) {
                       result.set("data", engine::Dictionary{{"selected", selected.duplicate(true)}});
                     });
    QObject::connect(&window, &FileManagerInterface::apply_data_requested, &window,
                     [this](const engine::Dictionary& data) {
                       ++applies;
                       // A missing or non-array "selected" empties `applied`, so a selection from
                       // an earlier apply can't be mistaken for this one.
                       applied = data.get("selected").is_array() ? data.get("selected").as_array()
                                                                 : engine::Array();
                     });
    QObject::connect(
        &window, &FileManagerInterface::get_listed_requested, &window,
        [this](const engine::Dictionary&, engine::Dictionary& result) { result.set("paths", listed); });
  }
};

// Member order matters here. The window refers to the manager and to the owner, so it is declared
// last and destroyed first, and the temporary folder, declared first, is removed after everything
// else. A case that replaces the manager has to reset its windows beforehand.
class FileManagerInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the case. Without a temporary folder root() would be an empty
    // path, and the cases would write and delete under the working directory.
    ASSERT_TRUE(dir_.isValid());
    manager_ = std::make_unique<files::FileManager>(user(), user() / "mods");
    window_ = make_window("replay", {".replay", ".qvrpack"}, owner_);
  }

  // Gives back a window that is already set up and opened on the shared manager. A second call for
  // the same category acts as the next set-up, since it finds the lists and state left on disk by
  // the first. The caller declares `owner` before the window so that it is destroyed after it.
  std::unique_ptr<FileManagerInterface> make_window(const std::string& category,
                                                    std::vector<std::string> exts, Owner& owner,
                                                    bool deferred = false) {
    auto window = std::make_unique<FileManagerInterface>(*manager_, false);
    // Binding comes before setup(): a saved state is applied to the owner before this function
    // returns, and an unconnected window would lose that request.
    owner.bind(*window);
    window->export_dir = root() / "downloads";
    window->setup(category, std::move(exts), false, deferred);
    window->_on_open_pressed();
    return window;
  }

  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  fs::path user() const { return root() / "user"; }
  fs::path folder() const { return user() / "replay"; }
  // Creates the parent folders, replaces what the file held and returns the path. The stream is a
  // temporary, closed at the end of its statement, so the bytes are written out before a caller
  // uses the file.
  fs::path write(const fs::path& path, const std::string& bytes = "replay bytes") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  QString printed() const { return window_->printer()->text(); }

  QTemporaryDir dir_;
  std::unique_ptr<files::FileManager> manager_;
  Owner owner_;
  std::unique_ptr<FileManagerInterface> window_;
};

TEST_F(FileManagerInterfaceTest, TheCurrentStateNameIsNeverSavedAndEnterEmptiesTheEntry) {
  window_->list_edit()->setText("_current_state");
  QTest::keyClick(window_->list_edit(), Qt::Key_Return);
  EXPECT_TRUE(window_->list_edit()->text().isEmpty());
  // Enter emptied the entry, so the name is typed again for the second way of saving. The button
  // refuses it too, but leaves the text standing.
  window_->list_edit()->setText("_current_state");
  window_->button("SaveList")->click();
  EXPECT_EQ(window_->list_edit()->text(), "_current_state");
  EXPECT_TRUE(files::FileManager::load_all_lists(window_->list_dir_path).empty());
  EXPECT_EQ(window_->option_button()->count(), 0);
}

TEST_F(FileManagerInterfaceTest, ATickWithNoListChosenFillsDefaultAndTheStateComesBackAtTheNextSetUp) {
  owner_.selected.push_back((folder() / "a.replay").string());
  window_->persist_selected_list();
  EXPECT_EQ(window_->option_button()->currentText(), "default");
  EXPECT_EQ(window_->cur_list_name, "default");
  EXPECT_EQ(owner_.applied.size(), 1u);

  // This owner has ticked nothing itself, so the one path it receives can only come from the state
  // on disk.
  Owner later;
  auto again = make_window("replay", {".replay", ".qvrpack"}, later);
  EXPECT_EQ(again->cur_list_name, "default");
  ASSERT_EQ(later.applied.size(), 1u);
  EXPECT_EQ(later.applied[0].as_string(), (folder() / "a.replay").string());
}

TEST_F(FileManagerInterfaceTest, AStateNamingAListDeletedOutsideTheGameIsForgottenAndNothingApplied) {
  owner_.selected.push_back("x");
  ASSERT_EQ(window_->save_current_list("mine"), "mine");
  // Removed straight from the disk, so neither the window nor the manager is told and the saved
  // state goes on naming "mine".
  fs::remove(window_->list_dir_path / "mine.qvrlist");
  Owner later;
  auto again = make_window("replay", {".replay", ".qvrpack"}, later);
  EXPECT_TRUE(again->cur_list_name.empty());
  EXPECT_EQ(later.applies, 0);
  EXPECT_FALSE(fs::exists(again->list_dir_path / "_current_state.qvrlist"));
}

TEST_F(FileManagerInterfaceTest, AListFailingToSaveSelectsAndAppliesNothing) {
  // The list folder is a file: nothing can be written there.
  fs::remove_all(user() / "lists" / "replay");
  // Opening a file beneath a plain file fails whatever the user's permissions are, so the save
  // fails for an administrator too.
  write(user() / "lists" / "replay");
  owner_.selected.push_back("x");
  // Only the difference counts, so applies made while the window was set up don't matter.
  const int before = owner_.applies;
  EXPECT_EQ(window_->save_current_list("mine"), "");
  EXPECT_EQ(owner_.applies, before);
  EXPECT_TRUE(window_->cur_list_name.empty());
  EXPECT_TRUE(printed().startsWith("Failed to save list")) << printed().toStdString();
}

// A crafted list names files outside the folder: none of them is deleted or packed.
TEST_F(FileManagerInterfaceTest, ListMembersOutsideTheFolderAreNeitherDeletedNorPacked) {
  const fs::path inside = write(folder() / "mine.replay");
  const fs::path outside = write(user() / "playerdata.json", "{}");
  // This folder's path begins with the same characters as the category folder's:
  // "user/replay_other" starts with "user/replay". A check by plain text prefix would accept it; a
  // check by path components does not.
  const fs::path beside = write(user() / "replay_other" / "x.replay");
  fs::create_directories(folder() / "sub");
  // The link's own path lies inside the folder while its target lies outside, so comparing the
  // path as written is not enough.
  fs::create_symlink(outside, folder() / "link.replay");
  const std::vector<std::string> hostile = {
      outside.string(),
      (folder() / ".." / "playerdata.json").string(),
      beside.string(),
      folder().string(),
      (folder() / "sub").string(),
      (folder() / "link.replay").string(),
      "../playerdata.json",
  };
  for (const std::string& path : hostile) {
    SCOPED_TRACE(path);
    owner_.listed = engine::Array();
    owner_.listed.push_back(path);
    owner_.selected = owner_.listed;
    ASSERT_EQ(window_->save_current_list("crafted"), "crafted");
    // Export is pressed before delete because its message is read from the same printer that the
    // deletion may write to.
    window_->button("ExportListed")->click();
    EXPECT_FALSE(fs::exists(root() / "downloads" / "crafted_pack.qvrpack"));
    EXPECT_TRUE(printed().startsWith(FileManagerInterface::OUTSIDE_FOLDER_TEXT)) << printed().toStdString();
    window_->button("DeleteListed")->click();
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_TRUE(fs::is_directory(folder() / "sub"));
    // Looks at the link itself; exists() would follow it and report on the target.
    EXPECT_TRUE(fs::is_symlink(folder() / "link.replay"));
  }
  // With one good member beside a bad one, only the good one goes, and the refusal is said.
  owner_.listed = engine::Array();
  // The list needn't be saved again: "crafted" is still chosen, and its members are asked of the
  // owner at each click.
  owner_.listed.push_back(inside.string());
  owner_.listed.push_back(outside.string());
  window_->button("ExportListed")->click();
  const fs::path pack = root() / "downloads" / "crafted_pack.qvrpack";
  ASSERT_TRUE(fs::exists(pack)) << printed().toStdString();
  EXPECT_EQ(manager_->list_pack(pack).entries.size(), 1u);
  EXPECT_NE(printed().indexOf("refused"), -1) << printed().toStdString();
  QSignalSpy deleted(window_.get(), &FileManagerInterface::file_deleted);
  window_->button("DeleteListed")->click();
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(outside));
  ASSERT_EQ(deleted.count(), 1);
  EXPECT_EQ(deleted.at(0).at(0).toString().toStdString(), inside.string());
}

TEST_F(FileManagerInterfaceTest, DeferredDeletionSaysQueuedOnlyWhenSomethingWasQueued) {
  Owner mods_owner;
  auto mods = make_window("mods", {".zip", ".qvrpack"}, mods_owner, true);
  const fs::path zip = write(mods->dir_path / "a.zip");
  const fs::path other = write(mods->dir_path / "notes.txt");
  mods->cur_item_path = zip;
  mods->button("DeleteFile")->click();
  EXPECT_EQ(mods->printer()->text(), FileManagerInterface::QUEUED_FILE_TEXT);
  EXPECT_TRUE(fs::exists(zip));
  EXPECT_TRUE(mods->cur_item_path.empty());
  // The same file again queues nothing new.
  mods->cur_item_path = zip;
  mods->button("DeleteFile")->click();
  EXPECT_EQ(mods->printer()->text(), FileManagerInterface::NOTHING_QUEUED_TEXT);
  // The whole folder: every file, not only the packages.
  mods->button("DeleteFolder")->click();
  EXPECT_EQ(mods->printer()->text(), FileManagerInterface::QUEUED_FILES_TEXT);
  EXPECT_TRUE(fs::exists(other));

  // Both windows hold a reference to the manager, so they go before it is replaced. The new
  // manager on the same user folder stands for the next start, by which the queued files must be
  // gone while the mods folder itself stays.
  mods.reset();
  window_.reset();
  manager_ = std::make_unique<files::FileManager>(user(), user() / "mods");
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_FALSE(fs::exists(other));
  EXPECT_TRUE(fs::is_directory(user() / "mods"));
}

TEST_F(FileManagerInterfaceTest, ExportsWithNothingToExportSayWhyAndWriteNothing) {
  window_->button("ExportListed")->click();
  EXPECT_EQ(printed(), FileManagerInterface::NO_LIST_TEXT);
  window_->button("ExportList")->click();
  EXPECT_EQ(printed(), FileManagerInterface::NO_LIST_TEXT);
  window_->button("ExportFolder")->click();
  EXPECT_EQ(printed().toStdString(), FileManagerInterface::NO_FOLDER_FILES_TEXT + folder().string());
  // Now a list is chosen, but the owner still hands back no members, so the refusal changes from
  // "no list" to "no listed files".
  ASSERT_EQ(window_->save_current_list("empty"), "empty");
  window_->button("ExportListed")->click();
  EXPECT_EQ(printed(), FileManagerInterface::NO_LISTED_FILES_TEXT);
  EXPECT_FALSE(fs::exists(root() / "downloads" / "empty_pack.qvrpack"));
}

TEST_F(FileManagerInterfaceTest, AListFileExportIsACopyTheOwnerNeverHears) {
  ASSERT_EQ(window_->save_current_list("mine"), "mine");
  QSignalSpy updated(window_.get(), &FileManagerInterface::folder_updated);
  window_->button("ExportList")->click();
  EXPECT_TRUE(fs::exists(root() / "downloads" / "mine.qvrlist")) << printed().toStdString();
  EXPECT_EQ(updated.count(), 0);
  // The window still has "mine" chosen, so the export has to notice the missing file itself and
  // name the list in its message.
  fs::remove(window_->list_dir_path / "mine.qvrlist");
  window_->button("ExportList")->click();
  EXPECT_EQ(printed(), QString(FileManagerInterface::LIST_GONE_TEXT) + "mine");
}

TEST_F(FileManagerInterfaceTest, AListNamedAfterThePackMagicIsExportedAsAList) {
  ASSERT_EQ(window_->save_current_list("QVRPACK"), "QVRPACK");
  window_->button("ExportList")->click();
  EXPECT_TRUE(fs::exists(root() / "downloads" / "QVRPACK.qvrlist")) << printed().toStdString();
  // Loading the copy back shows that it still reads as a list under its own name, not just that a
  // file was written.
  EXPECT_EQ(files::FileManager::load_list(root() / "downloads", "QVRPACK").get("list_name"),
            engine::Variant("QVRPACK"));
}

TEST_F(FileManagerInterfaceTest, APackImportedFromTheStyleWindowReachesTheReplayWindow) {
  Owner styles_owner;
  auto styles = make_window("custom", {".style", ".qvrpack"}, styles_owner);
  const fs::path source = write(root() / "src" / "fight.replay");
  // The entry is marked for the "replay" category, and the pack lies outside both windows'
  // folders, so only the import can bring the file in.
  ASSERT_TRUE(manager_->export_pack({{source, "replay"}}, root() / "packs", "mixed"));
  QSignalSpy replay_updates(window_.get(), &FileManagerInterface::folder_updated);
  QSignalSpy style_updates(styles.get(), &FileManagerInterface::folder_updated);
  styles->import_file(root() / "packs" / "mixed.qvrpack");
  ASSERT_EQ(replay_updates.count(), 1) << styles->printer()->text().toStdString();
  EXPECT_EQ(replay_updates.at(0).at(0).toString().toStdString(), (folder() / "fight.replay").string());
  EXPECT_EQ(style_updates.count(), 0);
  // Every window shows the service's texts.
  EXPECT_EQ(styles->printer()->text(), printed());
}

TEST_F(FileManagerInterfaceTest, TheCategoryStaysRegisteredWhileAnyOfItsWindowsLives) {
  // A reload makes the next scene's window before the last one goes.
  Owner next_owner;
  auto next = make_window("replay", {".replay", ".qvrpack"}, next_owner);
  // If each window simply unregistered its category on the way out, this would drop the folder
  // that `next` still uses. Only the last window's end may empty it.
  window_.reset();
  EXPECT_EQ(manager_->get_category_dir("replay"), folder());
  next.reset();
  EXPECT_TRUE(manager_->get_category_dir("replay").empty());
}

}  // namespace
}  // namespace app
