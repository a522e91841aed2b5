/*
 * Keeps a vertical layout whose last entry is a stretch, and inserts and lists widgets around it.
 */
#include "app/shell/WindowColumn.h"

#include <QVBoxLayout>

namespace app {

WindowColumn::WindowColumn(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget(this);
  list_->setObjectName(LIST_NAME);
  layout_ = new QVBoxLayout(list_);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Takes up the spare height below the items; add_item relies on it staying last.
  layout_->addStretch(1);
  setWidget(list_);
}

void WindowColumn::add_item(QWidget* node) {
  if (!node) return;
  // Before the trailing stretch, so items stack from the top.
  layout_->insertWidget(layout_->count() - 1, node);
}

QList<QWidget*> WindowColumn::get_items() const {
  QList<QWidget*> items;
  // The stretch has no widget, so the null test leaves it out.
  for (int i = 0; i < layout_->count(); ++i)
    if (QWidget* widget = layout_->itemAt(i)->widget()) items.push_back(widget);
  return items;
}

}  // namespace app
