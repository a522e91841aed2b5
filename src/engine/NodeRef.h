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
  // The node is alive exactly while its token is: only the node owns the token, and it clears the
  // token's pointer in its last step before the token goes. So this reads the count and leaves it be.
  explicit operator bool() const { return !token_.expired(); }

 private:
  friend class Node;
  explicit NodeRef(std::weak_ptr<Node*> token) : token_(std::move(token)) {}
  std::weak_ptr<Node*> token_;
};

}  // namespace engine
