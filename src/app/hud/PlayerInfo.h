#pragma once
// A fighter's info panel: the generic part every fighter has (the side's portrait) and a slot for the
// fighter's own part, built from the fighter's `player_info_scene` declaration through the
// PlayerInfoRegistry. Side 2's panel mirrors side 1's: the portrait stands at the right end.
//
// The panel may be moved between places (the per-side places of a replay, the active player's place of
// a live turn); each move is reported with on_position_changed. It holds its fighter weakly: once the
// fighter is freed (the match was replaced) the panel frees itself at its next frame.

#include <cstdint>

#include <QPixmap>
#include <QWidget>

#include "engine/NodeRef.h"

namespace sim {
class Fighter;
}

namespace app {

class PlayerInfoContent;
class PlayerInfoRegistry;

class PlayerInfo : public QWidget {
  Q_OBJECT

 public:
  static constexpr int PORTRAIT_SIZE = 32;
  static constexpr int SPACING = 4;
  static constexpr int PANEL_WIDTH = 124;

  // A null registry means the game's one.
  explicit PlayerInfo(QWidget* parent = nullptr, const PlayerInfoRegistry* registry = nullptr);

  // Keeps the fighter and takes its side from its `id`; builds the fighter's own part, if it declares
  // one that is registered. Meant to be called once, right after the panel is made.
  void set_fighter(const sim::Fighter* fighter);
  // The bottom bar reports where it placed the panel.
  void on_position_changed(bool under_healthbar) { under_healthbar_ = under_healthbar; }
  // The per-frame step; false once the fighter is gone (the panel then frees itself).
  bool frame();

  // The fighter, or null before set_fighter and once it is freed.
  const sim::Fighter* fighter() const;
  std::int64_t player_id() const { return player_id_; }
  bool under_healthbar() const { return under_healthbar_; }
  PlayerInfoContent* content() const { return content_; }

  // The portrait shown in the panel (made elsewhere, recoloured for the side or the style); a null
  // picture leaves the frame empty. It is scaled to the portrait's square once, here.
  void set_portrait(const QPixmap& portrait);
  const QPixmap& portrait() const { return portrait_; }
  QRect portrait_rect() const;
  QRect content_rect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scale_portrait();

  const PlayerInfoRegistry* registry_;
  engine::NodeRef fighter_;
  bool has_fighter_ = false;
  bool freed_ = false;
  std::int64_t player_id_ = 1;
  bool under_healthbar_ = false;
  PlayerInfoContent* content_ = nullptr;
  QPixmap portrait_;
  QPixmap scaled_portrait_;
};

}  // namespace app
