#pragma once
// A label that shows its text only while the pointer is over it, inside a thin frame that is always
// drawn, so the player sees where help is to be had.

#include <QLabel>

namespace app {

class HelpText : public QLabel {
  Q_OBJECT

 public:
  static constexpr int RECT_PADDING = 2;
  static QColor rect_color() { return QColor(100, 210, 107, 0x44); }

  explicit HelpText(const QString& text, QWidget* parent = nullptr);

  const QString& help_text() const { return help_text_; }
  void _on_HelpText_mouse_entered();
  void _on_HelpText_mouse_exited();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString help_text_;
};

}  // namespace app
