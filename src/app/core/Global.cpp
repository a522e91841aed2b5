/*
 * Drives the options from one macro table, STILLFRAME_OPTIONS, expanded again for names and kinds,
 * for reading, writing and storing by name, and for the defaults, so a new entry reaches all of
 * them. A value set by name or read from the player data passes check_value before it goes to a
 * setter or into its member. Some setters ask for a save themselves; others emit option_changed,
 * which start() connects to saving once the stored options are in place. Each object lists itself
 * on construction, and instance() hands out the latest one still alive.
 */
#include "app/core/Global.h"

// Here the instance, its start and the options: their table and checks, access by name, the setters
// and the stored options read back. The player data file, the services, the pointer and the Qt value
// bridge are each in a Global*.cpp of their own beside this one.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <QCoreApplication>

#include "engine/Log.h"
#include "sim/replay/Version.h"

namespace app {

namespace {

constexpr const char* LOG = "Global";

// Live instances in construction order; the last one is current. Tests build and drop their own in any
// order, so a plain "previous" link could be left pointing at a destroyed one.
std::vector<Global*>& live_instances() {
  // A local static exists from its first use, so a Global built during static initialisation
  // already finds the list.
  static std::vector<Global*> live;
  return live;
}
std::unique_ptr<Global> g_fallback;

// The enumerators must be spelled like the kind words in STILLFRAME_OPTIONS, because the macro in
// option_infos pastes those words after Kind::. The same words name the types in option_types.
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

// Both ends belong to the range.
struct Range {
  double min;
  double max;
};

// Gives the limits of a numeric option, or nothing when any value of its kind will do. ghost_speed
// takes 5 and refuses 6. For touch_readout_size the lower end is the smallest positive normal
// double, so 0 is already out. A new option with limits needs its line here, since the option
// table carries none.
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
  // *out is written only after the tests of its case have passed, so on an error the caller's
  // variant is unchanged. An empty text means success.
  switch (kind) {
    case Kind::Bool:
      if (!value.is_bool()) return std::string("expected ") + kind_name(kind);
      *out = value;
      return {};
    case Kind::Int: {
      // A real with no fraction is taken as a whole number: 3.0 becomes 3 and 3.5 is refused. The
      // bound of 9.0e15 lies just under 2^53, below which a double holds each whole number
      // exactly, and it also keeps the cast from overflowing.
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
      // A whole number is accepted and stored as a real, 1 as 1.0, so from_variant can later read
      // it with as_real.
      const double d = value.is_int() ? static_cast<double>(value.as_int()) : value.as_real();
      // This has to be tested apart from the range: both comparisons below are false for NaN,
      // which would pass as in range, and options without a range would take infinity.
      if (!std::isfinite(d)) return "not a finite number";
      if (auto range = range_of(name); range && (d < range->min || d > range->max)) return "out of range";
      *out = engine::Variant(d);
      return {};
    }
    case Kind::Text:
      if (!value.is_string()) return std::string("expected ") + kind_name(kind);
      // The one text option limited to a fixed set; the comparison is exact, so "Warn" is refused.
      if (name == "replay_version_mode") {
        const auto& modes = Global::REPLAY_VERSION_MODES();
        if (std::find(modes.begin(), modes.end(), value.as_string()) == modes.end())
          return "not a known mode";
      }
      *out = value;
      return {};
    case Kind::TextList: {
      if (!value.is_array()) return std::string("expected ") + kind_name(kind);
      // One item that is not a text refuses the whole list; nothing is taken over in part.
      for (const auto& item : value.as_array())
        if (!item.is_string()) return "expected a list of texts";
      *out = value.duplicate();
      return {};
    }
  }
  return "unknown type";
}

// One overload for each option type lets the macros write the same call for all of them. The
// overloads go by the exact C++ type, so a new option type needs a pair here, one in each
// direction.
engine::Variant to_variant(bool v) { return engine::Variant(v); }
engine::Variant to_variant(double v) { return engine::Variant(v); }
engine::Variant to_variant(std::int64_t v) { return engine::Variant(static_cast<long long>(v)); }
engine::Variant to_variant(const std::string& v) { return engine::Variant(v); }
engine::Variant to_variant(const std::vector<std::string>& v) {
  engine::Array list;
  for (const auto& s : v) list.push_back(engine::Variant(s));
  return engine::Variant(list);
}

// These read without checking, so the variant must have been through check_value for the matching
// kind first.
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
  // A null set marks a field that can be read but not written by name. A set that returns false
  // has refused the value and left the field as it was.
  const char* name;
  std::function<engine::Variant(const Global&)> get;
  std::function<bool(Global&, const engine::Variant&)> set;
};

