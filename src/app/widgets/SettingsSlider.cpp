#include "app/widgets/SettingsSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

#include "app/widgets/WheelFocus.h"
#include "engine/Log.h"

namespace app {

namespace {

// A QSlider counts in whole positions; a range finer than this is held at this many.
constexpr double MAX_POSITIONS = 1.0e9;

}  // namespace

SettingsSlider::SettingsSlider(const QString& name, const Setup& setup, QWidget* parent)
    : QWidget(parent), setup_(setup) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  label_ = new QLabel(this);
  label_->setObjectName("Label");
  handle_ = new QSlider(Qt::Horizontal, this);
  handle_->setObjectName("HSlider");
  value_box_ = new QLineEdit(this);
  value_box_->setObjectName("Value");
  value_box_->setFixedWidth(48);
  reset_button_ = new QPushButton("R", this);
  reset_button_->setObjectName("ResetButton");
  reset_button_->setToolTip("Reset");
  reset_button_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(label_, 2);
  row->addWidget(handle_, 3);
  row->addWidget(value_box_);
  row->addWidget(reset_button_);

  // A range upside down would leave every clamp undefined; it is made empty at its lower end instead.
  if (!(setup_.max_value >= setup_.min_value)) {
    engine::log_warning("SettingsSlider", (name + ": maximum below minimum; held at the minimum").toStdString());
    setup_.max_value = setup_.min_value;
  }
  // Entering the tree: the handle's range, the caption, the text box, then the default value.
  const double span = setup_.max_value - setup_.min_value;
  if (setup_.exponential) {
    positions_ = static_cast<int>(std::lround(1.0 / EXP_HANDLE_STEP));
  } else {
    const double steps = setup_.step > 0 ? std::ceil(span / setup_.step - 1e-9) : MAX_POSITIONS;
    positions_ = static_cast<int>(std::clamp(steps, 1.0, MAX_POSITIONS));
  }
  handle_->setRange(0, positions_);
  handle_->setSingleStep(1);
  handle_->setPageStep(std::max(1, positions_ / 10));
  set_label_text(setup_.label_text);
  connect(handle_, &QSlider::valueChanged, this, &SettingsSlider::_on_HSlider_value_changed);
  connect(value_box_, &QLineEdit::textEdited, this, &SettingsSlider::on_text_edited);
  connect(value_box_, &QLineEdit::returnPressed, value_box_, [this] { value_box_->clearFocus(); });
  connect(reset_button_, &QPushButton::clicked, this, [this] { _on_ResetButton_pressed(); });
  value_box_->installEventFilter(this);
  handle_->installEventFilter(this);
  take_wheel_only_with_focus(handle_);
  set_value(setup_.default_value);
}

SettingsSlider::~SettingsSlider() = default;

double SettingsSlider::exp_value(double t, double min, double max) {
  if (min > 0) return min * std::pow(max / min, t);
  return std::pow(max - min + 1.0, t) - 1.0 + min;
}

double SettingsSlider::exp_position(double v, double min, double max) {
  v = std::clamp(v, min, max);
  if (min > 0) return std::log(v / min) / std::log(max / min);
  return std::log(v - min + 1.0) / std::log(max - min + 1.0);
}

int SettingsSlider::position_of(double v) const {
  // The top of the range is the handle's end even where the step does not divide the range.
  if (!setup_.exponential && v >= setup_.max_value) return positions_;
  const double t = setup_.exponential
                       ? exp_position(v, setup_.min_value, setup_.max_value) / EXP_HANDLE_STEP
                       : (v - setup_.min_value) / (setup_.step > 0 ? setup_.step
                                                                   : (setup_.max_value - setup_.min_value) /
                                                                         MAX_POSITIONS);
  if (!std::isfinite(t)) return 0;
  return static_cast<int>(std::clamp(std::round(t), 0.0, static_cast<double>(positions_)));
}

double SettingsSlider::value_at(int position) const {
  const double min = setup_.min_value;
  const double max = setup_.max_value;
  if (setup_.exponential) return std::clamp(exp_value(position * EXP_HANDLE_STEP, min, max), min, max);
  if (position >= positions_) return max;
  const double step = setup_.step > 0 ? setup_.step : (max - min) / MAX_POSITIONS;
  return std::clamp(min + position * step, min, max);
}

QString SettingsSlider::format_value(double v) const {
  if (setup_.exponential) return QString::number(v, 'f', 2);
  QString text = QString::number(v, 'f', 10);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  if (text == "-0") text = "0";
  return text;
}

bool SettingsSlider::is_decimal(const QString& text) {
  static const QRegularExpression number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
  return number.match(text).hasMatch();
}

void SettingsSlider::set_value(double v) {
  // NaN would slip through the clamp; it is no value of the range.
  if (std::isnan(v)) return;
  v = std::clamp(v, setup_.min_value, setup_.max_value);
  handle_->setValue(position_of(v));
  // An exponential value stays exact; a linear one is the handle's, rounded to the step.
  value_ = setup_.exponential ? v : value_at(handle_->value());
  Q_EMIT value_changed(value_);
  show_value();
}

void SettingsSlider::_on_HSlider_value_changed(int position) {
  value_ = value_at(position);
  Q_EMIT value_changed(value_);
  show_value();
}

void SettingsSlider::show_value() {
  if (!value_box_->hasFocus()) value_box_->setText(format_value(value_));
}

void SettingsSlider::set_label_text(const QString& text) {
  setup_.label_text = text;
  if (label_) label_->setText(text.isEmpty() ? objectName() : text);
}

void SettingsSlider::on_text_edited(const QString& text) {
  const QString trimmed = text.trimmed();
  if (!is_decimal(trimmed)) return;
  // Read with a point whatever the player's locale; an overflowing exponent reads as an infinity, which
  // the clamp holds at the range's end.
  set_value(trimmed.toDouble());
}

bool SettingsSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched == value_box_ && event->type() == QEvent::FocusOut) {
    value_box_->setText(format_value(value_));
    return false;
  }
  if (watched == handle_ && event->type() == QEvent::KeyPress && handle_->hasFocus()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) return false;
    double by = setup_.exponential ? EXP_ARROW_STEP : setup_.step;
    if (key->modifiers() & Qt::ShiftModifier) by *= SHIFT_FACTOR;
    set_value(value_ + (key->key() == Qt::Key_Left ? -by : by));
    return true;
  }
  return false;
}

}  // namespace app
