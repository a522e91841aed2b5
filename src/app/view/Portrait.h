#pragma once
// A fighter's portrait, drawn from its skeleton: the body in a characteristic pose, filled in the
// material's body colour with its outline. There are no image files; the portrait is the fighter's
// pose library, and it is recoloured the way a fighter's sprite is, by the material's parameters,
// each time it is drawn. A default-made portrait is "none" and draws nothing.

#include <cstdint>
#include <memory>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "app/view/Skeleton.h"

class QPainter;

namespace sim {
struct SpriteMaterial;
}

namespace app {

class PoseLibrary;

// The recolouring parameters of a portrait (the same as a fighter's sprite takes).
struct PortraitMaterial {
  QColor color = Qt::white;
  bool use_extra_color_1 = false;
  bool use_extra_color_2 = false;
  QColor extra_replace_color_1 = Qt::magenta;
  QColor extra_replace_color_2 = Qt::magenta;
  QColor extra_color_1 = Qt::white;
  QColor extra_color_2 = Qt::white;
  QColor outline_color = Qt::black;
  bool use_outline = false;
  bool operator==(const PortraitMaterial&) const = default;
};

// A fighter's sprite material as its portrait's.
PortraitMaterial portrait_material(const sim::SpriteMaterial& sprite);

class Portrait {
 public:
  // The pose the portrait shows and the tick of it.
  static constexpr const char* POSE_STATE = "Taunt";
  static constexpr std::int64_t POSE_TICK = 8;
  // The figure's height in world units from its feet (the body stands about this tall).
  static constexpr double FIGURE_HEIGHT = 44.0;

  Portrait() = default;
  // With a mod's portrait image (FrameOverwrites), the image stands in for the drawn figure.
  explicit Portrait(std::shared_ptr<const PoseLibrary> poses, const QImage* image = nullptr)
      : poses_(std::move(poses)), image_(image ? *image : QImage()) {}

  bool is_null() const { return poses_ == nullptr && image_.isNull(); }
  const PoseLibrary* poses() const { return poses_.get(); }
  bool operator==(const Portrait& other) const {
    return poses_ == other.poses_ && image_.cacheKey() == other.image_.cacheKey();
  }

  // Draws the figure fitted into `target` (keeping its shape, feet on the bottom edge), mirrored for a
  // right-hand side. Without an outline the figure is edged in a darker shade of its own colour.
  void paint(QPainter& painter, const QRectF& target, bool mirrored, const PortraitMaterial& material) const;
  // Where `paint` stands the figure in `target`: its feet at the origin, one world unit to the scale
  // (not mirrored). Whatever is worn on the figure (the editor's aura preview) uses the same frame.
  static QTransform figure_frame(const QRectF& target);
  // Draws the figure as paint does, but scaled to what this figure's pose really covers (a raised
  // fist, a scarf, a hat), so that all of it shows inside `target`: for rooms that show the figure
  // whole (the select's art and panels), where nothing else is placed in the figure's frame.
  void paint_whole(QPainter& painter, const QRectF& target, bool mirrored, const PortraitMaterial& material) const;
  // Where paint_whole stands the figure in `target`, as figure_frame.
  QTransform whole_frame(const QRectF& target) const;
  // The skeleton in the pose the portrait shows (the base body for a null portrait).
  Skeleton posed_skeleton() const;
  // The same into a fresh transparent image.
  QImage render(QSize size, bool mirrored, const PortraitMaterial& material) const;
  QImage render_whole(QSize size, bool mirrored, const PortraitMaterial& material) const;

 private:
  void paint_in(QPainter& painter, const QTransform& frame, bool mirrored, const PortraitMaterial& material) const;

  std::shared_ptr<const PoseLibrary> poses_;
  QImage image_;
};

}  // namespace app
