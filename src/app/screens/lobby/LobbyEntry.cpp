/*
 * Builds and paints one row of a lobby list in either of two looks. The constructor makes the
 * shared widgets, then one builder makes the rest, so the version, setting and count labels exist
 * only in the store look and the info label only in the relay look. Code that touches them
 * therefore checks the look first. Data from the list fills the labels, while pointer, choice and
 * enabling change flags that repaint_looks turns into style sheets. The highlight and the store
 * button lie outside the layout and are placed on each resize.
 */
#include "app/screens/lobby/LobbyEntry.h"

#include <algorithm>

#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/kit/DisplayText.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "net/ProfanityFilter.h"

namespace app {

namespace {

// A missing key or a value of another type gives an empty string, so a store lobby's integer id
// leaves the code empty.
QString text_of(const engine::Dictionary& d, const char* key) {
  const engine::Variant v = d.get(key, {});
  return v.is_string() ? display_text(v.as_string()) : QString();
}

// Counts come from the store or another machine: nothing below 0 or past what a lobby could hold.
std::int64_t count_of(const engine::Dictionary& d, const char* key) {
  // With the limit at 999, 5000 becomes 999 and -3 becomes 0. A count that is missing or not an
  // integer also shows as 0.
  const engine::Variant v = d.get(key, {});
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), 0, LobbyEntry::MAX_SHOWN_COUNT) : 0;
}

QLabel* make_label(QWidget* parent, const char* name) {
  // Lobby data is the maker's text: never markup.
  QLabel* label = make_lobby_label(parent, name);
  // In the store look the labels lie over the button. Without this a press on a label would go to
  // it and its parent row, not to the button, which is a sibling.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QString rgba(int r, int g, int b, double alpha) {
  return QString("color: rgba(%1, %2, %3, %4);").arg(r).arg(g).arg(b).arg(alpha, 0, 'f', 2);
}

struct Fills {
  const char* rest;
  const char* hover;
  const char* selected;
};
// The relay list marks only the chosen row.
constexpr Fills STORE_FILLS{"#222632", "#2c3242", "#3a4560"};
// Rest and hover share a colour here, so hovering still sets the flag but changes nothing on
// screen.
constexpr Fills RELAY_FILLS{"#222632", "#222632", "#2f3646"};

}  // namespace

LobbyEntry::LobbyEntry(Look look, QWidget* parent) : QWidget(parent), look_(look) {
  setObjectName("LobbyEntry");
  // A QWidget subclass paints no style sheet background of its own without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setMinimumHeight(24);
  // The highlight lies under everything else of the row.
  highlight_ = new QWidget(this);
  highlight_->setObjectName("Highlight");
  highlight_->setAttribute(Qt::WA_StyledBackground);
  highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
  name_ = make_label(this, "NameLabel");
  spectate_ = new QPushButton("watch", this);
  spectate_->setObjectName("SpectateButton");
  spectate_->setAutoDefault(false);
  // Shown only where the list offers it.
  spectate_->hide();
  // The builder must run before the connections and the first repaint: it creates the button, and
  // in the store look the labels the repaint styles.
  if (look == Look::Store)
    build_store_row();
  else
    build_relay_row();
  connect(button_, &QPushButton::clicked, this, &LobbyEntry::select);
  connect(spectate_, &QPushButton::clicked, this, &LobbyEntry::spectate_requested);
  repaint_looks();
}

// The button is left out of the layout, since resizeEvent stretches it over the whole row. The
// name takes the spare width, which keeps the other columns at the right.
void LobbyEntry::build_store_row() {
  // The button covers the row under its labels.
  button_ = new QPushButton(this);
  button_->setObjectName("Button");
  button_->setAutoDefault(false);
  button_->setFlat(true);
  button_->setStyleSheet("#Button { background: transparent; border: none; }");
  button_->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 4, 2);
  row->setSpacing(8);
  version_ = make_label(this, "VersionLabel");
  charloader_ = make_label(this, "CharloaderLabel");
  count_ = make_label(this, "CountLabel");
  row->addWidget(name_, 1);
  row->addWidget(version_);
  row->addWidget(charloader_);
  row->addWidget(count_);
  row->addWidget(spectate_);
}

