/*
 * Finds the part of a widget that needs a repaint by running its drawing through a paint engine
 * that writes bytes instead of pixels. During a record, updateState() gathers the painter's state,
 * each draw call builds the bytes of its shape, and add() joins the two into a Command with its
 * device area. record() then compares the new list with last_ index by index, unites the areas
 * that differ and keeps the new list for the next call. The update() overloads pass that area on
 * to QWidget::update.
 */
#include "app/kit/PaintDiff.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

namespace app {

namespace {

// Beyond the pen, antialiased edges and rounding reach about a pixel further.
constexpr double EDGE_MARGIN = 2.0;
// Past this many separate areas one rectangle around them all repaints cheaper.
constexpr int MAX_AREAS = 8;

// Appends the raw memory of the value, so T must be a plain type without pointers or padding;
// stray padding bytes could make equal values look different.
template <typename T>
void put(QByteArray& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void put_transform(QByteArray& out, const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) put(out, v);
}

void put_brush(QByteArray& out, const QBrush& brush) {
  put(out, static_cast<int>(brush.style()));
  put(out, brush.color().rgba64());
  put_transform(out, brush.transform());
  // The cache key stands for the texture's pixels, which are not read; it changes when the pixmap
  // is modified.
  if (brush.style() == Qt::TexturePattern) put(out, brush.texture().cacheKey());
  if (const QGradient* g = brush.gradient()) {
    put(out, static_cast<int>(g->type()));
    put(out, static_cast<int>(g->spread()));
    put(out, static_cast<int>(g->coordinateMode()));
    for (const QGradientStop& stop : g->stops()) {
      put(out, stop.first);
      put(out, stop.second.rgba64());
    }
    if (g->type() == QGradient::LinearGradient) {
      const auto* l = static_cast<const QLinearGradient*>(g);
      put(out, l->start());
      put(out, l->finalStop());
    } else if (g->type() == QGradient::RadialGradient) {
      const auto* r = static_cast<const QRadialGradient*>(g);
      put(out, r->center());
      put(out, r->focalPoint());
      put(out, r->centerRadius());
      put(out, r->focalRadius());
    } else if (g->type() == QGradient::ConicalGradient) {
      const auto* c = static_cast<const QConicalGradient*>(g);
      put(out, c->center());
      put(out, c->angle());
    }
  }
}

// Curves need no case of their own: their control points are elements too, told apart by type.
void put_path(QByteArray& out, const QPainterPath& path) {
  put(out, static_cast<int>(path.fillRule()));
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    put(out, static_cast<int>(e.type));
    put(out, e.x);
    put(out, e.y);
  }
}

// A font's key as bytes. Making one writes out every property of the font, and a record asks for
// it at each change of font and each text: the last few fonts keep theirs (records run on the GUI
// thread only).
const QByteArray& font_key(const QFont& font) {
  struct Entry {
    QFont font;
    QByteArray key;
  };
  // When all eight places are taken, the entry at next is overwritten, and next runs from 0 to 7
  // and starts over. The returned reference is good only until a later call adds or replaces an
  // entry, so callers take the bytes at once.
  static std::vector<Entry> known;
  static std::size_t next = 0;
  constexpr std::size_t KEPT = 8;
  for (const Entry& e : known)
    if (e.font == font) return e.key;
  Entry entry{font, font.key().toUtf8()};
  if (known.size() < KEPT) {
    known.push_back(std::move(entry));
    return known.back().key;
  }
  known[next] = std::move(entry);
  const QByteArray& key = known[next].key;
  next = (next + 1) % KEPT;
  return key;
}

// Draws nothing: keeps each command's bytes and device area.
class RecordingEngine : public QPaintEngine {
 public:
  // Claiming every feature keeps QPainter from emulating gradients, transforms or blending on its
  // own, which would turn one command into others.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Not owned. record() sets it before a painter begins, and add() relies on it.
  std::vector<PaintDiff::Command>* commands = nullptr;

