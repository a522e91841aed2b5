/*
 * Reads move data defensively: find() makes a non-dictionary look like a missing key, and the
 * typed readers add their own type test and a log message on top.
 */
#include "sim/states/MoveData.h"

#include <string>

#include "engine/Log.h"

namespace sim::move_data {

namespace {

constexpr const char* LOG = "MoveData";

const engine::Variant* find(const engine::Variant& data, std::string_view key) {
  if (!data.is_dictionary()) return nullptr;
  return data.as_dictionary().find(engine::Variant(std::string(key)));
}

}  // namespace

std::optional<std::int64_t> get_int(const engine::Variant& data, std::string_view key) {
  const engine::Variant* value = find(data, key);
  // A nil value counts as absent and passes without a warning.
  if (!value || value->is_nil()) return std::nullopt;
  if (value->is_int()) return value->as_int();
  engine::log_warning(LOG, "move data \"" + std::string(key) + "\" is no whole number; ignored");
  return std::nullopt;
}

bool get_flag(const engine::Variant& data, std::string_view key) {
  const engine::Variant* value = find(data, key);
  if (!value || value->is_nil()) return false;
  // Whole numbers such as 1 are not taken as true.
  if (value->is_bool()) return value->as_bool();
  engine::log_warning(LOG, "move data \"" + std::string(key) + "\" is no flag; ignored");
  return false;
}

FixedVec2 get_xy(const engine::Variant& data) {
  // Each part falls back alone: x 30 beside a text for y gives (30, 0) and one warning.
  return {Fixed::from_int(get_int(data, "x").value_or(0)), Fixed::from_int(get_int(data, "y").value_or(0))};
}

engine::Dictionary as_dictionary(const engine::Variant& data) {
  return data.is_dictionary() ? data.as_dictionary() : engine::Dictionary();
}

}  // namespace sim::move_data
