/*
 * Sets up a real match for tests and plays it turn by turn. The constructor hangs a Game under the
 * tree's root and starts it; until_turns steps to a point where both sides may act, submit gives
 * one order to each side, and until_tick plays on, answering turns that open on the way with
 * Continue. Stepping goes through frame, and submitted_ is shared by submit and until_tick so that
 * one open turn is not ordered twice.
 */
#include "characters/mutant/MutantMatch.h"

#include <filesystem>
#include <memory>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "sim/fighter/FighterActionCheck.h"

namespace characters::test {

namespace {

engine::ClassRegistry& registry() {
  register_character_classes(engine::ClassRegistry::global());
  return engine::ClassRegistry::global();
}

}  // namespace

MutantMatch::MutantMatch(const std::string& opponent, std::int64_t seed)
    : resources_(STILLFRAME_DATA_DIR),
      loader_(resources_, registry()),
      replays_(std::filesystem::temp_directory_path()) {
  auto made = std::make_unique<sim::Game>("Game");
  // The game only points to the loader and the replay manager, so both are members and are set
  // before the game starts.
  made->scene_loader = &loader_;
  made->replay_manager = &replays_;
  game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(made)));
  const engine::Dictionary sides{{std::int64_t{1}, engine::Dictionary{{"name", "Mutant"}}},
                                 {std::int64_t{2}, engine::Dictionary{{"name", opponent}}}};
  const engine::Dictionary match{{"selected_characters", sides},
                                 {"seed", seed},
                                 {"stage_width", std::int64_t{1100}},
                                 {"game_length", std::int64_t{3000}},
                                 {"char_distance", std::int64_t{40}}};
  game_->start_game(true, match);
}

MutantMatch::~MutantMatch() {
  // Runs before the members are destroyed, so the game leaves the tree while its loader still
  // exists.
  if (game_) tree_.get_root().remove_child(*game_);
}

bool MutantMatch::until_turns() {
  for (int frame = 0; frame < 20000; ++frame) {
    if (game_->game_finished) return false;
    if (game_->p1_turn && game_->p2_turn) return true;
    this->frame();
  }
  return false;
}

sim::ActionCheck MutantMatch::submit(const std::string& action, const engine::Variant& data,
                                     const engine::Variant& extra, const std::string& opponent_action) {
  const sim::ActionCheck check = mutant().on_action_selected(action, data, extra);
  // A refused order still answers the turn with Continue; the caller learns of the refusal from
  // the returned check.
  if (!check) mutant().on_action_selected("Continue");
  if (!opponent().on_action_selected(opponent_action)) opponent().on_action_selected("Continue");
  submitted_ = true;
  return check;
}

void MutantMatch::frame() {
  driver_.physics_frame(*game_, loop_);
  tree_.end_frame();
}

void MutantMatch::until_tick(std::int64_t tick) {
  for (int frame = 0; frame < 20000 && game_->current_tick < tick && !game_->game_finished; ++frame) {
    // A turn that opens on the way is continued by both sides.
    const bool open = game_->p1_turn && game_->p2_turn;
    // The flag stays set until the turn closes, which keeps an order already given from being
    // followed by a Continue.
    if (!open) submitted_ = false;
    if (open && !submitted_) submit("Continue");
    this->frame();
  }
}

}  // namespace characters::test
