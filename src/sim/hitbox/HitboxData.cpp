/*
 * Builds the record that one hit carries from the attacker's hitbox to the victim, and turns it
 * into a dictionary and back. The constructor takes a snapshot of a hitbox, with set_attacker
 * filling in the part that comes from its owner. Both dictionary directions walk the table in
 * fields(), and the type of each member pointer selects the conversion through std::visit.
 * field_keys() holds the same names in the same order, so one index serves both lists.
 */
#include "sim/object/HitboxData.h"

#include <cstddef>
#include <variant>
#include <vector>

#include "engine/ValueCodec.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/HitboxFighter.h"
#include "sim/object/BaseObj.h"

namespace sim {

namespace {

using Member = std::variant<std::int64_t HitboxData::*, bool HitboxData::*, std::string HitboxData::*,
                            Fixed HitboxData::*, HitboxType HitboxData::*, HitHeight HitboxData::*>;

// One dictionary entry: its key and the record member behind it. The type of the member pointer
// alone decides how the value is written and which values are accepted when it is read.
struct Field {
  const char* name;
  Member member;
};

// The dictionary form, in the record's order. One table serves both directions.
const std::vector<Field>& fields() {
  // A new record field needs a row here to reach the dictionary and a line in the constructor to
  // be filled from a hitbox. A row whose type is not among the alternatives of Member does not
  // compile. Key and member name may differ: the key "throw" belongs to throw_, since throw is a
  // reserved word in C++.
  static const std::vector<Field> table = {
      {"id", &HitboxData::id},
      {"hit_height", &HitboxData::hit_height},
      {"hitstun_ticks", &HitboxData::hitstun_ticks},
      {"facing", &HitboxData::facing},
      {"facing_int", &HitboxData::facing_int},
      {"knockback", &HitboxData::knockback},
      {"dir_y", &HitboxData::dir_y},
      {"dir_x", &HitboxData::dir_x},
      {"pos_x", &HitboxData::pos_x},
      {"pos_y", &HitboxData::pos_y},
      {"counter_hit", &HitboxData::counter_hit},
      {"knockdown", &HitboxData::knockdown},
      {"hitlag_ticks", &HitboxData::hitlag_ticks},
      {"victim_hitlag", &HitboxData::victim_hitlag},
      {"disable_collision", &HitboxData::disable_collision},
      {"aerial_hit_state", &HitboxData::aerial_hit_state},
      {"grounded_hit_state", &HitboxData::grounded_hit_state},
      {"ground_bounce", &HitboxData::ground_bounce},
      {"air_ground_bounce", &HitboxData::air_ground_bounce},
      {"hits_otg", &HitboxData::hits_otg},
      {"damage", &HitboxData::damage},
      {"parriable", &HitboxData::parriable},
      {"reversible", &HitboxData::reversible},
      {"name", &HitboxData::name},
      {"throw", &HitboxData::throw_},
      {"combo_count", &HitboxData::combo_count},
      {"knockdown_extends_hitstun", &HitboxData::knockdown_extends_hitstun},
      {"rumble", &HitboxData::rumble},
      {"host", &HitboxData::host},
      {"screenshake_frames", &HitboxData::screenshake_frames},
      {"screenshake_amount", &HitboxData::screenshake_amount},
      {"minimum_damage", &HitboxData::minimum_damage},
      {"sdi_modifier", &HitboxData::sdi_modifier},
      {"di_modifier", &HitboxData::di_modifier},
      {"meter_gain_modifier", &HitboxData::meter_gain_modifier},
      {"increment_combo", &HitboxData::increment_combo},
      {"ignore_armor", &HitboxData::ignore_armor},
      {"damage_proration", &HitboxData::damage_proration},
      {"parry_meter_gain", &HitboxData::parry_meter_gain},
      {"force_grounded", &HitboxData::force_grounded},
      {"hitbox_type", &HitboxData::hitbox_type},
      {"hard_knockdown", &HitboxData::hard_knockdown},
      {"damage_in_combo", &HitboxData::damage_in_combo},
      {"wall_slam", &HitboxData::wall_slam},
      {"hits_vs_dizzy", &HitboxData::hits_vs_dizzy},
      {"is_projectile", &HitboxData::is_projectile},
      {"scale_combo", &HitboxData::scale_combo},
      {"combo_scaling_amount", &HitboxData::combo_scaling_amount},
      {"vacuum", &HitboxData::vacuum},
      {"hits_vs_standing", &HitboxData::hits_vs_standing},
      {"send_away_from_center", &HitboxData::send_away_from_center},
      {"minimum_grounded_frames", &HitboxData::minimum_grounded_frames},
      {"plus_frames", &HitboxData::plus_frames},
      {"chip_damage_modifier", &HitboxData::chip_damage_modifier},
      {"block_pushback_modifier", &HitboxData::block_pushback_modifier},
      {"ground_bounce_knockback_modifier", &HitboxData::ground_bounce_knockback_modifier},
      {"hits_projectiles", &HitboxData::hits_projectiles},
      {"cancellable", &HitboxData::cancellable},
      {"followup_state", &HitboxData::followup_state},
      {"guard_break", &HitboxData::guard_break},
      {"block_punishable", &HitboxData::block_punishable},
      {"guard_break_proration", &HitboxData::guard_break_proration},
      {"ignore_projectile_armor", &HitboxData::ignore_projectile_armor},
      {"looping", &HitboxData::looping},
      {"block_cancel_allowed", &HitboxData::block_cancel_allowed},
      {"allowed_to_hit_own_team", &HitboxData::allowed_to_hit_own_team},
      {"block_pushback_reversible", &HitboxData::block_pushback_reversible},
      {"block_reverse_pushback_modifier", &HitboxData::block_reverse_pushback_modifier},
      {"misc_data", &HitboxData::misc_data},
  };
  return table;
}

// The names as dictionary keys, in the same order, made once.
const std::vector<engine::Variant>& field_keys() {
  // Entry i is the name of row i in fields(). The loops below pair the two lists by index, so this
  // list must not be sorted or filtered.
  static const std::vector<engine::Variant> keys = [] {
    std::vector<engine::Variant> made;
    made.reserve(fields().size());
    for (const Field& field : fields()) made.emplace_back(field.name);
    return made;
  }();
  return keys;
}

// Joins several lambdas into one callable with an overload for each, which is what std::visit
// needs to choose by type. Pointers to members of different types do not convert to each other, so
// a type left without a lambda is a compile error and not a wrong conversion.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} take its template arguments from the lambdas it is given, whose types
// cannot be written out.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Turns a number into an enumerator. last must be the highest one, with the values running from 0
// without gaps. Names are not accepted here, unlike in the registered kinds, because to_dictionary
// writes these fields as numbers.
template <typename E>
std::optional<E> enum_from(const engine::Variant& v, E last) {
  // The range is checked before the cast, so no value outside the enum gets into a record. With
  // HitHeight::Low as last, 2 is accepted while 3 and -1 give nothing.
  if (!v.is_int() || v.as_int() < 0 || v.as_int() > static_cast<std::int64_t>(last)) return std::nullopt;
  return static_cast<E>(v.as_int());
}

// What a refused value was, for the message; texts quoted (and cut short: records may come from data).
std::string describe(const engine::Variant& v) {
  if (!v.is_string()) return engine::describe_value(v);
  constexpr std::size_t MAX_SHOWN = 40;
  const std::string& text = v.as_string();
  // A text of 40 characters is shown whole; one of 41 is cut to its first 40 and followed by three
  // dots.
  return "\"" + (text.size() > MAX_SHOWN ? text.substr(0, MAX_SHOWN) + "..." : text) + "\"";
}

}  // namespace

// Copies values and keeps no link to the hitbox, so later changes to the box do not reach a record
// already made.
HitboxData::HitboxData(const Hitbox& source) {
  // Without an owner the id, facing, facing_int, host and combo_count of the record keep their
  // defaults.
  if (source.host) set_attacker(*source.host);
  hit_height = source.hit_height;
  // Hitstun, knockback and victim hitlag are taken from the get_real_ methods, whereas damage and
  // hitlag_ticks below are the plain settings. Reading the plain field here would lose what the
  // method works out.
  hitstun_ticks = source.get_real_hitstun();
  knockback = source.get_real_knockback();
  dir_y = source.dir_y;
  dir_x = source.dir_x;
  // The position is absolute and in whole units, fixed at the moment the record is made.
  const engine::Vector2i pos = source.get_absolute_position();
  pos_x = pos.x;
  pos_y = pos.y;
  counter_hit = source.is_counter_hit();
  knockdown = source.knockdown;
  hitlag_ticks = source.hitlag_ticks;
  victim_hitlag = source.get_real_victim_hitlag();
  disable_collision = source.disable_collision;
  aerial_hit_state = source.aerial_hit_state;
  grounded_hit_state = source.grounded_hit_state;
  ground_bounce = source.ground_bounce;
  air_ground_bounce = source.air_ground_bounce;
  hits_otg = source.hits_otg;
  damage = source.damage;
  parriable = source.parriable;
  // The names differ on the two sides: the hitbox setting is launch_reversible, while the record
  // and its dictionary key say reversible.
  reversible = source.launch_reversible;
  name = source.get_name();
  throw_ = source.throw_;
  knockdown_extends_hitstun = source.knockdown_extends_hitstun;
  rumble = source.rumble;
  screenshake_frames = source.screenshake_frames;
  screenshake_amount = source.screenshake_amount;
  minimum_damage = source.minimum_damage;
  sdi_modifier = source.sdi_modifier;
  di_modifier = source.di_modifier;
  meter_gain_modifier = source.meter_gain_modifier;
  increment_combo = source.increment_combo;
  ignore_armor = source.ignore_armor;
  damage_proration = source.damage_proration;
  parry_meter_gain = source.parry_meter_gain;
  force_grounded = source.force_grounded;
  hitbox_type = source.hitbox_type;
  hard_knockdown = source.hard_knockdown;
  damage_in_combo = source.damage_in_combo;
  wall_slam = source.wall_slam;
  hits_vs_dizzy = source.hits_vs_dizzy;
  // Worked out from the owner; there is no such setting on the hitbox.
  is_projectile = source.is_projectile();
  scale_combo = source.scale_combo;
  combo_scaling_amount = source.combo_scaling_amount;
  vacuum = source.vacuum;
  hits_vs_standing = source.hits_vs_standing;
  send_away_from_center = source.send_away_from_center;
  minimum_grounded_frames = source.minimum_grounded_frames;
  plus_frames = source.plus_frames;
  chip_damage_modifier = source.chip_damage_modifier;
  block_pushback_modifier = source.block_pushback_modifier;
  ground_bounce_knockback_modifier = source.ground_bounce_knockback_modifier;
  hits_projectiles = source.hits_projectiles;
  cancellable = source.cancellable;
  followup_state = source.followup_state;
  guard_break = source.guard_break;
  block_punishable = source.block_punishable;
  guard_break_proration = source.guard_break_proration;
  ignore_projectile_armor = source.ignore_projectile_armor;
  looping = source.looping;
  block_cancel_allowed = source.block_cancel_allowed;
  allowed_to_hit_own_team = source.allowed_to_hit_own_team;
  block_pushback_reversible = source.block_pushback_reversible;
  block_reverse_pushback_modifier = source.block_reverse_pushback_modifier;
  misc_data = source.misc_data;
  // Has to follow the copies of both damage and damage_in_combo. Run earlier, it would put the
  // record's default damage in place of -1, or have its result overwritten.
  resolve_damage_in_combo();
}

// Writes only the fields that describe the attacker and leaves the rest of the record alone. The
// attacker is kept by name and id, not by pointer, so the record can be stored as plain data.
void HitboxData::set_attacker(const BaseObj& attacker) {
  id = attacker.id;
  facing = attacker.get_facing();
  facing_int = attacker.get_facing_int();
  host = attacker.obj_name;
  // A fighter brings its own combo count. Another object uses that of the fighter it belongs to,
  // so a projectile whose fighter stands at 3 also records 3.
  if (dynamic_cast<const HitboxFighter*>(&attacker)) {
    combo_count = attacker.combo_count;
  } else if (const BaseObj* fighter = attacker.fighter_owner()) {
    combo_count = fighter->combo_count;
  } else {
    // Set explicitly, because the record may still hold the count of an earlier attacker.
    combo_count = 0;
  }
}

// -1 means "the same as damage". With damage 80, a value of -1 becomes 80, while 0 stays 0 and is
// a real setting. The number is copied once, so changing damage afterwards does not change
// damage_in_combo.
void HitboxData::resolve_damage_in_combo() {
  if (damage_in_combo == -1) damage_in_combo = damage;
}

// Every key of the table is present in the result, also for fields still at their defaults.
// Decimals are written as texts and enums as numbers, two forms that from_dictionary reads.
engine::Dictionary HitboxData::to_dictionary() const {
  // Every launch writes one: the keys are made once, and a copy of the empty form has its room and
  // index ready, so each value is one look-up instead of an insertion.
  static const engine::Dictionary form = [] {
    engine::Dictionary empty;
    for (const engine::Variant& key : field_keys()) empty.set(key, engine::Variant());
    return empty;
  }();
  // Each call fills its own copy; the shared form keeps its empty values for the next one.
  engine::Dictionary dict = form.duplicate(false);
  const std::vector<engine::Variant>& keys = field_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const engine::Variant& key = keys[i];
    std::visit(
        Overloaded{
            [&](std::int64_t HitboxData::*m) { dict.set(key, this->*m); },
            [&](bool HitboxData::*m) { dict.set(key, this->*m); },
            [&](std::string HitboxData::*m) { dict.set(key, this->*m); },
            [&](Fixed HitboxData::*m) { dict.set(key, (this->*m).to_string()); },
            [&](HitboxType HitboxData::*m) { dict.set(key, static_cast<std::int64_t>(this->*m)); },
            [&](HitHeight HitboxData::*m) { dict.set(key, static_cast<std::int64_t>(this->*m)); },
        },
        fields()[i].member);
  }
  return dict;
}

