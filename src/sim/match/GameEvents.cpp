/*
 * Turns the signals of fighters and objects into match state and hook calls, starts a forfeit, and
 * prepares copies of a match. connect_fighter and connect_spawned wire the signals to the
 * handlers, several of which set the freeze fields that the frame driver counts down. Those fields
 * are shared, so a new freeze replaces the ticks left of the last one. A copy has to be wired to
 * itself, which on_cloned does, and make_ghost_game then clears the live state it inherited.
 */
#include <algorithm>
#include <string>

#include "sim/match/Game.h"
#include "sim/object/StateInterface.h"
#include "sim/replay/ReplayManager.h"

namespace sim {

// ---- Connections ----

void Game::connect_fighter(Fighter& fighter) {
  // By side: the handlers find the fighter again, so nothing here points into another match.
  const std::int64_t side = fighter.id;
  fighter.parried_signal.connect([this, side] {
    if (Fighter* f = get_player(side)) on_parry(*f);
  });
  fighter.clashed.connect([this] { on_clash(); });
  fighter.blocked_melee_attack.connect([this, side] {
    if (Fighter* f = get_player(side)) on_block(*f);
  });
  fighter.action_selected.connect(
      [this, side](const engine::Variant& action, const engine::Variant& data, const engine::Variant& extra) {
        if (Fighter* f = get_player(side)) on_player_acted(*f, action, data, extra);
      });
  fighter.predicted.connect([this, side](std::int64_t ticks) {
    if (Fighter* f = get_player(side)) on_prediction(ticks, *f);
  });
  fighter.undo.connect([this] { undoing = true; });
  fighter.super_started.connect([this, side](std::int64_t ticks) {
    if (Fighter* f = get_player(side)) _on_super_started(ticks, *f);
  });
  // The fighter's emotes go into the replay at its own tick; the record itself ignores them in playback.
  fighter.emote_recorded.connect([this](std::int64_t id, std::int64_t tick, const std::string& message) {
    if (replay_manager && !is_ghost) replay_manager->emote(message, static_cast<int>(id), tick);
  });
  // This already covers the signals a fighter shares with other objects. Passing a fighter to
  // connect_spawned as well would run those handlers twice per signal.
  connect_spawned(fighter);
}

void Game::connect_spawned(BaseObj& object) {
  object.hitbox_refreshed.connect([this](const std::string& name) { on_hitbox_refreshed(name); });
  object.particle_effect_spawned.connect(
      [this](const PresentationEvent& effect) { on_particle_effect_spawned(effect); });
}

// ---- Handlers ----

void Game::on_clash() {
  super_freeze_ticks = CLASH_FREEZE_TICKS;
  parry_freeze = true;
  // Both fighters report the same clash.
  if (last_clash_hook_tick == current_tick) return;
  // The second report in a tick only sets the same freeze again. The field starts at -1, so a
  // clash on tick 0 still reaches the hook.
  last_clash_hook_tick = current_tick;
  if (Fighter* first = p1(); first && p2()) hooks().clashed(*first, *p2());
}

void Game::on_parry(Fighter& parrier) {
  super_freeze_ticks = PARRY_FREEZE_TICKS;
  parry_freeze = true;
  hooks().parried(parrier, parrier.opponent());
}

void Game::on_block(Fighter& blocker) { hooks().blocked(blocker, blocker.opponent()); }

void Game::on_player_acted(Fighter& fighter, const engine::Variant& action, const engine::Variant& data,
                           const engine::Variant& extra) {
  hooks().player_acted(fighter, action, data, extra);
}

void Game::_on_super_started(std::int64_t freeze_ticks, Fighter& fighter) {
  if (is_ghost) return;
  // Zero means the signal named no length, so a positive integer on the current state is taken: 0
  // with a state value of 20 freezes for 20 ticks. Any other argument wins over the state, and
  // without a usable state value the freeze stays 0.
  if (freeze_ticks == 0) {
    if (const StateInterface* state = fighter.current_state()) {
      const engine::Variant own = state->get("super_freeze_ticks");
      if (own.is_int() && own.as_int() > 0) freeze_ticks = own.as_int();
    }
  }
  super_freeze_ticks = freeze_ticks;
  super_active = true;
  if (fighter.id == 1) p1_super = true;
  if (fighter.id == 2) p2_super = true;
  hooks().super_started(freeze_ticks, fighter);
}

// Takes the super's path first, so a zero length falls back to the state's own and the
// super_started hook runs before the flag below is raised.
void Game::on_prediction(std::int64_t freeze_ticks, Fighter& fighter) {
  _on_super_started(freeze_ticks, fighter);
  prediction_effect = true;
}

void Game::on_global_hitlag(std::int64_t amount) {
  if (is_ghost) return;
  // Replaces the running count and does not add to it: with 10 ticks left, an amount of 4 leaves
  // 4.
  super_freeze_ticks = amount;
  parry_freeze = true;
  hit_freeze = true;
  hooks().global_hitlag(amount);
}

void Game::on_hitbox_refreshed(const std::string& hitbox_name) {
  for (Fighter* fighter : {p1(), p2()}) {
    if (!fighter) continue;
    auto& parried = fighter->parried_hitboxes;
    // remove shifts the kept names forward and erase cuts the tail, so repeated entries all go.
    // Names are matched in both fighters' lists, whoever owns the hitbox.
    parried.erase(std::remove(parried.begin(), parried.end(), hitbox_name), parried.end());
  }
  hooks().hitbox_refreshed(hitbox_name);
}

void Game::on_particle_effect_spawned(const PresentationEvent& effect) {
  // The view ticks the effects; the match only tells the hooks, and never while resimulating.
  if (resimulating) return;
  hooks().particle_effect_spawned(effect);
}

// Works once per match and ignores a side without a fighter. The flag must be up before
// _record_end_reason runs, because forfeit_player_id is still 0 then and the flag alone selects
// "forfeit".
void Game::forfeit(std::int64_t side) {
  if (forfeit_flag) return;
  Fighter* quitter = get_player(side);
  if (!quitter) return;
  forfeit_flag = true;
  quitter->forfeit();
  if (Fighter* other = get_player(side == 1 ? 2 : 1)) {
    other->on_action_selected("Continue");
  }
  // The frame driver finishes the match on the next frame without end_game: the reason is ours.
  _record_end_reason();
  forfeit_started.emit(side);
  quitter_focus = true;
  // From here get_winner goes by this side and no longer by health: a forfeit by 1 gives 2.
  forfeit_player_id = side;
  quitter_focus_ticks = QUITTER_FOCUS_TICKS;
  hooks().forfeit(side);
}

// ---- Copies ----

std::unique_ptr<Game> Game::clone_game() const {
  std::unique_ptr<engine::Node> copy = clone();
  if (!copy) return nullptr;
  // The cast relies on the clone of a Game being a Game. release hands the node over, so it keeps
  // exactly one owner.
  return std::unique_ptr<Game>(static_cast<Game*>(copy.release()));
}

std::unique_ptr<Game> Game::make_ghost_game() const {
  std::unique_ptr<Game> ghost = clone_game();
  if (!ghost) return nullptr;
  // The copy still points at the live match's replay_manager. The is_ghost checks keep the
  // preview's emotes and end reason out of that record.
  ghost->set_ghost(true);
  // A preview starts without the live match's freezes, forfeit pause or end.
  ghost->spectating = false;
  ghost->super_freeze_ticks = 0;
  ghost->super_active = ghost->parry_freeze = ghost->hit_freeze = ghost->prediction_effect = false;
  ghost->p1_super = ghost->p2_super = false;
  ghost->quitter_focus = false;
  ghost->quitter_focus_ticks = 0;
  // end_game returns at once while this is set, so a preview taken from a finished match could not
  // end.
  ghost->game_finished = false;
  ghost->is_in_replay = false;
  return ghost;
}

// Clears only the preview marks and colour on the fighters. Health, positions and the match's own
// flags stay as they are.
void Game::reset_ghost() {
  for (Fighter* fighter : {p1(), p2()}) {
    if (!fighter) continue;
    fighter->ghost_blocked_melee_attack = -1;
    fighter->ghost_got_hit = false;
    fighter->ghost_ready_set = false;
    fighter->ghost_was_in_air = false;
    fighter->ghost_projectile_parry = false;
    fighter->ghost_reverse = false;
    fighter->ghost_ready_tick = engine::Variant();
    fighter->ghost_wrong_block = "";
    fighter->set_color(fighter->id == 1 ? Fighter::P1_COLOR : Fighter::P2_COLOR);
  }
}

void Game::on_cloned() {
  MatchContext::on_cloned();
  // The hooks must be the copy's own node and point back at this match, or they would act on the
  // one it was copied from.
  hooks_ = get_node_as<GameHooks>("Hooks");
  if (hooks_) hooks_->game = this;
  // Copies of detached husks only played out sounds; the copy has none to play.
  detached_husks_.clear();
  // Gathered first and removed afterwards, since removing a child changes the list being walked. A
  // husk is an object child that find_object no longer knows by name.
  std::vector<engine::Node*> husks;
  for (engine::Node* child : get_children()) {
    auto* object = node_cast<BaseObj>(child);
    if (object && !find_object(object->obj_name)) husks.push_back(child);
  }
  for (engine::Node* husk : husks) remove_child(*husk);
  for (BaseObj* object : objects()) {
    // Only the two named fighters get the full wiring. Any other object, even a Fighter under
    // another name, gets just the spawned-object signals.
    if (auto* fighter = node_cast<Fighter>(object);
        fighter && (fighter->obj_name == "P1" || fighter->obj_name == "P2")) {
      fighter->services = this;
      connect_fighter(*fighter);
    } else {
      connect_spawned(*object);
    }
  }
}

// ---- FighterServices ----

bool Game::playback() const { return replay_manager && replay_manager->playback && !is_ghost; }

engine::Variant Game::recorded_emote(std::int64_t side, std::int64_t tick) const {
  // The side is checked before it is narrowed to int. No manager, another side or a side without
  // emotes all give an empty Variant.
  if (!replay_manager || (side != 1 && side != 2)) return {};
  const engine::Dictionary* emotes = replay_manager->emotes(static_cast<int>(side));
  return emotes ? emotes->get(tick) : engine::Variant();
}

}  // namespace sim
