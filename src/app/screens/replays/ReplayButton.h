#pragma once
// One row of the replay browser: the file's name as its button, and once the file has been read its
// stored version and matchup (or "unreadable"). The row tints as a whole, button and labels alike.

#include <cstddef>

#include <QColor>
#include <QWidget>

#include "app/screens/replays/ReplayEntry.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace app {

class ReplayButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* UNREADABLE_TEXT = "unreadable";

  // index: the entry's place in the list it was built from.
  ReplayButton(std::size_t index, QWidget* parent = nullptr);

  // Names the row after the entry; the labels stay empty until show_data.
  void setup(const ReplayEntry& entry);
  // Shows what the data pass found, then announces data_updated.
  void show_data(const ReplayEntry& entry);
  void set_tint(const QColor& color);
  // The tick box of the file mode: shown only there; setting it sends no toggled.
  void set_ticked(bool on);
  bool ticked() const;
  void set_toggle_visible(bool on);

  std::size_t index() const { return index_; }
  QColor tint() const { return tint_; }
  QPushButton* button() const { return button_; }
  QLabel* version_label() const { return version_label_; }
  QLabel* matchup_label() const { return matchup_label_; }
  QCheckBox* toggle() const { return toggle_; }

 Q_SIGNALS:
  void pressed();
  void data_updated();
  // The player ticked or cleared the row's box.
  void toggled(bool on);

 private:
  std::size_t index_;
  QColor tint_;
  QCheckBox* toggle_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* version_label_ = nullptr;
  QLabel* matchup_label_ = nullptr;
};

}  // namespace app
