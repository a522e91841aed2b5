/*
 * Keeps a style's credits between loading and saving: on_load fills them from a record, on_save
 * and claim_or_renounce change them, and write puts them back. Modifier names and ids are two
 * parallel vectors, so an entry is added to or erased from both at the same index. An unattributed
 * style carries a placeholder name plus creator_unknown while in memory.
 */
#include "app/screens/custom/StyleAttribution.h"

namespace app {

bool StyleAttribution::same_person(const StyleUser& user, const std::string& name, const std::string& id) {
  if (!user.id.empty() && !id.empty()) return user.id == id;
  // When just one side has an id there is no match even if the names agree: user "Ann" with id 7
  // is not the entry "Ann" without an id.
  if (user.id.empty() && id.empty()) return !user.name.empty() && user.name == name;
  return false;
}

bool StyleAttribution::is_self_creator(const StyleUser& user) const {
  return !creator_unknown && same_person(user, creator, creator_id);
}

void StyleAttribution::on_save(const StyleUser& user, bool modified) {
  // This comes before the modifier check, so the first saver counts as present and is not listed
  // twice. The placeholder is not empty, so a save does not claim an unattributed style.
  if (creator.empty() && !user.name.empty()) {
    creator = user.name;
    creator_id = user.id;
  }
  if (!modified || user.name.empty()) return;
  bool present = same_person(user, creator, creator_id);
  for (std::size_t i = 0; !present && i < modifiers.size(); ++i)
    present = same_person(user, modifiers[i], modifier_ids[i]);
  if (!present) {
    modifiers.push_back(user.name);
    modifier_ids.push_back(user.id);
  }
  // The front entry is the oldest, so the newest modifiers are the ones kept.
  while (modifiers.size() > MAX_STYLE_MODIFIERS) {
    modifiers.erase(modifiers.begin());
    modifier_ids.erase(modifier_ids.begin());
  }
}

void StyleAttribution::on_load(const sim::StyleRecord& record, const StyleUser& user) {
  creator = record.creator;
  creator_id = record.creator_id;
  creator_unknown = false;
  modifiers = record.modifiers;
  modifier_ids = record.modifier_ids;
  // Pads missing ids with empty strings or cuts surplus ones, so that one index is valid in both
  // vectors.
  modifier_ids.resize(modifiers.size());
  if (creator.empty()) {
    creator = UNKNOWN_CREATOR_NAME;
    creator_id.clear();
    creator_unknown = true;
  }
  if (user.name.empty() || user.id.empty()) return;
  if (creator_id == user.id) creator = user.name;
  for (std::size_t i = 0; i < modifiers.size(); ++i)
    if (modifier_ids[i] == user.id) modifiers[i] = user.name;
}

void StyleAttribution::remove_self_from_modifiers(const StyleUser& user) {
  // Going backwards, an erase shifts only entries already visited.
  for (std::size_t i = modifiers.size(); i-- > 0;) {
    if (!same_person(user, modifiers[i], modifier_ids[i])) continue;
    modifiers.erase(modifiers.begin() + static_cast<std::ptrdiff_t>(i));
    modifier_ids.erase(modifier_ids.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void StyleAttribution::add_self_to_modifiers(const StyleUser& user) {
  if (user.name.empty()) return;
  for (std::size_t i = 0; i < modifiers.size(); ++i)
    if (same_person(user, modifiers[i], modifier_ids[i])) return;
  modifiers.push_back(user.name);
  modifier_ids.push_back(user.id);
}

bool StyleAttribution::claim_or_renounce(const StyleUser& user, bool modified) {
  if (creator_unknown) {
    if (user.name.empty()) return false;
    // A creator who claims the style no longer needs a place among its modifiers.
    remove_self_from_modifiers(user);
    creator = user.name;
    creator_id = user.id;
    creator_unknown = false;
    return true;
  }
  if (!is_self_creator(user)) return false;
  if (modified) add_self_to_modifiers(user);
  creator = UNKNOWN_CREATOR_NAME;
  creator_id.clear();
  creator_unknown = true;
  return true;
}

void StyleAttribution::write(sim::StyleRecord& record) const {
  // The placeholder stays out of the record; an empty creator is what on_load turns back into an
  // unknown one.
  record.creator = creator_unknown ? std::string() : creator;
  record.creator_id = creator_unknown ? std::string() : creator_id;
  record.modifiers = modifiers;
  record.modifier_ids = modifier_ids;
}

}  // namespace app
