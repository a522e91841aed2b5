#include "engine/SceneTree.h"

#include "engine/Log.h"

namespace engine {

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
  root_->tree_ = this;
  root_->ready_ = true;
}

SceneTree::~SceneTree() {
  root_->propagate_exit();
  // Whatever the exit hooks queued has nowhere to run any more.
  calls_.clear();
  waits_.clear();
  frees_.clear();
  root_.reset();
}

void SceneTree::queue_call(const Node* owner, std::function<void()> fn) {
  calls_.push_back({owner != nullptr, owner ? owner->get_ref() : NodeRef(), std::move(fn)});
}

void SceneTree::queue_wait(const Node* owner, int frames, std::function<void()> fn) {
  waits_.push_back({frame_ + static_cast<std::uint64_t>(frames),
                    {owner != nullptr, owner ? owner->get_ref() : NodeRef(), std::move(fn)}});
}

void SceneTree::queue_free(Node& node) { frees_.push_back(node.get_ref()); }

void SceneTree::call_deferred(std::function<void()> fn) {
  if (fn) queue_call(nullptr, std::move(fn));
}

void SceneTree::run(Call& call) {
  if (!call.owned || call.owner.get()) call.fn();
}

void SceneTree::end_frame() {
  // Waits made while these run count from this frame, so they go to a fresh list.
  std::vector<Wait> due;
  std::vector<Wait> later;
  for (Wait& wait : waits_) (wait.due <= frame_ ? due : later).push_back(std::move(wait));
  waits_ = std::move(later);
  for (Wait& wait : due) run(wait.call);

  std::size_t ran = 0;
  while (!calls_.empty()) {
    if (ran == MAX_CALLS_PER_FRAME) {
      log_warning("SceneTree", "more than " + std::to_string(MAX_CALLS_PER_FRAME) +
                                   " deferred calls in one frame; the rest run at the end of the next one");
      break;
    }
    Call call = std::move(calls_.front());
    calls_.pop_front();
    run(call);
    ++ran;
  }

  while (!frees_.empty()) {
    Node* node = frees_.front().get();
    frees_.pop_front();
    // A node taken out of its parent by other code is owned there and cannot be freed from here.
    if (!node || !node->queued_for_deletion_ || !node->parent_) continue;
    std::unique_ptr<Node> freed = node->parent_->remove_child(*node);
  }
  ++frame_;
}

std::vector<Node*> SceneTree::get_nodes_in_group(std::string_view group) const {
  return root_->get_nodes_in_group(group);
}

Node* SceneTree::get_first_node_in_group(std::string_view group) const {
  std::vector<Node*> nodes = root_->get_nodes_in_group(group);
  return nodes.empty() ? nullptr : nodes.front();
}

}  // namespace engine
