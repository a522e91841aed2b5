#pragma once
// The Workshop mod upload form (the node "WorkshopMenu"): the author puts the mod's zips and "preview.png"
// into "modupload" of the user data folder; the form keeps the name, description, item id and tags in
// that folder's "workshop_data.json" and uploads the folder as one Workshop item through the uploader
// core (repository/workshop/ModUpload), creating it first when the id is empty.
//
// Choices of ours: a refused upload (a link in the folder, an id that is not a number, a store refusal)
// says why on the info line, in plain text; the form's fields and files stay as they were.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "repository/workshop/ModUpload.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Steam;
class SteamKestro;
}  // namespace store

namespace app {

class Global;

class WorkshopMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* FOUND_COLOR = "#64d26b";
  static constexpr const char* MISSING_COLOR = "#ff333d";
  static constexpr const char* HEADING_COLOR = "#ffffff";
  // The side of the square the preview picture is fitted into.
  static constexpr int PREVIEW_BOX = 96;
  static constexpr const char* PREVIEW_MISSING_TEXT = "preview.png missing or invalid...";
  static constexpr const char* PREVIEW_FOUND_TEXT = "using preview.png.";
  static constexpr const char* ZIP_MISSING_TEXT = ".zip file not found...";
  static constexpr const char* ZIPS_FOUND_TEXT = "using multiple .zip files.";
  static constexpr const char* UPLOADED_TEXT = "Workshop item uploaded.";

  // `steam` may be null: no store, Upload stays disabled and the item link never shows.
  WorkshopMenu(Global& global, store::Steam* steam, const store::SteamKestro* kestro, QWidget* parent = nullptr);
  ~WorkshopMenu() override;

  void show_form();
  void init();
  void refresh(bool load_saved = true);
  void save();
  bool is_valid_workshop_item() const;
  repository::ModUploadData get_mod_data() const;
  std::filesystem::path get_dir() const { return dir_; }
  std::filesystem::path get_image_path() const { return dir_ / std::string(repository::MOD_UPLOAD_PREVIEW); }

  void _on_UploadButton_pressed();
  void _on_VisitWorkshopButton_pressed();
  void update_workshop_button();

  bool image_valid = false;
  std::filesystem::path zip_path;
  bool has_name = false;
  bool has_tag = false;
  bool initialized = false;

  QCheckBox* tag_toggle(const std::string& toggle) const;
  QLabel* label(const char* name) const;

 Q_SIGNALS:
  void back_requested();

 private:
  void name_check();
  void tag_check();
  void set_color(QLabel* l, const char* color);
  void on_item_created(std::int64_t id);
  void on_item_updated(const std::string& link);

  Global& global_;
  store::Steam* steam_ = nullptr;
  const store::SteamKestro* kestro_ = nullptr;
  std::filesystem::path dir_;
  std::unique_ptr<repository::WorkshopModUploader> uploader_;
  std::map<std::string, QCheckBox*> toggles_;  // by toggle name
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* desc_ = nullptr;
  QLineEdit* id_ = nullptr;
  QLineEdit* notes_ = nullptr;
  QLabel* preview_ = nullptr;
  QPushButton* upload_ = nullptr;
  QLabel* link_ = nullptr;
  QWidget* ai_help_ = nullptr;
  QPushButton* open_folder_ = nullptr;
};

}  // namespace app
