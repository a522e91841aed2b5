/*
 * fit() turns a window size into a viewport and the art's place in it; fit_to_window() applies
 * both to this widget and its BorderArt child and tells the child which part the game's picture
 * covers. Colours and the choice of panels or portraits are passed on to the child. The
 * constructor registers the object for instance(), so the latest one built is the one returned.
 */
#include "app/screens/menus/BorderManager.h"

#include <cmath>

#include "app/core/Global.h"

namespace app {

namespace {
QPointer<BorderManager>& current() {
  static QPointer<BorderManager> manager;
  return manager;
}
}  // namespace

BorderManager::Fit BorderManager::fit(QSizeF window) {
  constexpr double W = Global::RESOLUTION_WIDTH;
  constexpr double H = Global::RESOLUTION_HEIGHT;
  Fit f;
  if (window.width() <= 0.0 || window.height() <= 0.0) {
    f.viewport = QSizeF(W, H);
    f.art = QRectF(0, 0, W, H);
    return f;
  }
  const double aspect = window.width() / window.height();
  // A 1280x480 window has aspect 2.67, above 1.78, and gets a 960x360 viewport that the art fills.
  // 1024x768 gets 640x480, with the art 60 down.
  if (aspect > W / H) {
    f.viewport = QSizeF(H * aspect, H);
    f.art = QRectF(QPointF(0, 0), f.viewport);
  } else {
    f.viewport = QSizeF(W, W / aspect);
    f.art = QRectF(0, (f.viewport.height() - H) / 2.0, W, H);
  }
  return f;
}

BorderManager::BorderManager(Global& global, QWidget* parent) : QWidget(parent), global_(global) {
  setObjectName("BorderManager");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  art_ = new BorderArt(this);
  fit_to_window(QSizeF(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT));
  connect(&global_, &Global::option_changed, this, [this](const QString& name) {
    if (name == "show_border_art") apply_visibility();
  });
  apply_visibility();
  current() = this;
}

BorderManager::~BorderManager() {
  // An older object destroyed after a newer one was built must not unregister the newer one.
  if (current() == this) current() = nullptr;
}

BorderManager* BorderManager::instance() { return current().data(); }

void BorderManager::fit_to_window(QSizeF window) {
  fit_ = fit(window);
  resize(static_cast<int>(std::ceil(fit_.viewport.width())),
         static_cast<int>(std::ceil(fit_.viewport.height())));
  art_->setGeometry(fit_.art.toAlignedRect());
  // The game's picture sits in the middle of the viewport, over the art.
  const QRectF canvas(QPointF((fit_.viewport.width() - Global::RESOLUTION_WIDTH) / 2.0,
                              (fit_.viewport.height() - Global::RESOLUTION_HEIGHT) / 2.0),
                      QSizeF(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT));
  // The art wants its own coordinates, hence the shift; in a 960x360 viewport the covered part
  // starts at x 160.
  art_->set_covered(canvas.translated(-fit_.art.topLeft()));
}

void BorderManager::show_menu_art() {
  art_->show_panels(true);
  set_border_color(1, menu_color());
  set_border_color(2, menu_color());
}

void BorderManager::show_character_art() { art_->show_panels(false); }

void BorderManager::set_border_color(int id, const QColor& color) { art_->set_panel_color(id, color); }

void BorderManager::apply_visibility() { art_->setVisible(global_.show_border_art); }

}  // namespace app
