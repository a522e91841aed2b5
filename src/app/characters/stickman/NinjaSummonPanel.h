#pragma once
// The ninja's rule for its summon's direction selector, applied each turn: the sideways directions
// (the kunai thrower) are offered only while the thrower is not out, straight down (the slide
// kicker) only while the kicker is not. The fighter's check refuses the same directions from a
// record. The generic move data panel builds the selector from the declaration and calls this once
// a turn for the ninja's "Summon" (MoveDataPanel::fighter_update).

namespace characters::stickman {
class Ninja;
}

namespace sim {
struct MoveOption;
}

namespace app {

class EightWay;

class NinjaSummonPanel {
 public:
  static void update(EightWay& selector, const sim::MoveOption& declared,
                     const characters::stickman::Ninja& ninja);
};

}  // namespace app
