#include "engine/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneTree.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

// Writes every notification it gets into a shared list.
class Probe : public Node {
  STILLFRAME_NODE(Probe)
  Probe(std::string name, Events* events) : Node(std::move(name)), events_(events) {}

 protected:
  void on_enter_tree() override { events_->push_back("enter " + get_name()); }
  void on_ready() override { events_->push_back("ready " + get_name()); }
  void on_exit_tree() override { events_->push_back("exit " + get_name()); }

 private:
  Events* events_;
};

std::vector<std::string> names(const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (const Node* n : nodes) out.push_back(n->get_name());
  return out;
}

TEST(NodeTest, EnterTopDownReadyBottomUpOnceExitBottomUp) {
  Events events;
  SceneTree tree;
  // A { B { D }, C }, built outside the tree: nothing is told until it enters.
  auto a = std::make_unique<Probe>("A", &events);
  auto& b = a->create_child<Probe>("B", &events);
  b.create_child<Probe>("D", &events);
  a->create_child<Probe>("C", &events);
  EXPECT_TRUE(events.empty());

  Node* added = tree.get_root().add_child(std::move(a));
  EXPECT_EQ(events,
            (Events{"enter A", "enter B", "enter D", "enter C", "ready D", "ready B", "ready C", "ready A"}));
  EXPECT_TRUE(b.is_inside_tree());
  EXPECT_TRUE(b.is_ready());

  events.clear();
  std::unique_ptr<Node> removed = tree.get_root().remove_child(*added);
  EXPECT_EQ(events, (Events{"exit C", "exit D", "exit B", "exit A"}));
  EXPECT_FALSE(b.is_inside_tree());
  EXPECT_EQ(removed->get_parent(), nullptr);

  // Entering again: told of the entry, but ready only ever once.
  events.clear();
  tree.get_root().add_child(std::move(removed));
  EXPECT_EQ(events, (Events{"enter A", "enter B", "enter D", "enter C"}));
}

TEST(NodeTest, SiblingNamesStayUnique) {
  struct Case {
    std::vector<std::string> existing;
    std::string wanted;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, "Wait", "Wait"},
      {{"Wait"}, "Wait", "Wait2"},
      {{"Wait", "Wait2"}, "Wait", "Wait3"},
      {{"Hit7"}, "Hit7", "Hit8"},
      {{}, "", "Node"},
      {{"Node"}, "", "Node2"},
      {{}, "a/b", "a_b"},
      {{}, "..", "_"},
  };
  for (const Case& c : cases) {
    Node parent("P");
    for (const std::string& name : c.existing) parent.add_child(std::make_unique<Node>(name));
    Node* added = parent.add_child(std::make_unique<Node>(c.wanted));
    EXPECT_EQ(added->get_name(), c.expected) << "adding \"" << c.wanted << "\"";
  }

  // Renaming follows the same rule, and a node may keep its own name.
  Node parent("P");
  Node* first = parent.add_child(std::make_unique<Node>("Jump"));
  Node* second = parent.add_child(std::make_unique<Node>("Fall"));
  second->set_name("Jump");
  EXPECT_EQ(second->get_name(), "Jump2");
  first->set_name("Jump");
  EXPECT_EQ(first->get_name(), "Jump");
}