// Builds the getter and setter of a plain member from its member pointer. T may be bool,
// std::int64_t or std::string; another type needs its own branch below, or its values would be
// checked as flags.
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
                        // The value goes through a local, so the member is touched only once the
                        // check has passed.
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
                   // Goes through the setter rather than the member, so mobile_ui_changed is
                   // emitted for a change by name too.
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
    // Read-only by name because it follows from cap_framerate; set_cap_framerate is what changes
    // it.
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
  // Without a fingerprint this is the bare version. With the fingerprint "ab12" it is the version
  // followed by "-ab12", so two runs with different fingerprints do not compare as the same
  // version.
  return MOD_FINGERPRINT.empty() ? std::string(sim::VERSION)
                                 : std::string(sim::VERSION) + "-" + MOD_FINGERPRINT;
}

const std::vector<std::string>& Global::MOD_DISABLE_VERSIONS() {
  static const std::vector<std::string> versions = {"1.10.0"};
  return versions;
}

// Names come in the order of the option table, and the list is built once.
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
  // The constructor adds the new object to the list, so back() is valid on the next line. The
  // fallback is made only when no instance is alive.
  if (live_instances().empty()) g_fallback = std::make_unique<Global>();
  return *live_instances().back();
}

// Unlike instance(), this asks without creating a fallback.
bool Global::has_instance() { return !live_instances().empty(); }

