#include "sim/fighter/FighterActionCheck.h"

#include <cstdint>

#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/object/StateInterface.h"

namespace sim {

namespace {

constexpr std::int64_t DIRECTION_MIN = -100;
constexpr std::int64_t DIRECTION_MAX = 100;
// The widest option panel has a handful of inputs; more is no panel's value.
constexpr std::size_t MAX_WIDGET_ENTRIES = 16;
// A panel of widgets whose values are dictionaries (the parry panel) is the deepest shape.
constexpr int MAX_WIDGET_DEPTH = 2;

bool in_direction_range(const engine::Variant& v) {
  return v.is_int() && v.as_int() >= DIRECTION_MIN && v.as_int() <= DIRECTION_MAX;
}

// Empty when value has the shape of an option widget's value; the fault otherwise.
std::string widget_shape_fault(const engine::Variant& value, const std::string& where, int depth) {
  if (value.is_nil() || value.is_bool() || value.is_int()) return {};
  if (!value.is_dictionary()) return where + " is " + value.to_display_string() + ", not a widget value";
  if (depth >= MAX_WIDGET_DEPTH) return where + " is nested too deeply";
  const engine::Dictionary& dict = value.as_dictionary();
  if (dict.size() > MAX_WIDGET_ENTRIES) return where + " has too many entries";
  for (const auto& [key, entry] : dict) {
    if (!key.is_string()) return where + " has a key that is not a text";
    const std::string inner = where + "." + key.as_string();
    if ((key.as_string() == "x" || key.as_string() == "y") && !in_direction_range(entry)) {
      return inner + " must be a whole number from -100 to 100";
    }
    if (std::string fault = widget_shape_fault(entry, inner, depth + 1); !fault.empty()) return fault;
  }
  return {};
}

std::string extra_fault(const engine::Variant& extra) {
  if (extra.is_nil()) return {};
  if (!extra.is_dictionary()) return "extra must be a dictionary";
  const engine::Dictionary& dict = extra.as_dictionary();
  if (dict.size() > MAX_WIDGET_ENTRIES) return "extra has too many entries";
  for (const auto& [key, value] : dict) {
    if (!key.is_string()) return "extra has a key that is not a text";
    const std::string& name = key.as_string();
    if (name == "DI") {
      if (!value.is_dictionary() || value.as_dictionary().size() != 2 ||
          !in_direction_range(value.as_dictionary().get("x")) ||
          !in_direction_range(value.as_dictionary().get("y"))) {
        return "extra.DI must be {x, y} of whole numbers from -100 to 100";
      }
    } else if (name == "reverse" || name == "feint") {
      if (!value.is_bool()) return "extra." + name + " must be a flag";
    } else if (name == "prediction") {
      if (!value.is_int() || value.as_int() < -1)
        return "extra.prediction must be a whole number of -1 or more";
    } else if (std::string fault = widget_shape_fault(value, "extra." + name, 1); !fault.empty()) {
      return fault;
    }
  }
  return {};
}

bool is_action_word(std::string_view action) {
  return action == ACTION_CONTINUE || action == ACTION_CONTINUE_AUTO || action == ACTION_FORFEIT;
}

// "Forfeit" names the fighter's forfeit move when it has one, and is checked like any move.
bool is_word_for(const Fighter& fighter, std::string_view action) {
  return is_action_word(action) && !(action == ACTION_FORFEIT && fighter.get_state(action));
}

// A peer's or a replay's forfeit stands whatever this viewer's forfeit option says.
bool usable_elsewhere(std::string_view action, ActionSource source) {
  return action == ACTION_FORFEIT && source == ActionSource::Peer;
}

ExtraOptionsJudge extra_options_judge = nullptr;

}  // namespace

void set_extra_options_judge(ExtraOptionsJudge judge) { extra_options_judge = judge; }

ActionCheck check_action(const Fighter& fighter, std::string_view action, const engine::Variant& data,
                         const engine::Variant& extra, ActionSource source) {
  // Built only for a refusal: most checks pass, and every live turn checks several moves.
  const auto quoted = [action] { return "\"" + std::string(action) + "\""; };
  const StateInterface* state = nullptr;
  if (action == ACTION_UNDO) {
    if (source != ActionSource::ActionPanel)
      return ActionCheck::refuse("\"Undo\" only comes from our own panel");
  } else if (!action.empty() && !is_word_for(fighter, action)) {
    state = fighter.get_state(action);
    if (!state) return ActionCheck::refuse(quoted() + " is no state of " + fighter.obj_name);
    // The panel may have forced the air type of the categories; any of the three forms will do. A
    // replay's record is not asked (it was checked when it was made), so the question is not either.
    const auto offered = [&] {
      return is_move_offered(fighter, action) ||
             is_move_offered(fighter, action, MoveOfferOptions{true, false}) ||
             is_move_offered(fighter, action, MoveOfferOptions{false, true});
    };
    if (source != ActionSource::Replay && !usable_elsewhere(action, source) && !offered()) {
      return ActionCheck::refuse(quoted() + " is not offered to " + fighter.obj_name + " now");
    }
  }
  const FighterMoveState* move = move_of(state);
  if (move && move->move_has_data_options()) {
    if (std::string fault = move->move_data_fault(data); !fault.empty())
      return ActionCheck::refuse(quoted() + ": " + fault);
  } else if (move && !move->move_has_data_panel()) {
    if (!data.is_nil()) return ActionCheck::refuse(quoted() + " has no options, but data came with it");
  } else if (std::string fault = widget_shape_fault(data, "data", 0); !fault.empty()) {
    return ActionCheck::refuse(fault);
  }
  if (std::string fault = extra_fault(extra); !fault.empty()) return ActionCheck::refuse(fault);
  // The character's declared options come in the values their widgets give, and pass its own check.
  if (extra_options_judge && !fighter.extra_options.is_nil() && extra.is_dictionary()) {
    if (std::string fault = extra_options_judge(fighter.extra_options, extra.as_dictionary()); !fault.empty())
      return ActionCheck::refuse(fault);
  }
  if (extra.is_dictionary()) {
    if (std::string fault = fighter.character_extra_fault(extra.as_dictionary()); !fault.empty())
      return ActionCheck::refuse(fault);
  }
  return ActionCheck::accept();
}

ActionCheck check_action_record(const Fighter& fighter, const engine::Variant& record, ActionSource source) {
  if (!record.is_dictionary()) return ActionCheck::refuse("an action record must be a dictionary");
  const engine::Dictionary& dict = record.as_dictionary();
  for (const auto& [key, value] : dict) {
    if (!key.is_string() ||
        (key.as_string() != "action" && key.as_string() != "data" && key.as_string() != "extra")) {
      return ActionCheck::refuse("an action record holds only \"action\", \"data\" and \"extra\"");
    }
  }
  const engine::Variant action = dict.get("action");
  if (!action.is_string()) return ActionCheck::refuse("the action of a record must be a text");
  return check_action(fighter, action.as_string(), dict.get("data"), dict.get("extra"), source);
}

}  // namespace sim
