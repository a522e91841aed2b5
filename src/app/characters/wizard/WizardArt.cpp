/*
 * Paints the wizard's effects straight from the simulation's current state and keeps no state of
 * its own between calls. Whatever looks random comes from noise(), seeded with the object's name
 * and often its tick, so painting the same tick twice gives the same picture. draw_behind paints
 * the tether, draw_object picks a painter by the object's type, and draw_over adds the effects on
 * top of the body. body_turn and draw_over both rely on liftoff_direction, so the turned figure
 * and its exhaust begin on the same tick. The painter's pen and brush are shared by the helpers,
 * so each step sets its own before drawing.
 */
#include "app/characters/wizard/WizardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include "app/view/MatchViewReading.h"
#include "characters/wizard/Orb.h"
#include "characters/wizard/OrbFire.h"
#include "characters/wizard/OrbLightning.h"
#include "characters/wizard/OrbMoves.h"
#include "characters/wizard/OrbTetherLine.h"
#include "characters/wizard/RootMoves.h"
#include "characters/wizard/SparkBomb.h"
#include "characters/wizard/Wizard.h"

namespace app {

namespace {

using characters::wizard::Orb;
using characters::wizard::OrbLightning;
using characters::wizard::OrbTetherLine;
using characters::wizard::SparkBomb;
using characters::wizard::Wizard;

const QColor TETHER_COLOR(0x1d, 0x8d, 0xf5);
const QColor ORB_CORE(0x8f, 0xdc, 0xff);
const QColor ORB_GLOW(0x1d, 0x8d, 0xf5);
const QColor FIRE_OUTER(0xff, 0x6a, 0x1a);
const QColor FIRE_INNER(0xff, 0xd2, 0x4a);
const QColor BOLT_GLOW(0x7f, 0xc8, 0xff);
const QColor SPARK(0xff, 0xf0, 0x6a);
const QColor WATER(0x5a, 0xb4, 0xff);

// A steady pseudo-random number in 0..1 for (seed, a, b): particles move with the ticks but the same
// tick always looks the same.
double noise(std::uint32_t seed, std::int64_t a, std::int64_t b) {
  // The mixing is done in unsigned 32-bit arithmetic, where overflow wraps by definition; a signed
  // type here would make the products undefined.
  std::uint32_t h = seed ^ 0x9e3779b9u;
  h ^= static_cast<std::uint32_t>(a) * 0x85ebca6bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(b) * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  // Only the low 16 bits are kept, and both ends can occur: 0 gives 0.0 and 65535 gives 1.0.
  return static_cast<double>(h & 0xffffu) / 65535.0;
}

std::uint32_t name_seed(const std::string& name) {
  std::uint32_t h = 2166136261u;
  // The cast keeps bytes above 127 from being sign-extended where char is signed, so a name has
  // the same seed on every platform.
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

using match_reading::real;

QColor with_alpha(QColor c, double alpha) {
  // The colour is a copy, so the shared constants stay as they are; the clamp keeps computed
  // alphas in the range setAlphaF accepts.
  c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
  return c;
}

engine::Vector2 centre(const sim::BaseObj& obj) { return obj.get_hurtbox_center_float(); }

// The fighter's middle as drawn, for a fighter drawn with its feet at `at`.
engine::Vector2 drawn_centre(const sim::Fighter& f, engine::Vector2 at) {
  const engine::Vector2 c = f.get_hurtbox_center_float();
  const engine::Vector2i pos = f.get_pos();
  // Keeps the hurtbox centre's offset from the position and applies it to `at`: with the position
  // at (90, 210), the centre at (90, 192) and `at` (100, 200), the result is (100, 182).
  return {at.x + c.x - static_cast<double>(pos.x), at.y + c.y - static_cast<double>(pos.y)};
}

void glow(QPainter& p, engine::Vector2 at, double radius, const QColor& inner, double alpha) {
  QRadialGradient g(QPointF(at.x, at.y), radius);
  g.setColorAt(0.0, with_alpha(inner, alpha));
  // The rim is the same colour at alpha 0 rather than plain transparent, so the glow fades without
  // shifting in hue. The painter is left with no pen and the gradient as its brush.
  g.setColorAt(1.0, with_alpha(inner, 0.0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(at.x, at.y), radius, radius);
}

// The flames behind something moving along `dir` (a unit vector): licks that stream backwards.
void flames(QPainter& p, engine::Vector2 at, engine::Vector2 dir, double size, std::uint32_t seed,
            std::int64_t tick) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    // Each lick runs from 0 up to 1 in about six ticks (1 / 0.17) and starts over; the noise term
    // gives the licks different starting points, so they don't all restart together.
    const double phase = std::fmod(noise(seed, i, 0) + static_cast<double>(tick) * 0.17, 1.0);
    const double back = phase * size * 2.2;
    // The sideways shift is drawn anew every three ticks, since tick / 3 is a whole-number
    // division; using tick itself would make the licks jitter on every tick.
    const double side = (noise(seed, i, tick / 3) - 0.5) * size * 0.9;
    // Steps back against dir, then sideways along (-dir.y, dir.x), its perpendicular. Both
    // distances are in pixels only while dir has length 1.
    const engine::Vector2 c{at.x - dir.x * back - dir.y * side, at.y - dir.y * back + dir.x * side};
    // For size 6 the radius shrinks from 3.9 at the start of a lick to nearly 0.6 at its end,
    // while the colour turns from inner to outer and fades.
    const double r = size * (1.0 - phase) * 0.55 + 0.6;
    p.setBrush(with_alpha(phase < 0.35 ? FIRE_INNER : FIRE_OUTER, 0.9 - phase * 0.7));
    p.drawEllipse(QPointF(c.x, c.y), r, r);
  }
}

}  // namespace

void WizardArt::register_in(CharacterArtRegistry& registry) {
  registry.add("Wizard", std::make_unique<WizardArt>());
}

bool WizardArt::tether_shown(const Wizard& wizard) {
  // The orb pointer can be null, so it is tested before its disabled flag is read.
  const Orb* orb = wizard.orb();
  return wizard.tether_ticks > 0 && orb && !orb->disabled;
}

bool WizardArt::liftoff_direction(const Wizard& wizard, engine::Vector2* dir) {
  const auto* liftoff = dynamic_cast<const characters::wizard::Liftoff*>(wizard.current_state());
  if (!liftoff || liftoff->current_tick < 6) return false;
  // The exhaust offset points against the launch.
  const double x = -real(liftoff->particle_x);
  const double y = -real(liftoff->particle_y);
  // For a particle offset of (3, 4), x and y are -3 and -4, the length is 5 and the direction is
  // (-0.6, -0.8).
  const double len = std::hypot(x, y);
  // An offset of no length has no direction, and dividing by it would give NaN. On every false
  // return *dir is left unwritten, so callers must test the result before reading it.
  if (len < 1e-6) return false;
  *dir = {x / len, y / len};
  return true;
}

void WizardArt::draw_behind(QPainter& p, const sim::Fighter& fighter) const {
  const auto* wizard = dynamic_cast<const Wizard*>(&fighter);
  if (!wizard || !tether_shown(*wizard)) return;
  const engine::Vector2 from = centre(*wizard);
  const engine::Vector2 to = centre(*wizard->orb());
  const OrbTetherLine::Dots dots = OrbTetherLine::dot_array({from.x, from.y}, {to.x, to.y});
  // The tether's age is the full span minus the ticks left, so it is 0 when tether_ticks still
  // holds the whole of TETHER_TICKS.
  const double alpha = OrbTetherLine::alpha(Wizard::TETHER_TICKS - wizard->tether_ticks);
  // Hollow round dots, 4 by 4.
  p.setPen(QPen(with_alpha(TETHER_COLOR, alpha), 1.0));
  p.setBrush(Qt::NoBrush);
  // The 1 px pen reaches half a pixel beyond the ellipse, so the radius gives that half back: a 4
  // px dot has radius 1.5.
  const double r = OrbTetherLine::DOT_SIZE * 0.5 - 0.5;
  for (std::size_t i = 0; i < dots.count; ++i)
    p.drawEllipse(QPointF(dots.points[i].x, dots.points[i].y), r, r);
}

// Returns true when the object is dealt with here. That includes the fire follower, for which
// nothing is painted; an object of another type gives false.
bool WizardArt::draw_object(QPainter& p, const sim::BaseObj& object) const {
  if (const auto* orb = dynamic_cast<const Orb*>(&object)) {
    draw_orb(p, *orb);
    return true;
  }
  if (const auto* bolt = dynamic_cast<const OrbLightning*>(&object)) {
    draw_bolt(p, *bolt);
    return true;
  }
  if (const auto* bomb = dynamic_cast<const SparkBomb*>(&object)) {
    draw_spark_bomb(p, *bomb);
    return true;
  }
  // The orb's fire follower carries only a hitbox: the orb draws the fire.
  return dynamic_cast<const characters::wizard::OrbFire*>(&object) != nullptr;
}

void WizardArt::draw_orb(QPainter& p, const Orb& orb) {
  const engine::Vector2 c = centre(orb);
  const std::int64_t tick = orb.current_tick;
  // Swings between 0 and 1 about once in 30 ticks, which moves the glow of an orb that is not
  // burning between 13 and 15 px.
  const double pulse = 0.5 + 0.5 * std::sin(static_cast<double>(tick) * 0.21);
  if (orb.on_fire()) {
    // The fire particle streams against the dash.
    engine::Vector2 dir{real(orb.fire_direction_x), real(orb.fire_direction_y)};
    const double len = std::hypot(dir.x, dir.y);
    // A burning orb with no direction counts as moving straight up, so its flames trail downwards
    // instead of being divided by zero.
    dir = len > 1e-6 ? engine::Vector2{dir.x / len, dir.y / len} : engine::Vector2{0.0, -1.0};
    glow(p, c, 16.0, FIRE_OUTER, 0.55);
    flames(p, c, dir, 6.0, name_seed(orb.obj_name), tick);
  } else {
    glow(p, c, 13.0 + pulse * 2.0, ORB_GLOW, 0.45);
  }
  p.setPen(QPen(orb.on_fire() ? FIRE_OUTER.darker(140) : ORB_GLOW.darker(150), 1.0));
  p.setBrush(orb.on_fire() ? FIRE_INNER : ORB_CORE);
  p.drawEllipse(QPointF(c.x, c.y), 5.0, 5.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawEllipse(QPointF(c.x - 1.6, c.y - 1.8), 1.3, 1.3);
  if (orb.locked) {
    // Four still ticks around a locked orb.
    p.setPen(QPen(with_alpha(ORB_CORE, 0.9), 1.2));
    for (int i = 0; i < 4; ++i) {
      // Starts at 45 degrees, so the four ticks sit on the diagonals, from 8 to 11 px out and
      // clear of the 5 px core.
      const double a = std::numbers::pi * 0.5 * i + std::numbers::pi * 0.25;
      p.drawLine(QPointF(c.x + std::cos(a) * 8.0, c.y + std::sin(a) * 8.0),
                 QPointF(c.x + std::cos(a) * 11.0, c.y + std::sin(a) * 11.0));
    }
  }
}

void WizardArt::draw_bolt(QPainter& p, const OrbLightning& bolt) {
  const engine::Vector2i pos = bolt.get_pos();
  const std::int64_t spawn_y = pos.y;
  const std::int64_t height = OrbLightning::visible_height(spawn_y);
  // With no visible height the impact flash is left out as well.
  if (height <= 0) return;
  const double x = static_cast<double>(pos.x);
  const double top = static_cast<double>(spawn_y);
  // The source picture's rows from visible_top_row to SOURCE_BOTTOM land from the spawn point down.
  const double row0 = static_cast<double>(OrbLightning::visible_top_row(spawn_y));
  // Row row0 lands exactly on the spawn point and later rows go down a pixel each: with top -100
  // and row0 40, row 45 lands at -95. Earlier rows land above the spawn point, where the clip
  // removes them.
  const auto world_y = [&](double row) { return top + (row - row0); };
  const std::uint32_t seed = name_seed(bolt.obj_name);
  constexpr int SEGMENTS = 9;
  std::array<QPointF, SEGMENTS + 1> points;
  for (int i = 0; i <= SEGMENTS; ++i) {
    // The points span the whole source picture, not just its visible part, so a shorter bolt is
    // the same zigzag cut off and not a squeezed one.
    const double row = static_cast<double>(OrbLightning::SOURCE_TOP) +
                       static_cast<double>(OrbLightning::MAX_HEIGHT) * i / SEGMENTS;
    // The two ends stay on the bolt's axis and the points between stray up to 9 px either way. The
    // noise takes no tick, so the shape holds for the bolt's whole life.
    const double jag = (i == 0 || i == SEGMENTS) ? 0.0 : (noise(seed, i, 0) - 0.5) * 18.0;
    points[static_cast<std::size_t>(i)] = QPointF(x + jag, world_y(row));
  }
  // Falls to 0.5 at tick 7 and rests at 0.35 from tick 10 on, so the bolt stays visible as long as
  // it exists.
  const double fade = std::clamp(1.0 - static_cast<double>(bolt.current_tick) / 14.0, 0.35, 1.0);
  // Saved so that restore() lifts the clip before the flash, whose glow and rays can reach outside
  // the bolt's rectangle.
  p.save();
  // The picture is cut to the bolt's height: nothing above the spawn point shows.
  p.setClipRect(QRectF(x - static_cast<double>(OrbLightning::SOURCE_WIDTH) * 0.5, top,
                       static_cast<double>(OrbLightning::SOURCE_WIDTH), static_cast<double>(height)));
  QPen outer(with_alpha(BOLT_GLOW, 0.45 * fade), 6.0);
  outer.setJoinStyle(Qt::RoundJoin);
  p.setPen(outer);
  p.drawPolyline(points.data(), static_cast<int>(points.size()));
  QPen core(with_alpha(Qt::white, fade), 1.8);
  core.setJoinStyle(Qt::RoundJoin);
  p.setPen(core);
  p.drawPolyline(points.data(), static_cast<int>(points.size()));
  p.restore();
  // The impact flash, a little above the bolt's lower end.
  const engine::Vector2 impact{x, top + static_cast<double>(height - OrbLightning::IMPACT_ABOVE_END)};
  glow(p, impact, 14.0, BOLT_GLOW, 0.7 * fade);
  p.setPen(QPen(with_alpha(Qt::white, fade), 1.0));
  for (int i = 0; i < 5; ++i) {
    // The 7 and 8 in the noise calls keep each ray's angle and length independent of each other
    // and of the zigzag, which uses 0.
    const double a = noise(seed, i, 7) * 2.0 * std::numbers::pi;
    const double r = 4.0 + noise(seed, i, 8) * 6.0;
    p.drawLine(QPointF(impact.x + std::cos(a) * 2.0, impact.y + std::sin(a) * 2.0),
               QPointF(impact.x + std::cos(a) * r, impact.y + std::sin(a) * r));
  }
}

void WizardArt::draw_spark_bomb(QPainter& p, const SparkBomb& bomb) {
  const engine::Vector2 c = centre(bomb);
  const std::int64_t tick = bomb.current_tick;
  const double pulse = 0.5 + 0.5 * std::sin(static_cast<double>(tick) * (bomb.armed ? 0.9 : 0.3));
  // Once armed, the glow is wider and its alpha swings between 0.35 and 0.65; before that it is
  // steady.
  glow(p, c, bomb.armed ? 10.0 : 7.0, SPARK, bomb.armed ? 0.35 + 0.3 * pulse : 0.25);
  p.setPen(QPen(SPARK.darker(170), 1.0));
  p.setBrush(bomb.armed ? SPARK : SPARK.darker(130));
  p.drawEllipse(QPointF(c.x, c.y), 3.0, 3.0);
  if (!bomb.armed) return;
  // Armed: a crackle of short sparks.
  const std::uint32_t seed = name_seed(bomb.obj_name);
  p.setPen(QPen(with_alpha(Qt::white, 0.9), 0.8));
  for (int i = 0; i < 3; ++i) {
    // Halving the tick holds each spark in place for two ticks before it jumps.
    const double a = noise(seed, i, tick / 2) * 2.0 * std::numbers::pi;
    p.drawLine(QPointF(c.x + std::cos(a) * 3.5, c.y + std::sin(a) * 3.5),
               QPointF(c.x + std::cos(a) * 7.0, c.y + std::sin(a) * 7.0));
  }
}

double WizardArt::body_turn(const sim::Fighter& fighter) const {
  const auto* wizard = dynamic_cast<const Wizard*>(&fighter);
  engine::Vector2 dir;
  // Radians, with 0 for an upright figure. A launch straight up, (0, -1), has angle -pi/2 and
  // gives 0; a launch to the right, (1, 0), gives pi/2, a quarter turn clockwise on screen.
  if (!wizard || !liftoff_direction(*wizard, &dir)) return 0.0;
  // The liftoff figure's head leads along the launch: a quarter turn past the launch's angle.
  return std::atan2(dir.y, dir.x) + std::numbers::pi * 0.5;
}

void WizardArt::draw_over(QPainter& p, const sim::Fighter& fighter, engine::Vector2 at) const {
  const auto* wizard = dynamic_cast<const Wizard*>(&fighter);
  if (!wizard) return;
  const engine::Vector2 c = drawn_centre(*wizard, at);
  const std::int64_t tick = wizard->current_tick;
  const std::uint32_t seed = name_seed(wizard->obj_name);
  engine::Vector2 launch;
  if (liftoff_direction(*wizard, &launch)) {
    // The exhaust, at the offset the move keeps, 16 px higher: flames streaming against the launch.
    const auto* liftoff = dynamic_cast<const characters::wizard::Liftoff*>(wizard->current_state());
    // liftoff cannot be null here: liftoff_direction returned true only after the same cast
    // succeeded. The offset is added to `at`, so the exhaust follows the drawn figure, not the
    // simulated position.
    const engine::Vector2 exhaust{at.x + real(liftoff->particle_x), at.y + real(liftoff->particle_y) - 16.0};
    glow(p, exhaust, 12.0, FIRE_OUTER, 0.5);
    flames(p, exhaust, launch, 7.0, seed, tick);
  }
  if (wizard->spark_speed_frames > 0) {
    // Spark speed: sparks crackling about the body.
    p.setPen(QPen(with_alpha(SPARK, 0.95), 1.0));
    for (int i = 0; i < 6; ++i) {
      const double a = noise(seed, i, tick / 2) * 2.0 * std::numbers::pi;
      // The added 11 and 23 pick noise inputs that no other value in this loop uses, so angle,
      // distance and tilt vary independently. Place holds for two ticks while the tilt changes on
      // each one.
      const double r = 6.0 + noise(seed, i + 11, tick / 2) * 12.0;
      // The 1.6 stretches the cloud upwards and downwards: at most 18 px to the side but 28.8 px
      // above or below the middle.
      const engine::Vector2 s{c.x + std::cos(a) * r, c.y + std::sin(a) * r * 1.6};
      const double b = noise(seed, i + 23, tick) * 2.0 * std::numbers::pi;
      p.drawLine(QPointF(s.x - std::cos(b) * 2.5, s.y - std::sin(b) * 2.5),
                 QPointF(s.x + std::cos(b) * 2.5, s.y + std::sin(b) * 2.5));
    }
  }
  if (const auto* moisture = dynamic_cast<const characters::wizard::DrawMoisture*>(wizard->current_state())) {
    // Drawing moisture: droplets drawn in from all around to the wizard.
    p.setPen(Qt::NoPen);
    // A negative tick could make fmod return a negative phase, which would put droplets outside
    // their starting ring.
    const std::int64_t t = std::max<std::int64_t>(moisture->current_tick, 0);
    for (int i = 0; i < 8; ++i) {
      const double phase = std::fmod(noise(seed, i, 3) + static_cast<double>(t) / 16.0, 1.0);
      const double a = noise(seed, i, 5) * 2.0 * std::numbers::pi;
      // A droplet travels from 48 px to nearly 4 px in 16 ticks, growing and becoming more opaque
      // on the way, then starts again at the same angle.
      const double r = 44.0 * (1.0 - phase) + 4.0;
      p.setBrush(with_alpha(WATER, 0.35 + 0.6 * phase));
      const double size = 1.2 + 1.4 * phase;
      p.drawEllipse(QPointF(c.x + std::cos(a) * r, c.y + std::sin(a) * r * 0.8), size, size * 1.3);
    }
  }
}

}  // namespace app
