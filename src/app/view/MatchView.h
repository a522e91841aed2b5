#pragma once
// The match on screen: the camera kept on the fighters, the player's pan and zoom (mouse drag, wheel,
// trackpad gesture, two-finger pinch), the stage (floor, walls, ceiling, distance ticks), the
// fighters posed from their state and tick and drawn as skeletons, the spawned objects with their
// owner marks, the effects, the ghost preview over the live match and its still images.
//
// The view reads the match and never changes it. It works in the logical screen of 640 by 360 pixels;
// a larger widget or image scales the whole picture. World coordinates: x to the right, y downward,
// the floor at y = 0. The zoom z is world units per screen pixel.
//
// What the match recorded for presentation comes in through consume(); sounds go to the sound
// callback, so the view itself stays silent (and testable without a sound device).

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QSemaphore>
#include <QTransform>
#include <QWidget>

#include "app/kit/LaidOutText.h"
#include "app/kit/PaintDiff.h"
#include "app/view/AnimationTimings.h"
#include "app/view/EffectLayer.h"
#include "app/view/FighterPainter.h"
#include "app/view/GoodCamera.h"
#include "app/view/PoseLibrary.h"
#include "app/view/Skeleton.h"
#include "app/view/aura/FighterAuras.h"
#include "app/view/particles/HitSparks.h"
#include "engine/BetterRng.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterView.h"
#include "sim/object/PresentationEvent.h"

namespace sim {
class BaseObj;
class Fighter;
class Game;
struct GhostMarks;
}  // namespace sim

namespace app {

class CharacterArt;

// The player's options the drawing reads.
struct MatchViewOptions {
  bool show_projectile_owners = true;
  bool ui_hidden = false;
  // The ghost's next-turn readouts ("Ready in N f", hit frames) over the ghost fighters.
  bool show_next_turn_info_on_chars = true;
  // While a turn plays out (the match runs, no turn open), the camera comes in close on the fighters as
  // far as keeping both in sight allows, instead of the fixed width a turn is planned at.
  bool close_up_playback = false;
  // The styles' own hit sparks (off: the standard spark in their place).
  bool custom_hit_sparks = true;

  bool operator==(const MatchViewOptions&) const = default;
};

class MatchView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int VIEW_WIDTH = 640;
  static constexpr int VIEW_HEIGHT = 360;
  static constexpr double MIN_ZOOM = 0.2;
  static constexpr double MAX_ZOOM = 3.0;
  static constexpr double ZOOM_STEP = 0.1;
  static constexpr double CAMERA_MAX_Y_DIST = 210.0;
  static constexpr double NO_LIMIT = 10000000.0;
  static constexpr double FOLLOW_WEIGHT = 0.28;
  static constexpr double FOLLOW_MIN_SQUARED = 10.0;
  static constexpr double STAGE_LINE_WIDTH = 2.0;
  static constexpr double TICK_SPACING = 50.0;
  static constexpr double TICK_LENGTH = 10.0;
  static constexpr double NO_CEILING_TOP = -100000.0;
  // The ghost's fighters are drawn at this opacity over the live match.
  static constexpr double GHOST_OPACITY = 0.55;
  // The close-up while a turn plays: at most this zoom (a fighter of FIGHTER_HEIGHT stands about 90
  // logical pixels tall, 180 window pixels at the default scale), widened to keep both fighters and a
  // margin in sight, never wider than the planning view. The zoom eases there by CLOSE_UP_EASE a frame.
  static constexpr double CLOSE_UP_ZOOM = 0.45;
  static constexpr double FIGHTER_HEIGHT = 40.0;
  static constexpr double CLOSE_UP_MARGIN = 70.0;
  static constexpr double CLOSE_UP_EASE = 0.4;
  // The world units below the floor the camera may show: little, so the stage stands low, under the
  // HUD's band at the top of the screen.
  static constexpr double BOTTOM_LIMIT = 16.0;

  explicit MatchView(QWidget* parent = nullptr);
  ~MatchView() override;

  // ---- Binding ----
  // The live match to draw (null: none). Resets the camera, the effects and the zoom state's drag.
  void set_game(const sim::Game* game);
  const sim::Game* game() const { return game_; }
  // The ghost drawn over the live match, with its readiness marks per side (null: none). same_run: the
  // ghost plays again what the last one set played (copied from the same live match at the same tick
  // with the same choices and options), so the ghost's pictures kept for its ticks still hold.
  void set_ghost(const sim::Game* ghost, const sim::GhostMarks* p1_marks = nullptr,
                 const sim::GhostMarks* p2_marks = nullptr, bool same_run = false);
  const sim::Game* ghost() const { return ghost_; }
  // The poses of side 1 or 2 (not owned; null: the built-in standing pose).
  void set_poses(std::int64_t side, const PoseLibrary* poses);
  MatchViewOptions options;

