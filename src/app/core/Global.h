#pragma once
// The application-wide singleton: the user's options (named fields, read directly), the player data
// file, the option and layout signals and the services that the whole front end shares.
//
// Reading is direct (`Global::instance().show_hitboxes`). Writing an option goes through its setter or
// through `save_option` / `set_option`, so that signals and the one coalesced save per frame follow.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

#include "app/core/CharacterCache.h"
#include "engine/BetterRng.h"
#include "engine/Files.h"
#include "engine/Variant.h"

class QWidget;
class QWindow;

namespace engine {
class ResourceTree;
class SceneLoader;
}  // namespace engine

namespace mods::chars {
class CustomCharacters;
}

namespace net {
class Network;
}

namespace sim {
class Game;
}

namespace app {

// The 52 stored options in file order: X(kind, name, default). Kinds: Bool, Real, Int, Text, TextList.
#define STILLFRAME_OPTIONS(X)                            \
  X(Bool, music_enabled, true)                           \
  X(Bool, freeze_ghost_prediction, true)                 \
  X(Bool, freeze_ghost_sound, true)                      \
  X(Bool, ghost_afterimages, true)                       \
  X(Bool, fullscreen, false)                             \
  X(Bool, cap_framerate, true)                           \
  X(Bool, vsync, true)                                   \
  X(Bool, xyplot_invert_snap, false)                     \
  X(Bool, quick_cast_hslider, false)                     \
  X(Bool, quick_cast_xyplot, true)                       \
  X(Int, ghost_speed, 2)                                 \
  X(Bool, show_hitboxes, false)                          \
  X(Bool, show_last_move_indicators, true)               \
  X(Bool, show_playback_controls, false)                 \
  X(Bool, playback_hotkeys_require_window, true)         \
  X(Int, default_dojo, 0)                                \
  X(Bool, enable_timer_sound, true)                      \
  X(Bool, auto_clear_particles, false)                   \
  X(Bool, enable_emotes, true)                           \
  X(Bool, enable_custom_colors, true)                    \
  X(Bool, enable_custom_particles, true)                 \
  X(Bool, enable_custom_hit_sparks, true)                \
  X(Bool, show_projectile_owners, true)                  \
  X(Bool, speed_lines_enabled, true)                     \
  X(Bool, show_border_art, true)                         \
  X(Bool, touch_readout_enabled, true)                   \
  X(Real, touch_readout_size, 1.0)                       \
  X(Bool, force_alt_ui, false)                           \
  X(Bool, show_boot_ui, false)                           \
  X(Bool, load_modlist_when_mods_disabled, false)        \
  X(Bool, auto_fc, true)                                 \
  X(Bool, show_extra_info, false)                        \
  X(Bool, replay_extra_freeze_frames, true)              \
  X(Bool, enable_replay_backups, true)                   \
  X(Bool, seen_custom_character_nag, false)              \
  X(Bool, seen_online_warning, false)                    \
  X(Real, master_value, 1.0)                             \
  X(Real, fx_value, 1.0)                                 \
  X(Real, ui_value, 1.0)                                 \
  X(Real, music_value, 1.0)                              \
  X(Bool, allow_save_default, true)                      \
  X(Text, replay_version_mode, std::string("warn"))      \
  X(TextList, blocked_users, std::vector<std::string>{}) \
  X(Text, custom_name, std::string())                    \
  X(Real, name_hue, 0.0)                                 \
  X(Real, name_saturation, 0.5)                          \
  X(Bool, name_color_customized, false)                  \
  X(Bool, show_health_count, false)                      \
  X(Bool, show_community_events, true)                   \
  X(Bool, show_selection_art, true)                      \
  X(Bool, show_next_turn_info_hud, false)                \
  X(Bool, show_next_turn_info_on_chars, true)

namespace option_types {
using Bool = bool;
using Real = double;
using Int = std::int64_t;
using Text = std::string;
using TextList = std::vector<std::string>;
}  // namespace option_types

class Global : public QObject {
  Q_OBJECT

