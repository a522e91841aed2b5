#include "app/screens/menus/HelpText.h"

#include <QPainter>

namespace app {

HelpText::HelpText(const QString& text, QWidget* parent) : QLabel(parent), help_text_(text) {
  setObjectName("HelpText");
  setWordWrap(true);
  // The frame stands outside the top and left edges.
  setContentsMargins(RECT_PADDING, RECT_PADDING, 0, 0);
}

void HelpText::_on_HelpText_mouse_entered() { setText(help_text_); }
void HelpText::_on_HelpText_mouse_exited() { setText(QString()); }

void HelpText::enterEvent(QEnterEvent* event) {
  _on_HelpText_mouse_entered();
  QLabel::enterEvent(event);
}

void HelpText::leaveEvent(QEvent* event) {
  _on_HelpText_mouse_exited();
  QLabel::leaveEvent(event);
}

void HelpText::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(rect_color(), 2.0));
  painter.setBrush(Qt::NoBrush);
  // Qt clips to the widget: the outer half of the top and left lines is the part a parent would see.
  painter.drawRect(QRectF(-RECT_PADDING, -RECT_PADDING, width() + RECT_PADDING, height() + RECT_PADDING));
}

}  // namespace app
