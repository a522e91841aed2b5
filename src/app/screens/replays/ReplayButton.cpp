#include "app/screens/replays/ReplayButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "sim/replay/ReplayNames.h"

namespace app {

namespace {

// Enough for any real version; a damaged file's long text is cut for the label only.
constexpr std::size_t MAX_VERSION_LABEL_BYTES = 32;
// Fixed label columns, so every row's button is as wide as the next.
constexpr int MATCHUP_WIDTH = 170;
constexpr int VERSION_WIDTH = 64;

}  // namespace

ReplayButton::ReplayButton(std::size_t index, QWidget* parent)
    : QWidget(parent), index_(index), tint_(Qt::white) {
  setObjectName("ReplayButton");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  toggle_ = new QCheckBox(this);
  toggle_->setObjectName("Toggle");
  toggle_->setFocusPolicy(Qt::NoFocus);
  toggle_->hide();
  button_ = new QPushButton(this);
  button_->setObjectName("Button");
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  version_label_ = new QLabel(this);
  version_label_->setObjectName("VersionLabel");
  version_label_->setFixedWidth(VERSION_WIDTH);
  version_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Hidden until known, but its column stays, so the rows line up.
  QSizePolicy keep = version_label_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  version_label_->setSizePolicy(keep);
  version_label_->hide();
  matchup_label_ = new QLabel(this);
  matchup_label_->setObjectName("MatchupLabel");
  matchup_label_->setFixedWidth(MATCHUP_WIDTH);
  matchup_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(toggle_);
  row->addWidget(button_, 1);
  row->addWidget(matchup_label_);
  row->addWidget(version_label_);
  connect(button_, &QPushButton::clicked, this, &ReplayButton::pressed);
  connect(toggle_, &QCheckBox::toggled, this, &ReplayButton::toggled);
}

void ReplayButton::set_ticked(bool on) {
  const QSignalBlocker quiet(toggle_);
  toggle_->setChecked(on);
}

bool ReplayButton::ticked() const { return toggle_->isChecked(); }

void ReplayButton::set_toggle_visible(bool on) { toggle_->setVisible(on); }

void ReplayButton::setup(const ReplayEntry& entry) {
  button_->setText(QString::fromStdString(entry.key));
  button_->setToolTip(QString::fromStdString(entry.path.string()));
}

void ReplayButton::show_data(const ReplayEntry& entry) {
  if (entry.unreadable()) {
    version_label_->setText(UNREADABLE_TEXT);
    version_label_->setToolTip(QString::fromStdString(entry.error));
    version_label_->show();
  } else if (!entry.version.empty()) {
    version_label_->setText(
        QString::fromStdString(sim::shorten_utf8(entry.version, MAX_VERSION_LABEL_BYTES)));
    version_label_->setToolTip({});
    version_label_->show();
  } else {
    version_label_->clear();
    version_label_->hide();
  }
  matchup_label_->setText(QString::fromStdString(entry.matchup));
  Q_EMIT data_updated();
}

void ReplayButton::set_tint(const QColor& color) {
  if (color == tint_) return;
  tint_ = color;
  // White leaves the theme's colours as they are; any other tint takes over the text of the button
  // and both labels (the row's own sheet outranks the theme's). Most rows stay white, so most rows
  // never parse a sheet of their own.
  setStyleSheet(color == QColor(Qt::white)
                    ? QString()
                    : QString("QPushButton, QLabel { color: %1; }").arg(color.name(QColor::HexArgb)));
}

}  // namespace app
