#include <algorithm>
#include <string>
#include <utility>

#include "engine/SceneLoader.h"
#include "sim/fighter/MatchSettings.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace sim {

namespace {

constexpr std::int64_t DEFAULT_STAGE_WIDTH = 1100;
constexpr std::int64_t DEFAULT_CEILING_HEIGHT = 400;

struct MadeFighter {
  std::unique_ptr<Fighter> fighter;
  std::string error;
};

// "res://..." names a scene; anything else is a registry name.
std::string scene_path_of(const std::string& name, const CharacterRegistry& registry) {
  if (name.rfind("res://", 0) == 0) return name;
  return registry.character_path(name);
}

MadeFighter make_fighter(const std::string& name, const CharacterRegistry& registry,
                         engine::SceneLoader* loader) {
  const std::string path = scene_path_of(name, registry);
  if (path.empty()) return {nullptr, "unknown character \"" + name + "\""};
  if (!loader) return {nullptr, "cannot make character \"" + name + "\": the match has no scene loader"};
  engine::InstanceResult made = loader->instance(path);
  if (!made) return {nullptr, made.error};
  if (!dynamic_cast<Fighter*>(made.node.get())) {
    return {nullptr, "scene " + path + " of character \"" + name + "\" is no fighter"};
  }
  return {std::unique_ptr<Fighter>(static_cast<Fighter*>(made.node.release())), {}};
}

}  // namespace

Game::Game() : Game("Game") {}

Game::Game(std::string name) : MatchContext(std::move(name)) {
  stage_width = DEFAULT_STAGE_WIDTH;
  has_ceiling = true;
  ceiling_height = DEFAULT_CEILING_HEIGHT;
  current_tick = -1;
  attach_hooks(std::make_unique<GameHooks>());
}

Game::Game(const Game& other)
    : MatchContext(other), FighterServices(other), GameFields(other), active_names_(other.active_names_) {}

Game::~Game() = default;

void Game::attach_hooks(std::unique_ptr<GameHooks> hooks) {
  if (hooks_) remove_child(*hooks_);
  hooks->set_name("Hooks");
  hooks->game = this;
  hooks_ = static_cast<GameHooks*>(add_child(std::move(hooks)));
}

void Game::set_hooks(std::unique_ptr<GameHooks> hooks) {
  attach_hooks(hooks ? std::move(hooks) : std::make_unique<GameHooks>());
}

Fighter* Game::get_player(std::int64_t id) const {
  if (id != 1 && id != 2) return nullptr;
  return dynamic_cast<Fighter*>(find_object(id == 1 ? "P1" : "P2"));
}

std::int64_t Game::get_ticks_left() const { return time - std::min(current_tick, time); }

GameStartResult Game::start_game(bool singleplayer_match, const engine::Dictionary& record) {
  MatchDataResult parsed = parse_match_data(record);
  if (!parsed) return {parsed.error};
  return start_game(singleplayer_match, *parsed.data);
}

