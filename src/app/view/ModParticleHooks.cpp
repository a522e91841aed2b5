/*
 * Runs a particle effect's hooks through the script extensions, lending them one reusable node
 * whose properties read and write the effect's own fields through pointers. Every hook goes
 * through run, which first checks that somebody defines it, then points the node at the effect,
 * makes the call and detaches the node again.
 */
#include "app/view/ModParticleHooks.h"

#include <string>
#include <vector>

#include "engine/ClassBuilder.h"
#include "engine/ClassRegistry.h"
#include "mods/ModHooks.h"

namespace app {

class ParticleHostNode : public engine::Node {
  STILLFRAME_NODE(ParticleHostNode)
 public:
  particles::ParticleHost* host = nullptr;
};

namespace {

// A registry of its own: the host is no class of the match, nor one a scene may name.
engine::ClassRegistry& host_classes() {
  static engine::ClassRegistry registry;
  // The initialiser of a static local runs once, so the class is added on the first call and later
  // calls only return the registry.
  static const bool registered = [] {
    registry.add_class<ParticleHostNode>("ParticleEffect")
        .property<bool>(
            "visible", [](const ParticleHostNode& n) { return n.host && n.host->visible && *n.host->visible; },
            [](ParticleHostNode& n, bool on) {
              // With no effect attached, or an effect without this field, the write is dropped.
              if (n.host && n.host->visible) *n.host->visible = on;
            })
        .property<std::int64_t>(
            "tick_count",
            [](const ParticleHostNode& n) {
              return n.host && n.host->tick_count ? *n.host->tick_count : std::int64_t{0};
            },
            [](ParticleHostNode& n, std::int64_t ticks) {
              if (n.host && n.host->tick_count) *n.host->tick_count = ticks;
            });
    return true;
  }();
  static_cast<void>(registered);
  return registry;
}

std::unique_ptr<ParticleHostNode> make_host_node() {
  std::unique_ptr<engine::Node> node = host_classes().create("ParticleEffect");
  // The cast relies on the registration above, which builds a ParticleHostNode under this name;
  // release hands the ownership to the typed pointer.
  return std::unique_ptr<ParticleHostNode>(static_cast<ParticleHostNode*>(node.release()));
}

}  // namespace

ModParticleHooks::ModParticleHooks(mods::ScriptExtensions& extensions)
    : extensions_(extensions), node_(make_host_node()) {}

ModParticleHooks::~ModParticleHooks() = default;

void ModParticleHooks::run(particles::ParticleHost& host, const char* hook) {
  static const std::vector<std::string> TRAIL = {mods::TRAIL_PARTICLE_CLASS_PATH, mods::PARTICLE_CLASS_PATH};
  static const std::vector<std::string> EFFECT = {mods::PARTICLE_CLASS_PATH};
  const std::vector<std::string>& paths = host.trail ? TRAIL : EFFECT;
  bool defined = false;
  // One path that defines the hook is enough; without any, the node is left alone.
  for (const std::string& path : paths) defined = defined || extensions_.defines(path, hook);
  if (!defined) return;
  node_->host = &host;
  node_->set_name(std::string(host.name));
  (void)extensions_.call_first(paths, hook, {}, node_.get());
  node_->host = nullptr;
}

}  // namespace app