  // How many of the commands this record has written (the ones past it are only kept for their
  // buffers).
  std::size_t used = 0;

  bool begin(QPaintDevice*) override {
    state_bytes_.clear();
    pen_bytes_.clear();
    brush_bytes_.clear();
    font_bytes_.clear();
    transform_bytes_.clear();
    misc_bytes_.clear();
    clip_.clear();
    transform_ = {};
    pen_margin_ = EDGE_MARGIN;
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // Leaves state_bytes_ complete for the draws that follow; they all reuse it until the state
  // changes again.
  void updateState(const QPaintEngineState& state) override {
    // Each part's bytes are made again only when that part changed.
    const QPaintEngine::DirtyFlags dirty = state.state();
    if (dirty & DirtyPen) {
      pen_ = state.pen();
      pen_bytes_.clear();
      put(pen_bytes_, static_cast<int>(pen_.style()));
      put(pen_bytes_, pen_.widthF());
      put(pen_bytes_, static_cast<int>(pen_.capStyle()));
      put(pen_bytes_, static_cast<int>(pen_.joinStyle()));
      put(pen_bytes_, pen_.miterLimit());
      put(pen_bytes_, pen_.isCosmetic());
      if (pen_.style() != Qt::SolidLine && pen_.style() != Qt::NoPen) {
        put(pen_bytes_, pen_.dashOffset());
        for (double d : pen_.dashPattern()) put(pen_bytes_, d);
      }
      put_brush(pen_bytes_, pen_.brush());
    }
    // The origin shifts patterns and gradients, so a moved origin has to change the bytes even
    // when the brush is the same.
    if (dirty & (DirtyBrush | DirtyBrushOrigin)) {
      brush_bytes_.clear();
      put_brush(brush_bytes_, state.brush());
      put(brush_bytes_, state.brushOrigin());
    }
    if (dirty & DirtyFont) font_bytes_ = font_key(state.font());
    if (dirty & DirtyTransform) {
      transform_ = state.transform();
      transform_bytes_.clear();
      put_transform(transform_bytes_, transform_);
    }
    // These values share one buffer, so a change to one of them rewrites it whole. The others come
    // from the members, which hold what was last reported.
    if (dirty & (DirtyOpacity | DirtyHints | DirtyCompositionMode | DirtyBackground | DirtyBackgroundMode)) {
      if (dirty & DirtyOpacity) opacity_ = state.opacity();
      if (dirty & DirtyHints) hints_ = static_cast<int>(state.renderHints());
      if (dirty & DirtyCompositionMode) composition_ = static_cast<int>(state.compositionMode());
      if (dirty & (DirtyBackground | DirtyBackgroundMode)) {
        background_ = state.backgroundBrush();
        background_mode_ = static_cast<int>(state.backgroundMode());
      }
      misc_bytes_.clear();
      put(misc_bytes_, opacity_);
      put(misc_bytes_, hints_);
      put(misc_bytes_, composition_);
      put_brush(misc_bytes_, background_);
      put(misc_bytes_, background_mode_);
    }
    if (dirty & DirtyClipEnabled) clip_enabled_ = state.isClipEnabled();
    if (dirty & DirtyClipPath) {
      clip_.clear();
      put(clip_, static_cast<int>(state.clipOperation()));
      put_path(clip_, state.clipPath());
    }
    if (dirty & DirtyClipRegion) {
      clip_.clear();
      put(clip_, static_cast<int>(state.clipOperation()));
      for (const QRect& r : state.clipRegion()) put(clip_, r);
    }
    state_bytes_.clear();
    state_bytes_.reserve(pen_bytes_.size() + brush_bytes_.size() + font_bytes_.size() +
                         transform_bytes_.size() + misc_bytes_.size() + clip_.size() + 1);
    state_bytes_.append(pen_bytes_);
    state_bytes_.append(brush_bytes_);
    state_bytes_.append(font_bytes_);
    state_bytes_.append(transform_bytes_);
    state_bytes_.append(misc_bytes_);
    state_bytes_.append(clip_enabled_ ? '\1' : '\0');
    // A disabled clip is left out, so that a change to it does not mark commands it has no effect
    // on.
    if (clip_enabled_) state_bytes_.append(clip_);
    if (dirty & (DirtyPen | DirtyTransform)) {
      // How far the pen reaches past a shape's outline, in device pixels.
      const double scale = std::max(std::hypot(transform_.m11(), transform_.m12()),
                                    std::hypot(transform_.m21(), transform_.m22()));
      // A cosmetic pen keeps its width under any transform, so it is not scaled. Width 0 still
      // draws a line one pixel wide, hence the minimum of 1.
      const double width = pen_.style() == Qt::NoPen ? 0.0
                           : pen_.isCosmetic()       ? std::max(1.0, pen_.widthF())
                                                     : std::max(1.0, pen_.widthF() * scale);
      // A mitred corner can reach out by half the width times the miter limit. A pen of width 3 at
      // scale 2 with miter limit 2 gives 6 * 2 * 0.5 + 2 = 8 pixels; no pen gives 2.
      pen_margin_ = width * std::max(1.0, pen_.miterLimit()) * 0.5 + EDGE_MARGIN;
    }
  }

  void drawRects(const QRectF* rects, int count) override {
    QByteArray& b = shape();
    QRectF bounds;
    for (int i = 0; i < count; ++i) {
      put(b, rects[i]);
      bounds |= rects[i].normalized();
    }
    // The number tells the kinds of command apart: a rectangle and an ellipse of the same size
    // have the same shape bytes but must not compare equal.
    add(0, b, bounds);
  }
  // Goes through the floating-point overload so that bytes and bounds are made in one place; each
  // rectangle becomes its own command.
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF r(rects[i]);
      drawRects(&r, 1);
    }
  }
  void drawLines(const QLineF* lines, int count) override {
    QByteArray& b = shape();
    QRectF bounds;
    for (int i = 0; i < count; ++i) {
      put(b, lines[i]);
      bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
    }
    add(1, b, bounds);
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QLineF l(lines[i]);
      drawLines(&l, 1);
    }
  }
  void drawEllipse(const QRectF& r) override {
    QByteArray& b = shape();
    put(b, r);
    add(2, b, r.normalized());
  }
  void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
  void drawPath(const QPainterPath& path) override {
    QByteArray& b = shape();
    put_path(b, path);
    // The control points enclose the whole curve, and their rectangle is cheaper to get than the
    // exact bounds.
    add(3, b, path.controlPointRect());
  }
  void drawPoints(const QPointF* points, int count) override { polygon(4, points, count, 0); }
  void drawPoints(const QPoint* points, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF p(points[i]);
      drawPoints(&p, 1);
    }
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    polygon(5, points, count, static_cast<int>(mode));
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    QPolygonF f;
    f.reserve(count);
    for (int i = 0; i < count; ++i) f << QPointF(points[i]);
    drawPolygon(f.constData(), count, mode);
  }
  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    QByteArray& b = shape();
    // As with textures, the key stands for the pixels. A pixmap built anew each frame has a new
    // key and counts as changed even if it looks the same.
    put(b, pixmap.cacheKey());
    put(b, r);
    put(b, source);
    add(6, b, r.normalized());
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override {
    QByteArray& b = shape();
    put(b, pixmap.cacheKey());
    put(b, r);
    put(b, offset);
    add(7, b, r.normalized());
  }
  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override {
    QByteArray& b = shape();
    put(b, image.cacheKey());
    put(b, r);
    put(b, source);
    put(b, static_cast<int>(flags));
    add(8, b, r.normalized());
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    QByteArray& b = shape();
    put(b, p);
    b.append(item.text().toUtf8());
    b.append(font_key(item.font()));
    put(b, static_cast<int>(item.renderFlags()));
    const double ascent = item.ascent(), descent = item.descent();
    // Glyphs can overhang their advance a little; the margin takes a font height.
    const double overhang = ascent + descent;
    // p lies on the baseline. With p at (100, 40), ascent 12, descent 4 and width 50, the overhang
    // is 16 and the area starts at (84, 28), 82 wide and 16 high.
    add(9, b, QRectF(p.x() - overhang, p.y() - ascent, item.width() + 2.0 * overhang, ascent + descent));
  }

 private:
  void polygon(int kind, const QPointF* points, int count, int mode) {
    QByteArray& b = shape();
    put(b, mode);
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    for (int i = 0; i < count; ++i) {
      const QPointF& q = points[i];
      put(b, q);
      // The first point sets the bounds; starting from 0 would stretch them to the origin. A
      // single point gives a rectangle of no size, which add() still grows by the margin.
      left = i == 0 ? q.x() : std::min(left, q.x());
      right = i == 0 ? q.x() : std::max(right, q.x());
      top = i == 0 ? q.y() : std::min(top, q.y());
      bottom = i == 0 ? q.y() : std::max(bottom, q.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    add(kind, b, bounds);
  }

  // The shape's bytes are put together in one buffer kept from command to command.
  QByteArray& shape() {
    // The draws share this buffer, so each must hand its bytes to add() before another begins.
    shape_.resize(0);
    return shape_;
  }

  void add(int kind, const QByteArray& shape_bytes, const QRectF& bounds) {
    // A command of an earlier record is written over: its buffer is already the size it needs.
    if (used == commands->size()) commands->emplace_back();
    PaintDiff::Command& c = (*commands)[used++];
    c.bytes.resize(0);
    c.bytes.reserve(state_bytes_.size() + shape_bytes.size() + static_cast<int>(sizeof kind));
    // Kind, state and shape all count in the comparison, so a new pen colour marks a shape that
    // has not moved.
    put(c.bytes, kind);
    c.bytes.append(state_bytes_);
    c.bytes.append(shape_bytes);
    const double m = pen_margin_;
    // The margin is in device pixels, so it is added after the mapping, and the result is rounded
    // outward. A span from 10.5 to 20.5 with a margin of 3 becomes 7 to 24.
    c.area = transform_.mapRect(bounds).adjusted(-m, -m, m, m).toAlignedRect();
  }

  QPen pen_;
  QBrush background_;
  int background_mode_ = 0;
  QTransform transform_;
  QByteArray pen_bytes_, brush_bytes_, font_bytes_, transform_bytes_, misc_bytes_;
  double opacity_ = 1.0;
  int hints_ = 0;
  int composition_ = 0;
  bool clip_enabled_ = false;
  QByteArray clip_;
  QByteArray state_bytes_;
  QByteArray shape_;
  double pen_margin_ = EDGE_MARGIN;
};

// A device of the widget's size and resolution, so that text lays out as on screen.
class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(const QWidget& widget) : widget_(widget) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  RecordingEngine& engine() { return engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return widget_.width();
      case PdmHeight: return widget_.height();
      case PdmWidthMM: return widget_.widthMM();
      case PdmHeightMM: return widget_.heightMM();
      case PdmNumColors: return widget_.colorCount();
      case PdmDepth: return widget_.depth();
      case PdmDpiX: return widget_.logicalDpiX();
      case PdmDpiY: return widget_.logicalDpiY();
      case PdmPhysicalDpiX: return widget_.physicalDpiX();
      case PdmPhysicalDpiY: return widget_.physicalDpiY();
      // A ratio of 1 keeps the recorded areas in the widget's own units, which QWidget::update
      // takes.
      case PdmDevicePixelRatio: return 1;
      // The same ratio of 1 in Qt's scaled integer form, where this factor stands for 1.0.
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return QPaintDevice::metric(m);
    }
  }

 private:
  const QWidget& widget_;
  // Mutable because paintEngine() is const yet has to return a pointer through which the painter
  // changes the engine.
  mutable RecordingEngine engine_;
};

}  // namespace

