/*
 * Edits a style's hit spark, either a named preset or a custom one made of a sprite, a mirror flag
 * and two particle slots. Handlers store a user's change in the custom_hitspark fields, report it
 * through mark_modified and end in spawn_hitspark, which builds a new preview from those fields.
 * One form serves both particle slots, so a slot is saved before the current index moves and shown
 * again afterwards. The loading flags keep values set by code from being taken for edits, and
 * physics_frame keeps the preview running.
 */
#include "app/screens/custom/spark/HitsparkEditor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/core/UIManager.h"
#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/screens/custom/spark/HitsparkDisplay.h"
#include "app/view/particles/HitSparks.h"
#include "app/widgets/DropDown.h"
#include "app/widgets/WheelFocus.h"
#include "sim/style/ParticleSettings.h"

namespace app {

namespace {

constexpr int PRESET_COLUMNS = 4;

QPushButton* make_button(const char* name, const QString& text, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setMinimumHeight(20);
  b->setToolTip(tip);
  return b;
}

// The layout is a QHBoxLayout by construction, and build_custom relies on that when it casts
// row->layout() to add a widget with stretch. Another layout type here would make those casts
// invalid.
QWidget* make_row(const char* name, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  return row;
}

// Settings from the form or a clipboard, as the style check keeps them.
std::optional<engine::Dictionary> checked(const engine::Variant& settings) {
  // Rejected settings turn into none, which the rest of the editor reads as an empty slot.
  std::optional<sim::ParticleSettings> kept = sim::sanitize_particle_settings(settings);
  if (!kept) return std::nullopt;
  return std::move(kept->values);
}

// Anything that is not a string, or is not in the sprite list, becomes the empty name, so pasted
// or loaded data cannot bring in a sprite the drop-down does not offer.
std::string sprite_or_none(const engine::Variant& sprite) {
  if (!sprite.is_string()) return {};
  const auto& names = sim::HITSPARK_SPRITE_NAMES;
  return std::find(names.begin(), names.end(), sprite.as_string()) != names.end() ? sprite.as_string()
                                                                                  : std::string();
}

// A missing key and a value of another type both read as false; a number 1, for instance, does not
// count as true.
bool flag_of(const engine::Dictionary& d, const char* key) {
  const engine::Variant* v = d.find(key);
  return v && v->is_bool() && v->as_bool();
}

// With signals on, setting a box from code would run its toggled handler, which can mark the style
// modified and select the custom spark.
void set_checked_silently(QAbstractButton* box, bool on) {
  const QSignalBlocker block(box);
  box->setChecked(on);
}

}  // namespace

HitsparkEditor::HitsparkEditor(UIManager* ui, QWidget* display_parent, QWidget* parent)
    : CollapsibleSection("HitsparkSection", parent), ui_(ui) {
  set_section_title("hit spark");
  // Parented to display_parent, so the preview box can stand outside this section. It is created
  // first because spawn_hitspark uses it without a null test.
  display_ = new HitsparkDisplay(display_parent);

  // A tab bar over the two pages rather than a tab widget: a widget is as tall as its tallest page, and
  // the custom page's open sections would stretch the short presets page.
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("HitsparkTabs");
  tabs_->addTab("presets");
  tabs_->addTab("custom");
  tabs_->setCurrentIndex(PRESET_TAB);
  // The wheel passing over the tabs scrolls the editor; it does not switch the page.
  take_wheel_only_with_focus(tabs_);
  settings_layout()->addWidget(tabs_);
  pages_[PRESET_TAB] = new QWidget(this);
  pages_[PRESET_TAB]->setObjectName("HitsparkPresets");
  build_presets(pages_[PRESET_TAB]);
  pages_[CUSTOM_TAB] = new QWidget(this);
  pages_[CUSTOM_TAB]->setObjectName("HitsparkCustom");
  build_custom(pages_[CUSTOM_TAB]);
  for (QWidget* page : pages_) settings_layout()->addWidget(page);
  fit_tabs();
  show_chosen_preset();
  // Connected after everything is built: a tab bar already reports a change when its first tab is
  // added, and fit_tabs would then reach pages that do not exist yet.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    fit_tabs();
    _on_hitspark_tab_changed(tab);
  });
}

HitsparkEditor::~HitsparkEditor() = default;

