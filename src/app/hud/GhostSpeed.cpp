/*
 * Builds a row of checkable buttons and keeps them exclusive by hand. A click runs
 * _on_button_pressed, which sets the checks, stores and saves the option, and only then emits
 * value_changed. Each button's object name carries its id, which button_for and get_speed rely on.
 */
#include "app/hud/GhostSpeed.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/core/Global.h"

namespace app {

namespace {

struct SpeedButton {
  std::int64_t id;
  const char* text;
};
// In the order of the speeds they give.
constexpr SpeedButton SPEED_BUTTONS[] = {{1, "x0.25"}, {5, "x0.5"}, {2, "x1"}, {3, "x2"}, {4, "x3"}};

}  // namespace

GhostSpeed::GhostSpeed(Global& global, QWidget* parent) : QWidget(parent), global_(global) {
  setObjectName("GhostSpeed");
  setStyleSheet("QPushButton { padding: 0px 2px; font-size: 8px; }");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (const SpeedButton& s : SPEED_BUTTONS) {
    auto* b = new QPushButton(s.text, this);
    b->setObjectName(QString::number(s.id) + "Speed");
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    buttons.push_back(b);
    connect(b, &QPushButton::clicked, this, [this, b] { _on_button_pressed(b); });
  }
  // A stored id without a button leaves them all unchecked.
  button_pressed = button_for(global_.ghost_speed);
  if (button_pressed) {
    const QSignalBlocker quiet(button_pressed);
    button_pressed->setChecked(true);
  }
}

QPushButton* GhostSpeed::button_for(std::int64_t id) const {
  return findChild<QPushButton*>(QString::number(id) + "Speed", Qt::FindDirectChildrenOnly);
}

std::int64_t GhostSpeed::get_speed() const {
  for (QPushButton* b : buttons) {
    // Reads the first character only, "5Speed" giving 5, so ids must stay single digits.
    if (b->isChecked()) return b->objectName().left(1).toLongLong();
  }
  return 0;
}

void GhostSpeed::_on_button_pressed(QPushButton* button) {
  // Exactly one stays pressed, even when the pressed one is pressed again.
  for (QPushButton* b : buttons) {
    // Blocks the toggled signals, which would otherwise go out while two buttons or none are
    // checked.
    const QSignalBlocker quiet(b);
    b->setChecked(b == button);
  }
  button_pressed = button;
  const std::int64_t id = get_speed();
  global_.set_option("ghost_speed", engine::Variant(id));
  global_.save_options();
  Q_EMIT value_changed(id);
}

}  // namespace app
