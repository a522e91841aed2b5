#pragma once
// The mutant's roll rule for a lone direction selector: the answers of the roll's direction hooks
// (MutantRoll: the downward roll S only in the air, a pressed S on the ground turned forward). The
// action panel asks those hooks itself for every move (MoveDataPanel::fighter_update); this applies
// them to a selector built outside a panel.

namespace characters::mutant {
class Mutant;
}

namespace app {

class EightWay;

class MutantRollPanel {
 public:
  static void update(EightWay& selector, const characters::mutant::Mutant& mutant);
};

}  // namespace app
