#include "app/view/MatchView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QThreadPool>
#include <QTouchEvent>
#include <QWheelEvent>

#include "app/kit/PooledPaint.h"
#include "app/view/CharacterArt.h"
#include "app/view/FighterPainter.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/QtColor.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"
#include "sim/style/StyleRecord.h"

namespace app {

namespace {

constexpr double LIMIT_STAGE_MIN = 320.0;

double real(sim::Fixed f) {
  return static_cast<double>(f.raw()) / static_cast<double>(sim::Fixed::UNITS_PER_ONE);
}
engine::Vector2 vec(sim::FixedVec2 v) { return {real(v.x), real(v.y)}; }
engine::Vector2 vec(engine::Vector2i v) { return {static_cast<double>(v.x), static_cast<double>(v.y)}; }

// Zoom steps are added in binary floating point; equality within this is "no change".
bool same_zoom(double a, double b) {
  const double tolerance = std::abs(a) < 1.0 ? 0.00001 : 0.00001 * std::abs(a);
  return std::abs(a - b) <= tolerance;
}

std::int64_t state_tick(const sim::BaseObj& obj) {
  const auto* state = dynamic_cast<const sim::ObjectState*>(obj.current_state());
  return state ? std::max<std::int64_t>(0, state->current_tick) : 0;
}

const std::string& state_name(const sim::BaseObj& obj) {
  static const std::string none;
  const sim::StateInterface* state = obj.current_state();
  if (!state) return none;
  return state->state_name.empty() ? state->get_name() : state->state_name;
}

// A mod's frame for the fighter's animation at its state's tick, drawn standing on its feet and
// facing its way instead of the pose; false when the animation has none.
// The frame table's name of a side's fighter: a custom fighter's id ("F-..."), which the match's
// picks carry, else its class.
std::string frame_character(const sim::Game& game, const sim::Fighter& fighter, std::int64_t side) {
  const engine::Variant* picks = game.match_data.find("selected_characters");
  if (picks && picks->is_dictionary()) {
    const engine::Variant* pick = picks->as_dictionary().find(engine::Variant(side));
    const engine::Variant* name = pick && pick->is_dictionary() ? pick->as_dictionary().find("name") : nullptr;
    if (name && name->is_string() && name->as_string().rfind("F-", 0) == 0) return name->as_string();
  }
  return fighter.class_name();
}

// A custom fighter's frame follows its state's timing; a built-in fighter's mod frames go by the tick.
// While a replay is resimulated the frame last shown stays.
std::int64_t shown_frame(const sim::Fighter& fighter, const std::string& character, bool resimulating,
                         SpriteFrameHold& hold) {
  if (character.rfind("F-", 0) != 0) return state_tick(fighter);
  if (resimulating) return hold.frame;
  const auto* state = dynamic_cast<const sim::ObjectState*>(fighter.current_state());
  if (!state) return hold.frame = state_tick(fighter);
  SpriteTiming timing;
  timing.ticks_per_frame = state->ticks_per_frame;
  timing.loop_animation = state->loop_animation;
  timing.sprite_anim_length = state->sprite_anim_length;
  timing.anim_length = state->anim_length;
  timing.animation_timings = state->animation_timings;
  return hold.frame = timed_sprite_frame(timing, state_tick(fighter));
}

bool draw_frame_overwrite(QPainter& p, const sim::Fighter& fighter, const std::string& character, engine::Vector2 at,
                          int facing, bool resimulating, SpriteFrameHold& hold) {
  const FrameOverwrites& overwrites = FrameOverwrites::instance();
  if (overwrites.empty()) return false;
  const sim::StateInterface* state = fighter.current_state();
  if (!state) return false;
  const std::string& animation = state->animation.empty() ? state->get_name() : state->animation;
  const QImage* image = overwrites.frame(character, animation, shown_frame(fighter, character, resimulating, hold));
  if (!image) return false;
  p.save();
  p.translate(at.x, at.y);
  if (facing < 0) p.scale(-1.0, 1.0);
  p.drawImage(QPointF(-image->width() / 2.0, -static_cast<double>(image->height())), *image);
  p.restore();
  return true;
}

QColor side_color(std::int64_t side) {
  return to_qcolor(side == 2 ? sim::Fighter::P2_COLOR : sim::Fighter::P1_COLOR);
}

// How far beyond its bone's joints a prop can reach, in world units.
double prop_reach(const Prop& prop, const BodyShape& b) {
  const double longest = std::max({b.torso, b.neck, b.upper_arm, b.forearm, b.thigh, b.shin});
  const double overshoot = prop.at > 1.0 ? prop.at - 1.0 : prop.at < 0.0 ? -prop.at : 0.0;
  double points = 0.0;
  for (const engine::Vector2& q : prop.points) points = std::max(points, std::hypot(q.x, q.y));
  return overshoot * longest + std::hypot(prop.offset.x, prop.offset.y) + points + prop.radius + prop.width +
         prop.length;
}

// A box that holds all the painter draws of a figure at `at`: its joints, grown by the thickest
// limb, the foot, the outline, the props' reach and a margin for antialiasing; when the figure is
// turned about `pivot`, the square about the pivot that holds every turn of that.
QRectF figure_bounds(const Skeleton& s, engine::Vector2 at, int facing, const PropSet* props,
                     std::optional<engine::Vector2> pivot) {
  const BodyShape& b = s.shape();
  double pad =
      std::max({b.head_radius, b.torso_width, b.arm_width, b.leg_width + b.foot_length, b.hand_radius}) +
      2.0 * FighterPainter::OUTLINE_WIDTH + 4.0;
  if (props)
    for (const Prop& prop : props->props()) pad = std::max(pad, 4.0 + prop_reach(prop, b) + b.torso_width);
  double left = at.x, right = at.x, top = at.y, bottom = at.y;
  for (std::size_t j = 0; j < Skeleton::JOINT_COUNT; ++j) {
    const engine::Vector2 w = s.world(static_cast<Skeleton::Joint>(j), at, facing);
    left = std::min(left, w.x);
    right = std::max(right, w.x);
    top = std::min(top, w.y);
    bottom = std::max(bottom, w.y);
  }
  const QRectF box = QRectF(left, top, right - left, bottom - top).adjusted(-pad, -pad, pad, pad);
  if (!pivot) return box;
  double r = 0.0;
  for (const QPointF& c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
    r = std::max(r, std::hypot(c.x() - pivot->x, c.y() - pivot->y));
  return QRectF(pivot->x - r, pivot->y - r, 2.0 * r, 2.0 * r);
}

// A state's own sound carries the state's name; whether it is the entry or the timed one is read off
// the state, which names both (the same name for both: the timed one on its tick).
MatchView::SoundCue sound_cue(const sim::PresentationEvent& e, const sim::BaseObj* owner) {
  MatchView::SoundCue cue{e.object, e.name, e.kind == sim::PresentationEvent::Kind::PlaySound, {}, false};
  const engine::Variant* state_name = e.config.find(engine::Variant("state"));
  if (!state_name || !state_name->is_string()) return cue;
  cue.state = state_name->as_string();
  const auto* state = owner ? dynamic_cast<const sim::ObjectState*>(owner->get_state(cue.state)) : nullptr;
  if (state && e.name == state->enter_sfx)
    cue.entry = e.name != state->sfx || state->current_tick != state->sfx_tick;
  return cue;
}

}  // namespace

MatchView::MatchView(QWidget* parent) : QWidget(parent) {
  setObjectName("GameLayer");
  setAttribute(Qt::WA_AcceptTouchEvents);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  ghost_camera_.is_ghost = true;
  rumble_rng_.randomize();
  objects_.reserve(OBJECT_CAPACITY);
  ghost_objects_.reserve(OBJECT_CAPACITY);
}

MatchView::~MatchView() = default;

// ---- Binding ----

void MatchView::set_game(const sim::Game* game) {
  ++still_revision_;
  forget_ghost_frames();
  game_ = game;
  ghost_ = nullptr;
  ghost_marks_ = {};
  objects_.clear();
  ghost_objects_.clear();
  effects_.clear();
  camera_.reset_shake();
  camera_.focused_object.clear();
  mouse_pressed = false;
  drag_position.reset();
  touch_points.clear();
  pinch_active = false;
  pinch_last_distance = 0.0;
  clear_afterimages();
  for (aura::FighterAuras& a : auras_) a.reset();
  aura_styles_ = {};
  auras_on_ = {};
  styles_ = {};
  aura_tick_ = -1;
  sparks_.clear();
  spark_sides_.clear();
  for (FighterVisual& f : fighters_) {
    f.rumble_left = 0;
    f.last_state = nullptr;
    f.last_state_tick = -1;
  }
  if (!game) return;
  stage_width = static_cast<double>(game->stage_width);
  has_ceiling = game->has_ceiling;
  ceiling_height = static_cast<double>(game->ceiling_height);
  camera_.limit_bottom = BOTTOM_LIMIT;
  start_camera_limits();
  snapping_camera = true;
  show_state();
  tick_auras();
  snap_to_target();
  camera_.last_pos = camera_.position;
  camera_.current_speed = 0.0;
  camera_.current_direction = {};
}

void MatchView::set_ghost(const sim::Game* ghost, const sim::GhostMarks* p1_marks,
                          const sim::GhostMarks* p2_marks, bool same_run) {
  if (ghost && !same_run) forget_ghost_frames();
  ghost_ = ghost;
  ghost_objects_.clear();
  ghost_marks_ = {p1_marks, p2_marks};
  if (ghost) {
    ghost_camera_.zoom = camera_.zoom;
    ghost_camera_.position = camera_.position;
    apply_limits_for(ghost_camera_);
  }
  update();
}

void MatchView::set_poses(std::int64_t side, const PoseLibrary* poses) {
  ++still_revision_;
  forget_ghost_frames();
  const std::size_t i = side == 2 ? 1 : 0;
  fighters_[i].poses = poses;
  ghost_fighters_[i].poses = poses;
  const PoseLibrary& library = poses ? *poses : standing_;
  fighters_[i].skeleton = Skeleton(library.body());
  ghost_fighters_[i].skeleton = Skeleton(library.body());
}

// ---- Zoom and limits ----

void MatchView::apply_limits_for(GoodCamera& camera) const {
  if (camera_zoom == 1.0 && stage_width > LIMIT_STAGE_MIN) {
    camera.limit_left = -stage_width - CAMERA_PADDING;
    camera.limit_right = stage_width + CAMERA_PADDING;
  } else {
    camera.limit_left = -NO_LIMIT;
    camera.limit_right = NO_LIMIT;
  }
}

void MatchView::update_camera_limits() {
  apply_limits_for(camera_);
  if (ghost_) apply_limits_for(ghost_camera_);
}

void MatchView::start_camera_limits() {
  if (stage_width >= LIMIT_STAGE_MIN) {
    camera_.limit_left = -stage_width - CAMERA_PADDING;
    camera_.limit_right = stage_width + CAMERA_PADDING;
  } else {
    camera_.limit_left = -NO_LIMIT;
    camera_.limit_right = NO_LIMIT;
  }
}

void MatchView::zoom_in() {
  Q_EMIT zoom_changed();
  camera_zoom -= ZOOM_STEP;
  if (camera_zoom < MIN_ZOOM) camera_zoom = MIN_ZOOM;
  update_camera_limits();
}

void MatchView::zoom_out() {
  Q_EMIT zoom_changed();
  camera_zoom += ZOOM_STEP;
  if (camera_zoom > MAX_ZOOM) camera_zoom = MAX_ZOOM;
  update_camera_limits();
}

void MatchView::reset_zoom() {
  camera_zoom = 1.0;
  Q_EMIT zoom_changed();
  update_camera_limits();
}

bool MatchView::zoom_by(double factor) {
  if (!(factor > 0.0)) return false;
  const double next = std::clamp(camera_zoom * factor, MIN_ZOOM, MAX_ZOOM);
  if (same_zoom(next, camera_zoom)) return false;
  camera_zoom = next;
  Q_EMIT zoom_changed();
  update_camera_limits();
  return true;
}

// ---- Camera ----

void MatchView::render_frame(bool tick_allowed) {
  if (!game_) return;
  if (tick_allowed) {
    clamp_to_limits();
    if (ghost_) {
      apply_limits_for(ghost_camera_);
    }
    if (game_->game_started) {
      double zoom = 1.0;
      const sim::Fighter* a = game_->p1();
      const sim::Fighter* b = game_->p2();
      if (a && b) {
        // The height apart that fits is that of the part of the view left free.
        const double max_dy = CAMERA_MAX_Y_DIST * framed_bottom() / VIEW_HEIGHT;
        const double dy = std::abs(a->get_hurtbox_center_float().y - b->get_hurtbox_center_float().y);
        if (dy > max_dy) zoom = dy / max_dy;
      }
      if (!options.close_up_playback) {
        camera_.zoom = zoom * camera_zoom;
      } else {
        // Fighters far apart in height keep the wide view; otherwise a playing turn comes in close.
        const bool close = a && b && !game_->game_paused && zoom <= 1.0;
        const double target = (close ? close_up_zoom(vec(a->get_pos()), vec(b->get_pos())) : zoom) * camera_zoom;
        const double eased = camera_.zoom + (target - camera_.zoom) * CLOSE_UP_EASE;
        camera_.zoom = std::abs(eased - target) < 0.002 ? target : eased;
      }
    }
    if (ghost_) {
      ghost_camera_.zoom = camera_.zoom;
      ghost_camera_.position = camera_.position;
    }
    camera_snap_position = camera_.position;
  }
}

double MatchView::close_up_zoom(engine::Vector2 a, engine::Vector2 b) {
  const double wide = (std::abs(a.x - b.x) + 2.0 * CLOSE_UP_MARGIN) / VIEW_WIDTH;
  // The top third of the screen is the HUD's: the fighters fit in the rest.
  const double tall = (std::abs(a.y - b.y) + FIGHTER_HEIGHT + CLOSE_UP_MARGIN) / (VIEW_HEIGHT * 2.0 / 3.0);
  return std::clamp(std::max({CLOSE_UP_ZOOM, wide, tall}), CLOSE_UP_ZOOM, 1.0);
}

double MatchView::free_bottom_above(std::initializer_list<const QWidget*> panels,
                                    std::initializer_list<const QWidget*> over_panels) {
  const auto shows = [](const QWidget* w) { return w && w->isVisibleTo(w->window()) && w->height() > 0; };
  double bottom = VIEW_HEIGHT;
  for (const QWidget* w : panels)
    if (shows(w)) bottom = std::min(bottom, static_cast<double>(w->y()));
  if (bottom >= VIEW_HEIGHT) return VIEW_HEIGHT;
  for (const QWidget* w : over_panels)
    if (shows(w)) bottom = std::min(bottom, static_cast<double>(w->y()));
  return bottom;
}

double MatchView::framed_bottom() const {
  return std::clamp(free_bottom, VIEW_HEIGHT / 3.0, static_cast<double>(VIEW_HEIGHT));
}

void MatchView::clamp_to_limits() {
  // Held inside the limits by half the view, in world units at the current zoom, so that the edge
  // of the picture (not its centre) meets the limit whatever the zoom. The bottom limit meets the
  // edge of the free part of the view, so the floor stays above what covers the rest.
  const double half_w = VIEW_WIDTH * 0.5 * camera_.zoom;
  const double below_centre = (framed_bottom() - VIEW_HEIGHT * 0.5) * camera_.zoom;
  camera_.position.y = std::min(camera_.position.y, camera_.limit_bottom - below_centre);
  camera_.position.x = std::min(camera_.position.x, camera_.limit_right - half_w);
  camera_.position.x = std::max(camera_.position.x, camera_.limit_left + half_w);
}

std::optional<engine::Vector2> MatchView::follow_target() const {
  if (!game_) return std::nullopt;
  if (!camera_.focused_object.empty()) {
    if (sim::BaseObj* obj = game_->find_object(camera_.focused_object); obj && !obj->disabled) {
      return obj->get_center_position_float();
    }
  }
  if (const sim::Fighter* quitter = game_->forfeit_player()) return vec(quitter->get_pos());
  const sim::Fighter* a = game_->p1();
  const sim::Fighter* b = game_->p2();
  if (!a || !b) return std::nullopt;
  const engine::Vector2 pa = vec(a->get_pos());
  const engine::Vector2 pb = vec(b->get_pos());
  return engine::Vector2{(pa.x + pb.x) * 0.5, (pa.y + pb.y) * 0.5};
}

engine::Vector2 MatchView::framed(engine::Vector2 target) const {
  // The target goes to the middle of the free part, not of the whole view.
  const double shift = (VIEW_HEIGHT - framed_bottom()) * 0.5 * camera_.zoom;
  return {target.x, target.y + shift};
}

void MatchView::follow() {
  if (!snapping_camera) return;
  std::optional<engine::Vector2> target = follow_target();
  if (!target) return;
  target = framed(*target);
  const double dx = target->x - camera_.position.x;
  const double dy = target->y - camera_.position.y;
  if (dx * dx + dy * dy > FOLLOW_MIN_SQUARED) {
    camera_.position.x += dx * FOLLOW_WEIGHT;
    camera_.position.y += dy * FOLLOW_WEIGHT;
  }
  // A target beyond a limit must not pull the camera there and back every frame.
  clamp_to_limits();
}

void MatchView::snap_to_target() {
  if (const std::optional<engine::Vector2> target = follow_target()) camera_.position = framed(*target);
  render_frame(true);
}

// ---- Ticks ----

void MatchView::pose_fighter(const sim::Fighter& fighter, FighterVisual& visual) const {
  const PoseLibrary& library = visual.poses ? *visual.poses : standing_;
  visual.skeleton.set_pose(library.sample(state_name(fighter), state_tick(fighter)));
  visual.position = vec(fighter.get_pos());
  visual.facing = fighter.get_facing_int() < 0 ? -1 : 1;
  visual.motion.velocity = vec(fighter.get_vel());
  visual.motion.time = static_cast<double>(fighter.current_tick);
}

void MatchView::kick_up_dust(const sim::Fighter& fighter, FighterVisual& visual) {
  const sim::StateInterface* state = fighter.current_state();
  const std::int64_t tick = state_tick(fighter);
  const bool entered = state != visual.last_state || tick < visual.last_state_tick;
  visual.last_state = state;
  visual.last_state_tick = tick;
  if (!entered || !state || tick > 1) return;
  const std::string& name = state_name(fighter);
  const bool push_off = name.rfind("Dash", 0) == 0 || name == "AirDash" ||
                        name.find("Jump") != std::string::npos || name == "Roll";
  if (!push_off) return;
  const engine::Vector2 at = vec(fighter.get_pos());
  ++still_revision_;
  effects_.spawn(EffectLayer::Look::Dust, at, {-static_cast<double>(visual.facing), 0.0}, visual.facing,
                 QColor(200, 200, 210, 200));
}

void MatchView::show_state() {
  objects_.clear();
  ghost_objects_.clear();
  if (game_) {
    for (sim::BaseObj* obj : game_->active_objects()) objects_.push_back(obj);
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (const sim::Fighter* f = game_->get_player(side)) {
        pose_fighter(*f, fighters_[side - 1]);
        if (!game_->resimulating) kick_up_dust(*f, fighters_[side - 1]);
      }
    }
  }
  if (ghost_) {
    for (sim::BaseObj* obj : ghost_->active_objects()) ghost_objects_.push_back(obj);
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (const sim::Fighter* f = ghost_->get_player(side)) pose_fighter(*f, ghost_fighters_[side - 1]);
    }
  }
  // No repaint here: the scene compares the new picture with the last each frame and repaints what moved.
}

