// The fighters as drawn: their order, each figure's place, colours and turn, a mod's frame in place
// of the pose, and the live figures drawn into device pixels on threads of their own while the rest
// of the still layer draws.

#include "app/view/MatchView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include <QPaintEngine>
#include <QThreadPool>

#include "app/view/CharacterArt.h"
#include "app/view/FighterPainter.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchViewReading.h"
#include "app/view/QtColor.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"

namespace app {

using namespace match_reading;

namespace {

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

}  // namespace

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

}  // namespace app
