#pragma once
// The node tree that simulated objects and their states live in. A node owns its children in order,
// its name is unique among its siblings, it can belong to groups, and it is told when it enters the
// scene tree (parents before children), when it is ready (children before parents, once) and when it
// exits (children before parents). A whole subtree can be cloned: that is how a running match is
// copied for the ghost preview, so references between nodes are kept by name or path, never by
// pointer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/NodeRef.h"
#include "engine/Object.h"

namespace engine {

class SceneTree;

// Gives a node class its copy hook, made from its copy constructor. Put it first in the class body
// of every node class; the class registry refuses classes that lack it, since their clones would be
// cut down to the base class. Leaves the access at public.
#define STILLFRAME_NODE(Type) \
 public:                      \
  using node_type = Type;     \
  std::unique_ptr<::engine::Node> clone_self() const override { return std::make_unique<Type>(*this); }

class Node : public Object {
 public:
  using node_type = Node;

  Node();
  explicit Node(std::string name);
  ~Node() override;
  Node& operator=(const Node&) = delete;

  // ---- Identity ----
  const std::string& get_name() const { return name_; }
  // A name may not hold '/', nor be "." or ".." (those become '_'); an empty name takes the class
  // name. A name that a sibling already has gets a number: "Wait" becomes "Wait2", "Hit2" "Hit3".
  void set_name(std::string name);
  // The names from the topmost ancestor down to this node, joined by '/'.
  std::string get_path() const;

  // ---- Children ----
  Node* get_parent() const { return parent_; }
  // Appends the child (renamed when its name is taken) and returns it; null for a null child. When
  // this node is in a scene tree, the child's subtree enters it and becomes ready.
  Node* add_child(std::unique_ptr<Node> child);
  template <typename T, typename... Args>
  T& create_child(Args&&... args) {
    return static_cast<T&>(*add_child(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Detaches a child (after its subtree has exited the tree) and hands it back; null when it is not
  // a child of this node.
  std::unique_ptr<Node> remove_child(Node& child);
  // Puts new_child in old_child's place (same position, old_child's name) and hands old_child back.
  std::unique_ptr<Node> replace_child(Node& old_child, std::unique_ptr<Node> new_child);
  // Moves a child to a position among its siblings (clamped to the last one).
  void move_child(Node& child, std::size_t index);
  // The position among the siblings; 0 without a parent.
  std::size_t get_index() const;
  std::size_t get_child_count() const { return children_.size(); }
  Node* get_child(std::size_t index) const;
  std::vector<Node*> get_children() const;
  // A relative path of names ("StateMachine/Wait"); "." is this node, ".." its parent. Null when
  // nothing is there.
  Node* get_node(std::string_view path) const;
  template <typename T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  // The first node of that name below this one, in tree order (or among the children only).
  Node* find_child(std::string_view name, bool recursive = true) const;
  // The nearest ancestor (not this node) whose registered class is or derives from class_name.
  Node* find_ancestor_of_class(std::string_view class_name) const;
  bool is_ancestor_of(const Node& other) const;

  // ---- Groups ----
  void add_to_group(std::string group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  // In the order they were joined.
  const std::vector<std::string>& get_groups() const { return groups_; }
  // This node and every node below it that is in the group, in tree order (parents before children,
  // children in order).
  std::vector<Node*> get_nodes_in_group(std::string_view group) const;

  // ---- Scene tree ----
  SceneTree* get_tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  bool is_ready() const { return ready_; }
  // Frees the node (with its subtree) at the end of the frame. Outside a scene tree the request waits
  // until the node enters one. The tree's root is never freed this way.
  void queue_free();
  bool is_queued_for_deletion() const { return queued_for_deletion_; }
  // Runs fn at the end of the frame, after the calls queued before it; dropped when the node is freed
  // first. Outside a scene tree the call waits until the node enters one.
  void call_deferred(std::function<void()> fn);
  // Runs fn at the end of the frame that comes `frames` frames after this one (0 is this frame, as
  // call_deferred); dropped when the node is freed first.
  void after_frames(int frames, std::function<void()> fn);
  NodeRef get_ref() const;

  // Bits a layer above gives its node classes (each class adds its own to its base's), so code that
  // runs every tick can tell kinds apart without asking the run-time type information. 0 here.
  virtual std::uint32_t kind_bits() const { return 0; }

  // ---- Properties and methods, through the class registry ----
  std::string class_name() const final;
  std::vector<std::string> property_names() const final;
  Variant get(std::string_view name) const final;
  bool set(std::string_view name, const Variant& value) final;
  // As set, with the reason of a failure: 'unknown property "x" of class "Y"' or
  // 'property "x": expected a whole number, got a text'.
  SetResult set_property(std::string_view name, const Variant& value);
  // The class this node was created as by the registry, or else the global registry's entry for its
  // C++ type, or else "Node".
  const ClassInfo& class_info() const;
  bool is_class(std::string_view class_name) const { return class_info().is_a(class_name); }
  const MethodInfo* find_method(std::string_view name) const { return class_info().find_method(name); }
  bool has_method(std::string_view name) const { return find_method(name) != nullptr; }
  // Calls a registered method by name; fails for unknown names and wrong argument counts.
  CallResult call(std::string_view name, const Array& args = {});

  // ---- Copies ----
  // A copy of this node and its whole subtree: every node copied by its class's copy constructor,
  // children in the same order with the same names. The copy is outside any scene tree, keeps the
  // ready flag, and gets on_cloned (children first) once it is whole. Null, with a logged error, when a
  // class in the subtree lacks its copy hook.
  std::unique_ptr<Node> clone() const;

 protected:
  // Copies this node's own fields (name, groups, ready flag, class); never its place in a tree, its
  // children or its pending calls. Derived classes' copy constructors copy their fields on top.
  Node(const Node& other);
  virtual std::unique_ptr<Node> clone_self() const;

  virtual void on_enter_tree() {}
  virtual void on_ready() {}
  virtual void on_exit_tree() {}
  // A clone is whole: re-find anything cached from the tree (children by name, and so on).
  virtual void on_cloned() {}

 private:
  friend class SceneTree;
  friend class ClassRegistry;

  struct PendingCall {
    int frames = 0;  // -1 for call_deferred
    std::function<void()> fn;
  };

  Node* insert_child(std::unique_ptr<Node> child, std::size_t index);
  std::unique_ptr<Node> clone_subtree(bool* ok) const;
  void notify_cloned();
  std::string unique_child_name(std::string wanted, const Node* self) const;
  void index_child_name(const std::string& name, bool add) const;
  Node* child_named(std::string_view name) const;
  void propagate_enter(SceneTree* tree);
  void propagate_ready();
  void propagate_exit();
  std::vector<NodeRef> child_refs() const;

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  // How many children have each name, kept once a node has many children (a match and its objects),
  // so a spawn's name check looks it up instead of comparing it with every sibling. Never copied: a
  // clone makes its own when it needs one.
  mutable std::unique_ptr<std::unordered_map<std::string, std::uint32_t>> child_names_;
  SceneTree* tree_ = nullptr;
  std::vector<std::string> groups_;
  bool ready_ = false;
  bool queued_for_deletion_ = false;
  const ClassInfo* class_info_ = nullptr;
  std::vector<PendingCall> pending_;
  // Made on the first get_ref; never copied, so a clone's references are its own.
  mutable std::shared_ptr<Node*> token_;
};

}  // namespace engine
