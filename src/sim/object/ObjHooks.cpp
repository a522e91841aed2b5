#include "sim/object/ObjHooks.h"

namespace sim {

namespace {
// Process-wide: the mod loader decides once per run whether hooks attach at all.
bool g_mods_active = false;
}  // namespace

void ObjHooks::set_mods_active(bool active) { g_mods_active = active; }

bool ObjHooks::mods_active() { return g_mods_active; }

}  // namespace sim
