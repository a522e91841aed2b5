#include "app/characters/swordandgun/CowboyArt.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QString>

#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/CowboyConstants.h"

namespace app {

using characters::swordandgun::Cowboy;
using characters::swordandgun::CowboyConstants;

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

}  // namespace app