  // ---- Zoom and camera (the match's own fields) ----
  double camera_zoom = 1.0;
  double CAMERA_PADDING = 20.0;
  bool snapping_camera = false;
  engine::Vector2 camera_snap_position;
  bool draw_stage = true;
  bool mouse_pressed = false;
  std::optional<engine::Vector2> drag_position;
  std::map<int, engine::Vector2> touch_points;
  bool pinch_active = false;
  double pinch_last_distance = 0.0;
  double stage_width = 0.0;
  bool has_ceiling = false;
  double ceiling_height = 0.0;
  // The logical-screen line where the interface over the bottom of the view begins (the open action
  // panels and the bar over them); VIEW_HEIGHT: nothing covers it. The follow frames the fighters,
  // the bottom limit and the height zoom in the part above it.
  double free_bottom = VIEW_HEIGHT;
  // The free part's bottom while a turn is open: the highest top of the panels that show and of the
  // widgets over them (counted only while a panel shows), in their parent's coordinates (the view's
  // siblings on the logical screen); VIEW_HEIGHT when no panel shows.
  static double free_bottom_above(std::initializer_list<const QWidget*> panels,
                                  std::initializer_list<const QWidget*> over_panels);
  GoodCamera& camera() { return camera_; }
  const GoodCamera& camera() const { return camera_; }
  // The mods' hooks of the view's particle effects (not owned; null while mods are inactive): the
  // effects, style hit sparks and auras made from now on call them.
  void set_particle_hooks(particles::CustomTrailParticleHooks* hooks);
  // The ghost's camera follows this one's zoom and position.
  GoodCamera& ghost_camera() { return ghost_camera_; }

  void zoom_in();
  void zoom_out();
  void reset_zoom();
  // Trackpad gesture and pinch; false when nothing changed.
  bool zoom_by(double factor);
  void update_camera_limits();
  // The limits at the start of a match: from the stage when it is 320 or wider.
  void start_camera_limits();

  // One render frame of the live match (tick_allowed: the playback speed lets this frame through):
  // the camera held inside its limits, the zoom from the fighters' height apart, the snap position.
  void render_frame(bool tick_allowed);
  // The close-up zoom for two fighters' feet (before the player's own zoom): CLOSE_UP_ZOOM, widened so
  // that both, their height and a margin fit the view; 1 at most.
  static double close_up_zoom(engine::Vector2 a, engine::Vector2 b);
  // The ghost's readiness readouts as drawn now, in logical pixels: the box each text is laid in (its
  // lines at the box's bottom) and the text. None without a ghost or with the option off.
  struct Readout {
    QRectF box;
    QString text;
    QColor color;
  };
  std::vector<Readout> readouts() const;
  // The font of the readouts and owner marks.
  QFont marks_font() const;
  // The camera follow of a physics frame.
  void follow();
  // Keeps the camera's view inside the limits.
  void clamp_to_limits();
  // Jumps the camera to the follow target at once.
  void snap_to_target();
  // The follow target: the fighters' midpoint, a forfeiting fighter, or the focused object.
  std::optional<engine::Vector2> follow_target() const;
  // Where the camera goes to show a follow target in the free part of the view.
  engine::Vector2 framed(engine::Vector2 target) const;

