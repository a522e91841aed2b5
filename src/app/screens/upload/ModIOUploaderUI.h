#pragma once
// The repository upload form: one window per kind ("mod", "guide" or "collection") in which the
// signed-in user creates content on the service through ModIOUploadAPI. A mod is made in two steps
// (the mod with its logo, then its zip); a guide or collection in one. Every step and failure is told
// in the status line, as plain text.
//
// Files picked through a device picker are copied into the user folder's "modio_uploads" first. The
// form only ever deletes files lying inside that folder, whatever path a picker hands back; the files
// the user chose elsewhere are only read.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/Window.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace repository {
class ModIO;
class ModIOAuth;
class ModIOUploadAPI;
}  // namespace repository

namespace app {

class Global;
class ModIOAccountBar;

class ModIOUploaderUI : public Window {
  Q_OBJECT

 public:
  static constexpr int WINDOW_WIDTH = 560;
  static constexpr int WINDOW_HEIGHT = 340;
  static constexpr double MOBILE_SCREEN_MARGIN = 8.0;
  static constexpr const char* UPLOAD_TEMP_DIR = "modio_uploads";

  struct Services {
    repository::ModIO* modio = nullptr;       // none: nothing can be sent
    repository::ModIOAuth* auth = nullptr;    // none: never signed in
    std::filesystem::path user_dir;           // holds the upload folder
    Global* global = nullptr;                 // none: the desktop layout
    // The device's file picker, where there is one: opened with a type filter; its pick comes back
    // through _on_file_picked.
    std::function<void(const QString& filter)> android_picker;
  };

  // kind: "mod", "guide" or "collection" (anything else is taken as "mod").
  ModIOUploaderUI(const QString& kind, Services services, QWidget* parent = nullptr);
  ~ModIOUploaderUI() override;

  const QString kind;

  void open();
  void close_menu();
  void adjust_ui(bool is_mobile);

  // Tags: split at commas, trimmed, empty pieces and exact repeats dropped, order kept.
  static QStringList parse_tags(const QString& text);
  // Mod ids: line breaks and spaces count as commas; false when a piece is not a whole number.
  static bool parse_mod_ids(const QString& text, QList<std::int64_t>* ids);
  // Whether the form may delete the file: a regular file (not a link) lying inside the upload folder.
  static bool may_remove(const std::filesystem::path& file, const std::filesystem::path& upload_dir);

  std::filesystem::path upload_dir() const;
  // A pick from the device's picker: the path of its temporary copy and a type (unused).
  void _on_file_picked(const QString& path, const QString& type);
  void _on_logo_chosen(const QString& path);
  void _on_zip_chosen(const QString& path);

  // ---- State ----
  std::int64_t created_mod_id = 0;
  bool uploading = false;
  double pulse = 0.0;
  QString picker_target;
  QStringList temp_copies;

  // ---- Controls ----
  QLabel* title = nullptr;
  QLabel* name_label = nullptr;
  QWidget* fields = nullptr;
  QLineEdit* name_edit = nullptr;
  QLineEdit* summary_edit = nullptr;
  QPlainTextEdit* description_edit = nullptr;
  QLineEdit* tags_edit = nullptr;
  QLineEdit* logo_edit = nullptr;
  QPushButton* logo_browse = nullptr;
  QLineEdit* zip_edit = nullptr;
  QPushButton* zip_browse = nullptr;
  QLineEdit* version_edit = nullptr;
  QLineEdit* changelog_edit = nullptr;
  QWidget* progress_row = nullptr;
  QProgressBar* progress_bar = nullptr;
  QLabel* progress_text = nullptr;
  QPushButton* create_btn = nullptr;       // create-mod for a mod
  QPushButton* upload_file_btn = nullptr;  // mod only
  QLineEdit* mod_ids_edit = nullptr;       // collection only
  QCheckBox* visible_switch = nullptr;     // collection only
  QPushButton* cancel_btn = nullptr;
  QPushButton* close_btn = nullptr;
  QLabel* status = nullptr;
  ModIOAccountBar* account_bar = nullptr;
  QFileDialog* logo_dialog = nullptr;
  QFileDialog* zip_dialog = nullptr;
  repository::ModIOUploadAPI* client() const { return client_; }

 Q_SIGNALS:
  void upload_complete();

 private:
  QString kind_title() const;
  bool is_mod() const { return kind == "mod"; }
  bool is_collection() const { return kind == "collection"; }
  void build();
  void connect_client();
  void fit();
  void refresh_auth_state();
  void reset();
  void remove_temp_copies();
  void remove_file(const QString& path);
  void on_create_pressed();
  void on_upload_file_pressed();
  void on_cancel_pressed();
  void browse(const QString& target);
  void on_created(qint64 id);
  void on_create_failed(const QString& error);
  void set_status(const QString& text);
  void tick();

  Services services_;
  repository::ModIOUploadAPI* client_ = nullptr;
  QTimer* pulse_timer_ = nullptr;
  QElapsedTimer pulse_clock_;
  bool mobile_ = false;
};

}  // namespace app
