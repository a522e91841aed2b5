#pragma once
// Fills the room that a window of another shape leaves around the game's 640x360 picture. It is a
// picture of its own, sized from the window's aspect and drawn over the whole window beneath the
// game: wider windows get a viewport as wide as their aspect asks and the border art covers it;
// windows of the game's shape or taller get a taller viewport with the art centred in it.
//
// One instance lives for the run (instance()); the screens reach it there.

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "app/screens/menus/BorderArt.h"

namespace app {

class Global;

class BorderManager : public QWidget {
  Q_OBJECT

 public:
  static QColor menu_color() { return QColor(0x0a, 0x1d, 0x3a); }
  static QColor dark_color() { return QColor(0x0b, 0x0c, 0x0f); }

  struct Fit {
    QSizeF viewport;  // logical pixels
    QRectF art;       // the border art inside the viewport
  };
  // The viewport and the art's place for a window of that size in pixels.
  static Fit fit(QSizeF window);

  explicit BorderManager(Global& global, QWidget* parent = nullptr);
  ~BorderManager() override;
  // The live instance, or null.
  static BorderManager* instance();

  // Sizes the viewport and places the art for the window; the art under the game's picture, which is
  // centred in the viewport, is left undrawn.
  void fit_to_window(QSizeF window);
  const Fit& current_fit() const { return fit_; }

  void show_menu_art();
  void show_character_art();
  void set_border_color(int id, const QColor& color);
  void set_style_params(int id, const engine::Variant& params) { art_->set_style_params(id, params); }
  void apply_style(int id, const engine::Variant& style) { art_->apply_style(id, style); }
  void set_background(int id, const QImage& background) { art_->set_background(id, background); }
  void set_portrait(int id, const Portrait& portrait) { art_->set_portrait(id, portrait); }
  BorderArt* art() const { return art_; }

 private:
  void apply_visibility();

  Global& global_;
  BorderArt* art_ = nullptr;
  Fit fit_;
};

}  // namespace app
