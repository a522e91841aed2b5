#pragma once
// The light nunchuk: right after a heavy one (or a charged light one) it is charged and throws a whip
// wave at frame 4; a high aim turns it into "NunChukLightHigh".

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NunChuk.h"

namespace characters::stickman {

class NunChukLight : public NunChuk {
  STILLFRAME_NODE(NunChukLight)

  NunChukLight() = default;
  explicit NunChukLight(std::string name) : NunChuk(std::move(name)) {}

  bool charged = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_4();
};

}  // namespace characters::stickman
