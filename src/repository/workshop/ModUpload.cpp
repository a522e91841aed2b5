/*
 * Turns the form's fields and a local folder into one Workshop item. An upload normalizes and
 * saves the fields, checks the id, folder, preview, name and tags, copies the publishable files to
 * a staging folder and hands them to a UGCItem. An id of 0 first creates an item, and the update
 * starts from the creation handler once the new id is on disk. The return value covers the checks
 * and the staging; what the store answers comes later through the signals. The tag table decides
 * which tags survive saving and loading, and in what order.
 */
#include "repository/workshop/ModUpload.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Variant.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/UGCItem.h"

namespace repository {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t MAX_DATA_FILE_BYTES = 64 * 1024;
// The largest 18-digit number, 999999999999999999, is below the 64-bit limit of
// 9223372036854775807, so std::stoll cannot overflow and throw in parse_item_id.
constexpr std::size_t MAX_ID_DIGITS = 18;
constexpr std::size_t MAX_PREVIEW_BYTES = 16u << 20;
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string trimmed(std::string_view s) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

bool has_png_signature(const fs::path& path) {
  const std::optional<std::string> head = engine::read_file(path, MAX_PREVIEW_BYTES);
  // The size is tested before std::equal, which reads eight bytes from the head whatever its
  // length. Only the signature is compared; the image itself is not decoded.
  return head && head->size() >= sizeof(PNG_SIGNATURE) &&
         std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), head->begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}
}  // namespace

const std::vector<WorkshopTag>& workshop_tags() {
  static const std::vector<WorkshopTag> table = {
      {"Character", "Character"},         {"TextureReplacement", "Texture Replacement"},
      {"SoundReplacement", "Sound Replacement"}, {"Gamemode", "Gamemode"},
      {"Stage", "Stage"},                 {"Tweaks", "Tweaks"},
      {"Tool", "Tool"},                   {"Overhaul", "Overhaul"},
      {"ClientSide", "Clientside"},       {"AIImages", "Contains AI Images"},
      {"AICode", "Contains AI Code"},
  };
  return table;
}

std::optional<std::string> tag_toggle(std::string_view text) {
  for (const WorkshopTag& t : workshop_tags())
    if (text == t.text) return std::string(t.toggle);
  return std::nullopt;
}

ModUploadData normalized(ModUploadData data) {
  data.name = trimmed(data.name);
  data.desc = trimmed(data.desc);
  data.id = trimmed(data.id);
  std::vector<std::string> tags;
  // Walking the table instead of the given tags sorts, filters and removes duplicates in one pass:
  // {"Tool", "Stage", "Tool", "Other"} becomes {"Stage", "Tool"}.
  for (const WorkshopTag& t : workshop_tags())
    if (std::find(data.tags.begin(), data.tags.end(), t.text) != data.tags.end()) tags.emplace_back(t.text);
  data.tags = std::move(tags);
  return data;
}

