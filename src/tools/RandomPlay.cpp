#include "tools/RandomPlay.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/match/Game.h"
#include "sim/states/CharacterState.h"
#include "sim/states/MoveOptions.h"

namespace tools {

namespace {

using Kind = sim::MoveOption::Kind;

constexpr std::int64_t PERCENT_MAX = 100;
// Tries at a point inside a plot's limits before its default is taken.
constexpr int POINT_TRIES = 16;
// The highest prediction: the action type number of a Defense move.
constexpr std::int64_t MAX_PREDICTION = 4;

engine::Dictionary xy(std::int64_t x, std::int64_t y) { return engine::Dictionary{{"x", x}, {"y", y}}; }

// The directions a selector offers: its declaration, narrowed or widened by the move as the panel does.
std::vector<std::size_t> offered_directions(const sim::MoveOption& option, const sim::CharacterState* move) {
  std::vector<std::size_t> enabled;
  for (std::size_t i = 0; i < 9; ++i) {
    bool on = option.direction_enabled(sim::MoveOption::direction_x(i), sim::MoveOption::direction_y(i));
    if (move) {
      if (const std::optional<bool> offered = move->data_option_direction_offered(
              option.name, std::string(sim::MoveOption::DIRECTION_NAMES[i])))
        on = *offered;
    }
    if (on) enabled.push_back(i);
  }
  return enabled;
}

// A move whose direction selector has nothing left to press cannot be sent from the panel.
bool has_data_to_send(const sim::CharacterState& move) {
  for (const sim::MoveOption& option : move.data_options.widgets()) {
    if (option.kind == Kind::Direction && offered_directions(option, &move).empty()) return false;
  }
  return true;
}

}  // namespace

std::int64_t RandomPlay::draw_whole(std::int64_t lo, std::int64_t hi) {
  switch (rng_.randi_range(0, 5)) {
    case 0:
      return lo;
    case 1:
      return hi;
    default:
      return rng_.randi_range(lo, hi);
  }
}

bool RandomPlay::draw_chance(std::int64_t in) { return rng_.randi_range(1, in) == 1; }

engine::Variant RandomPlay::draw_value(const sim::MoveOption& option, bool in_combo,
                                       const sim::CharacterState* move) {
  switch (option.kind) {
    case Kind::Direction: {
      const std::vector<std::size_t> enabled = offered_directions(option, move);
      if (enabled.empty()) return option.default_value.duplicate(true);
      const std::size_t i = enabled[static_cast<std::size_t>(
          rng_.randi_range(0, static_cast<std::int64_t>(enabled.size()) - 1))];
      return xy(sim::MoveOption::direction_x(i), sim::MoveOption::direction_y(i));
    }
    case Kind::Vector:
      // As the panel: outside combos a homing plot sends only its text.
      if (option.homing && !in_combo) return engine::Variant("homing");
      for (int tries = 0; tries < POINT_TRIES; ++tries) {
        const std::int64_t x = draw_whole(option.x_min, option.x_max);
        const std::int64_t y = draw_whole(option.y_min, option.y_max);
        if (x * x + y * y >= option.min_length * option.min_length) return xy(x, y);
      }
      return option.default_value.duplicate(true);
    case Kind::Semicircle: {
      const std::int64_t r = option.range;
      const std::int64_t least = option.min_length * r / PERCENT_MAX;
      for (int tries = 0; tries < POINT_TRIES; ++tries) {
        const std::int64_t x = draw_whole(-r, r);
        const std::int64_t y = draw_whole(-r, 0);
        const std::int64_t length2 = x * x + y * y;
        if (length2 <= r * r && length2 >= least * least) return xy(x, y);
      }
      return option.default_value.duplicate(true);
    }
    case Kind::Slider:
      return engine::Dictionary{{"x", draw_whole(option.min, option.max)}};
    case Kind::Count:
      return engine::Dictionary{{"count", draw_whole(option.min, option.max)}};
    case Kind::Number:
      return draw_whole(option.min, option.max);
    case Kind::Check:
      return rng_.coin_flip();
    case Kind::Height:
      return xy(0, rng_.coin_flip() ? 1 : 0);
  }
  return option.default_value.duplicate(true);
}

engine::Dictionary RandomPlay::pick(const sim::Game& game, std::int64_t side) {
  const sim::Fighter* fighter = game.get_player(side);
  std::vector<std::string> choices{std::string(sim::ACTION_CONTINUE)};
  if (fighter) {
    for (std::string& name : sim::offered_moves(*fighter)) {
      // A forfeit would end nearly every random match in its first turns; scripts test it instead.
      if (name == sim::ACTION_FORFEIT) continue;
      if (const auto* state = dynamic_cast<const sim::CharacterState*>(fighter->get_state(name));
          state && !has_data_to_send(*state))
        continue;
      choices.push_back(std::move(name));
    }
  }
  const std::string action =
      choices[static_cast<std::size_t>(rng_.randi_range(0, static_cast<std::int64_t>(choices.size()) - 1))];

  // The action words ("Forfeit") name no move and take no options.
  const auto* move = fighter && action != sim::ACTION_CONTINUE && action != sim::ACTION_FORFEIT
                         ? dynamic_cast<const sim::CharacterState*>(fighter->get_state(action))
                         : nullptr;
  engine::Variant data;
  if (move && !move->data_options.empty()) {
    const bool in_combo = fighter->combo_count > 0;
    std::vector<engine::Variant> values;
    for (const sim::MoveOption& option : move->data_options.widgets())
      values.push_back(draw_value(option, in_combo, move));
    data = move->data_options.panel_value(values);
    // The move's own rule (a helper already out) may refuse what the widgets allow: draw again,
    // then fall back to the defaults.
    for (int tries = 0; tries < POINT_TRIES && !move->move_data_fault(data).empty(); ++tries) {
      values.clear();
      for (const sim::MoveOption& option : move->data_options.widgets())
        values.push_back(draw_value(option, in_combo, move));
      data = move->data_options.panel_value(values);
    }
    if (!move->move_data_fault(data).empty()) {
      values.clear();
      for (const sim::MoveOption& option : move->data_options.widgets())
        values.push_back(option.default_value.duplicate(true));
      data = move->data_options.panel_value(values);
    }
  }

  // The turn options in the order the panel writes them.
  engine::Dictionary extra;
  const bool steer = !draw_chance(4);
  // Each draw in its own statement: compilers order a call's arguments differently, and a seed must
  // play the same match from every build.
  std::int64_t di_x = 0, di_y = 0;
  if (steer) {
    di_x = draw_whole(-PERCENT_MAX, PERCENT_MAX);
    di_y = draw_whole(-PERCENT_MAX, PERCENT_MAX);
  }
  extra.set("DI", xy(di_x, di_y));
  extra.set("reverse", move && move->reversible && move->flip_allowed() && rng_.coin_flip());
  extra.set("feint", move && move->can_feint() && rng_.coin_flip());
  extra.set("prediction", game.prediction_enabled ? rng_.randi_range(-1, MAX_PREDICTION) : std::int64_t{-1});
  // The character's own options, drawn like a data panel's widgets.
  if (fighter) {
    if (!fighter->extra_options.is_nil()) {
      std::string error;
      if (const std::optional<sim::MoveOptions> options =
              sim::MoveOptions::from_variant(fighter->extra_options, &error)) {
        const bool in_combo = fighter->combo_count > 0;
        // A value the character's own rule refuses now is sent as the option's default.
        for (const sim::MoveOption& option : options->widgets()) {
          extra.set(option.name, draw_value(option, in_combo));
          if (!fighter->character_extra_fault(extra).empty())
            extra.set(option.name, option.default_value.duplicate(true));
        }
      }
    }
  }
  return engine::Dictionary{{"action", action}, {"data", data}, {"extra", extra}};
}

}  // namespace tools
