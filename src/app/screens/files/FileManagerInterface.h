#pragma once
// The file window a list menu embeds to manage its category's files: imports files and packs, exports
// the picked file, a list's members, the whole folder or a list file, deletes the picked file, a list's
// members or the whole folder, and keeps named lists of the menu's on/off state. All file work goes
// through files::FileManager; the owner is reached only through the request signals below, which it
// answers inside the emission (connect them directly, before setup).
//
// Binding a menu is: connect the signals, call setup with the category, its extensions and whether
// deletions wait for the next start. Paths an owner hands back (a list's members, the picked file) are
// confined to the category's folder before anything is deleted or packed: a list file is the player's
// to edit, and a crafted one must not reach other files.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "engine/Signal.h"
#include "engine/Variant.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace files {
class FileManager;
}

namespace app {

class FileManagerInterface : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* CURRENT_STATE = "_current_state";
  static constexpr const char* NO_LIST_TEXT = "No list selected.";
  static constexpr const char* NO_LISTED_FILES_TEXT = "This list has no files to export.";
  static constexpr const char* NO_FOLDER_FILES_TEXT = "No files found to export in: ";
  static constexpr const char* LIST_GONE_TEXT = "This list no longer exists: ";
  static constexpr const char* QUEUED_FILE_TEXT =
      "Queued: this file is deleted the next time the game starts.";
  static constexpr const char* QUEUED_FILES_TEXT =
      "Queued: these files are deleted the next time the game starts.";
  static constexpr const char* NOTHING_QUEUED_TEXT = "Nothing was queued for deletion.";
  static constexpr const char* DELETE_FAILED_TEXT = "Failed to delete: ";
  static constexpr const char* OUTSIDE_FOLDER_TEXT = "Refused, not in this folder: ";

  FileManagerInterface(files::FileManager& manager, bool mobile, QWidget* parent = nullptr);
  ~FileManagerInterface() override;

  // Binds the window to a category: its folder (in the per-user data folder, or beside the game),
  // its list folder, the extensions it imports and exports, and whether deletions wait for the next
  // start. Registers the category and reapplies the remembered state.
  void setup(const std::string& _dir_name, std::vector<std::string> _ext_names, bool _use_game_folder = false,
             bool _use_deferred_delete = false);

  void _on_open_pressed();
  void _on_close_pressed();
  void _refresh_lists_menu();
  void persist_selected_list();
  // The name the list was saved under; empty when nothing was saved.
  std::string save_current_list(const std::string& name_text, bool use_default = false);
  void select_list_by_name(const std::string& list_name);
  void _restore_current_state();
  void _apply_list(const engine::Dictionary& list);

  // ---- Buttons (public for the wiring and tests) ----
  void _on_import_pressed();
  // Imports one file or pack into the category (the import dialog's choice).
  void import_file(const std::filesystem::path& path);
  void _on_export_file_pressed();
  void _on_export_file_custom_pressed();
  void export_file(const std::filesystem::path& path);
  void _on_export_listed_pressed();
  void _on_export_folder_pressed();
  void _on_export_list_pressed();
  void _on_delete_file_pressed();
  void _on_delete_listed_pressed();
  void _on_delete_folder_pressed();
  void _on_delete_list_pressed();
  void _on_save_list_pressed();
  void _on_list_edit_entered();
  void _on_list_chosen(int index);

  // ---- Fields ----
  std::string dir_name = "mods";
  std::vector<std::string> ext_names = {".zip", ".qvrpack"};
  std::filesystem::path dir_path;
  std::filesystem::path list_dir_path;
  engine::Array loaded_lists;
  std::filesystem::path cur_item_path;
  std::string cur_list_name;
  bool deferred_delete = false;
  // The per-user data folder the category's folders are made in; the manager's by default.
  std::filesystem::path user_dir;
  // The folder beside the game a category uses; empty for the executable's own. The mod list gives
  // the loader's, which --mods may move.
  std::filesystem::path game_dir;
  // Where packs go: the system downloads folder, else the folder "exports" of the per-user data
  // folder. Set to send them elsewhere (tests).
  std::filesystem::path export_dir;
  // Where the import dialog starts: the user's downloads folder, else the home folder.
  static std::filesystem::path import_start_dir();
  std::filesystem::path export_destination() const;

  // ---- Access ----
  QFrame* window_panel() const { return window_; }
  QComboBox* option_button() const { return option_button_; }
  QLineEdit* list_edit() const { return list_edit_; }
  QLabel* printer() const { return printer_; }
  QPushButton* button(const char* name) const;
  // The open import or custom export dialog; null when none is open.
  QFileDialog* open_dialog() const { return dialog_.data(); }
  bool is_open() const;

 Q_SIGNALS:
  void get_data_requested(bool use_default, engine::Dictionary& result);
  void apply_data_requested(const engine::Dictionary& data);
  void get_listed_requested(const engine::Dictionary& list_data, engine::Dictionary& result);
  void sort_requested(const engine::Array& list_data_array, engine::Dictionary& result);
  void folder_updated(const QString& path);
  void file_deleted(const QString& path);
  // The panel was shown or hidden, so an owner's toggle can follow.
  void visibility_changed(bool shown);

 private:
  std::string selected_list_name() const;  // empty when nothing is selected
  engine::Dictionary loaded_list(const std::string& name, bool& found) const;
  // The owner's members of a list that lie inside the folder; refused_count says how many did not.
  std::vector<std::filesystem::path> listed_paths(const engine::Dictionary& list, std::size_t& refused_count);
  bool inside_folder(const std::filesystem::path& path) const;
  void delete_paths(const std::vector<std::filesystem::path>& paths, bool single);
  void _delete_now(const std::vector<std::filesystem::path>& paths);
  void export_as_pack(const std::vector<std::filesystem::path>& paths,
                      const std::filesystem::path& destination, const std::string& name);
  void print(const std::string& text);
  // Gives up the window's hold on its category; the last window of a category unregisters it.
  void unbind();
  QFileDialog* make_dialog(const QString& title, const std::filesystem::path& start);

  files::FileManager& manager_;
  bool mobile_ = false;
  bool registered_ = false;
  bool announcing_copies_ = true;  // off while a list file is exported
  engine::ConnectionId status_connection_ = engine::NO_CONNECTION;
  engine::ConnectionId copied_connection_ = engine::NO_CONNECTION;

  QFrame* window_ = nullptr;
  QComboBox* option_button_ = nullptr;
  QLineEdit* list_edit_ = nullptr;
  QLabel* printer_ = nullptr;
  QPointer<QFileDialog> dialog_;
};

}  // namespace app