  // ---- Ticks and presentation ----
  // Poses every fighter and object from the match as it stands (after each tick and at the start).
  void show_state();
  // The events one tick recorded.
  void consume(const std::vector<sim::PresentationEvent>& events);
  // n simulated ticks passed (or hit-freeze frames): effects and shakes of sprites age.
  void tick_effects(std::int64_t n = 1);
  // The camera's real-time shake animation.
  void advance_real_time(double seconds);
  // Whoever takes the effects may change them: the kept still picture no longer holds.
  EffectLayer& effects() {
    ++still_revision_;
    return effects_;
  }
  // The match's clear-particles control: effects and style sparks go, auras start over without their
  // burst copies.
  void clear_particles();
  // The style effects: each side's auras, and the style hit sparks alive now.
  aura::FighterAuras& auras(std::int64_t side) { return auras_[side == 2 ? 1 : 0]; }
  const std::vector<std::unique_ptr<particles::HitSparkEffect>>& style_sparks() const { return sparks_; }
  // At most this many style sparks live at once: the oldest gives way.
  static constexpr std::size_t MAX_STYLE_SPARKS = 24;
  // Shows a style hit spark ("res://fx/hitsparks/<preset>" or the custom spark with its settings);
  // false when the scene is no style spark.
  bool spawn_style_spark(std::int64_t side, const std::string& scene, const engine::Variant& custom_config,
                         engine::Vector2 at, engine::Vector2 direction);
  // A sound the match asks for: the name of the object's sound player, or a state's own sound with the
  // state's name and whether it is the state's entry sound (else its timed one).
  struct SoundCue {
    std::string object;
    std::string sound;
    bool play = true;
    std::string state;
    bool entry = false;
  };
  // Called for every sound the match asks for, live match only.
  std::function<void(const SoundCue& cue)> on_sound;
  // The playback speed factor that stretches shakes.
  double playback_speed_factor = 1.0;

  // ---- Coordinates ----
  // The camera position the view is drawn from (with the shake offset).
  engine::Vector2 view_origin() const;
  engine::Vector2 world_to_screen(engine::Vector2 world) const;
  engine::Vector2 screen_to_world(engine::Vector2 screen) const;
  // The current zoom z (world units per screen pixel).
  double z() const { return camera_.zoom; }
  // The skeleton of side 1 or 2 as last posed.
  const Skeleton& skeleton(std::int64_t side) const { return fighters_[side == 2 ? 1 : 0].skeleton; }
  // A fighter's limb in world coordinates: the points limbs are drawn at.
  std::optional<engine::Vector2> limb_position(std::int64_t side, std::string_view limb) const;
  // The fighter's drawn position (its simulated position plus the sprite shake).
  engine::Vector2 fighter_draw_position(std::int64_t side) const;

  // ---- Input (the widget's events end here; tests call them directly) ----
  // Whether a drag may pan now: the match waits for a player outside playback, or frame advance is on.
  std::function<bool()> pan_allowed;
  // The pointer's world position changed.
  std::function<void(engine::Vector2)> mouse_world_changed;
  void press_pointer(engine::Vector2 screen);
  void release_pointer();
  void move_pointer(engine::Vector2 screen, engine::Vector2 motion);
  void touch_pressed(int index, engine::Vector2 screen);
  void touch_released(int index);
  void touch_dragged(int index, engine::Vector2 screen);
  void magnify(double gesture_factor);
  void wheel(int steps);

  // ---- Ghost still images ----
  struct AfterImage {
    QImage image;
    engine::Vector2 start_position;
  };
  std::array<AfterImage, 2> afterimages;
  bool afterimages_visible = true;
  // The ghost drawn alone on a transparent image of the view's size.
  QImage capture_ghost() const;
  void clear_afterimages();

  // ---- Drawing ----
  // The whole view onto a painter whose device is target_width wide (the picture scales to it): the
  // still layer, then the top layer over it.
  void render(QPainter& painter, double target_width) const;
  // Everything under the ghost: the background, the stage, the live match and its effects.
  void render_still(QPainter& painter, double target_width) const;
  // The ghost, its still images and the marks.
  void render_top(QPainter& painter, double target_width) const;

  // ---- Change check ----
  // While a turn is open the ghost moves over a match that holds still. The view keeps the still
  // layer as the device's pixels and, while the ghost moves beyond what changed under it, repaints
  // the ghost over that picture instead of drawing the live fighters again.
  // Records both layers, keeps what changed in the still one for the kept picture, and asks for a
  // repaint of what changed since the last record, which it returns (empty: nothing did).
  QRegion update_changes();
  // Forgets the records and the kept picture and repaints all of the view (the camera moved).
  void update_all();
  // Whether the last paint put the kept still layer under the top one.
  bool painted_from_still_layer() const { return painted_from_still_; }
  // How often the kept layer was drawn whole (a new device, or the camera moved).
  int still_layer_builds() const { return still_builds_; }
  // How often the still layer was recorded (a frame whose still layer drew from the same as the last
  // record skips it).
  int still_records() const { return still_records_; }
  std::function<void(QPainter&)> custom_draw_func;
  QColor background = QColor(24, 26, 36);

