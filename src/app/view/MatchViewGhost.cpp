// The ghost over the live match: its still images, and its fighters and readouts drawn as pictures
// at the device's pixel grid, kept while what they are drawn from reads the same.

#include "app/view/MatchView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/view/FrameOverwrites.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {

// ---- Ghost images ----

void MatchView::clear_afterimages() {
  for (AfterImage& a : afterimages) a = AfterImage{};
}

// Draws at view size, one image pixel per view unit, whatever the device's grid, so none of the
// kept pictures are used here. Without a ghost the caller still gets a transparent image of the
// full size, not a null one.
QImage MatchView::capture_ghost() const {
  QImage image(VIEW_WIDTH, VIEW_HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!ghost_) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const engine::Vector2 o = view_origin();
  // The transforms reach a point in reverse order of these calls: the origin is subtracted, the
  // result divided by the zoom, then moved to the image's centre. At zoom 2 a point 100 units
  // right of the origin lands 50 pixels right of the centre.
  p.translate(VIEW_WIDTH * 0.5, VIEW_HEIGHT * 0.5);
  p.scale(1.0 / camera_.zoom, 1.0 / camera_.zoom);
  p.translate(-o.x, -o.y);
  draw_fighters(p, *ghost_, true);
  return image;
}

// Keeps the scale and only the fraction of the offset, so a view moved by whole pixels still
// matches its pictures: offsets 12.25 and 40.25 both give 0.25. A rotated, sheared or mirrored
// transform has no grid, and the callers then draw directly.
std::optional<MatchView::DeviceGrid> MatchView::grid_of(const QTransform& device) {
  if (device.type() > QTransform::TxScale || device.m11() <= 0.0 || device.m22() <= 0.0) return std::nullopt;
  DeviceGrid grid;
  grid.scale_x = device.m11();
  grid.scale_y = device.m22();
  // Rounding down keeps the fraction from 0 up to 1 for negative offsets too: -3.25 gives 0.75.
  grid.offset_x = device.dx() - std::floor(device.dx());
  grid.offset_y = device.dy() - std::floor(device.dy());
  return grid;
}

// Gathers what the ghost's picture is drawn from, so an equal key lets a kept picture stand in for
// a new drawing. A custom draw function or a frame overwrite has no field in the key, so with
// either there is no key.
std::optional<MatchView::GhostFrameKey> MatchView::ghost_frame_key(const DeviceGrid& grid) const {
  if (!ghost_ || custom_draw_func || !FrameOverwrites::instance().empty()) return std::nullopt;
  GhostFrameKey key;
  key.run = ghost_run_;
  key.tick = ghost_->current_tick;
  key.live_tick = game_ ? game_->current_tick : 0;
  key.grid = grid;
  key.camera_position = camera_.position;
  key.camera_offset = camera_.offset;
  key.camera_zoom = camera_.zoom;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const sim::Fighter* f = ghost_->get_player(side);
    if (!f) continue;
    const FighterVisual& v = ghost_fighters_[side - 1];
    GhostFighterKey& k = key.fighters[side - 1];
    k.present = true;
    k.poses = v.poses;
    k.material = f->view.material;
    k.opacity = f->view.opacity;
    k.sprite_visible = f->view.sprite_visible;
    k.z_index = f->view.z_index;
    k.flipped_v = f->view.flipped_v;
    k.position = v.position;
    k.facing = v.facing;
    k.velocity = v.motion.velocity;
    k.time = v.motion.time;
  }
  return key;
}

