#include "app/characters/swordandgun/CowboyArt.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "app/view/FighterPainter.h"
#include "app/view/MatchViewReading.h"
#include "app/view/QtColor.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/CowboyConstants.h"
#include "characters/swordandgun/NewBullet.h"
#include "characters/swordandgun/NewShoot.h"
#include "characters/swordandgun/TemporalPath.h"
#include "sim/fixed/FixedMath.h"

namespace app {

using characters::swordandgun::Bullet;
using characters::swordandgun::Cowboy;
using characters::swordandgun::CowboyConstants;
using characters::swordandgun::NewBullet;
using characters::swordandgun::NewShoot;
using characters::swordandgun::TemporalPath;
using sim::Fixed;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

// The quick shot fires on its third tick and the arm recoils on its sixth; the flare fades over two.
constexpr std::int64_t SHOT_TICK = 3;
constexpr std::int64_t RECOIL_TICK = 6;
constexpr std::int64_t FLARE_TICKS = 2;
// Fully recoiled, the muzzle is turned up by RECOIL_TURN (radians) and pulled in to RECOIL_REACH.
constexpr Fixed RECOIL_TURN = Fixed::from_text("0.35");
constexpr Fixed RECOIL_REACH = Fixed::from_text("0.85");
constexpr int LAST_FRAME = 2;

// The arm as the cowboy's body draws his arms; the revolver's parts along its barrel.
constexpr double ARM_WIDTH = 3.0;
constexpr double HAND_RADIUS = 1.8;
constexpr double GUN_LENGTH = 9.0;
constexpr double CYLINDER_LENGTH = 4.0;
constexpr double GRIP_LENGTH = 5.0;
constexpr double GRIP_WIDTH = 2.6;
constexpr double BARREL_WIDTH = 2.0;
constexpr double CYLINDER_WIDTH = 3.6;
constexpr double FLARE_LENGTH = 9.0;
constexpr double FLARE_WIDTH = 3.5;
// The view's outline for a fighter without one of its own.
const QColor PLAIN_OUTLINE(16, 16, 24);

using match_reading::real;

QPointF operator+(QPointF a, engine::Vector2 b) { return {a.x() + b.x, a.y() + b.y}; }
engine::Vector2 scaled(engine::Vector2 v, double k) { return {v.x * k, v.y * k}; }

}  // namespace

void CowboyArt::register_in(CharacterArtRegistry& registry) {
  registry.add("Cowboy", std::make_unique<CowboyArt>());
}

void CowboyArt::draw_behind(QPainter& p, const sim::Fighter& fighter) const {
  const auto* cowboy = dynamic_cast<const Cowboy*>(&fighter);
  if (!cowboy) return;
  const std::optional<Cowboy::RopeLine> rope = cowboy->rope();
  if (!rope) return;
  p.save();
  // A hard-edged rope, as the rest of the cowboy's lines.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(QStringLiteral("#") + QString::fromLatin1(CowboyConstants::ROPE_COLOR)),
                CowboyConstants::ROPE_WIDTH));
  p.drawLine(QPointF(rope->from.x, rope->from.y), QPointF(rope->to.x, rope->to.y));
  p.restore();
}

int CowboyArt::shooting_arm_frame(std::int64_t tick) {
  if (tick < SHOT_TICK) return -1;
  return tick < RECOIL_TICK ? 0 : LAST_FRAME;
}

std::optional<CowboyArt::ShootingArm> CowboyArt::shooting_arm(const sim::Fighter& fighter) {
  const auto* cowboy = dynamic_cast<const Cowboy*>(&fighter);
  const auto* shot = cowboy ? dynamic_cast<const NewShoot*>(cowboy->current_state()) : nullptr;
  if (!shot) return std::nullopt;
  const int frame = shooting_arm_frame(shot->current_tick);
  if (frame < 0) return std::nullopt;
  const std::int64_t facing = cowboy->get_facing_int();
  const engine::Vector2i aim = shot->aim();
  const std::int64_t forward_x = aim.x * facing;
  const std::int64_t y = aim.y;
  // The shot's angle in his own frame (x forward), turned up and pulled in as the arm recoils; up is
  // toward the gun's top, which flips to keep it upright when he aims behind.
  const std::int64_t side = forward_x >= 0 ? 1 : -1;
  const Fixed share = Fixed::from_int(frame) / Fixed::from_int(LAST_FRAME);
  const Fixed angle = FixedMath::atan2(Fixed::from_int(y), Fixed::from_int(forward_x)) -
                      RECOIL_TURN * share * Fixed::from_int(side);
  const FixedVec2 muzzle =
      cowboy->get_barrel_location(angle, Fixed::one() - (Fixed::one() - RECOIL_REACH) * share);
  const FixedVec2 pivot = cowboy->get_barrel_location(angle, Fixed::zero());
  const double f = static_cast<double>(facing);
  const double a = real(angle);
  const double s = static_cast<double>(side);
  ShootingArm arm;
  arm.frame = frame;
  arm.flare = std::max(
      0.0, 1.0 - static_cast<double>(shot->current_tick - SHOT_TICK) / static_cast<double>(FLARE_TICKS));
  arm.shoulder = {real(pivot.x) * f, real(pivot.y)};
  arm.muzzle = {real(muzzle.x) * f, real(muzzle.y)};
  arm.along = {std::cos(a) * f, std::sin(a)};
  arm.up = {s * std::sin(a) * f, -s * std::cos(a)};
  return arm;
}

