/*
 * Keeps and paints the match HUD for both sides. init binds a game: it points the child meters at
 * the fighters, builds the info panels, fills in the names and runs a first physics_tick. Each
 * physics_tick copies the game's state into sides_, the clock text and the win label, and paint
 * draws bars and texts from those copies. One table of labels, each_side_label, serves both paint
 * and drawn_texts. unbind drops the pointers into the game and must run while that game still
 * exists, because it disconnects from its signal.
 */
#include "app/hud/HudLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFont>
#include <QPainter>

#include "app/core/Global.h"
#include "app/hud/AirMovementDisplay.h"
#include "app/hud/BurstMeter.h"
#include "app/hud/ComboCounter.h"
#include "app/hud/FeintDisplay.h"
#include "app/hud/HudPalette.h"
#include "app/hud/HudVelocityLabel.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/kit/Theme.h"
#include "engine/Utils.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/CounterAttack.h"

namespace app {

namespace {

constexpr int MARGIN = 16;
constexpr int SCREEN_W = Global::RESOLUTION_WIDTH;
constexpr int BAR_W = 256;
constexpr int BAR_H = 14;
constexpr int BAR_Y = 12;
constexpr int SUPER_W = 140;
constexpr int COLUMN_W = 150;
// The info panels' own places: in the HUD's band beside the air and feint pips, clear of the stage
// below, where a portrait would stand over the fighters.
constexpr int INFO_X = 156;
constexpr int INFO_Y = 62;
// The ghost's next-turn readouts: two lines right of the super stock, clear of the name line.
constexpr int NEXT_TURN_X = 178;
constexpr int NEXT_TURN_Y = 42;
// The stock disc ends at 16 + 140 + 4 + 14 = 174, so the readouts start 4 pixels after it and run
// from 178 to 278.
constexpr int NEXT_TURN_W = 100;
// The damage label's number while it is held empty (no damage is negative).
constexpr std::int64_t NO_DAMAGE_TEXT = -2;

// A rectangle of side 1 mirrored onto side 2's half of the screen.
QRect mirrored(std::int64_t id, int x, int y, int w, int h) {
  // Side 2 counts x from the right edge: x = 16 with w = 256 becomes SCREEN_W - 272, which leaves
  // the same 16-pixel margin. Only the place is mirrored; callers choose the fill direction and
  // the text alignment.
  return id == 2 ? QRect(SCREEN_W - x - w, y, w, h) : QRect(x, y, w, h);
}

// Null when there is no current state or it is of another type, so callers test the result.
const sim::CharacterState* character_state(const sim::Fighter& f) {
  return dynamic_cast<const sim::CharacterState*>(f.current_state());
}

// Builds a string only when the number changes. shown has to start at a number that value cannot
// take, or the first text is never written; init uses -1.
void set_text_if(QString& text, std::int64_t& shown, std::int64_t value, const char* suffix) {
  if (shown == value) return;
  shown = value;
  text = QString::number(value) + QLatin1String(suffix);
}

QString mirror_mark(const std::string& mark) {
  QString text = QString::fromStdString(mark);
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

}  // namespace

HudLayer::HudLayer(Global& global, QWidget* parent, const PlayerInfoRegistry* registry)
    : QWidget(parent), global_(global), registry_(registry ? registry : &PlayerInfoRegistry::instance()) {
  setObjectName("Hud");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // update_side takes the time from this callable for the sadness warning.
  clock = [] { return engine::Utils::float_time(); };
  small_font_ = QFont(Theme::UI_FONT_FAMILY);
  small_font_.setPixelSize(8);
  bold_font_ = small_font_;
  bold_font_.setBold(true);
  clock_font_ = bold_font_;
  clock_font_.setPixelSize(16);
  win_font_ = bold_font_;
  win_font_.setPixelSize(40);
  // One text for each value of num_supers, which update_side clamps to 0 to 9.
  for (int d = 0; d < 10; ++d) stock_digits_[static_cast<std::size_t>(d)] = QString::number(d);
  for (std::int64_t id = 1; id <= 2; ++id) {
    const std::size_t i = static_cast<std::size_t>(id - 1);
    const QString p = QStringLiteral("P%1").arg(id);
    air_[i] = new AirMovementDisplay(this);
    air_[i]->setObjectName(p + "AirMovementDisplay");
    air_[i]->player_id = id;
    air_[i]->set_circle_color(hud::TIDE);
    // air_caption_rect takes the first 44 pixels of this line, and the pips begin where it ends,
    // at x = 60.
    air_[i]->setGeometry(mirrored(id, MARGIN + 44, 64, 90, 12));
    feints_[i] = new FeintDisplay(this);
    feints_[i]->setObjectName(p + "FeintDisplay");
    feints_[i]->player_id = id;
    feints_[i]->set_circle_color(hud::EMBER);
    feints_[i]->setGeometry(mirrored(id, MARGIN + 44, 77, 90, 12));
    bursts_[i] = new BurstMeter(this);
    bursts_[i]->setObjectName(p + "BurstMeter");
    bursts_[i]->set_reverse(id == 2);
    bursts_[i]->setGeometry(mirrored(id, MARGIN, 54, 100, 7));
    combos_[i] = new ComboCounter(this);
    combos_[i]->setObjectName(p + "ComboCounter");
    // Room for three digits: they start at 0, 32 and 64, and the last one ends at 94 of 96 pixels.
    combos_[i]->setGeometry(
        mirrored(id, MARGIN + 8, 100, ComboCounter::SPACING * 3, ComboCounter::DIGIT_HEIGHT));
    extra_info_[i] = new HudVelocityLabel(global_, this);
    extra_info_[i]->setObjectName(QStringLiteral("ExtraInfoLabel%1").arg(id));
    extra_info_[i]->setText(QStringLiteral("EXTRA INFO"));
    extra_info_[i]->setAlignment((id == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    extra_info_[i]->setStyleSheet(QStringLiteral("color: %1; font-size: 8px;").arg(hud::DUST.name()));
    // Directly under the info panel, with a gap of 2 pixels.
    extra_info_[i]->setGeometry(
        mirrored(id, INFO_X, INFO_Y + PlayerInfo::PORTRAIT_SIZE + 2, PlayerInfo::PANEL_WIDTH, 10));
    Side& s = sides_[i];
    for (Label* label : {&s.counter_label, &s.guard_break_label, &s.brace_label, &s.advantage_label,
                         &s.initiative_marker, &s.dmg_label, &s.hit_label, &s.hp_count, &s.username,
                         &s.next_turn_ready_label, &s.next_turn_hit_label}) {
      label->color = hud::CHALK;
    }
    s.counter_label.text = QStringLiteral("COUNTER");
    s.counter_label.color = hud::EMBER;
    s.guard_break_label.text = QStringLiteral("GUARD BREAK");
    s.guard_break_label.color = hud::BRICK;
    s.brace_label.text = QStringLiteral("BRACE");
    s.brace_label.color = hud::TIDE;
    s.advantage_label.text = QStringLiteral("ADVANTAGE");
    s.advantage_label.color = hud::EMBER;
    s.initiative_marker.text = QStringLiteral("no initiative");
    s.initiative_marker.color = hud::DUST;
    s.hit_label.text = QStringLiteral("HITS");
  }
  win_label_.color = hud::EMBER;
  // Stays hidden until init gets a game.
  hide();
}

// The child meters still exist here, since QObject deletes them after this body, so unbind can
// clear their fighter pointers.
HudLayer::~HudLayer() { unbind(); }

// ---- Binding ----

void HudLayer::init(sim::Game* game) {
  // Dropping the old binding first means that binding again never leaves two game_won connections.
  // A null game leaves the layer unbound and hidden.
  unbind();
  if (!game) {
    hide();
    return;
  }
  show();
  game_ = game;
  win_label_.visible = false;
  win_label_.text.clear();
  win_entrance_ = 0;
  super_started_ = false;
  super_dim_visible_ = false;
  timer_text_.clear();
  // Makes physics_tick write the clock text again even if this match starts at the number where
  // the last one stopped.
  shown_ticks_left_ = -1;
  for (std::int64_t id = 1; id <= 2; ++id) {
    const std::size_t i = static_cast<std::size_t>(id - 1);
    const sim::Fighter* f = game->get_player(id);
    fighters_[i] = f;
    air_[i]->fighter = f;
    feints_[i]->fighter = f;
    bursts_[i]->fighter = f;
    extra_info_[i]->set_fighter(f);
    Side& s = sides_[i];
    // Labels keep their captions and colours; the numbers start over.
    s.shown_combo_count = s.shown_combo_damage = s.shown_hp = s.shown_max_hp = -1;
    s.shown_sadness = -1;
    s.shown_ready_mark.clear();
    s.shown_hit_mark.clear();
    const double max_health = f ? static_cast<double>(f->MAX_HEALTH) : 0.0;
    for (Bar* bar : {&s.health_bar, &s.health_bar_trail, &s.ghost_health_bar, &s.ghost_health_bar_trail})
      bar->max = max_health;
    // The trails start at full health, so a fighter bound with less shows its trail draining down
    // to it.
    s.health_bar_trail.value = s.ghost_health_bar_trail.value = max_health;
    s.super_meter.max = s.active_super_meter.max = static_cast<double>(sim::Fighter::MAX_SUPER_METER);
    s.air_movement_label = f ? QString::fromStdString(f->air_option_bar_name) : QString();
    // Levels the fighter already holds are no gain, so the first tick does not show the meter full
    // for them.
    prev_super_[i] = f ? f->supers_available : 0;
  }
  // Needs fighters_ from the loop above, and refresh_portrait_style below needs these panels in
  // turn.
  make_info_panels();
  bind_names();
  for (std::int64_t id = 1; id <= 2; ++id) {
    side(id).show_style = true;
    refresh_portrait_style(id);
  }
  signal_game_ = game;
  // The lambda holds this layer, so the connection must not outlive it; the id is kept for the
  // disconnect in unbind.
  game_won_connection_ = game->game_won.connect([this](std::int64_t winner) { on_game_won(winner); });
  // Fills the records at once, so a paint before the next tick does not show the previous match's
  // values.
  physics_tick();
}

// May run with nothing bound, as the disconnect is then skipped. sides_ keeps its last values, but
// paint, drawn_texts and tip_at do nothing while game_ is null. The info panels are left standing
// and still get their frame calls from physics_tick.
void HudLayer::unbind() {
  if (signal_game_ && game_won_connection_) signal_game_->game_won.disconnect(game_won_connection_);
  signal_game_ = nullptr;
  game_won_connection_ = 0;
  game_ = nullptr;
  ghost_ = nullptr;
  ghost_marks_ = {};
  fighters_ = {};
  for (std::size_t i = 0; i < 2; ++i) {
    air_[i]->fighter = nullptr;
    feints_[i]->fighter = nullptr;
    bursts_[i]->fighter = nullptr;
    extra_info_[i]->set_fighter(nullptr);
  }
}

void HudLayer::make_info_panels() {
  for (std::int64_t id = 1; id <= 2; ++id) {
    const std::size_t i = static_cast<std::size_t>(id - 1);
    // A panel of the previous match that has not freed itself yet goes now.
    delete info_[i].data();
    info_[i] = nullptr;
    const sim::Fighter* f = fighters_[i];
    if (!f) continue;
    auto* panel = new PlayerInfo(this, registry_);
    panel->setObjectName(QStringLiteral("P%1Info").arg(id));
    panel->setGeometry(info_panel_rect(id));
    panel->set_fighter(f);
    panel->show();
    info_[i] = panel;
  }
  // Sent on each rebuild, with null for a side that has no fighter. The panels named by the
  // previous signal no longer exist at this point.
  Q_EMIT info_panels_changed(info_[0], info_[1]);
}

// The styled portrait needs three things together: the side's show_style, a style on the fighter
// and the global custom colours option. Otherwise the provider is asked for the plain one. Runs
// from init and set_show_style, not per tick.
void HudLayer::refresh_portrait_style(std::int64_t id) {
  if (!game_) return;
  const sim::Fighter* f = fighter(id);
  if (!f) return;
  Side& s = side(id);
  s.portrait_styled = s.show_style && f->applied_style.is_dictionary() && global_.enable_custom_colors;
  PlayerInfo* panel = info_panel(id);
  if (panel && portrait_provider_) panel->set_portrait(portrait_provider_(*f, id, s.portrait_styled));
}

void HudLayer::set_show_style(std::int64_t id, bool pressed) {
  side(id).show_style = pressed;
  refresh_portrait_style(id);
}

// Stores the pointers without owning what they point to. physics_tick reads through them, so the
// ghost and both marks must live until another set_ghost or an unbind replaces them.
void HudLayer::set_ghost(const sim::Game* ghost, const sim::GhostMarks* p1_marks,
                         const sim::GhostMarks* p2_marks) {
  ghost_ = ghost;
  ghost_marks_ = {p1_marks, p2_marks};
}

void HudLayer::bind_names() {
  const engine::Dictionary& data = game_->match_data;
  const engine::Variant* user = data.find("user_data");
  // Gives user_data something to refer to when the match carries none, so the lookups below need
  // no null checks of it.
  const engine::Dictionary empty;
  const engine::Dictionary& user_data = user && user->is_dictionary() ? user->as_dictionary() : empty;
  for (std::int64_t id = 1; id <= 2; ++id) {
    Side& s = side(id);
    const std::string key = id == 1 ? "p1" : "p2";
    // Each match starts from no name: one the previous match showed is not this one's.
    s.username.text.clear();
    const engine::Variant* name = user_data.find(key);
    if (name && name->is_string()) s.username.text = QString::fromStdString(name->as_string());
    // A side without a name of its own (or the store's stand-in) shows its character's.
    const QString stripped = s.username.text.trimmed();
    if (stripped.isEmpty() || stripped == QLatin1String("Player")) {
      std::string display;
      const engine::Variant* chars = data.find("selected_characters");
      if (chars && chars->is_dictionary()) {
        // Characters are keyed by the side's number, while user_data uses the strings p1 and p2.
        const engine::Variant* entry = chars->as_dictionary().find(engine::Variant(id));
        if (entry && entry->is_dictionary()) {
          const engine::Variant* n = entry->as_dictionary().find("name");
          if (n && n->is_string()) display = global_.fighter_name(n->as_string());
        }
      }
      // If no character name is found either, the text from above stays, even a blank one.
      if (!display.empty()) s.username.text = QString::fromStdString(display);
    }
    s.username.visible = true;
    s.username.color = hud::CHALK;
    const engine::Variant* color = user_data.find(key + "_color");
    bool coloured = false;
    if (color && color->is_string() && !color->as_string().empty()) {
      // The colour is stored without its leading sign: "ff8800" becomes "#ff8800". Text that
      // QColor cannot read gives an invalid colour and leaves coloured false, so side 1 can still
      // get the player's own colour.
      const QColor c(QString::fromStdString("#" + color->as_string()));
      if (c.isValid()) {
        s.username.color = c;
        coloured = true;
      }
    }
    // Offline, the player's own colour goes to side 1 unless the match gave one.
    if (!coloured && id == 1 && global_.has_name_color()) {
      const engine::Color c = global_.get_name_color();
      s.username.color =
          QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
    }
  }
}

// ---- Per tick ----

void HudLayer::drain_health_trail(Bar& trail, double target) {
  // The trail falls by at most TRAIL_DRAIN_RATE per call but rises to the target at once. When
  // less than one step is left, it lands on the target instead of passing it.
  if (target < trail.value) {
    trail.value -= TRAIL_DRAIN_RATE;
    if (trail.value < target) trail.value = target;
  } else {
    trail.value = target;
  }
}

double HudLayer::super_speed_scale(std::int64_t ticks) {
  // A freeze of no length plays its effects at the normal speed.
  if (ticks <= 0) return 1.0;
  // A freeze of 15 ticks gives 15.0, one of 30 gives 7.5 and one of 5 gives 45.0: the shorter the
  // freeze, the faster its effects play.
  return 15.0 * (15.0 / static_cast<double>(ticks));
}

// One cycle lasts 0.25 seconds, dark in its first half and lit in its second: 0.0625 gives a sine
// of 1 and false, 0.1875 gives -1 and true.
bool HudLayer::sad_blink_on(double seconds) {
  // wave(0, 1, 0.25) below 0.5: the sine's negative half.
  return std::sin(seconds / 0.25 * 2.0 * std::numbers::pi) < 0.0;
}

// Two ticks on, two ticks off: ticks 0 and 1 are the even beat, 2 and 3 the odd one. Labels that
// ask for opposite beats alternate, and a paused game shows both steadily.
bool HudLayer::blink_on(bool even_beat) const {
  if (!game_) return false;
  if (game_->game_paused) return true;
  const bool even = (game_->real_tick / 2) % 2 == 0;
  return even == even_beat;
}

void HudLayer::physics_tick() {
  // The panels go on their own once their fighters are gone, bound or not.
  for (const QPointer<PlayerInfo>& panel : info_) {
    if (panel) panel->frame();
  }
  if (!game_) return;
  for (std::int64_t id = 1; id <= 2; ++id) {
    update_side(id);
    const std::size_t i = static_cast<std::size_t>(id - 1);
    air_[i]->refresh();
    bursts_[i]->refresh();
    feints_[i]->refresh();
    extra_info_[i]->refresh();
  }
  sync_next_turn_info();
  if (shown_ticks_left_ != game_->get_ticks_left()) {
    shown_ticks_left_ = game_->get_ticks_left();
    timer_text_ = QString::number(shown_ticks_left_);
  }
  // A parry freeze keeps the dim away even while super_active is set.
  super_dim_visible_ = game_->super_active && !game_->parry_freeze;
  super_started_ = super_dim_visible_;
  side(1).super_overlay_visible = super_dim_visible_ && game_->p1_super;
  side(2).super_overlay_visible = super_dim_visible_ && game_->p2_super;
  // Counts up to WIN_ENTRANCE_TICKS and stays there. The opacity is the share reached, and paint
  // derives the slide from that same opacity.
  if (win_label_.visible && win_entrance_ < WIN_ENTRANCE_TICKS) ++win_entrance_;
  win_label_.opacity = static_cast<double>(win_entrance_) / WIN_ENTRANCE_TICKS;
  // The scene repaints the layer where its picture changed.
}

void HudLayer::update_side(std::int64_t id) {
  const std::size_t i = static_cast<std::size_t>(id - 1);
  Side& s = sides_[i];
  const sim::Fighter* f = fighters_[i];
  if (!f) return;
  const sim::Fighter* other = fighters_[1 - i];

  drain_health_trail(s.health_bar_trail, static_cast<double>(f->trail_hp));
  s.health_bar.value = std::max(f->get_visual_hp(), 0.0);

  // The tick a level is gained shows the meter full once, then the remainder.
  const bool gained = f->supers_available > prev_super_[i];
  const double meter =
      gained ? static_cast<double>(sim::Fighter::MAX_SUPER_METER) : static_cast<double>(f->super_meter);
  s.super_meter.value = s.active_super_meter.value = meter;
  // Has to come after the comparison above, or no gain would ever be seen. It also follows the
  // count down when levels are spent.
  prev_super_[i] = f->supers_available;
  // draw_side and drawn_texts use this as an index into the ten stock_digits_, so the clamp must
  // stay.
  s.num_supers = static_cast<int>(std::clamp<std::int64_t>(f->supers_available, 0, 9));
  s.super_fill = f->supers_available < 1 ? SuperFill::Charging : SuperFill::Ready;

  if (s.shown_combo_count != f->visible_combo_count) {
    s.shown_combo_count = f->visible_combo_count;
    combos_[i]->set_combo(QString::number(f->visible_combo_count));
  }

  // Ghost preview.
  const sim::Fighter* g = ghost_ ? ghost_->get_player(id) : nullptr;
  if (g) {
    s.ghost_health_bar.visible = true;
    s.ghost_health_bar.value = std::max(g->get_visual_hp(), 0.0);
    drain_health_trail(s.ghost_health_bar_trail, static_cast<double>(g->trail_hp));
  } else {
    // With the trail at 0, the next ghost's trail jumps straight to its own value instead of
    // draining from that of an earlier ghost.
    s.ghost_health_bar.value = s.ghost_health_bar_trail.value = 0.0;
    s.ghost_health_bar.visible = false;
  }

  // Full armor takes precedence when a fighter has both kinds.
  s.health_fill = f->has_armor()              ? HealthFill::Armor
                  : f->has_projectile_armor() ? HealthFill::ProjectileArmor
                                              : HealthFill::Plain;

  // Combo damage and hits.
  const bool playback = game_->playback();
  // In playback a combo's damage shows from its second hit on.
  if (playback && f->visible_combo_count < 2) {
    // The marker records that the text is already empty. Since it equals no real damage,
    // set_text_if writes the number again once the combo reaches its second hit.
    if (s.shown_combo_damage != NO_DAMAGE_TEXT) {
      s.shown_combo_damage = NO_DAMAGE_TEXT;
      s.dmg_label.text.clear();
    }
  } else {
    // Damage is shown times ten, as the health count is: 12 reads "120 DMG".
    set_text_if(s.dmg_label.text, s.shown_combo_damage, f->combo_damage * 10, " DMG");
  }
  // Can be true while the text is held empty in playback; draw_label and drawn_texts both skip
  // empty texts.
  s.dmg_label.visible = f->combo_damage > 0;
  s.hit_label.visible = f->visible_combo_count >= 2;

  // Blinking labels: this side landed a counter hit or broke a guard; this side braces.
  const sim::CharacterState* other_state = other ? character_state(*other) : nullptr;
  // A dynamic_cast of null gives null, so a missing opponent or state simply hides the label.
  const auto* hurt = dynamic_cast<const sim::CharacterHurtState*>(other_state);
  s.counter_label.visible = hurt && hurt->counter && blink_on(true);
  s.guard_break_label.visible = other && other->guard_broken_this_turn && blink_on(true);
  const sim::CharacterState* own = character_state(*f);
  const auto* brace = dynamic_cast<const sim::CounterAttack*>(own);
  // Uses the other beat than the two labels above, so it is lit while they are dark.
  s.brace_label.visible = brace && brace->bracing && blink_on(false);

  // Advantage: fades over the first ten ticks of the state that gave it.
  const bool advantage = own && f->initiative && own->initiative_effect_flag;
  s.advantage_label.visible = advantage;
  // Tick 3 of the state gives 0.7. From tick 10 on it is 0, and the label counts as visible but
  // paints nothing that can be seen.
  s.advantage_label.opacity =
      advantage ? std::clamp(1.0 - 0.1 * static_cast<double>(own->current_tick), 0.0, 1.0) : 1.0;

  s.show_style_visible = game_->game_paused && f->applied_style.is_dictionary();

  // Without the action_panel_visible callback the marker stays hidden; the test for it has to
  // stand before the call.
  s.initiative_marker.visible = game_->game_paused && !f->check_initiative() && !f->busy_interrupt &&
                                action_panel_visible && action_panel_visible(id);

  // Sadness: the warning blinks by real time; sadness in force shows steadily.
  if (f->penalty > sim::Fighter::PENALTY_MIN_DISPLAY || f->penalty_ticks > 0) {
    // 1 is the warning and 2 is sadness in force, which wins when both conditions hold. Text and
    // colour are set only when the kind changes.
    const int kind = f->penalty_ticks > 0 ? 2 : 1;
    if (s.shown_sadness != kind) {
      s.shown_sadness = kind;
      s.sadness_label.text = kind == 2 ? QStringLiteral("SADNESS") : QStringLiteral("SAD!");
      s.sadness_label.color = kind == 2 ? hud::SADNESS : hud::SAD;
    }
    s.sadness_label.visible = kind == 2 || sad_blink_on(clock());
  } else {
    s.sadness_label.visible = false;
  }

  // Exact health.
  s.hp_count.visible = global_.show_health_count && s.health_bar.visible;
  // The text is rebuilt only while it shows. The remembered numbers are those last written, so a
  // change made while it was hidden is caught when it returns. Health of 850 out of 1000 reads
  // "8500 / 10000".
  if (s.hp_count.visible && (s.shown_hp != f->hp || s.shown_max_hp != f->MAX_HEALTH)) {
    s.shown_hp = f->hp;
    s.shown_max_hp = f->MAX_HEALTH;
    s.hp_count.text =
        QString::number(f->hp * 10) + QLatin1String(" / ") + QString::number(f->MAX_HEALTH * 10);
  }
}

void HudLayer::sync_next_turn_info() {
  for (std::int64_t id = 1; id <= 2; ++id) {
    Side& s = side(id);
    const sim::GhostMarks* marks = ghost_ ? ghost_marks_[static_cast<std::size_t>(id - 1)] : nullptr;
    const bool on = global_.show_next_turn_info_hud && marks;
    // When off, the references are bound to the side's own strings merely to have a valid target;
    // that branch does not read them.
    const std::string& ready = on ? marks->actionable_label : s.shown_ready_mark;
    const std::string& hit = on ? marks->hit_frame_label : s.shown_hit_mark;
    if (!on) {
      s.next_turn_ready_label.text.clear();
      s.next_turn_hit_label.text.clear();
      // The remembered marks must be cleared with the texts. Otherwise the same mark would count
      // as already shown when the readouts come back, and the labels would stay empty.
      s.shown_ready_mark.clear();
      s.shown_hit_mark.clear();
    } else {
      if (ready != s.shown_ready_mark) {
        s.shown_ready_mark = ready;
        s.next_turn_ready_label.text = mirror_mark(ready);
      }
      if (hit != s.shown_hit_mark) {
        s.shown_hit_mark = hit;
        s.next_turn_hit_label.text = mirror_mark(hit);
      }
    }
    s.next_turn_ready_label.visible = !s.next_turn_ready_label.text.isEmpty();
    s.next_turn_hit_label.visible = !s.next_turn_hit_label.text.isEmpty();
  }
}

// A winner of 0 means a draw, and 1 gives "P1 WIN". Only the entrance is restarted here; the
// following physics_tick calls carry it on.
void HudLayer::on_game_won(std::int64_t winner) {
  win_label_.text = winner == 0 ? QStringLiteral("DRAW") : QStringLiteral("P%1 WIN").arg(winner);
  win_label_.visible = true;
  win_entrance_ = 0;
}

// ---- Layout and drawing ----

QRect HudLayer::health_bar_rect(std::int64_t id) { return mirrored(id, MARGIN, BAR_Y, BAR_W, BAR_H); }

QRect HudLayer::super_meter_rect(std::int64_t id) { return mirrored(id, MARGIN, 42, SUPER_W, 8); }

QRect HudLayer::info_panel_rect(std::int64_t id) {
  return mirrored(id, INFO_X, INFO_Y, PlayerInfo::PANEL_WIDTH, PlayerInfo::PORTRAIT_SIZE);
}

void HudLayer::draw_bar(QPainter& p, const QRect& rect, const Bar& bar, const QColor& color, bool from_right,
                        bool frame) const {
  if (!bar.visible) return;
  // The fill keeps 1 pixel inside the rectangle: a bar of 256 by 14 has 254 by 12 to fill, so half
  // health paints 127 pixels.
  const QRectF inner = QRectF(rect).adjusted(1, 1, -1, -1);
  if (frame) {
    p.setPen(QPen(hud::RULE, 1.0));
    // The background is painted only with the frame. A second bar laid over the same rectangle
    // passes frame as false, so that it does not wipe out the first.
    p.setBrush(hud::NIGHT);
    p.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const double share = bar.max > 0.0 ? std::clamp(bar.value / bar.max, 0.0, 1.0) : 0.0;
  const double w = inner.width() * share;
  // With from_right the right end stays fixed, so side 2's bars empty toward the outer edge of the
  // screen, as side 1's do on the left.
  const double x = from_right ? inner.right() - w : inner.left();
  p.fillRect(QRectF(x, inner.top(), w, inner.height()), color);
}

// Hands out layouts by the order of calls. paint sets next_text_ to 0 and must ask in the same
// order each time for a text to get its own slot again. The vector may grow here, so a returned
// reference holds only until the next call.
LaidOutText& HudLayer::next_text() const {
  if (next_text_ >= texts_.size()) texts_.resize(next_text_ + 1);
  return texts_[next_text_++];
}

void HudLayer::draw_label(QPainter& p, const Label& label, const QRect& rect, int flags) const {
  // A hidden label keeps its place, so the others keep their layouts.
  LaidOutText& text = next_text();
  if (!label.visible || label.text.isEmpty()) return;
  p.save();
  // Replaces the painter's opacity rather than multiplying it; the restore below brings back the
  // old one.
  p.setOpacity(label.opacity);
  p.setPen(QColor(0, 0, 0, 200));
  // A dark copy one pixel down and to the right serves as the shadow, drawn first so that the
  // coloured text covers it.
  text.draw(p, rect.translated(1, 1), flags, label.text);
  p.setPen(label.color);
  text.draw(p, rect, flags, label.text);
  p.restore();
}

// The single list of a side's labels with their places, fonts and flags. f is called for hidden
// labels too and in a fixed order, which next_text relies on. A label added here shows up in both
// paint and drawn_texts.
template <class F>
void HudLayer::each_side_label(std::int64_t id, F&& f) const {
  const Side& s = side(id);
  const bool right = id == 2;
  const int align = right ? Qt::AlignRight : Qt::AlignLeft;
  const int inward = right ? Qt::AlignLeft : Qt::AlignRight;
  f("HpCount", s.hp_count, health_bar_rect(id), bold_font_, Qt::AlignCenter);
  // Name, sadness at the far end of the name line.
  f("Username", s.username, mirrored(id, MARGIN, 31, 180, 10), bold_font_, align | Qt::AlignVCenter);
  // Starts at 16 + 256 - 70 = 202 and ends at 272, level with the inner end of the health bar; the
  // name before it ends at 196.
  f("SadnessLabel", s.sadness_label, mirrored(id, MARGIN + BAR_W - 70, 31, 70, 10), bold_font_,
    inward | Qt::AlignVCenter);
  // The combo column.
  const int col = MARGIN + 8;
  // Each row of this column has a fixed height, so a label that appears does not push the others.
  f("HitLabel", s.hit_label, mirrored(id, col, 138, COLUMN_W, 10), bold_font_, align);
  f("DmgLabel", s.dmg_label, mirrored(id, col, 149, COLUMN_W, 10), bold_font_, align);
  f("CounterLabel", s.counter_label, mirrored(id, col, 162, COLUMN_W, 10), bold_font_, align);
  f("GuardBreakLabel", s.guard_break_label, mirrored(id, col, 173, COLUMN_W, 10), bold_font_, align);
  f("BraceLabel", s.brace_label, mirrored(id, col, 184, COLUMN_W, 10), bold_font_, align);
  f("AdvantageLabel", s.advantage_label, mirrored(id, col, 195, COLUMN_W, 10), bold_font_, align);
  // Under the feints, short of the info panel.
  f("Initiative", s.initiative_marker, mirrored(id, MARGIN, 88, INFO_X - MARGIN - 4, 10), small_font_, align);
  // The ghost's next turn, toward the clock.
  f("NextTurnReadyLabel", s.next_turn_ready_label, mirrored(id, NEXT_TURN_X, NEXT_TURN_Y, NEXT_TURN_W, 10),
    small_font_, align | Qt::AlignVCenter);
  f("NextTurnHitLabel", s.next_turn_hit_label, mirrored(id, NEXT_TURN_X, NEXT_TURN_Y + 10, NEXT_TURN_W, 10),
    small_font_, align | Qt::AlignVCenter);
}

// Lists the texts where paint puts them, without drawing. Hidden and empty labels are left out
// here, while paint still spends a layout slot on them.
std::vector<HudLayer::DrawnText> HudLayer::drawn_texts() const {
  std::vector<DrawnText> out;
  if (!game_) return out;
  for (std::int64_t id = 1; id <= 2; ++id) {
    const QString prefix = QStringLiteral("P%1").arg(id);
    const Side& s = side(id);
    if (!s.air_movement_label.isEmpty())
      out.push_back({prefix + "AirMovementLabel", air_caption_rect(id), s.air_movement_label, small_font_,
                     static_cast<int>((id == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)});
    out.push_back({prefix + "NumSupers", stock_rect(id), stock_digits_[static_cast<std::size_t>(s.num_supers)],
                   bold_font_, Qt::AlignCenter});
    each_side_label(id, [&](const char* name, const Label& label, const QRect& rect, const QFont& font,
                            int flags) {
      if (label.visible && !label.text.isEmpty()) out.push_back({prefix + name, rect, label.text, font, flags});
    });
  }
  if (!timer_text_.isEmpty()) out.push_back({"Timer", clock_rect(), timer_text_, clock_font_, Qt::AlignCenter});
  // Gives the resting place at y = 130 even while paint still has the text sliding in.
  if (win_label_.visible && !win_label_.text.isEmpty())
    out.push_back({"WinLabel", QRect(0, 130, SCREEN_W, 60), win_label_.text, win_font_, Qt::AlignCenter});
  return out;
}

// Takes a point in the layer's own coordinates. The first hit wins: side 1 before side 2, and
// within a side the info panel before the bars.
QString HudLayer::tip_at(QPoint at) const {
  if (!game_) return {};
  for (std::int64_t id = 1; id <= 2; ++id) {
    const QString p = QStringLiteral("P%1 ").arg(id);
    // A fighter's own panel names its parts; the innermost part with a tip wins.
    if (PlayerInfo* info = info_panel(id); info && info->isVisible()) {
      const QPoint in = info->mapFrom(window(), mapTo(window(), at));
      if (info->rect().contains(in)) {
        // Null when no child of the panel lies there; the search then goes on to the bars and
        // meters. The loop climbs up to the panel itself and stops at its parent.
        QWidget* part = info->childAt(in);
        for (QWidget* w = part; w && w != info->parentWidget(); w = w->parentWidget())
          if (!w->toolTip().isEmpty()) return p + w->toolTip();
      }
    }
    // geometry() is relative to the parent, and it can be compared with the point because the
    // meters are direct children of this layer.
    const auto over = [&](const QWidget* w) { return w && w->isVisible() && w->geometry().contains(at); };
    // The 5 extra pixels take in the ghost's bar: 1 of gap and 4 of height.
    if (health_bar_rect(id).adjusted(0, 0, 0, 5).contains(at))
      return p + QStringLiteral("health (the thin bar under it: health after the ghost preview's turn)");
    if (super_meter_rect(id).contains(at)) return p + QStringLiteral("super meter");
    if (stock_rect(id).contains(at)) return p + QStringLiteral("stocked super levels");
    if (over(burst_meter(id))) return p + QStringLiteral("burst meter");
    if (over(air_movement_display(id)) || air_caption_rect(id).contains(at))
      return p + (side(id).air_movement_label.isEmpty() ? QStringLiteral("air options") : side(id).air_movement_label);
    if (over(feint_display(id))) return p + QStringLiteral("feints left");
  }
  if (clock_rect().contains(at)) return QStringLiteral("match clock: ticks left");
  return {};
}

QRect HudLayer::stock_rect(std::int64_t id) { return mirrored(id, MARGIN + SUPER_W + 4, 39, 14, 14); }

QRect HudLayer::air_caption_rect(std::int64_t id) { return mirrored(id, MARGIN, 64, 44, 12); }

QRect HudLayer::clock_rect() { return QRect((SCREEN_W - 72) / 2, 6, 72, 24); }

void HudLayer::draw_side(QPainter& p, std::int64_t id) const {
  const Side& s = side(id);
  const bool right = id == 2;
  const int align = right ? Qt::AlignRight : Qt::AlignLeft;

  // Health: the trail behind the bar, the ghost's thin bar and trail under it.
  const QRect bar = health_bar_rect(id);
  // The trail goes first, with background and frame. The health bar follows without them, so the
  // stretch between the two values stays visible in the trail's colour.
  draw_bar(p, bar, s.health_bar_trail, hud::BRICK, right, true);
  const QColor fill = s.health_fill == HealthFill::Armor             ? hud::EMBER
                      : s.health_fill == HealthFill::ProjectileArmor ? hud::TIDE
                                                                     : (right ? hud::SIDE_2 : hud::SIDE_1);
  draw_bar(p, bar, s.health_bar, fill, right, false);
  const QRect ghost = mirrored(id, MARGIN, BAR_Y + BAR_H + 1, BAR_W, 4);
  // update_side switches only the visibility of the ghost's health bar, so this test has to cover
  // its trail as well.
  if (s.ghost_health_bar.visible) {
    p.fillRect(ghost, hud::NIGHT);
    draw_bar(p, ghost, s.ghost_health_bar_trail, hud::BRICK.darker(130), right, false);
    draw_bar(p, ghost, s.ghost_health_bar, QColor(235, 231, 220, 170), right, false);
  }

  // Super meter and its stock.
  const QRect super_rect = super_meter_rect(id);
  draw_bar(p, super_rect, s.super_meter, s.super_fill == SuperFill::Ready ? hud::EMBER : hud::DUST, right,
           true);
  const QRect stock = stock_rect(id);
  p.setPen(QPen(s.num_supers > 0 ? hud::EMBER : hud::RULE, 1.0));
  p.setBrush(hud::NIGHT);
  p.drawEllipse(QRectF(stock).adjusted(0.5, 0.5, -0.5, -0.5));
  p.setFont(bold_font_);
  p.setPen(s.num_supers > 0 ? hud::EMBER : hud::DUST);
  next_text().draw(p, stock, Qt::AlignCenter, stock_digits_[static_cast<std::size_t>(s.num_supers)]);

  // Caption of the air options, beside their pips.
  p.setFont(small_font_);
  p.setPen(hud::DUST);
  // Drawn even when the caption is empty, so that a side always takes 14 layout slots: the stock
  // number, this caption and 12 labels.
  next_text().draw(p, air_caption_rect(id), align | Qt::AlignVCenter, s.air_movement_label);

  each_side_label(id, [&](const char*, const Label& label, const QRect& rect, const QFont& font, int flags) {
    p.setFont(font);
    draw_label(p, label, rect, flags);
  });
}

void HudLayer::paintEvent(QPaintEvent*) {
  if (!game_) return;
  QPainter p(this);
  paint(p);
}

// Each change is reported once: the call stores the new state for the next comparison, so a second
// call in the same frame returns false unless the dim is up. Whatever else paint comes to read
// must also enter PaintedInputs, or its changes go unnoticed.
bool HudLayer::painted_inputs_changed() {
  PaintedInputs now{game_,      size(),     sides_, timer_text_, win_label_, {small_font_, bold_font_, clock_font_, win_font_},
                    super_dim_visible_};
  // The dim draws the fighters again over it, which nothing here tells apart.
  const bool changed = super_dim_visible_ || !painted_inputs_ || !(*painted_inputs_ == now);
  painted_inputs_ = std::move(now);
  return changed;
}

void HudLayer::paint(QPainter& p) const {
  if (!game_) return;
  next_text_ = 0;
  p.setRenderHint(QPainter::TextAntialiasing);
  // The dim comes before the bars and texts, which therefore keep their full brightness above it.
  if (super_dim_visible_) {
    p.fillRect(QRect(0, 0, SCREEN_W, Global::RESOLUTION_HEIGHT), QColor(0, 0, 0, 90));
    for (std::int64_t id = 1; id <= 2; ++id) {
      if (!side(id).super_overlay_visible || !super_overlay) continue;
      // The callback may leave the painter in another state, so it is saved around the call.
      p.save();
      super_overlay(p, id);
      p.restore();
    }
  }
  for (std::int64_t id = 1; id <= 2; ++id) draw_side(p, id);

  // The clock between the bars.
  const QRect clock = clock_rect();
  p.setPen(QPen(hud::RULE, 1.0));
  p.setBrush(hud::NIGHT);
  p.drawRoundedRect(QRectF(clock).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setFont(clock_font_);
  p.setPen(hud::CHALK);
  next_text().draw(p, clock, Qt::AlignCenter, timer_text_);

  // Drawn last, because it takes a layout slot only while it shows and would otherwise shift the
  // slots of the texts after it.
  if (win_label_.visible) {
    p.setFont(win_font_);
    // Slides down into place as it fades in.
    const int drop = static_cast<int>((1.0 - win_label_.opacity) * 30.0);
    // At opacity 0.5 the drop is 15 and the text stands at y = 115; at 1.0 it rests at 130.
    draw_label(p, win_label_, QRect(0, 130 - drop, SCREEN_W, 60), Qt::AlignCenter);
  }
}

}  // namespace app
