/*
 * Builds the editor for three aura slots and keeps their contents in aura_show and
 * aura_settings_cache, while a single form and toggle show the slot at current_aura_slot. An edit
 * goes from the controls through save_current_aura_slot into the cache, and the two signals then
 * tell the owner to mark the style and redraw the preview. Operations that move to another slot or
 * swap contents save first and call show_slot last, because the controls hold the current slot's
 * newest values until then. load_style and write_style carry the cache to and from the record.
 */
#include "app/screens/custom/aura/AuraSlots.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/widgets/SettingsSlider.h"
#include "app/widgets/WheelFocus.h"
#include "sim/style/ParticleSettings.h"

namespace app {

namespace {

// What the style check keeps of a slot's settings: the form's dictionary as it will load back.
std::optional<engine::Dictionary> checked(const engine::Dictionary& settings) {
  // Settings that the check rejects come back as none, and save_current_aura_slot then stores the
  // slot as empty.
  std::optional<sim::ParticleSettings> s = sim::sanitize_particle_settings(engine::Variant(settings));
  if (!s) return std::nullopt;
  return std::move(s->values);
}

// An empty slot stays none in the record instead of becoming an empty dictionary. The settings are
// duplicated because the cache goes on being edited after the record is written.
std::optional<sim::ParticleSettings> as_settings(const std::optional<engine::Dictionary>& d) {
  if (!d) return std::nullopt;
  return sim::ParticleSettings{d->duplicate(true)};
}

QPushButton* make_button(const char* name, const QString& text, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Inside a dialog an auto-default button would answer the Enter key, so a value typed in the
  // form could press it.
  b->setAutoDefault(false);
  b->setMinimumHeight(20);
  b->setToolTip(tip);
  return b;
}

}  // namespace

AuraSlots::AuraSlots(QWidget* parent) : QWidget(parent) {
  setObjectName("AuraSlots");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);

  auto* tabs_container = new QWidget(this);
  tabs_container->setObjectName("AuraTabsContainer");
  auto* tabs_row = new QHBoxLayout(tabs_container);
  tabs_row->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabBar(tabs_container);
  tabs_->setObjectName("AuraSlotTabs");
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  // The wheel passing over the tabs scrolls the editor; it does not change the slot.
  take_wheel_only_with_focus(tabs_);
  for (int i = 0; i < AURA_SLOT_COUNT; ++i) tabs_->addTab(QString("Aura %1").arg(i + 1));
  tabs_->setCurrentIndex(0);
  tabs_row->addWidget(tabs_, 1);
  column->addWidget(tabs_container);

  auto* show_row = new QWidget(this);
  show_row->setObjectName("ShowAuraRow");
  auto* sr = new QHBoxLayout(show_row);
  sr->setContentsMargins(0, 0, 0, 0);
  sr->setSpacing(3);
  show_aura_ = make_button("ShowAura", "show aura", "Show or hide this aura slot.", show_row);
  show_aura_->setCheckable(true);
  sync_ = new QCheckBox("sync slots", show_row);
  sync_->setObjectName("SyncAuraChanges");
  sync_->setToolTip("Copy each change of this slot to the other two.");
  sr->addWidget(show_aura_, 1);
  sr->addWidget(sync_);
  column->addWidget(show_row);

  // Copy and paste on one line, the swap button under them with its items beside it.
  auto* copy_row = new QWidget(this);
  copy_row->setObjectName("AuraCopyPasteRow");
  auto* lines = new QVBoxLayout(copy_row);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(3);
  auto* cr = new QHBoxLayout();
  cr->setSpacing(3);
  copy_ = make_button("CopyAuraButton", "copy aura", "Copy this aura's settings to the clipboard.", copy_row);
  paste_ = make_button("PasteAuraButton", "paste aura", "Paste the clipboard's aura into this slot (overwrites).",
                       copy_row);
  cr->addWidget(copy_);
  cr->addWidget(paste_);
  lines->addLayout(cr);
  auto* swap_line = new QHBoxLayout();
  swap_line->setSpacing(3);
  swap_ = new SlotSwapMenu("SwapAuraButton", "swap with...", "Aura %1", copy_row);
  swap_->button()->setToolTip("Swap this aura slot's settings with another slot.");
  swap_->button()->setMinimumHeight(20);
  swap_line->addWidget(swap_->button());
  swap_line->addWidget(swap_, 1);
  lines->addLayout(swap_line);
  column->addWidget(copy_row);
  // The swap items stand beside their button: each as wide as its text.
  swap_->button()->setStyleSheet("QPushButton { min-width: 0px; padding: 0px 5px; }");
  clipboard_.add_paste_button(paste_);

