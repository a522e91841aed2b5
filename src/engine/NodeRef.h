#pragma once
// A weak reference to a node: empty once the node is freed. Deferred calls, frame waits and the
// queue of nodes to free hold these, so a node freed early never leaves a dangling pointer behind.

#include <memory>

namespace engine {

class Node;

class NodeRef {
 public:
  NodeRef() = default;
  Node* get() const {
    std::shared_ptr<Node*> token = token_.lock();
    return token ? *token : nullptr;
  }
  template <typename T>
  T* get_as() const {
    return dynamic_cast<T*>(get());
  }
  explicit operator bool() const { return get() != nullptr; }

 private:
  friend class Node;
  explicit NodeRef(std::weak_ptr<Node*> token) : token_(std::move(token)) {}
  std::weak_ptr<Node*> token_;
};

}  // namespace engine
