#pragma once
// The hook surface of fighters: every object hook, plus the fighter's own call points. Like ObjHooks
// the shipped surface does nothing, and a fighter attaches its "Hooks" child only while mods are
// active. Every call point tests the attached node first, so with mods off each costs one test.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Variant.h"
#include "sim/object/ObjHooks.h"

namespace sim {

class FighterHooks : public ObjHooks {
  STILLFRAME_NODE(FighterHooks)

  FighterHooks() = default;
  explicit FighterHooks(std::string name) : ObjHooks(std::move(name)) {}

  // At the start of the turn step, before the fighter's tick.
  virtual void tick_before() {}
  // A confirmed hit of any source; then one of the two below when the source is known.
  virtual void got_hit() {}
  virtual void got_hit_by_fighter() {}
  virtual void got_hit_by_projectile() {}
  // After a perfect parry, once `parried` was emitted.
  virtual void parried() {}
  // At the end of the fighter's half of a clash, once `clashed` was emitted.
  virtual void clashed() {}
  // Once `super_started` was emitted, with the same freeze length.
  virtual void super_started(std::int64_t /*freeze_ticks*/) {}
  // At the end of taking a chosen action, with what `action_selected` announced ("Forfeit" for a
  // state that was not usable).
  virtual void action_selected(const engine::Variant& /*action*/, const engine::Variant& /*data*/,
                               const engine::Variant& /*extra*/) {}
};

}  // namespace sim
