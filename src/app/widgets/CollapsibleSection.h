#pragma once
// A section of the style editors' long settings lists that opens and closes under a header. The
// settings are placed in the section's own vertical layout; when the section is set up (at its first
// polish, before it is first shown, or by setup()) they move, in their order, into the inner box
// Content under the header button Header and the flat-view caption HeaderLabel. Opening and closing
// shows or hides Content only, so each setting keeps its own visibility; flat view shows every
// section's content without the button, and leaves each section's own open state alone.
//
// The theme tells an open header how bright to be: the header's panel colours of the looks normal,
// hover and pressed come from the style sheet as the properties panelNormal, panelHover and
// panelPressed (plain colours, the same as the theme's panels of those looks). An open section mixes
// PANEL_LIGHTEN of white into each given colour, always from the theme's own, so repeated refreshes
// never lighten twice; a look without a plain colour (a gradient, an image) is left as the theme draws it.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace app {

class SectionHeader : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QColor panelNormal MEMBER panel_normal)
  Q_PROPERTY(QColor panelHover MEMBER panel_hover)
  Q_PROPERTY(QColor panelPressed MEMBER panel_pressed)

 public:
  explicit SectionHeader(QWidget* parent = nullptr) : QPushButton(parent) {}

  // Invalid where the theme gives no plain colour.
  QColor panel_normal;
  QColor panel_hover;
  QColor panel_pressed;
};

class CollapsibleSection : public QWidget {
  Q_OBJECT

 public:
  enum class Level { TOP = 0, SUB = 1 };

  static inline const QColor COLOR_TOP = QColor::fromRgbF(0.392157f, 0.823529f, 0.419608f, 1.0f);
  static inline const QColor COLOR_SUB = QColor::fromRgbF(0.95f, 0.85f, 0.4f, 1.0f);
  static constexpr double PANEL_LIGHTEN = 0.035;
  static constexpr int HEADER_MIN_HEIGHT = 15;
  static constexpr int CONTENT_GAP = 5;

  explicit CollapsibleSection(const QString& name, QWidget* parent = nullptr);
  ~CollapsibleSection() override;

  // Where the settings go before setup.
  QVBoxLayout* settings_layout() const { return layout_; }
  // Moves the settings under the header; runs once.
  void setup();
  bool is_set_up() const { return header_ != nullptr; }

  void set_expanded(bool on);
  bool is_expanded() const { return expanded_; }
  void set_flat_mode(bool on);
  bool flat_mode() const { return flat_mode_; }

  Level level() const { return level_; }
  void set_level(Level level);
  const QString& section_title() const { return section_title_; }
  void set_section_title(const QString& title);
  bool start_expanded() const { return start_expanded_; }
  void set_start_expanded(bool on);

  SectionHeader* header() const { return header_; }
  QLabel* header_label() const { return header_label_; }
  QWidget* content() const { return content_; }

  // The colour mixed with white by `share`, alpha kept.
  static QColor lightened(const QColor& color, double share);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  void show_content();

  QVBoxLayout* layout_ = nullptr;
  SectionHeader* header_ = nullptr;
  QLabel* header_label_ = nullptr;
  QWidget* content_ = nullptr;
  Level level_ = Level::TOP;
  QString section_title_ = "Section";
  bool start_expanded_ = false;
  bool expanded_ = false;
  bool flat_mode_ = false;
};

}  // namespace app
