/*
 * Covers both ends of a spectator's replay copy: the players' side cuts from its frames what has
 * not been pushed yet, and the spectator folds such an update into frames of its own. The sending
 * side remembers a highest tick per side, separately for records and emotes, so each call depends
 * on the calls before it. Merging keeps no state and writes by tick, so an update merged twice
 * leaves the same frames.
 */
#include "net/relay/SpectatorFeed.h"

namespace net {

namespace {

// Null stands for a missing side and for one that is no dictionary, so callers skip both alike.
// The pointer looks into `from` and holds only while that stays unchanged.
const engine::Dictionary* side_map(const engine::Dictionary& from, std::int64_t side) {
  const engine::Variant* found = from.find(engine::Variant(side));
  return found && found->is_dictionary() ? &found->as_dictionary() : nullptr;
}

// The side's map in frames, made when missing or of the wrong kind.
engine::Dictionary& own_side_map(engine::Dictionary& frames, std::int64_t side) {
  engine::Variant& slot = frames[engine::Variant(side)];
  if (!slot.is_dictionary()) slot = engine::Dictionary{};
  return slot.as_dictionary();
}

bool is_tick(const engine::Variant& key) { return key.is_int() && key.as_int() >= 0; }

}  // namespace

void merge_spectator_update(engine::Dictionary& frames, const engine::Dictionary& update) {
  for (std::int64_t side : {1, 2}) {
    const engine::Dictionary* ticks = side_map(update, side);
    if (!ticks) continue;
    engine::Dictionary& own = own_side_map(frames, side);
    for (const auto& [tick, record] : *ticks)
      if (is_tick(tick) && record.is_dictionary()) own.set(tick, record.as_dictionary().duplicate());
  }
  // Only a true is taken over; a false or any other value leaves what frames already say.
  if (update.get("finished") == engine::Variant(true)) frames.set("finished", true);
  const engine::Variant emotes = update.get("emotes");
  if (!emotes.is_dictionary()) return;
  engine::Variant& own_emotes = frames["emotes"];
  if (!own_emotes.is_dictionary())
    own_emotes = engine::Dictionary{{1, engine::Dictionary{}}, {2, engine::Dictionary{}}};
  for (std::int64_t side : {1, 2}) {
    const engine::Dictionary* sent = side_map(emotes.as_dictionary(), side);
    if (!sent) continue;
    engine::Dictionary& own = own_side_map(own_emotes.as_dictionary(), side);
    for (const auto& [tick, text] : *sent)
      if (is_tick(tick) && text.is_string()) own.set(tick, text);
  }
}

engine::Dictionary SpectatorFeed::take_update(const engine::Dictionary& frames) {
  started_ = true;
  engine::Dictionary update;
  for (std::int64_t side : {1, 2}) {
    const engine::Dictionary* ticks = side_map(frames, side);
    if (!ticks) continue;
    std::int64_t highest = -1;
    for (const auto& [tick, record] : *ticks)
      if (tick.is_int() && tick.as_int() > highest) highest = tick.as_int();
    // A highest tick below the mark means the side was cut back: with the mark at 10 and ticks now
    // 0 to 6, the mark falls to -1, all seven go out again and the mark becomes 6.
    if (highest < tick_marks_[side]) tick_marks_[side] = -1;
    engine::Dictionary fresh;
    for (const auto& [tick, record] : *ticks)
      if (tick.is_int() && tick.as_int() > tick_marks_[side]) fresh.set(tick, record);
    tick_marks_[side] = highest;
    if (!fresh.empty()) update.set(side, fresh);
  }
  if (frames.get("finished") == engine::Variant(true) && !finished_pushed_) {
    update.set("finished", true);
    finished_pushed_ = true;
  }
  const engine::Variant emotes = frames.get("emotes");
  if (emotes.is_dictionary()) {
    engine::Dictionary fresh_emotes;
    for (std::int64_t side : {1, 2}) {
      const engine::Dictionary* sent = side_map(emotes.as_dictionary(), side);
      if (!sent) continue;
      engine::Dictionary fresh;
      // In the order they were recorded; a mark only rises.
      for (const auto& [tick, text] : *sent) {
        // Unlike the tick marks, these are not lowered when frames are cut back, so texts up to
        // the mark stay unsent until reset().
        if (!tick.is_int() || tick.as_int() <= emote_marks_[side]) continue;
        fresh.set(tick, text);
        emote_marks_[side] = tick.as_int();
      }
      if (!fresh.empty()) fresh_emotes.set(side, fresh);
    }
    if (!fresh_emotes.empty()) update.set("emotes", fresh_emotes);
  }
  return update;
}

void SpectatorFeed::reset() { *this = SpectatorFeed(); }

}  // namespace net
