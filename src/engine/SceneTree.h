#pragma once
// Owns the root node and the frame's loose ends: calls deferred to the end of the frame, frame waits
// and nodes queued to be freed. Whoever runs the frame (the game's timer, the headless tool, a test)
// calls end_frame once per frame. Everything here runs in the order it was asked for.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/NodeRef.h"

namespace engine {

class SceneTree {
 public:
  // A guard against a deferred call that queues itself again forever: past this many calls in one
  // frame the rest waits for the next frame.
  static constexpr std::size_t MAX_CALLS_PER_FRAME = 1'000'000;

  SceneTree();
  // Every node still in the tree exits it before it is freed.
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // A plain node named "root", always inside the tree and ready.
  Node& get_root() { return *root_; }
  const Node& get_root() const { return *root_; }

  // The end of the frame, in this order: frame waits that fall due now (in the order they were
  // made); deferred calls (in queue order, including calls that they queue); nodes queued to be freed
  // (in queue order). Then the frame count advances.
  void end_frame();
  // Frames ended so far.
  std::uint64_t get_frame() const { return frame_; }

  // A deferred call that belongs to no node.
  void call_deferred(std::function<void()> fn);

  // Every node of the tree in the group, in tree order.
  std::vector<Node*> get_nodes_in_group(std::string_view group) const;
  Node* get_first_node_in_group(std::string_view group) const;

 private:
  friend class Node;

  struct Call {
    bool owned = false;  // false: belongs to no node and always runs
    NodeRef owner;
    std::function<void()> fn;
  };
  struct Wait {
    std::uint64_t due = 0;
    Call call;
  };

  void queue_call(const Node* owner, std::function<void()> fn);
  void queue_wait(const Node* owner, int frames, std::function<void()> fn);
  void queue_free(Node& node);
  static void run(Call& call);

  std::unique_ptr<Node> root_;
  std::deque<Call> calls_;
  std::vector<Wait> waits_;
  std::deque<NodeRef> frees_;
  std::uint64_t frame_ = 0;
};

}  // namespace engine
