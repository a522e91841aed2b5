#pragma once
// The game's window. Everything is laid out on one canvas of the logical resolution (640x360), which
// the window scales to fit, keeping its shape, with black bars where the window's shape differs. One
// scene (the start-up screen, then the main scene) fills the canvas at a time. The window also follows
// the display options of Global and gives the frame clock that scenes step with.

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>

class QGraphicsProxyWidget;
class QGraphicsScene;

namespace app {

class Global;

class SceneView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit SceneView(Global& global, QWidget* parent = nullptr);
  ~SceneView() override;

  // The logical canvas; the touch layer and floating windows work in its coordinates.
  QWidget* canvas() const { return canvas_; }
  // Puts the scene on the canvas, filling it, and deletes the previous one once control returns to the
  // event loop (it may be the caller).
  void change_scene(QWidget* scene);
  QWidget* current_scene() const { return scene_; }

  // Full screen, frame cap and vertical sync as the options stand now.
  void apply_window_options();
  // Milliseconds between frames: the frame cap; without one, the display's refresh under vertical
  // sync, else as fast as the event loop allows.
  int frame_interval_ms() const;
  // Scale from logical to window pixels.
  double canvas_scale() const;
  // Where the window opens on a screen with this available area: twice the canvas where that fits,
  // else the largest size of the canvas's shape that does, centred.
  static QRect opening_geometry(const QRect& available);

 Q_SIGNALS:
  // Once per frame, with the real seconds since the previous one.
  void frame(double delta_seconds);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fit_canvas();
  void restart_frame_clock();
  void on_frame_timer();
  void set_fullscreen(bool on);

  Global& global_;
  QGraphicsScene* graphics_ = nullptr;
  QWidget* canvas_ = nullptr;
  QGraphicsProxyWidget* proxy_ = nullptr;
  QPointer<QWidget> scene_;
  // The window's place before it went full screen, to go back to.
  QRect normal_geometry_;
  QTimer frame_timer_;
  QElapsedTimer frame_clock_;
};

}  // namespace app