void HitsparkEditor::build_presets(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  preset_container_ = new QWidget(page);
  preset_container_->setObjectName("HitsparkButtonContainer");
  auto* grid = new QGridLayout(preset_container_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(3);
  QList<UIManager::ElementEntry> entries;
  for (std::string_view preset : sim::HITSPARK_PRESETS) {
    const std::string name(preset);
    // Read before the button is appended, so it is the button's own position. With four columns,
    // index 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    const int index = static_cast<int>(preset_buttons_.size());
    auto* b = make_button("HitsparkPresetButton", QString::fromStdString(name), QString(), preset_container_);
    b->setMinimumSize(50, 20);
    // preset_button and show_chosen_preset find a button by this property, so the visible text can
    // change without breaking the lookup.
    b->setProperty("hitspark", QString::fromStdString(name));
    b->setCheckable(true);
    grid->addWidget(b, index / PRESET_COLUMNS, index % PRESET_COLUMNS);
    preset_buttons_.push_back(b);
    entries.push_back(b);
    // The name is captured by value, because the local string is gone by the time the button is
    // clicked.
    connect(b, &QPushButton::clicked, this, [this, name] { select_hitspark(name); });
  }
  column->addWidget(preset_container_);
  column->addStretch(1);
  if (ui_) ui_->register_menu(preset_container_, entries);
}

void HitsparkEditor::build_custom(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(3);

  QWidget* sprite_row = make_row("HitsparkSpriteRow", page);
  auto* sprite_label = new QLabel("sprite: ", sprite_row);
  sprite_label->setObjectName("HitsparkSpriteLabel");
  sprite_option_ = new DropDown(sprite_row);
  sprite_option_->setObjectName("HitsparkSpriteOption");
  // Items are added in the order of HITSPARK_SPRITE_NAMES, and a row number is later used directly
  // as an index into that list, in both directions. Sorting the items or adding a heading row
  // would select the wrong sprite.
  for (std::string_view sprite : sim::HITSPARK_SPRITE_NAMES)
    sprite_option_->addItem(QString::fromStdString(sim::hitspark_sprite_label(sprite)));
  sprite_row->layout()->addWidget(sprite_label);
  static_cast<QHBoxLayout*>(sprite_row->layout())->addWidget(sprite_option_, 1);
  column->addWidget(sprite_row);

  flip_when_facing_left_ = new QCheckBox("only mirror when facing left", page);
  flip_when_facing_left_->setObjectName("HitsparkFlipWhenFacingLeft");
  flip_when_facing_left_->setToolTip("A left-facing spark is mirrored but keeps the direction of the hit.");
  column->addWidget(flip_when_facing_left_);

  QWidget* config_row = make_row("HitsparkConfigCopyPasteRow", page);
  copy_hitspark_button =
      make_button("CopyHitsparkButton", "copy hitspark", "Copy the whole hitspark config.", config_row);
  paste_hitspark_button =
      make_button("PasteHitsparkButton", "paste hitspark", "Paste the saved hitspark config.", config_row);
  hitspark_clipboard.add_paste_button(paste_hitspark_button);
  config_row->layout()->addWidget(copy_hitspark_button);
  config_row->layout()->addWidget(paste_hitspark_button);
  column->addWidget(config_row);

  QWidget* tabs_row = make_row("HitsparkParticleSlotTabsContainer", page);
  hitspark_particle_slot_tabs_ = new QTabBar(tabs_row);
  hitspark_particle_slot_tabs_->setObjectName("HitsparkParticleSlotTabs");
  hitspark_particle_slot_tabs_->setExpanding(true);
  hitspark_particle_slot_tabs_->setDrawBase(false);
  for (int i = 0; i < HITSPARK_PARTICLE_SLOT_COUNT; ++i)
    hitspark_particle_slot_tabs_->addTab(QString("Particles %1").arg(i + 1));
  hitspark_particle_slot_tabs_->setCurrentIndex(0);
  take_wheel_only_with_focus(hitspark_particle_slot_tabs_);
  static_cast<QHBoxLayout*>(tabs_row->layout())->addWidget(hitspark_particle_slot_tabs_, 1);
  column->addWidget(tabs_row);

  show_particles_ = new QCheckBox("show particles", page);
  show_particles_->setObjectName("ShowHitsparkParticles");
  column->addWidget(show_particles_);

  QWidget* slot_row = make_row("HitsparkCopyPasteRow", page);
  copy_hitspark_particles_button = make_button("CopyHitsparkParticlesButton", "copy part.",
                                               "Copy this slot's particle settings.", slot_row);
  paste_hitspark_particles_button =
      make_button("PasteHitsparkParticlesButton", "paste part.", "Paste particles into this slot.", slot_row);
  hitspark_particles_clipboard.add_paste_button(paste_hitspark_particles_button);
  swap_hitspark_particles_button = make_button("SwapHitsparkParticlesButton", "swap part.",
                                               "Swap the two hitspark particle slots.", slot_row);
  for (QPushButton* b :
       {copy_hitspark_particles_button, paste_hitspark_particles_button, swap_hitspark_particles_button})
    slot_row->layout()->addWidget(b);
  column->addWidget(slot_row);

  form_ = new ParticleSettingsForm("HitsparkParticles", page);
  column->addWidget(form_);
  loading_hitspark_particles = true;
  form_->load_settings(_default_hitspark_particles());
  loading_hitspark_particles = false;
  // What the form holds before any slot reaches it: a slot without some key shows this, not what
  // the slot shown before it held.
  pristine_ = form_->get_settings();

  // activated fires for a choice made by the user and not for setCurrentIndex, unlike the toggled
  // and currentChanged signals connected below, which need blocking when code sets the control.
  connect(sprite_option_, &QComboBox::activated, this, &HitsparkEditor::_on_custom_hitspark_sprite_selected);
  connect(flip_when_facing_left_, &QCheckBox::toggled, this,
          &HitsparkEditor::_on_hitspark_flip_when_facing_left_toggled);
  connect(show_particles_, &QCheckBox::toggled, this, &HitsparkEditor::_on_show_hitspark_particles_toggled);
  connect(form_, &ParticleSettingsForm::settings_changed, this,
          &HitsparkEditor::_on_hitspark_particles_changed);
  connect(hitspark_particle_slot_tabs_, &QTabBar::currentChanged, this,
          &HitsparkEditor::_on_hitspark_particle_slot_tab_changed);
  connect(copy_hitspark_particles_button, &QPushButton::clicked, this,
          &HitsparkEditor::_on_copy_hitspark_particles_pressed);
  connect(paste_hitspark_particles_button, &QPushButton::clicked, this,
          &HitsparkEditor::_on_paste_hitspark_particles_pressed);
  connect(swap_hitspark_particles_button, &QPushButton::clicked, this,
          &HitsparkEditor::_on_swap_hitspark_particles_pressed);
  connect(copy_hitspark_button, &QPushButton::clicked, this, &HitsparkEditor::_on_copy_hitspark_pressed);
  connect(paste_hitspark_button, &QPushButton::clicked, this, &HitsparkEditor::_on_paste_hitspark_pressed);

  if (ui_) {
    ui_->register_menu(page,
                       {sprite_option_, flip_when_facing_left_, copy_hitspark_button, paste_hitspark_button,
                        hitspark_particle_slot_tabs_, show_particles_, copy_hitspark_particles_button,
                        paste_hitspark_particles_button, swap_hitspark_particles_button});
  }
}

// Only the page of the tab shown takes room.
void HitsparkEditor::fit_tabs() {
  // Hidden widgets take no space in a layout, so the section shrinks to the visible page. Code
  // that moves the tab with signals blocked has to call this itself.
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
    pages_[static_cast<std::size_t>(i)]->setVisible(i == tabs_->currentIndex());
}

// What an empty slot shows in the form: the general particle defaults with two keys set
// differently for a hit spark.
engine::Dictionary HitsparkEditor::_default_hitspark_particles() {
  engine::Dictionary d = sim::default_particle_settings().values;
  d.set("explosiveness", 1.0);
  d.set("in_front", true);
  return d;
}

// Returns null for a name that has no button, which load_style uses to test whether a record's
// name is a preset.
QPushButton* HitsparkEditor::preset_button(const std::string& name) const {
  for (QPushButton* b : preset_buttons_)
    if (b->property("hitspark").toString().toStdString() == name) return b;
  return nullptr;
}

// Loading a style runs through the same selection code as a click, so the report is held back here
// while loading_style_ is set.
void HitsparkEditor::mark_modified() {
  if (!loading_style_) Q_EMIT style_modified();
}

// ---- Choosing ----

void HitsparkEditor::select_hitspark(const std::string& name) {
  // Clicking the chosen preset again is not an edit, but it still falls through to the spawn and
  // replays the spark.
  if (name != selected_hitspark) mark_modified();
  selected_hitspark = name;
  spawn_hitspark();
}

void HitsparkEditor::_on_hitspark_tab_changed(int tab) {
  // Opening the custom page overwrites the chosen preset, so going back to the presets page lands
  // on "bash", not on the earlier choice. A preset that is still selected is left alone.
  if (tab == CUSTOM_TAB)
    selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  else if (selected_hitspark == sim::CUSTOM_HITSPARK)
    selected_hitspark = "bash";
  spawn_hitspark();
}

void HitsparkEditor::_on_custom_hitspark_sprite_selected(int index) {
  if (index < 0 || index >= static_cast<int>(sim::HITSPARK_SPRITE_NAMES.size())) return;
  const std::string sprite(sim::HITSPARK_SPRITE_NAMES[static_cast<std::size_t>(index)]);
  // Picking the sprite already in use marks nothing, yet it still selects the custom spark and
  // replays it.
  if (sprite != custom_hitspark_sprite) mark_modified();
  custom_hitspark_sprite = sprite;
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  spawn_hitspark();
}

void HitsparkEditor::_on_hitspark_particles_changed(const engine::Dictionary& settings) {
  // The first flag covers the form being filled by load_form, the second the wider steps where the
  // slot index and the controls may not match. Storing during either could put one slot's values
  // into another.
  if (loading_hitspark_particles || loading_hitspark_particle_slot) return;
  custom_hitspark_particles[static_cast<std::size_t>(current_hitspark_particle_slot)] = checked(settings);
  mark_modified();
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  spawn_hitspark();
}

void HitsparkEditor::_on_show_hitspark_particles_toggled(bool on) {
  if (loading_hitspark_particle_slot) return;
  bool& shown = custom_hitspark_show_particles[static_cast<std::size_t>(current_hitspark_particle_slot)];
  // Stops a report that brings no change from marking the style modified.
  if (shown == on) return;
  shown = on;
  // A slot never edited shows the defaults in the form, and that is what a save writes for it: the
  // shown slot takes them now, so the preview plays what will be saved.
  std::optional<engine::Dictionary>& settings =
      custom_hitspark_particles[static_cast<std::size_t>(current_hitspark_particle_slot)];
  if (on && !settings) settings = checked(form_->get_settings());
  mark_modified();
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  spawn_hitspark();
}

void HitsparkEditor::_on_hitspark_flip_when_facing_left_toggled(bool on) {
  // Loading and pasting set the field before the box, so a report that merely repeats the stored
  // value ends here.
  if (on == custom_hitspark_flip_when_facing_left) return;
  custom_hitspark_flip_when_facing_left = on;
  mark_modified();
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  spawn_hitspark();
}

// ---- Slots ----

void HitsparkEditor::load_form(int slot) {
  // Copied because the loop below writes into it, and pristine_ must stay unchanged for the next
  // load.
  engine::Dictionary shown = pristine_.duplicate(true);
  const std::optional<engine::Dictionary>& settings =
      custom_hitspark_particles[static_cast<std::size_t>(slot)];
  // The two branches of the conditional give one temporary dictionary, which the range loop keeps
  // alive until it ends.
  for (const auto& [key, value] : settings ? *settings : _default_hitspark_particles()) shown.set(key, value);
  loading_hitspark_particles = true;
  form_->load_settings(shown);
  loading_hitspark_particles = false;
}

// Shows a slot without changing any stored data. Callers set current_hitspark_particle_slot
// themselves, and the slot given here should match it, since later edits are stored under that
// index.
void HitsparkEditor::show_slot_controls(int slot) {
  set_checked_silently(show_particles_, custom_hitspark_show_particles[static_cast<std::size_t>(slot)]);
  load_form(slot);
}

void HitsparkEditor::save_current_hitspark_particle_slot() {
  // While a slot is being loaded the controls may still show another one, so nothing is stored
  // then.
  if (loading_hitspark_particle_slot || !form_) return;
  const auto slot = static_cast<std::size_t>(current_hitspark_particle_slot);
  // This stores the form even when nothing was edited, so an empty slot that was merely opened
  // takes the defaults it showed once the user leaves it.
  custom_hitspark_particles[slot] = checked(form_->get_settings());
  custom_hitspark_show_particles[slot] = show_particles_->isChecked();
}

void HitsparkEditor::switch_hitspark_particle_slot(int slot) {
  // Must come before the index moves and before the flag below is raised: saving writes to the
  // current index and does nothing while that flag is set.
  save_current_hitspark_particle_slot();
  // Wraps in both directions. With two slots, 2 becomes 0, and -1 becomes (-1 + 2) % 2 = 1.
  current_hitspark_particle_slot =
      ((slot % HITSPARK_PARTICLE_SLOT_COUNT) + HITSPARK_PARTICLE_SLOT_COUNT) % HITSPARK_PARTICLE_SLOT_COUNT;
  loading_hitspark_particle_slot = true;
  show_slot_controls(current_hitspark_particle_slot);
  loading_hitspark_particle_slot = false;
  {
    // When the call did not come from the tab bar, moving the tab would otherwise report a change
    // and enter this method a second time.
    const QSignalBlocker block(hitspark_particle_slot_tabs_);
    hitspark_particle_slot_tabs_->setCurrentIndex(current_hitspark_particle_slot);
  }
  spawn_hitspark();
}

void HitsparkEditor::_on_hitspark_particle_slot_tab_changed(int tab) { switch_hitspark_particle_slot(tab); }

void HitsparkEditor::_on_copy_hitspark_particles_pressed() {
  // The copy is taken from the stored slot, so the form's present values have to be stored first.
  save_current_hitspark_particle_slot();
  const std::optional<engine::Dictionary>& slot =
      custom_hitspark_particles[static_cast<std::size_t>(current_hitspark_particle_slot)];
  if (slot) hitspark_particles_clipboard.copy(*slot);
}

void HitsparkEditor::_on_paste_hitspark_particles_pressed() {
  std::optional<engine::Dictionary> pasted = hitspark_particles_clipboard.paste();
  // An unusable clipboard leaves the slot, the selection and the preview as they were.
  if (!pasted) return;
  const auto slot = static_cast<std::size_t>(current_hitspark_particle_slot);
  // The controls are filled under the flag, so their reports store nothing; the edit is then
  // marked once, by hand, below.
  loading_hitspark_particle_slot = true;
  custom_hitspark_particles[slot] = std::move(pasted);
  // Pasted particles are turned on at once, even if the slot was hidden, so the preview shows
  // them.
  custom_hitspark_show_particles[slot] = true;
  show_slot_controls(current_hitspark_particle_slot);
  loading_hitspark_particle_slot = false;
  mark_modified();
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  spawn_hitspark();
}

void HitsparkEditor::_on_swap_hitspark_particles_pressed() {
  // Without this, the swap would move older stored values and the reload below would discard what
  // the form shows.
  save_current_hitspark_particle_slot();
  std::swap(custom_hitspark_particles[0], custom_hitspark_particles[1]);
  std::swap(custom_hitspark_show_particles[0], custom_hitspark_show_particles[1]);
  loading_hitspark_particle_slot = true;
  // The current index stays put while its contents change, so the toggle and form are loaded again
  // from the same slot number.
  show_slot_controls(current_hitspark_particle_slot);
  loading_hitspark_particle_slot = false;
  mark_modified();
  spawn_hitspark();
}

// ---- The whole custom spark ----

engine::Dictionary HitsparkEditor::get_custom_hitspark_config() const {
  // An empty slot is written as a null value under its key instead of being left out; pasting
  // tests for a dictionary and so reads it back as empty.
  const auto settings = [](const std::optional<engine::Dictionary>& slot) {
    return slot ? engine::Variant(slot->duplicate(true)) : engine::Variant();
  };
  // Built from the stored fields, not from the controls. The same dictionary feeds both the
  // clipboard and the preview, so a key renamed here must also change in
  // _on_paste_hitspark_pressed.
  engine::Dictionary config;
  config.set("sprite", custom_hitspark_sprite);
  config.set("show_particles", custom_hitspark_show_particles[0]);
  config.set("particles", settings(custom_hitspark_particles[0]));
  config.set("show_particles_2", custom_hitspark_show_particles[1]);
  config.set("particles_2", settings(custom_hitspark_particles[1]));
  config.set("flip_when_facing_left", custom_hitspark_flip_when_facing_left);
  return config;
}

sim::CustomHitspark HitsparkEditor::custom_hitspark() const {
  // Being const, this cannot save the current slot, so it works on copies and lays the form's
  // values over the current one. The stored slots stay untouched.
  std::array<std::optional<engine::Dictionary>, HITSPARK_PARTICLE_SLOT_COUNT> slots =
      custom_hitspark_particles;
  std::array<bool, HITSPARK_PARTICLE_SLOT_COUNT> shown = custom_hitspark_show_particles;
  // As saving the current slot first would leave it.
  if (!loading_hitspark_particle_slot && form_) {
    const auto slot = static_cast<std::size_t>(current_hitspark_particle_slot);
    slots[slot] = checked(form_->get_settings());
    shown[slot] = show_particles_->isChecked();
  }
  const auto settings =
      [](const std::optional<engine::Dictionary>& slot) -> std::optional<sim::ParticleSettings> {
    if (!slot) return std::nullopt;
    return sim::ParticleSettings{slot->duplicate(true)};
  };
  sim::CustomHitspark out;
  out.sprite = custom_hitspark_sprite;
  out.show_particles = shown[0];
  // A hidden slot still hands over its settings, so hiding particles does not lose them.
  out.particles = settings(slots[0]);
  out.show_particles_2 = shown[1];
  out.particles_2 = settings(slots[1]);
  out.flip_when_facing_left = custom_hitspark_flip_when_facing_left;
  return out;
}

void HitsparkEditor::_on_copy_hitspark_pressed() { hitspark_clipboard.copy(get_custom_hitspark_config()); }

void HitsparkEditor::show_sprite(const std::string& sprite) {
  const auto& names = sim::HITSPARK_SPRITE_NAMES;
  const auto at = std::find(names.begin(), names.end(), sprite);
  const QSignalBlocker block(sprite_option_);
  // An unknown or empty sprite shows the first row, because the drop-down has no row for none. The
  // stored custom_hitspark_sprite is not changed by this.
  sprite_option_->setCurrentIndex(at == names.end() ? 0 : static_cast<int>(at - names.begin()));
}

void HitsparkEditor::_on_paste_hitspark_pressed() {
  const std::optional<engine::Dictionary> pasted = hitspark_clipboard.paste();
  if (!pasted) return;
  const engine::Dictionary& clip = *pasted;
  // Held until the last control is set: the fields, the slot index and the form change one after
  // another and do not agree in between.
  loading_hitspark_particle_slot = true;
  custom_hitspark_sprite = sprite_or_none(clip.get("sprite"));
  custom_hitspark_flip_when_facing_left = flag_of(clip, "flip_when_facing_left");
  // Both slots are emptied first, so a clip with one set of particles replaces the whole spark
  // instead of leaving the old second slot behind.
  custom_hitspark_particles = {};
  const engine::Variant first = clip.get("particles");
  const engine::Variant second = clip.get("particles_2");
  // Nested settings go through the style check again, and a rejected set leaves its slot empty
  // while the rest of the clip is still used.
  if (first.is_dictionary()) custom_hitspark_particles[0] = checked(first.as_dictionary().duplicate(true));
  if (second.is_dictionary()) custom_hitspark_particles[1] = checked(second.as_dictionary().duplicate(true));
  custom_hitspark_show_particles = {flag_of(clip, "show_particles"), flag_of(clip, "show_particles_2")};
  current_hitspark_particle_slot = 0;
  {
    const QSignalBlocker block(hitspark_particle_slot_tabs_);
    hitspark_particle_slot_tabs_->setCurrentIndex(0);
  take_wheel_only_with_focus(hitspark_particle_slot_tabs_);
  }
  set_checked_silently(flip_when_facing_left_, custom_hitspark_flip_when_facing_left);
  show_sprite(custom_hitspark_sprite);
  show_slot_controls(0);
  loading_hitspark_particle_slot = false;
  {
    // The tab handler would spawn a preview of its own here. It is blocked, and its work, fitting
    // the pages and selecting the custom spark, is done by hand below, so one spark is made.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(CUSTOM_TAB);
  }
  fit_tabs();
  selected_hitspark = std::string(sim::CUSTOM_HITSPARK);
  mark_modified();
  spawn_hitspark();
}

// ---- A loaded style ----

void HitsparkEditor::load_style(const sim::StyleRecord& record) {
  // Stays up until the end, because the select_hitspark call below compares names and would report
  // a modified style when the loaded preset differs from the previous one.
  loading_style_ = true;
  custom_hitspark_particles = {};
  custom_hitspark_show_particles = {false, false};
  if (const std::optional<sim::CustomHitspark>& config = record.custom_hitspark) {
    custom_hitspark_sprite = sprite_or_none(config->sprite);
    // Duplicated so that later edits in the form work on the editor's own dictionary and not on
    // the record's.
    if (config->particles) custom_hitspark_particles[0] = config->particles->values.duplicate(true);
    if (config->particles_2) custom_hitspark_particles[1] = config->particles_2->values.duplicate(true);
    custom_hitspark_show_particles = {config->show_particles, config->show_particles_2};
    custom_hitspark_flip_when_facing_left = config->flip_when_facing_left;
  } else {
    // A style without a custom spark must also reset these fields, or the previous style's sprite
    // and mirror flag would appear on the custom page.
    custom_hitspark_sprite.clear();
    custom_hitspark_flip_when_facing_left = false;
  }
  // Slot 1 without saving the form anywhere: what it showed before the load reaches no loaded slot.
  current_hitspark_particle_slot = 0;
  {
    const QSignalBlocker block(hitspark_particle_slot_tabs_);
    hitspark_particle_slot_tabs_->setCurrentIndex(0);
  take_wheel_only_with_focus(hitspark_particle_slot_tabs_);
  }
  // Raised after the fields and the index are in place, and before the controls are touched, so
  // the controls' reports cannot write over the loaded slots.
  loading_hitspark_particle_slot = true;
  set_checked_silently(flip_when_facing_left_, custom_hitspark_flip_when_facing_left);
  show_sprite(custom_hitspark_sprite);
  show_slot_controls(0);
  loading_hitspark_particle_slot = false;

  // A record without a name gets "bash". Spaces around the name are dropped, so " bash " still
  // finds its button.
  const QString name = QString::fromStdString(record.hitspark.value_or("bash")).trimmed();
  // QLatin1String reads data() up to a null character, so CUSTOM_HITSPARK has to remain
  // null-terminated text.
  const int tab = name == QLatin1String(sim::CUSTOM_HITSPARK.data()) ? CUSTOM_TAB : PRESET_TAB;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(tab);
  }
  fit_tabs();
  // Called by hand because the tab's signal was blocked. For the presets page it also replaces a
  // custom selection left from the previous style, before the record's own preset is chosen below.
  _on_hitspark_tab_changed(tab);
  if (tab == PRESET_TAB && preset_button(name.toStdString())) select_hitspark(name.toStdString());
  loading_style_ = false;
}

