/*
 * Keeps a tree in which each parent owns its children and each child points back to its parent.
 * Entering a scene tree takes two passes, enter hooks from the parent down and then ready hooks
 * from the leaves up; leaving runs exit hooks from the leaves up. Hooks may change the tree, so
 * these walks go over weak references and check each child again before using it. Calls and
 * deletions requested outside a tree wait in the node until it enters one. Properties and methods
 * are looked up by name in the class registry, and copies are linked together without running
 * enter or ready hooks.
 */
#include "engine/Node.h"

#include <algorithm>
#include <charconv>
#include <typeindex>
#include <typeinfo>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/SceneTree.h"

namespace engine {

namespace {

// '/' would split the name in a path, and "." and ".." mean something else in one.
std::string sanitized(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  if (name == "." || name == "..") name = "_";
  return name;
}

// Adds the plural s for everything but 1: "0 arguments", "1 argument", "2 arguments".
std::string count_text(std::size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace

Node::Node() = default;

Node::Node(std::string name) : name_(sanitized(std::move(name))) {}

// Parent, children, tree, reference token and pending calls are not taken over, so references to
// the original never lead to the copy. ready_ is copied: the clone of a node that was already
// ready does not run on_ready when it enters a tree.
Node::Node(const Node& other)
    : Object(other),
      name_(other.name_),
      groups_(other.groups_),
      ready_(other.ready_),
      class_info_(other.class_info_) {}

Node::~Node() {
  // Weak references see the node as gone from here on, before any child is destroyed.
  if (token_) *token_ = nullptr;
}

// Makes a plain Node. clone_subtree compares the types afterwards, so a subclass that inherits
// this version is reported instead of being cut down to its base.
std::unique_ptr<Node> Node::clone_self() const { return std::unique_ptr<Node>(new Node(*this)); }

// ---- Identity ----

void Node::set_name(std::string name) {
  name = sanitized(std::move(name));
  if (name.empty()) name = sanitized(class_name());
  // Passes this node along so that its present name does not count as taken; setting the same name
  // again changes nothing.
  if (parent_) name = parent_->unique_child_name(std::move(name), this);
  // Tested after unique_child_name, which may just have built the index from the current names.
  // The old name has to leave the index while name_ still holds it, so name_ is assigned last.
  if (parent_ && parent_->child_names_ && name != name_) {
    parent_->index_child_name(name_, false);
    parent_->index_child_name(name, true);
  }
  name_ = std::move(name);
}

// Collects the chain upwards and joins it backwards, giving for example "Root/UI/Button" without a
// leading slash. The topmost name is included, while get_node called on that top node expects only
// the part after it.
std::string Node::get_path() const {
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name_;
  }
  return path;
}

Node* Node::child_named(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
  }
  return nullptr;
}

// Returns the wanted name if it is free among the children, otherwise the first free numbered one.
// `self` is the child being renamed, or null for a node that is not a child yet.
std::string Node::unique_child_name(std::string wanted, const Node* self) const {
  // Below this many children a scan is as cheap as a lookup.
  constexpr std::size_t INDEXED_CHILDREN = 16;
  if (!child_names_ && children_.size() >= INDEXED_CHILDREN) {
    child_names_ = std::make_unique<std::unordered_map<std::string, std::uint32_t>>();
    child_names_->reserve(children_.size() * 2);
    // Maps each name to the number of children bearing it. Once built, the index must follow every
    // add, removal and rename through index_child_name, or taken() would answer from stale counts.
    for (const auto& child : children_) ++(*child_names_)[child->name_];
  }
  auto taken = [&](const std::string& name) {
    if (child_names_) {
      const auto it = child_names_->find(name);
      if (it == child_names_->end()) return false;
      // The node being renamed does not take the name it already has.
      return it->second > (self && self->name_ == name ? 1U : 0U);
    }
    for (const auto& child : children_) {
      if (child.get() != self && child->name_ == name) return true;
    }
    return false;
  };
  if (!taken(wanted)) return wanted;
  // "Hit" goes on as "Hit2", "Hit3"; "Hit7" as "Hit8".
  std::size_t digits = wanted.size();
  while (digits > 0 && wanted[digits - 1] >= '0' && wanted[digits - 1] <= '9') --digits;
  std::string base = wanted.substr(0, digits);
  std::uint64_t number = 1;
  // Up to 18 digits always fit the 64-bit number. A longer run of digits is treated as part of the
  // base and gets a number appended. Leading zeros are lost: "Hit007" goes on as "Hit8". A name of
  // digits alone has an empty base, so "12" goes on as "13".
  if (digits < wanted.size() && wanted.size() - digits < 19) {
    std::from_chars(wanted.data() + digits, wanted.data() + wanted.size(), number);
  } else if (digits < wanted.size()) {
    base = wanted;
  }
  for (std::uint64_t n = number + 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

// Does nothing until unique_child_name has built the index, so small families pay nothing for it.
// A name whose count drops to zero is erased, which keeps the map from filling up with names no
// longer in use.
void Node::index_child_name(const std::string& name, bool add) const {
  if (!child_names_) return;
  if (add) {
    ++(*child_names_)[name];
    return;
  }
  const auto it = child_names_->find(name);
  if (it != child_names_->end() && --it->second == 0) child_names_->erase(it);
}

// ---- Children ----

std::vector<NodeRef> Node::child_refs() const {
  std::vector<NodeRef> refs;
  refs.reserve(children_.size());
  for (const auto& child : children_) refs.push_back(child->get_ref());
  return refs;
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  return insert_child(std::move(child), children_.size());
}

// Takes ownership. An index past the end appends. Returns null when given nothing, and also when a
// hook freed the child while it entered, so callers should go on with the returned pointer and not
// one they saved before.
Node* Node::insert_child(std::unique_ptr<Node> child, std::size_t index) {
  if (!child) {
    log_error("Node", "add_child of nothing to " + get_path());
    return nullptr;
  }
  Node* added = child.get();
  if (added->name_.empty()) added->name_ = sanitized(added->class_name());
  added->name_ = unique_child_name(std::move(added->name_), nullptr);
  added->parent_ = this;
  // The child is not in children_ yet when unique_child_name may build the index, so it is counted
  // exactly once, here.
  index_child_name(added->name_, true);
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                   std::move(child));
  // Outside a tree no hooks run; they follow when an ancestor brings this part into one.
  if (!tree_) return added;
  // Hooks may move or free the child while it enters; the reference tells.
  NodeRef ref = added->get_ref();
  added->propagate_enter(tree_);
  Node* live = ref.get();
  // Starts only after the whole added subtree has entered, so on_ready can rely on its descendants
  // being in the tree. Skipped if an enter hook took the child out again.
  if (live && live->tree_) live->propagate_ready();
  return ref.get();
}

// Hands ownership to the caller; dropping the result destroys the node. Returns null if the node
// is not a child, or if an exit hook took it away first.
std::unique_ptr<Node> Node::remove_child(Node& child) {
  auto find = [&]() {
    return std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  };
  if (find() == children_.end()) {
    log_warning("Node", child.name_ + " is not a child of " + get_path());
    return nullptr;
  }
  // Exit hooks run while the child is still attached, so they can still reach the parent and
  // siblings. The search is repeated afterwards because the hooks may have changed children_ and
  // made an earlier iterator invalid.
  if (child.tree_) child.propagate_exit();
  // An exit hook may have taken the child away already.
  auto it = find();
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> removed = std::move(*it);
  children_.erase(it);
  // Reads the name after the hooks have run, so a child renamed during its exit is taken out under
  // the name the index now holds.
  index_child_name(removed->name_, false);
  removed->parent_ = nullptr;
  return removed;
}

// Returns the old child to the caller. When null is returned, the new child has been destroyed
// along with the argument.
std::unique_ptr<Node> Node::replace_child(Node& old_child, std::unique_ptr<Node> new_child) {
  if (!new_child || old_child.parent_ != this) {
    log_error("Node", "replace_child: " + old_child.name_ + " is not a child of " + get_path());
    return nullptr;
  }
  // Index and name are read before the removal, since get_index needs the parent link that
  // remove_child clears.
  std::size_t index = old_child.get_index();
  std::string name = old_child.name_;
  std::unique_ptr<Node> old = remove_child(old_child);
  if (!old) return nullptr;
  // The removal has freed this name, so insert_child normally leaves it as it is. It still adds a
  // number if a hook gave the name to another child meanwhile.
  new_child->name_ = std::move(name);
  insert_child(std::move(new_child), index);
  return old;
}

// `index` is the position the child has after the move. With children A B C D, moving A to 2 gives
// B C A D, and moving D to 1 gives A D B C. The others keep their order, no hooks run, and a node
// that is not a child is ignored.
void Node::move_child(Node& child, std::size_t index) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  std::size_t from = static_cast<std::size_t>(it - children_.begin());
  // children_ holds at least the child just found, so size() - 1 cannot wrap.
  std::size_t to = std::min(index, children_.size() - 1);
  if (from < to) {
    std::rotate(children_.begin() + static_cast<std::ptrdiff_t>(from),
                children_.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                children_.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  } else if (from > to) {
    std::rotate(children_.begin() + static_cast<std::ptrdiff_t>(to),
                children_.begin() + static_cast<std::ptrdiff_t>(from),
                children_.begin() + static_cast<std::ptrdiff_t>(from) + 1);
  }
}

// Scans the parent's list. A node without a parent also answers 0, so the result alone does not
// show that it has one.
std::size_t Node::get_index() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

Node* Node::get_child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<Node*> Node::get_children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& child : children_) out.push_back(child.get());
  return out;
}

