/*
 * Builds the eighteen particle shapes as painter paths and hands out shared references to them. A
 * shape's number ties the code together: it is the position in the name table, the case in the
 * builder and the slot in the finished array, so a change to one has to be made in the others and
 * in SHAPE_COUNT. Looking up a name gives that number or nothing, and looking up the art takes it.
 * All the shapes are built together the first time one is asked for.
 */
#include "app/view/particles/ParticleShapes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace app::particles {

namespace {

constexpr std::array<std::string_view, SHAPE_COUNT> NAMES = {
    "circle",        "ellipse",        "square",          "triangle",       "star",           "heart",
    "arrow",         "cross",          "line",            "diamond",        "shine",          "shine2",
    "elec",          "hollow circle",  "hollow ellipse",  "hollow square",  "checkerboard 1", "checkerboard 2"};

// Visits points * 2 corners, each pi / points further round, even ones at the outer radius and odd
// ones at the inner. The start at -pi/2 puts the first tip straight up, since y grows downwards.
// With 5 points the step is 36 degrees: a tip at -90, a notch at -54, the next tip at -18.
QPainterPath star_path(int points, double outer, double inner) {
  QPainterPath p;
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -std::numbers::pi / 2.0 + std::numbers::pi * i / points;
    const QPointF q(r * std::cos(a), r * std::sin(a));
    if (i == 0)
      p.moveTo(q);
    else
      p.lineTo(q);
  }
  p.closeSubpath();
  return p;
}

// Fills the cells whose column and row add up to an even number, so the top left one is always
// filled. Size 8 with 4 cells gives eight squares 2 wide; with 2 cells it gives two squares 4
// wide, at the top left and bottom right.
QPainterPath checkerboard(double size, int cells) {
  QPainterPath p;
  const double cell = size / cells;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
      if ((x + y) % 2 == 0) p.addRect(-size / 2 + x * cell, -size / 2 + y * cell, cell, cell);
  return p;
}

// The kind stays Path unless a case sets it. The Ellipse and Rect cases fill in both the box and
// the path, so either one describes the whole shape.
ShapeArt make(std::size_t i) {
  ShapeArt art;
  QPainterPath& p = art.path;
  switch (i) {
    case 0:  // circle
      art.kind = ShapeArt::Kind::Ellipse;
      art.box = QRectF(-2, -2, 4, 4);
      p.addEllipse(art.box);
      break;
    case 1:  // ellipse
      art.kind = ShapeArt::Kind::Ellipse;
      art.box = QRectF(-4, -2, 8, 4);
      p.addEllipse(art.box);
      break;
    case 2:  // square
      art.kind = ShapeArt::Kind::Rect;
      art.box = QRectF(-2, -2, 4, 4);
      p.addRect(art.box);
      break;
    case 3:  // triangle pointing up
      p.moveTo(0, -4);
      p.lineTo(4, 3.5);
      p.lineTo(-4, 3.5);
      p.closeSubpath();
      break;
    case 4:
      p = star_path(5, 5.0, 2.1);
      break;
    case 5: {  // heart
      p.moveTo(0, 4.5);
      p.cubicTo(-6, 0, -4.5, -5, 0, -2);
      p.cubicTo(4.5, -5, 6, 0, 0, 4.5);
      break;
    }
    case 6:  // arrow pointing right
      p.moveTo(5, 0);
      p.lineTo(0, -4);
      p.lineTo(0, -1.5);
      p.lineTo(-5, -1.5);
      p.lineTo(-5, 1.5);
      p.lineTo(0, 1.5);
      p.lineTo(0, 4);
      p.closeSubpath();
      break;
    case 7:  // cross
      p.addRect(-4, -1.2, 8, 2.4);
      p.addRect(-1.2, -4, 2.4, 8);
      // The two bars overlap in the middle; under the path's default odd-even rule that 2.4 square
      // would be left empty.
      p.setFillRule(Qt::WindingFill);
      break;
    case 8:  // line
      art.kind = ShapeArt::Kind::Rect;
      art.box = QRectF(-6, -0.75, 12, 1.5);
      p.addRect(art.box);
      break;
    case 9:  // diamond
      p.moveTo(0, -5);
      p.lineTo(3, 0);
      p.lineTo(0, 5);
      p.lineTo(-3, 0);
      p.closeSubpath();
      break;
    case 10:  // shine: four-point star
      p = star_path(4, 5.0, 1.2);
      break;
    case 11:  // shine2: eight thin rays
      p = star_path(8, 6.0, 1.0);
      break;
    case 12:  // elec: a zigzag bolt
      p.moveTo(-6, -1);
      p.lineTo(-2, -3);
      p.lineTo(-1, -0.5);
      p.lineTo(3, -2.5);
      p.lineTo(6, 1);
      p.lineTo(2, -0.5);
      p.lineTo(1, 2);
      p.lineTo(-3, 0.5);
      p.closeSubpath();
      break;
    case 13:  // hollow circle
      // The hollow shapes rely on the default odd-even rule: the inner outline lies inside the
      // outer one and so cuts a hole. Winding fill, as the cross uses, would close it.
      p.addEllipse(QRectF(-2, -2, 4, 4));
      p.addEllipse(QRectF(-1.1, -1.1, 2.2, 2.2));
      break;
    case 14:  // hollow ellipse
      p.addEllipse(QRectF(-4, -2, 8, 4));
      p.addEllipse(QRectF(-3, -1.1, 6, 2.2));
      break;
    case 15:  // hollow square
      p.addRect(-2, -2, 4, 4);
      p.addRect(-1.1, -1.1, 2.2, 2.2);
      break;
    case 16:
      p = checkerboard(8.0, 4);
      break;
    default:
      p = checkerboard(8.0, 2);
      break;
  }
  // Runs after the switch because the box is measured from the finished path; the triangle's comes
  // out 8 wide and 7.5 high, from y -4 to 3.5.
  if (art.kind == ShapeArt::Kind::Path) art.box = p.boundingRect();
  return art;
}

}  // namespace

std::span<const std::string_view> shape_names() { return NAMES; }

// The match is exact, case and spaces included; an unknown name gives nullopt and not a fallback
// shape.
std::optional<std::size_t> shape_index(std::string_view name) {
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    if (NAMES[i] == name) return i;
  return std::nullopt;
}

const ShapeArt& shape_art(std::size_t index) {
  // A local static is initialised once, even when several threads call at the same time, and the
  // references handed out stay valid until the program ends.
  static const std::array<ShapeArt, SHAPE_COUNT> arts = [] {
    std::array<ShapeArt, SHAPE_COUNT> a;
    for (std::size_t i = 0; i < SHAPE_COUNT; ++i) a[i] = make(i);
    return a;
  }();
  // An index of 18 or more gives the circle, so the array is never read past its end.
  return arts[index < SHAPE_COUNT ? index : 0];
}

}  // namespace app::particles
