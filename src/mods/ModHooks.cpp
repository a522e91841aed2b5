/*
 * Carries the simulation's hook calls over to the mods' scripts and states which hooks a script
 * may define on which class. `ResolvedHooks` works out beforehand which class path answers a hook;
 * the `ModHooksOf` family and `ModGameHooks` then turn a virtual call into a script call with
 * names and integers as arguments. `make_hooks` builds the adapter for an object and shares one
 * resolution among the objects of a class, and `make_game_hooks` does the same job for the match.
 * Scripts must be in `ScriptExtensions` before the first object of their class asks for hooks,
 * because that answer is kept. The name sets feed the allow lists, and `use_simulation_rules`
 * gives the script layer its random source, variables and property limits.
 */
#include "mods/ModHooks.h"

#include <array>

#include "engine/ClassInfo.h"
#include "engine/ClassRegistry.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/match/Game.h"
#include "sim/match/GameHooks.h"
#include "sim/object/BaseObj.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/PresentationEvent.h"
#include "sim/object/StateInterface.h"
#include "sim/projectile/ProjectileHooks.h"

namespace mods {

namespace {

using engine::Array;
using engine::Variant;

// Actions and their data cross only as their names: a record is no value a script could keep exact.
Variant plain(const Variant& value) { return value.is_string() ? value : Variant(); }

// The hooks of the surfaces, by index: each object's class decides once, when its first object gets
// its hooks, which path's chain defines each of them, so a hook no mod defines costs one test.
enum Hook : std::size_t {
  // The order matters twice: HOOK_NAMES follows it entry by entry, and G_READY splits it into the
  // range resolved for objects (below it) and the range resolved for the match (from it to
  // HOOK_COUNT). A new object hook therefore goes before G_READY.
  H_READY, H_INIT, H_PRE_TICK, H_POST_TICK, H_STATE_ENTERED, H_STATE_EXITED, H_STATE_TICKED,
  H_HIT_SOMETHING, H_HITBOX_PRE_HIT, H_HITBOX_ACTIVATED, H_HITBOX_DEACTIVATED, H_HIT_BY,
  H_REFRESH_HITBOXES, H_GLOBAL_HITLAG, H_ON_GOT_PARRIED, H_ON_GOT_BLOCKED, H_ON_HIT_CEILING,
  H_SPAWN_OBJECT, H_SPAWN_PARTICLE, H_CHANGE_STATE,
  // fighters
  H_TICK_BEFORE, H_GOT_HIT, H_GOT_HIT_BY_FIGHTER, H_GOT_HIT_BY_PROJECTILE, H_PARRIED, H_CLASHED,
  H_SUPER_STARTED, H_ACTION_SELECTED,
  // projectiles
  H_ON_DISABLE,
  // the match
  G_READY, G_GAME_STARTED, G_GAME_ENDED, G_UNDO, G_PLAYBACK_STARTED, G_PRE_TICK, G_POST_TICK,
  G_PROCESS_TICK, G_PHYSICS_PROCESS, G_PLAYER_ACTIONABLE, G_PLAYER_ACTED, G_OBJECT_SPAWNED,
  G_PARTICLE_EFFECT_SPAWNED, G_PRE_APPLY_HITBOXES, G_POST_APPLY_HITBOXES, G_HITBOX_REFRESHED, G_CLASHED,
  G_PARRIED, G_BLOCKED, G_GLOBAL_HITLAG, G_SUPER_STARTED, G_FORFEIT,
  HOOK_COUNT
};

// Indexed by `Hook`. Too few names would still compile, leaving null pointers at the end and
// shifting the names after the gap, so an enumerator and its name must be added at the same place.
// Some names stand here twice, such as "ready" at H_READY and G_READY; the index tells them apart,
// not the text.
constexpr std::array<const char*, HOOK_COUNT> HOOK_NAMES = {
    "ready", "init", "pre_tick", "post_tick", "state_entered", "state_exited", "state_ticked",
    "hit_something", "hitbox_pre_hit", "hitbox_activated", "hitbox_deactivated", "hit_by",
    "refresh_hitboxes", "global_hitlag", "on_got_parried", "on_got_blocked", "on_hit_ceiling",
    "spawn_object", "spawn_particle", "change_state",
    "tick_before", "got_hit", "got_hit_by_fighter", "got_hit_by_projectile", "parried", "clashed",
    "super_started", "action_selected",
    "on_disable",
    "ready", "game_started", "game_ended", "undo", "playback_started", "pre_tick", "post_tick",
    "process_tick", "physics_process", "player_actionable", "player_acted", "object_spawned",
    "particle_effect_spawned", "pre_apply_hitboxes", "post_apply_hitboxes", "hitbox_refreshed", "clashed",
    "parried", "blocked", "global_hitlag", "super_started", "forfeit"};

// For each hook, the path (most derived class first) whose chain defines it, or none.
struct ResolvedHooks {
  // Looks up the hooks from `first` up to but not including `last`; those outside stay at -1. The
  // first path that defines a hook wins, so `class_paths` must come most derived first. With paths
  // {"Fighter", "BaseObj"} and "hit_by" defined only for "BaseObj", path_index[H_HIT_BY] becomes
  // 1; were it defined for both, it would be 0.
  ResolvedHooks(const ScriptExtensions& extensions, std::vector<std::string> class_paths, std::size_t first,
                std::size_t last)
      : paths(std::move(class_paths)) {
    for (std::size_t hook = first; hook < last; ++hook) {
      for (std::size_t i = 0; i < paths.size(); ++i) {
        if (extensions.defines(paths[i], HOOK_NAMES[hook])) {
          path_index[hook] = static_cast<int>(i);
          break;
        }
      }
    }
  }
  std::vector<std::string> paths;
  // Filled with -1 before the constructor's body runs, because 0 is a valid answer, the first
  // path, and a zeroed array would claim that each hook is defined.
  std::array<int, HOOK_COUNT> path_index = [] {
    std::array<int, HOOK_COUNT> none{};
    none.fill(-1);
    return none;
  }();
};

// The object surface over any of the simulation's hook bases. A failure was told and disabled its
// mod; the object goes on.
template <typename Base>
class ModHooksOf : public Base {
  STILLFRAME_NODE(ModHooksOf)