MatchView::FighterVisual* MatchView::visual_for(const std::string& object) {
  if (object == "P1") return &fighters_[0];
  if (object == "P2") return &fighters_[1];
  return nullptr;
}

void MatchView::consume(const std::vector<sim::PresentationEvent>& events) {
  if (!game_ || game_->is_ghost) return;
  if (!events.empty()) ++still_revision_;
  using Kind = sim::PresentationEvent::Kind;
  for (const sim::PresentationEvent& e : events) {
    const sim::BaseObj* owner = game_->find_object(e.object);
    const std::int64_t side = owner ? owner->id : 1;
    switch (e.kind) {
      case Kind::PlaySound:
      case Kind::StopSound:
        if (on_sound) on_sound(sound_cue(e, owner));
        break;
      case Kind::Effect:
      case Kind::HitSpark: {
        if (options.custom_hit_sparks) {
          engine::Variant config = e.config.empty() ? engine::Variant() : engine::Variant(e.config);
          if (spawn_style_spark(side, e.name, config, vec(e.position), vec(e.direction))) break;
        }
        EffectLayer::Look look = EffectLayer::look_for_scene(e.name);
        if (e.kind == Kind::HitSpark) look = EffectLayer::Look::Spark;
        engine::Vector2 dir{std::cos(real(e.rotation)), std::sin(real(e.rotation))};
        if (e.facing < 0) dir = {-dir.x, -dir.y};
        QColor color =
            look == EffectLayer::Look::Spark ? QColor(255, 214, 120) : side_color(side).lighter(120);
        if (look == EffectLayer::Look::Dust) color = QColor(200, 200, 210, 200);
        if (e.name.find("Feint") != std::string::npos) color = QColor(190, 120, 255);
        if (look == EffectLayer::Look::Nudge) dir = vec(e.direction);
        effects_.spawn(look, vec(e.position), dir, static_cast<int>(e.facing), color);
        break;
      }
      case Kind::AfterImage: {
        const FighterVisual* visual = visual_for(e.object);
        if (!visual) break;
        const engine::Variant tint = e.config.get("color");
        QColor color = tint.is_color() ? to_qcolor(tint.as_color()) : QColor(255, 255, 255, 128);
        const std::int64_t life = std::max<std::int64_t>(1, std::llround(real(e.time) * 60.0));
        effects_.spawn_after_image(visual->skeleton, vec(e.position), static_cast<int>(e.facing), color,
                                   life);
        break;
      }
      case Kind::LimbEffect: {
        const FighterVisual* visual = visual_for(e.object);
        engine::Vector2 at = owner ? vec(owner->get_pos()) : engine::Vector2{};
        if (visual) {
          if (auto limb = visual->skeleton.limb_world_position(e.text, visual->position, visual->facing))
            at = *limb;
        }
        effects_.spawn(EffectLayer::look_for_scene(e.name), at, {static_cast<double>(e.facing), 0.0},
                       static_cast<int>(e.facing), side_color(side).lighter(130));
        break;
      }
      case Kind::StopParticles:
        if (e.object == "P1" || e.object == "P2") auras_[e.object == "P2" ? 1 : 0].stop_emitting();
        break;
      case Kind::DebugText:
        break;
      case Kind::CameraBump:
        camera_.bump(vec(e.direction), real(e.amount), real(e.time), playback_speed_factor);
        break;
      case Kind::CameraFocus:
        camera_.focused_object = e.name;
        break;
      case Kind::Rumble:
        if (FighterVisual* visual = visual_for(e.object)) {
          visual->rumble_amount = real(e.amount);
          visual->rumble_ticks = std::max<std::int64_t>(1, e.ticks);
          visual->rumble_left = visual->rumble_ticks;
        }
        break;
    }
  }
}

