#pragma once
// What an object needs of a state on a timeline (the states of every object of the game): the
// object drives its machine and reads and steers its current state through this, next to what the
// machine itself offers (StateInterface). The state class implements it next to its own fields; a
// state of the machine answers it through StateInterface::timed. The names carry a prefix so that
// they never collide with the state's own field names.

#include <cstdint>
#include <string>

namespace engine {
class Node;
}

namespace sim {

class BaseObj;

class TimedState {
 public:
  virtual ~TimedState() = default;

  // The tick counter: -1 from the entry until the state's first tick, then its frame.
  virtual std::int64_t timed_tick() const = 0;
  virtual void timed_set_tick(std::int64_t tick) = 0;
  // The counter reached the state's length, and the state is not endless: it gives way to its
  // fallback state.
  virtual bool timed_ran_its_length() const = 0;
  virtual const std::string& timed_fallback_state() const = 0;
  // The place of one of the state's hitboxes in the order it schedules them; -1 for a node that is
  // none of its own.
  virtual std::int64_t timed_hitbox_rank(const engine::Node& hitbox) const = 0;

  // What the object tells its current state: a detect box touched an object; its attack was blocked
  // (the state counts the block) or perfect-parried, and by whom.
  virtual void timed_detect(BaseObj& object) = 0;
  virtual void timed_got_blocked() = 0;
  virtual void timed_got_blocked_by(BaseObj& defender) = 0;
  // The hitlag a perfect parry of the state's attack adds to the object.
  virtual std::int64_t timed_parry_hitlag() const = 0;
  virtual void timed_got_parried() = 0;
  virtual void timed_got_parried_by(BaseObj& defender) = 0;
};

}  // namespace sim
