/*
 * Shows one running match as a row: both fighters' names, characters and health bars, the watcher
 * count with its icon, and a spectate button. init keeps copies of the two member records and
 * fills the labels from them; after that, each lobby data update makes a visible row read health
 * and the watcher count from the lobby again. Both refreshes do nothing while no lobby is open or
 * until init has stored two members with non-zero ids. A press on the button only emits
 * spectate_requested with one of the stored members; whoever listens has to send the request.
 */
#include "app/screens/lobby/room/LobbyMatch.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>

#include "app/core/Global.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "app/screens/lobby/room/RoomText.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

// Each figure is placed by its centre x. One figure stands at 7, the middle of the 14-pixel width;
// three stand at 3, 7 and 11, so their 4.4-wide bodies overlap slightly and the last ends at 13.2,
// still inside the pixmap.
QPixmap people(int figures) {
  QPixmap pixmap(14, 10);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#ebe7dc"));
  for (int i = 0; i < figures; ++i) {
    const double x = figures == 1 ? 7.0 : 3.0 + 4.0 * i;
    painter.drawEllipse(QPointF(x, 3.0), 1.8, 1.8);
    painter.drawRoundedRect(QRectF(x - 2.2, 5.5, 4.4, 4.0), 1.5, 1.5);
  }
  return pixmap;
}

QProgressBar* make_health(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setRange(0, 100);
  bar->setValue(100);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  // The bars share the row's width; their own minimum would push the row past its list.
  bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  bar->setMinimumWidth(10);
  // The bar stays hidden until _refresh_health has a reading for both fighters, so the 100 set
  // above is not taken for a real value.
  bar->hide();
  return bar;
}

QLabel* make_label(QWidget* parent, const char* name) {
  QLabel* label = make_lobby_label(parent, name);
  // An ignored width keeps a long name from widening the row; the label gets its column's share
  // instead.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

}  // namespace

QPixmap LobbyMatch::SOME_PEOPLE_SPRITE() { return people(1); }
QPixmap LobbyMatch::MANY_PEOPLE_SPRITE() { return people(3); }

LobbyMatch::LobbyMatch(store::SteamLobby& lobby, Global& global, QWidget* parent)
    : QWidget(parent), lobby_(lobby), global_(global) {
  setObjectName("LobbyMatch");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#LobbyMatch { background-color: #232733; }");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 2, 3, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  p1_name_ = make_label(this, "P1Name");
  p2_name_ = make_label(this, "P2Name");
  p2_name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  p1_char_ = make_label(this, "P1Character");
  p2_char_ = make_label(this, "P2Character");
  p2_char_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* label : {p1_char_, p2_char_}) label->setStyleSheet("color: #a09a90; font-size: 8px;");
  p1_health_ = make_health(this, "P1Health");
  p2_health_ = make_health(this, "P2Health");
  // The second bar fills from the right, so both bars shrink away from the centre as health falls.
  p2_health_->setInvertedAppearance(true);
  auto* vs = new QLabel("vs", this);
  vs->setAlignment(Qt::AlignCenter);
  icon_ = new QLabel(this);
  icon_->setObjectName("SpectatorIcon");
  count_ = make_label(this, "SpectatorCount");
  // This column has no stretch, so the ignored width from make_label could squeeze the number
  // away; Preferred reserves room for it.
  count_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  spectate_ = new QPushButton("spectate", this);
  spectate_->setObjectName("SpectateButton");
  spectate_->setAutoDefault(false);
  grid->addWidget(p1_name_, 0, 0);
  grid->addWidget(vs, 0, 1);
  grid->addWidget(p2_name_, 0, 2);
  grid->addWidget(p1_char_, 1, 0);
  grid->addWidget(p2_char_, 1, 2);
  grid->addWidget(p1_health_, 2, 0);
  grid->addWidget(p2_health_, 2, 2);
  grid->addWidget(icon_, 0, 3);
  grid->addWidget(count_, 0, 4);
  // The button spans rows 1 and 2 below the icon and the count.
  grid->addWidget(spectate_, 1, 3, 2, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(spectate_, &QPushButton::clicked, this, [this] {
    if (!has_sides_) return;
    // Either fighter can take spectators.
    Q_EMIT spectate_requested(QRandomGenerator::global()->bounded(2) == 0 ? p1_ : p2_);
  });
  // lobby_signals_ is the last member declared and so the first destroyed: the handler is cut
  // before the fields it uses go.
  lobby_signals_.add(lobby_.lobby_data_update, [this](std::int64_t, std::int64_t, std::int64_t) {
    if (!isVisible()) return;
    _refresh_spectator_count();
    _refresh_health();
  });
}