// Follows the path from this node, one segment at a time. An empty path gives the node itself,
// ".." above the topmost node gives null, and absolute paths are refused.
Node* Node::get_node(std::string_view path) const {
  if (!path.empty() && path.front() == '/') return nullptr;
  const Node* current = this;
  std::size_t pos = 0;
  // pos may equal the size once: for "A/" the second round sees an empty segment, skips it, and
  // leaves pos at 3, which ends the loop.
  while (current && pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(pos, end - pos);
    pos = end + 1;
    if (segment.empty() || segment == ".") continue;
    current = segment == ".." ? current->parent_ : current->child_named(segment);
  }
  return const_cast<Node*>(current);
}

// Searches a child's whole subtree before the next sibling, so with `recursive` a deep match under
// the first child wins over a direct second child.
Node* Node::find_child(std::string_view name, bool recursive) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (recursive) {
      if (Node* found = child->find_child(name, true)) return found;
    }
  }
  return nullptr;
}

Node* Node::find_ancestor_of_class(std::string_view class_name) const {
  for (Node* n = parent_; n; n = n->parent_) {
    if (n->is_class(class_name)) return n;
  }
  return nullptr;
}

// Climbs from the other node, so the cost is its depth, not the size of this subtree. A node is
// not its own ancestor.
bool Node::is_ancestor_of(const Node& other) const {
  for (const Node* n = other.parent_; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

// ---- Groups ----

void Node::add_to_group(std::string group) {
  // Keeps each group at most once, so remove_from_group need erase only one entry.
  if (!is_in_group(group)) groups_.push_back(std::move(group));
}

void Node::remove_from_group(std::string_view group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it != groups_.end()) groups_.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

std::vector<Node*> Node::get_nodes_in_group(std::string_view group) const {
  std::vector<Node*> found;
  // Depth first, parents before children: the tree's order, the same on every run.
  std::vector<const Node*> stack{this};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_in_group(group)) found.push_back(const_cast<Node*>(n));
    // Pushed in reverse so that the first child is popped first. For a node with children A and D,
    // where A holds B and C, the order is the node, A, B, C, D.
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  return found;
}

// ---- Scene tree ----

void Node::propagate_enter(SceneTree* tree) {
  // Set before anything else, so the enter hook already finds the node in the tree and children it
  // adds enter at once through insert_child.
  tree_ = tree;
  for (PendingCall& call : pending_) {
    // A negative count marks a plain deferred call; waits are stored with a count above zero.
    if (call.frames < 0) {
      tree->queue_call(this, std::move(call.fn));
    } else {
      tree->queue_wait(this, call.frames, std::move(call.fn));
    }
  }
  pending_.clear();
  // A queue_free made outside a tree could only set the flag; the request reaches a tree here.
  if (queued_for_deletion_) tree->queue_free(*this);
  on_enter_tree();
  // The snapshot is taken after on_enter_tree and so includes children added by it. Those have
  // entered already, and the tree comparison keeps them from entering twice. The other checks skip
  // children that were freed or moved, and stop the descent if a hook took this node out.
  for (const NodeRef& ref : child_refs()) {
    Node* child = ref.get();
    if (child && child->parent_ == this && tree_ == tree && child->tree_ != tree)
      child->propagate_enter(tree);
  }
}

void Node::propagate_ready() {
  for (const NodeRef& ref : child_refs()) {
    Node* child = ref.get();
    if (child && child->parent_ == this && child->tree_) child->propagate_ready();
  }
  // ready_ stays set when the node leaves, so on_ready does not run again on a later entry. It is
  // set before the hook, so a nested ready pass cannot call the hook a second time. The tree check
  // covers a child's hook that removed this node.
  if (!ready_ && tree_) {
    ready_ = true;
    on_ready();
  }
}

// Mirrors the entry: last child first, children before their parent. tree_ is cleared only after
// on_exit_tree, so the hook can still use the tree.
void Node::propagate_exit() {
  std::vector<NodeRef> refs = child_refs();
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    Node* child = it->get();
    if (child && child->parent_ == this && child->tree_) child->propagate_exit();
  }
  on_exit_tree();
  tree_ = nullptr;
}

