#include "app/core/DebugLabel.h"

#include "app/core/DebugRegistry.h"

namespace app {

DebugLabel::DebugLabel(QWidget* parent, DebugRegistry* registry)
    : QLabel(parent), registry_(registry), fixed_registry_(registry != nullptr) {
  setObjectName(QStringLiteral("DebugLabel"));
  frame_timer_.setInterval(FRAME_INTERVAL_MS);
  connect(&frame_timer_, &QTimer::timeout, this, &DebugLabel::refresh);
  frame_timer_.start();
}

DebugRegistry* DebugLabel::registry() const {
  // A registry given at construction that has since gone shows nothing rather than another one.
  if (fixed_registry_) return registry_.data();
  return &DebugRegistry::instance();
}

QString DebugLabel::text_for(const DebugRegistry& registry) {
  QString out;
  for (const std::string& line : registry.lines()) {
    out += QString::fromStdString(line);
    out += QLatin1Char('\n');
  }
  return out;
}

void DebugLabel::refresh() {
  const DebugRegistry* source = registry();
  if (!source || !source->enabled) return;
  const QString next = text_for(*source);
  // Setting the same text again would still relayout the label every frame.
  if (next != text()) setText(next);
}

}  // namespace app
