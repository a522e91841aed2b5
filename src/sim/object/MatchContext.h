#pragma once
// The match as its objects see it: the root node of the match's objects, the shared map from object
// name to object, the spawn counter that names objects, the match seed and the generators seeded from
// it, the ghost and resimulation flags, the global freeze requested by hits, the match tick and the
// presentation events recorded for the view.
//
// A match is a value: cloning this node (engine::Node::clone) clones every object under it, and the
// clone rebuilds its map and list from the object names, so nothing in it points into the original.
// Inside the tick objects are found by their index in registration order (obj_index), names stay
// for the edges: scenes, replays, messages.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/NodeRef.h"
#include "sim/object/MatchContextFields.h"
#include "sim/object/PresentationEvent.h"

namespace engine {
class SceneLoader;
}

namespace sim {

class BaseObj;

class MatchContext : public engine::Node, public MatchContextFields {
  STILLFRAME_NODE(MatchContext)

  MatchContext();
  explicit MatchContext(std::string name);
  MatchContext(const MatchContext& other);

  // ---- Objects ----
  // Adds a fighter of side 1 or 2: names it "P1" or "P2", gives it the side as id, seeds both of its
  // generators with the value hash of the seed (side 1) or of seed + 1 (side 2), and registers it.
  // Initialises it (with its init hook) unless told not to: the full match initialises both fighters
  // only after both have joined.
  BaseObj* add_fighter(std::unique_ptr<BaseObj> fighter, std::int64_t side, bool initialize = true);
  // Registers an object spawned during the match (or created by the match): names it from the
  // counter when it has no obj_name, adds it under this node, seeds its generators, shares the
  // match with it, refreshes its snapshot. Returns the object, now owned by the tree.
  BaseObj* on_object_spawned(std::unique_ptr<BaseObj> object);
  // The object registered under name, if it still exists (disabled ones included).
  BaseObj* find_object(std::string_view name) const;
  // The registered object with that obj_index (spawn order), null once freed or forgotten.
  BaseObj* object_at(std::int64_t index) const;
  // One past the highest obj_index given out: the objects registered since a caller last looked are
  // those from its last end to this one.
  std::int64_t object_index_end() const { return next_obj_index_; }
  // The fighter of side 1 or 2, null when there is none.
  BaseObj* fighter_object(std::int64_t side) const;
  // The registered names in order, and the objects in spawn order (freed ones skipped).
  const std::map<std::string, engine::NodeRef, std::less<>>& objs_map() const { return objs_map_; }
  std::vector<BaseObj*> objects() const;
  // objects() into a kept buffer (no allocation once it is large enough).
  void collect_objects(std::vector<BaseObj*>& out) const;
  // Forgets an object (it stays in the tree until freed).
  void unregister_object(std::string_view name);
  // A fresh instance of a scene whose top node is an object; null (logged) when there is no loader,
  // the scene fails to load or is no object.
  std::unique_ptr<BaseObj> instance_object(std::string_view scene_path) const;

  // One tick of the objects, in spawn order: each existing, enabled object is initialised when it is
  // not yet (with its init hook), ticked, and kept within the walls and under the ceiling; then the
  // match tick rises by 1. The full match loop of fighters builds on this.
  void tick_objects();

  // ---- Freezes ----
  // An object asked for a global freeze; a ghost ignores it.
  virtual void on_global_hitlag(std::int64_t amount);

  // ---- Presentation ----
  // False when the event was dropped (ghost or resimulation).
  bool record(PresentationEvent event);
  bool records_presentation() const { return !is_ghost && !resimulating; }
  const std::vector<PresentationEvent>& events() const { return events_; }
  // Hands the recorded events to the view and starts a new list.
  std::vector<PresentationEvent> take_events();

  // A whole copy of the match (objects included) for the ghost preview: marked as a ghost, so it
  // records no presentation and freezes nothing.
  std::unique_ptr<MatchContext> make_ghost() const;
  // A whole copy as it is (for determinism checks).
  std::unique_ptr<MatchContext> clone_match() const;
  // Sets is_ghost on the match and every object in it.
  void set_ghost(bool ghost);

 protected:
  void on_cloned() override;
  // The last step of on_object_spawned, for the full match's own bookkeeping.
  virtual void on_object_registered(BaseObj& /*object*/) {}

 private:
  void register_object(BaseObj& object);
  void connect_object(BaseObj& object);

  std::map<std::string, engine::NodeRef, std::less<>> objs_map_;
  // By obj_index; the next index to give out. A clone fills its table from its own objects.
  // The pointer is read only while the reference says the object lives.
  struct IndexedObject {
    engine::NodeRef ref;
    BaseObj* object = nullptr;
  };
  std::vector<IndexedObject> by_index_;
  std::int64_t next_obj_index_ = 0;
  std::array<std::int64_t, 2> fighter_index_{-1, -1};
  std::vector<IndexedObject> objects_;
  // Names in spawn order, so a clone can find its own objects again.
  std::vector<std::string> object_names_;
  std::vector<PresentationEvent> events_;
};

}  // namespace sim