  form_ = new ParticleSettingsForm("TrailSettings", this);
  // The editor's column is narrower than a slider's one-line row: long captions take two lines and the
  // reset button is as wide as its letter.
  for (SettingsSlider* slider : form_->findChildren<SettingsSlider*>()) {
    slider->label()->setWordWrap(true);
    slider->reset_button()->setStyleSheet("QPushButton { min-width: 14px; padding: 0px 3px; }");
  }
  column->addWidget(form_);

  connect(form_, &ParticleSettingsForm::settings_changed, this, [this] { _on_trail_settings_changed(); });
  connect(show_aura_, &QPushButton::clicked, this, [this] { _on_show_aura_pressed(); });
  // switch_aura_slot may also move the tab bar itself, so a report for the slot that is already
  // current is ignored.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int slot) {
    if (slot != current_aura_slot) switch_aura_slot(slot);
  });
  connect(copy_, &QPushButton::clicked, this, &AuraSlots::_on_copy_aura_pressed);
  connect(paste_, &QPushButton::clicked, this, &AuraSlots::_on_paste_aura_pressed);
  connect(swap_, &SlotSwapMenu::picked, this, &AuraSlots::_on_swap_aura_with_slot);
  _refresh_swap_aura_menu();
  // Runs after the connections, so the loading flag in show_slot is what stops the form's reports
  // from storing the defaults in slot 0, which stays empty here.
  show_slot(0);
}

AuraSlots::~AuraSlots() = default;

// ---- Slots ----

void AuraSlots::show_slot(int slot) {
  // The flag must be up before the first control changes: a report halfway through would save a
  // mix of the old slot and the new one.
  loading_aura_slot = true;
  show_aura_->setChecked(aura_show[static_cast<std::size_t>(slot)]);
  const std::optional<engine::Dictionary>& s = aura_settings_cache[static_cast<std::size_t>(slot)];
  // A stored but empty dictionary is treated like no settings, so the form gets the defaults in
  // both cases.
  form_->load_settings(s && !s->empty() ? *s : sim::default_particle_settings().values);
  loading_aura_slot = false;
}

// Moves the controls into the cache and, with sync on, passes this edit to the other slots. The
// edit is found by comparing the new values with the cached ones, so the cache of the current slot
// may be overwritten only after that loop.
void AuraSlots::save_current_aura_slot() {
  if (loading_aura_slot) return;
  const auto current = static_cast<std::size_t>(current_aura_slot);
  const bool show = show_aura_->isChecked();
  std::optional<engine::Dictionary> settings = checked(form_->get_settings());
  const bool previous_show = aura_show[current];
  const std::optional<engine::Dictionary> previous = aura_settings_cache[current];
  // Without earlier settings there is nothing to compare with, so the first store of an empty slot
  // syncs nothing, not even the show flag.
  if (sync_->isChecked() && previous && settings) {
    for (std::size_t other = 0; other < aura_show.size(); ++other) {
      if (other == current) continue;
      // The flag is copied when it changed, not when it differs: editing a slider of a shown slot
      // leaves a hidden neighbour hidden.
      if (show != previous_show) aura_show[other] = show;
      std::optional<engine::Dictionary>& theirs = aura_settings_cache[other];
      if (!theirs) {
        theirs = settings->duplicate(true);
        continue;
      }
      // Only what this edit touched: the rest of the other slot is its own.
      for (const auto& [key, value] : *settings) {
        // For example, if a key goes from 4 to 5 here while another slot has 9 for it, that slot
        // gets 5; a key that stayed at 4 leaves the other slot's 9 alone. Keys missing from the
        // new settings are not removed elsewhere.
        const engine::Variant* before = previous->find(key);
        if (!before || !(*before == value)) theirs->set(key, value.duplicate(true));
      }
    }
  }
  aura_show[current] = show;
  aura_settings_cache[current] = std::move(settings);
}

void AuraSlots::switch_aura_slot(int slot) {
  // Saving writes to current_aura_slot, so it has to come before the index moves, or the old
  // slot's values would land in the new slot.
  save_current_aura_slot();
  // Wraps out-of-range numbers in both directions: 3 becomes 0, and -1 becomes (-1 + 3) % 3 = 2.
  // The extra addition is needed because % keeps the sign in C++.
  current_aura_slot = ((slot % AURA_SLOT_COUNT) + AURA_SLOT_COUNT) % AURA_SLOT_COUNT;
  show_slot(current_aura_slot);
  if (tabs_->currentIndex() != current_aura_slot) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(current_aura_slot);
  }
  _refresh_swap_aura_menu();
  Q_EMIT preview_changed(true);
}

