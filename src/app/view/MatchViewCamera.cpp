// The match view's camera: the player's zoom steps and the camera's limits, the follow, the zoom and
// close-up of a frame, and the mapping between the world and the logical screen.

#include "app/view/MatchView.h"

#include <algorithm>
#include <cmath>

#include "app/view/MatchViewReading.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {

using namespace match_reading;

namespace {

constexpr double LIMIT_STAGE_MIN = 320.0;

// Zoom steps are added in binary floating point; equality within this is "no change".
bool same_zoom(double a, double b) {
  const double tolerance = std::abs(a) < 1.0 ? 0.00001 : 0.00001 * std::abs(a);
  return std::abs(a - b) <= tolerance;
}

}  // namespace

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

}  // namespace app
