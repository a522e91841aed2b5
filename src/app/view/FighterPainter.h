#pragma once
// Draws a posed skeleton as filled limbs with an outline: the far arm and leg first in a darker
// shade, then the torso and head, then the near leg and arm. Everything is in world units; the
// painter's transform maps them to the screen.

#include <QColor>
#include <QPointF>

#include <cstdint>
#include <string_view>

#include "app/view/PropSet.h"
#include "app/view/Skeleton.h"
#include "engine/Variant.h"

class QPainter;

namespace app {

class PoseLibrary;

struct FighterColors {
  QColor fill;
  QColor outline;
  double opacity = 1.0;
};

// What moves the trailing props: the fighter's velocity (world units a tick) and a clock in ticks.
struct PropMotion {
  engine::Vector2 velocity;
  double time = 0.0;
};

class FighterPainter {
 public:
  static constexpr double OUTLINE_WIDTH = 1.2;

  // The layers a figure is drawn in: all of them, or the back ones (from the back props to the body
  // and head with theirs) and the front ones (the rest) apart, each laid over what is drawn already.
  enum class Part { Whole, Back, Front };

  // The skeleton at position (the fighter's feet), mirrored when facing is -1, with its props (none
  // when null) each in its layer.
  static void draw(QPainter& painter, const Skeleton& skeleton, engine::Vector2 position, int facing,
                   const FighterColors& colors, const PropSet* props = nullptr,
                   const PropMotion& motion = {}, Part part = Part::Whole);
  // One prop of a fighter drawn so.
  static void draw_prop(QPainter& painter, const Prop& prop, const Skeleton& skeleton,
                        engine::Vector2 position, int facing, const FighterColors& colors,
                        const PropMotion& motion = {});
  // The colour a prop is filled with.
  static QColor prop_fill(const Prop& prop, const FighterColors& colors);
  // A still figure (icons, portraits): a fresh skeleton of the library's body in the state's pose at
  // that tick with the library's props, feet at `feet`, world units scaled by `scale`.
  static void draw_posed(QPainter& painter, const PoseLibrary& poses, std::string_view state,
                         std::int64_t tick, QPointF feet, double scale, bool mirrored,
                         const FighterColors& colors);
  // A darker shade for the far side.
  static QColor far_shade(const QColor& color);
};

}  // namespace app
