#pragma once
// The style's three aura slots on the customization screen: one particle settings form (TrailSettings)
// edits the current slot, a tab bar switches slots, ShowAura shows or hides the current one, copy, paste
// and "swap with..." move settings between slots, and SyncAuraChanges copies each edit of one slot to the
// other two (only the keys the edit touched; an empty slot takes the whole settings).
//
// A slot holds what the form last stored, or none until it is first stored; none is also what the style
// record carries for it. Loading a slot into the form sets dozens of controls, each of which reports a
// change: while `loading_aura_slot` is set those reports store, sync and mark nothing.
//
// The slots leave the editor the way the style check reads them back: each stored dictionary is the
// checked form of what the form wrote, so a saved style loads into the same slots.

#include <array>
#include <optional>
#include <vector>

#include <QWidget>

#include "app/screens/custom/SlotClipboard.h"
#include "engine/Variant.h"
#include "sim/style/StyleRecord.h"

class QCheckBox;
class QPushButton;
class QTabBar;

namespace app {

class ParticleSettingsForm;

class AuraSlots : public QWidget {
  Q_OBJECT

 public:
  static constexpr int AURA_SLOT_COUNT = 3;

  explicit AuraSlots(QWidget* parent = nullptr);
  ~AuraSlots() override;

  // ---- The style record ----
  // Empties the three slots, fills them from "auras" (or the two older keys), shows slot 1. Nothing of
  // it counts as an edit.
  void load_style(const sim::StyleRecord& record);
  // Stores the current slot, then writes "auras" (three slots) and the two older keys.
  void write_style(sim::StyleRecord& record);
  // The slots as the record holds them (for the preview).
  std::vector<sim::AuraSlot> aura_slots() const;

  // ---- Slots ----
  void save_current_aura_slot();
  void switch_aura_slot(int slot);
  void _on_copy_aura_pressed();
  void _on_paste_aura_pressed();
  void _on_swap_aura_with_slot(int other);

  int current_aura_slot = 0;
  std::array<bool, AURA_SLOT_COUNT> aura_show{};
  std::array<std::optional<engine::Dictionary>, AURA_SLOT_COUNT> aura_settings_cache;
  bool loading_aura_slot = false;

  ParticleSettingsForm* form() const { return form_; }
  QTabBar* slot_tabs() const { return tabs_; }
  QPushButton* show_aura() const { return show_aura_; }
  QCheckBox* sync() const { return sync_; }
  QPushButton* copy_button() const { return copy_; }
  QPushButton* paste_button() const { return paste_; }
  SlotSwapMenu* swap_menu() const { return swap_; }

 Q_SIGNALS:
  // A user edit of the auras (the style is modified).
  void edited();
  // The slots' contents or the current slot changed: rebuild the preview, now or at the end of the frame.
  void preview_changed(bool now);

 private:
  void _on_trail_settings_changed();
  void _on_show_aura_pressed();
  void _refresh_swap_aura_menu();
  // Shows a slot in the toggle and the form (the defaults for an empty slot), under the loading flag.
  void show_slot(int slot);

  ParticleSettingsForm* form_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QPushButton* show_aura_ = nullptr;
  QCheckBox* sync_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* paste_ = nullptr;
  SlotSwapMenu* swap_ = nullptr;
  SlotClipboard clipboard_;
};

}  // namespace app
