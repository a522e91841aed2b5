#pragma once
// A character's own drawing beyond its skeleton and props: lines behind every object and fighter, the
// looks of its objects, a turn of the whole figure, and particles over it. Registered by the
// fighter's class; the view asks it for each fighter it draws and for each object a fighter owns.
// Everything is drawn from the match as it stands (state, ticks, fields) in world units, so the
// ghost, a replay and an undo all look alike, and drawing keeps no state of its own.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Variant.h"

class QPainter;

namespace sim {
class BaseObj;
class Fighter;
}  // namespace sim

namespace app {

class CharacterArt {
 public:
  virtual ~CharacterArt() = default;
  // Behind every object and fighter of the match.
  virtual void draw_behind(QPainter& /*painter*/, const sim::Fighter& /*fighter*/) const {}
  // One of the fighter's objects; false leaves it to the view's plain mark.
  virtual bool draw_object(QPainter& /*painter*/, const sim::BaseObj& /*object*/) const { return false; }
  // The turn (radians, clockwise on screen) of the whole figure about its middle, 0 for none.
  virtual double body_turn(const sim::Fighter& /*fighter*/) const { return 0.0; }
  // Over the fighter, drawn at `at` (its feet as drawn).
  virtual void draw_over(QPainter& /*painter*/, const sim::Fighter& /*fighter*/,
                         engine::Vector2 /*at*/) const {}
};

class CharacterArtRegistry {
 public:
  // The game's registry; tests make their own.
  static CharacterArtRegistry& instance();
  // The art of fighters of a class (or a class derived from it); a later one replaces the earlier.
  void add(const std::string& fighter_class, std::unique_ptr<CharacterArt> art);
  // Null when none is registered.
  const CharacterArt* find(const sim::Fighter& fighter) const;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<CharacterArt>>> arts_;
};

}  // namespace app