void MatchView::set_particle_hooks(particles::CustomTrailParticleHooks* hooks) {
  particle_hooks_ = hooks;
  effects_.hooks = hooks;
  for (aura::FighterAuras& a : auras_) a.set_particle_hooks(hooks);
}

void MatchView::clear_particles() {
  ++still_revision_;
  effects_.clear();
  sparks_.clear();
  spark_sides_.clear();
  for (aura::FighterAuras& a : auras_) a.clear_particles();
}

void MatchView::tick_effects(std::int64_t n) {
  ++still_revision_;
  tick_auras(n);
  for (std::int64_t i = 0; i < n; ++i) {
    effects_.tick();
    for (auto& spark : sparks_) spark->tick();
    for (FighterVisual& f : fighters_) {
      if (f.rumble_left > 0) {
        --f.rumble_left;
        const double amount =
            f.rumble_amount * static_cast<double>(f.rumble_left) / static_cast<double>(f.rumble_ticks);
        f.rumble_offset = sim::BaseObj::rumble_offset(amount, rumble_rng_);
      } else {
        f.rumble_offset = {};
      }
    }
  }
  for (std::size_t s = sparks_.size(); s-- > 0;) {
    if (sparks_[s]->alive()) continue;
    sparks_.erase(sparks_.begin() + static_cast<std::ptrdiff_t>(s));
    spark_sides_.erase(spark_sides_.begin() + static_cast<std::ptrdiff_t>(s));
  }
}

