/*
 * Keeps diagnostic values in an ordered dictionary behind a member-function pointer. dbg,
 * dbg_count and dbg_max all end in that pointer, so nothing is stored until enter_tree has picked
 * the storing recorder. instance() hands out g_current, which the constructor sets and the
 * destructor gives back to the registry that was current before.
 */
#include "app/core/DebugRegistry.h"

#include <memory>
#include <optional>

#include "engine/Log.h"

namespace app {

namespace {

DebugRegistry* g_current = nullptr;

// Numbers compare by value (whole numbers exactly), texts by their characters; anything else has
// no order.
std::optional<int> compare(const engine::Variant& a, const engine::Variant& b) {
  // Two integers are never turned into doubles, which could not tell 9007199254740992 from
  // 9007199254740993.
  if (a.is_int() && b.is_int()) return a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
  if (a.is_number() && b.is_number()) {
    const double x = a.to_real();
    const double y = b.to_real();
    if (x < y) return -1;
    if (x > y) return 1;
    if (x == y) return 0;
    return std::nullopt;  // NaN
  }
  if (a.is_string() && b.is_string()) {
    const int c = a.as_string().compare(b.as_string());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return std::nullopt;
}

void report_unordered(const char* what, const engine::Variant& a, const engine::Variant& b) {
  engine::log_warning("Debug", std::string(what) + ": cannot compare " + a.to_display_string() + " with " +
                                   b.to_display_string() + ", nothing recorded");
}

}  // namespace

DebugRegistry& DebugRegistry::instance() {
  if (g_current) return *g_current;
  static std::unique_ptr<DebugRegistry> fallback;
  // The constructor sets g_current, so the next call returns at the first line and this one is
  // reached again only when no registry is current.
  fallback = std::make_unique<DebugRegistry>();
  return *fallback;
}

DebugRegistry::DebugRegistry(QObject* parent) : QObject(parent), previous_(g_current) { g_current = this; }

DebugRegistry::~DebugRegistry() {
  if (g_current == this) g_current = previous_;
}

void DebugRegistry::enter_tree() {
  dbg_function = enabled && text_enabled ? &DebugRegistry::store : &DebugRegistry::ignore;
}

void DebugRegistry::store(const engine::Variant& id, const engine::Variant& value) { items_.set(id, value); }

void DebugRegistry::ignore(const engine::Variant&, const engine::Variant&) {}

void DebugRegistry::dbg(const engine::Variant& id, const engine::Variant& value) {
  (this->*dbg_function)(id, value);
}

void DebugRegistry::dbg_count(const engine::Variant& id, const engine::Variant& value,
                              const engine::Variant& min_) {
  const auto order = compare(value, min_);
  if (!order) {
    // The warning is tied to the recorder, so with recording off a pair without an order stays out
    // of the log.
    if (is_recording()) report_unordered("dbg_count", value, min_);
    return;
  }
  // With the default min_ of 1, a value of 0 is dropped and 1 is recorded.
  if (*order >= 0) dbg(id, value);
}

void DebugRegistry::dbg_max(const engine::Variant& id, const engine::Variant& value) {
  const engine::Variant* entry = items_.find(id);
  // A first value has nothing to be compared with, so it is recorded whatever its type.
  if (!entry) {
    dbg(id, value);
    return;
  }
  const auto order = compare(*entry, value);
  if (!order) {
    if (is_recording()) report_unordered("dbg_max", *entry, value);
    return;
  }
  // Values 3, 7 and 5 in turn leave 3, then 7, then still 7; an equal value is not written again.
  if (*order < 0) dbg(id, value);
}

void DebugRegistry::dbg_remove(const engine::Variant& id) { items_.erase(id); }

std::vector<std::string> DebugRegistry::lines() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const auto& [id, value] : items_)
    out.push_back(id.to_display_string() + ": " + value.to_display_string());
  return out;
}

void DebugRegistry::on_action_pressed(const QString& action, bool is_repeat) {
  if (is_repeat || action != DEBUG_ACTIVATE_AI) return;
  ai_enabled = !ai_enabled;
  Q_EMIT ai_enabled_changed(ai_enabled);
}

}  // namespace app