// ---- The preview ----

void HitsparkEditor::show_chosen_preset() {
  // A click on the chosen one toggled it off again; on the custom page none is pressed.
  for (QPushButton* b : preset_buttons_)
    set_checked_silently(b, b->property("hitspark").toString().toStdString() == selected_hitspark);
}

// Restarts the preview from the current selection. Each change of the spark ends here, and
// physics_frame calls it again once a spark has died, so it must not mark the style modified.
void HitsparkEditor::spawn_hitspark() {
  show_chosen_preset();
  // The old spark goes before the new one is configured, since both draw on the display's single
  // particle budget. It also means that an early return leaves the box empty.
  display_->clear();
  auto spark = std::make_unique<particles::HitSparkEffect>();
  // The serial is raised before use, so the first spark gets 0x2f6b1c35 + 0x9e3779b9 = 0xcda295ee.
  // Consecutive sparks get different seeds, and the 32-bit sum may wrap without harm.
  const std::uint32_t seed = 0x2f6b1c35u + ++spawn_serial_ * 0x9e3779b9u;
  if (selected_hitspark == sim::CUSTOM_HITSPARK) {
    spark->configure_custom(engine::Variant(get_custom_hitspark_config()), seed, display_->budget());
  } else if (!sim::is_hitspark_preset(selected_hitspark) ||
             !spark->configure_preset(selected_hitspark, seed, display_->budget())) {
    // Reached for a name that is not a preset, where configure_preset is not tried at all, or when
    // configuring fails.
    return;
  }
  // The preview always faces right.
  spark->place(QPointF(0.0, 0.0), QPointF(1.0, 0.0), custom_hitspark_flip_when_facing_left);
  display_->play(std::move(spark));
}

// Meant to run once per physics step. A finished spark is replaced in the step that finds it dead,
// so the preview loops; while no spark can be made, every step tries again.
void HitsparkEditor::physics_frame() {
  if (!display_->playing())
    spawn_hitspark();
  else
    display_->tick();
}

}  // namespace app
