/*
 * Draws one lobby member's row and keeps it in step with the lobby. init stores the member and
 * rebuilds name, prefix, owner mark and buttons from lobby data; the lobby's signals later cause
 * either a whole init or a refresh of one part. Most choices turn on is_self: the own button flips
 * the busy flag in Global, while another member's button sends a challenge. Pictures take a
 * separate path, arriving by a store signal and matched to the row by steam id.
 */
#include "app/screens/lobby/room/LobbyUser.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include "app/core/Global.h"
#include "app/screens/lobby/room/RoomText.h"
#include "store/Avatar.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

constexpr int AVATAR_EDGE = 20;
// The status button alone, or with the replay challenge button beside it.
constexpr int STATUS_WIDTH = 78;
constexpr int REPLAY_WIDTH = 50;

// Colours are hex digits without the "#", which the sheet adds. A null disabled colour leaves that
// rule out, so a disabled button keeps the normal colours.
QString coloured_look(const char* normal, const char* hover, const char* pressed, const char* disabled) {
  const QString border = "border: none; border-bottom: 1px solid #000000; border-right: 1px solid #000000;";
  QString sheet = QString(
                      "QPushButton { background-color: #%1; color: #ebe7dc; %2 }"
                      " QPushButton:hover { background-color: #%3; }"
                      " QPushButton:pressed { background-color: #%4; }")
                      .arg(normal, border, hover, pressed);
  if (disabled)
    sheet += QString(" QPushButton:disabled { background-color: #%1; color: #a09a90; }").arg(disabled);
  return sheet;
}

}  // namespace

LobbyUser::LobbyUser(store::SteamLobby& lobby, Global& global, QWidget* parent)
    : QWidget(parent), lobby_(lobby), global_(global) {
  setObjectName("LobbyUser");
  // A QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#LobbyUser { background-color: #232733; }");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);
  avatar_ = new QLabel(this);
  avatar_->setObjectName("Avatar");
  avatar_->setFixedSize(AVATAR_EDGE, AVATAR_EDGE);
  avatar_->setScaledContents(true);
  avatar_->setStyleSheet("background-color: #3a4050;");
  avatar_->setCursor(Qt::PointingHandCursor);
  // QLabel has no hover or press signals, so eventFilter picks these events up.
  avatar_->installEventFilter(this);
  border_ = new QWidget(avatar_);
  border_->setObjectName("AvatarBorder");
  // The border lies over the whole avatar; letting the mouse through keeps enter, leave and press
  // events going to the label beneath.
  border_->setAttribute(Qt::WA_TransparentForMouseEvents);
  border_->setAttribute(Qt::WA_StyledBackground);
  border_->setStyleSheet("#AvatarBorder { background: transparent; border: 1px solid #ffffff; }");
  border_->setGeometry(0, 0, AVATAR_EDGE, AVATAR_EDGE);
  border_->hide();
  owner_ = new QLabel("owner", this);
  owner_->setObjectName("OwnerIcon");
  owner_->setStyleSheet("color: #f2a541; font-size: 8px;");
  owner_->hide();
  name_ = new QLabel(this);
  name_->setObjectName("NameLabel");
  name_->setTextFormat(Qt::PlainText);
  name_->setMinimumWidth(20);
  // With the width hint ignored, a long name is cut off instead of widening the row and pushing
  // the buttons out.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_ = new QPushButton("challenge", this);
  status_->setObjectName("ChallengeButton");
  status_->setAutoDefault(false);
  status_->setFixedWidth(STATUS_WIDTH);
  replay_ = new QPushButton("replay", this);
  replay_->setObjectName("ReplayChallengeButton");
  replay_->setAutoDefault(false);
  replay_->setFixedWidth(REPLAY_WIDTH);
  row->addWidget(avatar_);
  row->addWidget(owner_);
  row->addWidget(name_, 1);
  row->addWidget(status_);
  row->addWidget(replay_);
  status_->hide();
  replay_->hide();

  connect(status_, &QPushButton::clicked, this, &LobbyUser::on_status_pressed);
  connect(replay_, &QPushButton::clicked, this, [this] { Q_EMIT replay_challenge_pressed(member_); });
  // Without such a signal the row still works, but its avatar keeps the plain background.
  if (store::StoreSignal* loaded = lobby_.steam().signal("avatar_loaded")) {
    lobby_signals_.add(*loaded, [this](const engine::Array& args) {
      // Absent arguments become empty variants, so a short array is never read past its end; a
      // picture that fails the check is dropped.
      const std::optional<store::Avatar> avatar = store::checked_avatar(
          args.size() > 0 ? args[0] : engine::Variant(), args.size() > 1 ? args[1] : engine::Variant(),
          args.size() > 2 ? args[2] : engine::Variant());
      if (!avatar) return;
      _loaded_Avatar(avatar->steam_id, avatar->size,
                     QByteArray(reinterpret_cast<const char*>(avatar->rgba.data()),
                                static_cast<qsizetype>(avatar->rgba.size())));
    });
  }
  // Between rebuilds the own button follows the status the match flow writes.
  lobby_signals_.add(lobby_.lobby_data_update, [this](std::int64_t, std::int64_t, std::int64_t) {
    // The ids of the update are ignored: any change makes the own row look again, and
    // _refresh_self_button returns early when its status is the same.
    if (isVisible() && is_self()) _refresh_self_button();
  });
  lobby_signals_.add(lobby_.user_block_state_changed, [this](std::int64_t) {
    // An id of 0 means init has not run yet. The copy keeps the argument apart from member_, which
    // init assigns.
    if (member_.steam_id != 0) init(store::LobbyMember(member_));
  });
  lobby_signals_.add(lobby_.lobby_user_popup_hidden, [this](std::int64_t) { _refresh_avatar_border(); });
}

