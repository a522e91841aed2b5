/*
 * Draws one room as a row: name, a line of details, and the join and watch buttons. set_data()
 * copies what it needs from the record, treating it as untyped input: missing or wrongly typed
 * fields become empty text or 0. Clicks are passed on as signals, and the owner acts on them,
 * using code() to tell which room is meant.
 */
#include "app/screens/lobby/relay/LobbyEntry.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/kit/DisplayText.h"
#include "net/ProfanityFilter.h"

namespace app {

namespace {

QString text_of(const engine::Dictionary& d, const char* key) {
  const engine::Variant v = d.get(key, {});
  return v.is_string() ? display_text(v.as_string()) : QString();
}

// Counts come from the server or another machine: nothing below 0 or past what a room could hold.
qint64 count_of(const engine::Dictionary& d, const char* key) {
  // For example, -3 shows as 0 and 5000 as 999; a count sent as text, such as "4", is not an
  // integer and shows as 0.
  const engine::Variant v = d.get(key, {});
  return v.is_int() ? std::clamp<qint64>(v.as_int(), 0, LobbyEntry::MAX_SHOWN_COUNT) : 0;
}

}  // namespace

LobbyEntry::LobbyEntry(QWidget* parent) : QWidget(parent) {
  setObjectName("LobbyEntry");
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  name_ = new QLabel(this);
  name_->setObjectName("RoomName");
  // Room and host names come from other players: plain text only.
  name_->setTextFormat(Qt::PlainText);
  info_ = new QLabel(this);
  info_->setObjectName("RoomInfo");
  info_->setTextFormat(Qt::PlainText);
  info_->setStyleSheet("color: #9aa3b5;");
  enter_ = new QPushButton("join", this);
  enter_->setObjectName("EnterButton");
  enter_->setAutoDefault(false);
  spectate_ = new QPushButton("watch", this);
  spectate_->setObjectName("SpectateRowButton");
  spectate_->setAutoDefault(false);
  // The stretch gives the spare width to the name, which keeps the details and buttons at the
  // right edge.
  row->addWidget(name_, 1);
  row->addWidget(info_);
  row->addWidget(enter_);
  row->addWidget(spectate_);
  setMinimumHeight(24);
  connect(enter_, &QPushButton::clicked, this, &LobbyEntry::selected_row);
  connect(spectate_, &QPushButton::clicked, this, &LobbyEntry::spectate_requested);
  // Also gives the row its first background, as the style is set nowhere else.
  set_selected(false);
}

void LobbyEntry::set_data(const engine::Dictionary& data) {
  code_ = text_of(data, "id");
  // The row filters the name itself: whoever made the record may not have.
  const engine::Variant name = data.get("name", {});
  name_->setText(name.is_string() ? display_text(net::ProfanityFilter::filter(name.as_string())) : QString());
  // The numbers are filled in first and the two texts together in one call. A version text that
  // itself contains "%4" is therefore shown as it came, not replaced by the next argument.
  info_->setText(QString("%1/%2  v%3  custom: %4")
                     .arg(count_of(data, "player_count"))
                     .arg(count_of(data, "max_players"))
                     .arg(text_of(data, "version"), text_of(data, "charloader_enabled_text")));
}

void LobbyEntry::set_selected(bool on) {
  selected_ = on;
  setStyleSheet(on ? "#LobbyEntry { background-color: #2f3646; }"
                   : "#LobbyEntry { background-color: #222632; }");
}

}  // namespace app
