// Global's player data file: read anew on every call, a damaged one moved aside, every write merged
// into what the file holds and made atomic; the options' one coalesced save a frame.

#include "app/core/Global.h"

#include <algorithm>
#include <system_error>

#include <QCoreApplication>
#include <QTimer>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr const char* LOG = "Global";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Player data file

std::filesystem::path Global::data_dir() const {
  // Resolved on each call rather than cached, so an empty data_dir_ follows whatever
  // engine::user_data_dir() returns at that moment.
  return data_dir_.empty() ? engine::user_data_dir() : data_dir_;
}

std::filesystem::path Global::player_data_path() const { return data_dir() / PLAYER_DATA_FILE; }

// True means the path is now free for a new file. read_file_object turns false into its blocked
// flag, which stops save_player_data from writing.
bool Global::quarantine_bad_file() {
  const auto path = player_data_path();
  // When every name for a kept copy is taken, both stay: the file is not moved.
  const engine::Expected<std::filesystem::path> kept = engine::set_aside(path, ".bad");
  if (!kept) {
    engine::log_warning(LOG, "cannot move the unreadable " + path.string() + " aside: " + kept.error() +
                                 "; it is left untouched and nothing is saved over it");
    return false;
  }
  engine::log_warning(LOG, "the player data file could not be read; kept it as " + kept->string() +
                               " and started with the defaults");
  return true;
}

// Both flags are reset first, then describe an empty result. With missing set there is no file;
// with blocked set something may still be at the path and must not be overwritten; with neither
// set a damaged file was moved aside and the path is free.
std::optional<engine::Dictionary> Global::read_file_object(bool* missing, bool* blocked) {
  *missing = false;
  *blocked = false;
  const auto path = player_data_path();
  std::error_code ec;
  // The error_code overload does not throw and separates "not there" (ec clear) from "could not be
  // checked" (ec set). The second counts as blocked, because a file may well exist.
  if (!std::filesystem::exists(path, ec)) {
    *missing = !ec;
    *blocked = static_cast<bool>(ec);
    return std::nullopt;
  }
  const auto text = engine::read_file(path);
  if (text) {
    const auto parsed = engine::parse_json(*text);
    if (parsed && parsed->is_dictionary()) return parsed->as_dictionary();
    engine::log_warning(
        LOG, path.string() + " is not a JSON object" + (parsed ? std::string() : ": " + parsed.error()));
  } else {
    engine::log_warning(LOG, "cannot read " + path.string());
  }
  *blocked = !quarantine_bad_file();
  return std::nullopt;
}

engine::Dictionary Global::get_player_data() {
  const engine::Dictionary defaults = get_default_player_data();
  bool missing = false;
  bool blocked = false;
  auto data = read_file_object(&missing, &blocked);
  // The result of this save is ignored: the caller gets the defaults even when the file cannot be
  // created.
  if (missing) {
    save_player_data(defaults);
    return defaults;
  }
  // Reached with no data both when the damaged file was moved aside and when it had to stay;
  // neither case writes here.
  if (!data) return defaults;
  // One level deep: a missing option inside "options" stays missing here.
  for (const auto& [key, value] : defaults)
    if (!data->has(key)) data->set(key, value);
  return *data;
}

// Reads the file again before each write, so top-level keys that the caller does not pass survive.
// The defaults are the base only when no usable file exists.
bool Global::save_player_data(const engine::Dictionary& data) {
  engine::Dictionary merged = get_default_player_data();
  bool missing = false;
  bool blocked = false;
  if (auto existing = read_file_object(&missing, &blocked)) merged = *existing;
  if (blocked) return false;
  // Replaces whole top-level values: a passed "options" dictionary supplants the stored one
  // entirely, so it has to be complete, as the one from save_options is.
  for (const auto& [key, value] : data) merged.set(key, value);
  return write_player_data(merged);
}

bool Global::write_player_data(const engine::Dictionary& data) {
  const auto dir = data_dir();
  std::error_code ec;
  // The error code is not examined; the outcome of the write below decides success.
  std::filesystem::create_directories(dir, ec);
  const auto path = dir / PLAYER_DATA_FILE;
  // The process id keeps two running instances from sharing a temporary file, and staying in the
  // same folder lets it replace the target by a rename.
  const auto temp = dir / (std::string(PLAYER_DATA_FILE) + "." +
                           std::to_string(QCoreApplication::applicationPid()) + ".tmp");
  const std::string text = engine::to_json_text(engine::Variant(data), 2);
  const engine::FileResult result =
      writer_ ? writer_(path, text, temp) : engine::write_file_atomic(path, text, temp);
  if (!result) {
    engine::log_warning(LOG, "cannot save " + path.string() + ": " + result.error());
    return false;
  }
  Q_EMIT player_data_saved();
  return true;
}

// Unlike read_file_object this neither logs nor moves a damaged file, which lets const queries use
// it.
std::optional<engine::Dictionary> Global::peek_file_object() const {
  const auto text = engine::read_file(player_data_path());
  if (!text) return std::nullopt;
  const auto parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_dictionary()) return std::nullopt;
  return parsed->as_dictionary();
}

bool Global::should_disable_mods_for_version_transition(const std::string& base_version) const {
  const auto& listed = MOD_DISABLE_VERSIONS();
  if (std::find(listed.begin(), listed.end(), base_version) == listed.end()) return false;
  // A fresh install, or a file this rule cannot read, never switches mods off.
  const auto data = peek_file_object();
  if (!data) return false;
  const engine::Variant opened = data->get(engine::Variant("opened_mod_sensitive_versions"), engine::Array());
  if (!opened.is_array()) return false;
  // With "A" listed and ["B"] stored the answer is true; once mark_mod_sensitive_version_opened
  // has stored ["B", "A"] it is false. An absent key counts as an empty array, so it also gives
  // true.
  return !opened.as_array().has(engine::Variant(base_version));
}

bool Global::mark_mod_sensitive_version_opened(const std::string& version) {
  engine::Array opened;
  if (const auto data = peek_file_object()) {
    const engine::Variant listed =
        data->get(engine::Variant("opened_mod_sensitive_versions"), engine::Variant());
    if (listed.is_array()) opened = listed.as_array().duplicate();
  }
  // Already recorded counts as success and skips the write, so repeated launches add no
  // duplicates.
  if (opened.has(engine::Variant(version))) return true;
  opened.push_back(engine::Variant(version));
  return set_player_data_section("opened_mod_sensitive_versions", engine::Variant(opened));
}

bool Global::set_player_data_section(const std::string& key, const engine::Variant& value) {
  engine::Dictionary section;
  section.set(engine::Variant(key), value);
  return save_player_data(section);
}

bool Global::save_options() {
  engine::Dictionary data;
  data.set(engine::Variant("options"), engine::Variant(options_dictionary()));
  return save_player_data(data);
}

void Global::save_options_after_change() {
  if (save_pending_) return;
  save_pending_ = true;
  // A zero timer fires once control is back in the event loop, so three changes in one handler
  // give one write. With this as context, the callback is dropped if the Global is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { flush_pending_save(); });
}

void Global::flush_pending_save() {
  if (!save_pending_) return;
  // Cleared before saving, so a change made by a player_data_saved handler can schedule another
  // save. After an early flush, the timer still fires but finds the flag false and returns.
  save_pending_ = false;
  save_options();
}

void Global::set_file_writer(FileWriter writer) { writer_ = std::move(writer); }

}  // namespace app
