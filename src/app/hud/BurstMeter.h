#pragma once
// A side's burst meter: a bar from 0 to 1 that shows the burst charge, full with the ready fill and
// the ready label while a burst is available. Side 2's meter (reverse) fills from the right in its
// own pair of colours.

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace sim {
class Fighter;
}

namespace app {

class BurstMeter : public QWidget {
  Q_OBJECT

 public:
  enum class Fill { Charging, Ready };

  explicit BurstMeter(QWidget* parent = nullptr);

  bool reverse() const { return reverse_; }
  void set_reverse(bool reverse);
  // Set by the HUD's init; nothing changes until it is.
  const sim::Fighter* fighter = nullptr;

  double value() const { return value_; }
  Fill fill() const { return fill_; }
  QColor fill_color() const;
  QLabel* ready_label() const { return ready_label_; }
  // One frame: the value, the fill and the ready label from the fighter.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool reverse_ = false;
  double value_ = 0.0;
  Fill fill_ = Fill::Ready;
  bool painted_ = false;
  QLabel* ready_label_ = nullptr;
};

}  // namespace app
