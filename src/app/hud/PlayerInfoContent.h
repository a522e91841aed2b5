#pragma once
// A fighter's own part of its info panel (its stores, charges, pips...). The fighter's presentation
// code derives from this and registers a maker under the fighter's `player_info_scene` declaration
// (PlayerInfoRegistry); the info panel builds it into its slot and drives it. It only reads the fighter.

#include <cstdint>

#include <QWidget>

namespace sim {
class Fighter;
}

namespace app {

class PlayerInfoContent : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerInfoContent(QWidget* parent = nullptr) : QWidget(parent) {}

  // Once, when the panel gets its fighter: side 2 mirrors its layout here (alignment, order of its
  // pips, fill direction of its bars).
  virtual void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
    (void)fighter;
    (void)player_id;
  }
  // Each frame while the fighter exists.
  virtual void frame(const sim::Fighter& fighter) { (void)fighter; }
};

}  // namespace app
