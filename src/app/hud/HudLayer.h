#pragma once
// The heads-up display over the match: for each side the health bar with its damage trail, the
// ghost preview's health bar and trail, the super meters with the stocked levels, the burst meter, air
// options, feints, combo counter, the name in the name colour, and the status labels (counter hit,
// guard break, brace, advantage, missing initiative, sadness, combo damage, hits, exact health);
// shared, the match clock, the win label, the dim of a super freeze and the ghost's next-turn readouts.
// Each match it also makes the two fighters' info panels (PlayerInfo, with the portraits) and drives the
// extra-information labels.
//
// The HUD reads the bound match once per physics tick (physics_tick) into the fields below and draws
// them with QPainter; it never writes to the simulation. Texts are rebuilt only when the number under
// them changes, so a steady frame allocates nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/hud/PlayerInfo.h"
#include "app/kit/LaidOutText.h"

class QPainter;

namespace sim {
class Fighter;
class Game;
struct GhostMarks;
}  // namespace sim

namespace app {

class AirMovementDisplay;
class BurstMeter;
class ComboCounter;
class FeintDisplay;
class Global;
class HudVelocityLabel;
class PlayerInfoRegistry;

class HudLayer : public QWidget {
  Q_OBJECT

 public:
  // Health units a trail falls per physics tick while it lies above its target.
  static constexpr double TRAIL_DRAIN_RATE = 25.0;
  // Ticks the win label takes to come into view.
  static constexpr int WIN_ENTRANCE_TICKS = 20;

  // A progress bar's state: range 0 to max.
  struct Bar {
    double value = 0.0;
    double max = 100.0;
    bool visible = true;
    bool operator==(const Bar&) const = default;
  };
  enum class HealthFill { Plain, Armor, ProjectileArmor };
  enum class SuperFill { Charging, Ready };
  struct Label {
    QString text;
    bool visible = false;
    QColor color;
    double opacity = 1.0;
    bool operator==(const Label&) const = default;
  };

  // Everything one side shows.
  struct Side {
    Bar health_bar;
    Bar health_bar_trail;
    Bar ghost_health_bar;
    Bar ghost_health_bar_trail;
    Bar super_meter;
    Bar active_super_meter;
    int num_supers = 0;  // the level counter's frame, 0 to 9
    HealthFill health_fill = HealthFill::Plain;
    SuperFill super_fill = SuperFill::Charging;
    Label username;
    QString air_movement_label;
    Label counter_label;
    Label guard_break_label;
    Label brace_label;
    Label advantage_label;
    Label initiative_marker;
    Label sadness_label;
    Label dmg_label;
    Label hit_label;
    Label hp_count;
    Label next_turn_ready_label;
    Label next_turn_hit_label;
    // The show-style toggle: pressed (the style shows) and whether it is offered.
    bool show_style = true;
    bool show_style_visible = false;
    // Whether the portrait last asked for was the styled one.
    bool portrait_styled = false;
    // During a super freeze: this side's fighter is drawn again above the dim.
    bool super_overlay_visible = false;
    // Last numbers behind the texts, so a text is built only when its number changes.
    std::int64_t shown_combo_count = -1;
    std::int64_t shown_combo_damage = -1;
    std::int64_t shown_hp = -1;
    std::int64_t shown_max_hp = -1;
    int shown_sadness = -1;
    std::string shown_ready_mark;
    std::string shown_hit_mark;
    bool operator==(const Side&) const = default;
  };

  // A null registry means the game's one (the fighters' own info panel parts).
  explicit HudLayer(Global& global, QWidget* parent = nullptr, const PlayerInfoRegistry* registry = nullptr);
  ~HudLayer() override;

  // ---- Binding ----
  // Binds the HUD to a match that has started and shows it (null: unbinds and hides).
  void init(sim::Game* game);
  // The match is about to be freed: the HUD stops changing until the next init.
  void unbind();
  const sim::Game* game() const { return game_; }
  // The ghost preview's match and its marks per side (null: none).
  void set_ghost(const sim::Game* ghost, const sim::GhostMarks* p1_marks = nullptr,
                 const sim::GhostMarks* p2_marks = nullptr);

