#pragma once
// A side's extra-information label: shown exactly while the `show_extra_info` option is on, once its
// fighter is set and for as long as that fighter exists. Its text is the HUD's, not its own.

#include <QLabel>

#include "engine/NodeRef.h"

namespace sim {
class Fighter;
}

namespace app {

class Global;

class HudVelocityLabel : public QLabel {
  Q_OBJECT

 public:
  explicit HudVelocityLabel(Global& global, QWidget* parent = nullptr);

  // Set by the HUD's init (null: none); nothing changes until it is.
  void set_fighter(const sim::Fighter* fighter);
  const sim::Fighter* fighter() const;
  // One frame: follows the option.
  void refresh();

 private:
  Global& global_;
  engine::NodeRef fighter_;
};

}  // namespace app
