/*
 * Loads scenes from JSON and checks the nodes built from them, or the exact error when a scene is
 * refused. The fixture registers a small family of node classes, then reads scene files from a
 * fixture folder on disk with an in-memory mount laid over it, into which tests put files of their
 * own. A successful load yields a shared prototype, and instances are independent copies of it.
 * Inheriting, instancing, method name checks, cycles and the node limit are all exercised through
 * that one loader.
 */
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MemoryMount.h"

namespace engine {
namespace {

// A decimal written as text or as a whole number, kept as its text.
struct Decimal {
  std::string text = "0";
};

// Both 4 and "4" end as the text "4". An empty result tells the loader that the value does not
// fit, which it reports as "expected a decimal value, got ...", for example for true or a list.
std::optional<Decimal> decimal_from(const Variant& v) {
  if (v.is_int()) return Decimal{std::to_string(v.as_int())};
  if (!v.is_string() || v.as_string().empty()) return std::nullopt;
  for (char c : v.as_string()) {
    if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
  }
  return Decimal{v.as_string()};
}

// Base of the classes that own methods. Names in Command nodes and in host_commands are looked up
// on an ancestor that is a Body or derives from it.
class Body : public Node {
  // The macro gives the class its copy hook, without which a node cannot be cloned and so not
  // instanced. It also leaves the access public, which lets the fixture take pointers to the
  // members below it.
  STILLFRAME_NODE(Body)
  Decimal speed;
  Decimal gravity;
  std::string sprite;
  void start_invulnerability() {}
};

class Fighter : public Body {
  STILLFRAME_NODE(Fighter)
  std::int64_t hp = 100;
};

// fire_missile is registered here and not on Fighter, so the same Command is valid below a Robot
// and an error below a plain Fighter.
class Robot : public Fighter {
  STILLFRAME_NODE(Robot)
  void fire_missile(std::int64_t, std::string) {}
};

// Does not derive from Body, so the search for the owner of a method name passes through it to the
// node above.
class Machine : public Node {
  STILLFRAME_NODE(Machine)
};

class State : public Node {
  STILLFRAME_NODE(State)
  std::int64_t anim_length = 1;
  bool endless = false;
  std::string fallback_state = "Wait";
  // Maps a tick to a call: either a bare method name or a list that starts with the name, such as
  // "3": ["teleport", 1].
  Dictionary host_commands;
};

// Derives from State so that an inheriting scene can retype an inherited State child to it.
// Replacing a child's type with an unrelated class is a load error.
class RobotState : public State {
  STILLFRAME_NODE(RobotState)
  std::int64_t beeps = 0;
};

class Command : public Node {
  STILLFRAME_NODE(Command)
  std::int64_t tick = 0;
  // Names a method of the owning Body. The registry checks the name at load time because the field
  // is registered with method_property.
  std::string command;
  Array args;
};

// host_commands name methods of the object that owns the state, like Command nodes do.
Expected<void> check_host_commands(const State& state) {
  // Classes derived from Body count too: below a Fighter the host is that Fighter, and the error
  // names "Fighter".
  const Node* host = state.find_ancestor_of_class("Body");
  // Without a Body above there is nothing to check against, so the state passes. This lets a scene
  // made of states alone load by itself; the names are checked once it is placed under an owner.
  if (!host) return {};
  for (const auto& [tick, call] : state.host_commands) {
    // The name is the text itself or the first entry of a list, so ["teleport", 1] gives
    // "teleport". A value of another shape yields no name and is passed over below.
    std::string name = call.is_string() ? call.as_string()
                       : call.is_array() && !call.as_array().empty() && call.as_array()[0].is_string()
                           ? call.as_array()[0].as_string()
                           : "";
    if (!name.empty() && !host->has_method(name)) {
      return fail("host command \"" + name + "\" is not a method of \"" + host->class_name() + "\"");
    }
  }
  return {};
}

std::vector<std::string> child_names(const Node& node) {
  std::vector<std::string> out;
  for (const Node* child : node.get_children()) out.push_back(child->get_name());
  return out;
}

class SceneTest : public ::testing::Test {
 protected:
  // The loader works on the fixture's own tree and registry, not on copies: the overlay is mounted
  // and the classes are registered after the loader is built, and it still sees them.
  SceneTest()
      : resources(STILLFRAME_SOURCE_DIR "/tests/engine/fixtures/scenes"),
        overlay(std::make_shared<MemoryMount>()),
        loader(resources, registry) {
    resources.mount(overlay);
    // The description becomes the "expected ..." part of error messages. The last function turns
    // the field back into a Variant, as text, which is why get("speed") compares equal to "4" and
    // not to the number 4.
    registry.add_kind<Decimal>("Decimal", "a decimal value", decimal_from,
                               [](const Decimal& d) { return Variant(d.text); });
    // A resource_property holds a path and is checked as one while loading, so a sprite of
    // "/etc/passwd" is a load error even though it is valid text.
    registry.add_class<Body>("Body")
        .property("speed", &Body::speed)
        .property("gravity", &Body::gravity)
        .resource_property("sprite", &Body::sprite)
        .method("start_invulnerability", &Body::start_invulnerability);
    // The second template argument names the registered base class. Through it a Fighter or Robot
    // accepts "speed" and "gravity" without listing them again, and the loader can tell which
    // types derive from which.
    registry.add_class<Fighter, Body>("Fighter").property("hp", &Fighter::hp);
    registry.add_class<Robot, Fighter>("Robot").method("fire_missile", &Robot::fire_missile);
    registry.add_class<Machine>("Machine");
    // The check sees the finished node with its ancestors, and the loader puts the file and node
    // path in front of the message it returns.
    registry.add_class<State>("State")
        .property("anim_length", &State::anim_length)
        .property("endless", &State::endless)
        .property("fallback_state", &State::fallback_state)
        .property("host_commands", &State::host_commands)
        .check(check_host_commands);
    registry.add_class<RobotState, State>("RobotState").property("beeps", &RobotState::beeps);
    // The last argument of method_property is the class of the ancestor whose methods the value
    // must name. A wrong "command" therefore fails while loading instead of when the command would
    // run.
    registry.add_class<Command>("Command")
        .property("tick", &Command::tick)
        .method_property("command", &Command::command, "Body")
        .property("args", &Command::args);
  }

