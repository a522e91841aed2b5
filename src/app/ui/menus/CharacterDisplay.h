#pragma once
// One side's panel on the character select: "P1" or "P2", the portrait of the character hovered or
// chosen for that side (mirrored for player 2), and its name. The side's style comes from the saved
// styles; the panel of the player on this machine writes the last chosen one into the player data as
// "last_style" and restores it when the screen opens.

#include <functional>
#include <string>

#include <QColor>
#include <QWidget>

#include "app/view/Portrait.h"
#include "engine/Variant.h"

class QLabel;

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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Portrait portrait_;
};

class CharacterDisplay : public QWidget {
  Q_OBJECT

 public:
  // The saved styles, each a dictionary {"style": record, "path": file}, in menu order.
  using StyleEntries = std::function<engine::Array()>;

  CharacterDisplay(Global& global, int player_id, QWidget* parent = nullptr);

  void init();
  void load_character_data(const CharacterDisplayData& data);
  void set_enabled(bool on);
  // One frame later: the saved "last_style" is applied when one of the saved styles has that path.
  void load_last_style();
  // The style this side takes into a match: the chosen one, or nil.
  engine::Variant get_style_for_match(std::int64_t seed_value) const;
  // Applies a style (or nil) to the portrait and announces it.
  void _on_style_selected(const engine::Variant& style);

  int player_id() const { return player_id_; }
  bool save_style = false;
  StyleEntries style_entries;
  const engine::Variant& selected_style() const { return selected_style_; }
  QLabel* player_label() const { return player_label_; }
  QLabel* character_label() const { return character_label_; }
  PortraitView* character_portrait() const { return portrait_; }

 Q_SIGNALS:
  void style_selected(const engine::Variant& style);

 private:
  Global& global_;
  int player_id_;
  engine::Variant selected_style_;
  engine::Variant character_limb_data_;
  QLabel* player_label_ = nullptr;
  QLabel* character_label_ = nullptr;
  PortraitView* portrait_ = nullptr;
};

}  // namespace app
