/*
 * Checks that C++ node classes registered by hand can be created, read, written and called by
 * name, with each value checked against the declared type first. The fixture registers a small
 * hierarchy, Body under Node and Fighter under Body, plus a custom value kind, Milli, to show that
 * other code can add its own types. Tests then go through the Node interface, by get, set_property
 * and call, and compare error texts word for word. A recurring rule is that a refused value, call
 * or registration leaves things as they were.
 */
#include "engine/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// A value type of a higher layer: a count of thousandths, written as "1.5" or 2.
struct Milli {
  std::int64_t units = 0;
  bool operator==(const Milli&) const = default;
};

// Turns a script value into thousandths, or returns nullopt to refuse it. A whole number is
// scaled, so 2 gives 2000 units; other types than whole numbers and texts are refused.
std::optional<Milli> milli_from(const Variant& v) {
  if (v.is_int()) return Milli{v.as_int() * 1000};
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.as_string();
  std::size_t dot = s.find('.');
  try {
    // Without a dot, find returns npos and substr takes the whole text. stoll throws when it finds
    // no number or one too large, and the catch below turns that into a refusal.
    std::int64_t whole = std::stoll(s.substr(0, dot));
    std::int64_t frac = 0;
    if (dot != std::string::npos) {
      // Padding with zeros and cutting to three digits scales the fraction: "8" becomes "800", and
      // digits after the third are dropped.
      std::string digits = (s.substr(dot + 1) + "000").substr(0, 3);
      frac = std::stoll(digits);
    }
    // The sign is read from the text because the whole part can lose it: for "-0.5" whole is 0,
    // yet the result must be -500 units.
    return Milli{whole * 1000 + (s[0] == '-' ? -frac : frac)};
  } catch (...) {
    return std::nullopt;
  }
}

Variant milli_to(const Milli& m) {
  return std::to_string(m.units / 1000) + "." + std::to_string(m.units % 1000);
}

class Body : public Node {
  STILLFRAME_NODE(Body)
  bool dummy = false;
  // An int, not a 64-bit number, so writing it by name needs a range check that current_tick does
  // not.
  int id = 1;
  std::int64_t current_tick = 0;
  double volume = -15.0;
  std::string state_name;
  std::vector<std::string> state_variables;
  Variant spawn_data;
  Dictionary throw_positions;
  Array hitboxes;
  Vector2 particle_position;
  Color tint;
  std::string particle_scene;
  Milli gravity;
  int invulnerable_calls = 0;

  // Adds 1 here and 10 in Fighter, so the counter shows which version ran. The method is not
  // virtual, so the choice depends on the registered entry.
  void start_invulnerability() { ++invulnerable_calls; }
  // The parameters differ in width so that the range check on b can be tested, and the changed
  // current_tick reveals whether a call ran.
  std::int64_t add_ticks(std::int64_t a, int b) { return current_tick += a + b; }
  std::string facing() const { return "Right"; }
};

class Fighter : public Body {
  STILLFRAME_NODE(Fighter)
  std::int64_t hp = 1000;
  void start_invulnerability() { invulnerable_calls += 10; }
};

// Declaring a constructor that takes an int removes the default one, so the registry has no way to
// make this class by name.
class Abstract : public Node {
  STILLFRAME_NODE(Abstract)
  explicit Abstract(int) {}
  std::string label;
};

class ClassRegistryTest : public ::testing::Test {
 protected:
  // The Milli kind is added ahead of the gravity property that uses it, and Body ahead of Fighter,
  // which names it as parent.
  void SetUp() override {
    ASSERT_TRUE(registry.add_kind<Milli>("Milli", "a decimal value", milli_from, milli_to));
    registry.add_class<Body>("Body")
        .property("dummy", &Body::dummy)
        .property("id", &Body::id)
        .property("current_tick", &Body::current_tick)
        .property("volume", &Body::volume)
        .property("state_name", &Body::state_name)
        .property("state_variables", &Body::state_variables)
        .property("spawn_data", &Body::spawn_data)
        .property("throw_positions", &Body::throw_positions)
        .property("hitboxes", &Body::hitboxes)
        .property("particle_position", &Body::particle_position)
        .property("tint", &Body::tint)
        .resource_property("particle_scene", &Body::particle_scene)
        .property("gravity", &Body::gravity)
        .method("start_invulnerability", &Body::start_invulnerability)
        .method("add_ticks", &Body::add_ticks)
        .method("facing", &Body::facing)
        .method("count_args", 1, 3, [](Body&, const Array& args) { return Variant(args.size()); });
    registry.add_class<Fighter, Body>("Fighter")
        .property("hp", &Fighter::hp)
        .method("start_invulnerability", &Fighter::start_invulnerability);
  }

  // EXPECT_NE rather than ASSERT_NE, since the fatal form cannot be used in a function that
  // returns a value.
  std::unique_ptr<Node> make(std::string_view name) {
    std::unique_ptr<Node> node = registry.create(name);
    EXPECT_NE(node, nullptr) << name;
    return node;
  }

