#pragma once
// The game's own window as a player has it: the scaled SceneView with the touch layer started on its
// canvas and the main window (menus and main scene) on the canvas, at a window size given by the test
// parameter (1280x720, where the canvas is drawn at twice its size, and 640x360, where it is not).
// The pointer is a real one: events go to the view's native window at the spot on screen where a
// control is drawn, so the graphics view, its proxy and every layer that watches the native window
// take part as they do in the game. Positions are given in a control's own (logical) pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGraphicsView>
#include <QPointF>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/UIManager.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "sim/match/Game.h"

namespace app::test {

// The window sizes every scaled-window test runs at.
inline const QSize WINDOW_SIZES[] = {QSize(1280, 720), QSize(640, 360)};

inline std::string window_size_name(const ::testing::TestParamInfo<QSize>& info) {
  return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

// The mouse on the scaled view's native window, with its own button state and an ever-increasing
// clock so that no double click is made of two separate clicks.
class ViewMouse {
 public:
  explicit ViewMouse(QGraphicsView& view) : view_(view) {}

  // Where a control's local point is drawn on screen.
  static QPointF on_screen(const QWidget* widget, QPointF local) { return widget->mapToGlobal(local); }

  void move_to(QPointF global) { send(global, Qt::NoButton, QEvent::MouseMove); }
  void move_to(const QWidget* widget, QPointF local) { move_to(on_screen(widget, local)); }
  // From where the pointer is to the point, in equal steps (each on a whole pixel), with `each` after
  // every step (a frame).
  void move_along(QPointF global, int steps, const std::function<void()>& each = {}) {
    const QPointF from = position_;
    for (int i = 1; i <= steps; ++i) {
      move_to(from + (global - from) * (static_cast<double>(i) / steps));
      if (each) each();
    }
  }
  void press(Qt::MouseButton button = Qt::LeftButton) {
    buttons_ |= button;
    send(position_, button, QEvent::MouseButtonPress);
  }
  void release(Qt::MouseButton button = Qt::LeftButton) {
    buttons_ &= ~button;
    send(position_, button, QEvent::MouseButtonRelease);
    timestamp_ += 1000;
  }
  void click(Qt::MouseButton button = Qt::LeftButton) {
    press(button);
    release(button);
  }
  void click_at(const QWidget* widget, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
    move_to(widget, local);
    click(button);
  }
  // Wheel notches (positive: away from the player) at the pointer, delivered to the view's viewport
  // as the platform delivers them.
  void wheel(int notches) {
    QWidget* viewport = view_.viewport();
    const QPointF local = viewport->mapFromGlobal(position_);
    QWheelEvent event(local, position_, QPoint(), QPoint(0, 120 * notches), buttons_, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    QCoreApplication::processEvents();
  }
  QPointF position() const { return position_; }

 private:
  void send(QPointF to, Qt::MouseButton button, QEvent::Type type) {
    QWindow* window = view_.windowHandle();
    ASSERT_NE(window, nullptr);
    // Whole screen pixels, as a mouse gives them.
    const QPoint global = to.toPoint();
    position_ = QPointF(global);
    timestamp_ += 20;
    qt_handleMouseEvent(window, window->mapFromGlobal(position_), position_, buttons_, button, type,
                        Qt::NoModifier, timestamp_);
    // The cursor follows, as on a real display, for the controls that read it each frame. Its own
    // move event comes after, at the same point, so it changes nothing.
    if (QCursor::pos() != global) QCursor::setPos(global);
    QCoreApplication::processEvents();
  }

  QGraphicsView& view_;
  QPointF position_;
  Qt::MouseButtons buttons_;
  static inline int timestamp_ = 500000;
};

class ScaledWindowFixture : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_NO_FATAL_FAILURE(start_game());
  }

  void TearDown() override { stop_game(); }

  // The services and the main window over the data folder in dir_, at the run's size; a test that
  // restarts the game calls stop_game() and then this again.
  void start_game() {
    const std::filesystem::path root(dir_.path().toStdString());
    global_ = std::make_unique<Global>(root / "data");
    global_->start();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    view_ = std::make_unique<SceneView>(*global_);
    view_->resize(GetParam());
    ui_ = std::make_unique<UIManager>(*global_);
    ui_->start(view_->canvas());
    ASSERT_NO_FATAL_FAILURE(before_main_window());
    main_ = new MainWindow(*global_, hotkeys_.get(), ui_.get());
    view_->change_scene(main_);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    ASSERT_EQ(view_->size(), GetParam());
    ASSERT_DOUBLE_EQ(view_->canvas_scale(), GetParam().width() / double(Global::RESOLUTION_WIDTH));
    mouse_ = std::make_unique<ViewMouse>(*view_);
  }

  void stop_game() {
    mouse_.reset();
    if (ui_) ui_->stop();
    view_.reset();
    ui_.reset();
    hotkeys_.reset();
    global_.reset();
  }

  // Runs once the services are up, before the main window is made.
  virtual void before_main_window() {}

  MainScene* scene() const { return main_->scene(); }

  // A hot-seat match of the two fighters (registered names or scene paths), opened to its first turn
  // with both action panels up.
  void open_match(const std::string& p1, const std::string& p2, const std::string& more = "") {
    const std::filesystem::path file = std::filesystem::path(dir_.path().toStdString()) / "match.json";
    std::ofstream(file) << R"({"selected_characters": {"1": {"name": ")" << p1 << R"("}, "2": {"name": ")" << p2
                        << R"("}}, "seed": 5, "stage_width": 1100, "game_length": 600)" << more << "}";
    ASSERT_TRUE(scene()->open_match_file(file));
    ASSERT_TRUE(run_until([&] { return panel(1)->active() && panel(2)->active() && panel(1)->isVisible(); }));
    frames(2);
  }
  ActionPanel* panel(int side) const { return scene()->action_panel(side); }

  // A click through the window at the middle of a shown widget.
  void click(const QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    mouse_->click_at(w, QPointF(w->width() / 2.0, w->height() / 2.0));
  }

  // Frames as the window's clock runs them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene()->process_frame(1.0 / 60.0);
      QCoreApplication::processEvents();
    }
  }
  bool run_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      scene()->physics_frame();
      scene()->render_frame(1.0 / 60.0);
    }
    return done();
  }
  // For a look at the screen: STILLFRAME_SCREENSHOTS=DIR keeps the window's picture there.
  void screenshot(const char* name) {
    const char* folder = std::getenv("STILLFRAME_SCREENSHOTS");
    if (!folder) return;
    QCoreApplication::processEvents();
    view_->grab().save(
        QString("%1/%2-%3x%4.png").arg(folder, name).arg(GetParam().width()).arg(GetParam().height()));
  }
  // Real time for the timers that run out (debounces), with frames going on.
  void wait_frames_ms(int ms) {
    for (int waited = 0; waited < ms; waited += 16) {
      QTest::qWait(16);
      frames(1);
    }
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<SceneView> view_;
  std::unique_ptr<UIManager> ui_;
  MainWindow* main_ = nullptr;  // the view's scene owns it
  std::unique_ptr<ViewMouse> mouse_;
};

}  // namespace app::test