  // Returns the prototype shared by everyone who loads this path. Comparing two returned pointers
  // therefore shows whether the scene was built once or twice.
  std::shared_ptr<const Scene> load_ok(std::string_view path) {
    SceneResult result = loader.load(path);
    EXPECT_TRUE(result) << result.error();
    return result.value();
  }

  // Declaration order matters: members are constructed from top to bottom and destroyed in
  // reverse, so the registry and the tree exist before the loader that refers to them and outlive
  // it.
  ClassRegistry registry;
  ResourceTree resources;
  std::shared_ptr<MemoryMount> overlay;
  SceneLoader loader;
};

TEST_F(SceneTest, LoadsASceneOnceAndInstancesItManyTimes) {
  // The ".json" ending may be left out of a scene path; path() gives the full form.
  std::shared_ptr<const Scene> missile = load_ok("res://projectiles/Missile");
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(missile->path(), "res://projectiles/Missile.json");
  // The two nodes are Missile and its Sprite.
  EXPECT_EQ(missile->node_count(), 2u);
  // The same prototype, by either spelling of the path.
  EXPECT_EQ(load_ok("res://projectiles/Missile.json"), missile);

  std::unique_ptr<Body> first = missile->instance_as<Body>();
  std::unique_ptr<Node> second = missile->instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->class_name(), "Body");
  EXPECT_EQ(first->get_name(), "Missile");
  EXPECT_EQ(first->speed.text, "4");
  EXPECT_EQ(first->sprite, "res://fx/Missile");
  EXPECT_EQ(child_names(*first), (std::vector<std::string>{"Sprite"}));
  // The top node is a Body, so asking for the derived Fighter gives null instead of a wrongly
  // typed pointer.
  EXPECT_EQ(missile->instance_as<Fighter>(), nullptr);

