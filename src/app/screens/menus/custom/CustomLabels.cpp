/*
 * Styles and places the labels, and drives the loading label's fade by changing how many
 * characters it shows. The start, vanish and stop calls set the state, advance moves it frame by
 * frame, and show_share turns the ratio into text and visibility.
 */
#include "app/screens/menus/custom/CustomLabels.h"

#include <algorithm>

namespace app {

QLabel* createLabel(const QString& text, const QString& node_name, int x, int y, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(node_name);
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->move(x, y);
  return label;
}

LoadingLabel::LoadingLabel(QWidget* parent) : QLabel(parent), text_(FIRST_TEXT) {
  setObjectName(NODE_NAME);
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet("color: white; font-size: 10px;");
  setGeometry(X, Y, 400, 13);
  show_share();
}

void LoadingLabel::set_loading_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  show_share();
}

// The character count is cut down, not rounded: a ratio of 0.5 on the 16 characters of "Character
// Loaded" shows 8, and a ratio too small for one character hides the label.
void LoadingLabel::show_share() {
  const double share = std::clamp(visible_ratio_, 0.0, 1.0);
  const auto shown = static_cast<int>(share * text_.size());
  setText(text_.left(shown));
  setVisible(shown > 0);
}

void LoadingLabel::loadingLabel_start() {
  retract_loaded_ = false;
  labelTimer = 0.0;
  visible_ratio_ = 1.0;
  show_share();
}

void LoadingLabel::loadingLabel_vanish() {
  retract_loaded_ = true;
  labelTimer = 0.0;
}

void LoadingLabel::loadingLabel_stop() {
  visible_ratio_ = 0.0;
  retract_loaded_ = false;
  show_share();
}

void LoadingLabel::advance(double delta) {
  if (!retract_loaded_) return;
  if (labelTimer == 0.0) visible_ratio_ = std::min(1.0, visible_ratio_ + 3.0 * delta);
  // Once the text starts to shrink the timer stops, but it keeps its value above 2.0, so the
  // shrinking goes on in the following frames.
  if (visible_ratio_ >= 1.0) labelTimer += delta;
  if (labelTimer > 2.0) {
    visible_ratio_ -= 2.0 * delta;
    if (visible_ratio_ - 4.0 * delta <= 0.0) {
      visible_ratio_ = 0.0;
      retract_loaded_ = false;
    }
  }
  show_share();
}

ImportWarningLabel::ImportWarningLabel(QWidget* parent) : QLabel(parent) {
  setObjectName(NODE_NAME);
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet(QStringLiteral("color: %1; font-size: 9px;").arg(color().name()));
  setGeometry(X, Y, MIN_WIDTH, 12);
}

}  // namespace app
