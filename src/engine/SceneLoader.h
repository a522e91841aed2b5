#pragma once
// Reads scene files into prototypes. A scene is a JSON object describing one node:
//
//   {"type": "Fighter", "name": "Root", "props": {"gravity": "0.8"}, "groups": ["BaseObj"],
//    "children": [{"type": "StateMachine", "name": "StateMachine", "children": [...]}, ...]}
//
// The top node may say "inherits": "res://characters/BaseChar": the scene then starts as a copy of
// that one; its "props" are set over the inherited ones, a child with the name of an inherited child
// changes that child in place (props, groups and its own children by name, recursively) and other
// children are appended in order. A child may be {"instance": "res://...", "name": ..., "props": ...}:
// a copy of another scene, changed the same way. A "type" on an inherited node may name a class
// derived from the inherited one. Paths name scenes with or without ".json".
//
// A scene loads whole or not at all: an unreadable file, malformed JSON, an unknown key, class,
// property or method name, a value of the wrong type or a cycle of scenes is an error that names the
// file, the node path and the property:
//   res://characters/BaseChar.json: node Root/StateMachine/Wait: property "anim_length": expected a
//   whole number, got a text

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/Scene.h"

namespace engine {

using SceneResult = Expected<std::shared_ptr<const Scene>>;
using InstanceResult = Expected<std::unique_ptr<Node>>;

class SceneLoader {
 public:
  // Scenes come from data files and mods: bounded in size, nesting and number of nodes (instances
  // included, so a few small files cannot multiply into millions of nodes).
  static constexpr std::size_t MAX_SCENE_BYTES = 4u << 20;
  static constexpr int MAX_JSON_DEPTH = 64;
  static constexpr std::size_t MAX_SCENE_NODES = 20000;

  // Both must outlive the loader and every node it makes.
  explicit SceneLoader(const ResourceTree& resources,
                       const ClassRegistry& registry = ClassRegistry::global());

  // The prototype, parsed on the first request for its path and cached; failures are not cached.
  SceneResult load(std::string_view path);
  // load, then a fresh instance.
  InstanceResult instance(std::string_view path);
  // Forgets every prototype (after mounting an archive that may replace scenes); published ones stay.
  void clear_cache();
  // Makes a scene prepared elsewhere (a custom fighter, parsed off the main thread) the one found at
  // the path for the rest of the run, above the files and the cache.
  Expected<void> publish(std::string_view path, std::shared_ptr<const Scene> scene);

  // The registry the loader makes its nodes with.
  const ClassRegistry& registry() const { return registry_; }

  // The canonical path of a scene: "res://characters/BaseChar" becomes
  // "res://characters/BaseChar.json".
  static Expected<std::string> scene_path(std::string_view path);

 private:
  struct Outcome;
  struct Context;

  Outcome load_canonical(const std::string& path);
  Outcome build(const std::string& path);
  std::unique_ptr<Node> make_node(Context& ctx, const Dictionary& desc, const std::string& label, bool top);
  bool apply(Context& ctx, const Dictionary& desc, Node& node, const std::string& path);
  bool apply_children(Context& ctx, const Array& children, Node& node, const std::string& path);
  std::unique_ptr<Node> retype(Context& ctx, Node& old, const ClassInfo& info, const std::string& path);
  bool validate(Context& ctx, const Node& root);

  const ResourceTree& resources_;
  const ClassRegistry& registry_;
  std::map<std::string, std::shared_ptr<const Scene>, std::less<>> cache_;
  std::map<std::string, std::shared_ptr<const Scene>, std::less<>> published_;
  std::vector<std::string> loading_;  // the scenes being built, outermost first
};

}  // namespace engine
