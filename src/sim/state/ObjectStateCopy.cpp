// Clones of an ObjectState: the re-pointing of a clone's box schedules at its own children.

#include <cstddef>

#include "sim/hitbox/Hitbox.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

// The child at index, as T (a class with a kind bit: every box of every state is cast on each copy);
// null when the clone's children differ (they never do: a clone copies every child in order).
template <typename T>
T* child_as(const engine::Node& parent, std::size_t index) {
  return index < parent.get_child_count() ? node_cast<T>(parent.get_child(index)) : nullptr;
}

template <typename T>
std::vector<std::size_t> indices_of(const std::vector<T*>& nodes) {
  std::vector<std::size_t> out;
  out.reserve(nodes.size());
  for (const T* node : nodes) out.push_back(node->get_index());
  return out;
}

template <typename T>
std::vector<T*> children_at(const engine::Node& parent, const std::vector<std::size_t>& indices) {
  std::vector<T*> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) {
    if (T* node = child_as<T>(parent, i)) out.push_back(node);
  }
  return out;
}

}  // namespace

// ---- Clones ----

void ObjectState::remember_boxes(const ObjectState& original) {
  cloned_boxes_ = {};
  cloned_boxes_.all_hitboxes = indices_of(original.all_hitbox_nodes);
  for (const auto& [tick, list] : original.hitbox_start_frames)
    cloned_boxes_.start_frames.push_back({tick, indices_of(list)});
  if (original.earliest_hitbox_node) cloned_boxes_.earliest = original.earliest_hitbox_node->get_index();
  for (const auto& [tick, hurtbox_state] : original.hurtbox_state_change_frames)
    cloned_boxes_.hurtbox_states.push_back({tick, hurtbox_state->get_index()});
  cloned_boxes_.limbs = indices_of(original.limb_hurtboxes);
  if (original.current_hurtbox) cloned_boxes_.current_hurtbox = original.current_hurtbox->get_index();
  cloned_boxes_.cache = indices_of(original._hurtbox_cache);
}

void ObjectState::repoint_boxes() {
  all_hitbox_nodes = children_at<Hitbox>(*this, cloned_boxes_.all_hitboxes);
  hitbox_start_frames.clear();
  hitbox_start_index_.clear();
  for (const auto& [tick, indices] : cloned_boxes_.start_frames) {
    hitbox_start_index_.emplace(tick, hitbox_start_frames.size());
    hitbox_start_frames.push_back({tick, children_at<Hitbox>(*this, indices)});
  }
  earliest_hitbox_node = cloned_boxes_.earliest ? child_as<Hitbox>(*this, *cloned_boxes_.earliest) : nullptr;
  hurtbox_state_change_frames.clear();
  for (const auto& [tick, index] : cloned_boxes_.hurtbox_states) {
    if (auto* hurtbox_state = child_as<HurtboxState>(*this, index))
      hurtbox_state_change_frames[tick] = hurtbox_state;
  }
  limb_hurtboxes = children_at<LimbHurtbox>(*this, cloned_boxes_.limbs);
  current_hurtbox =
      cloned_boxes_.current_hurtbox ? child_as<HurtboxState>(*this, *cloned_boxes_.current_hurtbox) : nullptr;
  _hurtbox_cache = children_at<LimbHurtbox>(*this, cloned_boxes_.cache);
  cloned_boxes_ = {};
}

}  // namespace sim
