/*
 * Filtering is polled while tinting follows a signal: frame() reads the text and the show-all
 * toggle on each call and shows or hides the container's buttons, while a text change only
 * recolours them. Showing or hiding the bar clears the search, so typed text does not carry over.
 * The buttons are looked up afresh each time, so those added or removed in between need no
 * registration.
 */
#include "app/screens/menus/BetterSearchBar.h"

#include <vector>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include "app/screens/menus/CharacterButton.h"

namespace app {

namespace {

// Only direct children count; buttons nested deeper stay untouched. A container that is gone gives
// an empty list, which every caller takes as nothing to do.
std::vector<QAbstractButton*> buttons_of(QWidget* container) {
  if (!container) return {};
  const QList<QAbstractButton*> found = container->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void tint(QAbstractButton* button, const QColor& color) {
  if (auto* character = qobject_cast<CharacterButton*>(button)) character->set_tint(color);
}

}  // namespace

BetterSearchBar::BetterSearchBar(QWidget* char_container, QWidget* parent)
    : QWidget(parent), char_container_(char_container) {
  setObjectName("BetterSearchBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  line_edit_ = new QLineEdit(this);
  line_edit_->setObjectName("LineEdit");
  line_edit_->setPlaceholderText("search");
  show_all_ = new QPushButton("all", this);
  show_all_->setObjectName("ShowAllButton");
  show_all_->setCheckable(true);
  show_all_->setToolTip("show every character");
  clear_ = new QPushButton("x", this);
  clear_->setObjectName("ClearButton");
  clear_->setToolTip("clear the search");
  random_ = new QPushButton("?", this);
  random_->setObjectName("RandomButton");
  random_->setToolTip("random character");
  for (QPushButton* b : {show_all_, clear_, random_}) {
    // In a dialog, Enter in the text field would otherwise press an auto-default button.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
  }
  row->addWidget(line_edit_, 1);
  row->addWidget(show_all_);
  row->addWidget(clear_);
  row->addWidget(random_);
  connect(line_edit_, &QLineEdit::textChanged, this, &BetterSearchBar::_on_text_changed);
  connect(random_, &QPushButton::clicked, this, &BetterSearchBar::pick_random);
  connect(clear_, &QPushButton::clicked, this, &BetterSearchBar::clear_search);
  clear_->hide();
  show_all_->hide();
}

// The caller must pass the text already lowered; only the button's side is lowered here. "an"
// finds "Dana", and an empty text matches everything.
bool BetterSearchBar::matches(const QAbstractButton* button, const QString& lowered) {
  return lowered.isEmpty() || button->text().toLower().contains(lowered);
}

void BetterSearchBar::frame() {
  if (!isVisible()) {
    // Whatever hid the bar itself, it shows again; a hidden screen keeps it hidden from view.
    if (isHidden()) show();
    if (!isVisible()) return;
  }
  const QString text = line_edit_->text();
  clear_->setVisible(!text.isEmpty());
  show_all_->setVisible(!text.isEmpty());
  const QString lowered = text.toLower();
  const bool all = show_all_->isChecked();
  bool changed = false;
  for (QAbstractButton* button : buttons_of(char_container_)) {
    const bool shown = all || matches(button, lowered);
    // isHidden() is the button's own flag, whatever its ancestors do. Equal values mean a change
    // is due: hidden (true) but wanted (true) goes on to setVisible, while hidden and unwanted
    // (false) is skipped.
    if (button->isHidden() != shown) continue;
    button->setVisible(shown);
    changed = true;
  }
  if (changed) Q_EMIT filter_changed();
}

void BetterSearchBar::_on_text_changed(const QString& new_text) {
  const QString lowered = new_text.toLower();
  for (QAbstractButton* button : buttons_of(char_container_))
    tint(button, matches(button, lowered) ? QColor(Qt::white) : dimmed_color());
}

void BetterSearchBar::pick_random() {
  std::vector<QAbstractButton*> candidates;
  for (QAbstractButton* button : buttons_of(char_container_))
    if (button->isEnabled()) candidates.push_back(button);
  if (candidates.empty()) return;
  const auto index = QRandomGenerator::global()->bounded(static_cast<quint32>(candidates.size()));
  // As if clicked, also when the filter hides it.
  candidates[index]->click();
}

void BetterSearchBar::clear_search() {
  {
    // The blocker ends before the direct call below, which resets the tints exactly once, also
    // when the text was already empty and textChanged would not have come.
    const QSignalBlocker quiet(line_edit_);
    line_edit_->clear();
  }
  _on_text_changed(QString());
}

void BetterSearchBar::_on_visibility_changed() { clear_search(); }

void BetterSearchBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _on_visibility_changed();
}

void BetterSearchBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _on_visibility_changed();
}

}  // namespace app
