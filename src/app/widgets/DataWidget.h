#pragma once
// A value widget of a move data panel: it gives one value and announces changes with data_changed.
// Widgets that follow the fighter's facing (the direction selector, the vector plot) say so with
// has_facing and mirror themselves in set_facing.

#include <QWidget>

#include "engine/Variant.h"

namespace app {

class DataWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DataWidget(QWidget* parent = nullptr) : QWidget(parent) {}

  virtual engine::Variant get_data() const = 0;
  virtual bool has_facing() const { return false; }
  virtual int facing() const { return 0; }
  virtual void set_facing(int /*facing*/) {}
  // Once a frame: widgets that announce a finished change (drags) do it here.
  virtual void frame() {}
  // A change announced by someone else (the nudge): the widget must not announce it again.
  virtual void clear_pending_change() {}

 Q_SIGNALS:
  void data_changed();
};

}  // namespace app