 public:
  // Leaves both pointers null, so `has` is false throughout and the object's hooks do nothing.
  ModHooksOf() = default;
  ModHooksOf(ScriptExtensions* extensions, std::shared_ptr<const ResolvedHooks> resolved)
      : extensions_(extensions), resolved_(std::move(resolved)) {}

  // Hooks without arguments go straight to `run`, which tests `has` itself.
  void ready() override { run(H_READY); }
  void init() override { run(H_INIT); }
  void pre_tick() override { run(H_PRE_TICK); }
  void post_tick() override { run(H_POST_TICK); }
  void state_entered(sim::StateInterface& state) override {
    // Hooks with arguments test `has` first, so that no array or text is built on a tick where no
    // script listens.
    if (has(H_STATE_ENTERED)) run(H_STATE_ENTERED, Array{Variant(state.get_name())});
  }
  void state_exited(sim::StateInterface& state) override {
    if (has(H_STATE_EXITED)) run(H_STATE_EXITED, Array{Variant(state.get_name())});
  }
  void state_ticked(sim::StateInterface& state) override {
    if (has(H_STATE_TICKED)) run(H_STATE_TICKED, Array{Variant(state.get_name())});
  }
  // Objects and boxes cross by name, never as references a script could keep or change. The order
  // of the names is part of what scripts rely on: here the object, then the hitbox.
  void hit_something(sim::BaseObj& object, sim::CollisionBox& hitbox) override {
    if (has(H_HIT_SOMETHING)) run(H_HIT_SOMETHING, Array{Variant(object.obj_name), Variant(hitbox.get_name())});
  }
  void hitbox_pre_hit(sim::CollisionBox& hitbox, sim::BaseObj& victim) override {
    if (has(H_HITBOX_PRE_HIT)) run(H_HITBOX_PRE_HIT, Array{Variant(hitbox.get_name()), Variant(victim.obj_name)});
  }
  void hitbox_activated(sim::CollisionBox& hitbox) override {
    if (has(H_HITBOX_ACTIVATED)) run(H_HITBOX_ACTIVATED, Array{Variant(hitbox.get_name())});
  }
  void hitbox_deactivated(sim::CollisionBox& hitbox) override {
    if (has(H_HITBOX_DEACTIVATED)) run(H_HITBOX_DEACTIVATED, Array{Variant(hitbox.get_name())});
  }
  // Two fields of the record cross, its name and its host.
  void hit_by(const sim::HitboxData& record) override {
    if (has(H_HIT_BY)) run(H_HIT_BY, Array{Variant(record.name), Variant(record.host)});
  }
  void refresh_hitboxes() override { run(H_REFRESH_HITBOXES); }
  void global_hitlag(std::int64_t amount) override {
    if (has(H_GLOBAL_HITLAG)) run(H_GLOBAL_HITLAG, Array{Variant(amount)});
  }
  void on_got_parried() override { run(H_ON_GOT_PARRIED); }
  void on_got_blocked() override { run(H_ON_GOT_BLOCKED); }
  void on_hit_ceiling() override { run(H_ON_HIT_CEILING); }
  void spawn_object(sim::BaseObj& object) override {
    if (has(H_SPAWN_OBJECT)) run(H_SPAWN_OBJECT, Array{Variant(object.obj_name)});
  }
  void spawn_particle(const sim::PresentationEvent& effect) override {
    if (has(H_SPAWN_PARTICLE)) run(H_SPAWN_PARTICLE, Array{Variant(effect.name)});
  }
  // The data that goes with the state change is dropped; the script learns only the state's name.
  void change_state(const std::string& state_name, const Variant&) override {
    if (has(H_CHANGE_STATE)) run(H_CHANGE_STATE, Array{Variant(state_name)});
  }

