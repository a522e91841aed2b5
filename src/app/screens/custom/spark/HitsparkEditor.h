#pragma once
// The style editor's hit spark section: the ten preset sparks as buttons on the first tab, and on the
// second the custom spark (a sprite set, two particle slots each edited in the particle settings form
// and shown or not, and whether a left-facing spark is only mirrored), with copy and paste of a slot,
// a swap of the two slots, and copy and paste of the whole custom spark. The preview (HitsparkDisplay,
// placed by the screen) plays the chosen spark in a loop at match speed; the screen calls
// physics_frame once a physics step while it is shown.
//
// The custom design is kept whatever preset is chosen: the record carries both. Every slot the editor
// holds has been through the particle settings check, so what it saves is what a load keeps. Loads,
// switches and pastes fill the controls under the loading flags, so none of that stores, marks or
// restarts anything once per control.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/custom/SlotClipboard.h"
#include "app/widgets/CollapsibleSection.h"
#include "engine/Variant.h"
#include "sim/style/StyleRecord.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabBar;
class QWidget;

namespace app {

class HitsparkDisplay;
class ParticleSettingsForm;
class UIManager;

class HitsparkEditor : public CollapsibleSection {
  Q_OBJECT

 public:
  static constexpr int HITSPARK_PARTICLE_SLOT_COUNT = 2;
  static constexpr int PRESET_TAB = 0;
  static constexpr int CUSTOM_TAB = 1;

  // The preview box goes into `display_parent`, where the screen places it.
  HitsparkEditor(UIManager* ui, QWidget* display_parent, QWidget* parent = nullptr);
  ~HitsparkEditor() override;

  HitsparkDisplay* display() const { return display_; }

  // ---- Choosing and the preview ----
  void select_hitspark(const std::string& name);
  void spawn_hitspark();
  // One physics step of the preview: a new spark when the last one ended, else one tick.
  void physics_frame();

  // ---- The configuration ----
  // The record's "custom_hitspark" as it stands (six keys).
  engine::Dictionary get_custom_hitspark_config() const;
  // The same for the style record, with the form's settings as the current slot's.
  sim::CustomHitspark custom_hitspark() const;
  // The default settings of a slot: the particle defaults bursting at once, in front of the sprite.
  static engine::Dictionary _default_hitspark_particles();

  // ---- Slots ----
  void save_current_hitspark_particle_slot();
  void switch_hitspark_particle_slot(int slot);

  // ---- A loaded style ----
  void load_style(const sim::StyleRecord& record);

  // ---- Handlers ----
  void _on_hitspark_tab_changed(int tab);
  void _on_custom_hitspark_sprite_selected(int index);
  void _on_hitspark_particles_changed(const engine::Dictionary& settings);
  void _on_show_hitspark_particles_toggled(bool on);
  void _on_hitspark_flip_when_facing_left_toggled(bool on);
  void _on_hitspark_particle_slot_tab_changed(int tab);
  void _on_copy_hitspark_particles_pressed();
  void _on_paste_hitspark_particles_pressed();
  void _on_swap_hitspark_particles_pressed();
  void _on_copy_hitspark_pressed();
  void _on_paste_hitspark_pressed();

  // ---- State ----
  std::string selected_hitspark = "bash";
  std::string custom_hitspark_sprite;
  std::array<std::optional<engine::Dictionary>, HITSPARK_PARTICLE_SLOT_COUNT> custom_hitspark_particles;
  std::array<bool, HITSPARK_PARTICLE_SLOT_COUNT> custom_hitspark_show_particles{false, false};
  int current_hitspark_particle_slot = 0;
  bool custom_hitspark_flip_when_facing_left = false;
  // The copied slot, and the copied whole custom spark.
  SlotClipboard hitspark_particles_clipboard;
  SlotClipboard hitspark_clipboard;
  bool loading_hitspark_particle_slot = false;
  bool loading_hitspark_particles = false;

  // ---- Controls ----
  QPushButton* preset_button(const std::string& name) const;
  QTabBar* tabs() const { return tabs_; }
  QTabBar* slot_tabs() const { return hitspark_particle_slot_tabs_; }
  QComboBox* sprite_option() const { return sprite_option_; }
  ParticleSettingsForm* form() const { return form_; }
  QCheckBox* show_particles() const { return show_particles_; }
  QCheckBox* flip_when_facing_left() const { return flip_when_facing_left_; }
  QPushButton* copy_hitspark_particles_button = nullptr;
  QPushButton* paste_hitspark_particles_button = nullptr;
  QPushButton* swap_hitspark_particles_button = nullptr;
  QPushButton* copy_hitspark_button = nullptr;
  QPushButton* paste_hitspark_button = nullptr;

 Q_SIGNALS:
  // A user edit of the style (never a load, a switch or a tab change).
  void style_modified();

 private:
  // The chosen preset's button is the one shown pressed.
  void show_chosen_preset();
  void build_presets(QWidget* page);
  void build_custom(QWidget* page);
  void mark_modified();
  // The slot's settings, or the defaults for a slot that holds none, into the form.
  void load_form(int slot);
  void show_slot_controls(int slot);
  void show_sprite(const std::string& sprite);
  void fit_tabs();

  UIManager* ui_ = nullptr;
  bool loading_style_ = false;
  std::uint32_t spawn_serial_ = 0;
  HitsparkDisplay* display_ = nullptr;
  QTabBar* tabs_ = nullptr;
  std::array<QWidget*, 2> pages_{};
  QWidget* preset_container_ = nullptr;
  std::vector<QPushButton*> preset_buttons_;
  QComboBox* sprite_option_ = nullptr;
  QCheckBox* flip_when_facing_left_ = nullptr;
  QCheckBox* show_particles_ = nullptr;
  QTabBar* hitspark_particle_slot_tabs_ = nullptr;
  ParticleSettingsForm* form_ = nullptr;
  // The form's own state before any slot was loaded into it.
  engine::Dictionary pristine_;
};

}  // namespace app