// A parent with many children looks names up instead of comparing with each sibling: the names it
// gives must be the same as a parent with few children gives, also after removals and renames.
TEST(NodeTest, NamesTakenAmongManySiblingsGiveTheSameNames) {
  struct Case {
    std::vector<std::string> existing;
    std::string wanted;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"Shot"}, "Shot", "Shot2"},
      {{"Shot", "Shot2", "Shot3"}, "Shot", "Shot4"},
      // The first free number is taken, even below names taken later.
      {{"Shot", "Shot3"}, "Shot", "Shot2"},
      {{"Shot2", "Shot3"}, "Shot2", "Shot4"},
      // Only the plain number counts: "Hit02" does not take "Hit2".
      {{"Hit", "Hit02"}, "Hit", "Hit2"},
      {{"Hit02"}, "Hit02", "Hit3"},
      {{"Shot2"}, "Shot", "Shot"},
  };
  for (const int padding : {0, 40}) {
    for (const Case& c : cases) {
      Node parent("P");
      for (int i = 0; i < padding; ++i) parent.add_child(std::make_unique<Node>("Pad"));
      for (const std::string& name : c.existing) parent.add_child(std::make_unique<Node>(name));
      Node* added = parent.add_child(std::make_unique<Node>(c.wanted));
      EXPECT_EQ(added->get_name(), c.expected) << "adding \"" << c.wanted << "\" beside " << padding;
    }
  }

  for (const int padding : {0, 40}) {
    SCOPED_TRACE("beside " + std::to_string(padding));
    Node parent("P");
    for (int i = 0; i < padding; ++i) parent.add_child(std::make_unique<Node>("Pad"));
    std::vector<Node*> shots;
    for (int i = 0; i < 5; ++i) shots.push_back(parent.add_child(std::make_unique<Node>("Shot")));
    EXPECT_EQ(shots[4]->get_name(), "Shot5");
    // A removed child's name is free again.
    std::unique_ptr<Node> gone = parent.remove_child(*shots[2]);
    EXPECT_EQ(parent.add_child(std::make_unique<Node>("Shot"))->get_name(), "Shot3");
    EXPECT_EQ(parent.add_child(std::move(gone))->get_name(), "Shot6");
    // A renamed child frees its old name and keeps its own when that is the first free one.
    shots[1]->set_name("Beam");
    shots[4]->set_name("Shot");
    EXPECT_EQ(shots[4]->get_name(), "Shot2");
    EXPECT_EQ(parent.add_child(std::make_unique<Node>("Shot5"))->get_name(), "Shot5");
    EXPECT_EQ(parent.add_child(std::make_unique<Node>("Beam"))->get_name(), "Beam2");
    shots[3]->set_name("Shot4");
    EXPECT_EQ(shots[3]->get_name(), "Shot4");

    // A copy gives the names the original would.
    std::unique_ptr<Node> copy = parent.clone();
    EXPECT_EQ(copy->add_child(std::make_unique<Node>("Shot"))->get_name(), "Shot7");
    EXPECT_EQ(parent.add_child(std::make_unique<Node>("Shot"))->get_name(), "Shot7");
    const std::unique_ptr<Node> dropped = copy->remove_child(*copy->get_node("Shot"));
    EXPECT_EQ(copy->add_child(std::make_unique<Node>("Shot"))->get_name(), "Shot");
  }
}

TEST(NodeTest, ChildrenKeepOrderAndPathsResolve) {
  Node root("Root");
  Node& machine = root.create_child<Node>("StateMachine");
  Node& wait = machine.create_child<Node>("Wait");
  machine.create_child<Node>("Jump");
  machine.create_child<Node>("Fall");
  wait.create_child<Node>("Sprite");
  root.create_child<Node>("Sprite");

  EXPECT_EQ(names(machine.get_children()), (std::vector<std::string>{"Wait", "Jump", "Fall"}));
  machine.move_child(wait, 2);
  EXPECT_EQ(names(machine.get_children()), (std::vector<std::string>{"Jump", "Fall", "Wait"}));
  machine.move_child(wait, 0);
  EXPECT_EQ(wait.get_index(), 0u);
  machine.move_child(wait, 99);
  EXPECT_EQ(wait.get_index(), 2u);

  EXPECT_EQ(root.get_node("StateMachine/Wait"), &wait);
  EXPECT_EQ(wait.get_node("../Jump"), machine.get_child(0));
  EXPECT_EQ(wait.get_node("."), &wait);
  EXPECT_EQ(root.get_node("StateMachine/Missing"), nullptr);
  EXPECT_EQ(root.get_node(".."), nullptr);
  EXPECT_EQ(root.get_node("/StateMachine"), nullptr);
  EXPECT_EQ(wait.get_path(), "Root/StateMachine/Wait");

  // Tree order: the Sprite under StateMachine/Wait comes before the one that is a later child of Root.
  EXPECT_EQ(root.find_child("Sprite"), wait.get_child(0));
  EXPECT_EQ(root.find_child("Sprite", false), root.get_child(1));
  EXPECT_TRUE(root.is_ancestor_of(wait));
  EXPECT_FALSE(wait.is_ancestor_of(root));

  std::unique_ptr<Node> taken = machine.remove_child(wait);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(names(machine.get_children()), (std::vector<std::string>{"Jump", "Fall"}));
  LogCapture log;
  EXPECT_EQ(machine.remove_child(*taken), nullptr);
  EXPECT_TRUE(log.contains("Node: Wait is not a child of Root/StateMachine"));
}

