#pragma once
// One match: the two fighters ("P1", "P2") and every object they spawn, advanced one tick at a time in
// a fixed order with port priority, push-apart, walls, ceiling and hit resolution, and the match's
// freezes, forfeit and hooks. Pure simulation: the camera and the view live in the game and read
// this.
//
// Game is the full match built on MatchContext, which keeps the object map, the spawn counter, the
// seed, the ghost flags and the tick; every object finds its match there. Like every simulated thing
// it is a value: clone_game copies the whole match (fighters, objects, freezes, counters), and the
// copy continues exactly as the original would.
//
// By concern: GameStart.cpp (construction, start_game), GameTick.cpp (the tick, port priority, same
// x, object bookkeeping), GamePush.cpp (push-apart, walls, ceiling), GameEvents.cpp (event handlers,
// forfeit, copies for the ghost), GameHits.cpp (hit resolution), GameTurns.cpp (turns, undo) and
// GameEnd.cpp (end of match).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Expected.h"
#include "engine/Signal.h"
#include "engine/Variant.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/GameFields.h"
#include "sim/match/GameHooks.h"
#include "sim/match/MatchData.h"
#include "sim/object/MatchContext.h"

namespace sim {

class CharacterRegistry;
class Hitbox;
class ReplayManager;

// Fails with the reason the match did not start.
using GameStartResult = engine::Expected<void>;

class Game : public MatchContext, public FighterServices, public GameFields {
  STILLFRAME_NODE(Game)

  // ---- Constants ----
  static constexpr std::int64_t GHOST_FRAMES = 90;
  static constexpr std::int64_t GHOST_ACTIONABLE_FREEZE_TICKS = 10;
  static constexpr std::int64_t GHOST_MAX_CATCHUP_TICKS = 4;
  static constexpr std::int64_t CAMERA_MAX_Y_DIST = 210;
  static constexpr std::int64_t QUITTER_FOCUS_TICKS = 60;
  static constexpr std::int64_t CLASH_DAMAGE_DIFF = 25;
  static constexpr std::int64_t DISABLED_HUSK_LINGER_TICKS = 300;
  static constexpr std::int64_t CLASH_FREEZE_TICKS = 5;
  static constexpr std::int64_t PARRY_FREEZE_TICKS = 10;
  static constexpr std::int64_t RESOLVE_COLLISION_MAX_STEP = 5;
  static constexpr std::int64_t LOWER_SADNESS_MIN_DIFF = 10;
  // A hitbox starting this late never counts as a state's earliest.
  static constexpr std::int64_t NO_HITBOX_START_TICK = 999;

  Game();
  explicit Game(std::string name);
  Game(const Game& other);
  ~Game() override;

  // ---- Signals ----
  engine::Signal<> player_actionable_signal;  // `player_actionable`; the field of that name is the flag
  engine::Signal<> simulation_continue;
  engine::Signal<> playback_requested;
  engine::Signal<> game_ended;
  engine::Signal<std::int64_t> game_won;
  engine::Signal<> ghost_finished;
  engine::Signal<> make_afterimage;
  engine::Signal<> ghost_my_turn;
  engine::Signal<std::int64_t> forfeit_started;

  // ---- Start (GameStart.cpp) ----
  // Builds and starts the match. A record that does not parse, a character that cannot be made or a
  // fighter setting that is refused gives the reason and leaves the match without fighters.
  GameStartResult start_game(bool singleplayer, const engine::Dictionary& record);
  GameStartResult start_game(bool singleplayer, const MatchData& data);
  // The fighter of side 1 or 2; null for any other id and before the start.
  Fighter* get_player(std::int64_t id) const;
  Fighter* p1() const { return get_player(1); }
  Fighter* p2() const { return get_player(2); }
  Fighter* forfeit_player() const { return get_player(forfeit_player_id); }
  std::int64_t get_ticks_left() const;

  // ---- Hooks ----
  GameHooks& hooks() const { return *hooks_; }
  // A mod's surface in place of the current one (null puts the empty surface back).
  void set_hooks(std::unique_ptr<GameHooks> hooks);

