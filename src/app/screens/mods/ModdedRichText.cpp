/*
 * Turns a small bracket markup into styled runs and paints them, with some characters moving or
 * fading over time. set_text parses once and stores the runs; layout breaks them into positioned
 * glyphs, both for height queries and again on every paint. paintEvent gives each glyph a fresh
 * colour and offset, lets the run's effect change them from the elapsed seconds, then draws. The
 * timer asks for repaints only while the widget is shown and some run has an effect.
 */
#include "app/screens/mods/ModdedRichText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

namespace app {

namespace {

constexpr int MAX_TAG_CHARS = 64;
constexpr double MAX_FREQ = 60.0;
constexpr double MAX_HEIGHT = 32.0;
// Keeps the divisor in the ghost phase away from zero; a span nearer to zero, of either sign, is
// replaced by this positive value.
constexpr double MIN_SPAN = 0.01;
constexpr double MAX_SPAN = 1000.0;

QColor lerp(const QColor& a, const QColor& b, double s) {
  auto mix = [s](double x, double y) { return std::clamp(x + (y - x) * s, 0.0, 1.0); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                          mix(a.alphaF(), b.alphaF()));
}

// Only "#rgb", "#rrggbb" or "#aarrggbb": no colour names, nothing that reaches outside.
bool parse_hex_color(const QString& text, QColor& out) {
  if (!text.startsWith('#')) return false;
  const int digits = static_cast<int>(text.size()) - 1;
  if (digits != 3 && digits != 6 && digits != 8) return false;
  for (int k = 1; k < text.size(); ++k) {
    // toLatin1 gives 0 for a character outside Latin-1, which fails here, and the cast matters
    // because isxdigit is undefined for most negative values.
    if (!std::isxdigit(static_cast<unsigned char>(text[k].toLatin1()))) return false;
  }
  QColor color(text);
  if (!color.isValid()) return false;
  out = color;
  return true;
}

// Leaves the output untouched on failure, which is how callers keep their defaults. The finite
// test comes before the clamp because a NaN would pass through std::clamp unchanged. A number out
// of range is pulled in: freq=500 becomes 60.
bool parse_number(const QString& text, double low, double high, double& out) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return false;
  out = std::clamp(value, low, high);
  return true;
}

struct Style {
  bool bold = false, italic = false, underline = false, strike = false;
  bool has_color = false;
  QColor color;
  TextEffect effect = TextEffect::None;
  EffectParams params;
};

// Holds the whole style from before the tag, so closing restores it in one step instead of
// clearing a flag: in [b][b]x[/b]y[/b] the y stays bold.
struct Open {
  QString name;
  Style before;
};

TextEffect effect_named(const QString& name) {
  if (name == RichTextPulse::TAG) return TextEffect::Pulse;
  if (name == RichTextRain::TAG) return TextEffect::Rain;
  if (name == RichTextGhost::TAG) return TextEffect::Ghost;
  return TextEffect::None;
}

// Applies an opening tag to the style; false leaves the tag as text.
bool open_tag(const QString& body, Style& style) {
  if (body == "b") return style.bold = true;
  if (body == "i") return style.italic = true;
  if (body == "u") return style.underline = true;
  if (body == "s") return style.strike = true;
  if (body.startsWith("color=")) {
    QColor color;
    if (!parse_hex_color(body.mid(6), color)) return false;
    style.has_color = true;
    style.color = color;
    return true;
  }
  const QStringList words = body.split(' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return false;
  const TextEffect effect = effect_named(words.front());
  if (effect == TextEffect::None) return false;
  // Parameters start afresh for each effect tag, and the style is written only after all words
  // have passed, so a refused tag leaves it alone. A word with no equals sign, or with nothing
  // before it, refuses the whole tag; an unknown key, such as height on a rain tag, is ignored.
  EffectParams params;
  params.freq = effect == TextEffect::Ghost ? 5.0 : 2.0;
  for (qsizetype k = 1; k < words.size(); ++k) {
    const qsizetype eq = words[k].indexOf('=');
    if (eq <= 0) return false;
    const QString key = words[k].left(eq);
    const QString value = words[k].mid(eq + 1);
    // A value that does not read keeps the default, as a missing one would.
    if (key == "freq") {
      parse_number(value, -MAX_FREQ, MAX_FREQ, params.freq);
    } else if (effect == TextEffect::Ghost && key == "span") {
      if (parse_number(value, -MAX_SPAN, MAX_SPAN, params.span) && std::abs(params.span) < MIN_SPAN)
        params.span = MIN_SPAN;
    } else if (effect == TextEffect::Pulse && key == "height") {
      parse_number(value, -MAX_HEIGHT, MAX_HEIGHT, params.height);
    } else if (effect == TextEffect::Pulse && key == "color") {
      params.has_color = parse_hex_color(value, params.color);
    }
  }
  style.effect = effect;
  style.params = params;
  return true;
}

QString tag_name(const QString& body) {
  const qsizetype cut = body.indexOf(QRegularExpression("[ =]"));
  return cut < 0 ? body : body.left(cut);
}

}  // namespace

// The phase shifts by 1/span radians per character, so the fade travels along the text: with the
// default span of 10, characters about 63 apart share the same alpha. The result replaces the
// alpha of the text colour.
void RichTextGhost::apply(CharFx& fx, double t, std::size_t i, const EffectParams& p) {
  fx.color.setAlphaF(std::clamp(std::sin(t * p.freq + static_cast<double>(i) / p.span) * 0.5 + 0.5, 0.0, 1.0));
}

// s swings between 0 and 1. With height=2 the character rises by up to 2 pixels, the minus sign
// meaning upward on screen. Without a colour the target is the character's own colour made opaque,
// so opaque text only moves.
void RichTextPulse::apply(CharFx& fx, double t, const EffectParams& p) {
  const double s = (std::sin(t * p.freq) + 1.0) / 2.0;
  QColor target = p.has_color ? p.color : fx.color;
  target.setAlphaF(1.0);
  fx.color = lerp(fx.color, target, s);
  fx.offset = QPointF(0.0, -s * p.height);
}

// The character and its index give a fixed starting phase r, so neighbours fall out of step while
// each keeps its own rhythm from frame to frame. Over two seconds u runs from 0 to 1, dropping the
// character 8 pixels as it fades to transparent white, then it starts again at the top.
void RichTextRain::apply(CharFx& fx, double t, std::size_t i, char32_t c) {
  const double r = std::fmod(static_cast<double>(c) * 33.33 + static_cast<double>(i) * 4545.5454, 1.0);
  const double u = std::fmod(r + t * 0.5, 1.0);
  fx.offset += QPointF(0.0, u * 8.0);
  fx.color = lerp(fx.color, QColor::fromRgbF(1.0, 1.0, 1.0, 0.0), u);
}

// Text gathers in pending until a tag is accepted, and is emitted before the style changes so that
// it keeps the style it was written under. Only the innermost open tag can be closed: in
// [b][i]x[/b] the [/b] stays as text and both styles run to the end.
std::vector<RichRun> ModdedRichText::parse(const QString& markup) {
  std::vector<RichRun> runs;
  std::vector<Open> open;
  Style style;
  std::size_t shown = 0;
  std::size_t effect_tags = 0;
  bool cut = false;
  auto emit_text = [&](const QString& text) {
    if (text.isEmpty() || cut) return;
    QString piece = text;
    if (shown + static_cast<std::size_t>(piece.size()) > MAX_TEXT_CHARS) {
      piece = piece.left(static_cast<qsizetype>(MAX_TEXT_CHARS - shown));
      // Ends the main loop and turns later calls into no-ops, so the ellipsis is added once. Text
      // of exactly the maximum length is not cut; the next character would do it.
      cut = true;
    }
    shown += static_cast<std::size_t>(piece.size());
    const bool same = !runs.empty() && runs.back().bold == style.bold && runs.back().italic == style.italic &&
                      runs.back().underline == style.underline && runs.back().strike == style.strike &&
                      runs.back().has_color == style.has_color && runs.back().color == style.color &&
                      runs.back().effect == TextEffect::None && style.effect == TextEffect::None;
    if (same) {
      runs.back().text += piece;
    } else {
      RichRun run;
      run.text = piece;
      run.bold = style.bold;
      run.italic = style.italic;
      run.underline = style.underline;
      run.strike = style.strike;
      run.has_color = style.has_color;
      run.color = style.color;
      run.effect = style.effect;
      run.params = style.params;
      runs.push_back(run);
    }
    if (cut) runs.back().text += QChar(0x2026);
  };

  qsizetype pos = 0;
  QString pending;
  while (pos < markup.size() && !cut) {
    const QChar ch = markup[pos];
    if (ch != '[') {
      pending += ch;
      ++pos;
      continue;
    }
    const qsizetype close = markup.indexOf(']', pos + 1);
    if (close < 0 || close - pos - 1 > MAX_TAG_CHARS) {
      pending += ch;
      ++pos;
      continue;
    }
    const QString body = markup.mid(pos + 1, close - pos - 1);
    bool taken = false;
    if (body.startsWith('/')) {
      const QString name = body.mid(1);
      if (!open.empty() && open.back().name == name) {
        emit_text(pending);
        pending.clear();
        style = open.back().before;
        open.pop_back();
        taken = true;
      }
    } else {
      Style next = style;
      const bool effect = effect_named(tag_name(body)) != TextEffect::None;
      // Effect tags are counted when opened and closing gives nothing back, so the limit holds for
      // the whole text and not for nesting depth.
      if ((!effect || effect_tags < MAX_EFFECT_TAGS) && open_tag(body, next)) {
        emit_text(pending);
        pending.clear();
        open.push_back({tag_name(body), style});
        style = next;
        if (effect) ++effect_tags;
        taken = true;
      }
    }
    if (taken) {
      pos = close + 1;
    } else {
      // Only the bracket itself becomes text and reading resumes right after it, so in "[x [b]y"
      // the inner [b] still takes effect.
      pending += ch;
      ++pos;
    }
  }
  emit_text(pending);
  if (!cut && pos < markup.size()) runs.back().text += QChar(0x2026);
  return runs;
}

ModdedRichText::ModdedRichText(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(MIN_HEIGHT);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  timer_.setInterval(FRAME_MS);
  connect(&timer_, &QTimer::timeout, this, [this] { update(); });
  clock_.start();
}

void ModdedRichText::set_text(const QString& markup) {
  markup_ = markup;
  runs_ = parse(markup);
  // With effects but hidden, the timer is left alone; showEvent starts it when the widget appears.
  if (has_effects() && isVisible())
    timer_.start();
  else if (!has_effects())
    timer_.stop();
  updateGeometry();
  update();
}

QString ModdedRichText::plain_text() const {
  QString text;
  for (const RichRun& run : runs_) text += run.text;
  return text;
}

bool ModdedRichText::has_effects() const {
  return std::any_of(runs_.begin(), runs_.end(), [](const RichRun& r) { return r.effect != TextEffect::None; });
}

QFont ModdedRichText::font_for(const RichRun& run) const {
  QFont f = font();
  f.setBold(run.bold);
  f.setItalic(run.italic);
  f.setUnderline(run.underline);
  f.setStrikeOut(run.strike);
  return f;
}

// Positions are baselines, and lines are spaced by the widget's own font whatever the run. With a
// null list only the height is wanted, but a local one is still filled because wrapping needs the
// earlier positions.
int ModdedRichText::layout(int width, std::vector<Glyph>* glyphs) const {
  const QFontMetricsF base(font());
  const double line = base.lineSpacing();
  double x = 0.0;
  double y = base.ascent();
  const double limit = std::max(1, width);
  std::size_t line_start = glyphs ? glyphs->size() : 0;
  std::size_t last_space = static_cast<std::size_t>(-1);
  std::vector<Glyph> local;
  std::vector<Glyph>& out = glyphs ? *glyphs : local;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const QFontMetricsF metrics(font_for(runs_[r]));
    const QString& text = runs_[r].text;
    for (qsizetype k = 0; k < text.size(); ++k) {
      char32_t code = text[k].unicode();
      QString piece(text[k]);
      if (text[k].isHighSurrogate() && k + 1 < text.size()) {
        piece += text[k + 1];
        code = QChar::surrogateToUcs4(text[k], text[k + 1]);
        ++k;
      }
      if (code == '\n') {
        x = 0.0;
        y += line;
        line_start = out.size();
        last_space = static_cast<std::size_t>(-1);
        continue;
      }
      const double advance = metrics.horizontalAdvance(piece);
      if (x + advance > limit && out.size() > line_start) {
        // Wrap at the last space of the line when there is one, else inside the word.
        std::size_t move_from = out.size();
        if (last_space != static_cast<std::size_t>(-1) && last_space + 1 < out.size()) move_from = last_space + 1;
        // Moves the tail of the line down and x back with it. With a limit of 50 and characters 10
        // wide, the e of "ab cdef" would start at 50: c moves from 30 to 0, d to 10, and e follows
        // at 20. Where nothing moves, the shift is x itself and the new line starts at 0.
        const double shift = move_from < out.size() ? out[move_from].pos.x() : x;
        y += line;
        for (std::size_t g = move_from; g < out.size(); ++g) out[g].pos = QPointF(out[g].pos.x() - shift, y);
        x -= shift;
        line_start = move_from;
        last_space = static_cast<std::size_t>(-1);
      }
      if (code == ' ') last_space = out.size();
      out.push_back({r, piece, code, QPointF(x, y)});
      x += advance;
    }
  }
  return static_cast<int>(std::ceil(y + base.descent()));
}

