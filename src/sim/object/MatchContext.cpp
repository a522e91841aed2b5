/*
 * Keeps a match's objects registered, seeded and ticked, and rebuilds the registers when the match
 * is copied. Objects enter through add_fighter or on_object_spawned, which hand them to the node
 * tree and then enter them in the name map, the index table and the spawn-order list. tick_objects
 * walks that list, while hits raise the global freeze through a signal connected at registration.
 * For a copy, the constructor carries names and indices over and on_cloned finds the copied
 * children under those names; until then the copy's lookups find nothing.
 */
#include "sim/object/MatchContext.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/Utils.h"
#include "engine/ValueHash.h"
#include "sim/object/BaseObj.h"

namespace sim {

namespace {

// Seeds and names are added in 64 bits with wrap-around before hashing, as on every peer.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
  // Signed overflow is undefined, so the sum is formed unsigned: the largest value plus 1 becomes
  // the smallest.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

MatchContext::MatchContext() : Node("Match") {}

MatchContext::MatchContext(std::string name) : Node(std::move(name)) {}

// objects_ and by_index_ stay empty here because they point at the original's objects, and events_
// because recorded events remain with the original.
MatchContext::MatchContext(const MatchContext& other)
    : Node(other),
      MatchContextFields(other),
      next_obj_index_(other.next_obj_index_),
      fighter_index_(other.fighter_index_),
      object_names_(other.object_names_) {
  // The map's names only; on_cloned finds this copy's own objects under them.
  for (const auto& entry : other.objs_map_) objs_map_.emplace(entry.first, engine::NodeRef());
}

BaseObj* MatchContext::add_fighter(std::unique_ptr<BaseObj> fighter, std::int64_t side, bool initialize) {
  if (!fighter || (side != 1 && side != 2)) {
    engine::log_error("Match", "add_fighter needs a fighter and a side of 1 or 2");
    return nullptr;
  }
  fighter->obj_name = side == 1 ? "P1" : "P2";
  fighter->id = side;
  const auto seed_hash =
      static_cast<std::int64_t>(engine::value_hash_int(side == 1 ? seed : wrapping_add(seed, 1)));
  fighter->logic_rng.set_seed(seed_hash);
  fighter->logic_rng_static.set_seed(seed_hash);
  fighter->logic_rng_seed = seed_hash;
  fighter->logic_rng_static_seed = seed_hash;
  fighter->is_ghost = is_ghost;
  fighter->set_gravity_modifier(gravity_modifier);
  fighter->gravity_enabled = gravity_enabled;
  fighter->stage_width = stage_width;
  fighter->set_match(this);
  fighter->set_name(fighter->obj_name);
  // The tree takes ownership here and fighter is moved from, so the rest works through added.
  BaseObj* added = node_cast<BaseObj>(add_child(std::move(fighter)));
  if (!added) return nullptr;
  object_names_.push_back(added->obj_name);
  objects_.push_back({added->get_ref(), added});
  register_object(*added);
  // The index, not a pointer, is remembered: it still holds in a clone, whose table keeps the same
  // slots.
  fighter_index_[static_cast<std::size_t>(side - 1)] = added->obj_index;
  // Comes last so that init can already find the fighter by name, index and side.
  if (initialize) {
    added->init();
    added->fire_init_hook();
  }
  return added;
}

BaseObj* MatchContext::on_object_spawned(std::unique_ptr<BaseObj> object) {
  if (!object) return nullptr;
  if (object->obj_name.empty()) {
    // The counter rises only for unnamed objects, so the first of them is "1" whatever named ones
    // came before.
    ++spawn_counter;
    object->obj_name = std::to_string(spawn_counter);
  }
  object->set_match(this);
  object->set_name(object->obj_name);
  BaseObj* added = node_cast<BaseObj>(add_child(std::move(object)));
  if (!added) return nullptr;
  // object_names_ and objects_ are parallel: entry i of both is the same object, so they must grow
  // and shrink together.
  object_names_.push_back(added->obj_name);
  objects_.push_back({added->get_ref(), added});
  added->has_ceiling = has_ceiling;
  added->ceiling_height = ceiling_height;
  const std::int64_t logic_seed = static_cast<std::int64_t>(
      engine::value_hash_int(wrapping_add(seed, engine::Utils::number_from_string(added->obj_name))));
  added->logic_rng.set_seed(logic_seed);
  added->logic_rng_seed = logic_seed;
  // The static generator starts from the plain match seed for every spawned object; only logic_rng
  // varies with the name.
  added->logic_rng_static.set_seed(seed);
  added->logic_rng_static_seed = seed;
  register_object(*added);
  added->gravity_enabled = gravity_enabled;
  added->set_gravity_modifier(gravity_modifier);
  // The snapshot is refreshed after the ceiling, gravity and index are set. The object is not
  // initialised here; tick_objects does that.
  added->update_data();
  on_object_registered(*added);
  return added;
}

void MatchContext::register_object(BaseObj& object) {
  objs_map_[object.obj_name] = object.get_ref();
  // The new index equals by_index_.size() before the push, which is what lets object_at use it as
  // a direct position.
  object.obj_index = next_obj_index_++;
  by_index_.push_back({object.get_ref(), &object});
  connect_object(object);
}

void MatchContext::connect_object(BaseObj& object) {
  // The handler captures this match, so a cloned object must be connected again to its own match.
  object.global_hitlag_signal.connect([this](std::int64_t amount) { on_global_hitlag(amount); });
}

BaseObj* MatchContext::find_object(std::string_view name) const {
  auto it = objs_map_.find(name);
  return it == objs_map_.end() ? nullptr : node_cast<BaseObj>(it->second.get());
}

BaseObj* MatchContext::object_at(std::int64_t index) const {
  // A missing fighter's index of -1 ends here as null.
  if (index < 0 || static_cast<std::size_t>(index) >= by_index_.size()) return nullptr;
  const IndexedObject& entry = by_index_[static_cast<std::size_t>(index)];
  return entry.ref ? entry.object : nullptr;
}

BaseObj* MatchContext::fighter_object(std::int64_t side) const {
  if (side != 1 && side != 2) return nullptr;
  return object_at(fighter_index_[static_cast<std::size_t>(side - 1)]);
}

std::vector<BaseObj*> MatchContext::objects() const {
  std::vector<BaseObj*> out;
  out.reserve(objects_.size());
  collect_objects(out);
  return out;
}

void MatchContext::collect_objects(std::vector<BaseObj*>& out) const {
  out.clear();
  // Asked several times a tick: the reference says whether the object lives without taking a share of
  // it, and every entry is an object.
  for (const IndexedObject& entry : objects_) {
    if (entry.ref) out.push_back(entry.object);
  }
}

void MatchContext::unregister_object(std::string_view name) {
  auto it = objs_map_.find(name);
  if (it != objs_map_.end()) {
    if (BaseObj* obj = node_cast<BaseObj>(it->second.get());
        obj && obj->obj_index >= 0 && static_cast<std::size_t>(obj->obj_index) < by_index_.size()) {
      // The slot is emptied, not erased; erasing it would shift every later object away from its
      // obj_index.
      by_index_[static_cast<std::size_t>(obj->obj_index)] = IndexedObject();
    }
    objs_map_.erase(it);
  }
  for (std::size_t i = 0; i < object_names_.size(); ++i) {
    if (object_names_[i] == name) {
      object_names_.erase(object_names_.begin() + static_cast<std::ptrdiff_t>(i));
      objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

std::unique_ptr<BaseObj> MatchContext::instance_object(std::string_view scene_path) const {
  if (!scene_loader) {
    engine::log_error("Match",
                      "cannot instance " + std::string(scene_path) + ": the match has no scene loader");
    return nullptr;
  }
  engine::InstanceResult result = scene_loader->instance(scene_path);
  if (!result) {
    engine::log_error("Match", result.error());
    return nullptr;
  }
  // The kind is checked before ownership is released, since the static_cast below does no checking
  // of its own.
  if (!node_cast<BaseObj>(result.value().get())) {
    engine::log_error("Match", "scene " + std::string(scene_path) + " is no simulated object");
    return nullptr;
  }
  return std::unique_ptr<BaseObj>(static_cast<BaseObj*>(result.value().release()));
}

void MatchContext::tick_objects() {
  // Objects spawned during this pass wait for the next one, as the list is taken now.
  for (BaseObj* obj : objects()) {
    if (obj->disabled) continue;
    if (!obj->initialized) {
      obj->init();
      obj->fire_init_hook();
    }
    obj->tick();
    const engine::Vector2i pos = obj->get_pos();
    // With a stage_width of 500, an object at 530 is put back to 500 and one at -530 to -500.
    if (stage_width > 0 && (pos.x < -stage_width || pos.x > stage_width)) {
      obj->set_pos(std::clamp(pos.x, -stage_width, stage_width), pos.y);
    }
    if (has_ceiling && pos.y <= -ceiling_height) {
      // Up is negative y. The x is read afresh because the wall clamp may just have changed it;
      // pos.x would undo that.
      obj->set_pos(obj->chara.get_x(), -ceiling_height);
      obj->on_hit_ceiling();
    }
  }
  // A fresh list catches objects spawned during the pass: they are initialised in this tick but
  // first ticked in the next.
  for (BaseObj* obj : objects()) {
    if (!obj->disabled && !obj->initialized) {
      obj->init();
      obj->fire_init_hook();
    }
  }
  // Raised last, so all objects see the same current_tick throughout the pass.
  ++current_tick;
}

void MatchContext::on_global_hitlag(std::int64_t amount) {
  if (is_ghost) return;
  // A freeze asked during another lasts as long as the longer of the two.
  global_hitlag_ticks = std::max(global_hitlag_ticks, amount);
}

bool MatchContext::record(PresentationEvent event) {
  if (!records_presentation()) return false;
  events_.push_back(std::move(event));
  return true;
}

std::vector<PresentationEvent> MatchContext::take_events() { return std::exchange(events_, {}); }

std::unique_ptr<MatchContext> MatchContext::clone_match() const {
  std::unique_ptr<engine::Node> copy = clone();
  if (!copy) return nullptr;
  return std::unique_ptr<MatchContext>(static_cast<MatchContext*>(copy.release()));
}

std::unique_ptr<MatchContext> MatchContext::make_ghost() const {
  std::unique_ptr<MatchContext> ghost = clone_match();
  if (ghost) ghost->set_ghost(true);
  return ghost;
}

void MatchContext::set_ghost(bool ghost) {
  is_ghost = ghost;
  // A freeze copied from the live match would otherwise linger, as on_global_hitlag only ignores
  // new requests.
  if (ghost) global_hitlag_ticks = 0;
  for (BaseObj* obj : objects()) obj->is_ghost = ghost;
  // The map is walked as well as the list, so an object held by only one of them is still marked.
  for (const auto& entry : objs_map_) {
    if (BaseObj* obj = entry.second.get_as<BaseObj>()) obj->is_ghost = ghost;
  }
}

// Relies on each registered object being a direct child with a unique obj_name, as the first match
// wins.
void MatchContext::on_cloned() {
  // Children are whole already: find this copy's objects by the names the original had.
  auto own_object = [this](const std::string& name) -> BaseObj* {
    for (engine::Node* child : get_children()) {
      auto* obj = node_cast<BaseObj>(child);
      if (obj && obj->obj_name == name) return obj;
    }
    return nullptr;
  };
  objects_.clear();
  std::vector<std::string> names;
  // Names without a living child are dropped, which keeps names and objects parallel and in spawn
  // order.
  for (const std::string& name : object_names_) {
    if (BaseObj* obj = own_object(name)) {
      names.push_back(name);
      objects_.push_back({obj->get_ref(), obj});
    }
  }
  object_names_ = std::move(names);
  // One slot per index ever given out, not per living object: with 5 given out and object 2 gone,
  // slot 2 stays empty and the next object still gets 5.
  by_index_.assign(static_cast<std::size_t>(std::max<std::int64_t>(next_obj_index_, 0)), IndexedObject());
  for (auto it = objs_map_.begin(); it != objs_map_.end();) {
    if (BaseObj* obj = own_object(it->first)) {
      it->second = obj->get_ref();
      if (obj->obj_index >= 0 && static_cast<std::size_t>(obj->obj_index) < by_index_.size()) {
        by_index_[static_cast<std::size_t>(obj->obj_index)] = {obj->get_ref(), obj};
      }
      // The copied object is pointed at this match before its signal is connected, so its requests
      // do not reach the original.
      obj->set_match(this);
      connect_object(*obj);
      ++it;
    } else {
      it = objs_map_.erase(it);
    }
  }
}

}  // namespace sim
