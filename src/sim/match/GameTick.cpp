/*
 * Advances a match by one tick and decides which fighter goes first in it. A tick rebuilds the
 * list of active objects, retires spent projectiles, steps the objects, steps both fighters in
 * priority order, resolves collisions and hitboxes, and finally checks for the end of the replay
 * and the match. The phases share active_ids_, which objects spawned mid-tick join at once, and
 * tick_scratch_, which clean_objects fills and the husk pass reads. The simulation runs in
 * lockstep, so order is part of the result: moving a phase can change the outcome.
 */
#include <algorithm>
#include <cstdlib>

#include "sim/hitbox/Hitbox.h"
#include "sim/match/Game.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace sim {

namespace {

const CharacterState* move_state(const Fighter& fighter) {
  return node_cast<CharacterState>(fighter.current_state());
}

struct EarliestHitbox {
  bool any = false;
  std::int64_t start_tick = Game::NO_HITBOX_START_TICK;
  std::int64_t damage = 0;
};

// Direct children of the current state only, active or not.
EarliestHitbox earliest_hitbox(const Fighter& fighter) {
  EarliestHitbox out;
  const StateInterface* state = fighter.current_state();
  if (!state) return out;
  for (const engine::Node* child : state->get_children()) {
    const auto* hitbox = node_cast<Hitbox>(child);
    if (!hitbox) continue;
    out.any = true;
    // Strictly less, so among hitboxes with the same start the first child counts. Starts 8, 5, 5
    // with damage 50, 30, 90 give start 5 and damage 30, not 90.
    if (hitbox->start_tick < out.start_tick) {
      out.start_tick = hitbox->start_tick;
      out.damage = hitbox->damage;
    }
  }
  return out;
}

// Asked of every object twice a tick: two characters compared, not two string comparisons.
bool is_fighter_name(const std::string& name) {
  return name.size() == 2 && name[0] == 'P' && (name[1] == '1' || name[1] == '2');
}

}  // namespace

// ---- Port priority ----

std::int64_t Game::state_priority(const Fighter& p1, const Fighter& p2) {
  // As in the other comparators, 1 means p1 steps first, 2 means p2, and 0 passes the choice on.
  // The lower tick_priority wins, and a fighter without a character state counts as 0.
  const CharacterState* s1 = move_state(p1);
  const CharacterState* s2 = move_state(p2);
  const std::int64_t a = s1 ? s1->tick_priority : 0;
  const std::int64_t b = s2 ? s2->tick_priority : 0;
  if (a < b) return 1;
  if (b < a) return 2;
  return 0;
}

// The fighter who is not in a hurt state steps first. p1 is tested first, so when both are hurt
// the answer is 2.
std::int64_t Game::comboing(const Fighter& p1, const Fighter& p2) {
  const CharacterState* s1 = move_state(p1);
  const CharacterState* s2 = move_state(p2);
  if (s1 && s1->is_hurt_state) return 2;
  if (s2 && s2->is_hurt_state) return 1;
  return 0;
}

std::int64_t Game::attacks(const Fighter& p1, const Fighter& p2) {
  const EarliestHitbox a = earliest_hitbox(p1);
  const EarliestHitbox b = earliest_hitbox(p2);
  if (!a.any && !b.any) return 0;
  if (!b.any) return 1;
  if (!a.any) return 2;
  // The later attack steps first, so the earlier one meets it already in place.
  if (a.start_tick > b.start_tick) return 1;
  if (b.start_tick > a.start_tick) return 2;
  // With equal starts the heavier of the two earliest hitboxes steps first.
  if (a.damage > b.damage) return 1;
  if (b.damage > a.damage) return 2;
  return 0;
}

std::int64_t Game::lower_sadness(const Fighter& p1, const Fighter& p2) {
  // Small gaps are no decision; a gap of exactly LOWER_SADNESS_MIN_DIFF already is one, in favour
  // of the lower penalty.
  if (std::llabs(p1.penalty - p2.penalty) < LOWER_SADNESS_MIN_DIFF) return 0;
  return p1.penalty < p2.penalty ? 1 : 2;
}