// ---- Style effects ----

bool MatchView::spawn_style_spark(std::int64_t side, const std::string& scene, const engine::Variant& custom_config,
                                  engine::Vector2 at, engine::Vector2 direction) {
  static constexpr std::string_view PRESET_PREFIX = "res://fx/hitsparks/";
  static constexpr std::string_view CUSTOM_SCENE = "res://fx/CustomHitEffect";
  const std::size_t i = side == 2 ? 1 : 0;
  refresh_style(i);
  auto spark = std::make_unique<particles::HitSparkEffect>();
  spark->set_hooks(particle_hooks_);
  const std::uint32_t seed = 0x6a09e667u + ++spark_serial_ * 0x9e3779b9u;
  bool flip_when_left = false;
  if (scene == CUSTOM_SCENE) {
    // The settings the spark carries, else its side's checked style: never a peer's unchecked one.
    engine::Variant config;
    if (!custom_config.is_nil()) {
      if (sim::StyleResult checked = sim::sanitize_style(engine::Dictionary{{"hitspark", "custom"},
                                                                            {"custom_hitspark", custom_config}});
          checked && checked.value().custom_hitspark) {
        config = sim::style_to_variant(checked.value()).get("custom_hitspark");
      }
    } else if (styles_[i] && styles_[i]->custom_hitspark) {
      config = sim::style_to_variant(*styles_[i]).get("custom_hitspark");
    }
    spark->configure_custom(config, seed, &auras_[i].budget());
    flip_when_left = config.is_dictionary() && config.as_dictionary().get("flip_when_facing_left").truthy();
  } else if (scene.rfind(PRESET_PREFIX, 0) == 0) {
    if (!spark->configure_preset(std::string_view(scene).substr(PRESET_PREFIX.size()), seed, &auras_[i].budget()))
      return false;
  } else {
    return false;
  }
  spark->place(QPointF(at.x, at.y), QPointF(direction.x, direction.y), flip_when_left);
  // Its spawner's tick: a spark has run one tick when it is first drawn.
  spark->tick();
  if (sparks_.size() >= MAX_STYLE_SPARKS) {
    sparks_.erase(sparks_.begin());
    spark_sides_.erase(spark_sides_.begin());
  }
  sparks_.push_back(std::move(spark));
  spark_sides_.push_back(i);
  return true;
}

bool MatchView::refresh_style(std::size_t i) {
  const sim::Fighter* f = game_ ? game_->get_player(static_cast<std::int64_t>(i) + 1) : nullptr;
  if (!f || f->applied_style == aura_styles_[i]) return false;
  aura_styles_[i] = f->applied_style;
  styles_[i].reset();
  // The fighter's style came from match data, a peer or a replay: only a checked one is drawn.
  if (aura_styles_[i].is_dictionary()) {
    if (sim::StyleResult checked = sim::sanitize_style(aura_styles_[i])) styles_[i] = std::move(checked.value());
  }
  return true;
}

void MatchView::tick_auras(std::int64_t ticks) {
  if (!game_ || game_->is_ghost) return;
  const std::int64_t tick = game_->current_tick;
  const bool advanced = tick != aura_tick_;
  std::array<const sim::Fighter*, 2> fighters{game_->get_player(1), game_->get_player(2)};
  // The marks of both sides first, each on its own fighter's count: an aura may read its opponent's.
  if (advanced) {
    for (std::size_t i = 0; i < 2; ++i)
      if (fighters[i]) auras_[i].update_stamps(*fighters[i], aura::aura_clock(*fighters[i]));
    for (std::size_t i = 0; i < 2; ++i)
      if (fighters[i] && fighters[1 - i])
        auras_[i].take_opponent_events(auras_[1 - i].stamps(), aura::aura_clock(*fighters[i]));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const sim::Fighter* f = fighters[i];
    if (!f) continue;
    // The placement is this tick's pose.
    pose_fighter(*f, fighters_[i]);
    const aura::FighterPlacement placement{fighter_draw_position(static_cast<std::int64_t>(i) + 1),
                                           fighters_[i].facing, &fighters_[i].skeleton};
    const sim::Fighter* opponent = fighters[1 - i];
    const aura::FighterStamps* opponent_stamps = opponent ? &auras_[1 - i].stamps() : nullptr;
    const bool on = f->is_aura_active && f->presentation_session.enable_custom_particles && !f->is_ghost;
    if (refresh_style(i)) auras_on_[i] = !on;  // rebuilds below
    if (on != auras_on_[i]) {
      auras_on_[i] = on;
      auras_[i].build(on && styles_[i] ? &*styles_[i] : nullptr, *f, placement, aura::aura_clock(*f), opponent,
                      opponent_stamps);
    } else if (advanced) {
      auras_[i].tick(*f, placement, aura::aura_clock(*f), opponent, opponent_stamps, std::max<std::int64_t>(1, ticks));
    }
  }
  aura_tick_ = tick;
}

void MatchView::draw_auras(QPainter& p, std::int64_t side, bool behind) const {
  const std::size_t i = side == 2 ? 1 : 0;
  auras_[i].draw(p, behind, &area_left_[i]);
}

void MatchView::advance_real_time(double seconds) { camera_.advance(seconds); }

// ---- Coordinates ----

engine::Vector2 MatchView::view_origin() const {
  return {camera_.position.x + camera_.offset.x, camera_.position.y + camera_.offset.y};
}

engine::Vector2 MatchView::world_to_screen(engine::Vector2 world) const {
  const engine::Vector2 o = view_origin();
  return {(world.x - o.x) / camera_.zoom + VIEW_WIDTH * 0.5,
          (world.y - o.y) / camera_.zoom + VIEW_HEIGHT * 0.5};
}

engine::Vector2 MatchView::screen_to_world(engine::Vector2 screen) const {
  const engine::Vector2 o = view_origin();
  return {(screen.x - VIEW_WIDTH * 0.5) * camera_.zoom + o.x,
          (screen.y - VIEW_HEIGHT * 0.5) * camera_.zoom + o.y};
}

std::optional<engine::Vector2> MatchView::limb_position(std::int64_t side, std::string_view limb) const {
  const FighterVisual& f = fighters_[side == 2 ? 1 : 0];
  return f.skeleton.limb_world_position(limb, fighter_draw_position(side), f.facing);
}

engine::Vector2 MatchView::fighter_draw_position(std::int64_t side) const {
  const FighterVisual& f = fighters_[side == 2 ? 1 : 0];
  return {f.position.x + f.rumble_offset.x, f.position.y + f.rumble_offset.y};
}

// ---- Input ----

void MatchView::press_pointer(engine::Vector2 screen) {
  const engine::Vector2 o = view_origin();
  drag_position = engine::Vector2{screen.x - o.x, screen.y - o.y};
  mouse_pressed = true;
  // The match stays where the scene stacked it, over the stage and under the HUD, the match interface
  // and the panels, which share its parent here: raising it would cover them all.
}

void MatchView::release_pointer() {
  mouse_pressed = false;
  drag_position.reset();
}

void MatchView::move_pointer(engine::Vector2 screen, engine::Vector2 motion) {
  if (mouse_pressed && !pinch_active && (!pan_allowed || pan_allowed())) {
    camera_.position.x -= motion.x * camera_.zoom;
    camera_.position.y -= motion.y * camera_.zoom;
    snapping_camera = false;
    update_all();
  }
  if (mouse_world_changed) mouse_world_changed(screen_to_world(screen));
}

void MatchView::touch_pressed(int index, engine::Vector2 screen) {
  touch_points[index] = screen;
  if (touch_points.size() == 2) {
    const engine::Vector2 a = touch_points.begin()->second;
    const engine::Vector2 b = std::next(touch_points.begin())->second;
    pinch_active = true;
    pinch_last_distance = std::hypot(a.x - b.x, a.y - b.y);
  } else {
    pinch_active = false;
    pinch_last_distance = 0.0;
  }
}

void MatchView::touch_released(int index) {
  touch_points.erase(index);
  if (touch_points.size() == 2) {
    const engine::Vector2 a = touch_points.begin()->second;
    const engine::Vector2 b = std::next(touch_points.begin())->second;
    pinch_active = true;
    pinch_last_distance = std::hypot(a.x - b.x, a.y - b.y);
  } else {
    pinch_active = false;
    pinch_last_distance = 0.0;
  }
}

