/*
 * Builds a real game in its own scene tree and steps it frame by frame, so that tests act on the
 * match through the fighters' own actions. until_turns runs to a point where both sides may
 * choose, submit hands in both choices, and ticks moves the clock on, answering later turns with
 * "Continue". submit and ticks share submitted_, which keeps one open turn from being answered
 * twice.
 */
#include "NinjaMatch.h"

#include <filesystem>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"

namespace characters::test {

namespace {

engine::ClassRegistry& registry() {
  register_character_classes(engine::ClassRegistry::global());
  return engine::ClassRegistry::global();
}

}  // namespace

NinjaMatch::NinjaMatch(bool ninja_opponent, std::int64_t seed)
    : resources_(STILLFRAME_DATA_DIR),
      loader_(resources_, registry()),
      replays_(std::filesystem::temp_directory_path()) {
  // The loader and the replay manager are set before start_game needs them. The tree then owns the
  // game, and game_ only borrows it.
  auto made = std::make_unique<sim::Game>("Game");
  made->scene_loader = &loader_;
  made->replay_manager = &replays_;
  game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(made)));
  const engine::Dictionary sides{
      {std::int64_t{1}, engine::Dictionary{{"name", "Ninja"}}},
      {std::int64_t{2},
       engine::Dictionary{{"name", ninja_opponent ? "Ninja" : "res://characters/BaseChar"}}}};
  const engine::Dictionary match{{"selected_characters", sides},
                                 {"seed", seed},
                                 {"stage_width", std::int64_t{1100}},
                                 {"game_length", std::int64_t{3000}},
                                 {"char_distance", std::int64_t{40}}};
  game_->start_game(true, match);
}

NinjaMatch::~NinjaMatch() {
  if (game_) tree_.get_root().remove_child(*game_);
}

bool NinjaMatch::until_turns() {
  // The cap turns a match that never opens a turn into a false result instead of a hang.
  for (int frame = 0; frame < 20000; ++frame) {
    if (game_->game_finished) return false;
    if (game_->p1_turn && game_->p2_turn) return true;
    driver_.physics_frame(*game_, loop_);
    tree_.end_frame();
  }
  return false;
}

sim::ActionCheck NinjaMatch::submit(const std::string& action, const engine::Variant& data,
                                    const engine::Variant& extra) {
  const sim::ActionCheck check = ninja().on_action_selected(action, data, extra);
  // A refused action is replaced so that the turn still closes; the caller gets the check of the
  // action it asked for.
  if (!check) ninja().on_action_selected("Continue");
  opponent().on_action_selected("Continue");
  submitted_ = true;
  return check;
}

void NinjaMatch::frame() {
  driver_.physics_frame(*game_, loop_);
  tree_.end_frame();
}

void NinjaMatch::ticks(std::int64_t n) {
  // The target counts game ticks, not frames, since a frame can pass without moving current_tick.
  const std::int64_t target = game_->current_tick + n;
  for (int frame = 0; frame < 20000 && game_->current_tick < target && !game_->game_finished; ++frame) {
    const bool open = game_->p1_turn && game_->p2_turn;
    if (!open) submitted_ = false;
    if (open && !submitted_) {
      submitted_ = true;
      ninja().on_action_selected("Continue");
      opponent().on_action_selected("Continue");
    }
    driver_.physics_frame(*game_, loop_);
    tree_.end_frame();
  }
}

}  // namespace characters::test
