#pragma once
// A whole-number option: caption, slider and the current number; its value {"count": n}. A change
// is announced once it is complete: in the first frame in which the left mouse button is up, so a
// drag of the slider restarts the ghost once, with its last value.

#include "app/widgets/DataWidget.h"

class QLabel;
class QSlider;

namespace app {

class CountOption : public DataWidget {
  Q_OBJECT

 public:
  CountOption(const QString& name, std::int64_t min_value, std::int64_t max_value, std::int64_t value,
              QWidget* parent = nullptr);

  std::int64_t min_value = 0;
  std::int64_t max_value = 10;

  std::int64_t get_value() const;
  engine::Variant get_data() const override;
  // Copies the bounds to the slider; a value moved into them counts as a change.
  void update_values();
  void set_value(std::int64_t value);
  // Announces a waiting change unless the left button is held (by default: the real mouse state).
  void frame() override;
  void frame_with_mouse(bool left_button_held);
  bool buffer_value_changed = false;
  void clear_pending_change() override { buffer_value_changed = false; }
  QSlider* slider() const { return slider_; }

 private:
  void on_value_changed(int value);
  QSlider* slider_ = nullptr;
  QLabel* value_label_ = nullptr;
};

}  // namespace app
