// The gate file "modded.json" and its gates: whether this launch loads mods (the version transition,
// the crash mark of a launch that did not finish, the player's switch), the crash mark put down before
// a mod is touched and taken away once the main scene has started, and the main menu's switch.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/ModLoader.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

// The gate file holds two booleans and whatever else was put there; more than this is not ours.
constexpr std::size_t MAX_GATE_BYTES = 64u << 10;

// The whole content to `temp`, synced, then renamed over `path`: the old file stays whole until the
// new one is complete, so a failed write never drops the crash mark.
bool write_through_temp(const fs::path& path, const fs::path& temp, const std::string& content) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    engine::log_warning("ModLoader", "failed to write " + path.string());
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    engine::log_warning("ModLoader", "failed to write " + path.string());
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    engine::log_warning("ModLoader", "failed to commit " + path.string());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool is_bool_true(const engine::Variant& value) { return value.is_bool() && value.as_bool(); }

}  // namespace

std::optional<engine::Dictionary> ModLoader::_parse_json_dict(const fs::path& path) {
  std::optional<std::string> text = engine::read_file(path, MAX_GATE_BYTES);
  if (!text) return std::nullopt;
  engine::JsonResult parsed = engine::parse_json(*text, MAX_GATE_BYTES, 16);
  if (!parsed || !parsed->is_dictionary()) return std::nullopt;
  return parsed->as_dictionary();
}

bool ModLoader::_write_modded_json(const fs::path& user_dir, const engine::Dictionary& data) {
  return write_through_temp(user_dir / GATE_FILE, user_dir / GATE_TEMP_FILE, engine::to_json_text(data, 2));
}

bool ModLoader::write_mods_switch(const fs::path& user_dir, bool enabled) {
  engine::Dictionary data{{"modsEnabled", true}, {"lastLaunchOk", true}};
  if (std::optional<engine::Dictionary> read = _parse_json_dict(user_dir / GATE_FILE)) data = *read;
  data.set("modsEnabled", enabled);
  return _write_modded_json(user_dir, data);
}

void ModLoader::launch() {
  const fs::path& user = config_.user_dir;
  std::error_code ec;
  if (!fs::exists(user / GATE_FILE, ec))
    _write_modded_json(user, engine::Dictionary{{"modsEnabled", true}, {"lastLaunchOk", true}});

  std::optional<engine::Dictionary> read = _parse_json_dict(user / GATE_FILE);
  const bool corrupted = !read || !read->get("modsEnabled").is_bool();
  engine::Dictionary data;
  if (corrupted) {
    data = engine::Dictionary{{"modsEnabled", false}, {"lastLaunchOk", false}};
    _write_modded_json(user, data);
    print("modded.json could not be read, loading without mods");
  } else {
    data = *read;
    if (!data.get("lastLaunchOk").is_bool()) {
      data.set("lastLaunchOk", true);
      _write_modded_json(user, data);
    }
  }

  // Before the crash gate: a damaged file on such a launch raises only the version flag.
  if (config_.should_disable_mods_for_version_transition &&
      config_.should_disable_mods_for_version_transition()) {
    mods_disabled_by_version_transition = true;
    if (config_.mark_mod_sensitive_version_opened) config_.mark_mod_sensitive_version_opened();
    data.set("modsEnabled", false);
    _write_modded_json(user, data);
    _mods_load_reason = std::string(REASON_VERSION);
    return;
  }
  if (corrupted || !data.get("lastLaunchOk").as_bool()) {
    mods_disabled_by_crash = true;
    data.set("modsEnabled", false);
    _write_modded_json(user, data);
    print("previous launch did not finish, loading without mods");
    _mods_load_reason = std::string(REASON_CRASH);
    return;
  }
  if (!data.get("modsEnabled").as_bool()) {
    _mods_load_reason = std::string(REASON_SWITCH);
    return;
  }

  // The crash mark goes down before anything of a mod is touched; without it a mod that crashes the
  // game would be loaded again on every launch, so mods stay off when it cannot be written.
  data.set("lastLaunchOk", false);
  if (!_write_modded_json(user, data)) {
    print("the crash mark could not be written, loading without mods");
    _mods_load_reason = std::string(REASON_GATE_UNWRITABLE);
    return;
  }
  _mods_allowed = true;
  _mods_load_reason = std::string(REASON_LOADING);
  _load_manifest_cache();
  _open_boot_log();
  _prepare_mods();
}

void ModLoader::mark_launch_clean() {
  std::optional<engine::Dictionary> data = _parse_json_dict(config_.user_dir / GATE_FILE);
  if (!data || is_bool_true(data->get("lastLaunchOk"))) return;
  data->set("lastLaunchOk", true);
  _write_modded_json(config_.user_dir, *data);
}

}  // namespace mods
