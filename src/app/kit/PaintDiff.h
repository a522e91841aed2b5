#pragma once
// Repaint only what changed. A widget fed every frame hands its drawing to a PaintDiff, which runs it
// against a recording device (no pixels are touched) and compares the commands with the ones of the
// previous record: the area where the two differ, in the widget's coordinates, is what needs a repaint,
// and it is empty while the picture holds still.
//
// Each command is kept as the bytes of its shape and of the painter's state when it ran (pen, brush,
// transform, clip, opacity, font), with its device area grown by the pen and a margin for
// antialiasing. Commands are compared in order, so one inserted command marks everything after it.

#include <functional>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;

namespace app {

class PaintDiff {
 public:
  // Records draw (as the widget would paint, at the widget's size) and returns the area that changed
  // since the previous record; the first record is all of it.
  QRegion record(const QWidget& widget, const std::function<void(QPainter&)>& draw);
  // The same with the widget's own paint (its children aside).
  QRegion record(QWidget& widget);
  // Records the widget's paint and asks it to repaint the changed area; true when there was any.
  bool update(QWidget& widget);
  // Records draw as the widget's own paint, on a painter set up as one begun on the widget (font,
  // pen, background). Rendering a widget walks its whole subtree each time; a widget whose paint can
  // be called directly is spared that.
  QRegion record_own(const QWidget& widget, const std::function<void(QPainter&)>& draw);
  // The same, asking the widget to repaint the changed area; true when there was any.
  bool update(QWidget& widget, const std::function<void(QPainter&)>& draw);
  // Forgets the previous record (the next one repaints everything).
  void reset() { valid_ = false; }
  // Whether the last record drew anything in region, margins included (true without a record): a
  // paint of a region it did not draw in leaves the pixels as they are.
  bool drew_in(const QRegion& region) const;

  struct Command {
    QByteArray bytes;
    QRect area;
  };

 private:
  std::vector<Command> last_;
  QSize last_size_;
  bool valid_ = false;
};

}  // namespace app
