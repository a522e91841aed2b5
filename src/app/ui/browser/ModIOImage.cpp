/*
 * Paints the browser's few icons on a transparent pixmap by name and wraps the result in a QIcon,
 * with a null pixmap standing for a name it does not know.
 */
#include "app/ui/browser/ModIOImage.h"

#include <QPainter>
#include <QPixmap>

namespace app {

namespace {

// Drawn at twice the size, so the 2x canvas keeps them sharp.
QPixmap draw(const QString& name) {
  constexpr int size = ModIOImage::ICON_SIZE * 2;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor("#e8e8e8"), 2.5));
  p.setBrush(Qt::NoBrush);
  if (name == "globe") {
    const QRectF round(4, 4, size - 8, size - 8);
    p.drawEllipse(round);
    p.drawEllipse(QRectF(size / 2.0 - 5, 4, 10, size - 8));
    p.drawLine(QPointF(4, size / 2.0), QPointF(size - 4, size / 2.0));
  } else if (name == "collect" || name == "uncollect") {
    // Two stacked cards, with a plus or a minus.
    p.drawRoundedRect(QRectF(9, 4, size - 13, size - 15), 2, 2);
    // The front card is filled so that it hides the lines of the card behind it.
    p.setBrush(QColor("#2a3040"));
    p.drawRoundedRect(QRectF(4, 9, size - 13, size - 13), 2, 2);
    // The middle of the front card: with size 32 it is 19 wide, which puts the centre at (13.5,
    // 18.5).
    const QPointF centre(4 + (size - 13) / 2.0, 9 + (size - 13) / 2.0);
    p.drawLine(centre - QPointF(5, 0), centre + QPointF(5, 0));
    if (name == "collect") p.drawLine(centre - QPointF(0, 5), centre + QPointF(0, 5));
  } else {
    return {};
  }
  return pixmap;
}

}  // namespace

QIcon ModIOImage::icon(const QString& name) {
  const QPixmap pixmap = draw(name);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace app
