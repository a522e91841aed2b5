// Global's application services: the reload, the music, the characters cache, the live match, the
// player's name and its colour, the speed factors, folder listing and the start-up process check.

#include "app/core/Global.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include <QTimer>

#ifdef _WIN32
#include <QMessageBox>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#endif

#include "engine/Log.h"
#include "mods/chars/CustomCharacters.h"
#include "sim/match/Game.h"
#include "sim/match/GhostSpeed.h"

namespace app {

namespace {

// Only the Windows start-up check logs from this file.
[[maybe_unused]] constexpr const char* LOG = "Global";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Services

void Global::reload() {
  // The flag is raised before the signal, so a slot that calls reload() again returns at once. The
  // zero timer lowers it once control is back in the event loop, which joins several calls in one
  // turn into one request. The timer leaves reloading set.
  if (reload_pending) return;
  reload_pending = true;
  reloading = true;
  Q_EMIT reload_requested();
  QTimer::singleShot(0, this, [this] { reload_pending = false; });
}

const std::vector<std::string>& Global::song_names() {
  static const std::vector<std::string> names = {"bg1"};
  return names;
}

void Global::play_song(const std::string& name) { Q_EMIT song_requested(QString::fromStdString(name)); }

void Global::play_random_song() {
  engine::Array names;
  for (const std::string& name : song_names()) names.push_back(engine::Variant(name));
  const engine::Variant chosen = rng_.choose(names);
  if (chosen.is_string()) play_song(chosen.as_string());
}

bool Global::refresh_characters_cache(CharacterCache::Loader load, CharacterCache::NextFrame next_frame,
                                      CharacterCache::Done done) {
  // The progress callback keeps a plain this, so this object must outlive a running refresh. Each
  // progress text replaces the one before.
  return characters_.refresh(
      std::move(load), std::move(next_frame), [this](const std::string& text) { loading_progress = text; },
      std::move(done));
}

void Global::set_current_game(sim::Game* game) {
  // A ghost match leaves the current one in place. Null passes this test and clears the pointer.
  if (game && game->is_ghost) return;
  current_game_ = game;
}

void Global::clear_current_game(const sim::Game* game) {
  // Only the address is compared, so a match that is being torn down can be passed. If another
  // match has been set since, the newer one stays current.
  if (game && current_game_ == game) current_game_ = nullptr;
}

bool Global::save_username(const std::string& name) {
  return set_player_data_section("username", engine::Variant(name));
}

std::string Global::fighter_name(std::string_view name) const {
  if (custom_characters && mods::chars::isCustomChar(name)) return custom_characters->registered_name(name);
  return characters_.registry().shown_name(name);
}

std::string Global::get_display_name(const std::string& fallback) const {
  return custom_name.empty() ? fallback : custom_name;
}

// Splits the colour wheel into six sectors. Hue wraps, so -0.25 counts as 0.75, and saturation is
// clamped to 0..1. For hue 0.25 and saturation 1, sector is 1.5, i is 1 and f is 0.5, so case 1
// gives {0.5, 1, 0}.
engine::Color Global::get_name_color() const {
  // HSV with value 1.
  const double h = name_hue - std::floor(name_hue);
  const double s = std::clamp(name_saturation, 0.0, 1.0);
  const double sector = h * 6.0;
  // A hue a hair below zero can round h up to exactly 1.0, which makes sector 6; the remainder
  // takes it back to sector 0.
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const double f = sector - std::floor(sector);
  const double p = 1.0 - s;
  const double q = 1.0 - s * f;
  const double t = 1.0 - s * (1.0 - f);
  switch (i) {
    case 0:
      return {1.0, t, p, 1.0};
    case 1:
      return {q, 1.0, p, 1.0};
    case 2:
      return {p, 1.0, t, 1.0};
    case 3:
      return {p, q, 1.0, 1.0};
    case 4:
      return {t, p, 1.0, 1.0};
    default:
      return {1.0, p, q, 1.0};
  }
}

std::string Global::name_color_hex() const {
  if (!has_name_color()) return {};
  const engine::Color c = get_name_color();
  auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  // Six hex digits and the terminating zero need seven bytes. The clamp holds each channel to
  // 0..255 and so to two digits: hue 0 with saturation 0.5 gives ff8080, since 0.5 * 255 = 127.5
  // rounds to 128.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
  return buffer;
}

engine::Vector2 Global::screen_to_world(engine::Vector2 point) const {
  return screen_to_world_ ? screen_to_world_(point) : point;
}

engine::Dictionary Global::screen_to_world_int(engine::Vector2 point) {
  engine::Dictionary d;
  // trunc cuts toward zero, so -3.7 becomes -3, where floor would give -4.
  d.set(engine::Variant("x"), engine::Variant(static_cast<long long>(std::trunc(point.x))));
  d.set(engine::Variant("y"), engine::Variant(static_cast<long long>(std::trunc(point.y))));
  return d;
}

double Global::get_ghost_speed_modifier() const {
  const sim::GhostSpeedFactor factor = sim::ghost_speed_factor(ghost_speed);
  return static_cast<double>(factor.numerator) / static_cast<double>(factor.denominator);
}

// -1 selects three-quarter speed and a positive value is a divisor: 2 gives 0.5 and 4 gives 0.25.
// Zero and values under -1 give full speed.
double Global::get_playback_speed_factor() const {
  if (playback_speed_mod == -1) return 0.75;
  if (playback_speed_mod > 0) return 1.0 / static_cast<double>(playback_speed_mod);
  return 1.0;
}

void Global::add_dir_contents(const std::filesystem::path& dir, std::vector<std::string>& files,
                              std::vector<std::string>& folders, bool recursive, const std::string& extension,
                              bool full_path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
  // A folder that cannot be opened adds nothing and reports no error.
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto name = it->path().filename().string();
    // Without full_path only the bare name is stored, even for entries in subfolders, so two files
    // of the same name in different folders look alike in the list.
    const std::string path = full_path ? (dir / name).string() : name;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      // Subfolders are listed only in a recursive walk, each ahead of its own contents.
      if (!recursive) continue;
      folders.push_back(path);
      add_dir_contents(full_path ? std::filesystem::path(path) : dir / name, files, folders, recursive,
                       extension, full_path);
      continue;
    }
    // A suffix test that minds case: ".txt" matches "a.txt" but not "a.TXT". The length check
    // keeps the subtraction below from wrapping round.
    if (extension.empty() || (path.size() >= extension.size() &&
                              path.compare(path.size() - extension.size(), extension.size(), extension) == 0))
      files.push_back(path);
  }
}

