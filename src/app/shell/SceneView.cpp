#include "app/shell/SceneView.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include "app/core/Global.h"
#include "app/kit/ScaledToolTips.h"

namespace app {

namespace {
constexpr int FALLBACK_REFRESH_HZ = 60;
}

SceneView::SceneView(Global& global, QWidget* parent) : QGraphicsView(parent), global_(global) {
  setObjectName("root");
  setWindowTitle("Stillframe");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignCenter);
  setBackgroundBrush(Qt::black);
  // The background brush fills every pixel a paint exposes: the viewport's own fill under it, a
  // pass over the whole window each playback frame, would never show.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  setMinimumSize(Global::RESOLUTION_WIDTH / 2, Global::RESOLUTION_HEIGHT / 2);
  if (const QScreen* display = QGuiApplication::primaryScreen())
    setGeometry(opening_geometry(display->availableGeometry()));
  else
    resize(Global::RESOLUTION_WIDTH * 2, Global::RESOLUTION_HEIGHT * 2);

  graphics_ = new QGraphicsScene(this);
  graphics_->setSceneRect(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setScene(graphics_);

  canvas_ = new QWidget;
  canvas_->setObjectName("Canvas");
  canvas_->setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  canvas_->setAttribute(Qt::WA_StyledBackground);
  proxy_ = graphics_->addWidget(canvas_);
  proxy_->setPos(0, 0);
  // The controls' tool tips at the canvas's scale, not at its pixel size.
  qApp->installEventFilter(new ScaledToolTips(canvas_, [this] { return canvas_scale(); }, this));

  connect(&global_, &Global::fullscreen_changed, this, &SceneView::set_fullscreen);
  connect(&global_, &Global::frame_cap_changed, this, [this](int) { restart_frame_clock(); });
  connect(&global_, &Global::vsync_changed, this, [this](bool) { restart_frame_clock(); });
  connect(&frame_timer_, &QTimer::timeout, this, &SceneView::on_frame_timer);
  frame_timer_.setTimerType(Qt::PreciseTimer);
  restart_frame_clock();
}

SceneView::~SceneView() {
  // The scene belongs to the canvas, which the proxy owns; stop frames before they go.
  frame_timer_.stop();
}

void SceneView::change_scene(QWidget* scene) {
  if (scene == scene_) return;
  if (scene_) {
    scene_->hide();
    scene_->deleteLater();
  }
  scene_ = scene;
  if (!scene) return;
  scene->setParent(canvas_);
  scene->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  scene->show();
  scene->setFocus();
}

void SceneView::apply_window_options() {
  set_fullscreen(global_.fullscreen);
  restart_frame_clock();
}

int SceneView::frame_interval_ms() const {
  if (global_.target_fps > 0) return std::max(1, static_cast<int>(std::lround(1000.0 / global_.target_fps)));
  if (global_.vsync) {
    const QScreen* display = screen();
    const double hz = display && display->refreshRate() > 1.0 ? display->refreshRate() : FALLBACK_REFRESH_HZ;
    return std::max(1, static_cast<int>(std::lround(1000.0 / hz)));
  }
  return 0;
}

double SceneView::canvas_scale() const { return transform().m11(); }

QRect SceneView::opening_geometry(const QRect& available) {
  const double scale = std::min({2.0, static_cast<double>(available.width()) / Global::RESOLUTION_WIDTH,
                                 static_cast<double>(available.height()) / Global::RESOLUTION_HEIGHT});
  const int width = static_cast<int>(Global::RESOLUTION_WIDTH * scale);
  const int height = static_cast<int>(Global::RESOLUTION_HEIGHT * scale);
  const QSize size(std::max(Global::RESOLUTION_WIDTH / 2, width),
                   std::max(Global::RESOLUTION_HEIGHT / 2, height));
  return QRect(available.x() + (available.width() - size.width()) / 2,
               available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void SceneView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fit_canvas();
}

void SceneView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  fit_canvas();
}

void SceneView::fit_canvas() {
  // fitInView keeps a margin of a few pixels; the canvas should meet the window's edges exactly.
  const double scale = std::min(static_cast<double>(viewport()->width()) / Global::RESOLUTION_WIDTH,
                                static_cast<double>(viewport()->height()) / Global::RESOLUTION_HEIGHT);
  if (!(scale > 0.0)) return;
  setTransform(QTransform::fromScale(scale, scale));
  centerOn(graphics_->sceneRect().center());
}

void SceneView::restart_frame_clock() {
  frame_timer_.start(frame_interval_ms());
  frame_clock_.restart();
}

void SceneView::on_frame_timer() {
  const double delta = static_cast<double>(frame_clock_.nsecsElapsed()) / 1.0e9;
  frame_clock_.restart();
  Q_EMIT frame(delta);
}

void SceneView::set_fullscreen(bool on) {
  // Before the first show only the state is kept; show() then takes it. A window system without a
  // window manager ignores the state, so the window also takes the screen's whole area itself.
  const bool was = windowState() & Qt::WindowFullScreen;
  if (on) {
    if (!was) normal_geometry_ = geometry();
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (const QScreen* display = screen()) setGeometry(display->geometry());
  } else {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (was && normal_geometry_.isValid()) setGeometry(normal_geometry_);
  }
}

}  // namespace app
