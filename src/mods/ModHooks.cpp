#include "mods/ModHooks.h"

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

// The object surface over any of the simulation's hook bases. A failure was told and disabled its
// mod; the object goes on.
template <typename Base>
class ModHooksOf : public Base {
  STILLFRAME_NODE(ModHooksOf)

 public:
  ModHooksOf() = default;
  ModHooksOf(ScriptExtensions* extensions, std::vector<std::string> paths)
      : extensions_(extensions), paths_(std::move(paths)) {}

  void ready() override { run("ready", {}); }
  void init() override { run("init", {}); }
  void pre_tick() override { run("pre_tick", {}); }
  void post_tick() override { run("post_tick", {}); }
  void state_entered(sim::StateInterface& state) override {
    run("state_entered", Array{Variant(state.get_name())});
  }
  void state_exited(sim::StateInterface& state) override {
    run("state_exited", Array{Variant(state.get_name())});
  }
  void state_ticked(sim::StateInterface& state) override {
    run("state_ticked", Array{Variant(state.get_name())});
  }
  void hit_something(sim::BaseObj& object, sim::CollisionBox& hitbox) override {
    run("hit_something", Array{Variant(object.obj_name), Variant(hitbox.get_name())});
  }
  void hitbox_pre_hit(sim::CollisionBox& hitbox, sim::BaseObj& victim) override {
    run("hitbox_pre_hit", Array{Variant(hitbox.get_name()), Variant(victim.obj_name)});
  }
  void hitbox_activated(sim::CollisionBox& hitbox) override {
    run("hitbox_activated", Array{Variant(hitbox.get_name())});
  }
  void hitbox_deactivated(sim::CollisionBox& hitbox) override {
    run("hitbox_deactivated", Array{Variant(hitbox.get_name())});
  }
  void hit_by(const sim::HitboxData& record) override {
    run("hit_by", Array{Variant(record.name), Variant(record.host)});
  }
  void refresh_hitboxes() override { run("refresh_hitboxes", {}); }
  void global_hitlag(std::int64_t amount) override { run("global_hitlag", Array{Variant(amount)}); }
  void on_got_parried() override { run("on_got_parried", {}); }
  void on_got_blocked() override { run("on_got_blocked", {}); }
  void on_hit_ceiling() override { run("on_hit_ceiling", {}); }
  void spawn_object(sim::BaseObj& object) override { run("spawn_object", Array{Variant(object.obj_name)}); }
  void spawn_particle(const sim::PresentationEvent& effect) override {
    run("spawn_particle", Array{Variant(effect.name)});
  }
  void change_state(const std::string& state_name, const Variant&) override {
    run("change_state", Array{Variant(state_name)});
  }

 protected:
  void run(const char* hook, const Array& args) {
    if (!extensions_ || !this->host) return;
    (void)extensions_->call_first(paths_, hook, args, this->host);
  }

 private:
  ScriptExtensions* extensions_ = nullptr;
  std::vector<std::string> paths_;
};

class ModFighterHooks : public ModHooksOf<sim::FighterHooks> {
  STILLFRAME_NODE(ModFighterHooks)

 public:
  using ModHooksOf::ModHooksOf;
  void tick_before() override { run("tick_before", {}); }
  void got_hit() override { run("got_hit", {}); }
  void got_hit_by_fighter() override { run("got_hit_by_fighter", {}); }
  void got_hit_by_projectile() override { run("got_hit_by_projectile", {}); }
  void parried() override { run("parried", {}); }
  void clashed() override { run("clashed", {}); }
  void super_started(std::int64_t freeze_ticks) override {
    run("super_started", Array{Variant(freeze_ticks)});
  }
  void action_selected(const Variant& action, const Variant&, const Variant&) override {
    run("action_selected", Array{plain(action)});
  }
};

class ModProjectileHooks : public ModHooksOf<sim::ProjectileHooks> {
  STILLFRAME_NODE(ModProjectileHooks)

 public:
  using ModHooksOf::ModHooksOf;
  void on_disable() override { run("on_disable", {}); }
};

class ModGameHooks : public sim::GameHooks {
  STILLFRAME_NODE(ModGameHooks)

 public:
  explicit ModGameHooks(ScriptExtensions* extensions) : extensions_(extensions) {}

