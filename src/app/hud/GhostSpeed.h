#pragma once
// The ghost preview's speed selector: five buttons of which exactly one is pressed. The ids are the
// stored option's (1 quarter, 5 half, 2 normal, 3 double, 4 triple speed), so half speed is 5.

#include <cstdint>
#include <vector>

#include <QWidget>

class QPushButton;

namespace app {

class Global;

class GhostSpeed : public QWidget {
  Q_OBJECT

 public:
  explicit GhostSpeed(Global& global, QWidget* parent = nullptr);

  // The id of the pressed button; 0 while none is.
  std::int64_t get_speed() const;
  void _on_button_pressed(QPushButton* button);
  QPushButton* button_for(std::int64_t id) const;

  std::vector<QPushButton*> buttons;
  QPushButton* button_pressed = nullptr;

 Q_SIGNALS:
  void value_changed(std::int64_t speed);

 private:
  Global& global_;
};

}  // namespace app
