/*
 * Reads a direction from the move's data and calls one of two helpers with it on frame 4. The
 * ninja's can_summon_kunai and can_summon_kick flags gate the offer, the data check, the spawn and
 * the move's usability alike. This code only clears them, so a helper stays unavailable until
 * something else sets its flag again.
 */
#include "characters/stickman/Summon.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/states/MoveOptions.h"

namespace characters::stickman {

engine::Vector2i Summon::direction_of(const engine::Variant& data) {
  const auto part = [&](const char* key) -> std::int64_t {
    if (!data.is_dictionary()) return 0;
    const engine::Variant v = data.as_dictionary().get(key);
    // A missing or non-integer part counts as 0 and larger values are clamped, so x = 5 with no y
    // reads as (1, 0).
    return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -1, 1) : 0;
  };
  return {part("x"), part("y")};
}

std::optional<bool> Summon::data_option_direction_offered(const std::string& /*name*/,
                                                          const std::string& dir) const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  if (!n) return std::nullopt;
  const auto* named = std::find(std::begin(sim::MoveOption::DIRECTION_NAMES),
                                std::end(sim::MoveOption::DIRECTION_NAMES), dir);
  if (named == std::end(sim::MoveOption::DIRECTION_NAMES)) return std::nullopt;
  const auto i = static_cast<std::size_t>(named - std::begin(sim::MoveOption::DIRECTION_NAMES));
  const bool sideways = sim::MoveOption::direction_x(i) != 0;
  const bool down = !sideways && sim::MoveOption::direction_y(i) > 0;
  // Any sideways direction, diagonals included, belongs to the kunai thrower. Straight up and
  // neutral belong to neither helper and so are refused whatever the flags say.
  const bool free = sideways ? n->can_summon_kunai : down && n->can_summon_kick;
  // As declared while the helper can come; withdrawn while it is out.
  if (free) return std::nullopt;
  return false;
}

std::string Summon::move_data_fault(const engine::Variant& data) const {
  if (std::string fault = CharacterState::move_data_fault(data); !fault.empty()) return fault;
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  // Absent data passes here; direction_of would read it as (0, 0), which the checks below refuse.
  if (!n || data.is_nil()) return {};
  const engine::Vector2i dir = direction_of(data);
  if (dir.x != 0 && !n->can_summon_kunai) return "the kunai thrower is out";
  if (dir.x == 0 && dir.y <= 0) return "only straight down summons the slide kicker";
  if (dir.x == 0 && !n->can_summon_kick) return "the slide kicker is out";
  return {};
}

sim::StateResult Summon::_frame_4() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  const engine::Vector2i dir = direction_of(data);
  // The flags are tested again at the spawn, and each is cleared only once its helper exists, so a
  // failed spawn does not use the helper up.
  if (dir.x != 0 && n->can_summon_kunai) {
    // A level direction spawns the thrower one unit higher than a diagonal does (y grows
    // downward), and the thrower is handed a duplicate of the move's data.
    if (sim::BaseObj* thrower = n->spawn_object(
            KUNAI_SUMMON_SCENE, SPAWN_X, dir.y == 0 ? SPAWN_Y - 1 : SPAWN_Y, true, data.duplicate(true))) {
      thrower->set_facing(n->get_facing_int());
      n->can_summon_kunai = false;
    }
  } else if (dir.x == 0 && dir.y > 0 && n->can_summon_kick) {
    if (sim::BaseObj* kicker = n->spawn_object(SLIDE_SUMMON_SCENE, SPAWN_X, SPAWN_Y)) {
      kicker->set_facing(n->get_facing_int());
      n->can_summon_kick = false;
    }
  }
  return std::nullopt;
}

sim::StateResult Summon::_tick() {
  host->apply_fric();
  host->apply_forces();
  return std::nullopt;
}

bool Summon::is_usable() const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  return CharacterState::is_usable() && n && (n->can_summon_kunai || n->can_summon_kick);
}

}  // namespace characters::stickman