void MatchView::touch_dragged(int index, engine::Vector2 screen) {
  auto it = touch_points.find(index);
  if (it == touch_points.end()) return;
  it->second = screen;
  if (touch_points.size() != 2) return;
  const engine::Vector2 a = touch_points.begin()->second;
  const engine::Vector2 b = std::next(touch_points.begin())->second;
  const double d = std::hypot(a.x - b.x, a.y - b.y);
  if (pinch_last_distance > 0.0 && d > 0.0) zoom_by(pinch_last_distance / d);
  pinch_last_distance = d;
}

void MatchView::magnify(double gesture_factor) {
  if (gesture_factor > 0.0) zoom_by(1.0 / gesture_factor);
}

void MatchView::wheel(int steps) {
  for (int i = 0; i < steps; ++i) zoom_in();
  for (int i = 0; i > steps; --i) zoom_out();
}

engine::Vector2 MatchView::screen_from_event(const QPointF& widget_pos) const {
  const double scale = width() > 0 ? static_cast<double>(VIEW_WIDTH) / width() : 1.0;
  return {widget_pos.x() * scale, widget_pos.y() * scale};
}

void MatchView::mousePressEvent(QMouseEvent* event) {
  press_pointer(screen_from_event(event->position()));
  event->accept();
}

void MatchView::mouseReleaseEvent(QMouseEvent* event) {
  release_pointer();
  event->accept();
}

void MatchView::mouseMoveEvent(QMouseEvent* event) {
  const engine::Vector2 screen = screen_from_event(event->position());
  static_cast<void>(event);
  const engine::Vector2 previous = last_pointer_;
  last_pointer_ = screen;
  move_pointer(screen, {screen.x - previous.x, screen.y - previous.y});
}

void MatchView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta > 0) wheel(1);
  if (delta < 0) wheel(-1);
  event->accept();
}

bool MatchView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* touch = static_cast<QTouchEvent*>(event);
      for (const QEventPoint& point : touch->points()) {
        const engine::Vector2 screen = screen_from_event(point.position());
        if (point.state() == QEventPoint::Pressed)
          touch_pressed(point.id(), screen);
        else if (point.state() == QEventPoint::Released)
          touch_released(point.id());
        else if (point.state() == QEventPoint::Updated)
          touch_dragged(point.id(), screen);
      }
      event->accept();
      return true;
    }
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      if (gesture->gestureType() == Qt::ZoomNativeGesture) magnify(1.0 + gesture->value());
      event->accept();
      return true;
    }
    default:
      return QWidget::event(event);
  }
}

// ---- Ghost images ----

void MatchView::clear_afterimages() {
  for (AfterImage& a : afterimages) a = AfterImage{};
}

QImage MatchView::capture_ghost() const {
  QImage image(VIEW_WIDTH, VIEW_HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!ghost_) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const engine::Vector2 o = view_origin();
  p.translate(VIEW_WIDTH * 0.5, VIEW_HEIGHT * 0.5);
  p.scale(1.0 / camera_.zoom, 1.0 / camera_.zoom);
  p.translate(-o.x, -o.y);
  draw_fighters(p, *ghost_, true);
  return image;
}

// ---- Drawing ----

void MatchView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion region = event->region();
  // The kept layer pays when the top moved where the still layer did not; a paint no record asked
  // for (something over the view repainted) draws directly, as does one whose background shows
  // through (the kept layer is put down over what is under the view).
  const bool from_still = recorded_since_paint_ && background.alpha() == 255 && !(top_new_ - still_new_).isEmpty();
  recorded_since_paint_ = false;
  still_new_ = QRegion();
  top_new_ = QRegion();
  painted_from_still_ = from_still;
  const bool opaque = background.alpha() == 255;
  // The records make the ghost's pictures at the grid the view was last painted at.
  const double scale = static_cast<double>(width()) / VIEW_WIDTH;
  paint_grid_ = grid_of(QTransform::fromScale(scale, scale) * painter.deviceTransform());
  if (!from_still) {
    // Off the GUI thread its many large fills are not split across the pool for each one.
    paint_in_pool(painter, region, [this](QPainter& p) { render(p, width()); }, opaque);
    return;
  }
  const QTransform device = painter.deviceTransform();
  paint_in_pool(
      painter, region,
      [this, &region, &device](QPainter& p) {
        paint_from_still_layer(p, region, device);
        render_top(p, width());
      },
      opaque);
}

void MatchView::paint_from_still_layer(QPainter& p, const QRegion& region, const QTransform& device) {
  bool invertible = false;
  const QTransform back = device.inverted(&invertible);
  const QRect area = device.mapRect(QRectF(rect())).toAlignedRect();
  // A device moved by whole pixels (a paint of part of the window may start its device at that part)
  // still meets the kept pixels; any other change draws the layer again.
  const double shift_x = device.dx() - still_device_.dx();
  const double shift_y = device.dy() - still_device_.dy();
  const bool same_grid = device.m11() == still_device_.m11() && device.m12() == still_device_.m12() &&
                         device.m21() == still_device_.m21() && device.m22() == still_device_.m22() &&
                         device.type() <= QTransform::TxScale && std::nearbyint(shift_x) == shift_x &&
                         std::nearbyint(shift_y) == shift_y &&
                         area == still_area_.translated(static_cast<int>(shift_x), static_cast<int>(shift_y));
  if (!still_valid_ || !same_grid) {
    if (still_layer_.size() != area.size()) still_layer_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    still_stale_ = rect();
    ++still_builds_;
  }
  still_device_ = device;
  still_area_ = area;
  if (!invertible || area.isEmpty()) {
    render_still(p, width());
    return;
  }
  if (!still_stale_.isEmpty()) {
    // Drawn as a direct paint draws it, on a painter in the same state, moved by whole pixels.
    QPainter layer(&still_layer_);
    layer.setRenderHints(p.renderHints());
    layer.setFont(p.font());
    layer.setPen(p.pen());
    layer.setBrush(p.brush());
    layer.setBackground(p.background());
    layer.setOpacity(p.opacity());
    layer.setTransform(device * QTransform::fromTranslate(-area.x(), -area.y()));
    layer.setClipRegion(still_stale_);
    layer.save();
    layer.resetTransform();
    layer.setCompositionMode(QPainter::CompositionMode_Source);
    layer.fillRect(still_layer_.rect(), Qt::transparent);
    layer.restore();
    render_still(layer, width());
    layer.end();
    still_stale_ = QRegion();
    still_valid_ = true;
  }
  // Undo the device transform so the layer lands pixel for pixel; the painter's clip keeps it to region.
  const QRect source = device.mapRect(QRectF(region.boundingRect())).toAlignedRect().translated(-area.topLeft()) &
                       still_layer_.rect();
  p.save();
  p.setOpacity(1.0);
  p.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) * back, true);
  p.drawImage(source.topLeft(), still_layer_, source);
  p.restore();
}

void MatchView::keep_opacity() {
  // An opaque view paints every pixel it covers (the background fill spans the view while its shape
  // is no taller than the picture's): the window and the canvas under it then skip their own
  // backgrounds there, which the view would paint over each frame.
  const bool covers = static_cast<qint64>(height()) * VIEW_WIDTH <= static_cast<qint64>(width()) * VIEW_HEIGHT;
  setAttribute(Qt::WA_OpaquePaintEvent, background.alpha() == 255 && covers);
}

std::optional<MatchView::StillKey> MatchView::still_key() const {
  if (custom_draw_func || !FrameOverwrites::instance().empty()) return std::nullopt;
  StillKey key;
  key.game = game_;
  key.revision = still_revision_;
  if (game_) {
    key.tick = game_->current_tick;
    key.resimulating = game_->resimulating;
  }
  key.objects = objects_.size();
  key.width = width();
  key.height = height();
  key.background = background.rgba64();
  key.camera_position = camera_.position;
  key.camera_offset = camera_.offset;
  key.camera_zoom = camera_.zoom;
  key.snapping_camera = snapping_camera;
  key.mouse_pressed = mouse_pressed;
  key.draw_stage = draw_stage;
  key.stage_width = stage_width;
  key.has_ceiling = has_ceiling;
  key.ceiling_height = ceiling_height;
  key.options = options;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const sim::Fighter* f = game_ ? game_->get_player(side) : nullptr;
    if (!f) continue;
    StillFighterKey& k = key.fighters[side - 1];
    k.present = true;
    // What the fighter's presentation writes between ticks (colour cycles, the invulnerable blink).
    k.material = f->view.material;
    k.opacity = f->view.opacity;
    k.sprite_visible = f->view.sprite_visible;
    k.z_index = f->view.z_index;
    k.flipped_v = f->view.flipped_v;
    k.aura_active = f->is_aura_active;
    k.color_active = f->is_color_active;
    k.drawn_at = fighter_draw_position(side);
    k.facing = fighters_[side - 1].facing;
  }
  return key;
}

