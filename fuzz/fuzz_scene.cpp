// Loads arbitrary text as a scene that may inherit or instance two fixed scenes (and itself). A load
// either fails with a message or gives a whole tree, which must instance and clone with the same shape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"

namespace {

class Body : public engine::Node {
  STILLFRAME_NODE(Body)
  std::int64_t hp = 0;
  bool endless = false;
  double volume = 0;
  std::string sprite;
  std::vector<std::string> tags;
  engine::Dictionary data;
  engine::Vector2 offset;
  engine::Color tint;
  void jump() {}
};

class Command : public engine::Node {
  STILLFRAME_NODE(Command)
  std::string command;
  engine::Array args;
};

engine::ClassRegistry& registry() {
  static engine::ClassRegistry* r = [] {
    auto* made = new engine::ClassRegistry();
    made->add_class<Body>("Body")
        .property("hp", &Body::hp)
        .property("endless", &Body::endless)
        .property("volume", &Body::volume)
        .resource_property("sprite", &Body::sprite)
        .property("tags", &Body::tags)
        .property("data", &Body::data)
        .property("offset", &Body::offset)
        .property("tint", &Body::tint)
        .method("jump", &Body::jump);
    made->add_class<Command>("Command")
        .method_property("command", &Command::command, "Body")
        .property("args", &Command::args);
    return made;
  }();
  return *r;
}

std::size_t count(const engine::Node& node) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < node.get_child_count(); ++i) n += count(*node.get_child(i));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Errors are expected by the thousand; keep them off the terminal.
  engine::set_log_handler([](const engine::LogLine&) {});
  auto mount = std::make_shared<engine::MemoryMount>();
  mount->add("fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
  mount->add("base.json", R"({"type": "Body", "name": "Base", "children": [
      {"type": "Command", "name": "C", "props": {"command": "jump"}}, {"type": "Node", "name": "Sprite"}]})");
  mount->add("shot.json", R"({"type": "Body", "name": "Shot", "props": {"hp": 1}})");
  engine::ResourceTree resources;  // no data folder: nothing is read from disk
  resources.mount(mount);
  engine::SceneLoader loader(resources, registry());

  engine::SceneResult loaded = loader.load("res://fuzz");
  if (!loaded) {
    if (loaded.error().empty()) std::abort();
    return 0;
  }
  std::unique_ptr<engine::Node> instance = loaded.value()->instance();
  if (!instance || count(*instance) != loaded.value()->node_count()) std::abort();
  std::unique_ptr<engine::Node> copy = instance->clone();
  if (!copy || count(*copy) != count(*instance) || copy->get_name() != instance->get_name()) std::abort();
  return 0;
}
