/*
 * Shows one player's character as a label, a portrait and a name, coloured by the selected style.
 * Two routes write to the portrait's one material: load_character_data() sets the
 * extra_replace_color fields, _on_style_selected() the other colours and the flags. The selected
 * style is also kept for get_style_for_match().
 */
#include "app/ui/menus/CharacterDisplay.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/shell/Global.h"
#include "app/ui/menus/FullArtManager.h"
#include "app/view/QtColor.h"

namespace app {

PortraitView::PortraitView(QWidget* parent) : QWidget(parent) { setObjectName("CharacterPortrait"); }

void PortraitView::set_portrait(const Portrait& portrait) {
  portrait_ = portrait;
  update();
}

void PortraitView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  portrait_.paint(painter, QRectF(rect()), mirrored, material);
}

CharacterDisplay::CharacterDisplay(Global& global, int player_id, QWidget* parent)
    : QWidget(parent), global_(global), player_id_(player_id) {
  setObjectName(player_id == 1 ? "P1Display" : "P2Display");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  player_label_ = new QLabel(player_id == 1 ? "P1" : "P2", this);
  player_label_->setObjectName("PlayerLabel");
  player_label_->setAlignment(Qt::AlignCenter);
  portrait_ = new PortraitView(this);
  portrait_->mirrored = player_id != 1;
  portrait_->setMinimumSize(90, 90);
  character_label_ = new QLabel(this);
  character_label_->setObjectName("CharacterLabel");
  character_label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(player_label_);
  layout->addWidget(portrait_, 1);
  layout->addWidget(character_label_);
}

void CharacterDisplay::init() {
  character_label_->clear();
  set_enabled(true);
  save_style = true;
}

void CharacterDisplay::load_character_data(const CharacterDisplayData& data) {
  portrait_->set_portrait(data.portrait);
  character_label_->setText(QString::fromStdString(data.name));
  // Written on every load, with magenta as the fallback, so the previous character's colour never
  // lingers.
  portrait_->material.extra_replace_color_1 =
      data.use_extra_color_1 ? data.extra_color_1 : QColor(Qt::magenta);
  portrait_->material.extra_replace_color_2 =
      data.use_extra_color_2 ? data.extra_color_2 : QColor(Qt::magenta);
  character_limb_data_ = data.limb_data;
}

void CharacterDisplay::set_enabled(bool on) {
  // Toggles the direct children and not the widget itself, which therefore keeps its place in a
  // surrounding layout.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setVisible(on);
  save_style = on;
}

void CharacterDisplay::load_last_style() {
  QPointer<CharacterDisplay> self(this);
  // Runs from the event loop after the caller has returned, so style_entries may still be set
  // after this call.
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->style_entries) return;
    const engine::Variant last = self->global_.get_player_data().get("last_style");
    if (!last.is_string() || last.as_string().empty()) return;
    for (const engine::Variant& entry : self->style_entries()) {
      if (!entry.is_dictionary()) continue;
      // Entries are matched by path and the first match wins; with no match the current style
      // stays.
      if (entry.as_dictionary().get("path") == last) {
        self->_on_style_selected(entry.as_dictionary().get("style"));
        return;
      }
    }
  });
}

engine::Variant CharacterDisplay::get_style_for_match(std::int64_t /*seed_value*/) const {
  // Style lists (a random pick per match) come with the style menus; until then the chosen style.
  return selected_style_;
}

void CharacterDisplay::_on_style_selected(const engine::Variant& style) {
  // The signal goes out before the style is stored: a directly connected slot that calls
  // get_style_for_match() still gets the previous one.
  Q_EMIT style_selected(style);
  selected_style_ = style;
  PortraitMaterial& m = portrait_->material;
  // Reset first, so that nothing the new style leaves out carries over from the last one; a style
  // that is not a dictionary ends here, white and without outline.
  m.color = Qt::white;
  m.use_outline = false;
  m.use_extra_color_1 = false;
  m.use_extra_color_2 = false;
  if (style.is_dictionary()) {
    const engine::Dictionary& d = style.as_dictionary();
    const auto color = [&](const char* key, QColor& out, bool* use) {
      const engine::Variant v = d.get(key);
      // An entry that is not a colour leaves both the colour and its use flag untouched.
      if (!v.is_color()) return;
      out = to_qcolor(v.as_color());
      if (use) *use = true;
    };
    color("character_color", m.color, nullptr);
    color("extra_color_1", m.extra_color_1, &m.use_extra_color_1);
    color("extra_color_2", m.extra_color_2, &m.use_extra_color_2);
    color("outline_color", m.outline_color, nullptr);
    // An outline colour alone does not turn the outline on; this entry decides.
    m.use_outline = d.get("use_outline").truthy();
  }
  portrait_->update();
}

}  // namespace app