std::int64_t Game::forward_movement(const Fighter& p1, const Fighter& p2) {
  const CharacterState* s1 = move_state(p1);
  const CharacterState* s2 = move_state(p2);
  const bool a = s1 && s1->beats_backdash;
  const bool b = s2 && s2->beats_backdash;
  if (a == b) return 0;
  return a ? 1 : 2;
}

std::int64_t Game::lower_health(const Fighter& p1, const Fighter& p2) {
  // Fractions of each fighter's own maximum, compared without division.
  const std::int64_t a = p1.hp * p2.MAX_HEALTH;
  // Each hp is multiplied by the other side's maximum. 600 of 1000 against 700 of 1400 gives a =
  // 840000 and b = 700000, so p2, at 50% against 60%, steps first although its hp is higher.
  const std::int64_t b = p2.hp * p1.MAX_HEALTH;
  if (a < b) return 1;
  if (b < a) return 2;
  return 0;
}

std::array<Fighter*, 2> Game::resolve_port_priority() const {
  Fighter* first = p1();
  Fighter* second = p2();
  if (!first || !second) return {first, second};
  using Comparator = std::int64_t (*)(const Fighter&, const Fighter&);
  // Order is rank: a later test is asked only when all before it returned 0. If all six do, p1
  // steps first.
  static constexpr std::array<Comparator, 6> priorities{state_priority, comboing,         attacks,
                                                        lower_sadness,  forward_movement, lower_health};
  for (Comparator compare : priorities) {
    const std::int64_t winner = compare(*first, *second);
    if (winner == 2) return {second, first};
    if (winner == 1) break;
  }
  return {first, second};
}

// ---- The tick ----

void Game::tick() {
  if (is_ghost && !prediction_enabled) return;
  Fighter* first_side = p1();
  Fighter* second_side = p2();
  if (!first_side || !second_side) return;

  // While the focus on a quitter lasts, the call only counts down: current_tick stands still and
  // no hook, object or fighter runs. The graphic flips whenever the elapsed count is a multiple of
  // 10, so at 0, 10, 20 and so on.
  if (quitter_focus && quitter_focus_ticks > 0) {
    if ((QUITTER_FOCUS_TICKS - quitter_focus_ticks) % 10 == 0) {
      if (Fighter* quitter = forfeit_player()) quitter->toggle_quit_graphic();
    }
    --quitter_focus_ticks;
    return;
  }
  if (Fighter* quitter = forfeit_player()) quitter->toggle_quit_graphic(false);
  quitter_focus = false;

  hooks().pre_tick();
  clean_objects();
  // Husks leave the object map by tick count in the preview too, so that it matches the live match;
  // only freeing them waits on the view's sounds, which a preview has none of. The objects are those
  // clean_objects just listed: nothing between changes the list.
  reclaim_husks_among(tick_scratch_);
  if (!is_ghost) free_finished_husks();
  step_objects();

  // The objects have just stepped under the previous number; the fighters step under the new one.
  ++current_tick;
  for (Fighter* fighter : {first_side, second_side}) {
    fighter->current_tick = current_tick;
    fighter->lowest_tick = -1;
  }
  const std::array<Fighter*, 2> order = resolve_port_priority();
  Fighter& first = *order[0];
  Fighter& second = *order[1];
  // Each phase runs for both fighters before the next begins, so neither takes its main step
  // before the other has been prepared.
  first.tick_before();
  second.tick_before();
  first.update_advantage();
  second.update_advantage();
  first.tick();
  second.tick();
  resolve_same_x_coordinate();
  // Objects spawned by the fighters' steps are too late for step_objects. They get their init
  // here, ahead of the hitbox pass, and their first tick in the next round.
  initialize_objects();
  resolve_collisions(first, second);
  apply_hitboxes(first, second);
  end_combos();
  hooks().post_tick();
  // A preview stops here: it neither touches the replay's progress nor ends the match.
  if (is_ghost) return;

  update_replay_progress();
  if (should_game_end()) {
    // Before anything that saves the record of the ending match.
    _record_end_reason();
    end_game();
  }
}