LobbyUser::~LobbyUser() = default;

// The test for 0 keeps a row without a member from counting as the own one, even if own_id is 0 as
// well.
bool LobbyUser::is_self() const { return member_.steam_id != 0 && member_.steam_id == lobby_.own_id(); }

QLabel* LobbyUser::prefix_label() const {
  for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label->objectName().startsWith("BlockMutePrefix")) return label;
  return nullptr;
}

void LobbyUser::init(const store::LobbyMember& member) {
  lobby_.steam().getPlayerAvatar(store::AVATAR_MEDIUM, member.steam_id);
  name_->setText(room_text::shown(member.steam_name));
  // This must come before the prefix refresh and the is_self test, since both read member_ and
  // would otherwise judge the previous member.
  member_ = member;
  _refresh_block_mute_prefix();
  if (const std::optional<QColor> color = room_text::remote_name_color(lobby_, global_, member.steam_id))
    name_->setStyleSheet(QString("color: %1;").arg(color->name()));
  else
    name_->setStyleSheet(QString());
  // init runs again on the same row, so everything goes back to the plain challenge state first;
  // the branches below change only what differs.
  owner_->hide();
  status_->hide();
  replay_->hide();
  status_->setEnabled(true);
  status_->setText("challenge");
  status_->setFixedWidth(STATUS_WIDTH);
  if (lobby_.LOBBY_ID != 0 && lobby_.steam().getLobbyOwner(lobby_.LOBBY_ID) == member.steam_id)
    owner_->show();
  const std::string status = lobby_.LOBBY_ID == 0
                                 ? std::string()
                                 : store::checked_member_status(lobby_.steam().getLobbyMemberData(
                                       lobby_.LOBBY_ID, member.steam_id, "status"));
  const std::string label = _format_status_label(member.steam_id, status);
  if (!is_self()) {
    status_->show();
    // A lone status button takes the room of both: 78 + 50 + 3 = 131, where 3 is the row's
    // spacing.
    if (lobby_.LOBBY_REPLAY_CHALLENGE_ENABLED)
      replay_->show();
    else
      status_->setFixedWidth(STATUS_WIDTH + REPLAY_WIDTH + 3);
    if (status != store::STATUS_IDLE) {
      status_->setEnabled(false);
      status_->setText(room_text::caption(label));
      replay_->hide();
    }
    // Tested after the status, so that "blocked" replaces a caption such as "fighting NAME" set
    // just above.
    if (lobby_.hooks().is_blocked(member.steam_id)) {
      status_->setEnabled(false);
      status_->setText("blocked");
      replay_->hide();
      _apply_blocked_bg();
    } else {
      _apply_status_bg(std::string());
    }
  } else {
    status_->show();
    status_->setFixedWidth(STATUS_WIDTH + REPLAY_WIDTH + 3);
    // The button was just reset to "challenge". Forgetting the last status forces a redraw; with
    // an unchanged status _refresh_self_button would return early and leave that caption on the
    // own row.
    _last_self_button_status.clear();
    _refresh_self_button();
  }
}

void LobbyUser::update_avatar() {
  if (member_.steam_id != 0) lobby_.steam().getPlayerAvatar(store::AVATAR_MEDIUM, member_.steam_id);
}

std::string LobbyUser::_format_status_label(std::int64_t steam_id, const std::string& status) const {
  // Goes in two steps, from the member data to an id and from the id to a name. With status
  // fighting and an opponent called Ann the label is "fighting Ann"; with id 0 it is just
  // "fighting". The name is unfiltered here, and callers pass the label through
  // room_text::caption.
  const auto named = [&](const char* key) -> std::string {
    if (lobby_.LOBBY_ID == 0) return std::string();
    const std::int64_t other =
        store::checked_member_id(lobby_.steam().getLobbyMemberData(lobby_.LOBBY_ID, steam_id, key));
    return other == 0 ? std::string() : lobby_.steam().getFriendPersonaName(other);
  };
  if (status == store::STATUS_FIGHTING) {
    const std::string opponent = named("opponent_id");
    return opponent.empty() ? std::string("fighting") : "fighting " + opponent;
  }
  if (status == store::STATUS_SPECTATING) {
    const std::string watched = named("spectating_id");
    return watched.empty() ? std::string("spectating") : "spectating " + watched;
  }
  return status;
}

