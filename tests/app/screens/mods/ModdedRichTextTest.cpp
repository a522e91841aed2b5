// Mod descriptions are untrusted: the markup reader keeps only its own tags, shows anything else as
// written, and bounds the text and the effect tags; the three effects follow their formulas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <numbers>

#include "app/screens/mods/ModdedRichText.h"

namespace app {
namespace {

// Joins the runs back into the text a reader would see. Tags the parser accepted are gone from it,
// and refused ones are still there as characters.
QString plain(const std::vector<RichRun>& runs) {
  QString text;
  for (const RichRun& run : runs) text += run.text;
  return text;
}

// Counts runs, not tags or characters. The two agree in the bounds test because each tag there
// holds a single unstyled letter.
int effect_runs(const std::vector<RichRun>& runs, TextEffect effect) {
  int count = 0;
  for (const RichRun& run : runs) count += run.effect == effect ? 1 : 0;
  return count;
}

TEST(ModdedRichTextParse, KeepsOwnTagsAndShowsEverythingElseAsWritten) {
  struct Case {
    const char* markup;
    const char* shown;
  };
  // Refusing an opening tag also leaves its closing tag as text, as with [color=red], where a
  // named colour is not accepted. A known tag that is never closed is still consumed, so "[b]open
  // to the end" loses its "[b]".
  const Case cases[] = {
      {"[b]bold[/b] plain", "bold plain"},
      {"[color=#ff0000]red[/color]", "red"},
      {"[pulse color=#00ff00 height=3]up[/pulse]", "up"},
      {"[rain]drops[/rain][ghost freq=2 span=4]boo[/ghost]", "dropsboo"},
      // Tags that reach outside, or that we do not know, stay as text.
      {"[url=https://example.invalid]go[/url]", "[url=https://example.invalid]go[/url]"},
      {"[img]res://icon.png[/img]", "[img]res://icon.png[/img]"},
      {"[color=red]named[/color]", "[color=red]named[/color]"},
      {"[font=/etc/passwd]x[/font]", "[font=/etc/passwd]x[/font]"},
      // A close that matches nothing open, a tag never closed, a bracket that never ends.
      {"a[/b]c", "a[/b]c"},
      {"[b]open to the end", "open to the end"},
      {"[b unclosed", "[b unclosed"},
      {"[pulse freq]x[/pulse]", "[pulse freq]x[/pulse]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain(ModdedRichText::parse(c.markup)), QString(c.shown)) << c.markup;
  }
}

TEST(ModdedRichTextParse, ReadsStylesAndEffectParameters) {
  // The nested bold and colour tags around "x" give one run carrying both styles, and "p" gives
  // the second.
  const auto runs = ModdedRichText::parse("[b][color=#112233]x[/color][/b][pulse color=#00ff00 height=3 freq=4]p[/pulse]");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_TRUE(runs[0].has_color);
  EXPECT_EQ(runs[0].color, QColor("#112233"));
  EXPECT_EQ(runs[1].effect, TextEffect::Pulse);
  EXPECT_DOUBLE_EQ(runs[1].params.height, 3.0);
  EXPECT_DOUBLE_EQ(runs[1].params.freq, 4.0);
  EXPECT_EQ(runs[1].params.color, QColor("#00ff00"));
  // Defaults, and values that do not read or would stall keep to safe ones.
  const auto ghost = ModdedRichText::parse("[ghost]g[/ghost][ghost span=0 freq=1e300]h[/ghost][pulse height=x]i[/pulse]");
  ASSERT_EQ(ghost.size(), 3u);
  EXPECT_DOUBLE_EQ(ghost[0].params.freq, 5.0);
  EXPECT_DOUBLE_EQ(ghost[0].params.span, 10.0);
  // A span of 0 must be replaced by some nonzero value, and the huge frequency brought down to 60
  // or less. The exact results are left open.
  EXPECT_GT(std::abs(ghost[1].params.span), 0.0);
  EXPECT_LE(ghost[1].params.freq, 60.0);
  EXPECT_DOUBLE_EQ(ghost[2].params.freq, 2.0);
  EXPECT_DOUBLE_EQ(ghost[2].params.height, 0.0);
}

TEST(ModdedRichTextParse, BoundsTextLengthAndEffectCount) {
  QString many;
  // Enough tags to pass the limit. Those beyond it must stay readable as written, not vanish.
  for (int i = 0; i < 200; ++i) many += "[rain]x[/rain]";
  const auto runs = ModdedRichText::parse(many);
  EXPECT_EQ(effect_runs(runs, TextEffect::Rain), static_cast<int>(ModdedRichText::MAX_EFFECT_TAGS));
  EXPECT_TRUE(plain(runs).contains("[rain]x[/rain]"));

  const auto long_runs = ModdedRichText::parse(QString(100000, 'a'));
  // The extra character is the ellipsis, U+2026, that marks the cut.
  EXPECT_EQ(plain(long_runs).size(), static_cast<qsizetype>(ModdedRichText::MAX_TEXT_CHARS) + 1);
  EXPECT_TRUE(plain(long_runs).endsWith(QChar(0x2026)));
}

TEST(TextEffects, GhostPulseAndRainFollowTheirFormulas) {
  EffectParams ghost;
  ghost.freq = 5.0;
  CharFx fx{QColor(10, 20, 30), {}};
  RichTextGhost::apply(fx, 0.0, 0, ghost);
  // The tolerance leaves room for QColor storing its channels as 16-bit integers. Ghost changes
  // the alpha and leaves the red channel as it was.
  EXPECT_NEAR(fx.color.alphaF(), 0.5, 1e-3);
  EXPECT_EQ(fx.color.red(), 10);

  EffectParams pulse;
  pulse.freq = 2.0;
  // With freq 2, t * freq is pi / 2, the peak of the sine.
  const double top = std::numbers::pi / 4.0;  // sin(t * freq) = 1
  CharFx still{QColor::fromRgbF(0.2, 0.4, 0.6, 0.3), {}};
  // Without a pulse colour the character keeps its own red of 0.2, while its alpha rises from 0.3
  // to 1 at the peak.
  RichTextPulse::apply(still, top, pulse);
  EXPECT_EQ(still.offset, QPointF(0, 0));  // no height: never moves
  EXPECT_NEAR(still.color.alphaF(), 1.0, 1e-3);
  EXPECT_NEAR(still.color.redF(), 0.2, 1e-3);
  pulse.height = 4.0;
  pulse.has_color = true;
  pulse.color = QColor::fromRgbF(1.0, 0.0, 0.0, 0.2);
  CharFx up{QColor::fromRgbF(0.0, 0.0, 1.0, 1.0), {}};
  // At the peak the character is lifted by the full height, negative because y grows downwards in
  // Qt. It takes the pulse colour's red, but its alpha is 1 and not the pulse colour's 0.2.
  RichTextPulse::apply(up, top, pulse);
  EXPECT_NEAR(up.offset.y(), -4.0, 1e-6);
  EXPECT_NEAR(up.color.redF(), 1.0, 1e-3);
  EXPECT_NEAR(up.color.alphaF(), 1.0, 1e-3);

  // Time is held at 0, so the offset can vary with the index and the character alone.
  auto rain_offset = [](std::size_t i, char32_t c) {
    CharFx r{QColor(Qt::white), {}};
    RichTextRain::apply(r, 0.0, i, c);
    return r.offset.y();
  };
  EXPECT_NE(rain_offset(3, U'a'), rain_offset(3, U'b'));
  // Equal input must give an equal offset: a fresh random value on each call would make the drops
  // jitter.
  EXPECT_DOUBLE_EQ(rain_offset(3, U'a'), rain_offset(3, U'a'));
  for (char32_t c : {U'a', U'z', U'?'}) {
    EXPECT_GE(rain_offset(7, c), 0.0);
    EXPECT_LT(rain_offset(7, c), 8.0);
  }
}

TEST(ModdedRichTextWidget, OneLineIsStillEightyHighAndOnlyEffectsAnimate) {
  QWidget screen;
  screen.resize(400, 300);
  // The screen is the label's parent and deletes it, so the test does not.
  auto* label = new ModdedRichText(&screen);
  label->set_text("one line");
  screen.show();
  EXPECT_GE(label->minimumSizeHint().height(), ModdedRichText::MIN_HEIGHT);
  // One line needs less than the minimum, so the height is exactly MIN_HEIGHT.
  EXPECT_EQ(label->heightForWidth(400), ModdedRichText::MIN_HEIGHT);
  EXPECT_FALSE(label->animating());
  // The text changes while the label is already visible, so set_text itself has to start the
  // animation.
  label->set_text("[ghost]boo[/ghost]");
  EXPECT_TRUE(label->animating());
  // Hiding the parent hides the label too, and that must stop the animation even though the text
  // still has an effect.
  screen.hide();
  EXPECT_FALSE(label->animating());
}

}  // namespace
}  // namespace app
