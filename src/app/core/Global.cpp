#include "app/core/Global.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

#ifdef _WIN32
#include <QMessageBox>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#endif

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/chars/CustomCharacters.h"
#include "sim/match/Game.h"
#include "sim/match/GhostSpeed.h"
#include "sim/replay/Version.h"

namespace app {

namespace {

constexpr const char* LOG = "Global";

// Live instances in construction order; the last one is current. Tests build and drop their own in any
// order, so a plain "previous" link could be left pointing at a destroyed one.
std::vector<Global*>& live_instances() {
  static std::vector<Global*> live;
  return live;
}
std::unique_ptr<Global> g_fallback;

enum class Kind { Bool, Real, Int, Text, TextList };

struct OptionInfo {
  const char* name;
  Kind kind;
};

const std::vector<OptionInfo>& option_infos() {
  static const std::vector<OptionInfo> infos = {
#define STILLFRAME_OPTION_INFO(kind, name, def) {#name, Kind::kind},
      STILLFRAME_OPTIONS(STILLFRAME_OPTION_INFO)
#undef STILLFRAME_OPTION_INFO
  };
  return infos;
}

const OptionInfo* find_option(std::string_view name) {
  for (const auto& info : option_infos())
    if (name == info.name) return &info;
  return nullptr;
}

struct Range {
  double min;
  double max;
};

std::optional<Range> range_of(std::string_view name) {
  if (name == "ghost_speed") return Range{1, 5};
  if (name == "default_dojo") return Range{0, std::numeric_limits<std::int32_t>::max()};
  if (name == "master_value" || name == "fx_value" || name == "ui_value" || name == "music_value" ||
      name == "name_hue" || name == "name_saturation")
    return Range{0.0, 1.0};
  // The readout clamps the factor itself; only nonsense (zero, negative) is refused.
  if (name == "touch_readout_size") return Range{std::numeric_limits<double>::min(), 1.0e6};
  return std::nullopt;
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Bool:
      return "a flag";
    case Kind::Real:
      return "a number";
    case Kind::Int:
      return "a whole number";
    case Kind::Text:
      return "a text";
    case Kind::TextList:
      return "a list of texts";
  }
  return "?";
}

// Checks a value against an option's type and range and gives it in the option's own type.
// Returns an error text when the value does not fit.
std::string check_value(std::string_view name, Kind kind, const engine::Variant& value,
                        engine::Variant* out) {
  switch (kind) {
    case Kind::Bool:
      if (!value.is_bool()) return std::string("expected ") + kind_name(kind);
      *out = value;
      return {};
    case Kind::Int: {
      std::int64_t n = 0;
      if (value.is_int()) {
        n = value.as_int();
      } else if (value.is_real() && std::isfinite(value.as_real()) &&
                 std::trunc(value.as_real()) == value.as_real() && std::fabs(value.as_real()) < 9.0e15) {
        n = static_cast<std::int64_t>(value.as_real());
      } else {
        return std::string("expected ") + kind_name(kind);
      }
      if (auto range = range_of(name); range && (n < range->min || n > range->max)) return "out of range";
      *out = engine::Variant(static_cast<long long>(n));
      return {};
    }
    case Kind::Real: {
      if (!value.is_number()) return std::string("expected ") + kind_name(kind);
      const double d = value.is_int() ? static_cast<double>(value.as_int()) : value.as_real();
      if (!std::isfinite(d)) return "not a finite number";
      if (auto range = range_of(name); range && (d < range->min || d > range->max)) return "out of range";
      *out = engine::Variant(d);
      return {};
    }
    case Kind::Text:
      if (!value.is_string()) return std::string("expected ") + kind_name(kind);
      if (name == "replay_version_mode") {
        const auto& modes = Global::REPLAY_VERSION_MODES();
        if (std::find(modes.begin(), modes.end(), value.as_string()) == modes.end())
          return "not a known mode";
      }
      *out = value;
      return {};
    case Kind::TextList: {
      if (!value.is_array()) return std::string("expected ") + kind_name(kind);
      for (const auto& item : value.as_array())
        if (!item.is_string()) return "expected a list of texts";
      *out = value.duplicate();
      return {};
    }
  }
  return "unknown type";
}

engine::Variant to_variant(bool v) { return engine::Variant(v); }
engine::Variant to_variant(double v) { return engine::Variant(v); }
engine::Variant to_variant(std::int64_t v) { return engine::Variant(static_cast<long long>(v)); }
engine::Variant to_variant(const std::string& v) { return engine::Variant(v); }
engine::Variant to_variant(const std::vector<std::string>& v) {
  engine::Array list;
  for (const auto& s : v) list.push_back(engine::Variant(s));
  return engine::Variant(list);
}

void from_variant(const engine::Variant& v, bool& out) { out = v.as_bool(); }
void from_variant(const engine::Variant& v, double& out) { out = v.as_real(); }
void from_variant(const engine::Variant& v, std::int64_t& out) { out = v.as_int(); }
void from_variant(const engine::Variant& v, std::string& out) { out = v.as_string(); }
void from_variant(const engine::Variant& v, std::vector<std::string>& out) {
  out.clear();
  for (const auto& item : v.as_array()) out.push_back(item.as_string());
}

// The run-time fields and layout flags readable by name (none of them is stored).
struct RuntimeField {
  const char* name;
  std::function<engine::Variant(const Global&)> get;
  std::function<bool(Global&, const engine::Variant&)> set;
};

template <typename T>
RuntimeField field(const char* name, T Global::*member) {
  return RuntimeField{name, [member](const Global& g) { return to_variant(g.*member); },
                      [member](Global& g, const engine::Variant& v) {
                        T probe{};
                        engine::Variant checked;
                        Kind kind = Kind::Bool;
                        if constexpr (std::is_same_v<T, bool>) kind = Kind::Bool;
                        if constexpr (std::is_same_v<T, std::int64_t>) kind = Kind::Int;
                        if constexpr (std::is_same_v<T, std::string>) kind = Kind::Text;
                        if (!check_value("", kind, v, &checked).empty()) return false;
                        from_variant(checked, probe);
                        g.*member = probe;
                        return true;
                      }};
}

const std::vector<RuntimeField>& runtime_fields() {
  static const std::vector<RuntimeField> fields = [] {
    std::vector<RuntimeField> f;
    f.push_back(
        {"is_mobile_device", [](const Global& g) { return engine::Variant(g.is_mobile_device); }, nullptr});
    f.push_back({"mobile_ui", [](const Global& g) { return engine::Variant(g.mobile_ui); },
                 [](Global& g, const engine::Variant& v) {
                   if (!v.is_bool()) return false;
                   g.set_mobile_ui(v.as_bool());
                   return true;
                 }});
    f.push_back(field("reload_pending", &Global::reload_pending));
    f.push_back(field("reloading", &Global::reloading));
    f.push_back(field("return_to_multiplayer", &Global::return_to_multiplayer));
    f.push_back(field("return_to_multiplayer_direct", &Global::return_to_multiplayer_direct));
    f.push_back(field("css_open", &Global::css_open));
    f.push_back(field("mods_loaded", &Global::mods_loaded));
    f.push_back(field("loading_character", &Global::loading_character));
    f.push_back(field("loading_progress", &Global::loading_progress));
    f.push_back(field("mods_disabled_by_version_transition", &Global::mods_disabled_by_version_transition));
    f.push_back(field("mods_disabled_by_crash", &Global::mods_disabled_by_crash));
    f.push_back(field("MOD_FINGERPRINT", &Global::MOD_FINGERPRINT));
    f.push_back({"mouse_world_position",
                 [](const Global& g) { return engine::Variant(g.mouse_world_position); },
                 [](Global& g, const engine::Variant& v) {
                   if (!v.is_vector2()) return false;
                   g.mouse_world_position = v.as_vector2();
                   return true;
                 }});
    f.push_back(field("frame_advance", &Global::frame_advance));
    f.push_back(field("playback_speed_mod", &Global::playback_speed_mod));
    f.push_back(field("lobby_busy_mode", &Global::lobby_busy_mode));
    f.push_back(field("ui_hidden", &Global::ui_hidden));
    f.push_back(field("forfeit_buttons_enabled", &Global::forfeit_buttons_enabled));
    f.push_back(field("winws_detected", &Global::winws_detected));
    f.push_back({"target_fps", [](const Global& g) { return engine::Variant(g.target_fps); }, nullptr});
    return f;
  }();
  return fields;
}

const RuntimeField* find_runtime_field(std::string_view name) {
  for (const auto& f : runtime_fields())
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& Global::REPLAY_VERSION_MODES() {
  static const std::vector<std::string> modes = {"all", "warn", "same"};
  return modes;
}

std::string Global::running_version() const {
  return MOD_FINGERPRINT.empty() ? std::string(sim::VERSION)
                                 : std::string(sim::VERSION) + "-" + MOD_FINGERPRINT;
}

const std::vector<std::string>& Global::MOD_DISABLE_VERSIONS() {
  static const std::vector<std::string> versions = {"1.10.0"};
  return versions;
}

const std::vector<std::string>& Global::option_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& info : option_infos()) n.emplace_back(info.name);
    return n;
  }();
  return names;
}