GameStartResult Game::start_game(bool singleplayer_match, const MatchData& data) {
  if (game_started || p1() || p2()) return {"the match has already started"};

  // Both fighters are made and given their settings before either joins, so that a refusal leaves
  // the match as it was.
  const CharacterRegistry default_registry;
  const CharacterRegistry& registry = character_registry ? *character_registry : default_registry;
  std::array<std::unique_ptr<Fighter>, 2> made;
  for (std::int64_t side = 1; side <= 2; ++side) {
    MadeFighter result = make_fighter(data.character(side), registry, scene_loader);
    if (!result.fighter) return {"side " + std::to_string(side) + ": " + result.error};
    made[side - 1] = std::move(result.fighter);
  }
  for (std::int64_t side = 1; side <= 2; ++side) {
    MatchSettingsResult settings = apply_match_settings(*made[side - 1], data.record);
    if (!settings.ok()) return {"side " + std::to_string(side) + ": " + settings.errors.front()};
  }

  match_data = data.record.duplicate(true);
  CAMERA_PADDING = CAMERA_PADDING_DEFAULT;
  if (data.spectating) spectating = *data.spectating;
  if (is_ghost) spectating = false;

  stage_width = data.stage_width;
  if (data.game_length) time = *data.game_length;
  if (data.frame_by_frame) frame_by_frame = *data.frame_by_frame;
  if (data.char_distance) char_distance = *data.char_distance;
  if (data.clashing_enabled) clashing_enabled = *data.clashing_enabled;
  if (data.asymmetrical_clashing) asymmetrical_clashing = *data.asymmetrical_clashing;
  if (data.global_gravity_modifier) gravity_modifier = *data.global_gravity_modifier;
  if (data.has_ceiling) has_ceiling = *data.has_ceiling;
  if (data.ceiling_height) ceiling_height = *data.ceiling_height;
  if (data.prediction_enabled) prediction_enabled = *data.prediction_enabled;
  if (data.show_last_di_state) show_last_di_state = *data.show_last_di_state;
  if (data.gravity_enabled) gravity_enabled = *data.gravity_enabled;
  seed = data.seed;

  // add_fighter names, seeds and places the fighter in the match with the match's stage and gravity.
  std::array<Fighter*, 2> fighters{};
  for (std::int64_t side = 1; side <= 2; ++side) {
    std::unique_ptr<Fighter>& fighter = made[side - 1];
    fighter->has_ceiling = has_ceiling;
    fighter->ceiling_height = ceiling_height;
    fighter->services = this;
    fighter->presentation_session = presentation_session;
    fighters[side - 1] = static_cast<Fighter*>(add_fighter(std::move(fighter), side, false));
  }
  Fighter& first = *fighters[0];
  Fighter& second = *fighters[1];
  connect_fighter(first);
  connect_fighter(second);
  first.set_color(Fighter::P1_COLOR);
  second.set_color(Fighter::P2_COLOR);
  first.init();
  second.init();
  first.fire_init_hook();
  second.fire_init_hook();
  if (data.has_styles) {
    first.apply_style(data.styles[0]);
    second.apply_style(data.styles[1]);
  }

  detached_husks_.clear();
  active_names_.clear();
  spawn_counter = 2;
  singleplayer = singleplayer_match;
  if (singleplayer && data.p2_dummy && !data.replay && !data.replay_challenge) second.dummy = true;
  if (!singleplayer) started_multiplayer = true;
  current_tick = -1;

  if (replay_manager && !is_ghost) {
    if (!replay_manager->playback && !data.replay && !data.replay_challenge) replay_manager->init();
    replay_frames = replay_manager->frames().duplicate(true);
    max_replay_tick = get_max_replay_tick();
    if (!replay_manager->playback && (data.replay || data.replay_challenge) &&
        (highest_tick(replay_frames, 1) || highest_tick(replay_frames, 2))) {
      replay_manager->playback = true;
    }
  }

  const std::int64_t height = data.char_height.value_or(0);
  first.set_pos(-char_distance, -height);
  second.set_pos(char_distance, -height);
  first.stage_width = stage_width;
  second.stage_width = stage_width;
  first.set_opponent(&second);
  second.set_facing(-1);
  update_data();

  apply_hitboxes(first, second);
  game_started = true;

  // Starting meter and health come after init, which sets full health.
  const Fixed bar = Fixed::from_int(Fighter::MAX_SUPER_METER);
  if (data.asymmetrical_health_meter) {
    for (std::size_t i = 0; i < 2; ++i) {
      Fighter& fighter = *fighters[i];
      if (data.side_starting_meter[i])
        fighter.gain_super_meter((bar * *data.side_starting_meter[i]).to_int_round());
      if (data.side_starting_health[i]) {
        const Fixed health = Fixed::from_int(fighter.MAX_HEALTH) *
                             Fixed::from_int(*data.side_starting_health[i]) / Fixed::from_int(100);
        fighter.hp = health.to_int_round();
        fighter.trail_hp = fighter.hp;
      }
    }
  } else if (data.starting_meter) {
    const std::int64_t meter = (bar * *data.starting_meter).to_int_round();
    first.gain_super_meter(meter);
    second.gain_super_meter(meter);
  }

  hooks().game_started(match_data);
  return {};
}

void Game::on_ready() {
  hooks_->game = this;
  if (!is_ghost) simulation_continue.emit();
  hooks_->ready();
}

}  // namespace sim
