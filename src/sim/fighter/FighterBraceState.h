#pragma once
// What a fighter's hit intake asks of the brace move it is in (FighterMoveState::move_brace): whether
// it is bracing and which hits it counters. The brace state class implements this; what a counter
// changes is the fighter's.

namespace sim {

class HitboxData;

class FighterBraceState {
 public:
  virtual ~FighterBraceState() = default;

  virtual bool brace_bracing() const = 0;
  virtual void brace_set_bracing(bool bracing) = 0;
  virtual bool brace_counters(const HitboxData& record) const = 0;
};

}  // namespace sim