void Game::update_replay_progress() {
  if (game_finished) {
    set_frames_finished(true);
    return;
  }
  if (!playback() || resimulating || replay_manager->resimulating) return;
  is_in_replay = true;
  // A record already marked finished does not raise playback_ends when its last tick is reached.
  if (current_tick >= max_replay_tick && !replay_frames.get("finished", false).to_bool(false)) {
    playback_ends = true;
  }
}

void Game::end_combos() {
  // By side, not by stepping order.
  Fighter* first_side = p1();
  Fighter* second_side = p2();
  auto can_act = [](const Fighter& fighter) {
    // open_turn sets state_interruptable even on a side still busy in its own move and marks it
    // with busy_interrupt, so the flag alone does not prove that a fighter can act. Once one truly
    // can, the other side's combo is over.
    return (fighter.state_interruptable || fighter.dummy_interruptable) && !fighter.busy_interrupt;
  };
  if (can_act(*first_side)) second_side->reset_combo();
  if (can_act(*second_side)) first_side->reset_combo();
}

bool Game::should_game_end() const {
  const Fighter* first = p1();
  const Fighter* second = p2();
  // Strictly greater: the tick equal to time is still played in full.
  if (current_tick > time) return true;
  return (first && first->hp <= 0) || (second && second->hp <= 0);
}

// Parts fighters that share an x by one unit. At the centre the tick number decides: p1 goes right
// on even ticks, p2 left on odd ones, so neither side is favoured. At x = -30 the step is toward
// the centre, to -29, and is taken by the fighter facing left; p1 is asked first, and if neither
// faces left the tick number still picks the mover.
void Game::resolve_same_x_coordinate() {
  Fighter* first = p1();
  Fighter* second = p2();
  if (!first || !second) return;
  const std::int64_t x = first->get_pos().x;
  if (x != second->get_pos().x) return;
  const bool even = current_tick % 2 == 0;
  Fighter* mover = even ? first : second;
  std::int64_t dir = even ? 1 : -1;
  // Off centre, the one facing the wall steps toward the centre.
  if (x < 0) {
    dir = 1;
    if (first->get_facing_int() == -1) {
      mover = first;
    } else if (second->get_facing_int() == -1) {
      mover = second;
    }
  } else if (x > 0) {
    dir = -1;
    if (first->get_facing_int() == 1) {
      mover = first;
    } else if (second->get_facing_int() == 1) {
      mover = second;
    }
  }
  mover->set_x(x + dir);
  mover->update_data();
}

void Game::update_data() {
  if (Fighter* first = p1()) first->update_data();
  if (Fighter* second = p2()) second->update_data();
}

// ---- Objects ----

std::vector<BaseObj*> Game::spawned_objects() const {
  std::vector<BaseObj*> out;
  collect_spawned_objects(out);
  return out;
}

void Game::collect_spawned_objects(std::vector<BaseObj*>& out) const {
  collect_objects(out);
  std::erase_if(out, [](const BaseObj* object) { return is_fighter_name(object->obj_name); });
}

std::vector<BaseObj*> Game::active_objects() const {
  std::vector<BaseObj*> out;
  collect_active_objects(out);
  return out;
}

// Ids that no longer resolve are skipped. Objects disabled since the last clean_objects are still
// included, so callers that mind have to test for them.
void Game::collect_active_objects(std::vector<BaseObj*>& out) const {
  out.clear();
  for (const std::int64_t index : active_ids_) {
    if (BaseObj* object = object_at(index)) out.push_back(object);
  }
}