int ModdedRichText::heightForWidth(int width) const { return std::max(MIN_HEIGHT, layout(width, nullptr) + 10); }

QSize ModdedRichText::sizeHint() const { return {240, heightForWidth(240)}; }
QSize ModdedRichText::minimumSizeHint() const { return {40, MIN_HEIGHT}; }

void ModdedRichText::paintEvent(QPaintEvent*) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(static_cast<std::size_t>(plain_text().size()));
  layout(width(), &glyphs);
  QPainter painter(this);
  const double t = static_cast<double>(clock_.elapsed()) / 1000.0;
  const QColor own = palette().color(QPalette::WindowText);
  // Counts glyphs, so newlines take no number and a surrogate pair takes one.
  std::size_t index = 0;
  std::size_t current_run = static_cast<std::size_t>(-1);
  for (const Glyph& g : glyphs) {
    const RichRun& run = runs_[g.run];
    if (g.run != current_run) {
      painter.setFont(font_for(run));
      current_run = g.run;
    }
    CharFx fx{run.has_color ? run.color : own, QPointF()};
    switch (run.effect) {
      case TextEffect::Ghost: RichTextGhost::apply(fx, t, index, run.params); break;
      case TextEffect::Pulse: RichTextPulse::apply(fx, t, run.params); break;
      case TextEffect::Rain: RichTextRain::apply(fx, t, index, g.code); break;
      case TextEffect::None: break;
    }
    painter.setPen(fx.color);
    painter.drawText(g.pos + fx.offset + QPointF(0, 4), g.text);
    ++index;
  }
}

void ModdedRichText::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (has_effects()) timer_.start();
}

// The clock is not stopped, so at the next showing the effects stand where they would have been
// without a pause.
void ModdedRichText::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace app