  // ---- Tick (GameTick.cpp) ----
  void tick();
  // P1 steps first unless a comparator of the list decides otherwise.
  std::array<Fighter*, 2> resolve_port_priority() const;
  // The comparators, in the order they are asked: 1 (P1 first), 2 (P2 first) or 0 (undecided).
  static std::int64_t state_priority(const Fighter& p1, const Fighter& p2);
  static std::int64_t comboing(const Fighter& p1, const Fighter& p2);
  static std::int64_t attacks(const Fighter& p1, const Fighter& p2);
  static std::int64_t lower_sadness(const Fighter& p1, const Fighter& p2);
  static std::int64_t forward_movement(const Fighter& p1, const Fighter& p2);
  static std::int64_t lower_health(const Fighter& p1, const Fighter& p2);
  bool should_game_end() const;
  void resolve_same_x_coordinate();
  // Spawned objects still in the simulation (fighters and detached husks not included), in spawn
  // order; active_objects the enabled ones as of the last clean_objects.
  std::vector<BaseObj*> spawned_objects() const;
  std::vector<BaseObj*> active_objects() const;
  // active_objects into a kept buffer, so the tick allocates nothing once it has warmed up.
  void collect_active_objects(std::vector<BaseObj*>& out) const;
  void collect_spawned_objects(std::vector<BaseObj*>& out) const;
  void clean_objects();
  void reclaim_disabled_husks();
  void free_finished_husks();
  void initialize_objects();
  std::size_t detached_husk_count() const { return detached_husks_.size(); }
  void update_data();
  std::int64_t get_max_replay_tick() const;

  // ---- Push-apart, walls and ceiling (GamePush.cpp) ----
  // The fighters in stepping order; step counts the calls already made in this tick.
  void resolve_collisions(Fighter& first, Fighter& second, std::int64_t step = 0);

  // ---- Event handlers, forfeit and copies (GameEvents.cpp) ----
  void on_clash();
  void on_parry(Fighter& parrier);
  void on_block(Fighter& blocker);
  void on_player_acted(Fighter& fighter, const engine::Variant& action, const engine::Variant& data,
                       const engine::Variant& extra);
  void _on_super_started(std::int64_t freeze_ticks, Fighter& fighter);
  void on_prediction(std::int64_t freeze_ticks, Fighter& fighter);
  void on_global_hitlag(std::int64_t amount) override;
  void on_hitbox_refreshed(const std::string& hitbox_name);
  void on_particle_effect_spawned(const PresentationEvent& effect);
  // Once per match: the side gives up (FighterServices::forfeit too).
  void forfeit(std::int64_t side) override;
  // A whole copy of the match; make_ghost_game marks the copy a ghost.
  std::unique_ptr<Game> clone_game() const;
  std::unique_ptr<Game> make_ghost_game() const;
  // Readies a used ghost for the next preview.
  void reset_ghost();

  // ---- FighterServices ----
  bool playback() const override;
  engine::Variant recorded_emote(std::int64_t side, std::int64_t tick) const override;

  // ---- hits and turns ----
  // Hit resolution (GameHits.cpp): the fighters in stepping order.
  void apply_hitboxes(Fighter& first, Fighter& second);
  // Of the hitboxes, in their order, the one that reaches target: a hurtbox (of an object or of an
  // object's state; limb hurtboxes count) or another hitbox (a clash). The last that passes every
  // test, so the highest priority of a sorted list; null when none does or the target has no owner.
  static ObjectHitbox* get_colliding_hitbox(const std::vector<ObjectHitbox*>& hitboxes, CollisionBox& target);

  // Turns (GameTurns.cpp).
  // False after a forfeit and before the start; else whether either fighter can act.
  bool is_waiting_on_player() const;
  // One waiting frame outside playback: opens the turn of one side that can act (P1's first), which
  // lets the other side act too, and announces it (player_actionable_signal) in a local match.
  void open_turn();
  bool negative_on_hit(const Fighter& player) const;
  void simulate_one_tick() { tick(); }
  // Ticks until someone can act, or the match has ended or was given up.
  void simulate_until_ready();
  // Runs the recorded actions at once up to the resimulation target, or until the match ends.
  void resimulate();
  // The tick past which a resimulation ends: resim_tick when 0 or more, else the latest recorded tick - 2.
  std::int64_t resim_target_tick() const;
  // Resimulation and (outside online play) playback end; live play goes on from here.
  void end_resimulation();
  // Takes back the last turn through the replay manager and asks for the rebuild (playback_requested).
  void undo(bool cut = true);
  void start_playback();
  // Hands a record of the match's own (a copied match holds one) to the replay manager; a live match
  // holds the manager's record itself and has nothing to hand over.
  void push_replay_frames();
  void set_frames_finished(bool finished);

