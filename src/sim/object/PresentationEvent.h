#pragma once
// What the simulation asks the view to show or play. Simulated code never draws or plays anything:
// it records these on the match, the view consumes them after each tick, and ghost matches and
// resimulation drop them. Objects are named by obj_name, never by pointer, so an event stays
// meaningful whatever happens to the object afterwards.

#include <cstdint>
#include <string>

#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"

namespace sim {

struct PresentationEvent {
  enum class Kind {
    PlaySound,      // name: the sound player under the object's "Sounds"
    StopSound,      // name
    Effect,         // scene at position (world), facing, rotation, flip_only, config
    AfterImage,     // as Effect: scene is the after-image, made directly
    HitSpark,       // as Effect: the spark of a landed hit
    LimbEffect,     // scene attached to the object's limb `name`
    StopParticles,  // every effect under the object's particles stops emitting
    CameraBump,     // direction, amount, time
    CameraFocus,    // the camera follows the object (name empty: releases the focus)
    Rumble,         // amount, ticks: the object's sprite shakes
    DebugText,      // text: the object's debug label
  };

  Kind kind = Kind::Effect;
  std::string object;  // obj_name of the object that asked
  std::int64_t tick = 0;
  std::string name;  // sound name, limb name or effect scene
  FixedVec2 position;
  FixedVec2 direction;
  std::int64_t facing = 1;
  Fixed rotation;             // radians
  bool flip_only = false;     // mirrored by its scale without the half-turn rotation
  engine::Dictionary config;  // the style's custom hit-spark settings, when they apply
  Fixed amount;
  std::int64_t ticks = 0;
  Fixed time;  // seconds
  std::string text;
};

}  // namespace sim