 protected:
  // Also false when there is no resolution at all, so `run` may use `resolved_` once this has
  // passed.
  bool has(Hook hook) const { return resolved_ && resolved_->path_index[hook] >= 0; }
  // Tests `has` again because the hooks without arguments rely on it. A hook raised while `host`
  // is still null is dropped without a word. `host` needs `this->` because it belongs to a base
  // that depends on the template parameter.
  void run(Hook hook, const Array& args = {}) {
    if (!has(hook) || !extensions_ || !this->host) return;
    // The path is that of the class whose script defines the hook, which may be a base class,
    // while the host passed along is still the object itself.
    const std::string& path = resolved_->paths[static_cast<std::size_t>(resolved_->path_index[hook])];
    (void)extensions_->call(path, HOOK_NAMES[hook], args, this->host);
  }

 private:
  // Not owned: the extensions must outlive the objects that hold these hooks. `resolved_` is
  // shared with the other objects of the class and is never changed after it is built.
  ScriptExtensions* extensions_ = nullptr;
  std::shared_ptr<const ResolvedHooks> resolved_;
};

// Adds the fighter's own hooks to the object surface. They lie below G_READY, so the resolution
// made for the class already covers them.
class ModFighterHooks : public ModHooksOf<sim::FighterHooks> {
  STILLFRAME_NODE(ModFighterHooks)

 public:
  using ModHooksOf::ModHooksOf;
  void tick_before() override { run(H_TICK_BEFORE); }
  void got_hit() override { run(H_GOT_HIT); }
  void got_hit_by_fighter() override { run(H_GOT_HIT_BY_FIGHTER); }
  void got_hit_by_projectile() override { run(H_GOT_HIT_BY_PROJECTILE); }
  void parried() override { run(H_PARRIED); }
  void clashed() override { run(H_CLASHED); }
  void super_started(std::int64_t freeze_ticks) override {
    if (has(H_SUPER_STARTED)) run(H_SUPER_STARTED, Array{Variant(freeze_ticks)});
  }
  // The action goes through `plain`: a text arrives as it is, anything else as an empty value, so
  // the script still gets one argument. The other two parameters are dropped.
  void action_selected(const Variant& action, const Variant&, const Variant&) override {
    if (has(H_ACTION_SELECTED)) run(H_ACTION_SELECTED, Array{plain(action)});
  }
};

class ModProjectileHooks : public ModHooksOf<sim::ProjectileHooks> {
  STILLFRAME_NODE(ModProjectileHooks)

 public:
  using ModHooksOf::ModHooksOf;
  void on_disable() override { run(H_ON_DISABLE); }
};

// Has its own `has` and `run` instead of using ModHooksOf, because its host is `game` and its
// scripts all hang on one fixed path, GAME_CLASS_PATH.
class ModGameHooks : public sim::GameHooks {
  STILLFRAME_NODE(ModGameHooks)

 public:
  ModGameHooks(ScriptExtensions* extensions, std::shared_ptr<const ResolvedHooks> resolved)
      : extensions_(extensions), resolved_(std::move(resolved)) {}

