#pragma once
// The receivers' side of the style check: a single style (a peer's pick) or the sides' styles of a match
// record ("selected_styles" of match data, a replay, the spectator feed). A refused style is no style: the
// fighter wears the default look, and the reason is kept for the log and the caller.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "sim/style/StyleRecord.h"

namespace sim {

struct CheckedStyle {
  // The checked record's dictionary, or nil for none or a refused style.
  engine::Variant value;
  std::optional<StyleRecord> record;
  // Why the style was refused; empty when it was accepted or there was none.
  std::string refusal;
};

// Nil gives nil without a refusal.
CheckedStyle check_style(const engine::Variant& style);

struct CheckedStyles {
  // {1: style or nil, 2: style or nil}, whole-number side keys.
  engine::Dictionary sides;
  std::array<std::optional<StyleRecord>, 2> records;
  // "side N: <reason>" for a refused side's style, else empty.
  std::array<std::string, 2> refusals;
};

// The sides' styles; side keys 1 and 2, or "1" and "2" from JSON text. Fails only when `sides` is not a
// dictionary. Each refusal is logged under `log_name`.
engine::Expected<CheckedStyles> check_selected_styles(const engine::Variant& sides,
                                                      std::string_view log_name);

// Replaces a match record's "selected_styles" by the checked sides, in place. A record without the key
// stays as it is, and so does one whose key is not a dictionary: reading the match data refuses that.
void check_record_styles(engine::Dictionary& record, std::string_view log_name);

}  // namespace sim
