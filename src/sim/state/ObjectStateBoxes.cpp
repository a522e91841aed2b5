// The hitbox and hurtbox schedule of ObjectState: set-up, the frame steps, the active lists, and the
// callbacks through which the state's hitboxes report hits and parries.

#include <algorithm>
#include <cstddef>

#include "engine/Log.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/object/BaseObj.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "ObjectState";

bool contains(const std::vector<Hitbox*>& list, const Hitbox* hitbox) {
  return std::find(list.begin(), list.end(), hitbox) != list.end();
}

}  // namespace

// ---- Hitboxes ----

void ObjectState::setup_hitboxes() {
  all_hitbox_nodes.clear();
  for (engine::Node* child : get_children()) {
    auto* hitbox = node_cast<Hitbox>(child);
    if (!hitbox) continue;
    if (hitbox->is_throw_box()) is_grab = true;
    all_hitbox_nodes.push_back(hitbox);
    // Set-ups made by hand (tests, tools) may have listed it already; a second entry would name one
    // node twice.
    if (host && std::find(host->hitboxes.begin(), host->hitboxes.end(), hitbox) == host->hitboxes.end())
      host->hitboxes.push_back(hitbox);
    if (hitbox->guard_break) is_guard_break = true;
  }
  hitbox_start_frames.clear();
  hitbox_start_index_.clear();
  std::optional<std::int64_t> earliest;
  for (Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->host = host;
    hitbox->init();
    const bool detect = hitbox->hitbox_type == HitboxType::Detect;
    if (!detect) has_hitboxes = true;
    if (hitbox->start_tick > 0) {
      auto [it, fresh] = hitbox_start_index_.emplace(hitbox->start_tick, hitbox_start_frames.size());
      if (fresh) hitbox_start_frames.push_back({hitbox->start_tick, {}});
      hitbox_start_frames[it->second].second.push_back(hitbox);
      if (!detect && (!earliest || *earliest > hitbox->start_tick)) {
        earliest = hitbox->start_tick;
        earliest_hitbox_node = hitbox;
      }
    }
    hitbox->grouped_hitboxes.clear();
    for (Hitbox* member : all_hitbox_nodes) {
      if (member->group == hitbox->group) hitbox->grouped_hitboxes.push_back(member);
    }
  }
  reconnect_hitboxes();
  if (earliest_hitbox <= 0 && earliest) earliest_hitbox = *earliest;
}

void ObjectState::reconnect_hitboxes() {
  // Connections hold this state, not a pointer captured elsewhere: a clone connects its own.
  for (Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->hit_something.connect([this](BaseObj* obj, Hitbox* source) {
      if (obj && source) on_hitbox_hit_something(*obj, *source);
    });
    hitbox->got_parried.connect([this] { on_hitbox_got_parried(); });
  }
}

void ObjectState::process_hitboxes() {
  if (!host) return;
  host->update_data();
  const engine::Vector2i pos = host->get_pos();
  if (auto it = hitbox_start_index_.find(current_tick + 1); it != hitbox_start_index_.end()) {
    for (Hitbox* hitbox : hitbox_start_frames[it->second].second) {
      if (!hitbox->activated) continue;
      hitbox->update_position(pos.x, pos.y);
      activate_hitbox(*hitbox);
      if (hitbox->hitbox_type != HitboxType::ThrowHit) continue;
      // A throw's hit lands on the opponent at once, wherever it stands.
      if (BaseObj* opponent = host->get_opponent()) {
        hitbox->hit(*opponent);
      } else {
        engine::log_error(LOG, get_name() + ": the ThrowHit hitbox " + hitbox->get_name() +
                                   " needs a host with an opponent");
      }
      hitbox->deactivate();
    }
  }
  // Every tick of every object with a box out: the list goes into a kept buffer instead of a new one.
  // Taken out while in use, so a box's tick that comes back here gets a buffer of its own.
  std::vector<Hitbox*> active_boxes = std::move(active_scratch_);
  collect_active_hitboxes(active_boxes);
  for (Hitbox* hitbox : active_boxes) {
    hitbox->update_position(pos.x, pos.y);
    hitbox->facing = host->get_facing_int();
    if (hitbox->active) hitbox->tick();
  }
  active_scratch_ = std::move(active_boxes);
}

std::vector<Hitbox*> ObjectState::get_active_hitboxes() const {
  std::vector<Hitbox*> active_boxes;
  collect_active_hitboxes(active_boxes);
  return active_boxes;
}

void ObjectState::collect_active_hitboxes(std::vector<Hitbox*>& active_boxes) const {
  active_boxes.clear();
  for (const auto& [tick, list] : hitbox_start_frames) {
    for (Hitbox* hitbox : list) {
      if (hitbox->active && !contains(active_boxes, hitbox)) active_boxes.push_back(hitbox);
    }
  }
  for (Hitbox* hitbox : all_hitbox_nodes) {
    if (hitbox->active && !contains(active_boxes, hitbox)) active_boxes.push_back(hitbox);
  }
}