bool Global::is_option(std::string_view name) { return find_option(name) != nullptr; }

Global& Global::instance() {
  if (live_instances().empty()) g_fallback = std::make_unique<Global>();
  return *live_instances().back();
}

bool Global::has_instance() { return !live_instances().empty(); }

Global::Global(std::filesystem::path data_dir, QObject* parent)
    : QObject(parent), data_dir_(std::move(data_dir)) {
  rng_.randomize();
  setObjectName("Global");
  mobile_ui = is_mobile_device;
  live_instances().push_back(this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Global::~Global() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  flush_pending_save();
  auto& live = live_instances();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Global::start() {
  if (started_) return;
  started_ = true;
  winws_check();
  const engine::Dictionary data = get_player_data();
  apply_stored_options(data.get(engine::Variant("options"), engine::Variant()));
  rng_.randomize();
  set_music_enabled(music_enabled);
  set_fullscreen(fullscreen);
  set_cap_framerate(cap_framerate);
  set_vsync(vsync);
  for (const char* name : {"master_value", "fx_value", "ui_value", "music_value"}) emit_volume(name);
  connect(this, &Global::option_changed, this,
          [this](const QString&, const QVariant&) { save_options_after_change(); });
}

// ---------------------------------------------------------------------------------------------------
// Access by name

engine::Variant Global::get(std::string_view name) const {
#define STILLFRAME_GET_OPTION(kind, field_name, def) \
  if (name == #field_name) return to_variant(field_name);
  STILLFRAME_OPTIONS(STILLFRAME_GET_OPTION)
#undef STILLFRAME_GET_OPTION
  if (const auto* f = find_runtime_field(name)) return f->get(*this);
  return engine::Variant();
}

bool Global::set_option(std::string_view name, const engine::Variant& value) {
  const OptionInfo* info = find_option(name);
  if (!info) {
    const auto* f = find_runtime_field(name);
    if (f && f->set && f->set(*this, value)) return true;
    engine::log_warning(LOG, "cannot set \"" + std::string(name) + "\" to " + value.to_display_string());
    return false;
  }
  engine::Variant checked;
  if (const std::string error = check_value(name, info->kind, value, &checked); !error.empty()) {
    engine::log_warning(
        LOG, "option \"" + std::string(name) + "\" not set to " + value.to_display_string() + ": " + error);
    return false;
  }
  if (name == "music_enabled") {
    set_music_enabled(checked.as_bool());
  } else if (name == "fullscreen") {
    set_fullscreen(checked.as_bool());
  } else if (name == "cap_framerate") {
    set_cap_framerate(checked.as_bool());
  } else if (name == "vsync") {
    set_vsync(checked.as_bool());
  } else if (name == "show_hitboxes") {
    set_hitboxes(checked.as_bool());
  } else if (name == "show_playback_controls") {
    set_playback_controls(checked.as_bool());
  } else if (name == "auto_clear_particles") {
    set_auto_clear_particles(checked.as_bool());
  } else if (name == "force_alt_ui") {
    set_force_alt_ui(checked.as_bool());
  } else if (name == "show_boot_ui") {
    set_show_boot_ui(checked.as_bool());
  } else if (name == "load_modlist_when_mods_disabled") {
    set_load_modlist_when_mods_disabled(checked.as_bool());
  } else if (name == "show_border_art") {
    set_show_border_art(checked.as_bool());
  } else if (name == "touch_readout_enabled") {
    set_touch_readout_enabled(checked.as_bool());
  } else if (name == "touch_readout_size") {
    set_touch_readout_size(checked.as_real());
  } else {
#define STILLFRAME_SET_OPTION(kind, field_name, def) \
  if (name == #field_name) from_variant(checked, field_name);
    STILLFRAME_OPTIONS(STILLFRAME_SET_OPTION)
#undef STILLFRAME_SET_OPTION
    emit_volume(std::string(name));
  }
  return true;
}

bool Global::save_option(const std::string& name, const engine::Variant& value) {
  if (!is_option(name)) {
    engine::log_warning(LOG, "save_option: no option named \"" + name + "\"");
    return false;
  }
  if (!set_option(name, value)) return false;
  save_options_after_change();
  return true;
}

engine::Dictionary Global::options_dictionary() const {
  engine::Dictionary options;
#define STILLFRAME_DICT_OPTION(kind, field_name, def) \
  options.set(engine::Variant(#field_name), to_variant(field_name));
  STILLFRAME_OPTIONS(STILLFRAME_DICT_OPTION)
#undef STILLFRAME_DICT_OPTION
  // The server index is chosen afresh each time; only its default goes to the file.
  options.set(engine::Variant("default_dojo"), engine::Variant(0));
  return options;
}

void Global::emit_volume(const std::string& name) {
  if (name == "master_value") Q_EMIT volume_changed(BUS_MASTER, master_value);
  if (name == "fx_value") Q_EMIT volume_changed(BUS_FX, fx_value);
  if (name == "ui_value") Q_EMIT volume_changed(BUS_UI, ui_value);
  if (name == "music_value") Q_EMIT volume_changed(BUS_MUSIC, music_value);
}

// ---------------------------------------------------------------------------------------------------
// Setters

void Global::set_music_enabled(bool on) {
  music_enabled = on;
  if (on)
    play_random_song();
  else
    Q_EMIT music_stop_requested();
}

void Global::set_fullscreen(bool on) {
  fullscreen = on;
  Q_EMIT fullscreen_changed(on);
  save_options_after_change();
}

void Global::set_cap_framerate(bool on) {
  cap_framerate = on;
  target_fps = on ? FRAME_CAP : 0;
  Q_EMIT frame_cap_changed(target_fps);
  save_options_after_change();
}

void Global::set_vsync(bool on) {
  vsync = on;
  Q_EMIT vsync_changed(on);
  save_options_after_change();
}

void Global::set_hitboxes(bool on) {
  show_hitboxes = on;
  save_options_after_change();
}

void Global::set_playback_controls(bool on) {
  show_playback_controls = on;
  save_options_after_change();
}

void Global::set_auto_clear_particles(bool on) {
  auto_clear_particles = on;
  save_options_after_change();
}

void Global::set_force_alt_ui(bool on) {
  force_alt_ui = on;
  Q_EMIT option_changed("force_alt_ui", on);
  set_mobile_ui(is_mobile_device != force_alt_ui);
}

void Global::set_mobile_ui(bool on) {
  mobile_ui = on;
  Q_EMIT mobile_ui_changed(on);
}

void Global::set_show_boot_ui(bool on) {
  show_boot_ui = on;
  Q_EMIT option_changed("show_boot_ui", on);
}

void Global::set_load_modlist_when_mods_disabled(bool on) {
  load_modlist_when_mods_disabled = on;
  Q_EMIT option_changed("load_modlist_when_mods_disabled", on);
}

void Global::set_show_border_art(bool on) {
  show_border_art = on;
  Q_EMIT option_changed("show_border_art", on);
}

void Global::set_touch_readout_enabled(bool on) {
  touch_readout_enabled = on;
  Q_EMIT option_changed("touch_readout_enabled", on);
}

void Global::set_touch_readout_size(double size) {
  touch_readout_size = size;
  Q_EMIT option_changed("touch_readout_size", size);
}

// ---------------------------------------------------------------------------------------------------
// Player data file

std::filesystem::path Global::data_dir() const {
  return data_dir_.empty() ? engine::user_data_dir() : data_dir_;
}

std::filesystem::path Global::player_data_path() const { return data_dir() / PLAYER_DATA_FILE; }

engine::Dictionary Global::get_default_player_data() {
  engine::Dictionary data;
  data.set(engine::Variant("username"), engine::Variant(""));
  data.set(engine::Variant("last_style"), engine::Variant(""));
  data.set(engine::Variant("last_game_format"), engine::Variant(""));
  data.set(engine::Variant("opened_mod_sensitive_versions"), engine::Variant(engine::Array()));
  // The built-in defaults, independent of the current values.
  engine::Dictionary options;
#define STILLFRAME_DEFAULT_OPTION(kind, field_name, def) \
  options.set(engine::Variant(#field_name), to_variant(option_types::kind(def)));
  STILLFRAME_OPTIONS(STILLFRAME_DEFAULT_OPTION)
#undef STILLFRAME_DEFAULT_OPTION
  data.set(engine::Variant("options"), engine::Variant(options));
  return data;
}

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

std::optional<engine::Dictionary> Global::read_file_object(bool* missing, bool* blocked) {
  *missing = false;
  *blocked = false;
  const auto path = player_data_path();
  std::error_code ec;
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
  if (missing) {
    save_player_data(defaults);
    return defaults;
  }
  if (!data) return defaults;
  // One level deep: a missing option inside "options" stays missing here.
  for (const auto& [key, value] : defaults)
    if (!data->has(key)) data->set(key, value);
  return *data;
}

bool Global::save_player_data(const engine::Dictionary& data) {
  engine::Dictionary merged = get_default_player_data();
  bool missing = false;
  bool blocked = false;
  if (auto existing = read_file_object(&missing, &blocked)) merged = *existing;
  if (blocked) return false;
  for (const auto& [key, value] : data) merged.set(key, value);
  return write_player_data(merged);
}

bool Global::write_player_data(const engine::Dictionary& data) {
  const auto dir = data_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto path = dir / PLAYER_DATA_FILE;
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
  return !opened.as_array().has(engine::Variant(base_version));
}

bool Global::mark_mod_sensitive_version_opened(const std::string& version) {
  engine::Array opened;
  if (const auto data = peek_file_object()) {
    const engine::Variant listed =
        data->get(engine::Variant("opened_mod_sensitive_versions"), engine::Variant());
    if (listed.is_array()) opened = listed.as_array().duplicate();
  }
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
  QTimer::singleShot(0, this, [this] { flush_pending_save(); });
}

void Global::flush_pending_save() {
  if (!save_pending_) return;
  save_pending_ = false;
  save_options();
}

void Global::set_file_writer(FileWriter writer) { writer_ = std::move(writer); }

void Global::apply_stored_options(const engine::Variant& options) {
  if (!options.is_dictionary()) {
    if (!options.is_nil())
      engine::log_warning(LOG, "\"options\" in the player data is not an object; using defaults");
    return;
  }
  for (const auto& [key, value] : options.as_dictionary()) {
    if (!key.is_string()) continue;
    const std::string& name = key.as_string();
    const OptionInfo* info = find_option(name);
    if (!info) {
      // The forfeit switch is the player's to keep. The other run-time fields describe this run only
      // (a stored "reloading" would hold the next start half-way), so the file never sets them.
      if (name == "forfeit_buttons_enabled") {
        if (value.is_bool()) {
          forfeit_buttons_enabled = value.as_bool();
        } else {
          engine::log_warning(LOG, "stored option \"" + name + "\" = " + value.to_display_string() +
                                       " ignored: expected a flag");
        }
        continue;
      }
      engine::log_info(LOG, "ignored the stored option \"" + name + "\"");
      continue;
    }
    engine::Variant checked;
    if (const std::string error = check_value(name, info->kind, value, &checked); !error.empty()) {
      engine::log_warning(LOG, "stored option \"" + name + "\" = " + value.to_display_string() +
                                   " ignored (" + error + "); keeping " + get(name).to_display_string());
      continue;
    }
    // These four run once more right after, with the applied values; storing them is enough here.
    if (name == "music_enabled" || name == "fullscreen" || name == "cap_framerate" || name == "vsync") {
#define STILLFRAME_STORE_OPTION(kind, field_name, def) \
  if (name == #field_name) from_variant(checked, field_name);
      STILLFRAME_OPTIONS(STILLFRAME_STORE_OPTION)
#undef STILLFRAME_STORE_OPTION
      continue;
    }
    set_option(name, checked);
  }
}

// ---------------------------------------------------------------------------------------------------
// Services

void Global::reload() {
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
  return characters_.refresh(
      std::move(load), std::move(next_frame), [this](const std::string& text) { loading_progress = text; },
      std::move(done));
}

void Global::set_current_game(sim::Game* game) {
  if (game && game->is_ghost) return;
  current_game_ = game;
}

void Global::clear_current_game(const sim::Game* game) {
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

engine::Color Global::get_name_color() const {
  // HSV with value 1.
  const double h = name_hue - std::floor(name_hue);
  const double s = std::clamp(name_saturation, 0.0, 1.0);
  const double sector = h * 6.0;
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
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
  return buffer;
}

engine::Vector2 Global::screen_to_world(engine::Vector2 point) const {
  return screen_to_world_ ? screen_to_world_(point) : point;
}

engine::Dictionary Global::screen_to_world_int(engine::Vector2 point) {
  engine::Dictionary d;
  d.set(engine::Variant("x"), engine::Variant(static_cast<long long>(std::trunc(point.x))));
  d.set(engine::Variant("y"), engine::Variant(static_cast<long long>(std::trunc(point.y))));
  return d;
}

double Global::get_ghost_speed_modifier() const {
  const sim::GhostSpeedFactor factor = sim::ghost_speed_factor(ghost_speed);
  return static_cast<double>(factor.numerator) / static_cast<double>(factor.denominator);
}

double Global::get_playback_speed_factor() const {
  if (playback_speed_mod == -1) return 0.75;
  if (playback_speed_mod > 0) return 1.0 / static_cast<double>(playback_speed_mod);
  return 1.0;
}

bool Global::is_point_over_window(QPoint global_point, const QWidget* control) const {
  if (!started_) return false;
  for (QWidget* w : QApplication::allWidgets()) {
    if (!w->property("ui_window").toBool() || !w->isVisible()) continue;
    if (control && (w == control || w->isAncestorOf(control))) continue;
    if (is_mouse_in_control(w, QPointF(global_point))) return true;
  }
  return false;
}

QRectF Global::screen_rect(const QWidget* control) {
  if (!control) return {};
  return QRectF(control->mapToGlobal(QPointF(0, 0)), control->mapToGlobal(QPointF(control->size().width(),
                                                                                   control->size().height())))
      .normalized();
}

QPoint Global::frame_pointer() {
  if (pointer_frame_open_ && frame_pointer_) return *frame_pointer_;
  const QPoint pointer = seen_pointer_ ? *seen_pointer_ : QCursor::pos();
  if (pointer_frame_open_) frame_pointer_ = pointer;
  return pointer;
}

bool Global::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Wheel:
      // Sent ones may be plain events without a place.
      if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
        seen_pointer_ = pointer->globalPosition().toPoint();
      break;
    case QEvent::Leave: {
      // Out of a window no event follows the pointer: the display server is asked again.
      const auto* widget = qobject_cast<const QWidget*>(watched);
      if ((widget && widget->isWindow()) || qobject_cast<const QWindow*>(watched)) seen_pointer_.reset();
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void Global::begin_pointer_frame() {
  pointer_frame_open_ = true;
  frame_pointer_.reset();
}

void Global::end_pointer_frame() {
  pointer_frame_open_ = false;
  frame_pointer_.reset();
}

QRectF Global::shown_screen_rect(const QWidget* control) {
  if (!control) return {};
  // In the control's own pixels: each parent's rectangle cuts it, up to the top of its tree.
  // The parents' origins are summed on the way up (mapping from each parent walked the tree again).
  QRectF shown(QPointF(0, 0), QSizeF(control->size()));
  QPoint origin(0, 0);
  for (const QWidget* w = control; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    origin -= w->pos();
    shown &= QRectF(QPointF(origin), QSizeF(parent->size()));
  }
  if (shown.isEmpty()) return {};
  return QRectF(control->mapToGlobal(shown.topLeft()), control->mapToGlobal(shown.bottomRight())).normalized();
}

bool Global::contains_point(const QRectF& rect, QPointF point) {
  return point.x() >= rect.left() && point.y() >= rect.top() && point.x() < rect.right() &&
         point.y() < rect.bottom();
}

bool Global::is_mouse_in_control(const QWidget* control, QPointF global_point) {
  if (!control) return false;
  const QPointF local = control->mapFromGlobal(global_point);
  return contains_point(QRectF(QPointF(0, 0), QSizeF(control->size())), local);
}

QWindow* Global::native_window(const QWidget* control) {
  if (!control) return nullptr;
  const QWidget* top = control->window();
  // A tree embedded in a graphics view has no platform window of its own.
  if (const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget()) {
    if (const QGraphicsScene* scene = proxy->scene(); scene && !scene->views().isEmpty())
      return native_window(scene->views().constFirst());
    return nullptr;
  }
  return top->windowHandle();
}

void Global::add_dir_contents(const std::filesystem::path& dir, std::vector<std::string>& files,
                              std::vector<std::string>& folders, bool recursive, const std::string& extension,
                              bool full_path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto name = it->path().filename().string();
    const std::string path = full_path ? (dir / name).string() : name;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      if (!recursive) continue;
      folders.push_back(path);
      add_dir_contents(full_path ? std::filesystem::path(path) : dir / name, files, folders, recursive,
                       extension, full_path);
      continue;
    }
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
    QMessageBox::warning(nullptr, QStringLiteral("Winws detected"), text);
    winws_detected = true;
  }
#endif
  return winws_detected;
}

// ---------------------------------------------------------------------------------------------------
// Qt value bridge

QVariant Global::to_qvariant(const engine::Variant& value) {
  using T = engine::Variant::Type;
  switch (value.type()) {
    case T::Nil:
      return QVariant();
    case T::Bool:
      return QVariant(value.as_bool());
    case T::Int:
      return QVariant(static_cast<qlonglong>(value.as_int()));
    case T::Real:
      return QVariant(value.as_real());
    case T::String:
      return QVariant(QString::fromStdString(value.as_string()));
    case T::Color: {
      const auto& c = value.as_color();
      return QVariant(QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                                       static_cast<float>(c.b), static_cast<float>(c.a)));
    }
    case T::Vector2:
      return QVariant(QPointF(value.as_vector2().x, value.as_vector2().y));
    case T::Bytes: {
      const auto& b = value.as_bytes();
      return QVariant(QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    }
    case T::Array: {
      QVariantList list;
      for (const auto& item : value.as_array()) list.push_back(to_qvariant(item));
      return list;
    }
    case T::Dictionary: {
      QVariantMap map;
      for (const auto& [k, v] : value.as_dictionary())
        map.insert(k.is_string() ? QString::fromStdString(k.as_string())
                                 : QString::fromStdString(k.to_display_string()),
                   to_qvariant(v));
      return map;
    }
  }
  return QVariant();
}

engine::Variant Global::from_qvariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return engine::Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return engine::Variant(static_cast<long long>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return engine::Variant(value.toDouble());
    case QMetaType::QString:
      return engine::Variant(value.toString().toStdString());
    case QMetaType::QStringList: {
      engine::Array list;
      for (const auto& s : value.toStringList()) list.push_back(engine::Variant(s.toStdString()));
      return engine::Variant(list);
    }
    case QMetaType::QVariantList: {
      engine::Array list;
      for (const auto& item : value.toList()) list.push_back(from_qvariant(item));
      return engine::Variant(list);
    }
    case QMetaType::QVariantMap: {
      engine::Dictionary dict;
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it)
        dict.set(engine::Variant(it.key().toStdString()), from_qvariant(it.value()));
      return engine::Variant(dict);
    }
    case QMetaType::QColor: {
      const QColor c = value.value<QColor>();
      return engine::Variant(engine::Color{c.redF(), c.greenF(), c.blueF(), c.alphaF()});
    }
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
      const QPointF p = value.toPointF();
      return engine::Variant(engine::Vector2{p.x(), p.y()});
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return engine::Variant(engine::Bytes(bytes.begin(), bytes.end()));
    }
    default:
      return engine::Variant();
  }
}

}  // namespace app
