/*
 * Shows a number as italic digit pictures. The constructor renders the ten pictures once,
 * set_combo stores the text and requests a repaint, and paintEvent only copies pictures.
 */
#include "app/hud/ComboCounter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "app/hud/HudPalette.h"
#include "app/kit/Theme.h"

namespace app {

ComboCounter::ComboCounter(QWidget* parent) : QWidget(parent) {
  setObjectName("ComboCounter");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font(Theme::UI_FONT_FAMILY);
  font.setPixelSize(34);
  font.setBold(true);
  font.setItalic(true);
  for (int d = 0; d < 10; ++d) {
    QImage& image = digits_[static_cast<std::size_t>(d)];
    image = QImage(DIGIT_WIDTH, DIGIT_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addText(0, 0, font, QString::number(d));
    const QRectF box = path.boundingRect();
    // Centres the glyph by its own bounds; the path starts on the baseline, so box.top() is
    // negative and subtracting it moves the glyph down.
    path.translate((DIGIT_WIDTH - box.width()) / 2.0 - box.left(),
                   (DIGIT_HEIGHT - box.height()) / 2.0 - box.top());
    p.setPen(QPen(hud::NIGHT, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(hud::EMBER);
    // The fill goes over the outline and hides the inner half of the stroke, leaving about 1.5
    // pixels around the digit.
    p.drawPath(path);
  }
}

bool ComboCounter::draws() const {
  bool ok = false;
  const qlonglong n = current_combo_.toLongLong(&ok);
  // Text that is no number draws nothing.
  return ok && n > 1;
}

void ComboCounter::set_combo(const QString& count) {
  if (count == current_combo_) return;
  current_combo_ = count;
  update();
}

void ComboCounter::paintEvent(QPaintEvent*) {
  if (!draws()) return;
  QPainter p(this);
  for (qsizetype i = 0; i < current_combo_.size(); ++i) {
    const int d = current_combo_[i].digitValue();
    // digitValue gives -1 for other characters, which must not become an index.
    if (d < 0) continue;
    p.drawImage(QPoint(SPACING * static_cast<int>(i), 0), digits_[static_cast<std::size_t>(d)]);
  }
}

}  // namespace app