LobbyMatch::~LobbyMatch() = default;

void LobbyMatch::init(const store::LobbyMember& p1, const store::LobbyMember& p2) {
  const auto name = [this](QLabel* label, const store::LobbyMember& member) {
    label->setText(room_text::shown(member.steam_name));
    // A member without a usable colour gets an empty style, which also clears the colour of an
    // earlier init.
    if (const std::optional<QColor> color = room_text::remote_name_color(lobby_, global_, member.steam_id))
      label->setStyleSheet(QString("color: %1;").arg(color->name()));
    else
      label->setStyleSheet(QString());
  };
  name(p1_name_, p1);
  name(p2_name_, p2);
  p1_char_->setText(room_text::character(global_, p1.character));
  p2_char_->setText(room_text::character(global_, p2.character));
  p1_ = p1;
  p2_ = p2;
  // This must be set before the two refreshes below, which return at once without it.
  has_sides_ = p1.steam_id != 0 && p2.steam_id != 0;
  _refresh_spectator_count();
  _refresh_health();
}

void LobbyMatch::_refresh_health() {
  if (!has_sides_ || lobby_.LOBBY_ID == 0) return;
  const std::optional<std::int64_t> hp1 = lobby_.get_member_hp_pct(p1_.steam_id);
  const std::optional<std::int64_t> hp2 = lobby_.get_member_hp_pct(p2_.steam_id);
  // With either reading absent both bars keep their last state, so a fresh value never stands
  // beside a missing one.
  if (!hp1 || !hp2) return;
  p1_health_->show();
  p2_health_->show();
  p1_health_->setValue(static_cast<int>(*hp1));
  p2_health_->setValue(static_cast<int>(*hp2));
}

void LobbyMatch::_refresh_spectator_count() {
  if (!has_sides_ || lobby_.LOBBY_ID == 0) return;
  store::Steam& steam = lobby_.steam();
  const std::int64_t lobby = lobby_.LOBBY_ID;
  // The store's member count is outside data: the walk stops at the lobby's largest size.
  const std::int64_t members = std::clamp<std::int64_t>(steam.getNumLobbyMembers(lobby), 0, 250);
  int count = 0;
  for (std::int64_t i = 0; i < members; ++i) {
    const std::int64_t id = steam.getLobbyMemberByIndex(lobby, i);
    if (id == 0) continue;
    if (store::checked_member_status(steam.getLobbyMemberData(lobby, id, "status")) !=
        store::STATUS_SPECTATING)
      continue;
    const std::int64_t watched =
        store::checked_member_id(steam.getLobbyMemberData(lobby, id, "spectating_id"));
    // Watching either fighter counts: for fighters 10 and 20, members watching 10, 20 and 30 give
    // a count of 2.
    if (watched != 0 && (watched == p1_.steam_id || watched == p2_.steam_id)) ++count;
  }
  spectators_ = count;
  // With the limit at 4, three watchers show one figure in the "some" colour, and four show three
  // figures in the "many" colour.
  many_icon_ = count >= MANY_SPECTATORS;
  const char* color = count == 0 ? COUNT_NONE_COLOR : (many_icon_ ? COUNT_MANY_COLOR : COUNT_SOME_COLOR);
  count_->setText(QString::number(count));
  count_->setStyleSheet(QString("color: #%1;").arg(color));
  icon_->setPixmap(many_icon_ ? MANY_PEOPLE_SPRITE() : SOME_PEOPLE_SPRITE());
}

}  // namespace app
