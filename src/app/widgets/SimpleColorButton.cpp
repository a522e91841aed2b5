/*
 * Stacks two colour rectangles on a push button, the fill above the outline. init sets both
 * colours together or neither, and resizeEvent alone places the rectangles, so their geometry
 * follows the button's size.
 */
#include "app/widgets/SimpleColorButton.h"

#include <QResizeEvent>

#include "app/widgets/ColorRect.h"
#include "app/widgets/VarnColorPicker.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr int DEFAULT_SIZE = 20;
// The outline's ring around the fill, and the button's own margin around both.
constexpr int RING = 3;
constexpr int MARGIN = 2;

}  // namespace

SimpleColorButton::ColorSource::ColorSource(const QString& hex) {
  if (const auto parsed = VarnColorPicker::parse_hex(hex)) color = *parsed;
}

SimpleColorButton::SimpleColorButton(QWidget* parent) : QPushButton(parent) {
  setObjectName("SimpleColorButton");
  setFocusPolicy(Qt::NoFocus);
  outline_ = new ColorRect("Outline", this);
  fill_ = new ColorRect("Fill", this);
  resize(DEFAULT_SIZE, DEFAULT_SIZE);
  setMinimumSize(DEFAULT_SIZE, DEFAULT_SIZE);
}

bool SimpleColorButton::init(const ColorSource& fill, const ColorSource& outline) {
  // Both colours are checked before either is applied, so a bad one can't leave a half-changed
  // pair.
  if (!fill.color.isValid() || !outline.color.isValid()) {
    engine::log_warning("SimpleColorButton", "a preset colour pair holds text that is no colour; kept as it was");
    return false;
  }
  fill_->set_color(fill.color);
  outline_->set_color(outline.color);
  color = fill.color;
  return true;
}

void SimpleColorButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // At 20 by 20 the outline is 16 by 16 at (2, 2) and the fill 10 by 10 at (5, 5).
  const QRect inner = rect().adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
  outline_->setGeometry(inner);
  fill_->setGeometry(inner.adjusted(RING, RING, -RING, -RING));
}

}  // namespace app
