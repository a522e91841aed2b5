#pragma once
// The mutant's rule for its roll's direction selector, applied each turn: the downward roll (S) is
// offered only in the air, and a pressed S on the ground becomes the forward direction (W facing
// left, E otherwise). The fighter does the same with a grounded S from a record, so the two agree.
// The generic move data panel builds the selector from the declaration; it calls this once a turn
// for the mutant's "Roll" (MoveDataPanel::fighter_update).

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
