#include "sim/fighter/OfferedMoves.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/Variant.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/object/StateMachine.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

constexpr std::string_view GROUNDED = "Grounded";
constexpr std::string_view AERIAL = "Aerial";

bool contains(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

bool any_in(const std::vector<std::string>& entries, const std::vector<std::string>& list) {
  return std::any_of(entries.begin(), entries.end(),
                     [&list](const std::string& e) { return contains(list, e); });
}

// Every occurrence of from in text becomes to.
std::string replace_word(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The first eight bytes of text as a number that orders as the text does (shorter texts padded with
// zero bytes): texts whose numbers differ compare as their numbers; equal numbers need the whole text.
std::uint64_t name_prefix(const std::string& text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < text.size()) prefix |= static_cast<unsigned char>(text[i]);
  }
  return prefix;
}

const FighterMoveState* move_state(const Fighter& fighter, std::string_view name) {
  return fighter.state_machine ? move_of(fighter.state_machine->get_state(name)) : nullptr;
}

const FighterMoveState* current_move(const Fighter& fighter) { return move_of(fighter.current_state()); }

// What bars candidate from the current state's cancels.
bool is_barred(const Fighter& fighter, const FighterMoveState& current, const FighterMoveState& candidate) {
  if (&candidate == &current && !fighter.turbo_mode) {
    if (fighter.state_hit_cancellable ? !current.move_self_hit_cancellable()
                                      : !current.move_self_interruptable())
      return true;
  }
  const std::vector<std::string>& categories = candidate.move_interrupt_from();
  const std::string& name = candidate.move_node().get_name();
  if (fighter.state_hit_cancellable) {
    const std::vector<std::string>& exceptions = current.move_hit_cancel_exceptions();
    if (contains(exceptions, name) || any_in(categories, exceptions)) return true;
  }
  if (fighter.state_interruptable) {
    const std::vector<std::string>& exceptions = current.move_interrupt_exceptions();
    if (contains(exceptions, name) || any_in(categories, exceptions)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> candidate_categories(const Fighter& fighter) {
  const FighterMoveState* current = current_move(fighter);
  if (!current) return {};
  if (fighter.busy_interrupt) return current->move_busy_interrupt_into();
  std::vector<std::string> categories =
      fighter.state_hit_cancellable ? current->move_hit_cancel_into() : current->move_interrupt_into();
  const Fighter* opponent = fighter.opponent();
  const StateInterface* opponent_state = opponent ? opponent->current_state() : nullptr;
  if (fighter.turbo_mode && !(opponent_state && opponent_state->get_name() == "Grabbed")) {
    categories.emplace_back(fighter.is_grounded() ? GROUNDED : AERIAL);
  }
  const FighterMoveState* opponent_move = move_of(opponent_state);
  const bool opponent_hurt_busy = opponent_move && opponent_move->move_busy_hurt();
  if (fighter.feinting && fighter.state_allows_feint() && !opponent_hurt_busy) {
    categories.emplace_back(GROUNDED);
    categories.emplace_back(AERIAL);
  }
  return categories;
}

std::vector<std::string> offered_moves(const Fighter& fighter) { return offered_moves(fighter, {}); }

std::vector<std::string> offered_moves(const Fighter& fighter, const MoveOfferOptions& options) {
  const StateMachine* machine = fighter.state_machine;
  if (!machine) return {};
  if (fighter.extremely_turbo_mode && !fighter.busy_interrupt) {
    std::set<std::string> offered;
    for (const auto& [name, state] : machine->states_map()) {
      const FighterMoveState* move = move_of(state);
      if (move && move->move_shown_in_menu()) offered.insert(name);
    }
    return {offered.begin(), offered.end()};
  }
  const FighterMoveState* current = current_move(fighter);
  if (!current) return {};
  // Every name filed under a candidate category, each once and in order; the checks on a move do not
  // depend on its category, so each is checked once. The names stay in the fighter's cancel table.
  // Sorted on their first eight bytes first: most names differ there, so few need a whole comparison.
  struct Filed {
    std::uint64_t prefix;
    const std::string* name;
  };
  std::vector<Filed> filed_names;
  std::vector<std::string> categories = candidate_categories(fighter);
  for (std::string& category : categories) {
    if (options.force_grounded) category = replace_word(std::move(category), AERIAL, GROUNDED);
    if (options.force_aerial) category = replace_word(std::move(category), GROUNDED, AERIAL);
    const engine::Variant* filed = fighter.action_cancels.find(category);
    if (!filed || !filed->is_array()) continue;
    for (const engine::Variant& entry : filed->as_array()) {
      if (entry.is_string()) filed_names.push_back({name_prefix(entry.as_string()), &entry.as_string()});
    }
  }
  std::sort(filed_names.begin(), filed_names.end(), [](const Filed& a, const Filed& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : *a.name < *b.name;
  });
  filed_names.erase(std::unique(filed_names.begin(), filed_names.end(),
                                [](const Filed& a, const Filed& b) {
                                  return a.prefix == b.prefix && *a.name == *b.name;
                                }),
                    filed_names.end());
  std::vector<std::string> moves;
  moves.reserve(filed_names.size());
  for (const auto& [prefix, name] : filed_names) {
    const FighterMoveState* move = move_state(fighter, *name);
    if (!move || !move->move_shown_in_menu()) continue;
    if (!move->move_is_usable_with_grounded_check(options.force_aerial, options.force_grounded)) continue;
    if (!move->move_allowed_in_stance() || is_barred(fighter, *current, *move)) continue;
    moves.push_back(*name);
  }
  return moves;
}

bool is_move_offered(const Fighter& fighter, std::string_view state_name) {
  return is_move_offered(fighter, state_name, {});
}

// The same rule as offered_moves for one name: the checks on the move do not depend on the category
// it is filed under, so only its filing is looked up. Every record played back asks this, so it must
// not build the whole list.
bool is_move_offered(const Fighter& fighter, std::string_view state_name, const MoveOfferOptions& options) {
  const StateMachine* machine = fighter.state_machine;
  if (!machine) return false;
  const FighterMoveState* move = move_state(fighter, state_name);
  if (!move || !move->move_shown_in_menu()) return false;
  if (fighter.extremely_turbo_mode && !fighter.busy_interrupt) return true;
  const FighterMoveState* current = current_move(fighter);
  if (!current) return false;
  bool filed = false;
  for (std::string category : candidate_categories(fighter)) {
    if (options.force_grounded) category = replace_word(std::move(category), AERIAL, GROUNDED);
    if (options.force_aerial) category = replace_word(std::move(category), GROUNDED, AERIAL);
    const engine::Variant* entries = fighter.action_cancels.find(category);
    if (!entries || !entries->is_array()) continue;
    const engine::Array& list = entries->as_array();
    filed = std::any_of(list.begin(), list.end(), [state_name](const engine::Variant& entry) {
      return entry.is_string() && entry.as_string() == state_name;
    });
    if (filed) break;
  }
  return filed && move->move_is_usable_with_grounded_check(options.force_aerial, options.force_grounded) &&
         move->move_allowed_in_stance() && !is_barred(fighter, *current, *move);
}

}  // namespace sim
