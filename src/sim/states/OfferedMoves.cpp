/*
 * Works out which moves a fighter may go into from its current state. candidate_categories picks
 * the cancel categories that are open, offered_moves looks each one up in the fighter's
 * action_cancels and filters the names filed there, and is_move_offered asks whether one name came
 * through. Nothing is kept between calls, so an answer holds only for the flags and states as they
 * stand at that moment. Names gather in a std::set, which makes the result sorted and free of
 * duplicates.
 */
#include "sim/states/OfferedMoves.h"

#include <algorithm>
#include <set>

#include "engine/Variant.h"
#include "sim/fighter/Fighter.h"
#include "sim/state/StateMachine.h"
#include "sim/states/CharacterState.h"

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
  // The search resumes after the inserted text, so a replacement that contained the searched word
  // could not loop. The word searched for must not be empty, since an empty one matches at every
  // position.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Null when the fighter has no state machine or the state found is not a CharacterState, so
// callers must check the result.
const CharacterState* move_state(const Fighter& fighter, std::string_view name) {
  return fighter.state_machine ? dynamic_cast<const CharacterState*>(fighter.state_machine->get_state(name))
                               : nullptr;
}

const CharacterState* current_move(const Fighter& fighter) {
  return dynamic_cast<const CharacterState*>(fighter.current_state());
}

// What bars candidate from the current state's cancels.
bool is_barred(const Fighter& fighter, const CharacterState& current, const CharacterState& candidate) {
  // Going from a move into itself needs a permission of its own: self_hit_cancellable while a hit
  // has opened cancels, self_interruptable otherwise. turbo_mode lifts only this test; the
  // exception lists below still apply.
  if (&candidate == &current && !fighter.turbo_mode) {
    if (fighter.state_hit_cancellable ? !current.self_hit_cancellable : !current.self_interruptable)
      return true;
  }
  const std::vector<std::string> categories = candidate.get_interrupt_from();
  const std::string name = candidate.get_name();
  if (fighter.state_hit_cancellable) {
    const std::vector<std::string> exceptions = current.get_hit_cancel_exceptions();
    // An exception may name the candidate itself or a category from its interrupt_from list, and
    // either match bars it.
    if (contains(exceptions, name) || any_in(categories, exceptions)) return true;
  }
  // Not an else branch: when both flags are set, the candidate must pass both exception lists.
  if (fighter.state_interruptable) {
    const std::vector<std::string> exceptions = current.get_interrupt_exceptions();
    if (contains(exceptions, name) || any_in(categories, exceptions)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> candidate_categories(const Fighter& fighter) {
  const CharacterState* current = current_move(fighter);
  if (!current) return {};
  // A busy interrupt replaces everything below, so neither turbo nor a feint can add categories to
  // it.
  if (fighter.busy_interrupt) return current->get_busy_interrupt_into();
  std::vector<std::string> categories =
      fighter.state_hit_cancellable ? current->get_hit_cancel_into() : current->get_interrupt_into();
  const Fighter* opponent = fighter.opponent();
  const StateInterface* opponent_state = opponent ? opponent->current_state() : nullptr;
  // Turbo adds the one category that fits where the fighter stands, unless the opponent is in
  // "Grabbed". Having no opponent, or one without a state, does not hold it back.
  if (fighter.turbo_mode && !(opponent_state && opponent_state->get_name() == "Grabbed")) {
    categories.emplace_back(fighter.is_grounded() ? GROUNDED : AERIAL);
  }
  const auto* opponent_move = dynamic_cast<const CharacterState*>(opponent_state);
  const bool opponent_hurt_busy =
      opponent_move && opponent_move->busy_interrupt_type == CharacterState::BusyInterrupt::Hurt;
  // A feint opens both categories wherever the fighter stands, but not while the opponent's move
  // is of the Hurt busy type. The list may now hold a category twice, which offered_moves absorbs.
  if (fighter.feinting && fighter.state_allows_feint() && !opponent_hurt_busy) {
    categories.emplace_back(GROUNDED);
    categories.emplace_back(AERIAL);
  }
  return categories;
}

std::vector<std::string> offered_moves(const Fighter& fighter) { return offered_moves(fighter, {}); }

std::vector<std::string> offered_moves(const Fighter& fighter, const MoveOfferOptions& options) {
  std::set<std::string> offered;
  const StateMachine* machine = fighter.state_machine;
  if (!machine) return {};
  // This mode skips the categories and every usability, stance and exception test: each move state
  // shown in the menu is offered. It does not even need a current move.
  if (fighter.extremely_turbo_mode && !fighter.busy_interrupt) {
    for (const auto& [name, state] : machine->states_map()) {
      const auto* move = dynamic_cast<const CharacterState*>(state);
      if (move && move->show_in_menu) offered.insert(name);
    }
    return {offered.begin(), offered.end()};
  }
  const CharacterState* current = current_move(fighter);
  if (!current) return {};
  for (std::string category : candidate_categories(fighter)) {
    // The word is swapped wherever it occurs in the category, not only when it is the whole name.
    // With both options set force_aerial wins: "Aerial" becomes "Grounded" here and "Aerial" again
    // on the next line.
    if (options.force_grounded) category = replace_word(std::move(category), AERIAL, GROUNDED);
    if (options.force_aerial) category = replace_word(std::move(category), GROUNDED, AERIAL);
    const engine::Variant* filed = fighter.action_cancels.find(category);
    // A category with nothing filed under it, or with something other than an array, adds no moves
    // and is no error.
    if (!filed || !filed->is_array()) continue;
    for (const engine::Variant& entry : filed->as_array()) {
      if (!entry.is_string() || offered.count(entry.as_string())) continue;
      const CharacterState* move = move_state(fighter, entry.as_string());
      if (!move || !move->show_in_menu) continue;
      if (!move->is_usable_with_grounded_check(options.force_aerial, options.force_grounded)) continue;
      if (!move->allowed_in_stance() || is_barred(fighter, *current, *move)) continue;
      offered.insert(entry.as_string());
    }
  }
  return {offered.begin(), offered.end()};
}

bool is_move_offered(const Fighter& fighter, std::string_view state_name) {
  return is_move_offered(fighter, state_name, {});
}

bool is_move_offered(const Fighter& fighter, std::string_view state_name, const MoveOfferOptions& options) {
  const std::vector<std::string> names = offered_moves(fighter, options);
  // Binary search relies on offered_moves returning its names in sorted order; a change of
  // container there must keep that.
  return std::binary_search(names.begin(), names.end(), state_name);
}

}  // namespace sim
