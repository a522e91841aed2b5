#pragma once
// The search bar above the character buttons: typing filters the buttons by name (in any case, any
// part of the name), the show-all toggle brings every button back with the non-matching ones dimmed,
// the random button presses a random enabled character and the clear button empties the text.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace app {

class BetterSearchBar : public QWidget {
  Q_OBJECT

 public:
  static QColor dimmed_color() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f); }

  // `char_container` holds the character buttons.
  BetterSearchBar(QWidget* char_container, QWidget* parent = nullptr);

  // The per-frame step: the bar shows itself and filters the buttons.
  void frame();
  void pick_random();
  void clear_search();
  void _on_text_changed(const QString& new_text);
  void _on_visibility_changed();

  QLineEdit* line_edit() const { return line_edit_; }
  QPushButton* show_all_button() const { return show_all_; }
  QPushButton* random_button() const { return random_; }
  QPushButton* clear_button() const { return clear_; }

 Q_SIGNALS:
  // The filter showed or hid buttons: whoever lays them out places them again.
  void filter_changed();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  static bool matches(const QAbstractButton* button, const QString& lowered);

  QPointer<QWidget> char_container_;
  QLineEdit* line_edit_ = nullptr;
  QPushButton* show_all_ = nullptr;
  QPushButton* random_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace app