  // Changes a field and a child of one instance, then looks at the other instance and at the
  // prototype, which would both show the change if nodes were shared.
  first->speed.text = "9";
  first->get_child(0)->set_name("Other");
  EXPECT_EQ(second->get("speed"), Variant("4"));
  EXPECT_NE(second->get_node("Sprite"), nullptr);
  EXPECT_EQ(missile->root().get("speed"), Variant("4"));
}

TEST_F(SceneTest, AnInheritedSceneChangesChildrenByNameAndAppendsNewOnes) {
  std::shared_ptr<const Scene> robot_scene = load_ok("res://characters/robot/Robot");
  ASSERT_NE(robot_scene, nullptr);
  std::unique_ptr<Node> robot = robot_scene->instance();

  EXPECT_EQ(robot->class_name(), "Robot");
  EXPECT_EQ(robot->get_name(), "Robot");
  EXPECT_EQ(robot->get("hp"), Variant(1200));
  EXPECT_EQ(robot->get("gravity"), Variant("0.8")) << "props of the base scene stay unless overridden";
  EXPECT_TRUE(robot->is_in_group("Objects"));
  // Inherited children keep their places and a new child goes to the end, here MissilePreview and,
  // in the machine below, Dash.
  EXPECT_EQ(child_names(*robot), (std::vector<std::string>{"Hurtbox", "StateMachine", "MissilePreview"}));

  Node* machine = robot->get_node("StateMachine");
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(child_names(*machine), (std::vector<std::string>{"Wait", "Jump", "Fall", "Dash"}));

  Node* jump = machine->get_node("Jump");
  // The inheriting scene's own value: the base scene has 12 here, as checked at the end of this
  // test.
  EXPECT_EQ(jump->get("anim_length"), Variant(9));
  EXPECT_EQ(jump->get("fallback_state"), Variant("Fall"));
  EXPECT_EQ(child_names(*jump), (std::vector<std::string>{"Command", "Command2"}));
  EXPECT_EQ(jump->get_node("Command2")->get("command"), Variant("fire_missile"));
  EXPECT_EQ(jump->get_node("Command2")->get("args"), Variant(Array{2, "up"}));

  // A child may take a class derived from the inherited one; it keeps what it had and its place.
  Node* wait = machine->get_node("Wait");
  EXPECT_EQ(wait->class_name(), "RobotState");
  EXPECT_EQ(wait->get("anim_length"), Variant(20));
  EXPECT_EQ(wait->get("endless"), Variant(true));
  EXPECT_EQ(wait->get("beeps"), Variant(3));

  Node* preview = robot->get_node("MissilePreview");
  EXPECT_EQ(preview->class_name(), "Body");
  // An instanced scene can be adjusted where it is used: the speed is 2.5 here and 4 in the
  // missile scene itself, while the sprite and the child node come along unchanged.
  EXPECT_EQ(preview->get("speed"), Variant("2.5"));
  EXPECT_EQ(preview->get("sprite"), Variant("res://fx/Missile"));
  EXPECT_NE(preview->get_node("Sprite"), nullptr);
  // Nodes from inherited and instanced scenes count too: Robot, its 3 children, the machine's 4
  // states, the 2 commands of Jump and the preview's Sprite make 11.
  EXPECT_EQ(robot_scene->node_count(), 11u);

  // The base scene's prototype is untouched by what inherited it.
  std::unique_ptr<Node> base = loader.instance("res://characters/BaseChar").value();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->get_node("StateMachine/Jump")->get("anim_length"), Variant(12));
  EXPECT_EQ(base->get_node("StateMachine/Wait")->class_name(), "State");
  EXPECT_EQ(child_names(*base->get_node("StateMachine")), (std::vector<std::string>{"Wait", "Jump", "Fall"}));
}

TEST_F(SceneTest, MethodNamesAreCheckedAgainstTheOwnerOnceItIsKnown) {
  // A scene of moves alone has no owner yet: its names are checked where it is used.
  overlay->add("moves/RobotMoves.json", R"({"type": "State", "name": "Moves",
    "children": [{"type": "Command", "props": {"command": "fire_missile"}}]})");
  overlay->add("uses/InRobot.json",
               R"({"type": "Robot", "name": "R", "children": [{"instance": "res://moves/RobotMoves"}]})");
  overlay->add("uses/InFighter.json",
               R"({"type": "Fighter", "name": "F", "children": [{"instance": "res://moves/RobotMoves"}]})");
  // Neither Moves nor the Command in it has a Body above, so the unknown owner is no fault yet.
  EXPECT_NE(load_ok("res://moves/RobotMoves"), nullptr);
  EXPECT_NE(load_ok("res://uses/InRobot"), nullptr);
  // The error names the file that brought owner and moves together, not RobotMoves.json, and the
  // node path runs from the top node F down into the instanced scene.
  SceneResult wrong = loader.load("res://uses/InFighter");
  EXPECT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "res://uses/InFighter.json: node F/Moves/Command: property \"command\": unknown method "
            "\"fire_missile\" of "
            "class \"Fighter\"");
}

