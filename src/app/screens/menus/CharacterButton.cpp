/*
 * The portrait is fetched and rendered anew at each show, while the tint only changes how the
 * finished button is painted. White takes the normal paint path; another colour sends the button
 * through an off-screen picture that is multiplied and then faded.
 */
#include "app/screens/menus/CharacterButton.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/screens/menus/CharacterSelect.h"

namespace app {

CharacterButton::CharacterButton(const QString& text, std::shared_ptr<const engine::Scene> scene,
                                 CharacterSelect* select, QWidget* parent)
    : QPushButton(text, parent), character_scene_(std::move(scene)), char_select_(select) {
  setObjectName(text);
  setFixedSize(BUTTON_WIDTH, BUTTON_HEIGHT);
  setIconSize(QSize(PORTRAIT_SIZE, PORTRAIT_SIZE));
  setFocusPolicy(Qt::NoFocus);
}

CharacterSelect* CharacterButton::char_select() const { return char_select_.data(); }

void CharacterButton::set_tint(const QColor& tint) {
  // Each text change in the search bar sets the tint again, so an unchanged one must not cost a
  // repaint.
  if (tint == tint_) return;
  tint_ = tint;
  update();
}

void CharacterButton::on_visibility_changed() {
  if (!isVisible() || !char_select_) return;
  const CharacterDisplayData data = char_select_->get_display_data(this);
  if (data.portrait.is_null()) {
    setIcon(QIcon());
    return;
  }
  PortraitMaterial material;
  material.color = QColor(235, 235, 235);
  // Rendered at 68x68 and marked as ratio 2, the portrait still takes 34x34 logical pixels.
  const QSize size(PORTRAIT_SIZE * 2, PORTRAIT_SIZE * 2);
  QPixmap pixmap = QPixmap::fromImage(data.portrait.render(size, false, material));
  pixmap.setDevicePixelRatio(2.0);
  setIcon(QIcon(pixmap));
}

void CharacterButton::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  on_visibility_changed();
}

void CharacterButton::paintEvent(QPaintEvent* event) {
  if (tint_ == QColor(Qt::white)) {
    QPushButton::paintEvent(event);
    return;
  }
  // Draw the button as usual into a picture, then multiply it by the tint.
  QPixmap picture(size());
  picture.fill(Qt::transparent);
  {
    QStylePainter inner(&picture, this);
    QStyleOptionButton option;
    initStyleOption(&option);
    inner.drawControl(QStyle::CE_PushButton, option);
    inner.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Alpha stays out of the multiplication and is applied to the whole picture below. With a 0.5
    // grey at alpha 0.25, a channel of 200 becomes about 100, drawn at quarter opacity.
    inner.fillRect(picture.rect(), QColor(tint_.red(), tint_.green(), tint_.blue(), 255));
  }
  QPainter painter(this);
  painter.setOpacity(tint_.alphaF());
  painter.drawPixmap(0, 0, picture);
}

}  // namespace app