bool Global::winws_check() {
#ifdef _WIN32
  // The system's process list, not a shell command: nothing is started by name.
  int count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    if (Process32FirstW(snapshot, &entry)) {
      do {
        if (_wcsicmp(entry.szExeFile, L"winws.exe") == 0) ++count;
      } while (Process32NextW(snapshot, &entry));
    }
    CloseHandle(snapshot);
  }
  engine::log_info(LOG, "Number of winws processes: " + std::to_string(count));
  if (count > 0) {
    const QString text = QString::fromUtf8(
        "[EN]\n"
        "The \"winws\" process has been detected running on your machine.\n"
        "This process and several pieces of software using it (such as \"zapret\" and its variations) are "
        "known "
        "to crash Steam lobbies and cause major interruptions in online play.\n"
        "Until a proper fix is found, please refrain from joining multiplayer lobbies with any software "
        "using "
        "\"winws\" while it is running. Thank you.\n"
        "\n"
        "[RU]\n"
        "На вашем компьютере обнаружен запущенный процесс \"winws\".\n"
        "Известно, что этот процесс и несколько программ, использующих его (например, \"zapret\" и его "
        "вариации), приводят к сбоям в работе лобби Steam и серьезным перебоям в сетевой игре.\n"
        "Пока не будет найдено надлежащее исправление, пожалуйста, воздержитесь от присоединения к "
        "многопользовательским лобби с любым программным обеспечением, использующим \"winws\", пока оно "
        "запущено. Спасибо.");
    // The box is modal, so the flag is raised only after the user has closed it. A later check
    // that finds no such process does not lower it again.
    QMessageBox::warning(nullptr, QStringLiteral("Winws detected"), text);
    winws_detected = true;
  }
#endif
  return winws_detected;
}

}  // namespace app