void Game::clean_objects() {
  active_ids_.clear();
  // The scratch list keeps the disabled objects as well; tick hands it to reclaim_husks_among,
  // which looks for exactly those.
  collect_spawned_objects(tick_scratch_);
  for (BaseObj* object : tick_scratch_) {
    if (!object->disabled) active_ids_.push_back(object->obj_index);
  }
}

void Game::step_objects() {
  // By index: objects spawned during the loop are appended and stepped after the ones before them.
  for (std::size_t i = 0; i < active_ids_.size(); ++i) {
    // Looked up afresh on each pass, since an earlier object's step may have removed or disabled
    // this one.
    BaseObj* object = object_at(active_ids_[i]);
    if (!object || object->disabled) continue;
    if (!object->initialized) {
      object->init();
      object->fire_init_hook();
    }
    object->tick();
    // Whole-number moves carry the object's boxes along at once.
    const engine::Vector2i pos = object->get_pos();
    // With a stage_width of 1100, an object at 1130 is put back at 1100 and keeps its y.
    if (pos.x < -stage_width || pos.x > stage_width) {
      object->set_pos(std::clamp(pos.x, -stage_width, stage_width), object->chara.get_y());
    }
    if (has_ceiling && pos.y <= -ceiling_height) {
      // pos is from before the wall clamp, so x is read again from the object; using pos.x would
      // undo the clamp. With a height of 400, y = -400 already counts as a hit.
      object->set_pos(object->chara.get_x(), -ceiling_height);
      object->on_hit_ceiling();
    }
  }
}

void Game::initialize_objects() {
  // The loop runs over a copy, because an init that spawns something appends to active_ids_. Such
  // a newcomer gets its own init from step_objects in the next tick.
  collect_active_objects(hit_scratch_.objects);
  for (BaseObj* object : hit_scratch_.objects) {
    if (object->initialized) continue;
    object->init();
    object->fire_init_hook();
  }
}

// Each call counts as one lingering tick for every disabled projectile, so calling it on top of
// tick makes husks leave the map sooner.
void Game::reclaim_disabled_husks() {
  collect_spawned_objects(tick_scratch_);
  reclaim_husks_among(tick_scratch_);
}

void Game::reclaim_husks_among(const std::vector<BaseObj*>& objects) {
  for (BaseObj* object : objects) {
    auto* projectile = node_cast<BaseProjectile>(object);
    if (!projectile || !projectile->disabled) continue;
    ++projectile->disabled_linger;
    if (projectile->disabled_linger < DISABLED_HUSK_LINGER_TICKS) continue;
    // Counted in ticks, so the map loses it on the same tick on every peer.
    unregister_object(projectile->obj_name);
    // The map no longer knows the projectile, so this reference is what free_finished_husks finds
    // it by.
    detached_husks_.push_back(projectile->get_ref());
  }
}

void Game::free_finished_husks() {
  // In place: the list is kept between ticks.
  std::erase_if(detached_husks_, [](const engine::NodeRef& ref) {
    auto* husk = node_cast<BaseProjectile>(ref.get());
    // A reference that no longer leads to a projectile has nothing left to free and is dropped.
    if (!husk) return true;
    if (husk->is_playing_sounds()) return false;
    husk->queue_free();
    return true;
  });
}

void Game::on_object_registered(BaseObj& object) {
  // Joining the list at once lets an object spawned during step_objects be stepped in the same
  // tick. The hook comes last, when the object is listed and connected.
  active_ids_.push_back(object.obj_index);
  connect_spawned(object);
  hooks().object_spawned(object);
}

// A side without recorded actions counts as 0. With an empty record the default target in
// resim_target_tick is 0 - 2 = -2, which tick -1 has already passed, so a resimulation ends at
// once.
std::int64_t Game::get_max_replay_tick() const {
  const std::int64_t highest =
      std::max(highest_tick(replay_frames, 1).value_or(0), highest_tick(replay_frames, 2).value_or(0));
  return highest;
}

}  // namespace sim