// Runs the callback on a transparent layer the size of the view in device pixels, then crops it.
// The returned corner counts in layer pixels; when nothing was drawn the image is null, which
// put_picture skips.
MatchView::Picture MatchView::draw_picture(const DeviceGrid& g, const std::function<void(QPainter&)>& draw) const {
  ++ghost_frames_drawn_;
  // Rounded up so that a partly covered last pixel has room: a width of 640 at scale 1.5 and
  // offset 0.25 reaches 960.25 and takes 961 columns.
  QImage layer(static_cast<int>(std::ceil(VIEW_WIDTH * g.scale_x + g.offset_x)),
               static_cast<int>(std::ceil(VIEW_HEIGHT * g.scale_y + g.offset_y)), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // The block ends the painter before the layer's pixels are read below.
    QPainter p(&layer);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font());
    p.setTransform(QTransform(g.scale_x, 0.0, 0.0, g.scale_y, g.offset_x, g.offset_y));
    draw(p);
  }
  // Only the part that holds anything is kept: the figures and texts cover a small share of the view.
  int left = layer.width(), right = -1, top = layer.height(), bottom = -1;
  for (int y = 0; y < layer.height(); ++y) {
    // In the premultiplied format a fully transparent pixel is 0 as a whole, so one comparison
    // covers alpha and colour.
    const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    int first = 0;
    while (first < layer.width() && row[first] == 0) ++first;
    // Skipping blank rows also bounds the scan from the right: it stops at the first filled pixel
    // at the latest and cannot run past column 0.
    if (first == layer.width()) continue;
    int last = layer.width() - 1;
    while (row[last] == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  const QRect part(left, top, right - left + 1, bottom - top + 1);
  return {layer.copy(part), part.topLeft()};
}

void MatchView::put_picture(QPainter& p, const Picture& picture, const DeviceGrid& g) const {
  if (picture.image.isNull()) return;
  // A recorded picture is placed in view units, undoing the grid so that the paint's transform
  // brings it back to the same pixels: pixel 30 at offset 0.5 and scale 2 becomes 14.75, and 14.75
  // * 2 + 0.5 is 30 again.
  if (recording_) {
    p.drawImage(QRectF((picture.at.x() - g.offset_x) / g.scale_x, (picture.at.y() - g.offset_y) / g.scale_y,
                       picture.image.width() / g.scale_x, picture.image.height() / g.scale_y),
                picture.image);
    return;
  }
  // Undo the painter's transform; its whole-pixel offset stays.
  const QTransform device = p.deviceTransform();
  p.save();
  // The picture's pixels already carry their opacity, so the painter's own must not be applied on
  // top.
  p.setOpacity(1.0);
  // Combining puts this matrix ahead of the painter's transform, whose inverse cancels it, so
  // image pixels map one to one to device pixels. With a device offset of 12.25 and a corner at 30
  // the image starts at pixel 42; the 0.25 is already in the drawing.
  p.setWorldTransform(QTransform::fromTranslate(std::floor(device.dx()) + picture.at.x(),
                                                std::floor(device.dy()) + picture.at.y()) *
                          device.inverted(),
                      true);
  p.drawImage(QPoint(0, 0), picture.image);
  p.restore();
}

std::optional<MatchView::DeviceGrid> MatchView::picture_grid(const QPainter& p) const {
  // A record makes the pictures the next paint needs, at that paint's grid; a paint (the pool
  // thread's among them) only reads the kept ones and draws a fresh picture for any other.
  return recording_ ? paint_grid_ : grid_of(p.deviceTransform());
}

// A yes charges the bytes at once, so the caller must then store the picture. Ghost and readouts
// share one budget and nothing is evicted: once it is full, further pictures are drawn fresh until
// forget_ghost_frames.
bool MatchView::may_keep(const Picture& picture) const {
  const auto bytes = static_cast<std::size_t>(picture.image.sizeInBytes());
  if (!recording_ || !keep_ghost_frames || ghost_frame_bytes_ + bytes > GHOST_FRAME_BYTES) return false;
  ghost_frame_bytes_ += bytes;
  return true;
}

void MatchView::forget_ghost_frames() {
  // The new run number sets later keys apart from earlier ones even when the ticks repeat. The
  // byte count covers both lists, so it returns to zero only together with them.
  ++ghost_run_;
  ghost_frames_.clear();
  readouts_frames_.clear();
  ghost_frame_bytes_ = 0;
}

void MatchView::draw_ghost(QPainter& p) const {
  const std::optional<DeviceGrid> grid = picture_grid(p);
  const std::optional<GhostFrameKey> key = grid ? ghost_frame_key(*grid) : std::nullopt;
  // Serves both the caller's painter and a picture's layer; the save and restore leave either as
  // it was.
  const auto draw = [this](QPainter& q) {
    q.save();
    to_world(q);
    q.setOpacity(GHOST_OPACITY);
    draw_art_behind(q, *ghost_);
    draw_fighters(q, *ghost_, true);
    q.restore();
  };
  if (!key || (recording_ && !keep_ghost_frames)) {
    draw(p);
    return;
  }
  if (keep_ghost_frames)
    for (const GhostFrame& f : ghost_frames_)
      if (f.key == *key) return put_picture(p, f.picture, *grid);
  Picture fresh = draw_picture(*grid, draw);
  if (may_keep(fresh)) {
    // The fresh picture is moved into the list, so from here on only the stored one may be put.
    ghost_frames_.push_back({*key, std::move(fresh)});
    return put_picture(p, ghost_frames_.back().picture, *grid);
  }
  put_picture(p, fresh, *grid);
}

namespace {

// Exactly the same readouts: a box moved by a fraction of a pixel is another picture.
bool same_readouts(const std::vector<MatchView::Readout>& a, const std::vector<MatchView::Readout>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QRectF& x = a[i].box;
    const QRectF& y = b[i].box;
    // Compared number by number because QRectF's own equality is fuzzy and would let tiny moves
    // pass.
    if (x.x() != y.x() || x.y() != y.y() || x.width() != y.width() || x.height() != y.height() ||
        a[i].text != b[i].text || a[i].color.rgba64() != b[i].color.rgba64())
      return false;
  }
  return true;
}

}  // namespace