Global::Global(std::filesystem::path data_dir, QObject* parent)
    : QObject(parent), data_dir_(std::move(data_dir)) {
  rng_.randomize();
  setObjectName("Global");
  // Written directly, without set_mobile_ui: nobody can be connected to an object still being
  // built. A stored force_alt_ui corrects it later, in start().
  mobile_ui = is_mobile_device;
  live_instances().push_back(this);
  // There may be no application object yet; such an instance runs without the event filter.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Global::~Global() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  // Done while this object is still in the live list, so code reached from here that asks for
  // instance() finds a living one and does not build a fallback.
  flush_pending_save();
  auto& live = live_instances();
  // Removes by address and not from the end, so instances may go in any order and the last
  // remaining one is current.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Reads the player data, applies its options and then announces them. Listeners for music, display
// and volume must be connected before this call, because the signals are emitted here once. A
// second call does nothing.
void Global::start() {
  if (started_) return;
  started_ = true;
  winws_check();
  const engine::Dictionary data = get_player_data();
  // When the data has no "options", the nil default is passed on, and apply_stored_options leaves
  // the built-in values in place without a warning.
  apply_stored_options(data.get(engine::Variant("options"), engine::Variant()));
  rng_.randomize();
  // These setters get their own members' values: nothing changes, but the music starts or stops
  // and the display signals go out with the loaded settings.
  set_music_enabled(music_enabled);
  set_fullscreen(fullscreen);
  set_cap_framerate(cap_framerate);
  set_vsync(vsync);
  for (const char* name : {"master_value", "fx_value", "ui_value", "music_value"}) emit_volume(name);
  // Connected last, so the option_changed signals sent while the stored options were applied cause
  // no save through this connection. From here on, a setter that only emits the signal is saved as
  // well.
  connect(this, &Global::option_changed, this,
          [this](const QString&, const QVariant&) { save_options_after_change(); });
}

// ---------------------------------------------------------------------------------------------------
// Access by name

engine::Variant Global::get(std::string_view name) const {
// Expands to one comparison for each option. Options are looked up before the run-time fields, and
// a name found in neither gives a nil variant.
#define STILLFRAME_GET_OPTION(kind, field_name, def) \
  if (name == #field_name) return to_variant(field_name);
  STILLFRAME_OPTIONS(STILLFRAME_GET_OPTION)
#undef STILLFRAME_GET_OPTION
  if (const auto* f = find_runtime_field(name)) return f->get(*this);
  return engine::Variant();
}

// Sets an option or a writable run-time field by name. It returns false, with a warning in the
// log, for an unknown name, a read-only field or a value that does not fit, and then changes
// nothing.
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
  // Options with a setter go through it, so that its signal or save happens. A new option with a
  // setter needs its branch here, or it falls to the last one, which only writes the member.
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
// Plain options are written without a save; save_option is the call that adds one. emit_volume
// then sends a signal only if the name is one of the four volumes.
#define STILLFRAME_SET_OPTION(kind, field_name, def) \
  if (name == #field_name) from_variant(checked, field_name);
    STILLFRAME_OPTIONS(STILLFRAME_SET_OPTION)
#undef STILLFRAME_SET_OPTION
    emit_volume(std::string(name));
  }
  return true;
}

bool Global::save_option(const std::string& name, const engine::Variant& value) {
  // Run-time fields are refused here although set_option would accept them, because they are not
  // written with the options.
  if (!is_option(name)) {
    engine::log_warning(LOG, "save_option: no option named \"" + name + "\"");
    return false;
  }
  if (!set_option(name, value)) return false;
  // Some setters have already asked for a save by now; this call covers the options whose setters
  // do not, such as the volumes.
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

// Other names match no line and send nothing, so callers may pass any option name.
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
  // The member changes first, so the signal's receivers and the save both find the new value.
  fullscreen = on;
  Q_EMIT fullscreen_changed(on);
  save_options_after_change();
}

void Global::set_cap_framerate(bool on) {
  cap_framerate = on;
  // The target follows the switch: FRAME_CAP when on, 0 when off. The signal carries this number
  // and not the flag.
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
  // No signal goes out for this one; code that draws hitboxes has to read the member.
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
  // There is no direct save here: the connection made in start() answers this signal with one.
  // Receivers still see the old mobile_ui, which changes on the next line.
  Q_EMIT option_changed("force_alt_ui", on);
  // The switch inverts the layout that suits the device. On a mobile device it gives the other
  // layout (true != true is false), on a desktop the mobile one (false != true is true), and when
  // off the device decides.
  set_mobile_ui(is_mobile_device != force_alt_ui);
}

// The layout is not stored. A value set here directly lasts until set_force_alt_ui works it out
// again.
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

// The range is checked by set_option and not here, so a direct caller must pass a finite, positive
// size.
void Global::set_touch_readout_size(double size) {
  touch_readout_size = size;
  Q_EMIT option_changed("touch_readout_size", size);
}

// ---------------------------------------------------------------------------------------------------
// Stored options

engine::Dictionary Global::get_default_player_data() {
  engine::Dictionary data;
  data.set(engine::Variant("username"), engine::Variant(""));
  data.set(engine::Variant("last_style"), engine::Variant(""));
  data.set(engine::Variant("last_game_format"), engine::Variant(""));
  data.set(engine::Variant("opened_mod_sensitive_versions"), engine::Variant(engine::Array()));
  // The built-in defaults, independent of the current values.
  engine::Dictionary options;
// The conversion to the option's own type picks the right to_variant. A bare text literal, for
// example, would turn into a bool sooner than into a std::string and be stored as a flag.
#define STILLFRAME_DEFAULT_OPTION(kind, field_name, def) \
  options.set(engine::Variant(#field_name), to_variant(option_types::kind(def)));
  STILLFRAME_OPTIONS(STILLFRAME_DEFAULT_OPTION)
#undef STILLFRAME_DEFAULT_OPTION
  data.set(engine::Variant("options"), engine::Variant(options));
  return data;
}

// Applies the entries one by one, so a bad or unknown one is logged and skipped while the rest
// still take effect. Options that are not in the dictionary keep their current values.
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
    // The member is still untouched here, so get(name) in the message shows the value that stays
    // in force.
    if (const std::string error = check_value(name, info->kind, value, &checked); !error.empty()) {
      engine::log_warning(LOG, "stored option \"" + name + "\" = " + value.to_display_string() +
                                   " ignored (" + error + "); keeping " + get(name).to_display_string());
      continue;
    }
    // These four run once more right after, with the applied values; storing them is enough here.
    if (name == "music_enabled" || name == "fullscreen" || name == "cap_framerate" || name == "vsync") {
// Writes the member alone, without signal, music or save. start() must therefore call the four
// setters afterwards, or the loaded values would have no effect.
#define STILLFRAME_STORE_OPTION(kind, field_name, def) \
  if (name == #field_name) from_variant(checked, field_name);
      STILLFRAME_OPTIONS(STILLFRAME_STORE_OPTION)
#undef STILLFRAME_STORE_OPTION
      continue;
    }
    // The value already has the option's own type and range, so the second check inside set_option
    // passes. Going through it runs the setter, which for force_alt_ui also works out mobile_ui.
    set_option(name, checked);
  }
}

}  // namespace app
