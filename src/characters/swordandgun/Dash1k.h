#pragma once
// The install's forward dash: the shared dash unchanged, a state of its own so that continuing it
// restarts it (the cowboy lists it among the hold restarts).

#include <string>
#include <utility>

#include "sim/states/Dash.h"

namespace characters::swordandgun {

class Dash1k : public sim::Dash {
  STILLFRAME_NODE(Dash1k)

  Dash1k() = default;
  explicit Dash1k(std::string name) : Dash(std::move(name)) {}
};

}  // namespace characters::swordandgun