QRegion MatchView::update_changes() {
  keep_opacity();
  // The still layer's record is skipped while nothing it draws from changed: the last one stands.
  const std::optional<StillKey> key = still_key();
  const bool same = key && recorded_still_key_ && *key == *recorded_still_key_;
  QRegion still;
  if (!same) {
    still = still_diff_.record_own(*this, [this](QPainter& p) { render_still(p, width()); });
    ++still_records_;
  }
  recorded_still_key_ = key;
  recording_ = true;
  const QRegion top = top_diff_.record_own(*this, [this](QPainter& p) { render_top(p, width()); });
  recording_ = false;
  still_new_ += still;
  top_new_ += top;
  still_stale_ += still;
  recorded_since_paint_ = true;
  const QRegion changed = still + top;
  if (!changed.isEmpty()) update(changed);
  return changed;
}

void MatchView::update_all() {
  keep_opacity();
  still_diff_.reset();
  recorded_still_key_.reset();
  top_diff_.reset();
  still_valid_ = false;
  recorded_since_paint_ = false;
  update();
}

void MatchView::render(QPainter& p, double target_width) const {
  render_still(p, target_width);
  render_top(p, target_width);
}

void MatchView::to_world(QPainter& p) const {
  const engine::Vector2 o = view_origin();
  p.translate(VIEW_WIDTH * 0.5, VIEW_HEIGHT * 0.5);
  p.scale(1.0 / camera_.zoom, 1.0 / camera_.zoom);
  p.translate(-o.x, -o.y);
}

void MatchView::render_still(QPainter& p, double target_width) const {
  const double scale = target_width / VIEW_WIDTH;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  // The figures are the most of the layer's drawing: they are drawn beside the rest, not after it.
  // A figure's job reads its own copies (place, colours, device) and, through pointers, the
  // fighter's pose and the props: only a tick writes those, on the GUI thread, and this paint (on the
  // GUI thread, or on a pool thread it waits for) joins every job before it returns. The rest of
  // the layer only reads them, and the job's image is the drawing thread's after its wait.
  FigureJobs jobs;
  struct Finish {
    const MatchView& view;
    FigureJobs& jobs;
    ~Finish() {
      for (std::unique_ptr<FigureJob>& job : jobs)
        if (job && job->pooled) job->done.acquire();
      view.figure_jobs_ = {};
    }
  } finish{*this, jobs};
  start_figures(p, jobs);
  p.fillRect(QRectF(0, 0, VIEW_WIDTH, VIEW_HEIGHT), background);
  if (game_) {
    to_world(p);
    draw_world(p);
  }
  p.restore();
}

void MatchView::render_top(QPainter& p, double target_width) const {
  if (!game_) return;
  const double scale = target_width / VIEW_WIDTH;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  if (ghost_) draw_ghost(p);
  // Still images of the ghost stay over the spot of the stage where they were taken.
  if (afterimages_visible) {
    for (const AfterImage& a : afterimages) {
      if (a.image.isNull()) continue;
      const double dx = (a.start_position.x - camera_snap_position.x + camera_.offset.x) / camera_.zoom;
      const double dy = (a.start_position.y - camera_snap_position.y + camera_.offset.y) / camera_.zoom;
      p.setOpacity(0.45);
      p.drawImage(QPointF(dx, dy), a.image);
      p.setOpacity(1.0);
    }
  }
  draw_marks(p, scale);
  p.restore();
}

std::optional<MatchView::DeviceGrid> MatchView::grid_of(const QTransform& device) {
  if (device.type() > QTransform::TxScale || device.m11() <= 0.0 || device.m22() <= 0.0) return std::nullopt;
  DeviceGrid grid;
  grid.scale_x = device.m11();
  grid.scale_y = device.m22();
  grid.offset_x = device.dx() - std::floor(device.dx());
  grid.offset_y = device.dy() - std::floor(device.dy());
  return grid;
}

std::optional<MatchView::GhostFrameKey> MatchView::ghost_frame_key(const DeviceGrid& grid) const {
  if (!ghost_ || custom_draw_func || !FrameOverwrites::instance().empty()) return std::nullopt;
  GhostFrameKey key;
  key.run = ghost_run_;
  key.tick = ghost_->current_tick;
  key.live_tick = game_ ? game_->current_tick : 0;
  key.grid = grid;
  key.camera_position = camera_.position;
  key.camera_offset = camera_.offset;
  key.camera_zoom = camera_.zoom;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const sim::Fighter* f = ghost_->get_player(side);
    if (!f) continue;
    const FighterVisual& v = ghost_fighters_[side - 1];
    GhostFighterKey& k = key.fighters[side - 1];
    k.present = true;
    k.poses = v.poses;
    k.material = f->view.material;
    k.opacity = f->view.opacity;
    k.sprite_visible = f->view.sprite_visible;
    k.z_index = f->view.z_index;
    k.flipped_v = f->view.flipped_v;
    k.position = v.position;
    k.facing = v.facing;
    k.velocity = v.motion.velocity;
    k.time = v.motion.time;
  }
  return key;
}

MatchView::Picture MatchView::draw_picture(const DeviceGrid& g, const std::function<void(QPainter&)>& draw) const {
  ++ghost_frames_drawn_;
  QImage layer(static_cast<int>(std::ceil(VIEW_WIDTH * g.scale_x + g.offset_x)),
               static_cast<int>(std::ceil(VIEW_HEIGHT * g.scale_y + g.offset_y)), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font());
    p.setTransform(QTransform(g.scale_x, 0.0, 0.0, g.scale_y, g.offset_x, g.offset_y));
    draw(p);
  }
  // Only the part that holds anything is kept: the figures and texts cover a small share of the view.
  int left = layer.width(), right = -1, top = layer.height(), bottom = -1;
  for (int y = 0; y < layer.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    int first = 0;
    while (first < layer.width() && row[first] == 0) ++first;
    if (first == layer.width()) continue;
    int last = layer.width() - 1;
    while (row[last] == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  const QRect part(left, top, right - left + 1, bottom - top + 1);
  return {layer.copy(part), part.topLeft()};
}

void MatchView::put_picture(QPainter& p, const Picture& picture, const DeviceGrid& g) const {
  if (picture.image.isNull()) return;
  if (recording_) {
    p.drawImage(QRectF((picture.at.x() - g.offset_x) / g.scale_x, (picture.at.y() - g.offset_y) / g.scale_y,
                       picture.image.width() / g.scale_x, picture.image.height() / g.scale_y),
                picture.image);
    return;
  }
  // Undo the painter's transform; its whole-pixel offset stays.
  const QTransform device = p.deviceTransform();
  p.save();
  p.setOpacity(1.0);
  p.setWorldTransform(QTransform::fromTranslate(std::floor(device.dx()) + picture.at.x(),
                                                std::floor(device.dy()) + picture.at.y()) *
                          device.inverted(),
                      true);
  p.drawImage(QPoint(0, 0), picture.image);
  p.restore();
}

std::optional<MatchView::DeviceGrid> MatchView::picture_grid(const QPainter& p) const {
  // A record makes the pictures the next paint needs, at that paint's grid; a paint (the pool
  // thread's among them) only reads the kept ones and draws a fresh picture for any other.
  return recording_ ? paint_grid_ : grid_of(p.deviceTransform());
}

bool MatchView::may_keep(const Picture& picture) const {
  const auto bytes = static_cast<std::size_t>(picture.image.sizeInBytes());
  if (!recording_ || !keep_ghost_frames || ghost_frame_bytes_ + bytes > GHOST_FRAME_BYTES) return false;
  ghost_frame_bytes_ += bytes;
  return true;
}

void MatchView::forget_ghost_frames() {
  ++ghost_run_;
  ghost_frames_.clear();
  readouts_frames_.clear();
  ghost_frame_bytes_ = 0;
}

void MatchView::draw_ghost(QPainter& p) const {
  const std::optional<DeviceGrid> grid = picture_grid(p);
  const std::optional<GhostFrameKey> key = grid ? ghost_frame_key(*grid) : std::nullopt;
  const auto draw = [this](QPainter& q) {
    q.save();
    to_world(q);
    q.setOpacity(GHOST_OPACITY);
    draw_art_behind(q, *ghost_);
    draw_fighters(q, *ghost_, true);
    q.restore();
  };
  if (!key || (recording_ && !keep_ghost_frames)) {
    draw(p);
    return;
  }
  if (keep_ghost_frames)
    for (const GhostFrame& f : ghost_frames_)
      if (f.key == *key) return put_picture(p, f.picture, *grid);
  Picture fresh = draw_picture(*grid, draw);
  if (may_keep(fresh)) {
    ghost_frames_.push_back({*key, std::move(fresh)});
    return put_picture(p, ghost_frames_.back().picture, *grid);
  }
  put_picture(p, fresh, *grid);
}

namespace {

// Exactly the same readouts: a box moved by a fraction of a pixel is another picture.
bool same_readouts(const std::vector<MatchView::Readout>& a, const std::vector<MatchView::Readout>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QRectF& x = a[i].box;
    const QRectF& y = b[i].box;
    if (x.x() != y.x() || x.y() != y.y() || x.width() != y.width() || x.height() != y.height() ||
        a[i].text != b[i].text || a[i].color.rgba64() != b[i].color.rgba64())
      return false;
  }
  return true;
}

}  // namespace