// The old label is deleted at once, not with deleteLater: the loop searches by object name and
// would keep finding a label whose deletion was only scheduled. Deleting it also takes it out of
// the layout.
void LobbyUser::_refresh_block_mute_prefix() {
  while (QLabel* old = prefix_label()) delete old;
  const std::int64_t id = member_.steam_id;
  const char* text = nullptr;
  // Block is tested first, so a member both blocked and muted shows only "[X]".
  if (lobby_.hooks().is_blocked(id))
    text = "[X] ";
  else if (lobby_.muted_users.contains(id))
    text = "[M] ";
  if (!text) return;
  auto* prefix = new QLabel(text, this);
  prefix->setObjectName("BlockMutePrefix");
  prefix->setTextFormat(Qt::PlainText);
  prefix->setStyleSheet(QString("color: #%1;").arg(PREFIX_COLOR));
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Inserting at the name's own index puts the prefix directly before the name and after the owner
  // mark.
  row->insertWidget(row->indexOf(name_), prefix);
}

void LobbyUser::_refresh_self_button() {
  if (!is_self()) return;
  const std::string written = lobby_.LOBBY_ID == 0
                                  ? std::string()
                                  : store::checked_member_status(lobby_.steam().getLobbyMemberData(
                                        lobby_.LOBBY_ID, member_.steam_id, "status"));
  // The match flow owns these two; otherwise the toggle speaks, so that a press shows at once.
  std::string shown;
  if (written == store::STATUS_FIGHTING || written == store::STATUS_SPECTATING)
    shown = written;
  else
    shown = std::string(global_.lobby_busy_mode ? store::STATUS_BUSY : store::STATUS_IDLE);
  // Lobby updates can come often; this skips setting caption and style sheet again when nothing
  // changed.
  if (shown == _last_self_button_status) return;
  _last_self_button_status = shown;
  status_->setText(room_text::caption(_format_status_label(member_.steam_id, shown)));
  // During a match or while spectating the button is only a badge, so the busy flag cannot be
  // flipped from here.
  status_->setEnabled(shown == store::STATUS_IDLE || shown == store::STATUS_BUSY);
  _apply_status_bg(shown);
}

void LobbyUser::_apply_status_bg(const std::string& status) {
  if (status == store::STATUS_IDLE)
    status_->setStyleSheet(coloured_look(IDLE_COLORS[0], IDLE_COLORS[1], IDLE_COLORS[2], nullptr));
  else if (status == store::STATUS_BUSY)
    status_->setStyleSheet(coloured_look(BUSY_COLORS[0], BUSY_COLORS[1], BUSY_COLORS[2], nullptr));
  else
    status_->setStyleSheet(QString());
}

void LobbyUser::_apply_blocked_bg() {
  // One colour for all states means no reaction to hover or press. The disabled colour is needed
  // because init disables the button of a blocked member.
  status_->setStyleSheet(coloured_look(BLOCKED_COLOR, BLOCKED_COLOR, BLOCKED_COLOR, BLOCKED_COLOR));
}

void LobbyUser::on_status_pressed() {
  if (is_self()) {
    // The flag flips before the refresh, which reads it to choose between idle and busy.
    global_.lobby_busy_mode = !global_.lobby_busy_mode;
    lobby_.apply_busy_mode();
    _refresh_self_button();
    return;
  }
  Q_EMIT challenge_pressed();
  lobby_.challenge_user(member_);
}

bool LobbyUser::eventFilter(QObject* watched, QEvent* event) {
  if (watched != avatar_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      avatar_hovered_ = true;
      _refresh_avatar_border();
      break;
    case QEvent::Leave:
      avatar_hovered_ = false;
      _refresh_avatar_border();
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && member_.steam_id != 0 && !is_self()) {
        // The point is the avatar's lower left corner in screen coordinates, so the menu can open
        // right under the picture.
        Q_EMIT member_menu_requested(member_.steam_id, avatar_->mapToGlobal(avatar_->rect().bottomLeft()));
        // If a receiver opened the menu during the emit, the border now stays on after the pointer
        // leaves.
        _refresh_avatar_border();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void LobbyUser::_refresh_avatar_border() {
  border_->setVisible(avatar_hovered_ || lobby_.is_lobby_user_popup_open_for(member_.steam_id));
  border_->raise();
}

void LobbyUser::_loaded_Avatar(std::int64_t steam_id, int size, const QByteArray& rgba) {
  // The signal can carry any player's picture, so those of other members are ignored here.
  if (steam_id != member_.steam_id || size <= 0) return;
  // QImage only wraps the buffer, which must hold size * size * 4 bytes, 16384 for a size of 64.
  QImage image(reinterpret_cast<const uchar*>(rgba.constData()), size, size, size * 4,
               QImage::Format_RGBA8888);
  // copy gives the image pixels of its own, so nothing shown depends on rgba after the return.
  avatar_->setPixmap(QPixmap::fromImage(image.copy()));
  Q_EMIT avatar_loaded();
}

}  // namespace app