  void ready() override { run(G_READY); }
  // The match data is not handed on; the script is only told that the game started.
  void game_started(const engine::Dictionary&) override { run(G_GAME_STARTED); }
  void game_ended(std::int64_t winner) override {
    if (has(G_GAME_ENDED)) run(G_GAME_ENDED, Array{Variant(winner)});
  }
  void undo() override { run(G_UNDO); }
  void playback_started() override { run(G_PLAYBACK_STARTED); }
  void pre_tick() override { run(G_PRE_TICK); }
  void post_tick() override { run(G_POST_TICK); }
  void process_tick() override { run(G_PROCESS_TICK); }
  // The delta is a real: it stays out of the scripts.
  void physics_process(double) override { run(G_PHYSICS_PROCESS); }
  void player_actionable(sim::Fighter& fighter) override {
    if (has(G_PLAYER_ACTIONABLE)) run(G_PLAYER_ACTIONABLE, Array{Variant(fighter.obj_name)});
  }
  void player_acted(sim::Fighter& fighter, const Variant& action, const Variant&, const Variant&) override {
    if (has(G_PLAYER_ACTED)) run(G_PLAYER_ACTED, Array{Variant(fighter.obj_name), plain(action)});
  }
  void object_spawned(sim::BaseObj& object) override {
    if (has(G_OBJECT_SPAWNED)) run(G_OBJECT_SPAWNED, Array{Variant(object.obj_name)});
  }
  void particle_effect_spawned(const sim::PresentationEvent& effect) override {
    if (has(G_PARTICLE_EFFECT_SPAWNED))
      run(G_PARTICLE_EFFECT_SPAWNED, Array{Variant(effect.name), Variant(effect.object)});
  }
  void pre_apply_hitboxes(sim::Fighter& first, sim::Fighter& second) override {
    if (has(G_PRE_APPLY_HITBOXES)) run(G_PRE_APPLY_HITBOXES, Array{Variant(first.obj_name), Variant(second.obj_name)});
  }
  void post_apply_hitboxes(sim::Fighter& first, sim::Fighter& second) override {
    if (has(G_POST_APPLY_HITBOXES))
      run(G_POST_APPLY_HITBOXES, Array{Variant(first.obj_name), Variant(second.obj_name)});
  }
  void hitbox_refreshed(const std::string& hitbox_name) override {
    if (has(G_HITBOX_REFRESHED)) run(G_HITBOX_REFRESHED, Array{Variant(hitbox_name)});
  }
  void clashed(sim::Fighter& p1, sim::Fighter& p2) override {
    if (has(G_CLASHED)) run(G_CLASHED, Array{Variant(p1.obj_name), Variant(p2.obj_name)});
  }
  // The attacker may be null; an empty value then takes its place, so the script always gets two
  // arguments. `blocked` does the same.
  void parried(sim::Fighter& parrier, sim::Fighter* attacker) override {
    if (has(G_PARRIED))
      run(G_PARRIED, Array{Variant(parrier.obj_name), attacker ? Variant(attacker->obj_name) : Variant()});
  }
  void blocked(sim::Fighter& blocker, sim::Fighter* attacker) override {
    if (has(G_BLOCKED))
      run(G_BLOCKED, Array{Variant(blocker.obj_name), attacker ? Variant(attacker->obj_name) : Variant()});
  }
  void global_hitlag(std::int64_t amount) override {
    if (has(G_GLOBAL_HITLAG)) run(G_GLOBAL_HITLAG, Array{Variant(amount)});
  }
  void super_started(std::int64_t freeze_ticks, sim::Fighter& fighter) override {
    if (has(G_SUPER_STARTED)) run(G_SUPER_STARTED, Array{Variant(freeze_ticks), Variant(fighter.obj_name)});
  }
  void forfeit(std::int64_t side) override {
    if (has(G_FORFEIT)) run(G_FORFEIT, Array{Variant(side)});
  }

 private:
  bool has(Hook hook) const { return resolved_ && resolved_->path_index[hook] >= 0; }
  void run(Hook hook, const Array& args = {}) {
    // With a single path in the resolution, the index only says whether the hook is defined; the
    // call below names the path itself.
    if (!has(hook) || !extensions_ || !game) return;
    (void)extensions_->call(GAME_CLASS_PATH, HOOK_NAMES[hook], args, game);
  }

