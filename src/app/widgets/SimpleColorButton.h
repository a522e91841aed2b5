#pragma once
// The preset colour button: a swatch button for one preset pair of body and outline colours. The
// screen that makes it applies both colours of the pair when it is pressed.

#include <QColor>
#include <QPushButton>
#include <QString>

namespace app {

class ColorRect;

class SimpleColorButton : public QPushButton {
  Q_OBJECT

 public:
  // A colour given as itself or as hexadecimal text (six digits, or eight with alpha first).
  struct ColorSource {
    ColorSource(const QColor& c) : color(c) {}         // NOLINT(google-explicit-constructor)
    ColorSource(const QString& hex);                   // NOLINT(google-explicit-constructor)
    ColorSource(const char* hex) : ColorSource(QString::fromUtf8(hex)) {}  // NOLINT
    QColor color;  // invalid for text that is no colour
  };

  explicit SimpleColorButton(QWidget* parent = nullptr);

  // The body colour.
  QColor color;

  // Shows the pair and keeps the body colour. False, with a warning and nothing changed, when either is
  // no colour.
  bool init(const ColorSource& fill, const ColorSource& outline);

  ColorRect* fill() const { return fill_; }
  ColorRect* outline() const { return outline_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ColorRect* fill_ = nullptr;
  ColorRect* outline_ = nullptr;
};

}  // namespace app