void AuraSlots::_on_trail_settings_changed() {
  if (loading_aura_slot) return;
  // Listeners of edited run while the cache still has the old values; preview_changed follows the
  // save, so aura_slots() then returns the new ones.
  Q_EMIT edited();
  save_current_aura_slot();
  Q_EMIT preview_changed(false);
}

void AuraSlots::_on_show_aura_pressed() {
  if (loading_aura_slot) return;
  Q_EMIT edited();
  save_current_aura_slot();
  Q_EMIT preview_changed(false);
}

void AuraSlots::_on_copy_aura_pressed() {
  // Brings the cache level with the form, since the copy is taken from the cache. A slot left
  // without settings does not touch the clipboard.
  save_current_aura_slot();
  if (const auto& s = aura_settings_cache[static_cast<std::size_t>(current_aura_slot)]) clipboard_.copy(*s);
}

void AuraSlots::_on_paste_aura_pressed() {
  // With nothing to paste the slot stays as it is and no signal is sent. The form is not saved
  // first, because its values are about to be replaced.
  std::optional<engine::Dictionary> pasted = clipboard_.paste();
  if (!pasted) return;
  const auto current = static_cast<std::size_t>(current_aura_slot);
  aura_settings_cache[current] = std::move(pasted);
  aura_show[current] = true;
  show_slot(current_aura_slot);
  Q_EMIT edited();
  Q_EMIT preview_changed(true);
}

void AuraSlots::_refresh_swap_aura_menu() { swap_->set_slots(AURA_SLOT_COUNT, current_aura_slot); }

void AuraSlots::_on_swap_aura_with_slot(int other) {
  if (other == current_aura_slot || other < 0 || other >= AURA_SLOT_COUNT) return;
  // The swap works on the cache, so the form's values must be in it first. Show flags travel with
  // the settings, and an empty slot swaps like a full one.
  save_current_aura_slot();
  const auto a = static_cast<std::size_t>(current_aura_slot);
  const auto b = static_cast<std::size_t>(other);
  std::swap(aura_show[a], aura_show[b]);
  std::swap(aura_settings_cache[a], aura_settings_cache[b]);
  // The current index has not moved but its contents have, so the controls need reloading.
  show_slot(current_aura_slot);
  Q_EMIT edited();
  Q_EMIT preview_changed(true);
}

// ---- The record ----

void AuraSlots::load_style(const sim::StyleRecord& record) {
  loading_aura_slot = true;
  // Slots that the record does not fill must end hidden and empty, not keep the previous style's
  // contents.
  aura_show.fill(false);
  for (auto& s : aura_settings_cache) s.reset();
  const auto take = [this](std::size_t slot, bool show, const std::optional<sim::ParticleSettings>& settings) {
    aura_show[slot] = show;
    if (settings) aura_settings_cache[slot] = settings->values.duplicate(true);
  };
  if (record.auras) {
    // Bounded on both sides: a list of one leaves slots 2 and 3 empty, and entries past the third
    // are ignored.
    for (std::size_t i = 0; i < record.auras->size() && i < aura_show.size(); ++i)
      take(i, (*record.auras)[i].show, (*record.auras)[i].settings);
  } else {
    take(0, record.show_aura, record.aura_settings);
    take(1, record.show_aura_2, record.aura_settings_2);
  }
  // Set directly instead of through switch_aura_slot, which would first save the old style's form
  // over a slot just loaded.
  current_aura_slot = 0;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(0);
  }
  _refresh_swap_aura_menu();
  show_slot(0);
  loading_aura_slot = false;
}

// Reads the cache, not the form, and returns hidden and empty slots too, so positions in the list
// match slot numbers.
std::vector<sim::AuraSlot> AuraSlots::aura_slots() const {
  std::vector<sim::AuraSlot> slots;
  for (std::size_t i = 0; i < aura_show.size(); ++i)
    slots.push_back({aura_show[i], as_settings(aura_settings_cache[i])});
  return slots;
}

void AuraSlots::write_style(sim::StyleRecord& record) {
  save_current_aura_slot();
  // The third slot is carried by this list alone, since the older keys below have room for the
  // first two.
  record.auras = aura_slots();
  record.show_aura = aura_show[0];
  record.aura_settings = as_settings(aura_settings_cache[0]);
  record.show_aura_2 = aura_show[1];
  record.aura_settings_2 = as_settings(aura_settings_cache[1]);
}

}  // namespace app
