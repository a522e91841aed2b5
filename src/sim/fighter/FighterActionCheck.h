#pragma once
// The check every action record passes before a fighter acts on it. Records come from the local
// action panel, from the peer (its revealed action) and from replay files; the last two are
// untrusted. A refused record changes nothing on the fighter.
//
// A record is accepted when:
// - its action is empty (options only), one of the fixed words "Continue", "ContinueAuto" and
//   "Forfeit", or the name of a state the fighter has and is offered now (is_move_offered); a
//   replay is played back without turn openings, so there the state only has to exist;
// - "Forfeit" is the fighter's forfeit move when it has one, offered only while usable (the
//   viewer's forfeit option, online only for the local side); a peer's forfeit only needs the move;
// - "Undo" comes only from the local panel: it takes back our own turn and is never a state, a
//   recorded action or something a peer may ask of us;
// - its data is none or what the move's declared data panel gives, in shape and range
//   (MoveOptions); a move that declares no panel and names no panel scene takes none; a move that
//   names a panel scene but declares nothing takes the shape of an option widget: a flag, a whole
//   number, or a dictionary of widget names to such values, two levels deep at most, every "x" and
//   "y" in -100..100;
// - its extra is none or a dictionary whose "DI" is {x, y} of whole numbers in -100..100, whose
//   "reverse" and "feint" are flags, whose "prediction" is a whole number of -1 or more, and whose
//   other keys (the character's own options) have the widget shape; a key the fighter declares in
//   its extra_options has a value that option's widget gives, and the extra passes the character's
//   own check (character_extra_fault).

#include <string>
#include <string_view>

#include "engine/Variant.h"

namespace sim {

class Fighter;

enum class ActionSource { ActionPanel, Peer, Replay };

struct ActionCheck {
  bool ok = true;
  // Why the record was refused, for the log and the caller; empty when accepted.
  std::string reason;

  static ActionCheck accept() { return {}; }
  static ActionCheck refuse(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

// The action words that name no state.
inline constexpr std::string_view ACTION_CONTINUE = "Continue";
inline constexpr std::string_view ACTION_CONTINUE_AUTO = "ContinueAuto";
inline constexpr std::string_view ACTION_FORFEIT = "Forfeit";
inline constexpr std::string_view ACTION_UNDO = "Undo";

// Judges the keys a fighter declares in its extra_options by their widgets: empty when extra is
// fine. The widget kinds live in a layer above this one (sim/states), which installs it.
using ExtraOptionsJudge = std::string (*)(const engine::Variant& declaration,
                                          const engine::Dictionary& extra);
void set_extra_options_judge(ExtraOptionsJudge judge);

ActionCheck check_action(const Fighter& fighter, std::string_view action, const engine::Variant& data,
                         const engine::Variant& extra, ActionSource source);
// The same for a whole record {"action", "data", "extra"} as the replay frames hold it.
ActionCheck check_action_record(const Fighter& fighter, const engine::Variant& record, ActionSource source);

}  // namespace sim