  ScriptExtensions* extensions_ = nullptr;
  std::shared_ptr<const ResolvedHooks> resolved_;
};

// Takes the first set by value, so it can be extended and returned without touching the caller's.
std::set<std::string> with(std::set<std::string> names, const std::set<std::string>& more) {
  names.insert(more.begin(), more.end());
  return names;
}

}  // namespace

// Repeats the first twenty entries of HOOK_NAMES as the names a script may define. A new object
// hook needs its name here as well as its enumerator, its HOOK_NAMES entry and its override.
std::set<std::string> object_hook_names() {
  return {"ready",
          "init",
          "pre_tick",
          "post_tick",
          "state_entered",
          "state_exited",
          "state_ticked",
          "hit_something",
          "hitbox_pre_hit",
          "hitbox_activated",
          "hitbox_deactivated",
          "hit_by",
          "refresh_hitboxes",
          "global_hitlag",
          "on_got_parried",
          "on_got_blocked",
          "on_hit_ceiling",
          "spawn_object",
          "spawn_particle",
          "change_state"};
}

// "parried", "clashed" and "super_started" are match hooks too, but with other arguments: a
// fighter's "super_started" gets the freeze ticks alone, the match's gets the ticks and the
// fighter's name.
std::set<std::string> fighter_hook_names() {
  return with(object_hook_names(), {"tick_before", "got_hit", "got_hit_by_fighter", "got_hit_by_projectile",
                                    "parried", "clashed", "super_started", "action_selected"});
}

std::set<std::string> projectile_hook_names() { return with(object_hook_names(), {"on_disable"}); }

std::set<std::string> game_hook_names() {
  return {"ready",
          "game_started",
          "game_ended",
          "undo",
          "playback_started",
          "pre_tick",
          "post_tick",
          "process_tick",
          "physics_process",
          "player_actionable",
          "player_acted",
          "object_spawned",
          "particle_effect_spawned",
          "pre_apply_hitboxes",
          "post_apply_hitboxes",
          "hitbox_refreshed",
          "clashed",
          "parried",
          "blocked",
          "global_hitlag",
          "super_started",
          "forfeit"};
}

ScriptExtensions::AllowList simulation_hook_surfaces(const engine::ClassRegistry& registry) {
  ScriptExtensions::AllowList allowed;
  for (const std::string& name : registry.class_names()) {
    const engine::ClassInfo* info = registry.find(name);
    // Only simulated objects get a surface from this loop; other registered classes are passed
    // over.
    if (!info || !info->is_a("BaseObj")) continue;
    // The same split as in `make_hooks`, and the two must agree: otherwise a script could be
    // allowed a hook that its object's adapter does not raise. A class that is neither a fighter
    // nor a projectile gets the common set.
    allowed[name] = info->is_a("Fighter")          ? fighter_hook_names()
                    : info->is_a("BaseProjectile") ? projectile_hook_names()
                                                   : object_hook_names();
  }
  // The match is entered by its constant, the same one that `make_game_hooks` resolves against.
  allowed[GAME_CLASS_PATH] = game_hook_names();
  return allowed;
}

std::set<std::string> main_scene_hook_names() {
  return {"match_ready", "game_setup", "replay_saved", "turn_ui_opened", "action_clicked"};
}

std::set<std::string> camera_hook_names() { return {"ready", "screenshake"}; }

std::set<std::string> particle_hook_names() { return {"ready", "tick", "start", "start_emitting", "stop_emitting"}; }

// Starts from the particle set, so a hook added there is open to trails as well.
std::set<std::string> trail_particle_hook_names() {
  std::set<std::string> names = particle_hook_names();
  names.insert({"emit_burst", "restart"});
  return names;
}

// Widens the simulation's list with the main scene, the camera and the two particle surfaces; the
// entries for simulated classes stay as they were.
ScriptExtensions::AllowList game_hook_surfaces(const engine::ClassRegistry& registry) {
  ScriptExtensions::AllowList allowed = simulation_hook_surfaces(registry);
  allowed[MAIN_SCENE_CLASS_PATH] = main_scene_hook_names();
  allowed[CAMERA_CLASS_PATH] = camera_hook_names();
  allowed[PARTICLE_CLASS_PATH] = particle_hook_names();
  allowed[TRAIL_PARTICLE_CLASS_PATH] = trail_particle_hook_names();
  return allowed;
}

// Sets three callbacks, replacing any set before. They capture nothing and work from the host they
// are given, so they depend on no object's lifetime. Hosts can be nodes of any kind, hence the
// casts that give null when the type does not fit.
void use_simulation_rules(ScriptExtensions& extensions) {
  extensions.host_random = [](engine::Node& host) -> engine::BetterRng* {
    auto* object = dynamic_cast<sim::BaseObj*>(&host);
    // Draws come from the object's own generator, so a script's random numbers advance the state
    // held by that object. A host that is not a BaseObj gives null.
    return object ? &object->logic_rng : nullptr;
  };
  extensions.host_vars = [](engine::Node& host) -> engine::Dictionary* {
    // Hands out the live dictionary, not a copy, so what a script writes lands in the object or
    // the match. The pointer is good only as long as the host is.
    if (auto* object = dynamic_cast<sim::BaseObj*>(&host)) return &object->script_vars.plain();
    if (auto* game = dynamic_cast<sim::Game*>(&host)) return &game->script_vars.plain();
    return nullptr;
  };
  extensions.property_range = [](engine::Node& host, const std::string& name)
      -> std::optional<std::pair<std::int64_t, std::int64_t>> {
    // No range is given for hosts other than fighters, nor for names not listed below.
    const auto* fighter = dynamic_cast<const sim::Fighter*>(&host);
    if (!fighter) return std::nullopt;
    // The upper limit for "hp" is read through the fighter at hand, the other four from the
    // Fighter class. The lower limit is 0 for all five.
    if (name == "hp") return std::pair<std::int64_t, std::int64_t>{0, fighter->MAX_HEALTH};
    if (name == "super_meter") return std::pair<std::int64_t, std::int64_t>{0, sim::Fighter::MAX_SUPER_METER};
    if (name == "supers_available") return std::pair<std::int64_t, std::int64_t>{0, sim::Fighter::MAX_SUPERS};
    if (name == "burst_meter") return std::pair<std::int64_t, std::int64_t>{0, sim::Fighter::MAX_BURST_METER};
    if (name == "bursts_available") return std::pair<std::int64_t, std::int64_t>{0, sim::Fighter::MAX_BURSTS};
    return std::nullopt;
  };
}

// Returns null when no script extends the object's class or one of its bases, so such an object
// carries no adapter. Otherwise the adapter is picked by the object's kind, around the shared
// resolution.
std::unique_ptr<sim::ObjHooks> ModHooksSource::make_hooks(const sim::BaseObj& object) {
  const engine::ClassInfo& info = object.class_info();
  // One entry per class name, made at the first object and kept, null included: a class without
  // scripts is not walked again, and an extension added later does not reach a class already
  // entered.
  auto cached = resolved_.find(info.name);
  if (cached == resolved_.end()) {
    std::vector<std::string> paths;
    bool extended = false;
    // Walks from the object's own class up to the root, which yields the most derived first order
    // that ResolvedHooks needs. Classes outside the allow list are skipped, not treated as the end
    // of the walk.
    for (const engine::ClassInfo* at = &info; at; at = at->parent) {
      if (!extensions_.allows(at->name)) continue;
      paths.push_back(at->name);
      // One extended class anywhere in the chain is enough, so a script on "BaseObj" reaches
      // fighters too. The paths without a script stay in the list and simply define nothing.
      extended = extended || extensions_.has(at->name);
    }
    // Held as a pointer to void because ResolvedHooks is local to this file's unnamed namespace.
    // The shared pointer remembers how to destroy the real type.
    std::shared_ptr<const void> resolved;
    // The range covers fighter and projectile hooks for plain objects too; what no script defines
    // stays at -1.
    if (extended) resolved = std::make_shared<const ResolvedHooks>(extensions_, std::move(paths), H_READY, G_READY);
    cached = resolved_.emplace(info.name, std::move(resolved)).first;
  }
  if (!cached->second) return nullptr;
  // Must name exactly the type stored above, as a static cast checks nothing.
  auto resolved = std::static_pointer_cast<const ResolvedHooks>(cached->second);
  if (object.is_class("Fighter")) return std::make_unique<ModFighterHooks>(&extensions_, std::move(resolved));
  if (object.is_class("BaseProjectile"))
    return std::make_unique<ModProjectileHooks>(&extensions_, std::move(resolved));
  return std::make_unique<ModHooksOf<sim::ObjHooks>>(&extensions_, std::move(resolved));
}

// Unlike `make_hooks`, this never returns null and keeps no cache: each call resolves the match's
// hooks afresh. Without a script for the match, the indices stay at -1 and a hook ends at its
// first test.
std::unique_ptr<sim::GameHooks> make_game_hooks(ScriptExtensions& extensions) {
  return std::make_unique<ModGameHooks>(
      &extensions, std::make_shared<const ResolvedHooks>(extensions, std::vector<std::string>{GAME_CLASS_PATH},
                                                         G_READY, HOOK_COUNT));
}

}  // namespace mods
