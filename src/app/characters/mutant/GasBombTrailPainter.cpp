/*
 * Registers a painter under the name "Mutant" that strokes each segment of the fighter's gas-bomb
 * trails as a line of its own, reading the trails from the fighter at every draw.
 */
#include "app/characters/mutant/GasBombTrailPainter.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QString>

#include "characters/mutant/GasBombTrail.h"
#include "characters/mutant/Mutant.h"

namespace app {

void GasBombTrailPainter::register_in(CharacterArtRegistry& registry) {
  registry.add("Mutant", std::make_unique<GasBombTrailPainter>());
}

void GasBombTrailPainter::draw_behind(QPainter& p, const sim::Fighter& fighter) const {
  const auto* mutant = dynamic_cast<const characters::mutant::Mutant*>(&fighter);
  if (!mutant || mutant->gas_bomb_trails.empty()) return;
  using characters::mutant::GasBombTrail;
  // COLOR carries no leading #, which QColor needs to read hex digits.
  const QColor base(QStringLiteral("#") + QString::fromLatin1(GasBombTrail::COLOR));
  p.save();
  for (const GasBombTrail& trail : mutant->gas_bomb_trails) {
    for (const GasBombTrail::Segment& s : trail.segments()) {
      QColor color = base;
      color.setAlphaF(s.alpha);
      // One pen per segment, since a pen has a single colour and the alpha differs between
      // segments.
      QPen pen(color, 1.0);
      pen.setCosmetic(true);  // one screen pixel at every zoom
      p.setPen(pen);
      p.drawLine(QPointF(s.from.x, s.from.y), QPointF(s.to.x, s.to.y));
    }
  }
  p.restore();
}

}  // namespace app