// Starts from a default record and overwrites what the dictionary supplies. Keys that are not in
// the table are ignored, since only the table's names are looked up. A damage_in_combo of -1 is
// kept as it is, because resolve_damage_in_combo is not called here.
engine::Expected<HitboxData> HitboxData::from_dictionary(const engine::Dictionary& dict) {
  HitboxData record;
  const std::vector<engine::Variant>& keys = field_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Field& field = fields()[i];
    const engine::Variant* value = dict.find(keys[i]);
    // A missing key is no error: the field keeps its default.
    if (!value) continue;
    const engine::Variant& v = *value;
    // Stays null as long as the value is accepted. A lambda that refuses a value leaves the member
    // alone and names here what it wanted, as it cannot return from the enclosing function itself.
    const char* expected = nullptr;
    std::visit(Overloaded{
                   [&](std::int64_t HitboxData::*m) {
                     if (v.is_int())
                       record.*m = v.as_int();
                     else
                       expected = "a whole number";
                   },
                   [&](bool HitboxData::*m) {
                     if (v.is_bool())
                       record.*m = v.as_bool();
                     else
                       expected = "a truth value";
                   },
                   [&](std::string HitboxData::*m) {
                     if (v.is_string())
                       record.*m = v.as_string();
                     else
                       expected = "a text";
                   },
                   // Decimal values as the simulation writes them (texts), or whole numbers.
                   [&](Fixed HitboxData::*m) {
                     // Fixed::parse can come back empty, so a text that is no decimal ends in the
                     // same refusal as a value of the wrong kind.
                     std::optional<Fixed> f = v.is_int() ? std::optional<Fixed>(Fixed::from_int(v.as_int()))
                                              : v.is_string() ? Fixed::parse(v.as_string())
                                                              : std::nullopt;
                     if (f)
                       record.*m = *f;
                     else
                       expected = "a decimal value";
                   },
                   [&](HitboxType HitboxData::*m) {
                     // Detect is passed as the highest type. A type added after it has to change
                     // this argument and the message below, as well as the name table used for
                     // registration.
                     if (auto kind = enum_from(v, HitboxType::Detect))
                       record.*m = *kind;
                     else
                       expected = "a hitbox type from 0 to 6";
                   },
                   [&](HitHeight HitboxData::*m) {
                     if (auto height = enum_from(v, HitHeight::Low))
                       record.*m = *height;
                     else
                       expected = "a hit height from 0 to 2";
                   },
               },
               field.member);
    // The first refused value ends the reading and no partly filled record is returned. With
    // several bad values the order of the table, not that of the dictionary, decides which is
    // reported. A text "ten" for damage gives: hit record: "damage": expected a whole number, got
    // "ten".
    if (expected) {
      return engine::fail(std::string("hit record: \"") + field.name + "\": expected " + expected + ", got " +
                          describe(v));
    }
  }
  return record;
}

}  // namespace sim
