#pragma once
// Reading the action panel's data of a move: dictionaries of whole numbers and flags. A value of the
// wrong type is reported once and read as absent, so a bad record never moves a fighter.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"

namespace sim::move_data {

// The whole number under key; nullopt when the data is no dictionary, has no such key or holds
// something else there (logged).
std::optional<std::int64_t> get_int(const engine::Variant& data, std::string_view key);
// The flag under key; false when absent or not a flag (logged).
bool get_flag(const engine::Variant& data, std::string_view key);
// (x, y) of an x/y plot, absent parts 0.
FixedVec2 get_xy(const engine::Variant& data);
// The data's own dictionary (a new one when it is none).
engine::Dictionary as_dictionary(const engine::Variant& data);

}  // namespace sim::move_data