QRegion PaintDiff::record(const QWidget& widget, const std::function<void(QPainter&)>& draw) {
  // The record before last lends its commands' buffers (a frame's record allocated each again).
  thread_local std::vector<Command> spare;
  // Taken out before drawing starts, so a record begun inside draw finds spare empty and cannot
  // write into these buffers.
  std::vector<Command> now = std::move(spare);
  spare.clear();
  now.reserve(last_.size() + 8);
  {
    RecordingDevice device(widget);
    device.engine().commands = &now;
    {
      QPainter painter(&device);
      draw(painter);
    }
    // Entries past used still hold commands of an older record. If ten were lent and seven
    // written, the last three must go, or they would be compared as if drawn now.
    now.resize(device.engine().used);
  }
  QRegion changed;
  // Without a previous record, or with one of another size, there is nothing to compare with, so
  // the whole widget counts as changed.
  if (!valid_ || widget.size() != last_size_) {
    changed = QRegion(widget.rect());
  } else {
    const std::size_t common = std::min(now.size(), last_.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (now[i].bytes == last_[i].bytes) continue;
      // Both areas are needed: the new one has to be painted and the old one painted over. A shape
      // moved from x 0..10 to 40..50 marks both places.
      changed += now[i].area;
      changed += last_[i].area;
    }
    // At most one of these two loops runs. Going from five commands to seven adds the areas of the
    // last two; going back adds the areas of the two that vanished.
    for (std::size_t i = common; i < now.size(); ++i) changed += now[i].area;
    for (std::size_t i = common; i < last_.size(); ++i) changed += last_[i].area;
    // Margins and shapes may reach past the widget. After this cut, a change wholly outside it
    // leaves the region empty and update() asks for nothing.
    changed &= widget.rect();
    if (changed.rectCount() > MAX_AREAS) changed = changed.boundingRect();
  }
  // last_ has to be moved out before now takes its place. Its buffers then serve the next record
  // on this thread, whichever PaintDiff makes it.
  spare = std::move(last_);
  last_ = std::move(now);
  last_size_ = widget.size();
  valid_ = true;
  return changed;
}

