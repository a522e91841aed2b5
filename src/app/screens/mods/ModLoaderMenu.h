#pragma once
// The mod list: every zip mod the game can find, its description, a switch per mod for the next start,
// named selections through the embedded file window (category "mods"), imports and deletions through
// it. Nothing here starts or stops a mod in the running game: the switches are saved into the mod list
// files that the loader reads at the next start, and Apply Changes ends the program. The loader's tables
// are kept in step with the zips found and removed, so the rest of the game sees which mods are present.
//
// The browse button opens the repository browser (made on first use beside the menu); the upload and
// Workshop buttons stay hidden until those windows exist, and so does the mod options button until
// the options window can be opened from here. The menu's controls and rows
// take part in the touch layer's scaling.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QMap>
#include <QPointer>

#include "app/core/Window.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/upload/ModIOUploaderUI.h"
#include "engine/Variant.h"
#include "mods/ModLoader.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QTabWidget;

namespace files {
class FileManager;
}

namespace app {

class FileManagerInterface;
class Global;
class ModLoaderCredits;

class ModLoaderMenu : public Window {
  Q_OBJECT

 public:
  static constexpr const char* LOADING_TEXT = "loading mods...";
  static constexpr const char* CHANGED_COLOR = "#ff333b";
  static constexpr const char* SAME_COLOR = "#ffffff";
  static constexpr int MODS_PER_FRAME = 6;
  static constexpr const char* DATA_FOLDER_TITLE = "Player Data Folder";
  static constexpr const char* DATA_FOLDER_DIALOG = "PlayerDataFolderDialog";
  static constexpr const char* DATA_FOLDER_TEXT =
      "Paste this path into your file manager to add or remove mods, styles, and other data. Changes to mod "
      "files are applied the next time you start the game.";

  struct Config {
    // Where the file window keeps its lists; the file manager's user folder by default.
    std::filesystem::path user_dir;
    // The mods sit beside the executable, except on mobile devices (the user folder's "mods").
    bool use_game_folder = true;
    // The loader's mods folder; the executable's "mods" when empty.
    std::filesystem::path mods_dir;
    bool mobile = false;
    // When given: the device kind is read from it each time the interface changes (`adjust_ui`),
    // and the touch layer's mode decides whether the menu's touch scaling is applied again.
    Global* global = nullptr;
    // Apply Changes ends the program through this; QCoreApplication::quit when unset.
    std::function<void()> quit;
    // The repository browser's services, and the main menu's hiding and showing around it.
    ModIOBrowser::Services browser;
    std::function<void()> hide_main_menu;
    std::function<void()> show_main_menu;
    // The game's Workshop page (WorkshopButton); none: no store, the Workshop buttons stay hidden.
    std::function<void()> open_workshop_page;
  };

  struct Entry {
    std::string name;
    bool active = false;
    mods::ModRecordPtr mod;
    QCheckBox* toggle = nullptr;
    QPushButton* button = nullptr;
    QWidget* parent = nullptr;
    QTabWidget* page = nullptr;
  };

  ModLoaderMenu(mods::ModLoader& loader, files::FileManager& files, Config config, QWidget* parent = nullptr);
  ~ModLoaderMenu() override;

  void add_mod(const mods::ModRecordPtr& mod);
  void remove_mod_by_zip(const std::string& zip_path);
  void refresh_mod(const std::string& path);
  void on_mod_folder_updated(const QString& path) { refresh_mod(path.toStdString()); }
  Q_INVOKABLE void _mainmenu_button_pressed();
  Q_INVOKABLE void _close_clicked();
  // Opens the repository browser, made on first use beside the menu.
  Q_INVOKABLE void _modio_clicked();
  QPointer<ModIOBrowser> modio_browser;
  // The repository upload forms by kind ("mod", "guide", "collection"), each made on first use.
  QMap<QString, QPointer<ModIOUploaderUI>> modio_uploaders;
  void open_uploader(const QString& kind);

  engine::Dictionary get_current_list() const;
  void apply_new_list(const engine::Dictionary& data);
  engine::Array get_listed(const engine::Dictionary& list_data) const;

  // Mobile devices get the data folder button; others the mods folder button.
  void adjust_ui();
  bool mobile_device() const;
  // The mods folder buttons: the file browser on the folder, or on a mobile device the data folder's
  // path on the clipboard and a message saying so.
  void open_mods_folder();

  std::vector<std::filesystem::path> _scan_mod_paths() const;
  void _sort_mod_buttons();

  // ---- Access ----
  const std::vector<Entry>& mods() const { return mods_; }
  const Entry* entry(const std::string& name) const;
  bool built() const { return built_; }
  FileManagerInterface* file_manager = nullptr;
  QPointer<ModLoaderCredits> credits;
  QTabWidget* current_mod = nullptr;
  int cur_sort = 1;  // DATE
  bool cur_sort_inverted = false;
  QPushButton* button(const char* name) const;
  QWidget* fm_row() const { return fm_row_; }

 Q_SIGNALS:
  void uploader_clicked();

 private:
  void _prebuild_list();
  void build_step(std::size_t next_record, std::size_t next_path, int handled_this_frame);
  void _scan_new_and_missing();
  void remove_missing();
  void _set_toggle_state(Entry& entry, bool on);
  void persist();
  void reapply_touch();
  void show_page(Entry& entry);
  QTabWidget* make_page(const engine::Dictionary& manifest);
  QPushButton* make_button(const QString& text, const char* name, QWidget* parent);
  Entry* find(const std::string& name);
  bool running(const mods::ModRecordPtr& mod) const;

  mods::ModLoader& loader_;
  files::FileManager& files_;
  Config config_;
  std::vector<Entry> mods_;
  bool building_ = false;
  bool built_ = false;
  QLabel* placeholder_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QWidget* info_container_ = nullptr;
  QVBoxLayout* info_layout_ = nullptr;
  QWidget* fm_row_ = nullptr;
  QPushButton* open_fm_ = nullptr;
};

}  // namespace app