// Writes the fields as given; the caller normalizes. Invalid UTF-8 becomes the replacement
// character, where the default error handler of dump() would throw.
std::string mod_data_json(const ModUploadData& data) {
  // nlohmann's object sorts its keys; the file keeps the form's order.
  const auto quoted = [](const std::string& s) { return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  std::string out = "{\"name\":" + quoted(data.name) + ",\"desc\":" + quoted(data.desc) + ",\"id\":" + quoted(data.id) +
                    ",\"tags\":[";
  for (std::size_t i = 0; i < data.tags.size(); ++i) out += (i ? "," : "") + quoted(data.tags[i]);
  return out + "]}";
}

engine::Expected<void> save_mod_data(const fs::path& dir, const ModUploadData& data) {
  return engine::write_file_atomic(dir / std::string(MOD_UPLOAD_DATA_FILE), mod_data_json(normalized(data)) + "\n");
}

std::optional<ModUploadData> load_mod_data(const fs::path& dir) {
  const std::optional<std::string> text = engine::read_file(dir / std::string(MOD_UPLOAD_DATA_FILE), MAX_DATA_FILE_BYTES);
  if (!text) return std::nullopt;
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
  // in the same empty result as a wrong top-level type.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  ModUploadData data;
  // contains() comes first because operator[] on a const object requires the key to exist. A value
  // of another type counts as missing: an id saved as the number 42 reads as empty.
  const auto text_of = [&](const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
  };
  data.name = text_of("name");
  data.desc = text_of("desc");
  data.id = text_of("id");
  if (j.contains("tags") && j["tags"].is_array())
    for (const nlohmann::json& t : j["tags"])
      if (t.is_string()) data.tags.push_back(t.get<std::string>());
  // Only the tag list is put in table order here: the texts come back as saved.
  std::vector<std::string> tags;
  for (const WorkshopTag& t : workshop_tags())
    if (std::find(data.tags.begin(), data.tags.end(), t.text) != data.tags.end()) tags.emplace_back(t.text);
  data.tags = std::move(tags);
  return data;
}

// " 42 " gives 42 and blank text gives 0, the value upload() takes as a request for a new item.
// "-5", "+5" and "1.5" give none, since a sign or a point is not a digit.
std::optional<std::int64_t> parse_item_id(std::string_view text) {
  const std::string id = trimmed(text);
  if (id.empty()) return std::int64_t{0};
  if (id.size() > MAX_ID_DIGITS || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(id);
}

UploadFolder scan_upload_folder(const fs::path& dir) {
  UploadFolder out;
  std::error_code ec;
  // The link test comes first because is_directory follows links and would accept a link to a
  // directory.
  if (fs::is_symlink(dir, ec) || !fs::is_directory(dir, ec)) {
    out.refused = "the folder " + dir.string() + " is missing or a link";
    return out;
  }
  std::vector<fs::path> zips;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A separate error code keeps a failed query about one entry from ending the walk, which stops
    // on ec.
    std::error_code kind_ec;
    const fs::path relative = fs::relative(it->path(), dir, kind_ec);
    // The store takes the whole folder: nothing in it may lead outside.
    if (it->is_symlink(kind_ec)) {
      if (out.refused.empty()) out.refused = relative.string() + " is a link: only files inside the folder are sent";
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(kind_ec)) continue;
    if (!it->is_regular_file(kind_ec)) {
      if (out.refused.empty()) out.refused = relative.string() + " is not a plain file";
      continue;
    }
    const std::string name = it->path().filename().string();
    // Only the top level is published, and case matters: "a.zip" is taken, while "sub/a.zip",
    // "A.ZIP" and a bare ".zip" go to left_out.
    if (it.depth() == 0 && name.size() > 4 && name.ends_with(".zip")) {
      zips.push_back(it->path());
    } else if (it.depth() == 0 && name == MOD_UPLOAD_PREVIEW) {
      out.has_preview = true;
    } else {
      out.left_out.push_back(relative);
    }
  }
  std::sort(out.left_out.begin(), out.left_out.end());
  // An error during the walk leaves a partial listing, so the folder is refused; a reason found
  // earlier is kept.
  if (ec && out.refused.empty()) out.refused = "the folder " + dir.string() + " cannot be read";
  std::sort(zips.begin(), zips.end());
  out.zips = std::move(zips);
  return out;
}

WorkshopModUploader::WorkshopModUploader(store::Steam& steam, const store::SteamKestro& kestro, fs::path dir)
    : steam_(steam), kestro_(kestro), dir_(std::move(dir)) {}

// Defined here, where UGCItem is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
WorkshopModUploader::~WorkshopModUploader() = default;

engine::Expected<void> WorkshopModUploader::upload(const ModUploadData& data, const std::string& change_note) {
  data_ = normalized(data);
  note_ = change_note;
  // Saving comes before the checks, so a refused upload still keeps what was entered.
  if (engine::Expected<void> saved = save_mod_data(dir_, data_); !saved)
    return engine::fail("the fields were not saved: " + saved.error());
  const std::optional<std::int64_t> id = parse_item_id(data_.id);
  if (!id) return engine::fail("the item id must be a whole number, or empty for a new item");
  const UploadFolder folder = scan_upload_folder(dir_);
  if (!folder.refused.empty()) return engine::fail(folder.refused);
  if (folder.zips.empty()) return engine::fail("no .zip file in the folder");
  if (!folder.has_preview || !has_png_signature(preview_path())) return engine::fail("preview.png missing or invalid");
  if (data_.name.empty()) return engine::fail("the mod has no name");
  if (data_.tags.empty()) return engine::fail("the mod has no tag");
  if (engine::Expected<void> staged = stage(folder); !staged) return staged;
  creating_.reset();
  updating_.reset();
  if (*id == 0) {
    creating_ = std::make_unique<store::UGCItem>(steam_, kestro_, 0);
    creating_->item_created.connect([this](std::int64_t new_id) {
      // The id is kept before anything else is sent, so the next upload updates this item.
      data_.id = std::to_string(new_id);
      // Without a saved id the next upload would create a second item, so the update is not
      // started and the message carries the id.
      if (engine::Expected<void> saved = save_mod_data(dir_, data_); !saved) {
        failed.emit("the item " + data_.id + " was created but its id was not saved: " + saved.error());
        return;
      }
      item_created.emit(new_id);
      updating_ = std::make_unique<store::UGCItem>(steam_, kestro_, new_id);
      updating_->item_updated.connect([this](const std::string& link) { item_updated.emit(link); });
      updating_->item_update_failed.connect([this](const std::string& why) { failed.emit(why); });
      submit(*updating_);
    });
    creating_->item_creation_failed.connect([this](const std::string& why) { failed.emit(why); });
    return {};
  }
  updating_ = std::make_unique<store::UGCItem>(steam_, kestro_, *id);
  updating_->item_updated.connect([this](const std::string& link) { item_updated.emit(link); });
  updating_->item_update_failed.connect([this](const std::string& why) { failed.emit(why); });
  submit(*updating_);
  return {};
}

engine::Expected<void> WorkshopModUploader::stage(const UploadFolder& folder) {
  if (!folder.left_out.empty()) {
    std::string names;
    for (const fs::path& name : folder.left_out) names += (names.empty() ? "" : ", ") + name.string();
    engine::log_warning("Workshop", "left out of the upload (only .zip files and preview.png are sent): " + names);
  }
  const fs::path staging = publish_dir();
  std::error_code ec;
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  std::vector<fs::path> files = folder.zips;
  files.push_back(preview_path());
  for (const fs::path& file : files) {
    // The first failure skips the remaining copies; otherwise a later success would clear ec and
    // hide it.
    if (!ec) fs::copy_file(file, staging / file.filename(), fs::copy_options::overwrite_existing, ec);
  }
  if (ec) return engine::fail("the files could not be made ready in " + staging.string() + ": " + ec.message());
  return {};
}

// Needs stage() to have filled publish_dir(), and data_ and note_ to be set, as it may run long
// after upload() returned, from the creation handler.
void WorkshopModUploader::submit(store::UGCItem& item) {
  engine::Array tags;
  for (const std::string& t : data_.tags) tags.push_back(t);
  item.set_tags(tags);
  item.set_title(data_.name);
  item.set_description(data_.desc);
  item.set_content(fs::absolute(publish_dir()).string());
  item.set_preview(fs::absolute(preview_path()).string());
  item.set_visibility(0);
  item.update(note_);
}

}  // namespace repository
