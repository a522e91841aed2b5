#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "app/kit/PaintDiff.h"

namespace app {
namespace {

// A small scene: a backdrop, a stroked square, an antialiased path and a caption.
class Scene : public QWidget {
 public:
  Scene() { resize(200, 120); }
  QPointF square{20.0, 20.0};
  QColor color{Qt::red};
  double pen_width = 2.0;
  QString caption = "Ready";
  QPointF blob{150.0, 80.0};
  // The caption's own font (none: the painter's).
  std::optional<QFont> caption_font;
  // Without it the scene draws its shapes alone, as a layer over others does.
  bool backdrop = true;

  void paint(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    if (backdrop) p.fillRect(rect(), QColor(20, 20, 30));
    p.setPen(QPen(Qt::white, pen_width));
    p.setBrush(color);
    p.drawRect(QRectF(square, QSizeF(16.0, 16.0)));
    QPainterPath path;
    path.addEllipse(blob, 6.0, 9.0);
    p.save();
    p.translate(0.0, 1.0);
    p.fillPath(path, QColor(0, 200, 80));
    p.restore();
    p.setPen(Qt::green);
    if (caption_font) p.setFont(*caption_font);
    p.drawText(QRect(100, 10, 90, 20), Qt::AlignCenter, caption);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint(p);
  }
};

QImage full_render(Scene& scene) {
  QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  scene.render(&image);
  return image;
}

// The old picture with only the changed area painted anew, as a repaint would leave the screen.
QImage patched(const QImage& before, Scene& scene, const QRegion& changed) {
  QImage image = before;
  QPainter p(&image);
  p.setClipRegion(changed);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, full_render(scene));
  return image;
}

TEST(PaintDiffTest, TheFirstRecordIsAllOfTheWidgetAndAStillPictureIsNothing) {
  Scene scene;
  PaintDiff diff;
  EXPECT_EQ(diff.record(scene), QRegion(scene.rect()));
  EXPECT_TRUE(diff.record(scene).isEmpty());
  EXPECT_TRUE(diff.record(scene).isEmpty());
  diff.reset();
  EXPECT_EQ(diff.record(scene), QRegion(scene.rect()));
}

TEST(PaintDiffTest, RepaintingTheChangedAreaGivesThePictureOfAFullRepaint) {
  const struct {
    std::string name;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"square moves", [](Scene& s) { s.square = {60.0, 70.0}; }},
      {"square moves by a fraction", [](Scene& s) { s.square = {20.4, 20.0}; }},
      {"fill colour only", [](Scene& s) { s.color = Qt::blue; }},
      {"pen width only", [](Scene& s) { s.pen_width = 5.0; }},
      {"caption", [](Scene& s) { s.caption = "Ready in 10f"; }},
      {"path under a transform", [](Scene& s) { s.blob = {40.0, 100.0}; }},
      // The same caption in a font that differs in one property.
      {"caption bold", [](Scene& s) { s.caption_font->setBold(true); }},
      {"caption italic", [](Scene& s) { s.caption_font->setItalic(true); }},
      {"caption larger", [](Scene& s) { s.caption_font->setPixelSize(15); }},
      {"caption spaced", [](Scene& s) { s.caption_font->setLetterSpacing(QFont::AbsoluteSpacing, 2.0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.caption_font = scene.font();
    PaintDiff diff;
    diff.record(scene);
    const QImage before = full_render(scene);
    c.change(scene);
    const QRegion changed = diff.record(scene);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_NE(changed.boundingRect(), scene.rect());  // a part, not the whole
    EXPECT_EQ(patched(before, scene, changed), full_render(scene));
  }
}

// A record writes over the commands of an earlier one (of any diff) to keep their buffers: records
// of other lengths interleaved with it compare as fresh ones would.
TEST(PaintDiffTest, RecordsOverEarlierBuffersCompareAsFreshOnes) {
  Scene a, b;
  b.backdrop = false;
  b.caption = "Ready in 12f, then a longer caption";
  PaintDiff diff_a, diff_b;
  diff_a.record(a);
  diff_b.record(b);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(diff_a.record(a).isEmpty()) << i;
    EXPECT_TRUE(diff_b.record(b).isEmpty()) << i;
  }
  const struct {
    std::string name;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"one command fewer", [](Scene& s) { s.backdrop = false; }},
      {"one more, the square moved", [](Scene& s) { s.backdrop = true; s.square = {60.0, 70.0}; }},
      {"a longer caption", [](Scene& s) { s.caption = "Ready in 10f and some more"; }},
      {"a shorter caption", [](Scene& s) { s.caption = "R"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = full_render(a);
    c.change(a);
    const QRegion changed = diff_a.record(a);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(patched(before, a, changed), full_render(a));
    EXPECT_TRUE(diff_b.record(b).isEmpty()) << "the other picture holds still";
    EXPECT_TRUE(diff_a.record(a).isEmpty());
  }
}

TEST(PaintDiffTest, ItsOwnPaintCalledDirectlyMarksWhatTheWidgetsRenderWould) {
  // The caption is drawn in the widget's font, which a painter begun on the widget starts with: a
  // large one here, so a record in the default font would mark too small an area.
  const struct {
    std::string name;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"caption", [](Scene& s) { s.caption = "Ready in 10f"; }},
      {"square moves", [](Scene& s) { s.square = {60.0, 70.0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    QFont big = scene.font();
    big.setPixelSize(26);
    scene.setFont(big);
    scene.caption = "W";
    PaintDiff own;
    PaintDiff rendered;
    const auto draw = [&scene](QPainter& p) { scene.paint(p); };
    EXPECT_EQ(own.record_own(scene, draw), QRegion(scene.rect()));
    rendered.record(scene);
    EXPECT_TRUE(own.record_own(scene, draw).isEmpty());
    const QImage before = full_render(scene);
    c.change(scene);
    const QRegion changed = own.record_own(scene, draw);
    EXPECT_EQ(changed, rendered.record(scene));
    EXPECT_EQ(patched(before, scene, changed), full_render(scene));
  }
}

// A layer's paint of a region its last record drew nothing in leaves the pixels as they were; a region
// that meets a shape, its pen or its antialiased edge, or the caption, is one it drew in.
TEST(PaintDiffTest, WhereTheLastRecordDrewNothingAPaintLeavesThePixels) {
  const struct {
    const char* name;
    QRect region;
    bool drawn;
  } cases[] = {
      {"an empty corner", QRect(0, 100, 40, 20), false},
      {"between the shapes", QRect(60, 50, 40, 20), false},
      {"the square", QRect(25, 25, 4, 4), true},
      {"the outer half of the square's pen", QRect(36, 20, 1, 16), true},
      {"the caption", QRect(130, 15, 10, 10), true},
      {"the blob", QRect(148, 80, 4, 4), true},
  };
  Scene scene;
  scene.backdrop = false;
  PaintDiff diff;
  EXPECT_TRUE(diff.drew_in(QRegion(0, 100, 40, 20))) << "no record yet";
  diff.record(scene);
  QImage backdrop(scene.size(), QImage::Format_ARGB32_Premultiplied);
  backdrop.fill(QColor(90, 60, 30));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diff.drew_in(QRegion(c.region)), c.drawn);
    QImage image = backdrop;
    {
      QPainter p(&image);
      p.setClipRect(c.region);
      scene.paint(p);
    }
    if (!c.drawn) EXPECT_EQ(image, backdrop);
    else EXPECT_NE(image, backdrop);
  }
  diff.reset();
  EXPECT_TRUE(diff.drew_in(QRegion(0, 100, 40, 20))) << "a reset forgets the record";
}

TEST(PaintDiffTest, AResizedWidgetRepaintsWhole) {
  Scene scene;
  PaintDiff diff;
  diff.record(scene);
  scene.resize(240, 120);
  EXPECT_EQ(diff.record(scene), QRegion(scene.rect()));
}

}  // namespace
}  // namespace app