TEST(NodeTest, GroupLookupFollowsTreeOrderNotJoinOrder) {
  SceneTree tree;
  Node& match = tree.get_root().create_child<Node>("Match");
  Node& p1 = match.create_child<Node>("P1");
  Node& p2 = match.create_child<Node>("P2");
  Node& shot = p1.create_child<Node>("Shot");
  p2.add_to_group("BaseObj");
  shot.add_to_group("BaseObj");
  p1.add_to_group("BaseObj");
  p1.add_to_group("BaseObj");  // joining twice changes nothing

  EXPECT_EQ(names(tree.get_nodes_in_group("BaseObj")), (std::vector<std::string>{"P1", "Shot", "P2"}));
  match.move_child(p2, 0);
  EXPECT_EQ(names(tree.get_nodes_in_group("BaseObj")), (std::vector<std::string>{"P2", "P1", "Shot"}));
  EXPECT_EQ(tree.get_first_node_in_group("BaseObj"), &p2);

  p1.remove_from_group("BaseObj");
  EXPECT_FALSE(p1.is_in_group("BaseObj"));
  EXPECT_EQ(names(tree.get_nodes_in_group("BaseObj")), (std::vector<std::string>{"P2", "Shot"}));
  EXPECT_EQ(tree.get_first_node_in_group("Platform"), nullptr);
}

class FrameTest : public ::testing::Test {
 protected:
  Events events;  // outlives the tree, whose nodes report their exit into it
  SceneTree tree;
};

