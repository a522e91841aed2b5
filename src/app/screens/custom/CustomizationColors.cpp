// The customization screen's preview and colours: the character the look is shown on, the colour
// pickers and preset pairs, the outline switch, which colour tab a style opens on, and the sections.

#include "app/screens/custom/CustomizationScreen.h"

#include <array>
#include <functional>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/screens/custom/HexColors.h"
#include "app/screens/custom/aura/AuraPreview.h"
#include "app/screens/custom/aura/AuraSlots.h"
#include "app/widgets/CollapsibleSection.h"
#include "sim/style/StyleRecord.h"

namespace app {

using namespace hex_colors;

namespace {

// Position of the first matching preset, 0 to 11. An unset colour and one outside the table both
// give -1, so callers that must tell them apart test the optional first.
int preset_index(const std::optional<engine::Color>& c, const std::array<std::string_view, 12>& table) {
  if (!c) return -1;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (same_color(*c, table[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---- Preview and colours ----

PortraitMaterial CustomizationScreen::material() const { return static_sprite_->material; }

// Both sprites get the new portrait before push_material repaints them, and the auras are rebuilt
// for the new figure. The entries of character_names_ are the registry's paths, in the same order
// as the buttons.
void CustomizationScreen::_on_character_button_pressed(int index) {
  if (index < 0 || index >= character_count()) return;
  show_character_pressed(index);
  const Portrait portrait(poses_.for_scene(character_names_[static_cast<std::size_t>(index)]));
  static_sprite_->portrait = portrait;
  moving_sprite_->portrait = portrait;
  push_material();
  aura_preview_->create_all_auras(aura_slots_->aura_slots());
}

// Keeps exactly one button down by hand. Signals are blocked so that setting the checks sets off
// no handlers.
void CustomizationScreen::show_character_pressed(int index) {
  for (int i = 0; i < character_count(); ++i) {
    const QSignalBlocker block(character_buttons_[static_cast<std::size_t>(i)]);
    character_buttons_[static_cast<std::size_t>(i)]->setChecked(i == index);
  }
}

// The one place where the colour fields reach the sprites. Unset colours become white, and whether
// there is an outline is read from the checkbox itself, so that must be set before this is called.
void CustomizationScreen::push_material() {
  PortraitMaterial m;
  m.color = character_color.value_or(Qt::white);
  m.extra_color_1 = extra_color_1.value_or(Qt::white);
  m.extra_color_2 = extra_color_2.value_or(Qt::white);
  m.outline_color = outline_color;
  m.use_outline = show_outline_->isChecked();
  static_sprite_->material = m;
  moving_sprite_->material = m;
  static_sprite_->update();
  moving_sprite_->update();
}

void CustomizationScreen::_on_character_color_changed(const QColor& color) {
  // Compared before the assignment, or no change would ever be seen. An unset colour differs from
  // any picked one, so choosing white on a fresh style also counts as an edit.
  if (character_color != color && !loading_) mark_style_modified();
  character_color = color;
  push_material();
}

void CustomizationScreen::_on_extra_color_1_changed(const QColor& color) {
  if (extra_color_1 != color && !loading_) mark_style_modified();
  extra_color_1 = color;
  push_material();
}

void CustomizationScreen::_on_extra_color_2_changed(const QColor& color) {
  if (extra_color_2 != color && !loading_) mark_style_modified();
  extra_color_2 = color;
  push_material();
}

void CustomizationScreen::_on_outline_color_changed(const QColor& color) {
  {
    // Picking an outline colour switches the outline on. The blocked signal keeps
    // _on_show_outline_toggled from running with the old colour still in place.
    const QSignalBlocker block(show_outline_);
    show_outline_->setChecked(true);
  }
  if (outline_color != color && !loading_) mark_style_modified();
  outline_color = color;
  push_material();
}

void CustomizationScreen::_on_show_outline_toggled(bool on) {
  if (!loading_) mark_style_modified();
  {
    const QSignalBlocker block(show_outline_);
    // Does nothing when the checkbox itself sent the change; it matters for direct calls such as
    // the one from _on_reset_color_pressed.
    show_outline_->setChecked(on);
  }
  push_material();
}

void CustomizationScreen::_on_simple_color_pressed(int index) {
  if (index < 0 || index >= static_cast<int>(sim::SIMPLE_COLORS.size())) return;
  // One index picks the pair from both tables. Going through the two handlers also marks the edit
  // and turns the outline on; the extra colours stay as they are.
  _on_character_color_changed(hex_color(sim::SIMPLE_COLORS[static_cast<std::size_t>(index)]));
  _on_outline_color_changed(hex_color(sim::SIMPLE_OUTLINES[static_cast<std::size_t>(index)]));
}

void CustomizationScreen::_on_reset_color_pressed() {
  character_color.reset();
  extra_color_1.reset();
  extra_color_2.reset();
  // Comes last because it pushes the material, which must see the cleared colours. It also marks
  // the style modified unless one is loading. The outline colour itself is kept, only switched
  // off.
  _on_show_outline_toggled(false);
}

// True when the simple tab could not show the style. A body colour of preset 3 with outline preset
// 3 is simple; with outline preset 5 the indexes differ and it is advanced. With the outline off,
// its stored colour does not count.
bool CustomizationScreen::_style_uses_advanced_colors(const sim::StyleRecord& style) {
  if (style.extra_color_1 || style.extra_color_2) return true;
  if (style.character_color && preset_index(style.character_color, sim::SIMPLE_COLORS) < 0) return true;
  if (!style.use_outline) return false;
  if (style.outline_color && preset_index(style.outline_color, sim::SIMPLE_OUTLINES) < 0) return true;
  return style.character_color && style.outline_color &&
         preset_index(style.character_color, sim::SIMPLE_COLORS) !=
             preset_index(style.outline_color, sim::SIMPLE_OUTLINES);
}

std::vector<CollapsibleSection*> CustomizationScreen::_all_collapsible_sections() const {
  std::vector<CollapsibleSection*> out;
  // Walks the whole widget tree depth first, so a section comes before the sections nested in it.
  // It is a std::function because the lambda has to call itself.
  const std::function<void(const QObject*)> walk = [&](const QObject* node) {
    for (QObject* child : node->children()) {
      if (auto* s = qobject_cast<CollapsibleSection*>(child)) out.push_back(s);
      walk(child);
    }
  };
  walk(this);
  return out;
}

void CustomizationScreen::_set_all_sections_expanded(bool on) {
  for (CollapsibleSection* s : _all_collapsible_sections()) s->set_expanded(on);
}

void CustomizationScreen::_on_flat_view_toggled(bool on) {
  for (CollapsibleSection* s : _all_collapsible_sections()) s->set_flat_mode(on);
}

}  // namespace app