void MatchView::draw_readouts_directly(QPainter& p, const std::vector<Readout>& shown) const {
  p.setFont(marks_font());
  // Each readout uses the text slot of its own index, and readouts beyond the last slot are not
  // drawn. The dark copy, one unit right and down, goes first so that the coloured text lies over
  // it.
  for (std::size_t i = 0; i < shown.size() && i < readout_text_.size(); ++i) {
    const Readout& r = shown[i];
    p.setPen(QColor(0, 0, 0, 180));
    readout_text_[i].draw(p, r.box.translated(1, 1), Qt::AlignHCenter | Qt::AlignBottom, r.text);
    p.setPen(r.color);
    readout_text_[i].draw(p, r.box, Qt::AlignHCenter | Qt::AlignBottom, r.text);
  }
}

// Follows the same path as draw_ghost, but finds a kept picture by its contents, font and grid
// instead of by ticks.
void MatchView::draw_readouts(QPainter& p, const std::vector<Readout>& shown) const {
  if (shown.empty()) return;
  const std::optional<DeviceGrid> grid = picture_grid(p);
  if (!grid || (recording_ && !keep_ghost_frames)) {
    draw_readouts_directly(p, shown);
    return;
  }
  const QFont font = marks_font();
  if (keep_ghost_frames)
    for (const ReadoutsFrame& f : readouts_frames_)
      if (f.grid == *grid && f.font == font && same_readouts(f.shown, shown)) return put_picture(p, f.picture, *grid);
  // Capturing the list by reference holds because draw_picture runs the callback before it
  // returns; the kept frame stores its own copy.
  Picture fresh = draw_picture(*grid, [this, &shown](QPainter& q) { draw_readouts_directly(q, shown); });
  if (may_keep(fresh)) {
    readouts_frames_.push_back({shown, font, *grid, std::move(fresh)});
    return put_picture(p, readouts_frames_.back().picture, *grid);
  }
  put_picture(p, fresh, *grid);
}

}  // namespace app
