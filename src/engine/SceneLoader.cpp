#include "engine/SceneLoader.h"

#include <algorithm>
#include <set>

#include "engine/Json.h"
#include "engine/ResourcePath.h"

namespace engine {

namespace {

constexpr std::string_view SCENE_EXTENSION = ".json";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t count_nodes(const Node& node) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < node.get_child_count(); ++i) n += count_nodes(*node.get_child(i));
  return n;
}

std::optional<std::string> text_of(const Dictionary& desc, const char* key) {
  const Variant* v = desc.find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->as_string();
}

bool valid_node_name(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

struct SceneLoader::Outcome {
  std::shared_ptr<const Scene> scene;
  std::string error;   // the full message
  std::string reason;  // unreadable files and cycles: the message without the file, for the referrer
  bool unreadable = false;
  bool cycle = false;
};

struct SceneLoader::Context {
  const std::string& file;
  std::string error;
  std::size_t nodes = 0;

  bool fail(const std::string& path, const std::string& reason) {
    error = file + ": node " + path + ": " + reason;
    return false;
  }
  std::nullptr_t none(const std::string& path, const std::string& reason) {
    fail(path, reason);
    return nullptr;
  }
  bool count(std::size_t added, const std::string& path) {
    nodes += added;
    if (nodes <= MAX_SCENE_NODES) return true;
    return fail(path, "the scene has more than " + std::to_string(MAX_SCENE_NODES) + " nodes");
  }
};

SceneLoader::SceneLoader(const ResourceTree& resources, const ClassRegistry& registry)
    : resources_(resources), registry_(registry) {}

Expected<std::string> SceneLoader::scene_path(std::string_view path) {
  Expected<ResourcePath> parsed = ResourcePath::parse(path);
  if (!parsed) return fail(parsed.error());
  if (parsed->relative().empty()) return fail("a scene path names a file");
  std::string text = parsed->text();
  if (!ends_with(text, SCENE_EXTENSION)) text += SCENE_EXTENSION;
  return text;
}

SceneResult SceneLoader::load(std::string_view path) {
  Expected<std::string> canonical = scene_path(path);
  if (!canonical) return fail("\"" + std::string(path) + "\": " + canonical.error());
  Outcome outcome = load_canonical(*canonical);
  if (!outcome.scene) return fail(std::move(outcome.error));
  return std::move(outcome.scene);
}

InstanceResult SceneLoader::instance(std::string_view path) {
  SceneResult loaded = load(path);
  if (!loaded) return fail(loaded.error());
  std::unique_ptr<Node> node = loaded.value()->instance();
  if (!node) return fail(loaded.value()->path() + ": cannot copy the scene");
  return node;
}

void SceneLoader::clear_cache() { cache_.clear(); }

Expected<void> SceneLoader::publish(std::string_view path, std::shared_ptr<const Scene> scene) {
  Expected<std::string> canonical = scene_path(path);
  if (!canonical) return fail("\"" + std::string(path) + "\": " + canonical.error());
  if (!scene) return fail(*canonical + ": no scene to publish");
  published_[*canonical] = std::move(scene);
  return {};
}

SceneLoader::Outcome SceneLoader::load_canonical(const std::string& path) {
  if (auto published = published_.find(path); published != published_.end())
    return {published->second, {}, {}, false, false};
  auto cached = cache_.find(path);
  if (cached != cache_.end()) return {cached->second, {}, {}, false, false};
  auto open = std::find(loading_.begin(), loading_.end(), path);
  if (open != loading_.end()) {
    std::string chain;
    for (auto it = open; it != loading_.end(); ++it) chain += *it + " -> ";
    chain += path;
    Outcome out;
    out.cycle = true;
    out.reason = "the scenes form a cycle: " + chain;
    out.error = path + ": " + out.reason;
    return out;
  }
  loading_.push_back(path);
  Outcome out = build(path);
  loading_.pop_back();
  if (out.scene) cache_.emplace(path, out.scene);
  return out;
}

SceneLoader::Outcome SceneLoader::build(const std::string& path) {
  Outcome out;
  ResourceData data = resources_.read(path);
  if (!data) {
    out.unreadable = true;
    out.reason = data.error();
    out.error = path + ": " + data.error();
    return out;
  }
  JsonResult json = parse_json(*data, MAX_SCENE_BYTES, MAX_JSON_DEPTH);
  if (!json) {
    out.error = path + ": malformed JSON: " + json.error();
    return out;
  }
  if (!json->is_dictionary()) {
    out.error = path + ": a scene is a JSON object";
    return out;
  }
  const Dictionary& desc = json->as_dictionary();
  Context ctx{path, {}, 0};
  std::string label = text_of(desc, "name").value_or(text_of(desc, "type").value_or("(top)"));
  std::unique_ptr<Node> root = make_node(ctx, desc, label, true);
  if (!root || !apply(ctx, desc, *root, root->get_name()) || !validate(ctx, *root)) {
    out.error = std::move(ctx.error);
    return out;
  }
  std::size_t nodes = count_nodes(*root);
  out.scene = std::make_shared<const Scene>(path, std::move(root), nodes);
  return out;
}

std::unique_ptr<Node> SceneLoader::make_node(Context& ctx, const Dictionary& desc, const std::string& label,
                                             bool top) {
  const char* ref_key = top ? "inherits" : "instance";
  for (const auto& [key, value] : desc) {
    const std::string& k = key.as_string();
    if (k == "type" || k == "name" || k == "props" || k == "children" || k == "groups" || k == ref_key)
      continue;
    if (k == "inherits") {
      ctx.fail(label, "\"inherits\" is for the top node; a child refers to a scene with \"instance\"");
    } else if (k == "instance") {
      ctx.fail(label, "\"instance\" is for children; the top node uses \"inherits\"");
    } else {
      ctx.fail(label, "unknown key \"" + k + "\"");
    }
    return nullptr;
  }

  const ClassInfo* info = nullptr;
  if (const Variant* type = desc.find("type")) {
    if (!type->is_string()) return ctx.none(label, "\"type\" must be a text");
    info = registry_.find(type->as_string());
    if (!info) return ctx.none(label, "unknown class \"" + type->as_string() + "\"");
  }

  std::unique_ptr<Node> node;
  if (const Variant* ref = desc.find(ref_key)) {
    if (!ref->is_string()) return ctx.none(label, "\"" + std::string(ref_key) + "\" must be a text");
    Expected<std::string> target = scene_path(ref->as_string());
    if (!target) return ctx.none(label, "cannot load \"" + ref->as_string() + "\": " + target.error());
    Outcome sub = load_canonical(*target);
    if (!sub.scene) {
      if (sub.unreadable)
        ctx.fail(label, "cannot load \"" + ref->as_string() + "\": " + sub.reason);
      else if (sub.cycle)
        ctx.fail(label, "\"" + std::string(ref_key) + "\": " + sub.reason);
      // Faults inside the other scene are reported where they are.
      else
        ctx.error = sub.error;
      return nullptr;
    }
    if (!ctx.count(sub.scene->node_count(), label)) return nullptr;
    node = sub.scene->instance();
    if (!node) return ctx.none(label, "cannot copy \"" + sub.scene->path() + "\"");
    if (info && info != &node->class_info()) {
      node = retype(ctx, *node, *info, label);
      if (!node) return nullptr;
    }
  } else {
    if (!info) return ctx.none(label, "missing \"type\"");
    if (!info->create) return ctx.none(label, "class \"" + info->name + "\" cannot be created on its own");
    if (!ctx.count(1, label)) return nullptr;
    node = info->create();
    if (top) node->set_name(info->name);
  }

  if (const Variant* name = desc.find("name")) {
    if (!name->is_string() || !valid_node_name(name->as_string())) {
      return ctx.none(label, "\"name\" must be a non-empty text without \"/\"");
    }
    node->set_name(name->as_string());
  }
  return node;
}

std::unique_ptr<Node> SceneLoader::retype(Context& ctx, Node& old, const ClassInfo& info,
                                          const std::string& path) {
  const ClassInfo& was = old.class_info();
  if (!info.is_a(was.name)) {
    return ctx.none(
        path, "type \"" + info.name + "\" does not derive from the inherited type \"" + was.name + "\"");
  }
  if (!info.create) return ctx.none(path, "class \"" + info.name + "\" cannot be created on its own");
  std::unique_ptr<Node> fresh = info.create();
  for (const std::string& property : was.property_names()) {
    if (property == "name") continue;
    SetResult copied = fresh->set_property(property, old.get(property));
    if (!copied) return ctx.none(path, copied.error());
  }
  fresh->set_name(old.get_name());
  for (const std::string& group : old.get_groups()) fresh->add_to_group(group);
  while (old.get_child_count() > 0) fresh->add_child(old.remove_child(*old.get_child(0)));
  return fresh;
}

bool SceneLoader::apply(Context& ctx, const Dictionary& desc, Node& node, const std::string& path) {
  if (const Variant* props = desc.find("props")) {
    if (!props->is_dictionary()) return ctx.fail(path, "\"props\" must be an object");
    for (const auto& [key, value] : props->as_dictionary()) {
      SetResult set = node.set_property(key.as_string(), value);
      if (!set) return ctx.fail(path, set.error());
    }
  }
  if (const Variant* groups = desc.find("groups")) {
    if (!groups->is_array()) return ctx.fail(path, "\"groups\" must be a list of texts");
    for (const Variant& group : groups->as_array()) {
      if (!group.is_string() || group.as_string().empty()) {
        return ctx.fail(path, "\"groups\" must be a list of texts");
      }
      node.add_to_group(group.as_string());
    }
  }
  if (const Variant* children = desc.find("children")) {
    if (!children->is_array()) return ctx.fail(path, "\"children\" must be a list");
    return apply_children(ctx, children->as_array(), node, path);
  }
  return true;
}

bool SceneLoader::apply_children(Context& ctx, const Array& children, Node& node, const std::string& path) {
  // Only children that were there before this list (inherited or instanced) are changed by name; a
  // name given twice in one list is a mistake, not an override.
  std::set<std::string, std::less<>> inherited;
  for (std::size_t i = 0; i < node.get_child_count(); ++i) inherited.insert(node.get_child(i)->get_name());
  std::set<std::string, std::less<>> named;

  for (std::size_t i = 0; i < children.size(); ++i) {
    const Variant& entry = children[i];
    if (!entry.is_dictionary()) return ctx.fail(path, "child " + std::to_string(i) + " must be an object");
    const Dictionary& desc = entry.as_dictionary();
    std::optional<std::string> name = text_of(desc, "name");
    std::string label = path + "/" + name.value_or(text_of(desc, "type").value_or("#" + std::to_string(i)));
    if (name) {
      if (!named.insert(*name).second) return ctx.fail(label, "a second child named \"" + *name + "\"");
    }

    Node* existing = name && inherited.count(*name) ? node.get_node(*name) : nullptr;
    if (existing && !desc.has("instance")) {
      // A change of an inherited child: the same checks of keys as a new node, minus the reference.
      for (const auto& [key, value] : desc) {
        const std::string& k = key.as_string();
        if (k != "type" && k != "name" && k != "props" && k != "children" && k != "groups") {
          return ctx.fail(label, "unknown key \"" + k + "\"");
        }
      }
      if (const Variant* type = desc.find("type")) {
        if (!type->is_string()) return ctx.fail(label, "\"type\" must be a text");
        const ClassInfo* info = registry_.find(type->as_string());
        if (!info) return ctx.fail(label, "unknown class \"" + type->as_string() + "\"");
        if (info != &existing->class_info()) {
          std::unique_ptr<Node> fresh = retype(ctx, *existing, *info, label);
          if (!fresh) return false;
          Node* placed = fresh.get();
          node.replace_child(*existing, std::move(fresh));
          existing = placed;
        }
      }
      if (!apply(ctx, desc, *existing, label)) return false;
      continue;
    }

    std::unique_ptr<Node> made = make_node(ctx, desc, label, false);
    if (!made) return false;
    Node* placed = made.get();
    if (existing) {
      node.replace_child(*existing, std::move(made));
    } else {
      node.add_child(std::move(made));
    }
    if (!apply(ctx, desc, *placed, path + "/" + placed->get_name())) return false;
  }
  return true;
}

bool SceneLoader::validate(Context& ctx, const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = &node->class_info(); c; c = c->parent) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    for (const ClassInfo* c : chain) {
      for (const PropertyInfo& property : c->properties) {
        if (property.kind != PropertyKind::Method) continue;
        Variant value = property.get(*node);
        if (!value.is_string() || value.as_string().empty()) continue;
        // The owner may sit in a scene that instances this one; that scene checks it then.
        const Node* owner = node->is_class(property.method_owner)
                                ? node
                                : node->find_ancestor_of_class(property.method_owner);
        if (owner && !owner->has_method(value.as_string())) {
          return ctx.fail(node->get_path(), "property \"" + property.name + "\": unknown method \"" +
                                                value.as_string() + "\" of class \"" + owner->class_name() +
                                                "\"");
        }
      }
    }
    for (const ClassInfo* c : chain) {
      for (const auto& check : c->checks) {
        if (Expected<void> checked = check(*node); !checked)
          return ctx.fail(node->get_path(), checked.error());
      }
    }
    for (std::size_t i = node->get_child_count(); i > 0; --i) stack.push_back(node->get_child(i - 1));
  }
  return true;
}

}  // namespace engine
