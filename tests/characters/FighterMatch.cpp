/*
 * Runs a whole match between two fighters for the tests by placing a game under a scene tree's
 * root and stepping it one physics frame at a time. The waiting helpers and the tick helpers all
 * step through frame(), while play() runs the same two calls in its own loop so that it can sample
 * hashes. Actions go in when both sides' turns are open, and submitted_ carries from submit() to
 * until_tick() the fact that the open turn has its answer.
 */
#include "characters/FighterMatch.h"

#include <filesystem>
#include <memory>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "sim/fighter/FighterActionCheck.h"

namespace characters::test {

namespace {

// Counted per record: refusals 1 to 12 put it off, and the 13th drops it and logs it as refused.
constexpr int MAX_WAIT_TURNS = 12;

engine::ClassRegistry& registry() {
  register_character_classes(engine::ClassRegistry::global());
  return engine::ClassRegistry::global();
}

}  // namespace

FighterMatch::FighterMatch(const std::string& p1, const std::string& p2, std::int64_t seed,
                           std::int64_t game_length)
    : resources_(STILLFRAME_DATA_DIR),
      loader_(resources_, registry()),
      replays_(std::filesystem::temp_directory_path()) {
  auto made = std::make_unique<sim::Game>("Game");
  // The game keeps pointers to members of this object, and game_ is only a view of it once the
  // tree has taken ownership.
  made->scene_loader = &loader_;
  made->replay_manager = &replays_;
  game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(made)));
  const engine::Dictionary sides{{std::int64_t{1}, engine::Dictionary{{"name", p1}}},
                                 {std::int64_t{2}, engine::Dictionary{{"name", p2}}}};
  const engine::Dictionary match{{"selected_characters", sides},
                                 {"seed", seed},
                                 {"stage_width", std::int64_t{1100}},
                                 {"game_length", game_length},
                                 {"char_distance", std::int64_t{40}}};
  game_->start_game(true, match);
}

FighterMatch::~FighterMatch() {
  // Done in the body, before any member is destroyed: tree_ is declared first and so dies last,
  // after the loader and replay manager the game points to.
  if (game_) tree_.get_root().remove_child(*game_);
}

bool FighterMatch::until_turns() {
  for (int frame = 0; frame < 20000; ++frame) {
    if (game_->game_finished) return false;
    if (game_->p1_turn && game_->p2_turn) return true;
    this->frame();
  }
  // Running out of frames also gives false, so a stalled match cannot hang a test.
  return false;
}

sim::ActionCheck FighterMatch::submit(const std::string& action, const engine::Variant& data,
                                      const engine::Variant& extra, const std::string& opponent_action) {
  const sim::ActionCheck check = p1().on_action_selected(action, data, extra);
  // A refused action still answers the turn, so the match goes on; the caller learns of it from
  // the returned check.
  if (!check) p1().on_action_selected("Continue");
  if (!opponent().on_action_selected(opponent_action)) opponent().on_action_selected("Continue");
  submitted_ = true;
  return check;
}

FighterMatch::Played FighterMatch::play(const std::vector<engine::Dictionary>& p1,
                                        const std::vector<engine::Dictionary>& p2, std::int64_t every) {
  Played played;
  std::size_t used[2] = {0, 0};
  int waits[2] = {0, 0};
  bool submitted = false;
  std::int64_t last_tick = game_->current_tick;
  for (int frame = 0; frame < 200000; ++frame) {
    driver_.physics_frame(*game_, loop_);
    tree_.end_frame();
    if (game_->current_tick != last_tick) {
      // A turn can stay open over several frames of one tick; only a new tick allows another
      // answer.
      submitted = false;
      last_tick = game_->current_tick;
      // `every` must not be zero. The starting tick is not sampled, since only a change of tick
      // leads here.
      if (last_tick >= 0 && last_tick % every == 0)
        played.points.emplace_back(last_tick, sim::match_state_hash(*game_));
    }
    if (game_->game_finished) {
      played.points.emplace_back(game_->current_tick, sim::match_state_hash(*game_));
      return played;
    }
    if (submitted || !(game_->p1_turn && game_->p2_turn)) continue;
    for (std::int64_t side = 1; side <= 2; ++side) {
      const std::vector<engine::Dictionary>& list = side == 1 ? p1 : p2;
      std::size_t& next = used[side - 1];
      int& waited = waits[side - 1];
      sim::Fighter& fighter = *game_->get_player(side);
      engine::Dictionary record{{"action", "Continue"}};
      if (next < list.size()) record = list[next];
      const std::string action = record.get("action").as_string();
      // A move the side cannot take yet waits for a later turn; a record waits a few turns at most.
      const sim::ActionCheck check = sim::check_action(fighter, action, record.get("data"),
                                                       record.get("extra"), sim::ActionSource::ActionPanel);
      // `next` stays put, so the same record is tried again at the following turn.
      if (!check && next < list.size() && ++waited <= MAX_WAIT_TURNS) {
        fighter.on_action_selected("Continue");
        continue;
      }
      if (next < list.size()) ++next;
      waited = 0;
      if (!check) {
        played.refusals.push_back("tick " + std::to_string(game_->current_tick) + " side " +
                                  std::to_string(side) + " " + action + ": " + check.reason);
        fighter.on_action_selected("Continue");
        continue;
      }
      fighter.on_action_selected(action, record.get("data"), record.get("extra"));
    }
    submitted = true;
  }
  // Reached only when the frame limit runs out, so the last point is then not the end of the
  // match.
  return played;
}

void FighterMatch::frame() {
  driver_.physics_frame(*game_, loop_);
  tree_.end_frame();
}

void FighterMatch::ticks(std::int64_t n) { until_tick(game_->current_tick + n); }

void FighterMatch::until_tick(std::int64_t tick) {
  for (int frame = 0; frame < 20000 && game_->current_tick < tick && !game_->game_finished; ++frame) {
    // A turn that opens on the way is continued by both sides.
    const bool open = game_->p1_turn && game_->p2_turn;
    // Cleared only once the turn is seen closed, so an action the test has already submitted is
    // not overwritten by "Continue".
    if (!open) submitted_ = false;
    if (open && !submitted_) submit("Continue");
    this->frame();
  }
}

}  // namespace characters::test
