// Action records come from the peer: arbitrary bytes decoded as a record and handed to a fighter at its
// turn must be refused with a reason, or be played for a while, never crash the match. A record the
// check accepts is played on a copy of the match, so every input starts from the same turn.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/ClassRegistry.h"
#include "engine/MsgPack.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace {

constexpr int TICKS_PLAYED = 60;

// Two base fighters at their first turn.
class FirstTurn {
 public:
  FirstTurn()
      : resources_(STILLFRAME_DATA_DIR),
        loader_(resources_, registry()),
        replays_(std::filesystem::temp_directory_path()) {
    auto made = std::make_unique<sim::Game>("Game");
    made->scene_loader = &loader_;
    made->replay_manager = &replays_;
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    const sim::GameStartResult started = game_->start_game(
        true, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                 {"seed", 5},
                                 {"stage_width", 600},
                                 {"game_length", 600},
                                 {"char_distance", 40}});
    if (!started.ok()) std::abort();
    sim::FrameDriver driver;
    for (int frame = 0; frame < 4; ++frame) {
      driver.physics_frame(*game_);
      tree_.end_frame();
    }
    if (!game_->is_waiting_on_player()) std::abort();
  }

  sim::Game& game() { return *game_; }
  engine::SceneTree& tree() { return tree_; }

 private:
  static engine::ClassRegistry& registry() {
    sim::register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  sim::Game* game_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FirstTurn turn;
  const engine::DecodeResult decoded = engine::decode_msgpack(std::span(data, size));
  if (!decoded) return 0;
  const engine::Variant& record = *decoded;
  const sim::ActionCheck check = sim::check_action_record(*turn.game().p1(), record, sim::ActionSource::Peer);
  if (!check) {
    if (check.reason.empty()) std::abort();  // a refusal always says why
    return 0;
  }

  auto* copy = static_cast<sim::Game*>(turn.tree().get_root().add_child(turn.game().clone_game()));
  const engine::Dictionary fields = record.is_dictionary() ? record.as_dictionary() : engine::Dictionary();
  const engine::Variant action = fields.get("action");
  const sim::ActionCheck taken =
      copy->p1()->on_action_selected(action.is_string() ? action.as_string() : std::string(),
                                     fields.get("data"), fields.get("extra"), sim::ActionSource::Peer);
  if (!taken) std::abort();  // the same record, the same fighter: the check must agree
  copy->p2()->on_action_selected("Continue");
  for (int tick = 0; tick < TICKS_PLAYED && !copy->game_finished; ++tick) copy->tick();
  turn.tree().get_root().remove_child(*copy);
  turn.tree().end_frame();
  return 0;
}
