// The wizard's HUD part over a wizard's fields: the hover bar's value, dimming and fill, the droplets
// in each side's order, and the flame wave's charge.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "app/characters/wizard/WizardPlayerInfo.h"
#include "characters/wizard/Wizard.h"

namespace app {
namespace {

using characters::wizard::Wizard;

TEST(WizardPlayerInfo, HoverBarValueDimmingAndFill) {
  struct Case {
    std::int64_t gauge;
    bool hovering, fast_falling;
    double opacity;
    const char* fill;
  };
  // The first two rows pin the boundary: a gauge of exactly 250 is still dimmed, 251 is at full
  // opacity. The last two show that hovering and fast falling each switch the fill.
  const Case cases[] = {{250, false, false, 0.25, "grav_bar3"},
                        {251, false, false, 1.0, "grav_bar3"},
                        {900, true, false, 1.0, "grav_bar4"},
                        {900, false, true, 1.0, "grav_bar4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge);
    // A new wizard and HUD part for each row, so nothing carries over from the row before.
    Wizard w;
    w.hover_left = c.gauge;
    w.hovering = c.hovering;
    w.fast_falling = c.fast_falling;
    WizardPlayerInfo info;
    info.set_fighter(w, 1);
    info.frame(w);
    EXPECT_EQ(info.hover_bar()->value(), c.gauge);
    EXPECT_EQ(info.hover_bar()->maximum(), 1200);
    EXPECT_DOUBLE_EQ(info.hover_opacity(), c.opacity);
    EXPECT_EQ(info.hover_fill().toStdString(), c.fill);
  }
}

TEST(WizardPlayerInfo, DropletsLightFromEachSidesOuterEnd) {
  struct Case {
    std::int64_t player;
    std::int64_t charges;
    bool lit[3];  // droplets "1", "2", "3"
  };
  // Side 1 fills from droplet "3" downwards and side 2 from "1" upwards: two charges light "2" and
  // "3" for side 1, while one charge lights only "1" for side 2.
  const Case cases[] = {{1, 1, {false, false, true}},
                        {1, 2, {false, true, true}},
                        {2, 1, {true, false, false}},
                        {2, 3, {true, true, true}},
                        {1, 0, {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + "/" + std::to_string(c.charges));
    Wizard w;
    w.geyser_charge = c.charges;
    WizardPlayerInfo info;
    info.set_fighter(w, c.player);
    info.frame(w);
    // Droplets count from 1 and the array from 0. An unlit droplet is drawn at half opacity, not
    // hidden.
    for (int n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(info.droplet_opacity(n), c.lit[n - 1] ? 1.0 : 0.5) << n;
  }
}

TEST(WizardPlayerInfo, FlameChargeIsEmptyWhileAWaveIsOutAndFillsDuringTheCooldown) {
  struct Case {
    bool can;
    std::int64_t cooldown;
    int value;
  };
  // While a wave may be cast the value is 30 less the cooldown, so 10 ticks left give 20. The
  // first row has no cooldown and would read 30, but can_flame_wave being false holds it at 0.
  const Case cases[] = {{false, 0, 0}, {true, 30, 0}, {true, 10, 20}, {true, 0, 30}};
  for (const Case& c : cases) {
    Wizard w;
    w.can_flame_wave = c.can;
    w.flame_wave_cooldown = c.cooldown;
    WizardPlayerInfo info;
    info.set_fighter(w, 1);
    info.frame(w);
    EXPECT_EQ(info.flame_charge()->value(), c.value);
    EXPECT_EQ(info.flame_charge()->maximum(), 30);
  }
  // Here frame runs on a default wizard without set_fighter before it.
  Wizard w;
  WizardPlayerInfo info;
  info.frame(w);
  EXPECT_DOUBLE_EQ(info.spark_speed_opacity(), 0.6);
}

}  // namespace
}  // namespace app
