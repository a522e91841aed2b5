// The customization screen's style record: what the editors make of it, its save (asking before it
// replaces another style) and its load, and its credits: who made the style and who changed it.

#include "app/screens/custom/CustomizationScreen.h"

#include <ctime>
#include <system_error>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/Window.h"
#include "app/screens/custom/HexColors.h"
#include "app/screens/custom/aura/AuraPreview.h"
#include "app/screens/custom/aura/AuraSlots.h"
#include "app/screens/custom/spark/HitsparkEditor.h"
#include "app/view/QtColor.h"
#include "app/widgets/VarnColorPicker.h"
#include "sim/style/StyleFiles.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"

namespace app {

using namespace hex_colors;

namespace fs = std::filesystem;

namespace {

// Alpha is written as 1.0 whatever the QColor holds, so the screen's colours reach the record
// opaque.
engine::Color to_engine(const QColor& c) { return engine::Color{c.redF(), c.greenF(), c.blueF(), 1.0}; }

std::optional<engine::Color> to_engine(const std::optional<QColor>& c) {
  if (!c) return std::nullopt;
  return to_engine(*c);
}

}  // namespace

// ---- The record ----

std::string CustomizationScreen::save_name() const {
  // The text is trimmed first, so a field of blanks counts as empty and gets the untitled name
  // with the clock's seconds appended.
  const std::string typed = style_name_->text().trimmed().toStdString();
  if (typed.empty()) return std::string(sim::UNTITLED_STYLE_NAME) + std::to_string(std::time(nullptr));
  return sim::style_file_stem(typed);
}

sim::StyleRecord CustomizationScreen::get_style_data() const {
  // Starting from the loaded record carries along the fields that no line below sets; a fresh
  // record here would drop them on the next save.
  sim::StyleRecord record = loaded_extras;
  record.style_name = save_name();
  record.character_color = to_engine(character_color);
  record.extra_color_1 = to_engine(extra_color_1);
  record.extra_color_2 = to_engine(extra_color_2);
  record.use_outline = show_outline_->isChecked();
  // An unticked outline is stored without a colour, even though outline_color still holds one.
  record.outline_color =
      record.use_outline ? std::optional<engine::Color>(to_engine(outline_color)) : std::nullopt;
  record.hitspark = hitspark_->selected_hitspark.empty() ? "bash" : hitspark_->selected_hitspark;
  record.custom_hitspark = hitspark_->custom_hitspark();
  aura_slots_->write_style(record);
  record.mael_effect = false;
  attribution.write(record);
  record.allow_others_save = Global::STYLE_SAVE_FEATURE_ENABLED ? allow_save_->isChecked() : true;
  // An ordinary save carries no Workshop id; _on_item_created puts the new item's id into its own
  // copy of the record afterwards.
  record.workshop_id.reset();
  return record;
}

// False means that nothing was written: either the question is on screen with the stem kept in
// pending_save_, or write_style failed.
bool CustomizationScreen::save_style() {
  const std::string stem = save_name();
  // With an error code passed in, a failed lookup makes exists return false instead of throwing,
  // and the save goes on to the write.
  std::error_code ec;
  // Re-saving the style being edited replaces its own file; any other style of that name is asked about.
  if (stem != current_style_name && fs::exists(sim::style_file_path(style_folder, stem), ec)) {
    pending_save_ = stem;
    overwrite_confirm_->show();
    overwrite_confirm_->raise();
    return false;
  }
  return write_style();
}

bool CustomizationScreen::write_style() {
  pending_save_.clear();
  // on_save takes the modified flag before it is cleared below, and runs before get_style_data so
  // that attribution.write puts the updated credits into the record.
  attribution.on_save(current_user(), style_modified_since_load);
  const bool was_modified = style_modified_since_load;
  style_modified_since_load = false;
  const sim::StyleRecord record = get_style_data();
  const engine::Expected<fs::path> written = sim::save_style(record, style_folder);
  _refresh_style_credits();
  if (!written) {
    // Nothing reached the disk: the edit still stands, so the next save counts it again.
    style_modified_since_load = was_modified;
    show_saved(QString(SAVE_FAILED_TEXT) + QString::fromStdString(written.error()));
    return false;
  }
  // Reached once the file is written, so a failed save unlocks nothing.
  unlock_save_achievements(record);
  // The name comes from the written path, not from the field, so an untitled save is selected and
  // reported under its generated name.
  const std::string name = written.value().stem().string();
  _load_styles();
  add_style_entry(written.value());
  _sort_style_buttons();
  _set_current_style_selection(name);
  show_saved(QString(SAVED_TEXT) + QString::fromStdString(name) +
             QString::fromLatin1(sim::STYLE_EXTENSION.data()));
  return true;
}

void CustomizationScreen::show_saved(const QString& text) {
  saved_label_->setText(text);
  saved_label_->setToolTip(text);
  saved_label_->show();
}

bool CustomizationScreen::load_style_variant(const engine::Variant& style) {
  // A nil style is turned down without a message, while one that fails the check shows its error;
  // the loaded style stays in both cases.
  if (style.is_nil()) return false;
  const sim::StyleResult checked = sim::sanitize_style(style);
  if (!checked) {
    show_saved(QString::fromStdString("not loaded: " + checked.error()));
    return false;
  }
  load_style(checked.value());
  return true;
}

void CustomizationScreen::load_style(const sim::StyleRecord& record) {
  // loading_ spans the whole fill, and style_modified_since_load is cleared after it, so filling
  // the controls does not leave the style marked as edited.
  loading_ = true;
  attribution.on_load(record, current_user());
  loaded_extras = record;
  {
    const QSignalBlocker block(allow_save_);
    allow_save_->setChecked(record.allow_others_save);
  }
  aura_slots_->load_style(record);
  {
    const QSignalBlocker block(style_name_);
    style_name_->setText(QString::fromStdString(record.style_name));
  }
  // The colours the record leaves unset are the character's own, not the previous style's.
  character_color.reset();
  extra_color_1.reset();
  extra_color_2.reset();
  // The handler is called directly, because the tick box itself is set further down with its
  // signals blocked.
  _on_show_outline_toggled(record.use_outline);
  if (record.use_outline && record.outline_color)
    picker("Outline")->set_color(to_qcolor(*record.outline_color));
  {
    const QSignalBlocker block(show_outline_);
    show_outline_->setChecked(record.use_outline);
  }
  if (record.extra_color_1) picker("Extra1")->set_color(to_qcolor(*record.extra_color_1));
  if (record.extra_color_2) picker("Extra2")->set_color(to_qcolor(*record.extra_color_2));
  if (record.character_color) picker("Character")->set_color(to_qcolor(*record.character_color));
  color_tabs_->setCurrentIndex(_style_uses_advanced_colors(record) ? 1 : 0);
  push_material();
  hitspark_->load_style(record);
  aura_preview_->queue_rebuild(aura_slots_->aura_slots());
  loading_ = false;
  style_modified_since_load = false;
  // Both refreshes read the name field, whose own signals were blocked above, so they have to be
  // called here, after the fill.
  _refresh_style_credits();
  _refresh_workshop_button();
}

// ---- Attribution ----

StyleUser CustomizationScreen::current_user() const {
  StyleUser user;
  // With the store running, its account decides: the id and the persona name.
  if (steam_ && kestro_ && kestro_->STARTED && kestro_->STEAM_ID > 0) {
    // The id stays even when the persona name comes back empty; the name then falls through to the
    // player data and the profile.
    user.id = std::to_string(kestro_->STEAM_ID);
    user.name = steam_->getFriendPersonaName(kestro_->STEAM_ID);
    if (!user.name.empty()) return user;
  }
  const engine::Variant name = global_.get_player_data().get("username");
  if (name.is_string()) user.name = name.as_string();
  // A player who never used a lobby has no user name yet, only the profile's name.
  if (user.name.empty()) user.name = global_.custom_name;
  return user;
}

void CustomizationScreen::unlock_save_achievements(const sim::StyleRecord& record) {
  if (!kestro_) return;
  kestro_->unlock_achievement(ACH_STYLISH);
  // An unset body colour does not count as a match. A switched-off outline does, so a matching
  // body without an outline is enough.
  const bool dark_body = record.character_color && same_color(*record.character_color, SNEAKY_COLOR);
  const bool dark_outline =
      !record.use_outline || (record.outline_color && same_color(*record.outline_color, SNEAKY_COLOR));
  if (dark_body && dark_outline) kestro_->unlock_achievement(ACH_SNEAKY);
}

void CustomizationScreen::_on_claim_button_pressed() {
  if (attribution.claim_or_renounce(current_user(), style_modified_since_load)) _refresh_style_credits();
}

void CustomizationScreen::_refresh_style_credits() {
  // The layout's last item stays in place and the new labels go in ahead of it. takeAt only
  // detaches an item, so the widget and the item are deleted by hand.
  while (credits_layout_->count() > 1) {
    QLayoutItem* item = credits_layout_->takeAt(0);
    delete item->widget();
    delete item;
  }
  int at = 0;
  const auto add = [&](const QString& text, bool dim, const char* color = nullptr) {
    auto* label = new QLabel(text, credits_list_);
    label->setObjectName("CreditsLabel");
    // The names come from style records, so plain text keeps any markup in them from being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    if (color) label->setStyleSheet(QString("color: %1;").arg(color));
    // A later setStyleSheet replaces the earlier one, so dim wins over a colour passed along with
    // it.
    if (dim) label->setStyleSheet("color: rgba(235,231,220,153);");
    credits_layout_->insertWidget(at++, label);
  };
  const QString title = style_name_->text().trimmed();
  if (!title.isEmpty()) add(title, false, "#00ffff");
  if (!attribution.creator.empty()) {
    add("created by", true);
    add(QString::fromStdString(attribution.creator), false);
  }
  if (!attribution.modifiers.empty()) {
    add("modified by", true);
    // Walking backwards puts the last entry of the list on top.
    for (auto it = attribution.modifiers.rbegin(); it != attribution.modifiers.rend(); ++it)
      add(QString::fromStdString(*it), false);
  }
  const StyleUser user = current_user();
  if (attribution.creator_unknown) {
    claim_button_->setText(CLAIM_TEXT);
    claim_button_->setVisible(!user.name.empty());
  } else if (attribution.is_self_creator(user)) {
    claim_button_->setText(RENOUNCE_TEXT);
    claim_button_->show();
  } else {
    claim_button_->hide();
  }
}

}  // namespace app