  void ready() override { run("ready", {}); }
  void game_started(const engine::Dictionary&) override { run("game_started", {}); }
  void game_ended(std::int64_t winner) override { run("game_ended", Array{Variant(winner)}); }
  void undo() override { run("undo", {}); }
  void playback_started() override { run("playback_started", {}); }
  void pre_tick() override { run("pre_tick", {}); }
  void post_tick() override { run("post_tick", {}); }
  void process_tick() override { run("process_tick", {}); }
  // The delta is a real: it stays out of the scripts.
  void physics_process(double) override { run("physics_process", {}); }
  void player_actionable(sim::Fighter& fighter) override {
    run("player_actionable", Array{Variant(fighter.obj_name)});
  }
  void player_acted(sim::Fighter& fighter, const Variant& action, const Variant&, const Variant&) override {
    run("player_acted", Array{Variant(fighter.obj_name), plain(action)});
  }
  void object_spawned(sim::BaseObj& object) override {
    run("object_spawned", Array{Variant(object.obj_name)});
  }
  void particle_effect_spawned(const sim::PresentationEvent& effect) override {
    run("particle_effect_spawned", Array{Variant(effect.name), Variant(effect.object)});
  }
  void pre_apply_hitboxes(sim::Fighter& first, sim::Fighter& second) override {
    run("pre_apply_hitboxes", Array{Variant(first.obj_name), Variant(second.obj_name)});
  }
  void post_apply_hitboxes(sim::Fighter& first, sim::Fighter& second) override {
    run("post_apply_hitboxes", Array{Variant(first.obj_name), Variant(second.obj_name)});
  }
  void hitbox_refreshed(const std::string& hitbox_name) override {
    run("hitbox_refreshed", Array{Variant(hitbox_name)});
  }
  void clashed(sim::Fighter& p1, sim::Fighter& p2) override {
    run("clashed", Array{Variant(p1.obj_name), Variant(p2.obj_name)});
  }
  void parried(sim::Fighter& parrier, sim::Fighter* attacker) override {
    run("parried", Array{Variant(parrier.obj_name), attacker ? Variant(attacker->obj_name) : Variant()});
  }
  void blocked(sim::Fighter& blocker, sim::Fighter* attacker) override {
    run("blocked", Array{Variant(blocker.obj_name), attacker ? Variant(attacker->obj_name) : Variant()});
  }
  void global_hitlag(std::int64_t amount) override { run("global_hitlag", Array{Variant(amount)}); }
  void super_started(std::int64_t freeze_ticks, sim::Fighter& fighter) override {
    run("super_started", Array{Variant(freeze_ticks), Variant(fighter.obj_name)});
  }
  void forfeit(std::int64_t side) override { run("forfeit", Array{Variant(side)}); }

 private:
  void run(const char* hook, const Array& args) {
    if (!extensions_ || !game) return;
    (void)extensions_->call(GAME_CLASS_PATH, hook, args, game);
  }

  ScriptExtensions* extensions_ = nullptr;
};

std::set<std::string> with(std::set<std::string> names, const std::set<std::string>& more) {
  names.insert(more.begin(), more.end());
  return names;
}

}  // namespace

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
    if (!info || !info->is_a("BaseObj")) continue;
    allowed[name] = info->is_a("Fighter")          ? fighter_hook_names()
                    : info->is_a("BaseProjectile") ? projectile_hook_names()
                                                   : object_hook_names();
  }
  allowed[GAME_CLASS_PATH] = game_hook_names();
  return allowed;
}

std::set<std::string> main_scene_hook_names() {
  return {"match_ready", "game_setup", "replay_saved", "turn_ui_opened", "action_clicked"};
}

std::set<std::string> camera_hook_names() { return {"ready", "screenshake"}; }

std::set<std::string> particle_hook_names() { return {"ready", "tick", "start", "start_emitting", "stop_emitting"}; }

std::set<std::string> trail_particle_hook_names() {
  std::set<std::string> names = particle_hook_names();
  names.insert({"emit_burst", "restart"});
  return names;
}

ScriptExtensions::AllowList game_hook_surfaces(const engine::ClassRegistry& registry) {
  ScriptExtensions::AllowList allowed = simulation_hook_surfaces(registry);
  allowed[MAIN_SCENE_CLASS_PATH] = main_scene_hook_names();
  allowed[CAMERA_CLASS_PATH] = camera_hook_names();
  allowed[PARTICLE_CLASS_PATH] = particle_hook_names();
  allowed[TRAIL_PARTICLE_CLASS_PATH] = trail_particle_hook_names();
  return allowed;
}

void use_simulated_random(ScriptExtensions& extensions) {
  extensions.host_random = [](engine::Node& host) -> engine::BetterRng* {
    auto* object = dynamic_cast<sim::BaseObj*>(&host);
    return object ? &object->logic_rng : nullptr;
  };
}

std::unique_ptr<sim::ObjHooks> ModHooksSource::make_hooks(const sim::BaseObj& object) {
  std::vector<std::string> paths;
  bool extended = false;
  for (const engine::ClassInfo* info = &object.class_info(); info; info = info->parent) {
    if (!extensions_.allows(info->name)) continue;
    paths.push_back(info->name);
    extended = extended || extensions_.has(info->name);
  }
  if (!extended) return nullptr;
  if (object.is_class("Fighter")) return std::make_unique<ModFighterHooks>(&extensions_, std::move(paths));
  if (object.is_class("BaseProjectile"))
    return std::make_unique<ModProjectileHooks>(&extensions_, std::move(paths));
  return std::make_unique<ModHooksOf<sim::ObjHooks>>(&extensions_, std::move(paths));
}

std::unique_ptr<sim::GameHooks> make_game_hooks(ScriptExtensions& extensions) {
  return std::make_unique<ModGameHooks>(&extensions);
}

}  // namespace mods