  // Each test gets its own registry, so mistakes made on purpose in one test cannot reach another.
  ClassRegistry registry;
};

TEST_F(ClassRegistryTest, TypedPropertiesTakeTheirKindAndRefuseOtherTypes) {
  struct Case {
    const char* property;
    Variant value;
    Variant read_back;  // nil: expect a refusal
    // Null for accepted values, and also for a refusal whose text is not compared, as with the
    // tint "red".
    const char* error;  // after 'property "x": '
  };
  // The parts of a vector or colour may mix whole and real numbers, and a colour without "a" comes
  // out with alpha 1.
  Dictionary pos{{"x", 3}, {"y", -2.5}};
  Dictionary rgb{{"r", 1}, {"g", 0.5}, {"b", 0}};
  Array texts{"id", "hp"};
  // The value read back can differ from the one written: 3 becomes 3.0 in a real property, and a
  // resource path loses its "./" step. Positions in a list count from 0, so the bad second text is
  // reported "at 1".
  const std::vector<Case> cases = {
      {"dummy", true, true, nullptr},
      {"dummy", 1, {}, "expected a truth value, got a whole number"},
      {"id", 2, 2, nullptr},
      {"id", 5000000000LL, {}, "expected a whole number from -2147483648 to 2147483647, got 5000000000"},
      {"current_tick", 7, 7, nullptr},
      {"current_tick", "7", {}, "expected a whole number, got a text"},
      {"current_tick", 7.0, {}, "expected a whole number, got a real number"},
      {"volume", 3, 3.0, nullptr},
      {"volume", "loud", {}, "expected a number, got a text"},
      {"state_name", "Wait", "Wait", nullptr},
      {"state_name", Variant(), {}, "expected a text, got null"},
      {"state_variables", texts, texts, nullptr},
      {"state_variables", Array{"id", 3}, {}, "expected a list of texts, got a whole number at 1"},
      {"spawn_data", Dictionary{{"a", 1}}, Dictionary{{"a", 1}}, nullptr},
      {"throw_positions", Array{}, {}, "expected a dictionary, got a list"},
      {"hitboxes", Dictionary{}, {}, "expected a list, got a dictionary"},
      {"particle_position", pos, Vector2{3, -2.5}, nullptr},
      {"particle_position",
       Dictionary{{"x", 1}},
       {},
       "expected a vector {\"x\": number, \"y\": number}, got a dictionary"},
      {"tint", "#ff000080", Color{1, 0, 0, 128 / 255.0}, nullptr},
      {"tint", rgb, Color{1, 0.5, 0, 1}, nullptr},
      {"tint", "red", {}, nullptr},
      {"particle_scene", "res://fx/./HitSpark", "res://fx/HitSpark", nullptr},
      {"particle_scene", "", "", nullptr},
      {"particle_scene",
       "res://../secret",
       {},
       "invalid resource path \"res://../secret\": \"..\" is not allowed in a resource path"},
      {"gravity", "0.8", "0.800", nullptr},
      {"gravity", 2, "2.0", nullptr},
      {"gravity", true, {}, "expected a decimal value, got a truth value"},
  };
  for (const Case& c : cases) {
    // A new node for each case, so a value accepted by one case cannot hide a failure in the next.
    std::unique_ptr<Node> body = make("Body");
    Variant before = body->get(c.property);
    SetResult result = body->set_property(c.property, c.value);
    if (!c.read_back.is_nil()) {
      EXPECT_TRUE(result) << c.property << ": " << result.error();
      EXPECT_EQ(body->get(c.property), c.read_back) << c.property;
    } else {
      EXPECT_FALSE(result) << c.property << " took " << c.value.to_display_string();
      if (c.error) {
        EXPECT_EQ(result.error(), std::string("property \"") + c.property + "\": " + c.error);
      }
      EXPECT_EQ(body->get(c.property), before) << "a refused value must change nothing";
    }
  }
}

TEST_F(ClassRegistryTest, SubclassesInheritPropertiesInDeclarationOrder) {
  std::unique_ptr<Node> fighter = make("Fighter");
  EXPECT_EQ(fighter->class_name(), "Fighter");
  EXPECT_TRUE(fighter->is_class("Body"));
  EXPECT_TRUE(fighter->is_class("Node"));
  EXPECT_FALSE(make("Body")->is_class("Fighter"));

  std::vector<std::string> properties = fighter->property_names();
  // Fatal, because the accesses below would be undefined on a list that is too short. The parent's
  // properties come first: Node's "name", then Body's, then Fighter's.
  ASSERT_GE(properties.size(), 3u);
  EXPECT_EQ(properties.front(), "name");
  EXPECT_EQ(properties[1], "dummy");
  EXPECT_EQ(properties.back(), "hp");

  EXPECT_TRUE(fighter->set("hp", 900));
  EXPECT_TRUE(fighter->set("current_tick", 4));
  EXPECT_TRUE(fighter->set("name", "P1"));
  EXPECT_EQ(fighter->get_name(), "P1");
  EXPECT_EQ(fighter->get("hp"), Variant(900));
  // Reads the C++ field itself, to show that a write by name through the subclass reaches the
  // member inherited from Body.
  EXPECT_EQ(dynamic_cast<Fighter&>(*fighter).current_tick, 4);

  SetResult unknown = fighter->set_property("hp_max", 1);
  EXPECT_EQ(unknown.error(), "unknown property \"hp_max\" of class \"Fighter\"");
  // An unknown property reads as nil, just like a property that holds nil, so only set_property
  // names the problem.
  EXPECT_TRUE(fighter->get("hp_max").is_nil());
}

