/*
 * Keeps the colours and images of the two sides and paints them. Character parameters become
 * default extra colours, the style is laid over those to fill the side's material, and painting
 * only reads the result. Each setter ends in art_changed(), directly or through apply_style, so a
 * subclass can react to changes in one place.
 */
#include "app/screens/menus/FullArtManager.h"

#include <QPainter>

#include "app/view/QtColor.h"
#include "sim/fighter/FighterConstants.h"

namespace app {

namespace {

// A colour entry of a dictionary; `fallback` when it is absent, nil or not a colour.
QColor color_of(const engine::Dictionary& d, const char* key, const QColor& fallback) {
  const engine::Variant* v = d.find(key);
  return v && v->is_color() ? to_qcolor(v->as_color()) : fallback;
}

// Only a real bool that is true counts; a number such as 1 reads as false.
bool flag_of(const engine::Dictionary& d, const char* key) {
  const engine::Variant* v = d.find(key);
  return v && v->is_bool() && v->as_bool();
}

}  // namespace

QColor FullArtManager::p1_color() { return to_qcolor(sim::FighterConstants::P1_COLOR); }
QColor FullArtManager::p2_color() { return to_qcolor(sim::FighterConstants::P2_COLOR); }

FullArtManager::FullArtManager(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Gives both materials their side colours before the first paint. Inside this constructor the
  // virtual art_changed() runs the version of this class, never a subclass override.
  apply_style(1, engine::Variant());
  apply_style(2, engine::Variant());
}

void FullArtManager::set_style_params(int id, const engine::Variant& params) {
  if (!valid_side(id)) return;
  const engine::Dictionary p = params.is_dictionary() ? params.as_dictionary() : engine::Dictionary();
  Side& s = side(id);
  const bool custom_default = flag_of(p, "use_custom_default_extra");
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k + 1);
    const bool use = flag_of(p, ("use_extra_color_" + n).c_str());
    // The replacement colour falls back from extra_replace_color_N to extra_color_N, then to
    // magenta.
    const QColor replace = color_of(p, ("extra_replace_color_" + n).c_str(),
                                    color_of(p, ("extra_color_" + n).c_str(), QColor(Qt::magenta)));
    (k == 0 ? s.material.use_extra_color_1 : s.material.use_extra_color_2) = use;
    (k == 0 ? s.material.extra_replace_color_1 : s.material.extra_replace_color_2) = replace;
    // With use_extra_color_1 true, a red replacement and no custom default, default_extra[0]
    // becomes red; with the flag false it is white whatever the colours say.
    if (!use)
      s.default_extra[k] = Qt::white;
    else
      s.default_extra[k] =
          custom_default ? color_of(p, ("custom_default_extra_" + n).c_str(), QColor(Qt::white)) : replace;
  }
  // Must come after the loop, since apply_style reads default_extra for the extras the style
  // leaves out.
  apply_style(id, s.applied_style);
}

// A key missing from the style goes back to its default instead of keeping the previous style's
// value, so a nil style clears the outline and restores the side colour.
void FullArtManager::apply_style(int id, const engine::Variant& style) {
  if (!valid_side(id)) return;
  Side& s = side(id);
  s.applied_style = style;
  const engine::Dictionary d = style.is_dictionary() ? style.as_dictionary() : engine::Dictionary();
  s.material.color = color_of(d, "character_color", id == 1 ? p1_color() : p2_color());
  s.material.extra_color_1 = color_of(d, "extra_color_1", s.default_extra[0]);
  s.material.extra_color_2 = color_of(d, "extra_color_2", s.default_extra[1]);
  s.material.outline_color = color_of(d, "outline_color", QColor(Qt::black));
  s.material.use_outline = flag_of(d, "use_outline");
  art_changed();
}

void FullArtManager::set_background(int id, const QImage& background) {
  if (!valid_side(id)) return;
  side(id).background = background;
  art_changed();
}

void FullArtManager::set_portrait(int id, const Portrait& portrait) {
  if (!valid_side(id)) return;
  side(id).portrait = portrait;
  art_changed();
}

const QImage& FullArtManager::shown_background(int id) const {
  const Side& s = side(id);
  return s.background.isNull() ? default_background : s.background;
}

QColor FullArtManager::default_extra(int id, int which) const {
  return side(id).default_extra[which == 2 ? 1 : 0];
}

QRectF FullArtManager::side_rect(int id) const {
  // Halved as a double so that odd widths leave no gap: 641 gives two halves of 320.5.
  const double half = width() / 2.0;
  return id == 1 ? QRectF(0, 0, half, height()) : QRectF(half, 0, half, height());
}

void FullArtManager::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_art(painter);
}

void FullArtManager::paint_art(QPainter& painter) const {
  for (int id = 1; id <= 2; ++id) {
    const QRectF rect = side_rect(id);
    const QImage& bg = shown_background(id);
    if (!bg.isNull()) painter.drawImage(rect, bg);
    if (!portraits_shown()) continue;
    painter.setOpacity(portrait_opacity(id));
    side(id).portrait.paint_whole(painter, rect, id != 1, side(id).material);
    // Back to full opacity, or side 2's background would be drawn with side 1's portrait opacity.
    painter.setOpacity(1.0);
  }
}

}  // namespace app
