#pragma once
// The label mod descriptions are shown in. Descriptions come from mod packages, so the markup is our
// own and small: the ordinary tags b, i, u, s and color=#hex, plus the effects "pulse", "rain" and
// "ghost". Any other tag, a malformed one or one past the limits stays in the text as written. Nothing
// in the markup can load a resource or open an address; the text and the number of effect tags are
// bounded so that a description cannot slow the frame.

#include <cstddef>
#include <string>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace app {

// A character as an effect sees it: its colour and its offset in pixels.
struct CharFx {
  QColor color;
  QPointF offset;
};

enum class TextEffect { None, Pulse, Rain, Ghost };

struct EffectParams {
  double freq = 0.0;
  double span = 10.0;
  double height = 0.0;
  bool has_color = false;
  QColor color;
};

// The three effects, per character: t seconds since the label entered the tree, i the index in the
// label's whole text, c the code point.
struct RichTextGhost {
  static constexpr const char* TAG = "ghost";
  static void apply(CharFx& fx, double t, std::size_t i, const EffectParams& p);
};
struct RichTextPulse {
  static constexpr const char* TAG = "pulse";
  static void apply(CharFx& fx, double t, const EffectParams& p);
};
struct RichTextRain {
  static constexpr const char* TAG = "rain";
  static void apply(CharFx& fx, double t, std::size_t i, char32_t c);
};

struct RichRun {
  QString text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool has_color = false;
  QColor color;
  TextEffect effect = TextEffect::None;
  EffectParams params;
};

class ModdedRichText : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MIN_HEIGHT = 80;
  // Longer descriptions are cut; the cut is shown with an ellipsis.
  static constexpr std::size_t MAX_TEXT_CHARS = 4000;
  // Effect tags past this count show as text.
  static constexpr std::size_t MAX_EFFECT_TAGS = 24;
  static constexpr int FRAME_MS = 33;

  explicit ModdedRichText(QWidget* parent = nullptr);

  void set_text(const QString& markup);
  const QString& markup() const { return markup_; }
  // The text as shown, tags removed.
  QString plain_text() const;
  const std::vector<RichRun>& runs() const { return runs_; }
  bool animating() const { return timer_.isActive(); }

  // The markup read into runs; exposed for the tests.
  static std::vector<RichRun> parse(const QString& markup);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Glyph {
    std::size_t run = 0;
    QString text;
    char32_t code = 0;
    QPointF pos;  // baseline origin
  };
  // Lays the runs out into glyphs for the width; returns the height used.
  int layout(int width, std::vector<Glyph>* glyphs) const;
  QFont font_for(const RichRun& run) const;
  bool has_effects() const;

  QString markup_;
  std::vector<RichRun> runs_;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace app
