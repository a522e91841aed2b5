/*
 * Runs styles that come from elsewhere through sanitize_style and turns a refusal into no style
 * plus a reason, so one side's refused style does not cost the other side its own.
 */
#include "sim/style/SelectedStyles.h"

#include "engine/Log.h"

namespace sim {

using engine::Variant;

CheckedStyle check_style(const Variant& style) {
  CheckedStyle out;
  if (style.is_nil()) return out;
  StyleResult record = sanitize_style(style);
  if (!record) {
    out.refusal = record.error();
    return out;
  }
  // The dictionary is built from the checked record, not from the input, and before the move below
  // empties that record.
  out.value = style_to_variant(*record);
  out.record = std::move(*record);
  return out;
}

engine::Expected<CheckedStyles> check_selected_styles(const Variant& sides, std::string_view log_name) {
  if (!sides.is_dictionary()) return engine::fail("expected a dictionary");
  CheckedStyles out;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const Variant* style = sides.as_dictionary().find(side);
    if (!style) style = sides.as_dictionary().find(std::to_string(side));
    CheckedStyle checked = check_style(style ? *style : Variant());
    if (!checked.refusal.empty()) {
      out.refusals[side - 1] = "side " + std::to_string(side) + ": " + checked.refusal;
      engine::log_warning(log_name, "the style of " + out.refusals[side - 1] + "; the default look is worn");
    }
    // A refused or missing style is stored as nil, so both side keys are present in the result.
    out.sides.set(side, checked.value);
    out.records[side - 1] = std::move(checked.record);
  }
  return out;
}

void check_record_styles(engine::Dictionary& record, std::string_view log_name) {
  const Variant* sides = record.find("selected_styles");
  if (!sides || !sides->is_dictionary()) return;
  engine::Expected<CheckedStyles> checked = check_selected_styles(*sides, log_name);
  // `sides` points into the record, so it must not be read after this set.
  if (checked) record.set("selected_styles", checked->sides);
}

}  // namespace sim
