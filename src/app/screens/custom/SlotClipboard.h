#pragma once
// Copy, paste and swap for the style editor's slots (the aura slots, the hit spark's particle slots).
//
// `SlotClipboard` holds a deep copy of what was copied and hands out deep copies, so a pasted slot never
// shares a dictionary with the slot it came from or with a later paste. Paste buttons given to it stay
// disabled until the first copy and are enabled from then on; it lives as long as the screen that owns
// it.
//
// `SlotSwapMenu` is the "swap with..." menu: a button that opens a row of one item per slot but the
// current one, in slot order. It opens in place, under its button, rather than as a pop-up window, so it
// never covers the form and a touch or a pointer reaches it like any other control.

#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "engine/Variant.h"

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace app {

class SlotClipboard {
 public:
  void copy(const engine::Dictionary& settings);
  bool has_value() const { return value_.has_value(); }
  // A fresh deep copy; none before the first copy.
  std::optional<engine::Dictionary> paste() const;
  // Disabled now unless something was copied; enabled by the first copy.
  void add_paste_button(QAbstractButton* button);

 private:
  std::optional<engine::Dictionary> value_;
  std::vector<QPointer<QAbstractButton>> paste_buttons_;
};

class SlotSwapMenu : public QWidget {
  Q_OBJECT

 public:
  // `item_format` names an item, %1 the slot number (1-based). The menu's button is made here; put it
  // where it belongs (button()), and the menu itself (this) on the line under it.
  SlotSwapMenu(const QString& button_name, const QString& button_text, const QString& item_format,
               QWidget* parent = nullptr);

  // One item for every slot but `current`; closes the menu.
  void set_slots(int slot_count, int current);
  QPushButton* button() const { return button_; }
  // The item of a slot (none for the current slot).
  QPushButton* item(int slot) const;
  bool is_open() const { return isVisible(); }
  void set_open(bool open);

 Q_SIGNALS:
  // A slot was chosen; the menu has closed.
  void picked(int slot);

 private:
  QString item_format_;
  QPushButton* button_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  std::vector<QPushButton*> items_;
  std::vector<int> item_slots_;
};

}  // namespace app