 public:
  static constexpr int OPTION_COUNT = 52;
  static constexpr int RESOLUTION_WIDTH = 640;
  static constexpr int RESOLUTION_HEIGHT = 360;
  static constexpr bool XY_SNAP_TOGGLE_ENABLED = false;
  static constexpr bool STYLE_SAVE_FEATURE_ENABLED = true;
  static constexpr int FRAME_CAP = 60;
  static constexpr const char* PLAYER_DATA_FILE = "playerdata.json";
  // Audio bus indices, in the order the sound layer creates them.
  enum Bus { BUS_MASTER = 0, BUS_FX = 1, BUS_UI = 2, BUS_MUSIC = 3 };

  static const std::vector<std::string>& REPLAY_VERSION_MODES();
  // Base versions whose first launch over an existing player data file switches mods off.
  static const std::vector<std::string>& MOD_DISABLE_VERSIONS();
  // Option names in file order.
  static const std::vector<std::string>& option_names();
  static bool is_option(std::string_view name);

  // The current instance. A constructed Global becomes current while it lives (tests build their own
  // against a temporary folder); when none exists one is made on first use over engine::user_data_dir().
  static Global& instance();
  static bool has_instance();

  // `data_dir` is the per-user folder that holds the player data file; empty means
  // engine::user_data_dir() at the time of each file access.
  explicit Global(std::filesystem::path data_dir = {}, QObject* parent = nullptr);
  ~Global() override;
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // Start-up: process check, read the player data (creating it), apply the stored options, seed the
  // generator, then run the music, fullscreen, frame cap and vsync setters. Call once.
  void start();
  bool started() const { return started_; }

  // --- options (public fields, read directly; write through the setters or by name) ---
#define STILLFRAME_DECLARE_OPTION(kind, name, def) option_types::kind name = def;
  STILLFRAME_OPTIONS(STILLFRAME_DECLARE_OPTION)
#undef STILLFRAME_DECLARE_OPTION

  // --- interface layout (not stored) ---
  bool is_mobile_device = false;
  bool mobile_ui = false;

  // --- effects derived from the options ---
  int target_fps = FRAME_CAP;  // 0 = no cap

  // --- run-time fields (never read from or written to the file) ---
  bool reload_pending = false;
  bool reloading = false;
  bool return_to_multiplayer = false;
  bool return_to_multiplayer_direct = false;
  // Quitting a replay watched from the replay browser: the reloaded window opens the browser again.
  bool return_to_replays = false;
  bool css_open = false;
  bool mods_loaded = false;
  std::string loading_character;
  std::string loading_progress;
  bool mods_disabled_by_version_transition = false;
  bool mods_disabled_by_crash = false;
  // The reason those flags gave, kept when the warning window clears them (it shows once a run) so that
  // every main scene of the run can still say why mods are off. Empty when neither was set.
  std::string mods_off_reason;
  std::string MOD_FINGERPRINT;
  // VERSION, with "-" and MOD_FINGERPRINT once there is one: what replays and the store's lobbies carry.
  std::string running_version() const;
  engine::Vector2 mouse_world_position;
  bool frame_advance = false;
  std::int64_t playback_speed_mod = 1;
  bool lobby_busy_mode = false;
  bool ui_hidden = false;
  // The one run-time field the stored options may set: the player's own switch, kept across runs.
  bool forfeit_buttons_enabled = false;
  bool winws_detected = false;
  // The relay server the online lobby connects to (the command line's --relay sets it).
  std::string relay_url = "ws://127.0.0.1:52451";
  // The run's custom fighters (registry and load queue), the tree their mods are mounted on and the
  // scene loader their loaded scenes are published to; matches build fighters from that loader. Set
  // by whoever owns them (Application; tests their own); null: no custom fighters.
  mods::chars::CustomCharacters* custom_characters = nullptr;
  engine::ResourceTree* resource_tree = nullptr;
  engine::SceneLoader* scene_loader = nullptr;
  // The character select kept across reloads of the main scene (MainWindow takes it over).
  QPointer<QWidget> character_select_node;
  // The online session of the current main scene; the next one keeps it when the relay room it is
  // in outlives the match (MainWindow decides).
  std::shared_ptr<net::Network> online_session;