TEST_F(FrameTest, DeferredCallsRunAtTheEndOfTheFrameInQueueOrder) {
  Node& a = tree.get_root().create_child<Node>("A");
  a.call_deferred([&] {
    events.push_back("first");
    // Queued while the queue runs: still this frame, after everything queued before it.
    tree.call_deferred([&] { events.push_back("queued by first"); });
  });
  tree.call_deferred([&] { events.push_back("second"); });
  EXPECT_TRUE(events.empty());

  tree.end_frame();
  EXPECT_EQ(events, (Events{"first", "second", "queued by first"}));
  EXPECT_EQ(tree.get_frame(), 1u);
  tree.end_frame();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(FrameTest, QueueFreeWaitsForTheEndOfTheFrame) {
  Node& shot = tree.get_root().create_child<Probe>("Shot", &events);
  NodeRef ref = shot.get_ref();
  shot.call_deferred([&] { events.push_back("deferred of Shot"); });
  shot.queue_free();
  shot.queue_free();
  EXPECT_TRUE(shot.is_queued_for_deletion());
  EXPECT_EQ(tree.get_root().get_node("Shot"), &shot);

  tree.end_frame();
  // Its own deferred call still ran, then it left the tree and was freed.
  EXPECT_EQ(events, (Events{"enter Shot", "ready Shot", "deferred of Shot", "exit Shot"}));
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(tree.get_root().get_child_count(), 0u);
}

TEST_F(FrameTest, CallsOfAFreedNodeAreDropped) {
  Node& a = tree.get_root().create_child<Node>("A");
  Node& b = tree.get_root().create_child<Node>("B");
  a.queue_free();
  tree.end_frame();

  b.call_deferred([&] { events.push_back("b"); });
  b.after_frames(1, [&] { events.push_back("b later"); });
  std::unique_ptr<Node> gone = tree.get_root().remove_child(b);
  gone.reset();
  tree.end_frame();
  tree.end_frame();
  EXPECT_TRUE(events.empty());

  // The root is never freed by a request.
  LogCapture log;
  tree.get_root().queue_free();
  tree.end_frame();
  EXPECT_FALSE(tree.get_root().is_queued_for_deletion());
  EXPECT_TRUE(log.contains("root of a scene tree"));
}

TEST_F(FrameTest, FrameWaitsCountWholeFrames) {
  Node& a = tree.get_root().create_child<Node>("A");
  a.after_frames(2, [&] { events.push_back("after 2 at frame " + std::to_string(tree.get_frame())); });
  a.after_frames(1, [&] { events.push_back("after 1 at frame " + std::to_string(tree.get_frame())); });
  a.after_frames(0, [&] { events.push_back("after 0 at frame " + std::to_string(tree.get_frame())); });
  a.call_deferred([&] { events.push_back("deferred"); });
  tree.end_frame();
  tree.end_frame();
  tree.end_frame();
  EXPECT_EQ(events, (Events{"after 0 at frame 0", "deferred", "after 1 at frame 1", "after 2 at frame 2"}));
}

TEST_F(FrameTest, RequestsMadeOutsideATreeWaitForIt) {
  auto detached = std::make_unique<Node>("Loose");
  detached->call_deferred([&] { events.push_back("deferred"); });
  detached->after_frames(1, [&] { events.push_back("waited"); });
  detached->queue_free();
  tree.end_frame();
  EXPECT_TRUE(events.empty());

  NodeRef ref = detached->get_ref();
  tree.get_root().add_child(std::move(detached));
  tree.end_frame();
  EXPECT_EQ(events, (Events{"deferred"}));
  EXPECT_EQ(ref.get(), nullptr);  // freed at the end of the frame it entered; its wait goes with it
  tree.end_frame();
  EXPECT_EQ(events, (Events{"deferred"}));
}

TEST_F(FrameTest, DestroyingTheTreeTellsEveryNodeItExits) {
  auto owned = std::make_unique<SceneTree>();
  owned->get_root().create_child<Probe>("A", &events).create_child<Probe>("B", &events);
  events.clear();
  owned.reset();
  EXPECT_EQ(events, (Events{"exit B", "exit A"}));
}

// A node class with its own fields, a child found by name and a cached pointer fixed after cloning.
class Mover : public Node {
  STILLFRAME_NODE(Mover)
  Mover() = default;
  explicit Mover(std::string name) : Node(std::move(name)) {}

  std::int64_t speed = 0;
  std::vector<std::string> tags;
  std::string target_name;  // a reference to another node, by name
  Node* cached_sprite = nullptr;
  int cloned_calls = 0;

 protected:
  void on_cloned() override {
    cached_sprite = get_node("Sprite");
    ++cloned_calls;
  }
};

// Forgets STILLFRAME_NODE, so its copies would lose their class.
class Forgetful : public Node {
 public:
  int value = 7;
};

TEST(NodeCloneTest, CopiesFieldsNamesOrderAndStaysIndependent) {
  Mover original("P1");
  original.speed = 15;
  original.tags = {"fighter", "left"};
  original.target_name = "P2";
  original.add_to_group("BaseObj");
  original.cached_sprite = &original.create_child<Node>("Sprite");
  Mover& arm = original.create_child<Mover>("Arm");
  arm.speed = 3;
  arm.create_child<Node>("Sprite");
  original.create_child<Node>("Hurtbox");

  std::unique_ptr<Node> copy_node = original.clone();
  ASSERT_NE(copy_node, nullptr);
  auto* copy = dynamic_cast<Mover*>(copy_node.get());
  ASSERT_NE(copy, nullptr);

  EXPECT_EQ(copy->get_name(), "P1");
  EXPECT_EQ(copy->speed, 15);
  EXPECT_EQ(copy->tags, original.tags);
  EXPECT_EQ(copy->target_name, "P2");
  EXPECT_TRUE(copy->is_in_group("BaseObj"));
  EXPECT_EQ(names(copy->get_children()), (std::vector<std::string>{"Sprite", "Arm", "Hurtbox"}));
  auto* arm_copy = copy->get_node_as<Mover>("Arm");
  ASSERT_NE(arm_copy, nullptr);
  EXPECT_EQ(arm_copy->speed, 3);
  EXPECT_EQ(arm_copy->get_parent(), copy);
  EXPECT_EQ(copy->get_parent(), nullptr);
  EXPECT_FALSE(copy->is_inside_tree());

  // on_cloned ran once on every copied Mover, so cached pointers lead into the copy.
  EXPECT_EQ(copy->cached_sprite, copy->get_node("Sprite"));
  EXPECT_EQ(copy->cloned_calls, 1);
  EXPECT_EQ(arm_copy->cloned_calls, 1);
  EXPECT_EQ(original.cloned_calls, 0);

  copy->speed = 99;
  copy->tags.push_back("ghost");
  arm_copy->get_child(0)->set_name("Changed");
  copy->remove_child(*copy->get_node("Hurtbox"));
  EXPECT_EQ(original.speed, 15);
  EXPECT_EQ(original.tags.size(), 2u);
  EXPECT_NE(arm.get_node("Sprite"), nullptr);
  EXPECT_NE(original.get_node("Hurtbox"), nullptr);
}

TEST(NodeCloneTest, KeepsTheReadyFlagAndGetsItsOwnReferences) {
  Events events;
  SceneTree tree;
  Node& live = tree.get_root().create_child<Probe>("Live", &events);
  NodeRef live_ref = live.get_ref();
  std::unique_ptr<Node> copy = live.clone();
  EXPECT_TRUE(copy->is_ready());
  EXPECT_NE(copy->get_ref().get(), live_ref.get());
  // A ready copy entering a tree is not made ready a second time.
  events.clear();
  tree.get_root().add_child(std::move(copy));
  EXPECT_EQ(events, (Events{"enter Live2"}));
}

TEST(NodeCloneTest, AClassWithoutItsCopyHookCannotBeCloned) {
  Node root("Root");
  root.add_child(std::make_unique<Forgetful>());
  LogCapture log;
  EXPECT_EQ(root.clone(), nullptr);
  EXPECT_TRUE(log.contains("has no STILLFRAME_NODE copy hook"));
}

}  // namespace
}  // namespace engine