// Looks at everything the last record drew, not just what changed. The areas are grown bounds, so
// true may be returned for pixels that no command touched.
bool PaintDiff::drew_in(const QRegion& region) const {
  if (!valid_) return true;
  return std::any_of(last_.begin(), last_.end(), [&region](const Command& c) { return region.intersects(c.area); });
}

// The default flags of render() would also draw the window background and the children; empty
// flags leave both out.
QRegion PaintDiff::record(QWidget& widget) {
  return record(widget, [&widget](QPainter& painter) {
    // The widget's own paint, redirected here: its paint code stays the one source of its picture.
    widget.render(&painter, QPoint(), QRegion(widget.rect()), QWidget::RenderFlags());
  });
}

bool PaintDiff::update(QWidget& widget) {
  // The record has already replaced the previous one, so this area must reach the widget now: the
  // next record would not report the same change again.
  const QRegion changed = record(widget);
  if (changed.isEmpty()) return false;
  widget.update(changed);
  return true;
}

QRegion PaintDiff::record_own(const QWidget& widget, const std::function<void(QPainter&)>& draw) {
  return record(widget, [&widget, &draw](QPainter& painter) {
    // A painter on the recording device does not start with the widget's font and colours. Without
    // these lines a change of font or palette would leave the bytes the same and go unnoticed.
    painter.setFont(widget.font());
    painter.setPen(widget.palette().color(widget.foregroundRole()));
    painter.setBackground(widget.palette().brush(widget.backgroundRole()));
    draw(painter);
  });
}

// Nothing is painted here: the widget's paint event comes later, so draw has to issue the same
// commands as that event for the area to be right.
bool PaintDiff::update(QWidget& widget, const std::function<void(QPainter&)>& draw) {
  const QRegion changed = record_own(widget, draw);
  if (changed.isEmpty()) return false;
  widget.update(changed);
  return true;
}

}  // namespace app
