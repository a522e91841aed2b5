/*
 * Draws text in a box from a kept QTextLayout, placing the lines itself. draw() first decides
 * whether the text may be kept and otherwise passes it to the painter. lay_out() runs only when
 * text, font, direction or flags differ from the last time. The box is not part of that test: line
 * count, offsets and clipping are worked out for it on each draw, so a moved or resized box needs
 * no new layout.
 */
#include "app/kit/LaidOutText.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

namespace app {

namespace {

// What the painter's own layout may take: where the lines of the box go, nothing that changes them.
constexpr int ALIGNMENT_FLAGS =
    Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
// The painter lays its lines out this wide when it does not wrap them.
constexpr double UNWRAPPED_WIDTH = 0x01000000;

}  // namespace

bool LaidOutText::can_keep(const QPainter& painter, int flags, const QString& text) {
  if ((flags & ~ALIGNMENT_FLAGS) != 0 || painter.layoutDirection() == Qt::RightToLeft) return false;
  const QFont& font = painter.font();
  // pixelSize() is -1 for a font sized in points, so such a font fails the first test.
  if (font.pixelSize() <= 0 || font.underline() || font.overline() || font.strikeOut()) return false;
  return !text.contains(u'\t') && !text.contains(QChar(ushort(0x9c)));
}

void LaidOutText::lay_out(const QFont& font, Qt::LayoutDirection direction, int flags, const QString& text) {
  text_ = text;
  font_ = font;
  direction_ = direction;
  flags_ = flags;
  valid_ = true;
  // QTextLayout breaks lines at a line separator, not at '\n', so "a\nb" gives two lines only
  // after this replacement.
  QString lines = text;
  for (QChar& c : lines) {
    if (c == u'\r')
      c = u' ';
    else if (c == u'\n')
      c = QChar::LineSeparator;
  }
  layout_->setText(lines);
  layout_->setFont(font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setAlignment(Qt::AlignLeft);
  option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  bottoms_.clear();
  const double leading = QFontMetricsF(font).leading();
  double height = -leading;
  layout_->beginLayout();
  for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
    line.setLineWidth(UNWRAPPED_WIDTH);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0.0, height));
    height += line.ascent() + line.descent();
    bottoms_.push_back(height);
  }
  layout_->endLayout();
}

void LaidOutText::draw(QPainter& painter, const QRectF& box, int flags, const QString& text) {
  last_kept_ = false;
  if (text.isEmpty() || painter.pen().style() == Qt::NoPen) return;
  if (QThread::currentThread() != thread_ || !can_keep(painter, flags, text)) {
    painter.drawText(box, flags, text);
    return;
  }
  if (!valid_ || flags != flags_ || painter.layoutDirection() != direction_ || text != text_ ||
      painter.font() != font_)
    lay_out(painter.font(), painter.layoutDirection(), flags, text);
  last_kept_ = true;
  // The painter stops at the first line that reaches the box's bottom.
  int count = 0;
  double height = 0.0, width = 0.0;
  while (count < layout_->lineCount()) {
    height = bottoms_[static_cast<std::size_t>(count)];
    width = std::max(width, layout_->lineAt(count).naturalTextWidth());
    ++count;
    // The line that reaches the bottom is still counted and drawn. With bottoms at 14, 28 and 42
    // and a box 20 high, two lines are drawn and height is 28.
    if (height >= box.height()) break;
  }
  double yoff = 0.0, xoff = 0.0;
  if (flags & Qt::AlignBottom)
    yoff = box.height() - height;
  else if (flags & Qt::AlignVCenter)
    yoff = (box.height() - height) / 2;
  if (flags & Qt::AlignRight)
    xoff = box.width() - width;
  else if (flags & Qt::AlignHCenter)
    xoff = (box.width() - width) / 2;
  // width is that of the widest line, and this xoff serves the overflow test only; the loop below
  // aligns each line by its own advance. Text that fits is spared the save and restore.
  const bool clip = !box.contains(QRectF(box.x() + xoff, box.y() + yoff, width, height));
  if (clip) {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
  }
  for (int i = 0; i < count; ++i) {
    const QTextLine line = layout_->lineAt(i);
    const double advance = line.horizontalAdvance();
    xoff = 0.0;
    if (flags & Qt::AlignRight)
      xoff = box.width() - advance;
    else if (flags & Qt::AlignHCenter)
      xoff = (box.width() - advance) / 2;
    line.draw(&painter, QPointF(box.x() + xoff, box.y() + yoff));
  }
  if (clip) painter.restore();
}

}  // namespace app
