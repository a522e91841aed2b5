#pragma once
// One side's panel on the character select: "P1" or "P2", the portrait of the character hovered or
// chosen for that side (mirrored for player 2), its name, and two menu buttons under the portrait. The
// style menu picks one saved style or none; the random-style menu picks a style list, from which a style
// is drawn for every match. A side has a fixed style, a list or neither: a choice in one menu ends the
// other's. The panel of the player on this machine writes the last fixed style into the player data
// as "last_style" and restores it when the screen opens.
//
// The menus read the folders anew each time they open. They pop up above the whole screen, so they
// are children of the panel's parent (the screen) rather than of the panel, which would clip them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

#include "app/view/Portrait.h"
#include "app/view/particles/CustomTrailParticle.h"
#include "app/widgets/StyleDropDown.h"
#include "engine/Variant.h"
#include "sim/style/AuraEntries.h"
#include "sim/style/StyleRecord.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace app {

class Global;

// What a panel shows of a character.
struct CharacterDisplayData {
  std::string name;
  Portrait portrait;
  engine::Variant limb_data;  // nil when the character offers none
  bool use_extra_color_1 = false;
  QColor extra_color_1;
  bool use_extra_color_2 = false;
  QColor extra_color_2;
};

// The portrait image rect: draws a portrait with its material, mirrored when asked.
class PortraitView : public QWidget {
  Q_OBJECT

 public:
  explicit PortraitView(QWidget* parent = nullptr);
  void set_portrait(const Portrait& portrait);
  const Portrait& portrait() const { return portrait_; }
  PortraitMaterial material;
  bool mirrored = false;
  // The style's auras, drawn over the portrait in its own pixels.
  std::vector<std::unique_ptr<particles::CustomTrailParticle>> aura_particles;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Portrait portrait_;
};

class CharacterDisplay : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* STYLE_OFF = "style: off";
  static constexpr const char* RANDOM_OFF = "random style: off";
  static constexpr int ITEM_GAP = 2;

  CharacterDisplay(Global& global, int player_id, QWidget* parent = nullptr);

  // Each opening: the menus closed, their buttons shown unless `menus_shown` is false (online, the
  // opponent's side).
  void init(bool menus_shown = true);
  void load_character_data(const CharacterDisplayData& data);
  void set_enabled(bool on);
  // One frame later: the saved "last_style" is applied when one of the saved styles has that path.
  void load_last_style();
  // The style this side takes into a match: a pick from the chosen list with the seed, else the
  // chosen style, or nil.
  engine::Variant get_style_for_match(std::int64_t seed_value) const;
  // Applies a style (or nil) to the portrait and announces it.
  void _on_style_selected(const engine::Variant& style);
  // Frees the aura emitters on the portrait and makes those of the selected style.
  void _refresh_auras();
  // One frame of the auras on the portrait (the select's frame, while it is shown).
  void tick_auras();
  const std::vector<std::unique_ptr<particles::CustomTrailParticle>>& aura_particles() const {
    return portrait_->aura_particles;
  }
  particles::CustomTrailParticle* aura_particle() const {
    return portrait_->aura_particles.empty() ? nullptr : portrait_->aura_particles.front().get();
  }

  // The menus: a second press closes a menu, opening one closes the other.
  void _open_style_menu();
  void _open_random_menu();
  void _on_style_option_pressed(int index);
  void _on_random_option_pressed(int index);
  // Closes whichever menu is open; false when none was.
  bool close_menus();
  int _menu_item_height() const;
  int _menu_width(const std::vector<QPushButton*>& items) const;

  int player_id() const { return player_id_; }
  bool save_style = false;
  // Where the saved styles come from (the user's "custom" folder unless a test says otherwise).
  std::function<SavedStyles()> load_styles;
  const engine::Variant& selected_style() const { return selected_style_; }
  const engine::Dictionary& selected_list_data() const { return selected_list_data_; }
  QLabel* player_label() const { return player_label_; }
  QLabel* character_label() const { return character_label_; }
  PortraitView* character_portrait() const { return portrait_; }
  QPushButton* style_menu_button() const { return style_button_; }
  QPushButton* random_menu_button() const { return random_button_; }
  QFrame* style_menu() const { return style_menu_.frame; }
  QFrame* random_menu() const { return random_menu_.frame; }
  QScrollArea* style_scroll() const { return style_menu_.scroll; }
  const std::vector<QPushButton*>& style_items() const { return style_menu_.items; }
  const std::vector<QPushButton*>& random_items() const { return random_menu_.items; }

 Q_SIGNALS:
  void style_selected(const engine::Variant& style);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  struct Menu {
    QFrame* frame = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* box = nullptr;
    std::vector<QPushButton*> items;
  };
  struct StyleOption {
    engine::Variant style;
    std::string path;
  };

  Menu make_menu(const char* name, const char* scroll_name, const char* items_name);
  void _rebuild_style_options();
  void _rebuild_random_options();
  void fill(Menu& menu, const std::vector<QString>& texts, void (CharacterDisplay::*pressed)(int));
  void _place_menu(Menu& menu, const QPushButton* button);
  void open_menu(Menu& menu, Menu& other, void (CharacterDisplay::*rebuild)(), const QPushButton* button);
  void _on_mobile_ui_changed();
  std::vector<StyleOption> read_style_options();
  bool _create_display_particle(const sim::AuraEntry& entry);
  std::optional<engine::Dictionary> _display_limb_entry(const std::string& limb) const;
  QPointF _display_aura_pos(const engine::Dictionary& entry) const;
  double _display_aura_rotation(const engine::Dictionary& entry) const;

  Global& global_;
  int player_id_;
  engine::Variant selected_style_;
  engine::Dictionary selected_list_data_;
  engine::Variant character_limb_data_;
  // The checked style the emitters were made from (their entries point into its slots).
  std::optional<sim::StyleRecord> aura_style_;
  std::vector<sim::AuraSlot> aura_slots_;
  particles::ParticleBudget aura_budget_;
  std::vector<QTransform> aura_holders_;
  std::uint32_t aura_serial_ = 0;
  std::vector<StyleOption> style_options_;
  std::vector<std::string> style_refusals_;
  engine::Array random_options_;
  QLabel* player_label_ = nullptr;
  QLabel* character_label_ = nullptr;
  PortraitView* portrait_ = nullptr;
  QWidget* style_buttons_ = nullptr;
  QPushButton* style_button_ = nullptr;
  QPushButton* random_button_ = nullptr;
  Menu style_menu_;
  Menu random_menu_;
};

}  // namespace app
