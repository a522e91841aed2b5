#include "app/view/MatchView.h"

// Here the binding and the paint: the still layer kept in device pixels, the change check, the stage,
// the objects and the marks. The camera, the input, what the ticks give, the ghost and the fighters
// are each in a MatchView*.cpp of their own beside this one.

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "app/kit/PooledPaint.h"
#include "app/view/CharacterArt.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchViewReading.h"
#include "app/view/QtColor.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"

namespace app {

using namespace match_reading;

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