std::int64_t ObjectState::hitbox_schedule_rank(const engine::Node& hitbox) const {
  std::int64_t rank = 0;
  for (const auto& [tick, list] : hitbox_start_frames) {
    for (const Hitbox* scheduled : list) {
      if (scheduled == &hitbox) return rank;
      ++rank;
    }
  }
  // Searched again rather than collected: this runs inside the tick, which allocates nothing.
  auto scheduled = [this](const Hitbox* child) {
    for (const auto& [tick, list] : hitbox_start_frames) {
      if (contains(list, child)) return true;
    }
    return false;
  };
  for (const Hitbox* child : all_hitbox_nodes) {
    if (scheduled(child)) continue;
    if (child == &hitbox) return rank;
    ++rank;
  }
  return -1;
}

void ObjectState::activate_hitbox(Hitbox& hitbox) {
  if (host) hitbox.facing = host->get_facing_int();
  hitbox.activate();
}

void ObjectState::terminate_hitboxes() {
  for (Hitbox* hitbox : get_active_hitboxes()) hitbox->deactivate();
}

bool ObjectState::has_active_or_upcoming_hitbox(std::int64_t after_tick) const {
  for (const Hitbox* hitbox : all_hitbox_nodes) {
    if (hitbox->hitbox_type == HitboxType::Detect || hitbox->is_throw_box()) continue;
    const bool open_ended = hitbox->looping || hitbox->always_on;
    const std::int64_t last = open_ended ? anim_length : hitbox->start_tick + hitbox->active_ticks;
    if (after_tick <= last) return true;
  }
  return false;
}

// ---- Hurtboxes ----

void ObjectState::setup_hurtboxes() {
  hurtbox_state_change_frames.clear();
  limb_hurtboxes.clear();
  for (engine::Node* child : get_children()) {
    if (auto* hurtbox_state = dynamic_cast<HurtboxState*>(child)) {
      hurtbox_state_change_frames[hurtbox_state->start_tick] = hurtbox_state;
    } else if (auto* limb = dynamic_cast<LimbHurtbox*>(child)) {
      limb_hurtboxes.push_back(limb);
    }
  }
  // Windows may have moved: a list computed before would be stale.
  _hurtbox_cache_tick.reset();
  _hurtbox_cache.clear();
}

void ObjectState::process_hurtboxes() {
  if (!host) return;
  const std::int64_t t = current_tick;
  if (current_hurtbox) current_hurtbox->tick(*host);
  if (auto it = hurtbox_state_change_frames.find(t); it != hurtbox_state_change_frames.end()) {
    if (current_hurtbox) current_hurtbox->end(*host);
    current_hurtbox = it->second;
    current_hurtbox->start(*host);
  }
  const engine::Vector2i pos = host->get_pos();
  for (LimbHurtbox* limb : limb_hurtboxes) {
    limb->active = is_hurtbox_active(*limb);
    limb->facing = host->get_facing_int();
    limb->update_position(pos.x, pos.y);
  }
  if (host->hurtbox) host->hurtbox->facing = host->get_facing_int();
}

bool ObjectState::is_hurtbox_active(const LimbHurtbox& hurtbox) const {
  const std::int64_t t = current_tick;
  const bool started = hurtbox.start_tick <= 0 || t + 1 > hurtbox.start_tick;
  const bool not_over = hurtbox.endless || t <= hurtbox.start_tick + hurtbox.active_ticks;
  return started && not_over;
}

const std::vector<LimbHurtbox*>& ObjectState::get_active_hurtboxes() {
  if (_hurtbox_cache_tick == current_tick) return _hurtbox_cache;
  _hurtbox_cache.clear();
  for (engine::Node* child : get_children()) {
    auto* limb = node_cast<LimbHurtbox>(child);
    if (limb && is_hurtbox_active(*limb)) _hurtbox_cache.push_back(limb);
  }
  _hurtbox_cache_tick = current_tick;
  return _hurtbox_cache;
}

void ObjectState::end_hurtbox_state() {
  if (current_hurtbox && host) current_hurtbox->end(*host);
}

void ObjectState::deactivate_limb_hurtboxes() {
  for (engine::Node* child : get_children()) {
    if (auto* limb = node_cast<LimbHurtbox>(child)) limb->active = false;
  }
}

// ---- Hits and parries ----

void ObjectState::on_hitbox_hit_something(BaseObj& obj, Hitbox& hitbox) {
  // A hitbox may report after its state was left (a hit resolved late in the tick): not ours then.
  if (!active) return;
  _on_hit_something(obj, hitbox);
  if (host) host->_on_hit_something(obj, hitbox);
}

void ObjectState::timed_got_blocked() {
  on_got_blocked();
  was_blocked = true;
  ++number_of_hits_blocked;
}

void ObjectState::on_hitbox_got_parried() {
  if (active) _got_parried();
}

void ObjectState::_on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) {
  const auto* source = dynamic_cast<const Hitbox*>(&hitbox);
  if (source && !source->followup_state.empty() && obj.is_in_group("Fighter"))
    queue_state_change(source->followup_state);
}

}  // namespace sim