  // ---- The ghost's pictures ----
  // The looping ghost shows the same few dozen ticks over and over: each tick's ghost fighters are
  // drawn once into device pixels and kept while what they are drawn from reads the same
  // (`GhostFrameKey`). Drawn fresh or kept, the ghost lands on the screen the same way: as a picture
  // at the device's pixel grid. Off: every paint draws the picture again (tests compare the two).
  bool keep_ghost_frames = true;
  // How often a picture of the ghost or of its readouts was drawn, and how many are kept now.
  int ghost_frames_drawn() const { return ghost_frames_drawn_; }
  std::size_t ghost_frames_kept() const { return ghost_frames_.size() + readouts_frames_.size(); }
  // At most this many bytes of ghost pictures are kept; past it the ghost's new ticks are drawn fresh.
  static constexpr std::size_t GHOST_FRAME_BYTES = 48u << 20;

  // ---- The live fighters' figures ----
  // A paint of the still layer draws each live fighter's figure into device pixels, its back and
  // front layers apart, each on a thread of its own while it draws the rest, and puts the figure
  // down in its place among the layers. Off:
  // the same pictures are drawn in place when their turn comes (tests compare the two).
  bool figures_in_pool = true;
  // How many figure parts the paints so far drew on threads of their own.
  int figures_pooled() const { return figures_pooled_; }

 Q_SIGNALS:
  void zoom_changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct FighterVisual {
    const PoseLibrary* poses = nullptr;
    Skeleton skeleton;
    engine::Vector2 position;
    int facing = 1;
    // What the trailing props follow.
    PropMotion motion;
    double rumble_amount = 0.0;
    std::int64_t rumble_ticks = 0;
    std::int64_t rumble_left = 0;
    engine::Vector2 rumble_offset;
    // The state last posed, and the match tick it was entered at: a dash or jump kicks up dust once.
    const void* last_state = nullptr;
    std::int64_t last_state_tick = -1;
    // The custom fighter's sprite frame last drawn; held while a replay is resimulated.
    mutable SpriteFrameHold sprite_frame;
  };

  // Everything the still layer draws from, beside the match's own state at its tick (and what that
  // state gives: poses, objects, the characters' art): while it reads the same as at the last record
  // the record is skipped. Things that cannot be told apart (a custom draw, frames from mods) make
  // every frame record.
  struct StillFighterKey {
    bool present = false;
    sim::SpriteMaterial material;
    double opacity = 1.0;
    bool sprite_visible = true;
    std::int64_t z_index = 0;
    bool flipped_v = false;
    bool aura_active = false;
    bool color_active = false;
    engine::Vector2 drawn_at;
    int facing = 1;
    bool operator==(const StillFighterKey&) const = default;
  };
  struct StillKey {
    const sim::Game* game = nullptr;
    std::uint64_t revision = 0;
    std::int64_t tick = 0;
    bool resimulating = false;
    std::size_t objects = 0;
    int width = 0;
    int height = 0;
    quint64 background = 0;
    engine::Vector2 camera_position;
    engine::Vector2 camera_offset;
    double camera_zoom = 1.0;
    bool snapping_camera = false;
    bool mouse_pressed = false;
    bool draw_stage = true;
    double stage_width = 0.0;
    bool has_ceiling = false;
    double ceiling_height = 0.0;
    MatchViewOptions options;
    std::array<StillFighterKey, 2> fighters;
    bool operator==(const StillKey&) const = default;
  };
  std::optional<StillKey> still_key() const;