  // The playable characters and their loaded scenes.
  CharacterCache& characters() { return characters_; }
  const CharacterCache& characters() const { return characters_; }
  std::string character_path(std::string_view name) const { return characters_.character_path(name); }
  static std::string character_display_name(std::string_view name) {
    return CharacterCache::character_display_name(name);
  }
  // The fighter's name as the select's button gives it: a registered custom fighter's own name, else
  // the registry's shown name (CharacterRegistry::shown_name).
  std::string fighter_name(std::string_view name) const;
  bool has_character(std::string_view name) const { return characters_.has_character(name); }
  // Loads every registered character's scene through `load`; the progress goes to loading_progress.
  // False (and no `done`) while a refresh runs.
  bool refresh_characters_cache(CharacterCache::Loader load, CharacterCache::NextFrame next_frame,
                                CharacterCache::Done done);

  // The live match; null without one. A ghost preview never becomes it. Whoever frees the match
  // clears it first (clear_current_game with that match), so no screen reads a freed match.
  sim::Game* current_game() const { return current_game_; }
  void set_current_game(sim::Game* game);
  // Clears it when it is that match; a later match that already took its place stays.
  void clear_current_game(const sim::Game* game);

  // --- access by name ---
  // Value of an option, layout flag or run-time field; nil when the name is unknown.
  engine::Variant get(std::string_view name) const;
  // Assigns through the setter where there is one. The value must fit the field's type and range
  // (whole reals are taken for whole numbers); otherwise nothing changes and false is returned.
  bool set_option(std::string_view name, const engine::Variant& value);
  // set_option, then one save of all options at the end of this frame. False when rejected.
  bool save_option(const std::string& name, const engine::Variant& value);
  // The 52 options in file order with their current values ("default_dojo" written as 0).
  engine::Dictionary options_dictionary() const;

  // --- setters that do more than store ---
  void set_music_enabled(bool on);
  void set_fullscreen(bool on);
  void set_cap_framerate(bool on);
  void set_vsync(bool on);
  void set_hitboxes(bool on);
  void set_playback_controls(bool on);
  void set_auto_clear_particles(bool on);
  void set_force_alt_ui(bool on);
  void set_mobile_ui(bool on);
  // Notifying setters: store and emit option_changed; the save follows from Global's own handler.
  void set_show_boot_ui(bool on);
  void set_load_modlist_when_mods_disabled(bool on);
  void set_show_border_art(bool on);
  void set_touch_readout_enabled(bool on);
  void set_touch_readout_size(double size);

  // --- player data file ---
  std::filesystem::path data_dir() const;
  std::filesystem::path player_data_path() const;
  static engine::Dictionary get_default_player_data();
  // Read anew on every call. Missing: created with the defaults. Unreadable or not an object: moved
  // aside as "playerdata.json.bad[.N]", logged, defaults returned.
  engine::Dictionary get_player_data();
  // Merges the given top-level keys into the file (atomic write through "playerdata.json.<pid>.tmp").
  bool save_player_data(const engine::Dictionary& data);
  // One top-level section, e.g. the hotkey store's "hotkeys".
  bool set_player_data_section(const std::string& key, const engine::Variant& value);
  // The version rule of the mod loader, with the running base version: true when it is one of
  // MOD_DISABLE_VERSIONS and an existing, readable player data file has not recorded it as opened.
  // Only reads; a missing or damaged file answers false.
  bool should_disable_mods_for_version_transition(const std::string& base_version) const;
  // Records the version in "opened_mod_sensitive_versions" unless it is there already.
  bool mark_mod_sensitive_version_opened(const std::string& version);
  // Immediate save of all 52 options.
  bool save_options();
  // Schedules one save of the options at the end of this frame; further calls in the same frame
  // join it.
  void save_options_after_change();
  bool save_pending() const { return save_pending_; }
  // Runs a scheduled save now (before quitting).
  void flush_pending_save();

  // Replaces the file writer (tests count writes through it).
  using FileWriter = std::function<engine::FileResult(
      const std::filesystem::path& path, std::string_view content, const std::filesystem::path& temp_path)>;
  void set_file_writer(FileWriter writer);

