/*
 * Lays out one category's move buttons in a grid under a label that follows the selection.
 * buttons_ remembers each added button in order, while the widget parent tells whether it still
 * sits in this box; counting, packing and labelling skip those that have moved away. After buttons
 * are shown, hidden or checked, relayout and refresh bring the grid and the label up to date.
 */
#include "app/panel/CategoryBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "app/panel/MoveButton.h"

namespace app {

CategoryBox::CategoryBox(const std::string& category, std::int64_t category_int, QWidget* parent)
    : QFrame(parent), category_(category), category_int_(category_int) {
  setObjectName(QString::fromStdString(category));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 2);
  layout->setSpacing(1);
  label_ = new QLabel(QString::fromStdString(category), this);
  label_->setObjectName("Label");
  label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(label_);
  grid_widget_ = new QWidget(this);
  grid_widget_->setObjectName("ButtonContainer");
  grid_ = new QGridLayout(grid_widget_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(1);
  layout->addWidget(grid_widget_);
  layout->addStretch(1);
  refresh();
}

int CategoryBox::rank(const std::string& category) {
  static constexpr const char* ORDER[] = {"Movement", "Attack", "Special", "Super", "Defense"};
  for (int i = 0; i < 5; ++i)
    if (category == ORDER[i]) return i;
  return 5;
}

void CategoryBox::add_button(MoveButton* button) {
  const int n = static_cast<int>(buttons_.size());
  buttons_.push_back(button);
  // Fills row by row: with 4 columns, the sixth button (n = 5) lands in row 1, column 1. Adding it
  // also makes grid_widget_ its parent, which is what owns tests.
  grid_->addWidget(button, n / COLUMNS, n % COLUMNS);
  button->container = this;
}

bool CategoryBox::owns(const MoveButton* button) const { return button->parentWidget() == grid_widget_; }

// Hidden buttons leave the grid but stay children of grid_widget_, so they are still owned and
// return to their place in the order once shown. With six buttons and the second hidden, the sixth
// gets n = 4: row 1, column 0.
void CategoryBox::relayout() {
  int n = 0;
  for (MoveButton* b : buttons_) {
    if (!owns(b)) continue;
    grid_->removeWidget(b);
    if (!b->isHidden()) {
      grid_->addWidget(b, n / COLUMNS, n % COLUMNS);
      ++n;
    }
  }
}

bool CategoryBox::any_buttons_visible() const { return get_num_available_moves() > 0; }

int CategoryBox::get_num_available_moves() const {
  int n = 0;
  for (const MoveButton* b : buttons_)
    if (owns(b) && !b->isHidden()) ++n;
  return n;
}

void CategoryBox::set_label_colour(const QColor& colour) {
  QPalette p = label_->palette();
  if (p.color(QPalette::WindowText) == colour) return;
  p.setColor(QPalette::WindowText, colour);
  label_->setPalette(p);
}

void CategoryBox::refresh() {
  for (const MoveButton* b : buttons_) {
    if (owns(b) && b->isChecked()) {
      label_->setText(QString::fromStdString(b->action_title()));
      set_label_colour(QColor(0, 255, 255));
      return;
    }
  }
  label_->setText(QString::fromStdString(category_));
  set_label_colour(QColor(255, 255, 255, 64));
}

}  // namespace app
