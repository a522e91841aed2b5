#pragma once
// Which move states a fighter may choose at a turn opening: the action panel lists them and the
// fighter checks every incoming action against them, so both sides agree on one rule.
//
// Let S be the fighter's current move state. The candidate categories are S's interrupt list, or its
// hit-cancel list while the fighter is hit-cancellable, or only its busy list while the fighter is busy;
// turbo mode adds "Grounded" or "Aerial" by where the fighter is (not while the opponent is "Grabbed"),
// a feint adds both (not while the opponent's state is of busy type Hurt). A move is offered when it has
// a button, is filed under a candidate category in the fighter's action_cancels, is usable where the
// fighter is and allowed in its stance, and is not barred: S itself unless S may cancel into itself
// (turbo mode lifts that), and names or categories in S's exception lists (hit-cancel exceptions while
// hit-cancellable, interrupt exceptions while interruptable). Extremely turbo mode offers every move
// with a button to a fighter that is not busy.

#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Fighter;

// The turn's options that force the air type: category names have "Aerial" replaced by "Grounded"
// (forced grounded) or "Grounded" by "Aerial" (forced aerial), and usability is asked with the flags.
struct MoveOfferOptions {
  bool force_aerial = false;
  bool force_grounded = false;
};

// The names of the states offered to the fighter now, in name order.
std::vector<std::string> offered_moves(const Fighter& fighter);
std::vector<std::string> offered_moves(const Fighter& fighter, const MoveOfferOptions& options);
// True when state_name is one of offered_moves(fighter).
bool is_move_offered(const Fighter& fighter, std::string_view state_name);
bool is_move_offered(const Fighter& fighter, std::string_view state_name, const MoveOfferOptions& options);

// The category names the fighter's turn opens with (step one of the rule, before the forced air type).
std::vector<std::string> candidate_categories(const Fighter& fighter);

}  // namespace sim
