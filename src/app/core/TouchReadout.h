#pragma once
// The touch readout: one outlined label that shows a value just above the finger while a slider or an
// aiming widget is dragged, for SHOW_MS after the last update. It lives on the game screen above every
// other control and never takes the mouse. The touch layer (UIManager) creates it on first use and
// hides it when the screen changes size or the readout options change.

#include <cstdint>
#include <functional>

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;

namespace app {

class Global;

class TouchReadout : public QWidget {
  Q_OBJECT

 public:
  static constexpr double FONT_SIZE = 14.0;
  static constexpr double OUTLINE_SIZE = 1.5;
  static constexpr double MIN_SCALE = 0.5;
  static constexpr double MAX_SCALE = 2.0;
  // The label's bottom edge stands this far above the anchor.
  static constexpr int ANCHOR_GAP = 46;
  // The label keeps at least this far inside the screen.
  static constexpr int EDGE_MARGIN = 4;
  static constexpr std::int64_t SHOW_MS = 1200;
  static constexpr int FRAME_MS = 16;

  // Milliseconds since start-up; tests replace it.
  using Clock = std::function<std::int64_t()>;

  // `global` must outlive the readout; the screen owns it.
  TouchReadout(Global& global, QWidget* screen);
  ~TouchReadout() override;

  // Shows the text centred above the anchor (screen coordinates) on behalf of owner, sized from the
  // readout size option, until SHOW_MS from now. Only hides when the readout option is off.
  void show_readout(QObject* owner, const QString& text, QPointF anchor_pos);
  // Hides and forgets the owner.
  void hide_readout();
  // The per-frame check: hides once the time is up or the option went off.
  void process_frame();

  bool is_shown() const { return !isHidden(); }
  QObject* owner() const { return _readout_owner; }
  const QString& text() const { return text_; }
  std::int64_t readout_until() const { return _readout_until; }
  int font_pixel_size() const { return font_px_; }
  int outline_width() const { return outline_px_; }

  // Pixel sizes for a readout size option (clamped to MIN_SCALE..MAX_SCALE first).
  static int font_size_for(double readout_size);
  static int outline_for(double readout_size);

  void set_clock(Clock clock);
  std::int64_t now() const { return clock_(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply_size_option();

  Global& global_;
  Clock clock_;
  QTimer* frame_timer_ = nullptr;
  QPointer<QObject> _readout_owner;
  std::int64_t _readout_until = 0;
  QString text_;
  int font_px_ = 14;
  int outline_px_ = 2;
};

}  // namespace app