TEST_F(ClassRegistryTest, MethodsAreCalledByNameWithCheckedArguments) {
  std::unique_ptr<Node> node = make("Fighter");
  auto& fighter = dynamic_cast<Fighter&>(*node);

  // The subclass's version wins over the parent's.
  ASSERT_TRUE(node->call("start_invulnerability"));
  // 10 means that only Fighter's version ran; Body's would give 1, and both together 11.
  EXPECT_EQ(fighter.invulnerable_calls, 10);

  CallResult sum = node->call("add_ticks", Array{2, 3});
  ASSERT_TRUE(sum) << sum.error();
  // current_tick starts at 0, so the method returns 0 + 2 + 3.
  EXPECT_EQ(*sum, Variant(5));
  EXPECT_EQ(node->call("facing").value(), Variant("Right"));
  EXPECT_EQ(node->call("count_args", Array{1, 2}).value(), Variant(2));

  // The number of arguments is checked as well as their types, and messages count arguments from
  // 1, unlike positions in a list.
  struct Refusal {
    const char* method;
    Array args;
    const char* error;
  };
  const std::vector<Refusal> refusals = {
      {"fly", {}, "unknown method \"fly\" of class \"Fighter\""},
      {"start_invulnerability", Array{1}, "method \"start_invulnerability\" takes 0 arguments, got 1"},
      {"add_ticks", Array{1}, "method \"add_ticks\" takes 2 arguments, got 1"},
      {"add_ticks", Array{1, "2"}, "argument 2: expected a whole number, got a text"},
      {"add_ticks", Array{1, 5000000000LL},
       "argument 2: expected a whole number from -2147483648 to 2147483647, got 5000000000"},
      {"count_args", Array{}, "method \"count_args\" takes 1 to 3 arguments, got 0"},
  };
  for (const Refusal& r : refusals) {
    CallResult result = node->call(r.method, r.args);
    EXPECT_FALSE(result) << r.method;
    EXPECT_EQ(result.error(), r.error);
  }
  EXPECT_EQ(fighter.current_tick, 5) << "refused calls must not run";
}

TEST_F(ClassRegistryTest, RegistrationMistakesAreRefusedAndLogged) {
  LogCapture log;
  // A C++ type can be registered once, whatever the name, so "Fighter2" must not appear.
  registry.add_class<Fighter, Body>("Fighter2");  // the type is registered already
  EXPECT_EQ(registry.find("Fighter2"), nullptr);
  EXPECT_TRUE(log.contains("already registered"));

  // "name" is already taken by Node. A subclass may replace an inherited method, as Fighter does,
  // but not an inherited property. Only the property is refused: Abstract itself stays in the list
  // of class names below.
  registry.add_class<Abstract>("Abstract").property("name", &Abstract::label);
  EXPECT_TRUE(log.contains("property \"name\" is already declared"));
  EXPECT_EQ(registry.create("Abstract"), nullptr) << "no default constructor: cannot be created by name";
  EXPECT_EQ(registry.create("Nothing"), nullptr);

  EXPECT_FALSE(registry.add_kind<Milli>("Milli", "again", milli_from, milli_to));
  // bool already has a kind, which the "dummy" property uses, so a new name for it is refused.
  EXPECT_FALSE(registry.add_kind<bool>(
      "Flag", "a flag", [](const Variant&) { return std::optional<bool>(); },
      [](const bool&) { return Variant(); }));

  // Node comes first although the fixture never adds it: a new registry already knows it.
  EXPECT_EQ(registry.class_names(), (std::vector<std::string>{"Node", "Body", "Fighter", "Abstract"}));
}

TEST(ClassRegistryGlobalTest, NodesMadeWithoutARegistryFindTheirClassByType) {
  // A plain Node knows its class and its "name" property through the global registry.
  Node node("Plain");
  EXPECT_EQ(node.class_name(), "Node");
  EXPECT_EQ(node.get("name"), Variant("Plain"));
  // The name must be a text, so the number is refused and the old name stays.
  EXPECT_FALSE(node.set("name", 3));
  EXPECT_EQ(node.get_name(), "Plain");
}

}  // namespace
}  // namespace engine
