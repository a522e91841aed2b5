/*
 * Changes one slider's click behaviour through a proxy style that answers a single style hint
 * itself and passes the others on.
 */
#include "app/widgets/SliderClickJump.h"

#include <QProxyStyle>
#include <QSlider>

namespace app {

namespace {

class ClickJumpStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

void jump_to_click(QSlider* slider) {
  if (!slider) return;
  auto* style = new ClickJumpStyle();
  // QWidget::setStyle takes no ownership, so the slider is made the parent to delete the style.
  style->setParent(slider);
  slider->setStyle(style);
}

}  // namespace app
