#pragma once
// A side's combo hit count, drawn with digit pictures made once at start: nothing for 1 hit or less,
// else each digit of the count from the left, SPACING pixels apart.

#include <array>

#include <QImage>
#include <QString>
#include <QWidget>

namespace app {

class ComboCounter : public QWidget {
  Q_OBJECT

 public:
  static constexpr int SPACING = 32;
  static constexpr int DIGIT_WIDTH = 30;
  static constexpr int DIGIT_HEIGHT = 38;

  explicit ComboCounter(QWidget* parent = nullptr);

  // The count as decimal text; redraws.
  void set_combo(const QString& count);
  const QString& current_combo() const { return current_combo_; }
  const QImage& digit(int d) const { return digits_[static_cast<std::size_t>(d)]; }
  // The count has something to draw.
  bool draws() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString current_combo_ = QStringLiteral("0");
  std::array<QImage, 10> digits_;
};

}  // namespace app