TEST_F(SceneTest, EveryFaultIsALoadErrorNamingFileNodeAndProperty) {
  struct Case {
    const char* file;
    const char* text;
    const char* error;
  };
  // The errors are compared in full, so a change of wording in the loader must be repeated here. A
  // child without a name appears as "#0", its index in the list, when its own entry is at fault,
  // but under its node's name, as in "Root/SM/Command", when a method name is checked.
  const std::vector<Case> cases = {
      {"bad/unknown_class.json",
       R"({"type": "Fighter", "name": "Root", "children": [{"type": "Bogus", "name": "X"}]})",
       "res://bad/unknown_class.json: node Root/X: unknown class \"Bogus\""},
      {"bad/unknown_property.json", R"({"type": "Fighter", "name": "Root", "props": {"hpp": 1}})",
       "res://bad/unknown_property.json: node Root: unknown property \"hpp\" of class \"Fighter\""},
      {"bad/wrong_type.json",
       R"({"inherits": "res://characters/BaseChar", "children": [{"name": "StateMachine", "children": [
          {"name": "Wait", "props": {"anim_length": "long"}}]}]})",
       "res://bad/wrong_type.json: node Root/StateMachine/Wait: property \"anim_length\": expected a whole "
       "number, "
       "got a text"},
      {"bad/custom_kind.json", R"({"type": "Body", "name": "B", "props": {"speed": true}})",
       "res://bad/custom_kind.json: node B: property \"speed\": expected a decimal value, got a truth value"},
      {"bad/unknown_method.json", R"({"type": "Fighter", "name": "Root", "children": [
          {"type": "Machine", "name": "SM", "children": [{"type": "Command", "props": {"command": "fly"}}]}]})",
       "res://bad/unknown_method.json: node Root/SM/Command: property \"command\": unknown method \"fly\" of "
       "class "
       "\"Fighter\""},
      {"bad/host_command.json",
       R"({"type": "Fighter", "name": "Root", "children": [{"type": "State", "name": "S",
          "props": {"host_commands": {"3": ["teleport", 1]}}}]})",
       "res://bad/host_command.json: node Root/S: host command \"teleport\" is not a method of \"Fighter\""},
      {"bad/not_derived.json",
       R"({"inherits": "res://characters/BaseChar", "children": [{"name": "StateMachine", "type": "State"}]})",
       "res://bad/not_derived.json: node Root/StateMachine: type \"State\" does not derive from the "
       "inherited type "
       "\"Machine\""},
      {"bad/twice.json", R"({"type": "Machine", "name": "M", "children": [
          {"type": "State", "name": "A"}, {"type": "State", "name": "A"}]})",
       "res://bad/twice.json: node M/A: a second child named \"A\""},
      {"bad/missing_inherits.json", R"({"inherits": "res://characters/Nobody", "name": "Root"})",
       "res://bad/missing_inherits.json: node Root: cannot load \"res://characters/Nobody\": no such file"},
      {"bad/outside.json",
       R"({"type": "Machine", "name": "M", "children": [{"instance": "res://../../etc/passwd"}]})",
       "res://bad/outside.json: node M/#0: cannot load \"res://../../etc/passwd\": \"..\" is not allowed in "
       "a "
       "resource path"},
      {"bad/outside_prop.json", R"({"type": "Body", "name": "B", "props": {"sprite": "/etc/passwd"}})",
       "res://bad/outside_prop.json: node B: property \"sprite\": invalid resource path \"/etc/passwd\": a "
       "resource "
       "path starts with res:// or user://"},
      {"bad/key.json", R"({"type": "Body", "name": "B", "prop": {}})",
       "res://bad/key.json: node B: unknown key \"prop\""},
      {"bad/child_inherits.json",
       R"({"type": "Body", "name": "B", "children": [{"inherits": "res://projectiles/Missile"}]})",
       "res://bad/child_inherits.json: node B/#0: \"inherits\" is for the top node; a child refers to a "
       "scene with "
       "\"instance\""},
      {"bad/no_type.json", R"({"name": "B"})", "res://bad/no_type.json: node B: missing \"type\""},
      {"bad/bad_name.json", R"({"type": "Body", "name": "a/b"})",
       "res://bad/bad_name.json: node a/b: \"name\" must be a non-empty text without \"/\""},
      {"bad/children.json", R"({"type": "Body", "name": "B", "children": {"A": {}}})",
       "res://bad/children.json: node B: \"children\" must be a list"},
      {"bad/array.json", R"([{"type": "Body"}])", "res://bad/array.json: a scene is a JSON object"},
  };
  for (const Case& c : cases) {
    // Stops at a file that could not be added, since the load after it would then report a missing
    // file and hide the real cause.
    ASSERT_TRUE(overlay->add(c.file, c.text));
    SceneResult result = loader.load(std::string("res://") + c.file);
    EXPECT_FALSE(result) << c.file;
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST_F(SceneTest, UnreadableFilesAndMalformedJsonAreLoadErrors) {
  EXPECT_EQ(loader.load("res://characters/Nobody").error(), "res://characters/Nobody.json: no such file");
  // A path that cannot name a scene file is quoted as it was given, because there is no file to
  // put in front of the message.
  EXPECT_EQ(loader.load("res://").error(), "\"res://\": a scene path names a file");
  EXPECT_EQ(loader.load("C:\\data\\x").error(),
            "\"C:\\data\\x\": a resource path starts with res:// or user://");

  overlay->add("bad/malformed.json", R"({"type": "Body", "name": )");
  SceneResult malformed = loader.load("res://bad/malformed");
  EXPECT_FALSE(malformed);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The rest of the message is the JSON parser's account and is left open.
  EXPECT_EQ(malformed.error().rfind("res://bad/malformed.json: malformed JSON: ", 0), 0u)
      << malformed.error();

  // A fault inside an inherited file is reported where it is.
  overlay->add("bad/broken_base.json", R"({"type": "Body", "name": "Base", "props": {"speed": []}})");
  overlay->add("bad/child_of_broken.json", R"({"inherits": "res://bad/broken_base", "name": "Child"})");
  EXPECT_EQ(
      loader.load("res://bad/child_of_broken").error(),
      "res://bad/broken_base.json: node Base: property \"speed\": expected a decimal value, got a list");
}

TEST_F(SceneTest, CyclesOfScenesAreLoadErrorsAndLeaveTheLoaderUsable) {
  overlay->add("cycle/A.json", R"({"inherits": "res://cycle/B", "name": "A"})");
  overlay->add("cycle/B.json", R"({"inherits": "res://cycle/A", "name": "B"})");
  overlay->add("cycle/Self.json",
               R"({"type": "Body", "name": "S", "children": [{"instance": "res://cycle/Self"}]})");

  SceneResult a = loader.load("res://cycle/A");
  EXPECT_FALSE(a);
  // Loading A needs B, and B needs A, which is still being loaded. The error is placed at the
  // reference that closes the circle, in B, and the chain lists the files from A back to A.
  EXPECT_EQ(a.error(),
            "res://cycle/B.json: node B: \"inherits\": the scenes form a cycle: res://cycle/A.json -> "
            "res://cycle/B.json -> res://cycle/A.json");
  SceneResult self = loader.load("res://cycle/Self");
  // A scene that instances itself is the shortest cycle. "instance" and "inherits" are followed in
  // the same chain.
  EXPECT_EQ(
      self.error(),
      "res://cycle/Self.json: node S/#0: \"instance\": the scenes form a cycle: res://cycle/Self.json -> "
      "res://cycle/Self.json");

  // A failed load must also forget which files were in progress, otherwise later loads could be
  // taken for cycles.
  EXPECT_NE(load_ok("res://characters/robot/Robot"), nullptr);
  // Failures are not cached: once the file is fixed, it loads.
  overlay->add("cycle/B.json", R"({"inherits": "res://projectiles/Missile", "name": "B"})");
  // Adding B.json a second time replaced its content in the overlay. A now inherits through B from
  // the missile scene, so the chain ends.
  EXPECT_NE(load_ok("res://cycle/A"), nullptr);
}

TEST_F(SceneTest, SmallFilesCannotMultiplyIntoTooManyNodes) {
  // 30 instances of 30 instances of 30 nodes: 27000 nodes from three short files.
  auto fan_out = [](const std::string& child) {
    // Builds a scene with 30 children: plain nodes when no child path is given, otherwise 30
    // instances of that scene. The type "Node" works without being registered by the fixture.
    std::string children;
    for (int i = 0; i < 30; ++i) {
      if (!children.empty()) children += ",";
      children += child.empty() ? R"({"type": "Node"})" : R"({"instance": ")" + child + R"("})";
    }
    return R"({"type": "Machine", "name": "M", "children": [)" + children + "]}";
  };
  overlay->add("bomb/C.json", fan_out(""));
  overlay->add("bomb/B.json", fan_out("res://bomb/C"));
  overlay->add("bomb/A.json", fan_out("res://bomb/B"));
  // With the top nodes included, C has 1 + 30 = 31 nodes and B has 1 + 30 * 31 = 931, well below
  // the limit.
  EXPECT_NE(load_ok("res://bomb/B"), nullptr);
  // A would have 1 + 30 * 931 = 27931 nodes although its own file lists just 30 children, so the
  // limit has to count what the instances bring in, not the entries of one file.
  SceneResult bomb = loader.load("res://bomb/A");
  EXPECT_FALSE(bomb);
  // Looks for the limit message anywhere in the error, which leaves open the node at which the
  // loader gives up.
  EXPECT_NE(bomb.error().find("the scene has more than 20000 nodes"), std::string::npos) << bomb.error();
}

}  // namespace
}  // namespace engine
