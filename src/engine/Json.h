#pragma once
// Ordered JSON <-> Variant. Object keys stay texts on the way in; callers that use "1" and "2" for sides
// map them back with keys_to_ints. Reals that hold whole values are written with a ".0" so that they read
// back as reals; whole numbers stay whole numbers.
//
// JSON has no form for some values, so writing is lossy there, on purpose and always the same way:
//   - non-finite reals (NaN, infinities) are written as null;
//   - dictionary keys that are not texts are written as text: whole numbers in decimal ("1"), other
//     values as their compact JSON text ("1.5", "true", "null"); when two keys give the same text the
//     later entry wins, as in a JSON object read with a repeated key, and a warning is logged;
//   - bytes in a text that are not UTF-8 are replaced by U+FFFD.
// Reading keeps the last value of a repeated object key (at the position of the first). Whole numbers
// above the int64 range read as reals.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace engine {

// The error is "parse error at line 3, column 7: ..." where the position is known.
using JsonResult = Expected<Variant>;

// Parses text (one JSON value, nothing after it but white space); limits the nesting depth (arrays and
// objects open at once) and the size of the input. Never throws.
JsonResult parse_json(std::string_view text, std::size_t max_bytes = 64u << 20, int max_depth = 64);

// Converts to JSON text. indent < 0 gives the compact form. Colors, vectors and bytes, which JSON has no
// form for, are written as {"r":..,"g":..,"b":..,"a":..}, {"x":..,"y":..} and an array of numbers.
std::string to_json_text(const Variant& value, int indent = -1);

Variant from_json(const nlohmann::ordered_json& json);
nlohmann::ordered_json to_json(const Variant& value);

// Returns a copy of the dictionary whose keys that are decimal texts of whole numbers ("1", "-3"; not
// "01", "+1" or "-0") become whole-number keys; other keys stay. A text key stays a text when the
// dictionary already holds the whole-number key, so no entry is lost. Not recursive.
Dictionary keys_to_ints(const Dictionary& dict);

}  // namespace engine
