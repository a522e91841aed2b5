#pragma once
// A text label that shows the debug registry: every frame, while the registry's `enabled` is on, its
// text becomes the registry's lines, each followed by a line feed. While it is off the text is left
// as the scene set it.

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace app {

class DebugRegistry;

class DebugLabel : public QLabel {
  Q_OBJECT

 public:
  static constexpr int FRAME_INTERVAL_MS = 16;

  // A null registry means the current one at each frame.
  explicit DebugLabel(QWidget* parent = nullptr, DebugRegistry* registry = nullptr);

  // One frame's update; the label's own timer calls it.
  void refresh();
  // The text the registry's lines make.
  static QString text_for(const DebugRegistry& registry);

 private:
  DebugRegistry* registry() const;

  QPointer<DebugRegistry> registry_;
  bool fixed_registry_ = false;
  QTimer frame_timer_;
};

}  // namespace app