  // The device's pixel grid the ghost is drawn at: the scale from the logical screen and where its
  // corner falls inside a device pixel (whole pixels of offset aside, which only move the picture).
  struct DeviceGrid {
    double scale_x = 1.0;
    double scale_y = 1.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
    bool operator==(const DeviceGrid&) const = default;
  };
  static std::optional<DeviceGrid> grid_of(const QTransform& device);
  // Everything the ghost's picture is drawn from: the ghost's run and tick (its fighters' states, poses,
  // art), what their presentation writes between ticks, the camera and the grid.
  struct GhostFighterKey {
    bool present = false;
    const PoseLibrary* poses = nullptr;
    sim::SpriteMaterial material;
    double opacity = 1.0;
    bool sprite_visible = true;
    std::int64_t z_index = 0;
    bool flipped_v = false;
    engine::Vector2 position;
    int facing = 1;
    engine::Vector2 velocity;
    double time = 0.0;
    bool operator==(const GhostFighterKey&) const = default;
  };
  struct GhostFrameKey {
    std::uint64_t run = 0;
    std::int64_t tick = 0;
    std::int64_t live_tick = 0;
    DeviceGrid grid;
    engine::Vector2 camera_position;
    engine::Vector2 camera_offset;
    double camera_zoom = 1.0;
    std::array<GhostFighterKey, 2> fighters;
    bool operator==(const GhostFrameKey&) const = default;
  };
  // A picture at a device grid: its part that holds anything, and that part's corner in the grid's
  // device pixels.
  struct Picture {
    QImage image;
    QPoint at;
  };
  struct GhostFrame {
    GhostFrameKey key;
    Picture picture;
  };
  // The readouts as laid over the ghost at one of its ticks (their texts, boxes and colours).
  struct ReadoutsFrame {
    std::vector<Readout> shown;
    QFont font;
    DeviceGrid grid;
    Picture picture;
  };
  // None while something the key cannot tell draws the ghost (a custom draw, frames from mods).
  std::optional<GhostFrameKey> ghost_frame_key(const DeviceGrid& grid) const;
  // draw (on a painter at the logical screen's scale) into a picture at grid.
  Picture draw_picture(const DeviceGrid& grid, const std::function<void(QPainter&)>& draw) const;
  // A picture at grid over p (at the logical screen's scale): pixel for pixel, or, in a record, over
  // the logical area it covers.
  void put_picture(QPainter& p, const Picture& picture, const DeviceGrid& grid) const;
  // The grid the ghost's pictures are made at for p: the last paint's in a record, p's own else.
  std::optional<DeviceGrid> picture_grid(const QPainter& p) const;
  // Keeps a picture made in a record while the bytes allow; false: it was not kept.
  bool may_keep(const Picture& picture) const;
  // The ghost's fighters over p: from a kept or fresh picture at the device's grid, or directly on
  // a device no grid fits.
  void draw_ghost(QPainter& p) const;
  // The ghost's readouts over p, the same way.
  void draw_readouts(QPainter& p, const std::vector<Readout>& shown) const;
  void draw_readouts_directly(QPainter& p, const std::vector<Readout>& shown) const;
  void forget_ghost_frames();

  // A live or ghost fighter as drawn this paint: its feet, colours, props and art, and the turn
  // about its middle (the art's, a flip) with that middle.
  struct Figure {
    const FighterVisual* visual = nullptr;
    engine::Vector2 at;
    FighterColors colors;
    const PropSet* props = nullptr;
    const CharacterArt* art = nullptr;
    double turn = 0.0;
    bool flipped = false;
    std::optional<engine::Vector2> pivot;
  };
  Figure figure(const sim::Game& game, std::int64_t side, bool ghost) const;
  // Turns p about the figure's middle (save first; nothing when the figure is not turned).
  static void turn_figure(QPainter& p, const Figure& figure);
  // A box holding all the figure draws, before its turn.
  static QRectF figure_box(const Figure& figure);
  // A part of a live figure drawn into device pixels: the device transform and opacity it is drawn
  // at, the device area, and the image once drawn (done released, if it went to the pool).
  struct FigureJob {
    Figure figure;
    FighterPainter::Part part = FighterPainter::Part::Whole;
    QTransform device;
    double opacity = 1.0;
    QPainter::RenderHints hints;
    QRect area;
    QImage image;
    QSemaphore done;
    bool pooled = false;
    bool drawn = false;
  };
  // The still layer's paint starts its figures, the back and the front layers of each apart (raster
  // devices only), and waits for all of them before it ends.
  using FigureJobs = std::array<std::unique_ptr<FigureJob>, 4>;
  void start_figures(QPainter& p, FigureJobs& jobs) const;
  static void draw_figure_job(FigureJob& job);
  // Puts side's figure down over p from its jobs; false when p is not as they were started for.
  bool put_figure(QPainter& p, std::int64_t side) const;

