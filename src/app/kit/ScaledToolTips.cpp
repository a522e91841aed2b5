/*
 * Answers a tool tip event by showing the widget's tip itself, as rewritten by scaled_text, and
 * leaves the event to Qt wherever nothing needs enlarging.
 */
#include "app/kit/ScaledToolTips.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace app {

ScaledToolTips::ScaledToolTips(QWidget* canvas, std::function<double()> scale, QObject* parent)
    : QObject(parent), canvas_(canvas), scale_(std::move(scale)) {}

QString ScaledToolTips::scaled_text(const QString& tip, double scale) {
  if (!(scale > 1.0) || tip.isEmpty()) return tip;
  // Escaping comes before the line breaks go in; the other way round the break tags would show up
  // as text.
  const QString body = Qt::mightBeRichText(tip) ? tip : tip.toHtmlEscaped().replace('\n', "<br>");
  // At scale 1.5 this is 9 * 1.5 = 13.5, rounded to 14 pixels.
  const int pixels = static_cast<int>(std::lround(BASE_PIXELS * scale));
  // The tip is filled in last, so a "%1" in its own text stays as written.
  return QStringLiteral("<span style=\"font-size: %1px;\">%2</span>").arg(pixels).arg(body);
}

bool ScaledToolTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !canvas_ || !scale_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != canvas_.data() || widget->toolTip().isEmpty()) return false;
  const double scale = scale_();
  if (!(scale > 1.0)) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), scaled_text(widget->toolTip(), scale), widget, QRect(),
                     widget->toolTipDuration());
  return true;
}

}  // namespace app
