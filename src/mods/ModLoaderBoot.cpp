// The start-up screen's part of a launch: the boot log ("logs/mod_load.log", each step with its time),
// `start` with the character overwrite pass and its abort, and the lines that name the mods that did
// not start.

#include <chrono>

#include "engine/Log.h"
#include "mods/ModFingerprint.h"
#include "mods/ModLoader.h"

namespace mods {

namespace fs = std::filesystem;

std::int64_t ModLoader::now_ms() const {
  if (config_.clock_ms) return config_.clock_ms();
  static const auto started = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
      .count();
}

void ModLoader::_boot_log(const std::string& text) {
  last_step_ms = now_ms();
  engine::log_info("ModLoader", text);
  if (config_.boot_log) config_.boot_log(text);
  if (_boot_log_file && *_boot_log_file) {
    *_boot_log_file << last_step_ms << " ms  " << text << '\n';
    _boot_log_file->flush();
  }
}

void ModLoader::_open_boot_log() {
  if (_boot_log_file) return;
  std::error_code ec;
  fs::create_directories((config_.user_dir / BOOT_LOG_FILE).parent_path(), ec);
  auto file =
      std::make_unique<std::ofstream>(config_.user_dir / BOOT_LOG_FILE, std::ios::out | std::ios::trunc);
  // A log that cannot be opened is done without: the console and the screen still get every step.
  if (!*file) return;
  *file << "ModLoader boot log\n";
  file->flush();
  _boot_log_file = std::move(file);
}

void ModLoader::_finish_boot() {
  _boot_log("boot finished");
  _boot_log_file.reset();
}

void ModLoader::_set_boot_status(const std::string& text, double percent) {
  _boot_log(text);
  if (!_boot_progress) return;
  _boot_progress->set_status(text);
  _boot_progress->set_progress(percent);
  _boot_progress->add_log(text);
}

void ModLoader::start(BootProgress* progress, std::function<void(Done)> next_frame, Done done) {
  _boot_progress = progress;
  _abort_requested = false;
  last_step_ms = now_ms();
  _open_boot_log();
  auto finish = [this, next_frame, done](const std::string& status, double percent) {
    _set_boot_status(status, percent);
    _finish_boot();
    _boot_progress = nullptr;
    if (next_frame)
      next_frame(done);
    else if (done)
      done();
  };
  if (!_mods_allowed) {
    finish("mods not loaded: " + _mods_load_reason, 0);
    return;
  }
  // The mods that did not start, named on the screen with their reason before the game goes on.
  if (_boot_progress) {
    const std::vector<std::string> lines = not_started_lines();
    for (const std::string& line : lines) _boot_progress->add_log(line);
    std::string names;
    for (const auto& [friendly, missing] : mods_w_missing_depend) names += (names.empty() ? "" : ", ") + friendly;
    for (const auto& [name, error] : mods_w_load_errors) names += (names.empty() ? "" : ", ") + name;
    if (!names.empty()) _boot_progress->set_detail("not started: " + names + " (the main menu says why)");
  }
  _set_boot_status("applying character overwrites", 88);
  auto after_overwrites = [this, finish] {
    if (_abort_requested) {
      // The mods already started stay running; no hash check and no fingerprint this launch.
      finish("mod loading skipped - starting game", 100);
      return;
    }
    print("----------------mods------loaded--------------------");
    hash_check_installed = true;
    if (config_.store_started && config_.store_started())
      MOD_FINGERPRINT = ModFingerprint(active_mods).fingerprint();
    finish("mods loaded", 100);
  };
  if (config_.overwrite_pass)
    config_.overwrite_pass(after_overwrites);
  else
    after_overwrites();
}

std::vector<std::string> ModLoader::not_started_lines() const {
  std::vector<std::string> lines;
  for (const auto& [friendly, missing] : mods_w_missing_depend) {
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
    lines.push_back(friendly + ": Missing Dependency: [" + list + "]");
  }
  for (const auto& [name, error] : mods_w_load_errors) lines.push_back(name + ": " + error);
  return lines;
}

void ModLoader::request_abort() {
  _abort_requested = true;
  _boot_log("abort requested");
}

void ModLoader::print(const std::string& text) { engine::log_info("ModLoader", text); }

}  // namespace mods
