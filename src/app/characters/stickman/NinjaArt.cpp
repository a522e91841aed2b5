/*
 * Registers a stateless painter under "Ninja" that reads the hook from the fighter at each draw
 * and strokes one line to it; any other fighter draws nothing.
 */
#include "app/characters/stickman/NinjaArt.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/Ninja.h"

namespace app {

namespace {

constexpr double ROPE_WIDTH = 2.0;

}  // namespace

void NinjaArt::register_in(CharacterArtRegistry& registry) {
  registry.add("Ninja", std::make_unique<NinjaArt>());
}

void NinjaArt::draw_behind(QPainter& p, const sim::Fighter& fighter) const {
  const auto* ninja = dynamic_cast<const characters::stickman::Ninja*>(&fighter);
  const characters::stickman::GrapplingHook* hook = ninja ? ninja->hook() : nullptr;
  // A hook can be present yet disabled, so both are checked before its position is used.
  if (!hook || hook->disabled) return;
  const engine::Vector2i from = ninja->get_hurtbox_center();
  const engine::Vector2i to = hook->get_hurtbox_center();
  p.save();
  // Smoothing is off for a hard-edged line; save and restore keep this and the pen from leaking
  // into later drawing.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(Qt::white), ROPE_WIDTH));
  p.drawLine(QPointF(static_cast<double>(from.x), static_cast<double>(from.y)),
             QPointF(static_cast<double>(to.x), static_cast<double>(to.y)));
  p.restore();
}

}  // namespace app