  // ---- Per tick ----
  void physics_tick();
  void on_game_won(std::int64_t winner);
  // Moves a trail toward its target: down by TRAIL_DRAIN_RATE (never past it), up at once.
  static void drain_health_trail(Bar& trail, double target);
  // The playback speed of the super effects for a freeze of that many ticks; 1 for none.
  static double super_speed_scale(std::int64_t ticks);
  // The "SAD!" warning's blink at a running time in seconds: on for the first half of every 0.25 s.
  static bool sad_blink_on(double seconds);
  // Whether a label that blinks on the even (or odd) beat shows this tick.
  bool blink_on(bool even_beat) const;
  // Whether side 1 or 2's action panel is on screen (the initiative markers need it); none: hidden.
  std::function<bool(std::int64_t side)> action_panel_visible;
  // The application's running time in seconds (tests set their own).
  std::function<double()> clock;

  // ---- Portraits ----
  // Makes a side's portrait: the fighter in its side's default colour, or in its applied style when
  // `styled`. None: the portrait frames stay empty.
  using PortraitProvider =
      std::function<QPixmap(const sim::Fighter& fighter, std::int64_t side, bool styled)>;
  void set_portrait_provider(PortraitProvider provider) { portrait_provider_ = std::move(provider); }
  // Recolours one side's portrait: styled while its show-style toggle is pressed, the fighter has a
  // style and custom colours are on; else in the side's colour. Nothing without a match or fighter.
  void refresh_portrait_style(std::int64_t id);
  // The show-style toggle of a side changed (the main scene applies the style to the fighter).
  void set_show_style(std::int64_t id, bool pressed);

  // ---- Super freeze ----
  // Draws side 1 or 2's fighter as it stands in the match, in the HUD's pixels, above the dim of its super
  // freeze (the match view's drawing). None: the dim covers both fighters.
  std::function<void(QPainter& painter, std::int64_t side)> super_overlay;

  // ---- What the HUD shows ----
  Side& side(std::int64_t id) { return sides_[id == 2 ? 1 : 0]; }
  const Side& side(std::int64_t id) const { return sides_[id == 2 ? 1 : 0]; }
  const QString& timer_text() const { return timer_text_; }
  const Label& win_label() const { return win_label_; }
  bool super_dim_visible() const { return super_dim_visible_; }
  bool super_started() const { return super_started_; }
  std::int64_t prev_super(std::int64_t id) const { return prev_super_[id == 2 ? 1 : 0]; }
  AirMovementDisplay* air_movement_display(std::int64_t id) const { return air_[id == 2 ? 1 : 0]; }
  FeintDisplay* feint_display(std::int64_t id) const { return feints_[id == 2 ? 1 : 0]; }
  BurstMeter* burst_meter(std::int64_t id) const { return bursts_[id == 2 ? 1 : 0]; }
  ComboCounter* combo_counter(std::int64_t id) const { return combos_[id == 2 ? 1 : 0]; }
  HudVelocityLabel* extra_info_label(std::int64_t id) const { return extra_info_[id == 2 ? 1 : 0]; }
  // The info panel of the bound match's side (null before the first match, or once it freed itself).
  PlayerInfo* info_panel(std::int64_t id) const { return info_[id == 2 ? 1 : 0]; }

