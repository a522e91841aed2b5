/*
 * Couples a slider to a number label and turns its stream of value changes into single
 * data_changed signals: each change raises a flag, and the per-frame call lowers it and emits.
 * Listeners therefore hear of a change only while frames keep being run.
 */
#include "app/screens/panel/CountOption.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace app {

CountOption::CountOption(const QString& name, std::int64_t min, std::int64_t max, std::int64_t value,
                         QWidget* parent)
    : DataWidget(parent), min_value(min), max_value(max) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* label = new QLabel(name, this);
  label->setObjectName("Label");
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("HSlider");
  slider_->setFocusPolicy(Qt::NoFocus);
  value_label_ = new QLabel(this);
  value_label_->setObjectName("ValueLabel");
  layout->addWidget(label);
  layout->addWidget(slider_);
  layout->addWidget(value_label_);
  // The range goes in before the value: a new QSlider spans 0 to 99, so a start value of 150 set
  // first would be cut to 99.
  update_values();
  slider_->setValue(static_cast<int>(value));
  connect(slider_, &QSlider::valueChanged, this, [this](int v) { on_value_changed(v); });
  // The value was set before the connection, so the label is filled here. This also leaves a
  // change waiting for the first frame, unless it is cleared.
  on_value_changed(slider_->value());
}

std::int64_t CountOption::get_value() const { return slider_->value(); }

engine::Variant CountOption::get_data() const { return engine::Dictionary{{"count", get_value()}}; }

void CountOption::update_values() {
  slider_->setRange(static_cast<int>(min_value), static_cast<int>(max_value));
}

void CountOption::set_value(std::int64_t value) { slider_->setValue(static_cast<int>(value)); }

void CountOption::on_value_changed(int value) {
  buffer_value_changed = true;
  value_label_->setText(QString::number(value));
}

void CountOption::frame() { frame_with_mouse(QGuiApplication::mouseButtons() & Qt::LeftButton); }

void CountOption::frame_with_mouse(bool left_button_held) {
  if (!buffer_value_changed || left_button_held) return;
  buffer_value_changed = false;
  Q_EMIT data_changed();
}

}  // namespace app
