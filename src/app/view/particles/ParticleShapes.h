#pragma once
// The particle textures, drawn in code: each shape is a path in its own pixel box, centred on the
// origin, built once and shared. Index order is the shape table's (the form lists them in it).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include <QPainterPath>

namespace app::particles {

inline constexpr std::size_t SHAPE_COUNT = 18;

// "circle", "ellipse", "square", ... "checkerboard 2".
std::span<const std::string_view> shape_names();
std::optional<std::size_t> shape_index(std::string_view name);

struct ShapeArt {
  QPainterPath path;
  // Shapes of one plain rectangle or ellipse take Qt's cheaper primitives.
  enum class Kind { Path, Ellipse, Rect } kind = Kind::Path;
  QRectF box;
};
const ShapeArt& shape_art(std::size_t index);

}  // namespace app::particles