void MatchView::draw_readouts_directly(QPainter& p, const std::vector<Readout>& shown) const {
  p.setFont(marks_font());
  for (std::size_t i = 0; i < shown.size() && i < readout_text_.size(); ++i) {
    const Readout& r = shown[i];
    p.setPen(QColor(0, 0, 0, 180));
    readout_text_[i].draw(p, r.box.translated(1, 1), Qt::AlignHCenter | Qt::AlignBottom, r.text);
    p.setPen(r.color);
    readout_text_[i].draw(p, r.box, Qt::AlignHCenter | Qt::AlignBottom, r.text);
  }
}

void MatchView::draw_readouts(QPainter& p, const std::vector<Readout>& shown) const {
  if (shown.empty()) return;
  const std::optional<DeviceGrid> grid = picture_grid(p);
  if (!grid || (recording_ && !keep_ghost_frames)) {
    draw_readouts_directly(p, shown);
    return;
  }
  const QFont font = marks_font();
  if (keep_ghost_frames)
    for (const ReadoutsFrame& f : readouts_frames_)
      if (f.grid == *grid && f.font == font && same_readouts(f.shown, shown)) return put_picture(p, f.picture, *grid);
  Picture fresh = draw_picture(*grid, [this, &shown](QPainter& q) { draw_readouts_directly(q, shown); });
  if (may_keep(fresh)) {
    readouts_frames_.push_back({shown, font, *grid, std::move(fresh)});
    return put_picture(p, readouts_frames_.back().picture, *grid);
  }
  put_picture(p, fresh, *grid);
}

void MatchView::draw_world(QPainter& p) const {
  const double px = camera_.zoom;  // one screen pixel in world units
  if (!snapping_camera && mouse_pressed) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5));
    p.drawEllipse(QPointF(camera_.position.x, camera_.position.y), 3.0 * px, 3.0 * px);
    p.setBrush(Qt::NoBrush);
  }
  if (draw_stage) draw_stage_lines(p);
  if (custom_draw_func) custom_draw_func(p);
  draw_art_behind(p, *game_);
  draw_objects(p, *game_);
  area_left_.fill(aura::FighterAuras::MAX_DRAWN_AREA);
  draw_fighters(p, *game_, false);
  effects_.draw(p);
  for (std::size_t s = 0; s < sparks_.size(); ++s) sparks_[s]->draw(p, &area_left_[spark_sides_[s]]);
}

void MatchView::draw_art_behind(QPainter& p, const sim::Game& game) const {
  for (const std::int64_t side : {1, 2}) {
    const sim::Fighter* f = game.get_player(side);
    if (const CharacterArt* art = f ? CharacterArtRegistry::instance().find(*f) : nullptr)
      art->draw_behind(p, *f);
  }
}

void MatchView::draw_stage_lines(QPainter& p) const {
  const double w = stage_width;
  QPen pen(Qt::white, STAGE_LINE_WIDTH);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const double top = has_ceiling ? -ceiling_height : NO_CEILING_TOP;
  p.drawLine(QPointF(-w, 0.0), QPointF(w, 0.0));
  p.drawLine(QPointF(-w, 0.0), QPointF(-w, top));
  p.drawLine(QPointF(w, 0.0), QPointF(w, top));
  if (has_ceiling) p.drawLine(QPointF(-w, top), QPointF(w, top));
  const std::int64_t n = static_cast<std::int64_t>(2.0 * w) / static_cast<std::int64_t>(TICK_SPACING);
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * (2.0 * w / static_cast<double>(n)) - w;
    p.drawLine(QPointF(x, 0.0), QPointF(x, TICK_LENGTH));
  }
  p.drawLine(QPointF(w, 0.0), QPointF(w, TICK_LENGTH));
}

void MatchView::draw_fighters(QPainter& p, const sim::Game& game, bool ghost) const {
  // A fighter being hurt goes behind the other, so the attacker's limbs show over it.
  std::array<std::int64_t, 2> order{1, 2};
  const sim::Fighter* first = game.p1();
  const sim::Fighter* second = game.p2();
  const bool first_hurt = first && first->is_in_hurt_state();
  if (!first_hurt && second && second->is_in_hurt_state()) order = {2, 1};
  // A fighter's own drawing order (set by its moves) goes before that rule.
  const sim::Fighter* below = game.get_player(order[0]);
  const sim::Fighter* above = game.get_player(order[1]);
  if (below && above && below->view.z_index > above->view.z_index) std::swap(order[0], order[1]);
  // Only the part being repainted is drawn: a figure wholly outside it is skipped (the open turn
  // repaints a small area about the moving ghost).
  const std::optional<QRectF> repaint =
      p.hasClipping() ? std::optional<QRectF>(p.clipBoundingRect()) : std::nullopt;
  for (const std::int64_t side : order) {
    const sim::Fighter* f = game.get_player(side);
    if (!f || !f->view.sprite_visible) continue;
    const Figure fig = figure(game, side, ghost);
    const FighterVisual& v = *fig.visual;
    // Auras behind the fighter: their particles live in the world, not in the turned figure.
    if (!ghost) draw_auras(p, side, true);
    const bool turned = fig.turn != 0.0 || fig.flipped;
    if (turned) {
      p.save();
      turn_figure(p, fig);
    }
    const bool framed = draw_frame_overwrite(p, *f, frame_character(game, *f, side), fig.at, v.facing,
                                             game.resimulating, v.sprite_frame);
    if (!framed && !(!ghost && put_figure(p, side)) && (!repaint || repaint->intersects(figure_box(fig))))
      FighterPainter::draw(p, v.skeleton, fig.at, v.facing, fig.colors, fig.props, v.motion);
    if (turned) p.restore();
    if (!ghost) draw_auras(p, side, false);
    if (fig.art) fig.art->draw_over(p, *f, fig.at);
  }
}

MatchView::Figure MatchView::figure(const sim::Game& game, std::int64_t side, bool ghost) const {
  const sim::Fighter& f = *game.get_player(side);
  Figure fig;
  fig.visual = &(ghost ? ghost_fighters_ : fighters_)[side - 1];
  fig.colors.fill = to_qcolor(f.view.material.color);
  fig.colors.fill.setAlphaF(1.0);
  fig.colors.outline = f.view.material.use_outline ? to_qcolor(f.view.material.outline_color) : QColor(16, 16, 24);
  fig.colors.opacity = f.view.opacity;
  if (ghost) {
    // A pale outline sets the preview apart from the live fighter it overlaps.
    fig.colors.fill = fig.colors.fill.lighter(115);
    fig.colors.outline = QColor(235, 240, 255);
  }
  fig.at = ghost ? fig.visual->position : fighter_draw_position(side);
  // A character's art may turn the whole figure about its middle and draws over it.
  fig.art = CharacterArtRegistry::instance().find(f);
  fig.turn = fig.art ? fig.art->body_turn(f) : 0.0;
  fig.flipped = f.view.flipped_v;
  if (fig.turn != 0.0 || fig.flipped) {
    const engine::Vector2 centre = f.get_hurtbox_center_float();
    const engine::Vector2 feet = vec(f.get_pos());
    fig.pivot = engine::Vector2{fig.at.x + centre.x - feet.x, fig.at.y + centre.y - feet.y};
  }
  fig.props = fig.visual->poses ? &fig.visual->poses->props() : nullptr;
  return fig;
}