  // The replay's part of the tick: marks an ended match's record finished, notes a playback that
  // reached the end of an unfinished record.
  void update_replay_progress();

  // End of match (GameEnd.cpp).
  void _record_end_reason();
  void end_game();
  // A forfeit's end: the match is finished with the reason the forfeit recorded, and announced as
  // every other end is (game_ended, game_won, the hook), once.
  void finish_forfeit();
  // 1 or 2, 0 for a draw: the higher health wins, and a side that gave up always loses.
  std::int64_t get_winner() const;
  // ---- end of hits and turns ----

 protected:
  void on_ready() override;
  void on_cloned() override;
  void on_object_registered(BaseObj& object) override;

 private:
  void connect_fighter(Fighter& fighter);
  void connect_spawned(BaseObj& object);
  void attach_hooks(std::unique_ptr<GameHooks> hooks);
  void step_objects();
  // reclaim_disabled_husks over objects already collected (clean_objects leaves them in tick_scratch_).
  void reclaim_husks_among(const std::vector<BaseObj*>& objects);
  void end_combos();

  // The match start's steps, in order (GameStart.cpp). make_fighters gives the reason it failed.
  std::string make_fighters(const MatchData& data, std::array<std::unique_ptr<Fighter>, 2>& made) const;
  void take_match_settings(const MatchData& data);
  std::array<Fighter*, 2> add_fighters(std::array<std::unique_ptr<Fighter>, 2>& made);
  static void ready_fighters(Fighter& first, Fighter& second, const MatchData& data);
  void reset_object_bookkeeping();
  void take_match_kind(bool singleplayer_match, const MatchData& data, Fighter& second);
  void prepare_replay_frames(const MatchData& data);
  void place_fighters(Fighter& first, Fighter& second, const MatchData& data);
  static void give_starting_resources(const std::array<Fighter*, 2>& fighters, const MatchData& data);

  // Hit resolution's steps, in order (GameHits.cpp); HitRound carries what they found.
  struct HitRound;
  // What get_colliding_hitbox asks of its target before any box: taken once for a target that many
  // lists are tested against.
  struct HitTarget {
    explicit HitTarget(CollisionBox& target_box);
    CollisionBox* box;
    BaseObj* owner;
    bool live;
    Hitbox* as_hitbox;
    Fighter* fighter_owner;
  };
  static ObjectHitbox* colliding_hitbox(const std::vector<ObjectHitbox*>& hitboxes, const HitTarget& target);
  static void find_body_contacts(HitRound& round);
  void find_clash(HitRound& round);
  // True when the pair clashes; else the weaker box's side may lose its hit.
  bool weigh_clash_pair(HitRound& round, const Hitbox& a, const Hitbox& b);
  void spawn_clash_effect(FixedVec2 at);
  void settle_clash(HitRound& round);
  static void land_body_hits(HitRound& round);
  static void resolve_throws(HitRound& round);
  void place_object_boxes(HitRound& round) const;
  static void collect_object_contacts(HitRound& round);
  static void collect_fighter_object_contacts(HitRound& round, BaseObj& object,
                                              const std::vector<ObjectHitbox*>& own_boxes);
  static void collect_object_object_contacts(HitRound& round, BaseObj& object);
  static void land_object_contacts(HitRound& round);

  GameHooks* hooks_ = nullptr;
  // By obj_index: indices survive a clone, pointers do not.
  std::vector<std::int64_t> active_ids_;
  // Scratch lists of apply_hitboxes, kept between ticks (never copied: each tick fills them anew).
  struct HitScratch {
    std::vector<ObjectHitbox*> first_boxes;
    std::vector<ObjectHitbox*> second_boxes;
    std::vector<BaseObj*> objects;
    std::vector<std::vector<ObjectHitbox*>> object_boxes;
    // Places in objects of those with a box out: all of them, and those of side 1 and of side 2.
    std::vector<std::size_t> armed;
    std::array<std::vector<std::size_t>, 2> armed_by_side;
    std::vector<std::pair<Hitbox*, BaseObj*>> object_hits;
    std::vector<std::pair<Hitbox*, BaseObj*>> fighter_hits;
  };
  HitScratch hit_scratch_;
  std::vector<BaseObj*> tick_scratch_;
  // Disabled projectiles out of the simulation, kept until their sounds end (presentation only).
  std::vector<engine::NodeRef> detached_husks_;
};

}  // namespace sim