void CowboyArt::draw_over(QPainter& p, const sim::Fighter& fighter, engine::Vector2 at) const {
  const std::optional<ShootingArm> arm = shooting_arm(fighter);
  if (!arm) return;
  const QPointF feet(at.x, at.y);
  const QPointF muzzle = feet + arm->muzzle;
  const QPointF rear = muzzle + scaled(arm->along, -GUN_LENGTH);
  const QPointF hand = rear + scaled(arm->up, -1.5) + scaled(arm->along, 1.0);
  const QPointF grip_end = rear + scaled(arm->up, -GRIP_LENGTH) + scaled(arm->along, -2.0);
  const sim::SpriteMaterial& material = fighter.view.material;
  QColor fill = to_qcolor(material.color);
  fill.setAlphaF(1.0);
  const QColor outline = material.use_outline ? to_qcolor(material.outline_color) : PLAIN_OUTLINE;
  p.save();
  p.setOpacity(p.opacity() * fighter.view.opacity);
  // Hard edges, as the rest of the cowboy's lines.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // The arm as the figure's limbs: an outline under the fill.
  p.setPen(QPen(outline, ARM_WIDTH + 2.0 * FighterPainter::OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(feet + arm->shoulder, hand);
  p.setPen(QPen(fill, ARM_WIDTH, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(feet + arm->shoulder, hand);
  // The revolver: a leather grip, the cylinder, the barrel out to the muzzle, each over an outline
  // as the limbs are, so the steel reads on the dark stage.
  const QColor leather(QStringLiteral("#") + QString::fromLatin1(CowboyConstants::ROPE_COLOR));
  const QPointF cylinder_end = rear + scaled(arm->along, CYLINDER_LENGTH);
  const auto part = [&](QPointF a, QPointF b, double width, const QColor& colour) {
    p.setPen(QPen(outline, width + 2.0 * FighterPainter::OUTLINE_WIDTH, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
  };
  part(rear, grip_end, GRIP_WIDTH, leather);
  part(rear, muzzle, BARREL_WIDTH, GUN_METAL);
  part(rear, cylinder_end, CYLINDER_WIDTH, GUN_METAL);
  p.setPen(QPen(outline, FighterPainter::OUTLINE_WIDTH));
  p.setBrush(fill);
  p.drawEllipse(hand, HAND_RADIUS, HAND_RADIUS);
  if (arm->flare > 0.0) {
    // A four-point burst out of the muzzle, longest along the shot.
    const auto burst = [&](double size) {
      return QPolygonF{muzzle + scaled(arm->along, FLARE_LENGTH * size),
                       muzzle + scaled(arm->up, FLARE_WIDTH * size), muzzle + scaled(arm->along, -1.5 * size),
                       muzzle + scaled(arm->up, -FLARE_WIDTH * size)};
    };
    p.setPen(Qt::NoPen);
    p.setBrush(MUZZLE_FLARE);
    p.drawPolygon(burst(arm->flare));
    p.setBrush(MUZZLE_CORE);
    p.drawPolygon(burst(arm->flare * 0.5));
  }
  p.restore();
}

bool CowboyArt::draw_object(QPainter& p, const sim::BaseObj& object) const {
  if (const auto* round = dynamic_cast<const Bullet*>(&object)) return !round->sprite_visible;
  if (const auto* ricochet = dynamic_cast<const NewBullet*>(&object)) {
    // The trail runs from where the tick began to where the bullet is; the bullet's mark goes on top.
    if (ricochet->no_draw_ticks > 0) return false;
    const engine::Vector2i from = ricochet->last_pos_visual, to = ricochet->get_pos();
    if (from == to) return false;
    p.save();
    QPen pen(QColor(QStringLiteral("#") + QString::fromStdString(ricochet->color)), NewBullet::TRAIL_WIDTH);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    p.restore();
    return false;
  }
  const auto* path = dynamic_cast<const TemporalPath*>(&object);
  if (!path) return false;
  if (path->path_x.size() < 2 || path->line_width <= 0.0) return true;
  p.save();
  const char* colour = path->activated ? TemporalPath::LINE_PURPLE : TemporalPath::LINE_GREY;
  QPen pen(QColor(QStringLiteral("#") + QString::fromLatin1(colour)), path->line_width);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  for (std::size_t i = 0; i + 1 < path->path_x.size(); ++i) {
    p.drawLine(QPointF(static_cast<double>(path->path_x[i]), static_cast<double>(path->path_y[i])),
               QPointF(static_cast<double>(path->path_x[i + 1]), static_cast<double>(path->path_y[i + 1])));
  }
  p.restore();
  return true;
}

}  // namespace app