void LobbyEntry::build_relay_row() {
  info_ = make_label(this, "InfoLabel");
  info_->setStyleSheet("color: #9aa3b5;");
  button_ = new QPushButton("join", this);
  button_->setObjectName("Button");
  button_->setAutoDefault(false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(name_, 1);
  row->addWidget(info_);
  row->addWidget(button_);
  row->addWidget(spectate_);
}

// The stored record keeps the name as it arrived; only the label gets the filtered one.
void LobbyEntry::set_data(const engine::Dictionary& data) {
  lobby_data = data.duplicate(true);
  // The row filters the name itself: whoever made the record may not have.
  const engine::Variant name = data.get("name", {});
  name_->setText(name.is_string() ? display_text(net::ProfanityFilter::filter(name.as_string())) : QString());
  const engine::Variant enabled = data.get("charloader_enabled", {});
  // Only a true boolean counts; a number or a text leaves the setting off.
  charloader_enabled_ = enabled.is_bool() && enabled.as_bool();
  const engine::Variant id = data.get("id", {});
  // One key feeds two fields: an integer 42 gives lobby_id 42 and an empty code, while a text
  // gives lobby_id 0 and fills the code.
  lobby_id = id.is_int() ? id.as_int() : 0;
  code_ = text_of(data, "id");
  const QString counts = QString("%1/%2").arg(count_of(data, "player_count")).arg(count_of(data, "max_players"));
  if (look_ == Look::Store) {
    version_->setText(text_of(data, "version"));
    charloader_->setText(text_of(data, "charloader_enabled_text"));
    count_->setText(counts);
  } else {
    // The three texts go in with one arg call, so a "%3" inside a version stays as it is instead
    // of being replaced by a later argument.
    info_->setText(QString("%1  v%2  custom: %3").arg(counts, text_of(data, "version"),
                                                      text_of(data, "charloader_enabled_text")));
  }
  repaint_looks();
}

// Disabling also drops hover and choice, without a signal. Enabling again restores neither: the
// row must be chosen anew, and hover waits for the next enter or show.
void LobbyEntry::set_enter_enabled(bool enabled) {
  enter_enabled = enabled;
  button_->setEnabled(enabled);
  if (look_ == Look::Store) button_->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!enabled) {
    hover_ = false;
    deselect();
  }
  repaint_looks();
}

void LobbyEntry::set_spectate_enabled(bool enabled) { spectate_->setVisible(enabled); }

// The signal goes out last, so a slot already finds the row marked. Nothing here clears another
// row's mark, and choosing a chosen row emits again.
void LobbyEntry::select() {
  selected_flag = true;
  repaint_looks();
  Q_EMIT selected();
}

void LobbyEntry::deselect() {
  selected_flag = false;
  repaint_looks();
}

double LobbyEntry::label_opacity() const {
  // Only the store browser fades what may not be chosen.
  return enter_enabled || look_ == Look::Relay ? 1.0 : DISABLED_OPACITY;
}

// A row that may not be chosen never counts as hovered. The early return spares setting the style
// sheets again when nothing changed.
void LobbyEntry::set_hover(bool on) {
  const bool hover = on && enter_enabled;
  if (hover == hover_) return;
  hover_ = hover;
  repaint_looks();
}

void LobbyEntry::enterEvent(QEnterEvent* event) {
  set_hover(true);
  QWidget::enterEvent(event);
}

void LobbyEntry::leaveEvent(QEvent* event) {
  set_hover(false);
  QWidget::leaveEvent(event);
}

void LobbyEntry::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A row built under a resting pointer gets no enter event: it looks for itself once laid out.
  const QPointer<LobbyEntry> self(this);
  // The zero timer fires once control is back in the event loop. With the row as its context, it
  // is dropped if the row is destroyed first.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible() && self->rect().contains(self->mapFromGlobal(QCursor::pos())))
      self->set_hover(true);
  });
}

void LobbyEntry::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  highlight_->setGeometry(rect());
  highlight_->lower();
  if (look_ == Look::Store) {
    button_->setGeometry(rect());
    // Going under the name also puts the button under the spectate button, which was made after
    // the name. Otherwise the row's button, made later still, would cover it and take its clicks.
    button_->stackUnder(name_);
  }
}

void LobbyEntry::repaint_looks() {
  const Fills& fills = look_ == Look::Store ? STORE_FILLS : RELAY_FILLS;
  // Selected wins over hover, and hover over rest.
  const char* fill = selected_flag ? fills.selected : hover_ ? fills.hover : fills.rest;
  highlight_->setStyleSheet(QString("#Highlight { background-color: %1; }").arg(fill));
  // The relay look has no version, setting or count label, so going on would dereference null
  // pointers.
  if (look_ == Look::Relay) return;
  const double alpha = label_opacity();
  name_->setStyleSheet(rgba(235, 231, 220, alpha));
  version_->setStyleSheet(rgba(154, 163, 181, alpha));
  // Green when the lobby allows custom characters, white otherwise ("N/A" included).
  charloader_->setStyleSheet(charloader_enabled_ ? rgba(0, 255, 0, alpha) : rgba(255, 255, 255, alpha));
  count_->setStyleSheet(rgba(235, 231, 220, alpha));
}

}  // namespace app
