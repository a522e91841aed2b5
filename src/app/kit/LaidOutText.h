#pragma once
// A text drawn in a box as QPainter::drawText(box, flags, text) draws it, with its lines laid out
// once and kept while the text, the font and the flags stay the same. A readout drawn each frame (and
// recorded by the change check before it) shaped its glyphs and broke its lines again every time.
//
// The kept lines hold fonts of the thread that made the text (the GUI thread): drawn from any other
// (a paint on a pool thread), the text is left to the painter, so fonts are only ever taken and let
// go on their own thread.
//
// Kept: alignment flags only, on a painter not set right to left, with a font sized in pixels. Anything else
// (wrapping, mnemonics, tabs, no clipping, decorated or point-sized fonts) is drawn by the painter as
// before.

#include <memory>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QThread>

class QPainter;

namespace app {

class LaidOutText {
 public:
  void draw(QPainter& painter, const QRectF& box, int flags, const QString& text);
  // Whether the last draw used the kept layout (for tests).
  bool last_draw_kept() const { return last_kept_; }

 private:
  static bool can_keep(const QPainter& painter, int flags, const QString& text);
  void lay_out(const QFont& font, Qt::LayoutDirection direction, int flags, const QString& text);

  QThread* thread_ = QThread::currentThread();
  QString text_;
  QFont font_;
  Qt::LayoutDirection direction_ = Qt::LayoutDirectionAuto;
  int flags_ = 0;
  bool valid_ = false;
  bool last_kept_ = false;
  std::unique_ptr<QTextLayout> layout_ = std::make_unique<QTextLayout>();
  // Each line's bottom from the top of the first, as the painter stacks them (whole-pixel tops).
  std::vector<double> bottoms_;
};

}  // namespace app
