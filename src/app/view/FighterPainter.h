#pragma once
// Draws a posed skeleton as filled limbs with an outline: the far arm and leg first in a darker
// shade, then the torso and head, then the near leg and arm. Everything is in world units; the
// painter's transform maps them to the screen.

#include <QColor>

#include "app/view/Skeleton.h"
#include "engine/Variant.h"

class QPainter;

namespace app {

struct FighterColors {
  QColor fill;
  QColor outline;
  double opacity = 1.0;
};

class FighterPainter {
 public:
  static constexpr double OUTLINE_WIDTH = 1.2;

  // The skeleton at position (the fighter's feet), mirrored when facing is -1.
  static void draw(QPainter& painter, const Skeleton& skeleton, engine::Vector2 position, int facing,
                   const FighterColors& colors);
  // A darker shade for the far side.
  static QColor far_shade(const QColor& color);
};

}  // namespace app
