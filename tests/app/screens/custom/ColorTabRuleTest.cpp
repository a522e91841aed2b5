// Which colour tab a loaded style opens on: the presets' tab only when the presets can give its
// colours (a preset body colour and, with the outline on, the same preset's outline).
#include <gtest/gtest.h>

#include <optional>

#include "app/screens/custom/CustomizationScreen.h"

namespace app {
namespace {

engine::Color hex(unsigned rgb) {
  return engine::Color{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0};
}

TEST(ColorTabRuleTest, AdvancedOnlyWhenThePresetsCannotGiveTheColours) {
  struct Case {
    const char* what;
    std::optional<engine::Color> body, outline, extra;
    bool use_outline;
    bool advanced;
  } cases[] = {
      {"no colours", std::nullopt, std::nullopt, std::nullopt, false, false},
      {"preset 1 with its outline", hex(0x94e4ff), hex(0x04579a), std::nullopt, true, false},
      {"preset 1 body, preset 2 outline", hex(0x94e4ff), hex(0x85001f), std::nullopt, true, true},
      {"the same with the outline off", hex(0x94e4ff), hex(0x85001f), std::nullopt, false, false},
      {"a body colour of no preset", hex(0x123456), std::nullopt, std::nullopt, false, true},
      {"an outline of no preset", hex(0x94e4ff), hex(0x123456), std::nullopt, true, true},
      {"an outline of no preset, off", hex(0x94e4ff), hex(0x123456), std::nullopt, false, false},
      {"any extra colour", hex(0x94e4ff), hex(0x04579a), hex(0x94e4ff), true, true},
      {"outline only, a preset one", std::nullopt, hex(0x04579a), std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    sim::StyleRecord style;
    style.character_color = c.body;
    style.outline_color = c.outline;
    style.extra_color_2 = c.extra;
    style.use_outline = c.use_outline;
    EXPECT_EQ(CustomizationScreen::_style_uses_advanced_colors(style), c.advanced) << c.what;
  }
}

}  // namespace
}  // namespace app