  // --- application services ---
  void reload();
  static const std::vector<std::string>& song_names();
  void play_song(const std::string& name);
  void play_random_song();
  bool save_username(const std::string& name);
  std::string get_display_name(const std::string& fallback = {}) const;
  bool has_name_color() const { return name_color_customized; }
  engine::Color get_name_color() const;
  // Six lower-case hex digits of the name colour; empty when none was picked.
  std::string name_color_hex() const;
  // Without a live match a screen point is its own world point; with one, the match view's camera
  // decides (the main scene sets the mapping while a match is on screen).
  engine::Vector2 screen_to_world(engine::Vector2 point) const;
  // The folders of the subscribed Workshop items while the store runs with its Workshop on (the
  // application sets it); their styles are listed ahead of the local ones.
  std::function<std::vector<std::filesystem::path>()> workshop_item_folders;
  using ScreenToWorld = std::function<engine::Vector2(engine::Vector2)>;
  void set_screen_to_world(ScreenToWorld mapping) { screen_to_world_ = std::move(mapping); }
  static engine::Dictionary screen_to_world_int(engine::Vector2 point);
  double get_ghost_speed_modifier() const;
  double get_playback_speed_factor() const;
  // True when a visible window of the "ui_window" group (widgets with the dynamic property
  // "ui_window" set) other than `control` and its ancestors contains the global point.
  bool is_point_over_window(QPoint global_point, const QWidget* control = nullptr) const;

  // The one hit-test rule for controls on the canvas, which the window shows scaled: a control is
  // where its rectangle is drawn on screen, both corners mapped (a control's on-screen corner with its
  // unscaled size covers only a quarter of it at twice the size), and a pointer is tested by mapping it
  // into the control. Rectangles are half-open, so two controls that touch never share their seam.
  static QRectF screen_rect(const QWidget* control);
  // The part of screen_rect that the control's parents do not clip away.
  static QRectF shown_screen_rect(const QWidget* control);
  static bool contains_point(const QRectF& rect, QPointF point);
  // Whether the pointer at the global point lies on the control.
  static bool is_mouse_in_control(const QWidget* control, QPointF global_point);
  // The platform window that shows the control: the view's, for a control on the canvas.
  static QWindow* native_window(const QWidget* control);
  // The pointer's global position: where the last pointer event any of the game's windows saw put it.
  // Asking the display server is a round trip, taken only while no window knows the pointer (none
  // had an event yet, or it left the window). Within a physics frame (between begin_pointer_frame and
  // end_pointer_frame) the first answer is shared.
  QPoint frame_pointer();
  void begin_pointer_frame();
  void end_pointer_frame();
  // Lists a folder: files (matching `extension` when given) and, when recursive, sub-folders.
  static void add_dir_contents(const std::filesystem::path& dir, std::vector<std::string>& files,
                               std::vector<std::string>& folders, bool recursive = true,
                               const std::string& extension = {}, bool full_path = true);
  // The disturbing-process check; Windows only, a no-op elsewhere.
  bool winws_check();

  static QVariant to_qvariant(const engine::Variant& value);
  static engine::Variant from_qvariant(const QVariant& value);

 protected:
  // Follows the pointer through the application's pointer events.
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void option_changed(QString name, QVariant value);
  void mobile_ui_changed(bool mobile);
  // Effects for the window, the frame clock and the sound layer.
  void fullscreen_changed(bool on);
  void frame_cap_changed(int target_fps);
  void vsync_changed(bool on);
  void volume_changed(int bus, double linear);
  void song_requested(QString name);
  void music_stop_requested();
  // A fresh main scene is wanted (at most once per frame).
  void reload_requested();
  // After every write of the player data file (tests and tools follow it).
  void player_data_saved();

 private:
  std::optional<engine::Dictionary> read_file_object(bool* missing, bool* blocked);
  // Parses the file without touching it; empty when missing, unreadable or not an object.
  std::optional<engine::Dictionary> peek_file_object() const;
  bool quarantine_bad_file();
  void apply_stored_options(const engine::Variant& options);
  void emit_volume(const std::string& name);
  bool write_player_data(const engine::Dictionary& data);

  std::filesystem::path data_dir_;
  FileWriter writer_;
  ScreenToWorld screen_to_world_;
  bool started_ = false;
  bool save_pending_ = false;
  // Presentation draws (the song to play): seeded from the clock at start, never part of a match.
  engine::BetterRng rng_;
  CharacterCache characters_;
  sim::Game* current_game_ = nullptr;
  bool pointer_frame_open_ = false;
  std::optional<QPoint> frame_pointer_;
  // The pointer as the last pointer event gave it (none: no window knows where it is).
  std::optional<QPoint> seen_pointer_;
};

}  // namespace app
