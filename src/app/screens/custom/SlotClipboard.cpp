/*
 * Hands deep copies of one settings dictionary from slot to slot, and runs a row of buttons that
 * picks another slot to swap with. The clipboard switches on its registered paste buttons at a
 * copy. The menu's checkable button and its visibility move together through set_open; a click on
 * an item closes the row, then emits the slot index.
 */
#include "app/screens/custom/SlotClipboard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>

namespace app {

void SlotClipboard::copy(const engine::Dictionary& settings) {
  value_ = settings.duplicate(true);
  // The buttons are held by QPointer, so one destroyed since it was added reads as null and is
  // skipped.
  for (const QPointer<QAbstractButton>& b : paste_buttons_)
    if (b) b->setEnabled(true);
}

std::optional<engine::Dictionary> SlotClipboard::paste() const {
  if (!value_) return std::nullopt;
  return value_->duplicate(true);
}

void SlotClipboard::add_paste_button(QAbstractButton* button) {
  if (!button) return;
  button->setEnabled(has_value());
  paste_buttons_.emplace_back(button);
}

SlotSwapMenu::SlotSwapMenu(const QString& button_name, const QString& button_text, const QString& item_format,
                           QWidget* parent)
    : QWidget(parent), item_format_(item_format) {
  setObjectName(button_name + "Menu");
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(3);
  row_->setAlignment(Qt::AlignLeft);
  // The button is a child of `parent`, not of the menu, so hiding the menu leaves it on screen to
  // open the row again.
  button_ = new QPushButton(button_text, parent);
  button_->setObjectName(button_name);
  button_->setAutoDefault(false);
  button_->setCheckable(true);
  connect(button_, &QPushButton::toggled, this, [this](bool on) { setVisible(on); });
  hide();
}

void SlotSwapMenu::set_open(bool open) {
  if (button_->isChecked() != open) button_->setChecked(open);
  // setChecked already shows or hides the row through toggled, but only when the state changes;
  // this covers a button that already agreed.
  setVisible(open);
}

void SlotSwapMenu::set_slots(int slot_count, int current) {
  for (QPushButton* b : items_) {
    row_->removeWidget(b);
    // An item may be the sender of the click that led here through picked, so its deletion waits
    // for the event loop.
    b->deleteLater();
  }
  items_.clear();
  item_slots_.clear();
  for (int slot = 0; slot < slot_count; ++slot) {
    // With slot_count 4 and current 1, the items are numbered 1, 3 and 4 and item_slots_ holds 0,
    // 2, 3.
    if (slot == current) continue;
    auto* b = new QPushButton(item_format_.arg(slot + 1), this);
    b->setObjectName(QString("SwapItem%1").arg(slot + 1));
    b->setAutoDefault(false);
    b->setMinimumHeight(20);
    b->setStyleSheet("QPushButton { min-width: 0px; padding: 0px 5px; }");
    row_->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, slot] {
      set_open(false);
      Q_EMIT picked(slot);
    });
    items_.push_back(b);
    item_slots_.push_back(slot);
  }
  set_open(false);
}

QPushButton* SlotSwapMenu::item(int slot) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (item_slots_[i] == slot) return items_[i];
  return nullptr;
}

}  // namespace app
