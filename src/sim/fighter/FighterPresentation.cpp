// Fighter: what it shows besides its animation (style colours, hit sparks, ghost ready colours, the
// invulnerability flicker, after-images, labels, the emote, the debug readout) and the store
// achievements. Nothing here feeds a rule: it writes view data (FighterView) and records
// presentation events, and styles never reach a ghost.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "sim/fighter/Fighter.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateInterface.h"

namespace sim {

namespace {

// set_ghost_colors picks between these two: the first for a fighter that is ready before its
// opponent or on the same tick, the second for one whose opponent has the smaller ready tick.
constexpr engine::Color READY_FIRST_COLOR{0.0, 1.0, 0.0, 1.0};
constexpr engine::Color READY_LATER_COLOR{1.0, 0.65, 0.0, 1.0};
constexpr const char* SPEED_IMAGE_SCENE = "res://fx/SpeedImageEffect";
constexpr const char* CUSTOM_HITSPARK_SCENE = "res://fx/CustomHitEffect";

// The style's hit-spark presets and their effect scenes.
std::optional<std::string> hitspark_preset_scene(std::string_view name) {
  static constexpr std::array<std::string_view, 10> presets = {"bash",   "bash2", "bash3", "fire", "hearts",
                                                               "petals", "coins", "dust",  "acid", "elec"};
  for (std::string_view preset : presets) {
    if (preset == name) return "res://fx/hitsparks/" + std::string(name);
  }
  return std::nullopt;
}

// Hue counts in whole turns and only its fraction matters, so 1.25 and -0.75 give the same colour
// as 0.25. For hue 0.25, saturation 0.8 and value 1.0: h is 1.5, c is 0.8, x is 0.4 and m is 0.2,
// so sector 1 gives red 0.6, green 1.0 and blue 0.2.
engine::Color hsv_color(double hue, double saturation, double value) {
  const double h = (hue - std::floor(hue)) * 6.0;
  const double c = value * saturation;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = value - c;
  double r = 0.0, g = 0.0, b = 0.0;
  // A tiny negative hue can round up to a full turn and make h exactly 6; the remainder sends that
  // back to sector 0 rather than into the default case.
  switch (static_cast<int>(h) % 6) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  return {r + m, g + m, b + m, 1.0};
}

// A key that is missing and a key stored as nil both come back as null, so callers need one test
// for "the style does not say". The entry still belongs to the dictionary.
const engine::Variant* style_entry(const engine::Dictionary& style, const char* key) {
  const engine::Variant* entry = style.find(key);
  return entry && !entry->is_nil() ? entry : nullptr;
}

// The style's base colour, outline and extra colours onto the material. A style without an extra
// colour switches that colour off; one with it leaves the switch to the fighter.
void apply_style_to_material(const engine::Dictionary& style, SpriteMaterial& material) {
  // A value that is not a colour is ignored and the material keeps the colour it had.
  if (const auto* c = style_entry(style, "character_color"); c && c->is_color())
    material.color = c->as_color();
  if (const auto* o = style_entry(style, "use_outline")) material.use_outline = o->truthy();
  if (const auto* c = style_entry(style, "outline_color"); c && c->is_color())
    material.outline_color = c->as_color();
  if (const auto* c = style_entry(style, "extra_color_1"); c && c->is_color()) {
    material.extra_color_1 = c->as_color();
  } else {
    material.use_extra_color_1 = false;
  }
  if (const auto* c = style_entry(style, "extra_color_2"); c && c->is_color()) {
    material.extra_color_2 = c->as_color();
  } else {
    material.use_extra_color_2 = false;
  }
}

}  // namespace

// ---- Style ----

void Fighter::apply_style(const engine::Variant& style) {
  // Ghosts and empty or non-dictionary styles return before anything is touched, so whatever style
  // was on stays on.
  if (!style.is_dictionary() || style.as_dictionary().empty() || is_ghost) return;
  const engine::Dictionary& record = style.as_dictionary();
  const PresentationSession& session = presentation_session;

  const engine::Variant* name = style_entry(record, "style_name");
  // Worked out again for each style, so changing to a style with another name stops the hue cycle
  // that update_presentation runs.
  mael_effect = is_mael() && name && name->is_string() && name->as_string() == "mael";
  // Set whether or not custom colours are enabled. With them off, the next update_presentation
  // finds this mark set and calls reset_color, which restores the player colour and clears it
  // again.
  is_color_active = true;
  is_style_active = true;
  // Kept so that update_presentation can apply the style again when a custom option is switched on
  // later.
  applied_style = style;

  if (session.enable_custom_colors) {
    // Off for good: the character's extra colours would otherwise show through a style without them.
    if (!style_entry(record, "extra_color_1")) use_extra_color_1 = false;
    if (!style_entry(record, "extra_color_2")) use_extra_color_2 = false;
    // Must follow the two switches above, since set_color skips an extra colour whose switch is
    // off.
    set_color(record.get("character_color"), record.get("extra_color_1"), record.get("extra_color_2"));
    apply_style_to_material(record, view.material);
    // These are the fighter's own extra colours. The style's versions went to style_extra_color_1
    // and style_extra_color_2 in set_color.
    view.material.extra_replace_color_1 = extra_color_1;
    view.material.extra_replace_color_2 = extra_color_2;
    // Written after apply_style_to_material, so the fighter's flags have the last word on both
    // switches.
    view.material.use_extra_color_1 = use_extra_color_1;
    view.material.use_extra_color_2 = use_extra_color_2;
  } else {
    // Only the material is switched off; the fighter's own flags keep their values for when custom
    // colours are enabled.
    view.material.use_extra_color_1 = false;
    view.material.use_extra_color_2 = false;
  }

  // Aura particles are the view's: the fighter only says they are on, so that the view builds them
  // (and the frame's style check does not apply the style again every frame).
  if (session.enable_custom_particles) is_aura_active = true;

  const engine::Variant* hitspark = style_entry(record, "hitspark");
  if (!hitspark || !hitspark->is_string()) return;
  std::optional<std::string> scene;
  if (hitspark->as_string() == "custom") {
    // A deep copy, so later edits to the style record do not reach the stored configuration.
    custom_hitspark_config = record.get("custom_hitspark").duplicate(true);
    scene = CUSTOM_HITSPARK_SCENE;
  } else if ((scene = hitspark_preset_scene(hitspark->as_string()))) {
    // A preset has no configuration of its own, so one left by an earlier custom spark is dropped.
    custom_hitspark_config = engine::Variant();
  }
  if (!scene) return;  // an unknown name keeps the current spark
  custom_hitspark = *scene;
  // Hitboxes carry their own hit particle, so changing custom_hitspark alone would not reach them.
  for (ObjectHitbox* hitbox : hitboxes) hitbox->hitbox_set_hit_particle(*scene);
}

// Leaves is_style_active set, which lets update_presentation bring the style back once custom
// colours are enabled again. An id other than 1 gets the second player's colour.
void Fighter::reset_color() {
  is_color_active = false;
  view.material.color = id == 1 ? P1_COLOR : P2_COLOR;
  view.material.use_outline = false;
}

void Fighter::reset_aura() { is_aura_active = false; }

// Clearing is_style_active is what makes the reset last: with it set, update_presentation would
// apply the stored style again on the next frame.
void Fighter::reset_style() {
  reset_color();
  reset_aura();
  is_style_active = false;
}

// The three colours are independent, and an argument that is not a colour leaves its target alone.
// The extra colours are also stored for create_speed_after_image_from_style.
void Fighter::set_color(const engine::Variant& base, const engine::Variant& extra_1,
                        const engine::Variant& extra_2) {
  if (base.is_color()) {
    view.material.color = base.as_color();
    color = base.as_color();
  }
  if (use_extra_color_1 && extra_1.is_color()) {
    view.material.extra_color_1 = extra_1.as_color();
    style_extra_color_1 = extra_1;
  }
  if (use_extra_color_2 && extra_2.is_color()) {
    view.material.extra_color_2 = extra_2.as_color();
    style_extra_color_2 = extra_2;
  }
}

void Fighter::set_ghost_colors() {
  // The colour is decided once; until ghost_ready_set is cleared elsewhere, later calls do
  // nothing.
  if (ghost_ready_set) return;
  if (!state_interruptable && !dummy_interruptable && ghost_ready_tick.is_nil()) return;
  ghost_ready_set = true;
  Fighter* other = opponent();
  const bool other_unready = !other || other->ghost_ready_tick.is_nil();
  // With an own ready tick of 15, an opponent at 15 or not ready yet gives the first colour, while
  // an opponent at 12 gives the later one.
  if (other_unready || other->ghost_ready_tick == ghost_ready_tick) {
    set_color(READY_FIRST_COLOR);
    if (!other) return;
    const StateInterface* state = other->current_state();
    const bool ready_too =
        other->feinting || (state && (state->get("interruptible_on_opponent_turn").truthy() ||
                                      state->get("started_during_combo").truthy()));
    if (ready_too) {
      other->set_color(READY_FIRST_COLOR);
      // Also closes the opponent's own decision, so its call to this method cannot repaint it.
      other->ghost_ready_set = true;
    }
  } else if (ghost_ready_tick.is_int() && other->ghost_ready_tick.is_int() &&
             other->ghost_ready_tick.as_int() < ghost_ready_tick.as_int()) {
    set_color(READY_LATER_COLOR);
  }
}

// ---- Labels and the emote ----

bool Fighter::is_you(bool default_answer) const {
  // Offline there is no local player id to compare with, so the caller decides what the answer
  // should be.
  if (!presentation_session.online) return default_answer;
  return id == presentation_session.local_player_id;
}

std::string Fighter::extra_option_label(const std::string& name, const StateInterface* /*move*/,
                                        bool /*will_restart*/) const {
  // The declaration is a list of widget dictionaries ({"name", "kind", "label", ...}).
  if (!extra_options.is_array()) return {};
  // Malformed entries are skipped without ending the search. The first widget with the name
  // decides, even if it has no label, and then the result is empty.
  for (const engine::Variant& option : extra_options.as_array()) {
    if (!option.is_dictionary()) continue;
    const engine::Dictionary& widget = option.as_dictionary();
    const engine::Variant id = widget.get("name");
    if (!id.is_string() || id.as_string() != name) continue;
    const engine::Variant label = widget.get("label");
    return label.is_string() ? label.as_string() : std::string();
  }
  return {};
}

// Passing false keeps the label hidden in offline play.
void Fighter::show_you_label() { view.you_label_visible = is_you(false); }

void Fighter::toggle_quit_graphic(std::optional<bool> visible) {
  // Without an argument the label flips. The sound plays whenever the label ends up visible, even
  // if it already was.
  view.quitter_label_visible = visible.value_or(!view.quitter_label_visible);
  if (view.quitter_label_visible) play_sound("QuitterSound");
}

void Fighter::emote(const std::string& message) {
  // Emitted before the option is tested, so an emote is recorded even where emotes are not
  // displayed.
  emote_recorded.emit(id, current_tick, message);
  if (!presentation_session.enable_emotes) return;
  view.emote_text = message;
  view.emote_visible = true;
  // Changes with each displayed emote, so the same message sent twice can still be told apart.
  ++view.emote_serial;
}

void Fighter::set_emote_visible(double amount) { view.emote_visible = amount > 0.001; }

// ---- After-images ----

void Fighter::create_speed_after_image(engine::Color tint, double lifetime) {
  // A resimulated tick would otherwise record the same image a second time.
  if (is_ghost || (match() && match()->resimulating)) return;
  const engine::Vector2i pos = get_pos();
  PresentationEvent image;
  image.kind = PresentationEvent::Kind::AfterImage;
  image.name = SPEED_IMAGE_SCENE;
  image.position = {Fixed::from_int(pos.x), Fixed::from_int(pos.y)};
  image.facing = get_facing_int();
  image.flip_only = get_facing_int() < 0;
  // The lifetime is rounded to the nearest raw fixed-point unit, so 0.5 becomes half of
  // UNITS_PER_ONE.
  image.time = Fixed::from_raw(static_cast<std::int64_t>(std::llround(lifetime * Fixed::UNITS_PER_ONE)));
  image.config.set("color", tint);
  record(std::move(image));
}

// A value of 1 selects the first extra colour and any other value the second. The style's colour
// is preferred, the fighter's own is the fallback, and the alpha is fixed at one half either way.
void Fighter::create_speed_after_image_from_style(std::int64_t which, double lifetime) {
  const engine::Variant& from_style = which == 1 ? style_extra_color_1 : style_extra_color_2;
  engine::Color tint = which == 1 ? extra_color_1 : extra_color_2;
  if (applied_style.is_dictionary() && from_style.is_color()) tint = from_style.as_color();
  tint.a = 0.5;
  create_speed_after_image(tint, lifetime);
}

// ---- Every frame ----

void Fighter::update_presentation(double delta_seconds, std::int64_t real_tick) {
  const PresentationSession& session = presentation_session;
  if (mael_effect && !is_ghost) {
    view.material.color = hsv_color(mael_effect_t, 0.8, 1.0);
    // The hue makes one full turn per second: at 0.95, a frame of 0.1 seconds leads to 0.05.
    mael_effect_t = std::fmod(mael_effect_t + delta_seconds, 1.0);
    // fmod keeps the sign of its first argument, so a negative delta needs this step to return to
    // the range from 0 up to 1.
    if (mael_effect_t < 0.0) mael_effect_t += 1.0;
  }
  // While invulnerable the fighter is half transparent on even ticks and opaque on odd ones.
  view.opacity = invulnerable && real_tick % 2 == 0 ? 0.5 : 1.0;

  const bool has_style = is_style_active.truthy() && applied_style.is_dictionary();
  if (has_style && session.enable_custom_colors && !is_color_active) apply_style(applied_style);
  // Tested after the line above, whose apply_style call may already have turned the aura on; the
  // style is then not applied twice in one frame.
  if (has_style && session.enable_custom_particles && !is_aura_active) apply_style(applied_style);

  if (is_color_active && !session.enable_custom_colors) reset_color();
  if (is_aura_active && !session.enable_custom_particles) reset_aura();
}

void Fighter::debug_text() {
  if (disabled) return;
  debug_label_text.clear();
  if (has_data()) debug_info(data().as_dictionary());
  const StateInterface* state = current_state();
  const engine::Variant whiffed = state ? state->get("whiffed_block") : engine::Variant();
  // Three hits with a proration of 2 give index 4. A single hit ignores proration and gives 0, and
  // no hits give -1, which the next line raises to 0.
  const std::int64_t stale_index = combo_count + (combo_count > 1 ? combo_proration : 0) - 1;
  const Fixed stale = get_combo_stale(std::max<std::int64_t>(stale_index, 0));
  engine::Dictionary lines;
  lines.set("penalty", penalty);
  lines.set("combo_proration", combo_proration);
  lines.set("blockstun_ticks", blockstun_ticks);
  lines.set("hitlag_ticks", hitlag_ticks);
  lines.set("proration", combo_proration);
  lines.set("parry_combo", parry_combo);
  lines.set("turn_frames", turn_frames);
  lines.set("whiffed_block", whiffed.is_bool() ? whiffed : engine::Variant(false));
  lines.set("parried", state ? state->get("parried") : engine::Variant());
  lines.set("state_interruptable", state_interruptable);
  lines.set("initiative", initiative);
  lines.set("busy_interrupt", busy_interrupt);
  lines.set("combo_stale", stale.to_string());
  debug_info(lines);
  PresentationEvent label;
  label.kind = PresentationEvent::Kind::DebugText;
  label.text = debug_label_text;
  record(std::move(label));
}

// ---- Achievements ----

bool Fighter::can_unlock_achievements() const {
  const PresentationSession& session = presentation_session;
  if (session.replay || session.spectating || is_ghost) return false;
  // A resimulated tick already had its chance to unlock.
  if (match() && (match()->is_ghost || match()->resimulating)) return false;
  return is_you();
}

void Fighter::unlock_achievement(std::string_view name, bool online_only) {
  // Offline, is_you returns the value passed here, so an online-only achievement is refused and
  // others go through. Online, the local player id decides for both kinds.
  if (!can_unlock_achievements() || !is_you(!online_only)) return;
  if (presentation_session.achievements) presentation_session.achievements->unlock_achievement(name);
}

}  // namespace sim
