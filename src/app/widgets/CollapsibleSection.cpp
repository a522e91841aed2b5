/*
 * Takes a plain column of widgets and, once, rebuilds it as a header button, a caption and a
 * content box holding those widgets. The header pointer marks whether that has happened: until
 * then the setters only store their values, and afterwards they redraw. Text, colours and the open
 * state are applied in one refresh from the stored fields, which ends by deciding whether the
 * content shows.
 */
#include "app/widgets/CollapsibleSection.h"

#include <vector>

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// Writes the colour as #AARRGGBB, a form style sheets read, so a translucent colour keeps its
// alpha.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

CollapsibleSection::CollapsibleSection(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(2);
}

CollapsibleSection::~CollapsibleSection() = default;

// Moves each channel the given share of the way to 1: 0.2 with a share of 0.035 becomes 0.2 *
// 0.965 + 0.035 = 0.228. A channel already at 1 stays there.
QColor CollapsibleSection::lightened(const QColor& color, double share) {
  const QColor rgb = color.toRgb();
  const auto mix = [share](float c) { return static_cast<float>(c * (1.0 - share) + share); };
  return QColor::fromRgbF(mix(rgb.redF()), mix(rgb.greenF()), mix(rgb.blueF()), rgb.alphaF());
}

bool CollapsibleSection::event(QEvent* event) {
  // Polish comes once, before the first show: the section's "entering the tree".
  if (event->type() == QEvent::Polish) setup();
  return QWidget::event(event);
}

void CollapsibleSection::setup() {
  // A second run would take the header and the content box themselves for settings and nest them.
  if (header_) return;
  std::vector<QWidget*> settings;
  // takeAt hands over the layout item, which has to be deleted here; the widget in it is not owned
  // by the item and lives on. Only widgets are carried over, so a spacer placed among the settings
  // is dropped.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) settings.push_back(widget);
    delete item;
  }

  header_ = new SectionHeader(this);
  header_->setObjectName("Header");
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  header_->setMinimumHeight(HEADER_MIN_HEIGHT);
  header_->setFocusPolicy(Qt::NoFocus);
  connect(header_, &QPushButton::clicked, this, [this] { set_expanded(!expanded_); });
  header_label_ = new QLabel(this);
  header_label_->setObjectName("HeaderLabel");
  header_label_->hide();
  content_ = new QWidget(this);
  content_->setObjectName("Content");
  content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(CONTENT_GAP);
  layout_->addWidget(header_);
  layout_->addWidget(header_label_);
  layout_->addWidget(content_);
  // Re-parenting keeps each setting's own shown or hidden state; lookups by name from the screen are
  // recursive, so every setting is found where it was found before.
  for (QWidget* setting : settings) inner->addWidget(setting);

  // An earlier set_expanded call survives this line because, before setup, it writes
  // start_expanded_ as well.
  expanded_ = start_expanded_;
  refresh();
}

void CollapsibleSection::set_expanded(bool on) {
  expanded_ = on;
  if (!header_) {
    start_expanded_ = on;
    return;
  }
  refresh();
}

// Once the section is set up this changes the stored start value only and leaves the section open
// or closed as it is.
void CollapsibleSection::set_start_expanded(bool on) {
  start_expanded_ = on;
  if (!header_) expanded_ = on;
}

void CollapsibleSection::set_level(Level level) {
  level_ = level;
  refresh();
  // The caption shows in flat view for the TOP level only, and refresh does not touch its
  // visibility, so a change of level has to apply the flat mode again.
  if (header_) set_flat_mode(flat_mode_);
}

void CollapsibleSection::set_section_title(const QString& title) {
  section_title_ = title;
  refresh();
}

void CollapsibleSection::refresh() {
  if (!header_) return;
  header_->setText(section_title_);
  header_label_->setText(section_title_);
  const QColor text = level_ == Level::TOP ? COLOR_TOP : COLOR_SUB;
  header_label_->setStyleSheet("color: " + css(text) + ";");

  // The theme's colours of the three looks, read afresh each time; only plain ones are lightened.
  header_->ensurePolished();
  // Gives an empty string for a closed section or an invalid colour, so the rule then names no
  // background of its own.
  const auto background = [this](const QColor& theme) {
    if (!expanded_ || !theme.isValid()) return QString();
    return " background-color: " + css(lightened(theme, PANEL_LIGHTEN)) + ";";
  };
  // The three selectors exclude one another: a header both hovered and pressed matches the last
  // alone, so their order decides nothing.
  header_->setStyleSheet(
      "QPushButton#Header { text-align: left; padding-left: 4px; }"
      "QPushButton#Header:!hover:!pressed { color: " + css(text) + ";" + background(header_->panel_normal) + " }"
      "QPushButton#Header:hover:!pressed { color: #ffffff;" + background(header_->panel_hover) + " }"
      "QPushButton#Header:pressed { color: #ffffff;" + background(header_->panel_pressed) + " }");
  show_content();
}

void CollapsibleSection::set_flat_mode(bool on) {
  flat_mode_ = on;
  if (!header_) return;
  header_->setVisible(!on);
  header_label_->setVisible(on && level_ == Level::TOP);
  show_content();
}

// Either flag is enough, and expanded_ is not changed by flat view, so leaving it brings back the
// earlier state.
void CollapsibleSection::show_content() { content_->setVisible(flat_mode_ || expanded_); }

}  // namespace app