void MatchView::turn_figure(QPainter& p, const Figure& fig) {
  if (!fig.pivot) return;
  p.translate(fig.pivot->x, fig.pivot->y);
  p.rotate(fig.turn * 180.0 / std::numbers::pi);
  if (fig.flipped) p.scale(1.0, -1.0);
  p.translate(-fig.pivot->x, -fig.pivot->y);
}

QRectF MatchView::figure_box(const Figure& fig) {
  return figure_bounds(fig.visual->skeleton, fig.at, fig.visual->facing, fig.props, fig.pivot);
}

void MatchView::start_figures(QPainter& p, FigureJobs& jobs) const {
  // Frames from mods draw in the figure's place; a record or another engine draws directly.
  const QPaintEngine* engine = p.paintEngine();
  if (!game_ || !FrameOverwrites::instance().empty() || !engine || engine->type() != QPaintEngine::Raster) return;
  const QPaintDevice* device = engine->paintDevice();
  const QRect whole(0, 0, device->width(), device->height());
  p.save();
  to_world(p);
  // A figure outside the repaint is skipped; one in it is drawn whole, whatever part is repainted,
  // so its pixels never hang on where the repaint falls.
  const std::optional<QRectF> repaint =
      p.hasClipping() ? std::optional<QRectF>(p.clipBoundingRect()) : std::nullopt;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const sim::Fighter* f = game_->get_player(side);
    if (!f || !f->view.sprite_visible) continue;
    const Figure fig = figure(*game_, side, false);
    const QRectF box = figure_box(fig);
    if (repaint && !repaint->intersects(box)) continue;
    const QRect area = p.deviceTransform().mapRect(box).toAlignedRect() & whole;
    if (area.isEmpty()) continue;
    p.save();
    turn_figure(p, fig);
    for (std::size_t k = 0; k < 2; ++k) {
      auto job = std::make_unique<FigureJob>();
      job->figure = fig;
      job->part = k == 0 ? FighterPainter::Part::Back : FighterPainter::Part::Front;
      job->area = area;
      job->device = p.deviceTransform();
      job->opacity = p.opacity();
      job->hints = p.renderHints();
      FigureJob* started = job.get();
      job->pooled = figures_in_pool && QThreadPool::globalInstance()->tryStart([started] {
        draw_figure_job(*started);
        started->done.release();
      });
      if (job->pooled) ++figures_pooled_;
      figure_jobs_[side - 1][k] = started;
      jobs[2 * (side - 1) + k] = std::move(job);
    }
    p.restore();
  }
  p.restore();
}

void MatchView::draw_figure_job(FigureJob& job) {
  job.image = QImage(job.area.size(), QImage::Format_ARGB32_Premultiplied);
  job.image.fill(Qt::transparent);
  QPainter q(&job.image);
  q.setRenderHints(job.hints);
  q.setOpacity(job.opacity);
  q.setTransform(job.device * QTransform::fromTranslate(-job.area.x(), -job.area.y()));
  const FighterVisual& v = *job.figure.visual;
  FighterPainter::draw(q, v.skeleton, job.figure.at, v.facing, job.figure.colors, job.figure.props, v.motion,
                       job.part);
  q.end();
  job.drawn = true;
}

bool MatchView::put_figure(QPainter& p, std::int64_t side) const {
  const std::array<FigureJob*, 2>& parts = figure_jobs_[side - 1];
  for (const FigureJob* job : parts)
    if (!job || p.deviceTransform() != job->device || p.opacity() != job->opacity || p.renderHints() != job->hints)
      return false;
  // Undo the painter's transform so each part lands pixel for pixel, the front over the back.
  const QTransform back = parts[0]->device.inverted();
  p.save();
  p.setOpacity(1.0);
  p.setWorldTransform(QTransform::fromTranslate(parts[0]->area.x(), parts[0]->area.y()) * back, true);
  for (FigureJob* job : parts) {
    if (job->pooled) {
      job->done.acquire();
      job->pooled = false;
    } else if (!job->drawn) {
      draw_figure_job(*job);
    }
    p.drawImage(QPoint(0, 0), job->image);
  }
  p.restore();
  return true;
}

void MatchView::draw_objects(QPainter& p, const sim::Game& game) const {
  const std::optional<QRectF> repaint =
      p.hasClipping() ? std::optional<QRectF>(p.clipBoundingRect()) : std::nullopt;
  for (const sim::BaseObj* obj : &game == ghost_ ? ghost_objects_ : objects_) {
    if (!obj || obj->disabled) continue;
    const sim::Fighter* owner = game.get_player(obj->id);
    const CharacterArt* art = owner ? CharacterArtRegistry::instance().find(*owner) : nullptr;
    if (art && art->draw_object(p, *obj)) continue;
    const engine::Vector2 c = vec(obj->get_pos());
    if (repaint && !repaint->intersects(QRectF(c.x - 11.0, c.y - 17.0, 22.0, 22.0))) continue;
    const QColor color = side_color(obj->id);
    p.setPen(QPen(color.darker(180), 1.2));
    QColor glow = color.lighter(130);
    glow.setAlphaF(0.35);
    p.setBrush(glow);
    p.drawEllipse(QPointF(c.x, c.y - 6.0), 9.0, 9.0);
    p.setBrush(color.lighter(150));
    p.drawEllipse(QPointF(c.x, c.y - 6.0), 5.0, 5.0);
    p.setBrush(Qt::NoBrush);
  }
}

void MatchView::draw_marks(QPainter& p, double /*scale*/) const {
  p.setFont(marks_font());
  // Owner marks on projectiles while the match waits for the players.
  if (game_->game_paused && options.show_projectile_owners && !options.ui_hidden && !game_->is_ghost) {
    for (const sim::BaseObj* obj : objects_) {
      if (!obj || obj->disabled || obj->is_ghost) continue;
      const engine::Vector2 s = world_to_screen(vec(obj->get_pos()));
      p.setPen(side_color(obj->id));
      p.drawText(QRectF(s.x - 20, s.y - 30 / camera_.zoom - 14, 40, 12), Qt::AlignCenter,
                 obj->id == 2 ? QStringLiteral("P2") : QStringLiteral("P1"));
    }
  }
  // The ghost's readiness readouts over its fighters.
  draw_readouts(p, readouts());
}

QFont MatchView::marks_font() const {
  QFont f = font();
  f.setPixelSize(9);
  return f;
}

std::vector<MatchView::Readout> MatchView::readouts() const {
  std::vector<Readout> out;
  if (!ghost_ || !options.show_next_turn_info_on_chars) return out;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const sim::GhostMarks* marks = ghost_marks_[side - 1];
    const sim::Fighter* f = ghost_->get_player(side);
    if (!marks || !f) continue;
    QString text = QString::fromStdString(marks->actionable_label);
    if (!marks->hit_frame_label.empty()) text += "\n" + QString::fromStdString(marks->hit_frame_label);
    if (!marks->block_frame_label.empty()) text += "\n" + QString::fromStdString(marks->block_frame_label);
    if (text.isEmpty()) continue;
    const engine::Vector2 s = world_to_screen(vec(f->get_pos()));
    const double top = s.y - 44.0 / camera_.zoom - 34.0;
    out.push_back({QRectF(s.x - 40, top, 80, 34), text, to_qcolor(f->view.material.color)});
  }
  // Fighters standing close would run their readouts into one line: each moves out to its own side.
  if (out.size() == 2 && out[0].box.intersects(out[1].box)) {
    const bool first_left = out[0].box.center().x() <= out[1].box.center().x();
    Readout& left = first_left ? out[0] : out[1];
    Readout& right = first_left ? out[1] : out[0];
    const double middle = (left.box.center().x() + right.box.center().x()) / 2.0;
    left.box.moveRight(middle);
    right.box.moveLeft(middle);
  }
  return out;
}

}  // namespace app
