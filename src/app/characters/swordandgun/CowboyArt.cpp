#include "app/characters/swordandgun/CowboyArt.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QString>

#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/CowboyConstants.h"
#include "characters/swordandgun/TemporalPath.h"

namespace app {

using characters::swordandgun::Bullet;
using characters::swordandgun::Cowboy;
using characters::swordandgun::CowboyConstants;
using characters::swordandgun::TemporalPath;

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

bool CowboyArt::draw_object(QPainter& p, const sim::BaseObj& object) const {
  if (const auto* round = dynamic_cast<const Bullet*>(&object)) return !round->sprite_visible;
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
