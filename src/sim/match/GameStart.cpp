/*
 * Sets up a match: builds both fighters from their character scenes, takes the settings out of the
 * match data, joins the fighters to the match and puts them in position with their starting meter
 * and health. Both start_game overloads meet in the one taking MatchData, whose steps lean on each
 * other: the settings are stored before the fighters that copy them join, and the replay record is
 * taken up before the first hitbox pass. The hook child attached by the constructor is told last,
 * when both fighters stand ready. Refusals come back as text, before the match is changed.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "engine/Excerpt.h"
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

using MadeFighter = engine::Expected<std::unique_ptr<Fighter>>;

// "res://..." names a scene; anything else is a registry name.
std::string scene_path_of(const std::string& name, const CharacterRegistry& registry) {
  if (name.rfind("res://", 0) == 0) return name;
  return registry.character_path(name);
}

// The name is resolved before the loader is tested, so an unknown character is reported as such
// even in a match without a loader.
MadeFighter make_fighter(const std::string& name, const CharacterRegistry& registry,
                         engine::SceneLoader* loader) {
  const std::string path = scene_path_of(name, registry);
  if (path.empty()) return engine::fail("unknown character \"" + engine::excerpt(name) + "\"");
  if (!loader)
    return engine::fail("cannot make character \"" + engine::excerpt(name) +
                        "\": the match has no scene loader");
  engine::InstanceResult made = loader->instance(path);
  if (!made) return engine::fail(made.error());
  if (!dynamic_cast<Fighter*>(made->get())) {
    return engine::fail("scene " + engine::excerpt(path) + " of character \"" + engine::excerpt(name) +
                        "\" is no fighter");
  }
  // The dynamic_cast above has proved the type, so the static_cast only carries ownership over to
  // a fighter pointer.
  return std::unique_ptr<Fighter>(static_cast<Fighter*>(made->release()));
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

// The active ids are copied as numbers, not pointers: object_at resolves them in the copy itself,
// so the copy steps its own objects in the same order.
Game::Game(const Game& other)
    : MatchContext(other), FighterServices(other), GameFields(other), active_ids_(other.active_ids_) {}

Game::~Game() = default;

void Game::attach_hooks(std::unique_ptr<GameHooks> hooks) {
  // The old hooks leave first, so that the match holds one child named Hooks at a time.
  if (hooks_) remove_child(*hooks_);
  hooks->set_name("Hooks");
  hooks->game = this;
  hooks_ = static_cast<GameHooks*>(add_child(std::move(hooks)));
}

void Game::set_hooks(std::unique_ptr<GameHooks> hooks) {
  // Null puts the do-nothing hooks back, which keeps hooks_ set; on_ready uses it without a test.
  attach_hooks(hooks ? std::move(hooks) : std::make_unique<GameHooks>());
}

Fighter* Game::get_player(std::int64_t id) const {
  if (id != 1 && id != 2) return nullptr;
  return node_cast<Fighter>(fighter_object(id));
}

// Never negative: with time 100, tick 130 gives 100 - 100 = 0. Before the first tick current_tick
// is -1, which gives 101.
std::int64_t Game::get_ticks_left() const { return time - std::min(current_tick, time); }

GameStartResult Game::start_game(bool singleplayer_match, const engine::Dictionary& record) {
  MatchDataResult parsed = parse_match_data(record);
  if (!parsed) return engine::fail(parsed.error());
  return start_game(singleplayer_match, *parsed);
}

GameStartResult Game::start_game(bool singleplayer_match, const MatchData& data) {
  // The fighter test matters after an undo, which clears game_started but does not itself remove
  // the fighters: while they are there, the match refuses a second start.
  if (game_started || p1() || p2()) return engine::fail("the match has already started");

  // Both fighters are made and given their settings before either joins, so that a refusal leaves
  // the match as it was.
  std::array<std::unique_ptr<Fighter>, 2> made;
  if (std::string error = make_fighters(data, made); !error.empty()) return engine::fail(error);

  // add_fighters copies the ceiling values from the match, and place_fighters the stage width and
  // the distance, so these have to be stored first.
  take_match_settings(data);
  const std::array<Fighter*, 2> fighters = add_fighters(made);
  Fighter& first = *fighters[0];
  Fighter& second = *fighters[1];
  ready_fighters(first, second, data);
  reset_object_bookkeeping();
  take_match_kind(singleplayer_match, data, second);
  // tick raises the number before the fighters step, so their first step is tick 0.
  current_tick = -1;
  prepare_replay_frames(data);
  place_fighters(first, second, data);

  apply_hitboxes(first, second);
  game_started = true;
  give_starting_resources(fighters, data);

  hooks().game_started(match_data);
  return {};
}

// Returns an empty string on success, else the reason with its side. On failure the fighters made
// so far stay in the caller's array and are destroyed with it.
std::string Game::make_fighters(const MatchData& data, std::array<std::unique_ptr<Fighter>, 2>& made) const {
  const CharacterRegistry default_registry;
  const CharacterRegistry& registry = character_registry ? *character_registry : default_registry;
  for (std::int64_t side = 1; side <= 2; ++side) {
    MadeFighter result = make_fighter(data.character(side), registry, scene_loader);
    if (!result) return "side " + std::to_string(side) + ": " + result.error();
    made[side - 1] = std::move(result).value();
  }
  for (std::int64_t side = 1; side <= 2; ++side) {
    // scene_loader cannot be null at this point: make_fighter has refused a match without one.
    MatchSettingsResult settings =
        apply_match_settings(*made[side - 1], data.record, scene_loader->registry());
    if (!settings) return "side " + std::to_string(side) + ": " + settings.error();
  }
  return {};
}

void Game::take_match_settings(const MatchData& data) {
  match_data = data.record.duplicate(true);
  CAMERA_PADDING = CAMERA_PADDING_DEFAULT;
  // Here and below, an unset optional keeps the value the match already has, such as the
  // constructor's ceiling height of 400. The ghost test comes after the record's value, so that it
  // wins.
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
}

// add_fighter names, seeds and places the fighter in the match with the match's stage and gravity.
// Both join before either is connected.
std::array<Fighter*, 2> Game::add_fighters(std::array<std::unique_ptr<Fighter>, 2>& made) {
  std::array<Fighter*, 2> fighters{};
  for (std::int64_t side = 1; side <= 2; ++side) {
    std::unique_ptr<Fighter>& fighter = made[side - 1];
    fighter->has_ceiling = has_ceiling;
    fighter->ceiling_height = ceiling_height;
    fighter->services = this;
    fighter->presentation_session = presentation_session;
    // Ownership passes to the match with this call; the returned pointers are only borrowed. The
    // fields above are set first, so they are in place while the fighter joins.
    fighters[side - 1] = static_cast<Fighter*>(add_fighter(std::move(fighter), side, false));
  }
  connect_fighter(*fighters[0]);
  connect_fighter(*fighters[1]);
  return fighters;
}

// Both inits run before either init hook.
void Game::ready_fighters(Fighter& first, Fighter& second, const MatchData& data) {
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
}

// Runs after the fighters' init, so ids listed during it are dropped too; clean_objects builds the
// list anew at the next tick.
void Game::reset_object_bookkeeping() {
  detached_husks_.clear();
  active_ids_.clear();
  spawn_counter = 2;
}

void Game::take_match_kind(bool singleplayer_match, const MatchData& data, Fighter& second) {
  singleplayer = singleplayer_match;
  // A replay or a replay challenge keeps the second side a normal fighter even when the data asks
  // for a dummy.
  if (singleplayer && data.p2_dummy && !data.replay && !data.replay_challenge) second.dummy = true;
  if (!singleplayer) started_multiplayer = true;
}

// Only a live match with a replay manager: a fresh match empties the frames, a replay plays back when
// either side has a recorded action.
void Game::prepare_replay_frames(const MatchData& data) {
  if (!replay_manager || is_ghost) return;
  if (!replay_manager->playback && !data.replay && !data.replay_challenge) replay_manager->init();
  // The manager's record itself: the fighters append to it, nothing is handed over later.
  replay_frames = replay_manager->live_frames();
  // Reads replay_frames, so it has to follow the line above. resim_target_tick later counts back
  // from this value.
  max_replay_tick = get_max_replay_tick();
  if (!replay_manager->playback && (data.replay || data.replay_challenge) &&
      (highest_tick(replay_frames, 1) || highest_tick(replay_frames, 2))) {
    replay_manager->playback = true;
  }
}

void Game::place_fighters(Fighter& first, Fighter& second, const MatchData& data) {
  // Up is negative y. With a char_distance of 200 and a height of 50 the fighters stand at (-200,
  // -50) and (200, -50), 400 apart; without a height they start at y 0.
  const std::int64_t height = data.char_height.value_or(0);
  first.set_pos(-char_distance, -height);
  second.set_pos(char_distance, -height);
  first.stage_width = stage_width;
  second.stage_width = stage_width;
  first.set_opponent(&second);
  second.set_facing(-1);
  // Comes last, once both are placed, so that both fighters' data is fresh when start_game runs
  // apply_hitboxes next.
  update_data();
}

// Starting meter and health come after init, which sets full health.
void Game::give_starting_resources(const std::array<Fighter*, 2>& fighters, const MatchData& data) {
  const Fixed bar = Fixed::from_int(Fighter::MAX_SUPER_METER);
  // With the asymmetrical flag set, the shared starting_meter is ignored even if neither side has
  // a value of its own.
  if (data.asymmetrical_health_meter) {
    for (std::size_t i = 0; i < 2; ++i) {
      Fighter& fighter = *fighters[i];
      if (data.side_starting_meter[i])
        fighter.gain_super_meter((bar * *data.side_starting_meter[i]).to_int_round());
      if (data.side_starting_health[i]) {
        // Health is a percentage of the fighter's own maximum: 80 with a MAX_HEALTH of 1500 gives
        // 1500 * 80 / 100 = 1200. Meter is a factor of one bar instead, so 0.5 grants half a bar.
        const Fixed health = Fixed::from_int(fighter.MAX_HEALTH) *
                             Fixed::from_int(*data.side_starting_health[i]) / Fixed::from_int(100);
        fighter.hp = health.to_int_round();
        fighter.trail_hp = fighter.hp;
      }
    }
  } else if (data.starting_meter) {
    const std::int64_t meter = (bar * *data.starting_meter).to_int_round();
    fighters[0]->gain_super_meter(meter);
    fighters[1]->gain_super_meter(meter);
  }
}

void Game::on_ready() {
  // The copy constructor does not go through attach_hooks, so a clone's hooks are pointed at their
  // own match here, before ready is called.
  hooks_->game = this;
  if (!is_ghost) simulation_continue.emit();
  hooks_->ready();
}

}  // namespace sim