// The flag makes repeated calls do nothing, so a node is queued once. Outside a tree only the flag
// is set, and propagate_enter passes the request on.
void Node::queue_free() {
  if (queued_for_deletion_) return;
  if (tree_ && this == &tree_->get_root()) {
    log_warning("Node", "the root of a scene tree is not freed by queue_free");
    return;
  }
  queued_for_deletion_ = true;
  if (tree_) tree_->queue_free(*this);
}

void Node::call_deferred(std::function<void()> fn) {
  if (!fn) return;
  if (tree_) {
    tree_->queue_call(this, std::move(fn));
  } else {
    pending_.push_back({-1, std::move(fn)});
  }
}

// Zero or negative counts become deferred calls, so pending_ holds only -1 or positive counts,
// which the test in propagate_enter depends on.
void Node::after_frames(int frames, std::function<void()> fn) {
  if (frames <= 0) {
    call_deferred(std::move(fn));
    return;
  }
  if (!fn) return;
  if (tree_) {
    tree_->queue_wait(this, frames, std::move(fn));
  } else {
    pending_.push_back({frames, std::move(fn)});
  }
}

// The token is a shared cell holding this node's address, created on first use and shared by all
// references to the node. The destructor sets the cell to null, which every NodeRef then sees.
NodeRef Node::get_ref() const {
  if (!token_) token_ = std::make_shared<Node*>(const_cast<Node*>(this));
  return NodeRef(token_);
}

