#pragma once
// Who made a style and who changed it since: a creator and a chain of modifiers (oldest first, at most
// MAX_STYLE_MODIFIERS). Ids decide whenever both sides have one; a person without an id matches only
// entries without an id, by name.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/style/StyleRecord.h"

namespace app {

struct StyleUser {
  std::string name;
  std::string id;  // decimal text; empty without a store account
};

class StyleAttribution {
 public:
  static constexpr std::size_t MAX_STYLE_MODIFIERS = sim::MAX_MODIFIERS;
  static constexpr const char* UNKNOWN_CREATOR_NAME = "unknown";

  std::string creator;
  std::string creator_id;
  bool creator_unknown = false;
  std::vector<std::string> modifiers;
  std::vector<std::string> modifier_ids;

  static bool same_person(const StyleUser& user, const std::string& name, const std::string& id);
  bool is_self_creator(const StyleUser& user) const;

  // Before a save: a new style takes the saver as creator; an edited one adds the saver to the chain.
  void on_save(const StyleUser& user, bool modified);
  // At a load: the record's attribution, with the user's own entries renamed to the current name.
  void on_load(const sim::StyleRecord& record, const StyleUser& user);
  // Claims an unattributed style or renounces one's own; any other style is left alone. True when
  // something changed.
  bool claim_or_renounce(const StyleUser& user, bool modified);
  void write(sim::StyleRecord& record) const;

  void remove_self_from_modifiers(const StyleUser& user);
  void add_self_to_modifiers(const StyleUser& user);
};

}  // namespace app