  void pose_fighter(const sim::Fighter& fighter, FighterVisual& visual) const;
  // Dust under a fighter that has just pushed off (dashes, jumps, rolls): the view's own flourish.
  void kick_up_dust(const sim::Fighter& fighter, FighterVisual& visual);
  void draw_world(QPainter& p) const;
  // The world's transform for the camera, on a painter at the logical screen's scale.
  void to_world(QPainter& p) const;
  // Brings the kept still layer up to date (all of it when it no longer fits the device) and puts
  // it under region on p, whose state is that of a direct paint's.
  void paint_from_still_layer(QPainter& p, const QRegion& region, const QTransform& device);
  // Marks the view opaque to the widgets under it while its background is.
  void keep_opacity();
  void draw_stage_lines(QPainter& p) const;
  void draw_fighters(QPainter& p, const sim::Game& game, bool ghost) const;
  // The match ticks that ran, for the auras: built or removed as the fighters' styles and options say,
  // then ticked once per tick.
  void tick_auras(std::int64_t ticks = 1);
  // Checks side i's style again when the fighter's changed; true when it did.
  bool refresh_style(std::size_t i);
  void draw_auras(QPainter& p, std::int64_t side, bool behind) const;
  void draw_objects(QPainter& p, const sim::Game& game) const;
  // The characters' art behind every object and fighter (CharacterArt).
  void draw_art_behind(QPainter& p, const sim::Game& game) const;
  void draw_marks(QPainter& p, double scale) const;
  void apply_limits_for(GoodCamera& camera) const;
  // free_bottom kept to a sensible band (a third of the view at least).
  double framed_bottom() const;
  engine::Vector2 screen_from_event(const QPointF& widget_pos) const;
  FighterVisual* visual_for(const std::string& object);

  const sim::Game* game_ = nullptr;
  const sim::Game* ghost_ = nullptr;
  std::array<const sim::GhostMarks*, 2> ghost_marks_{};
  std::array<FighterVisual, 2> fighters_;
  std::array<FighterVisual, 2> ghost_fighters_;
  GoodCamera camera_;
  GoodCamera ghost_camera_;
  EffectLayer effects_;
  std::array<aura::FighterAuras, 2> auras_;
  particles::CustomTrailParticleHooks* particle_hooks_ = nullptr;
  // The style each side's auras were built from (nil: none), to notice a change.
  std::array<engine::Variant, 2> aura_styles_;
  std::array<bool, 2> auras_on_{};
  // Each side's style as checked (none: refused or no style), for its custom hit spark.
  std::array<std::optional<sim::StyleRecord>, 2> styles_;
  std::int64_t aura_tick_ = -1;
  std::vector<std::unique_ptr<particles::HitSparkEffect>> sparks_;
  // Which side each spark stands for, and what each side's particles may still cover this frame.
  std::vector<std::size_t> spark_sides_;
  mutable std::array<double, 2> area_left_{};
  std::uint32_t spark_serial_ = 0;
  // The readouts' lines as last laid out, one per readout shown.
  mutable std::array<LaidOutText, 2> readout_text_;
  engine::BetterRng rumble_rng_;
  PoseLibrary standing_;
  engine::Vector2 last_pointer_;
  // The spawned objects as of the last show_state (kept allocated: drawing a frame allocates nothing).
  static constexpr std::size_t OBJECT_CAPACITY = 256;
  std::vector<const sim::BaseObj*> objects_;
  std::vector<const sim::BaseObj*> ghost_objects_;
  // The change check's records, what changed since the last paint in each layer, and the areas of
  // the kept still layer left to redraw.
  PaintDiff still_diff_;
  // Rises with every change to what the view itself keeps for the still layer (effects, particles,
  // poses, the match bound); the key of the still layer's last record.
  std::uint64_t still_revision_ = 0;
  std::optional<StillKey> recorded_still_key_;
  PaintDiff top_diff_;
  QRegion still_new_;
  QRegion top_new_;
  QRegion still_stale_;
  bool recorded_since_paint_ = false;
  // The still layer in device pixels: the device transform it was drawn at and the device area it
  // covers.
  QImage still_layer_;
  QTransform still_device_;
  QRect still_area_;
  bool still_valid_ = false;
  bool painted_from_still_ = false;
  int still_builds_ = 0;
  int still_records_ = 0;
  // The ghost's kept pictures (made on the GUI thread by the records only; paints read them), the
  // run they belong to, and the grid of the last paint, which the records make pictures at.
  mutable std::vector<GhostFrame> ghost_frames_;
  mutable std::vector<ReadoutsFrame> readouts_frames_;
  mutable std::size_t ghost_frame_bytes_ = 0;
  mutable int ghost_frames_drawn_ = 0;
  std::uint64_t ghost_run_ = 0;
  std::optional<DeviceGrid> paint_grid_;
  bool recording_ = false;
  // The figures the still layer's paint under way started, per side (null: none).
  mutable std::array<std::array<FigureJob*, 2>, 2> figure_jobs_{};
  mutable int figures_pooled_ = 0;
};

}  // namespace app