  // ---- Layout (logical pixels of the 640x360 screen) ----
  // The health bar of side 1 or 2; side 2 mirrors side 1 and fills from the right.
  static QRect health_bar_rect(std::int64_t id);
  static QRect super_meter_rect(std::int64_t id);
  // The circle of the stocked super levels, the air options' caption and the match clock.
  static QRect stock_rect(std::int64_t id);
  static QRect air_caption_rect(std::int64_t id);
  static QRect clock_rect();
  // The info panel's own place in the HUD, until the bottom bar moves it: beside the meters, above the
  // stage, so the portraits never cover the fighters.
  static QRect info_panel_rect(std::int64_t id);
  // One text the HUD draws itself: where, in which font and alignment, and what it reads now.
  struct DrawnText {
    QString name;
    QRect rect;
    QString text;
    QFont font;
    int flags = 0;
  };
  // What the HUD part at a point of the layer is, in the names the game gives its resources (the
  // fighters' own panels name theirs); empty where no part stands.
  QString tip_at(QPoint at) const;
  // The texts that show now (a label that is hidden or empty is left out), in drawing order; the
  // drawing uses the same places, so a layout check of these is a check of the screen.
  std::vector<DrawnText> drawn_texts() const;
  // The layer's own picture (its children aside) on a painter begun for it.
  void paint(QPainter& p) const;
  // Whether anything paint draws from reads other than at the last call (true at the first, after
  // forget_painted_inputs and while the super dim shows the fighters): a frame that finds nothing
  // changed need not record the picture again.
  bool painted_inputs_changed();
  void forget_painted_inputs() { painted_inputs_.reset(); }

 Q_SIGNALS:
  // Each match's new info panels, for whoever lays them out (either may be null).
  void info_panels_changed(PlayerInfo* p1, PlayerInfo* p2);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void bind_names();
  void make_info_panels();
  void update_side(std::int64_t id);
  void sync_next_turn_info();
  void draw_side(QPainter& p, std::int64_t id) const;
  void draw_bar(QPainter& p, const QRect& rect, const Bar& bar, const QColor& color, bool from_right,
                bool frame) const;
  void draw_label(QPainter& p, const Label& label, const QRect& rect, int flags) const;
  // The next text of a paint, drawn from the layout kept for its place in the paint's order.
  LaidOutText& next_text() const;
  // Calls f(name, label, rect, font, flags) for each of a side's labels in drawing order.
  template <class F>
  void each_side_label(std::int64_t id, F&& f) const;
  const sim::Fighter* fighter(std::int64_t id) const { return fighters_[id == 2 ? 1 : 0]; }

  Global& global_;
  // Fonts and the stock's digits, made once: drawing builds none of them.
  QFont small_font_;
  QFont bold_font_;
  QFont clock_font_;
  QFont win_font_;
  std::array<QString, 10> stock_digits_;
  // The texts' lines as last laid out, one per text in the order a paint draws them.
  mutable std::vector<LaidOutText> texts_;
  mutable std::size_t next_text_ = 0;
  const sim::Game* game_ = nullptr;
  std::array<const sim::Fighter*, 2> fighters_{};
  const sim::Game* ghost_ = nullptr;
  std::array<const sim::GhostMarks*, 2> ghost_marks_{};
  std::array<Side, 2> sides_;
  std::array<std::int64_t, 2> prev_super_{};
  std::array<AirMovementDisplay*, 2> air_{};
  std::array<FeintDisplay*, 2> feints_{};
  std::array<BurstMeter*, 2> bursts_{};
  std::array<ComboCounter*, 2> combos_{};
  std::array<HudVelocityLabel*, 2> extra_info_{};
  std::array<QPointer<PlayerInfo>, 2> info_{};
  const PlayerInfoRegistry* registry_ = nullptr;
  PortraitProvider portrait_provider_;
  QString timer_text_;
  std::int64_t shown_ticks_left_ = -1;
  Label win_label_;
  int win_entrance_ = 0;
  bool super_dim_visible_ = false;
  bool super_started_ = false;
  std::uint64_t game_won_connection_ = 0;
  sim::Game* signal_game_ = nullptr;
  // What the last painted_inputs_changed found paint drawing from.
  struct PaintedInputs {
    const sim::Game* game = nullptr;
    QSize size;
    std::array<Side, 2> sides;
    QString timer_text;
    Label win_label;
    std::array<QFont, 4> fonts;
    bool super_dim = false;
    bool operator==(const PaintedInputs&) const = default;
  };
  std::optional<PaintedInputs> painted_inputs_;
};

}  // namespace app
