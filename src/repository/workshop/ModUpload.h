#pragma once
// The Workshop mod uploader's core: the folder "modupload" of the user data folder, the fields it keeps
// in "workshop_data.json" there, and the upload of that folder as one Workshop item through UGCItem
// (a new item when the id is empty: created, its id saved, then filled and submitted; else one update).
//
// Choices of ours where the plain rules would lose or leak things:
// - "workshop_data.json" is written through a temporary file and a rename, so a failed write keeps the
//   previous fields;
// - the folder is checked before anything is sent: links and anything else that is not a plain file or
//   folder refuse the upload, so only files inside "modupload" ever reach the store;
// - an item id that is not a plain decimal number refuses the upload (never read as 0, which would
//   create a second item);
// - a refused creation or update is reported with the store's reason; the local files stay as they were;
// - only the folder's own .zip files and "preview.png" are published: they are copied into a staging
//   folder beside it ("modupload.publish") that the store is given; every other file is named in the
//   log and left out.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Expected.h"
#include "engine/Signal.h"

namespace store {
class Steam;
class SteamKestro;
class UGCItem;
}  // namespace store

namespace repository {

inline constexpr std::string_view MOD_UPLOAD_FOLDER = "modupload";
inline constexpr std::string_view MOD_UPLOAD_DATA_FILE = "workshop_data.json";
inline constexpr std::string_view MOD_UPLOAD_PREVIEW = "preview.png";

struct WorkshopTag {
  const char* toggle;  // the form's toggle
  const char* text;    // the item's Workshop tag
};
// The tag table, in its order.
const std::vector<WorkshopTag>& workshop_tags();
// The toggle of a tag text; none for texts the table lacks.
std::optional<std::string> tag_toggle(std::string_view text);

struct ModUploadData {
  std::string name, desc, id;
  std::vector<std::string> tags;
  bool operator==(const ModUploadData&) const = default;
};

// Trimmed texts; tags the table knows, once each, in table order.
ModUploadData normalized(ModUploadData data);
// One JSON object on one line: "name", "desc", "id", "tags" in that order.
std::string mod_data_json(const ModUploadData& data);
// Writes "workshop_data.json" into `dir` (normalized first).
engine::Expected<void> save_mod_data(const std::filesystem::path& dir, const ModUploadData& data);
// The saved fields; none when the file is missing, too large or not a JSON object. Missing keys give
// empty fields; unknown tags are dropped and the rest come back in table order.
std::optional<ModUploadData> load_mod_data(const std::filesystem::path& dir);

// The item id field read as an id: 0 for an empty field, none for anything but a plain decimal number.
std::optional<std::int64_t> parse_item_id(std::string_view text);

// What the folder holds for an upload.
struct UploadFolder {
  std::vector<std::filesystem::path> zips;  // entries ending with ".zip", in listing (name) order
  bool has_preview = false;                 // "preview.png" is a plain file
  std::vector<std::filesystem::path> left_out;  // other plain files (relative), never published
  std::string refused;                      // non-empty: why the folder must not be sent
};
UploadFolder scan_upload_folder(const std::filesystem::path& dir);

// One upload of the folder. Lives until its answers came; a second upload() replaces the first.
class WorkshopModUploader {
 public:
  WorkshopModUploader(store::Steam& steam, const store::SteamKestro& kestro, std::filesystem::path dir);
  ~WorkshopModUploader();
  WorkshopModUploader(const WorkshopModUploader&) = delete;
  WorkshopModUploader& operator=(const WorkshopModUploader&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path preview_path() const { return dir_ / std::string(MOD_UPLOAD_PREVIEW); }
  // What the store is given: the zips and the preview only, copied at each upload.
  std::filesystem::path publish_dir() const { return dir_.parent_path() / (dir_.filename().string() + ".publish"); }

  // Saves the fields and starts; refused (with the reason, nothing sent) for a bad id, a folder that
  // must not be sent, no zip or no preview.
  engine::Expected<void> upload(const ModUploadData& data, const std::string& change_note);

  engine::Signal<std::int64_t> item_created;  // the new id, already saved in the fields
  engine::Signal<std::string> item_updated;   // the item page link
  engine::Signal<std::string> failed;         // why

 private:
  void submit(store::UGCItem& item);
  engine::Expected<void> stage(const UploadFolder& folder);

  store::Steam& steam_;
  const store::SteamKestro& kestro_;
  std::filesystem::path dir_;
  ModUploadData data_;
  std::string note_;
  std::unique_ptr<store::UGCItem> creating_;
  std::unique_ptr<store::UGCItem> updating_;
};

}  // namespace repository