// ---- Properties and methods ----

const ClassInfo& Node::class_info() const {
  // A class set on this node wins over its C++ type. A type the registry does not know is treated
  // as a plain "Node", which therefore has to be registered before this is called.
  if (class_info_) return *class_info_;
  const ClassRegistry& registry = ClassRegistry::global();
  if (const ClassInfo* info = registry.find(std::type_index(typeid(*this)))) return *info;
  return *registry.find("Node");
}

std::string Node::class_name() const { return class_info().name; }

std::vector<std::string> Node::property_names() const { return class_info().property_names(); }

// An unknown name gives nil, just like a property that holds nil; set_property does report unknown
// names.
Variant Node::get(std::string_view name) const {
  const PropertyInfo* property = class_info().find_property(name);
  return property ? property->get(*this) : Variant();
}

bool Node::set(std::string_view name, const Variant& value) { return set_property(name, value).ok(); }

SetResult Node::set_property(std::string_view name, const Variant& value) {
  const ClassInfo& info = class_info();
  const PropertyInfo* property = info.find_property(name);
  if (!property) return fail("unknown property \"" + std::string(name) + "\" of class \"" + info.name + "\"");
  SetResult result = property->set(*this, value);
  if (!result) return fail("property \"" + std::string(name) + "\": " + result.error());
  return result;
}

CallResult Node::call(std::string_view name, const Array& args) {
  const ClassInfo& info = class_info();
  const MethodInfo* method = info.find_method(name);
  if (!method) return fail("unknown method \"" + std::string(name) + "\" of class \"" + info.name + "\"");
  // The count is checked before invoke, so a method never runs with too few or too many arguments.
  // A method taking 1 to 3 answers an empty list with "takes 1 to 3 arguments, got 0".
  if (args.size() < method->min_args || args.size() > method->max_args) {
    std::string takes = method->min_args == method->max_args ? count_text(method->min_args, "argument")
                                                             : std::to_string(method->min_args) + " to " +
                                                                   count_text(method->max_args, "argument");
    return fail("method \"" + method->name + "\" takes " + takes + ", got " + std::to_string(args.size()));
  }
  return method->invoke(*this, args);
}

// ---- Copies ----

std::unique_ptr<Node> Node::clone_subtree(bool* ok) const {
  // `ok` is written only on failure, so the caller must start it as true. One class that cannot be
  // copied makes every level return null, and the partial copy is destroyed on the way up.
  std::unique_ptr<Node> copy = clone_self();
  const Node* made = copy.get();
  if (!made || typeid(*made) != typeid(*this)) {
    log_error("Node", "cannot clone " + get_path() + ": its class (" + typeid(*this).name() +
                          ") has no STILLFRAME_NODE copy hook");
    *ok = false;
    return nullptr;
  }
  copy->children_.reserve(children_.size());
  for (const auto& child : children_) {
    std::unique_ptr<Node> child_copy = child->clone_subtree(ok);
    if (!*ok) return nullptr;
    // Linked directly and not through add_child: the sibling names come over unchanged, and the
    // copy is in no tree, so there are no hooks to run.
    child_copy->parent_ = copy.get();
    copy->children_.push_back(std::move(child_copy));
  }
  return copy;
}

// Children are told before their parent. The loop walks children_ itself, so an on_cloned hook
// must not change its parent's list of children.
void Node::notify_cloned() {
  for (const auto& child : children_) child->notify_cloned();
  on_cloned();
}

std::unique_ptr<Node> Node::clone() const {
  bool ok = true;
  std::unique_ptr<Node> copy = clone_subtree(&ok);
  if (!ok) return nullptr;
  // Runs once the whole copy is linked, so an on_cloned hook can already look up any node in it.
  // The copy has no parent and no tree; the caller owns it and adds it where needed.
  copy->notify_cloned();
  return copy;
}

}  // namespace engine
