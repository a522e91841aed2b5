/*
 * Builds the view of one room, relay or LAN, and keeps its labels, buttons and dialogs in step
 * with the network session. enter_room_view or enter_lan_room_view opens it and leave_room_view
 * resets it; in between, session signals lead to updates that work the buttons out afresh from the
 * session's state. `direct_connect` chooses between the LAN and relay paths in most handlers, so
 * it has to agree with the way the room was entered. Starting a match assigns the sides, then
 * polls until both ends agree before the game begins. Screen changes are requested through
 * browse_requested and not made here.
 */
#include "app/screens/lobby/relay/WaitingRoom.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/kit/DisplayText.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "net/Network.h"
#include "net/lan/LanSession.h"

namespace app {

namespace {

QPushButton* make_button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Inside a QDialog an auto-default button can be pressed by Enter, the key that sends a chat
  // line here.
  button->setAutoDefault(false);
  button->setMinimumHeight(24);
  return button;
}

std::string text_of(const engine::Variant& v) { return v.is_string() ? v.as_string() : std::string(); }

// Anything but an array gives an empty list, and elements that are not strings are skipped, so the
// size of the result counts usable names.
std::vector<std::string> names_of(const engine::Variant& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (std::size_t i = 0; i < list.as_array().size(); ++i)
    if (list.as_array()[i].is_string()) out.push_back(list.as_array()[i].as_string());
  return out;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The heading gets its own line, then each name follows on an indented line. With no names, `none`
// stands in their place.
QString list_text(const char* heading, const std::vector<std::string>& names, const char* none) {
  QString text = QString(heading) + "\n";
  if (names.empty()) return text + none;
  for (const std::string& name : names) text += "  " + display_text(name) + "\n";
  return text;
}

// Returns the cover, which is what gets shown and hidden, and hands out the panel on it, which the
// caller fills with a layout.
QWidget* make_dialog(QWidget* parent, const char* name, QWidget** panel_out) {
  const LobbyCover made = make_lobby_cover(parent, name, 150);
  *panel_out = made.panel;
  return made.cover;
}

}  // namespace

// Widgets are built first, then the dialogs, then the connections, and the view ends up hidden
// until a room is entered. `lan` and `ui` may be null and are tested before use. The dialogs are
// children of the parent screen and not of this view, so hiding the view does not hide them;
// hide_challenge_controls has to do that.
WaitingRoom::WaitingRoom(net::Network& network, net::LanSession* lan, UIManager* ui, QWidget* parent)
    : QWidget(parent), network_(network), lan_(lan) {
  setObjectName("RoomPanel");
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  title_ = make_lobby_label(this, "RoomTitleLabel");
  title_->setStyleSheet("font-size: 15px; font-weight: bold; color: #f2a541;");
  code_button_ = make_button(this, "RoomCodeLabel", "");
  players_ = make_lobby_label(this, "RoomPlayersLabel");
  spectators_ = make_lobby_label(this, "RoomSpectatorsLabel");
  status_ = make_lobby_label(this, "SpectateStatusLabel");
  status_->setWordWrap(true);
  auto* role_row = new QWidget(this);
  role_row->setObjectName("RoomRoleRow");
  auto* roles = new QHBoxLayout(role_row);
  roles->setContentsMargins(0, 0, 0, 0);
  ready_ = make_button(role_row, "ReadyButton", "ready");
  ready_->setCheckable(true);
  watch_ = make_button(role_row, "WatchButton", "watch");
  roles->addWidget(ready_);
  roles->addWidget(watch_);
  challenge_button_ = make_button(this, "ReplayChallengeButton", "Replay Challenge");
  start_ = make_button(this, "RoomStartButton", "start");
  leave_ = make_button(this, "LeaveRoomButton", "leave");
  for (QWidget* w : std::initializer_list<QWidget*>{title_, code_button_, players_, spectators_, status_,
                                                    role_row, challenge_button_, start_, leave_})
    left->addWidget(w);
  left->addStretch(1);

  chat_history_ = new QTextEdit(this);
  chat_history_->setObjectName("RoomChatHistory");
  chat_history_->setReadOnly(true);
  auto* chat_row = new QHBoxLayout();
  chat_edit_ = new QLineEdit(this);
  chat_edit_->setObjectName("RoomChatEdit");
  // The field itself stops typing at the limit, so send_chat makes no length check of its own.
  chat_edit_->setMaxLength(static_cast<int>(net::MAX_CHAT_MESSAGE_CHARS));
  chat_send_ = make_button(this, "RoomChatSendButton", "send");
  chat_row->addWidget(chat_edit_, 1);
  chat_row->addWidget(chat_send_);
  right->addWidget(chat_history_, 1);
  right->addLayout(chat_row);

  room_info_timer_ = new QTimer(this);
  room_info_timer_->setObjectName("RoomInfoTimer");
  room_info_timer_->setInterval(static_cast<int>(net::ROOM_INFO_INTERVAL_MS));
  start_timer_ = new QTimer(this);
  start_timer_->setInterval(START_CHECK_MS);
  copy_timer_ = new QTimer(this);
  copy_timer_->setSingleShot(true);
  // Being single-shot, the timer puts the plain code text back once, a second after the latest
  // copy.
  copy_timer_->setInterval(1000);

  challenge_sound_ = new SoundPlayer(this);
  challenge_sound_->setObjectName("ChallengeSound");
  challenge_sound_->bus = Bus::UI;
  if (std::optional<Sound> sound = SoundBank::get("turn_ready")) challenge_sound_->stream = *sound;
  challenge_sound_->enter_tree();

  // The dialogs cover the whole screen the room view is on.
  QWidget* screen = parent ? parent : this;
  QWidget* panel = nullptr;
  side_picker_ = make_dialog(screen, "ReplayChallengeSidePicker", &panel);
  auto* picker = new QVBoxLayout(panel);
  side_label_ = make_lobby_label(panel, "SideLabel");
  side_label_->setAlignment(Qt::AlignCenter);
  auto* side_row = new QHBoxLayout();
  side1_ = make_button(panel, "Side1Button", "P1");
  side2_ = make_button(panel, "Side2Button", "P2");
  side_row->addWidget(side1_);
  side_row->addWidget(side2_);
  restore_timers_ = new QCheckBox("restore timers", panel);
  restore_timers_->setObjectName("RestoreTimers");
  auto* cancel = make_button(panel, "CancelButton", "cancel");
  picker->addWidget(side_label_);
  picker->addLayout(side_row);
  picker->addWidget(restore_timers_);
  picker->addWidget(cancel);

  incoming_ = make_dialog(screen, "ReplayChallengeIncoming", &panel);
  auto* incoming = new QVBoxLayout(panel);
  incoming_label_ = make_lobby_label(panel, "IncomingLabel");
  incoming_label_->setAlignment(Qt::AlignCenter);
  incoming_label_->setWordWrap(true);
  incoming_label_->setMinimumWidth(320);
  auto* answer_row = new QHBoxLayout();
  accept_ = make_button(panel, "AcceptButton", "accept");
  decline_ = make_button(panel, "DeclineButton", "decline");
  answer_row->addWidget(accept_);
  answer_row->addWidget(decline_);
  incoming->addWidget(incoming_label_);
  incoming->addLayout(answer_row);

  // Which of these apply is not known until the session has told the roles, so they start hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{ready_, watch_, challenge_button_}) w->hide();
  if (ui)
    ui->register_menu(this, {ready_, watch_, challenge_button_, side1_, side2_, cancel, accept_, decline_});

  connect(room_info_timer_, &QTimer::timeout, this, [this] {
    if (!current_room_code_.isEmpty()) network_.request_room_info(current_room_code_.toStdString());
  });
  connect(start_timer_, &QTimer::timeout, this, &WaitingRoom::check_sides_synced);
  // The room may have been left within that second, and then there is no code to write back.
  connect(copy_timer_, &QTimer::timeout, this, [this] {
    if (!current_room_code_.isEmpty()) set_code_text(false);
  });
  connect(code_button_, &QPushButton::clicked, this, &WaitingRoom::copy_code);
  // Qt emits clicked for a user's press but not for setChecked. The updates can therefore set the
  // button from the session's flag without sending that flag back.
  connect(ready_, &QPushButton::clicked, this, [this](bool pressed) {
    if (!showing) return;
    network_.set_ready(pressed);
    Q_EMIT ready_toggled(pressed);
  });
  connect(watch_, &QPushButton::clicked, this, &WaitingRoom::on_watch_pressed);
  connect(start_, &QPushButton::clicked, this, &WaitingRoom::on_start_pressed);
  connect(leave_, &QPushButton::clicked, this, &WaitingRoom::on_leave_pressed);
  connect(chat_edit_, &QLineEdit::returnPressed, this, &WaitingRoom::send_chat);
  connect(chat_send_, &QPushButton::clicked, this, &WaitingRoom::send_chat);
  // The conditions are tested again on the press, because the button's visibility dates from the
  // last update. The chosen replay comes back through on_replay_picked.
  connect(challenge_button_, &QPushButton::clicked, this, [this] {
    if (!can_challenge() || !challenge.open_picker) return;
    challenge.open_picker(opponent_name());
  });
  connect(side1_, &QPushButton::clicked, this, [this] {
    if (pending_replay_.is_dictionary()) {
      engine::Dictionary data = pending_replay_.as_dictionary();
      // show_side_picker hides the box when the replay has no clock state to restore, and then
      // false is sent. isHidden looks at the box's own flag, not at whether its parents are on
      // screen.
      data.set("restore_timers", !restore_timers_->isHidden() && restore_timers_->isChecked());
      if (challenge.send) challenge.send(data, 1);
    }
    close_side_picker();
  });
  connect(side2_, &QPushButton::clicked, this, [this] {
    if (pending_replay_.is_dictionary()) {
      engine::Dictionary data = pending_replay_.as_dictionary();
      data.set("restore_timers", !restore_timers_->isHidden() && restore_timers_->isChecked());
      // As for side 1, with the challenger playing side 2. The replay has to be sent before
      // close_side_picker clears it.
      if (challenge.send) challenge.send(data, 2);
    }
    close_side_picker();
  });
  connect(cancel, &QPushButton::clicked, this, &WaitingRoom::close_side_picker);
  connect(accept_, &QPushButton::clicked, this, [this] {
    if (challenge.accept) challenge.accept();
    incoming_->hide();
  });
  connect(decline_, &QPushButton::clicked, this, [this] {
    // As "ok" on a refusal's notice, nothing awaits an answer.
    if (challenge.pending && challenge.pending() && challenge.decline) challenge.decline();
    incoming_->hide();
  });

  // The session may outlive the room view: each handler checks that it is still there.
  const QPointer<WaitingRoom> self(this);
  network_.player_list_changed.connect([self] {
    if (self) self->refresh_lobby();
  });
  network_.connection_succeeded.connect([self] {
    if (self) self->refresh_lobby();
  });
  network_.room_info_received.connect([self](const engine::Variant& info) {
    if (self && self->showing) self->on_room_info(info);
  });
  network_.room_closed.connect([self](const std::string&, const std::string& player_name) {
    if (self && self->showing) self->on_room_closed(player_name);
  });
  // The signal brings no room data, so the relay branch redraws from the last room info the
  // session holds.
  network_.ready_changed.connect([self] {
    if (!self) return;
    if (self->direct_connect) {
      self->update_lan_room_info();
    } else if (self->in_room_) {
      self->update_room_roles(self->network_.relay_room_info);
    }
  });
  network_.match_live_changed.connect([self](bool live) {
    if (self && self->showing) self->on_match_live_changed(live);
  });
  network_.opponent_left.connect([self](const std::string&, const std::string&) {
    if (self && self->showing) self->on_opponent_left();
  });
  // No colour comes with a new line; the empty one makes add_chat_line look it up by the sender's
  // name.
  network_.room_chat_received.connect([self](const std::string& sender, const std::string& message) {
    if (!self) return;
    self->add_chat_line(sender, message, "");
    self->scroll_chat_to_end();
  });
  network_.room_chat_history_received.connect([self](const engine::Array&) {
    // The session keeps the history checked (colours validated, empty lines dropped).
    if (self) self->redraw_chat_history();
  });
  // The request to watch has been granted, so the flag that keeps a declined player in the room is
  // cleared. The leave button goes away while the characters load.
  network_.received_spectator_match_data.connect([self](const engine::Dictionary&) {
    if (!self) return;
    self->resume_spectate = false;
    self->status_->setText("Spectating...\n(Loading Characters, this may take a while)");
    self->status_->show();
    self->leave_->hide();
  });
  network_.spectate_declined.connect([self](const std::string& reason) {
    if (self) self->on_spectate_declined(reason);
  });
  network_.spectator_error.connect([self](const std::string& message) {
    if (self) Q_EMIT self->browse_requested(QString::fromStdString(message));
  });
  // Just a LAN room ends with the connection here. Relay rooms are left through their own signals,
  // such as room_closed and opponent_left.
  network_.multiplayer_stopped.connect([self] {
    if (self && self->direct_connect && self->in_room_) Q_EMIT self->browse_requested({});
  });
  hide();
}

WaitingRoom::~WaitingRoom() = default;

// ---- Entering and leaving ----

void WaitingRoom::enter_room_view(const QString& code, bool spectating) {
  // Clears what an earlier room left behind and shows placeholders until the first room info
  // arrives.
  resume_spectate = false;
  current_room_code_ = code;
  room_code_prefix_ = "Room: ";
  in_room_ = true;
  Q_EMIT entered();
  spectating_view_ = spectating;
  title_->setText(spectating ? "Spectating" : "Waiting Room");
  set_player_names({});
  set_spectator_names({});
  set_code_text(false);
  start_->setVisible(!spectating);
  // Start stays disabled until update_room_roles finds a host with both players in and ready.
  start_->setEnabled(false);
  leave_->show();
  status_->setVisible(spectating);
  if (spectating) status_->setText("Requesting to spectate...");
  show();
  // Besides hiding the dialogs this drops a replay that was picked in an earlier room.
  hide_challenge_controls();
  ready_->hide();
  watch_->hide();
  redraw_chat_history();
  chat_edit_->clear();
  // Asking at once fills the view without waiting for the timer's first interval.
  network_.request_room_info(code.toStdString());
  room_info_timer_->start();
  // Notes whether the other player is already in. If not, refresh_lobby repeats the ready flag
  // when they arrive.
  opponent_seen_ = network_.players.size() >= 2;
  // Entering counts as being ready; the button is there to take it back. The next call asks for
  // the other side's flag.
  network_.set_ready(true);
  network_.request_ready_state();
}

// The LAN form of entering. It starts no room info timer, since the names and flags come from the
// session's own player list and its change signals.
void WaitingRoom::enter_lan_room_view() {
  in_room_ = true;
  Q_EMIT entered();
  spectating_view_ = false;
  const std::string address = lan_ ? lan_->lan_room_address : std::string();
  const std::int64_t port = lan_ ? lan_->lan_room_port : 0;
  // The address and port take the place of a relay code, for example "host:5000". The copy button
  // and the checks for an empty code then work the same way for both kinds of room.
  current_room_code_ = QString::fromStdString(address + ":" + std::to_string(port));
  room_code_prefix_ = "Address: ";
  const std::string name = lan_ ? lan_->lan_room_name : std::string();
  title_->setText(name.empty() ? QString("LAN Room") : QString::fromStdString(name));
  set_code_text(false);
  set_player_names({});
  spectators_->setText("Spectators\n  (not available on LAN)");
  start_->show();
  start_->setEnabled(false);
  leave_->show();
  status_->hide();
  show();
  challenge_button_->hide();
  ready_->hide();
  watch_->hide();
  redraw_chat_history();
  chat_edit_->clear();
  opponent_seen_ = network_.players.size() >= 2;
  // This returns without drawing unless `direct_connect` and in_room_ are both set, so
  // `direct_connect` must be true before the view is entered.
  update_lan_room_info();
  network_.set_ready(true);
}

// Resets the view alone and does not end the session; on_leave_pressed does that. With the code
// cleared, a late room info answer no longer matches and is ignored.
void WaitingRoom::leave_room_view() {
  resume_spectate = false;
  current_room_code_.clear();
  room_code_prefix_ = "Room: ";
  in_room_ = false;
  spectating_view_ = false;
  opponent_seen_ = false;
  start_timer_->stop();
  // Together with stopping the timer this drops a start still waiting for the sides, so that no
  // game begins after the room is left.
  start_in_progress_ = false;
  stop_room_info_timer();
  hide_challenge_controls();
  ready_->hide();
  watch_->hide();
  hide();
}

void WaitingRoom::stop_room_info_timer() { room_info_timer_->stop(); }

// Call this whenever the room or the opponent goes away. A replay left in pending_replay_ could
// otherwise be sent to the next opponent.
void WaitingRoom::hide_challenge_controls() {
  challenge_button_->hide();
  side_picker_->hide();
  incoming_->hide();
  pending_replay_ = {};
}

// ---- Players, roles and ready flags ----

void WaitingRoom::set_player_names(const std::vector<std::string>& names) {
  players_->setText(list_text("Players", names, "  (waiting for players)"));
}

void WaitingRoom::set_spectator_names(const std::vector<std::string>& names) {
  spectators_->setText(list_text("Spectators", names, "  (none)"));
}

// Runs on player list changes and new connections. It acts on two changes, the room becoming
// startable and the opponent arriving, and keeps a flag for each so that repeated calls do not act
// twice.
void WaitingRoom::refresh_lobby(bool hosting) {
  if (!showing) return;
  std::vector<std::string> names = network_.get_player_list();
  std::sort(names.begin(), names.end());
  // Forgetting the mark lets the sound play again for a newly hosted room.
  if (hosting) can_start_mark_ = false;
  // Over a direct connection just the host is told that the match can start; over the relay both
  // sides are.
  const bool mark = names.size() >= 2 && (!network_.direct_connect || network_.is_host());
  // The sound plays on the change from not startable to startable. Going from 1 name to 2 plays
  // it, a further refresh with 2 is silent, and falling back to 1 arms it again.
  if (mark && !can_start_mark_) {
    ++challenge_sounds_;
    challenge_sound_->play();
  }
  can_start_mark_ = mark;
  // Nothing passes between the players before both are in, so the flags set on entering are told
  // again once the other player has registered.
  const bool opponent = network_.players.size() >= 2;
  if (in_room_ && opponent && !opponent_seen_ && !spectating_view_) {
    if (direct_connect) {
      const auto own = network_.lan_ready.find(network_.get_self_id());
      // No stored flag for this player counts as ready, matching the flag set on entering. A
      // stored false is sent as false, so a player who took it back stays not ready.
      network_.set_ready(own == network_.lan_ready.end() || own->second);
    } else {
      network_.set_ready(network_.relay_ready);
      network_.request_ready_state();
    }
  }
  // Updated after the test above, so the flags are repeated once per arrival. If the opponent
  // leaves and another comes, they are sent again.
  opponent_seen_ = opponent;
  if (direct_connect) update_lan_room_info();
}

void WaitingRoom::on_room_info(const engine::Variant& info) {
  // The record is untrusted in shape: it must be a dictionary, and its code must match the room on
  // view, since an answer about an earlier room can still arrive.
  if (!info.is_dictionary()) return;
  const engine::Dictionary& record = info.as_dictionary();
  if (current_room_code_.isEmpty() ||
      QString::fromStdString(text_of(record.get("code", {}))) != current_room_code_)
    return;
  const engine::Variant exists = record.get("exists", {});
  // A missing `exists`, or one that is not a boolean, counts as a room that is gone.
  if (!exists.is_bool() || !exists.as_bool()) {
    if (in_room_) Q_EMIT browse_requested({});
    return;
  }
  if (!in_room_) return;
  const std::string name = text_of(record.get("name", {}));
  // An empty name leaves the title that was set on entering.
  if (!name.empty()) title_->setText(display_text(name));
  set_player_names(names_of(record.get("players", {})));
  set_spectator_names(names_of(record.get("spectators", {})));
  update_room_roles(record);
}

// Goes by the player's name in the last room info, as that list holds names and no ids.
bool WaitingRoom::is_fighter() const {
  return holds(names_of(network_.relay_room_info.get("players", {})), network_.player_name);
}

// Needs a live relay link, both flags and two registered players; on_start_pressed uses this as
// the final test for relay rooms.
bool WaitingRoom::relay_both_ready() const {
  return network_.relay_link() && network_.relay_ready && network_.peer_ready && network_.players.size() >= 2;
}

// Works out the whole row of buttons from the room info and the session's flags. It can run at any
// time with the same result, which is why several signals share it. LAN rooms use
// update_lan_room_info instead.
void WaitingRoom::update_room_roles(const engine::Dictionary& info) {
  if (direct_connect) return;
  const std::vector<std::string> players = names_of(info.get("players", {}));
  const std::vector<std::string> spectators = names_of(info.get("spectators", {}));
  const bool fighter = holds(players, network_.player_name);
  // Someone in neither list is treated as a spectator while a room code is set, so the role is
  // never left open inside a room.
  const bool spectator =
      holds(spectators, network_.player_name) || (!fighter && !current_room_code_.isEmpty());
  const bool opponent = network_.players.size() >= 2;
  const bool both_ready = fighter && opponent && network_.relay_ready && network_.peer_ready;
  // With this player ready and the other not, the button reads "ready (1/2)".
  const int ready_count = (network_.relay_ready ? 1 : 0) + (network_.peer_ready ? 1 : 0);
  ready_->setVisible(fighter);
  ready_->setChecked(network_.relay_ready);
  ready_->setEnabled(true);
  ready_->setText(QString("ready (%1/2)").arg(ready_count));
  const bool watch = spectator && network_.match_live && !network_.relay_spectating;
  watch_->setVisible(watch);
  // on_watch_pressed disables the button while its request runs; this makes it usable again as
  // long as watching is still on offer.
  if (watch) watch_->setEnabled(true);
  start_->setVisible(fighter);
  // Two player counts are checked here: the names in the room info and the players registered with
  // the session. The second is part of both_ready, and the two can change at different moments.
  start_->setEnabled(fighter && network_.is_host() && players.size() >= 2 && both_ready);
  challenge_button_->setVisible(can_challenge());
}

std::vector<std::string> WaitingRoom::lan_player_names() const {
  std::vector<std::string> names;
  for (const auto& [id, name] : network_.players) names.push_back(name);
  // The players are kept by id, so the names are sorted to give the same order on both machines.
  std::sort(names.begin(), names.end());
  return names;
}

bool WaitingRoom::lan_all_ready() const {
  if (network_.players.size() < 2) return false;
  for (const auto& [id, name] : network_.players) {
    const auto found = network_.lan_ready.find(id);
    // A player without a stored flag counts as not ready here, so a start never rests on a flag
    // that has not arrived.
    if (found == network_.lan_ready.end() || !found->second) return false;
  }
  return true;
}

// The LAN counterpart of update_room_roles. It reads names and flags from the session's player map
// and not from a room record.
void WaitingRoom::update_lan_room_info() {
  if (!direct_connect || !in_room_) return;
  const std::vector<std::string> names = lan_player_names();
  set_player_names(names);
  const bool all_ready = lan_all_ready();
  int ready_count = 0;
  for (const auto& [id, name] : network_.players) {
    const auto found = network_.lan_ready.find(id);
    if (found != network_.lan_ready.end() && found->second) ++ready_count;
  }
  ready_->setVisible(!names.empty());
  ready_->setEnabled(true);
  const auto own = network_.lan_ready.find(network_.get_self_id());
  ready_->setChecked(own != network_.lan_ready.end() && own->second);
  // The total is at least 2, so a lone ready player sees "ready (1/2)" and not "ready (1/1)".
  ready_->setText(QString("ready (%1/%2)").arg(ready_count).arg(std::max<std::size_t>(2, names.size())));
  watch_->hide();
  if (network_.is_host()) {
    start_->setEnabled(names.size() >= 2 && all_ready);
    // The session is given the current count on each update, so that what it tells about the
    // hosted room follows arrivals and departures.
    if (lan_) lan_->update_lan_hosting_players(static_cast<std::int64_t>(names.size()));
  } else {
    start_->setEnabled(false);
  }
  challenge_button_->setVisible(can_challenge());
}

bool WaitingRoom::can_challenge() const {
  // Without the session's challenge calls there is nothing to offer.
  if (!challenge.send || !showing || current_room_code_.isEmpty() || network_.relay_spectating ||
      network_.game)
    return false;
  if (direct_connect) return lan_all_ready();
  return is_fighter() && network_.players.size() >= 2 && network_.relay_ready && network_.peer_ready;
}

// Returns the first player whose id is not this one's, or "" when nobody else is registered.
std::string WaitingRoom::opponent_name() const {
  for (const auto& [id, name] : network_.players)
    if (id != network_.get_self_id()) return name;
  return {};
}

// ---- Starting, leaving, departures ----

void WaitingRoom::on_start_pressed() {
  // The flag makes a second press harmless while the first is still waiting for the sides.
  if (!network_.is_host() || start_in_progress_) return;
  if (!network_.multiplayer_active) {
    Q_EMIT error_shown("Not connected.");
    return;
  }
  // The button may have been enabled by an earlier update, so readiness is read again from the
  // session.
  const bool ready = direct_connect ? lan_all_ready() : relay_both_ready();
  if (!ready) {
    Q_EMIT error_shown("Waiting for both players to ready up.");
    return;
  }
  // Must be set before check_sides_synced is called, which otherwise takes the start as dropped
  // and returns.
  start_in_progress_ = true;
  if (direct_connect && lan_) {
    lan_->stop_lan_hosting();
    lan_->lan_room_active = false;
  }
  network_.assign_players();
  start_waited_ms_ = 0;
  // The first check runs at once, so sides that are already agreed start the match without waiting
  // for a timer tick.
  check_sides_synced();
}

// Called directly once and then by the timer, until the sides agree, the wait runs out or the
// start is dropped.
void WaitingRoom::check_sides_synced() {
  if (!start_in_progress_) {
    start_timer_->stop();
    return;
  }
  if (!network_.ids_synced) {
    // The wait is added up in timer steps and not measured by a clock. If a step were 100 and the
    // limit 300, the count would be 100, 200 and 300 at the first three ticks, and the third would
    // give up.
    if (start_waited_ms_ >= START_WAIT_MS) {
      start_timer_->stop();
      start_in_progress_ = false;
      Q_EMIT error_shown("Could not start the match. Please try again.");
      return;
    }
    start_waited_ms_ += START_CHECK_MS;
    // Calling start() on a running QTimer restarts its interval, so it is started just the first
    // time.
    if (!start_timer_->isActive()) start_timer_->start();
    return;
  }
  start_timer_->stop();
  // Listeners hear of the start before the game is created. The ready flags are cleared next, so
  // they do not carry over into the following room stay.
  Q_EMIT match_starting();
  network_.clear_ready();
  network_.begin_game();
  // Cleared last, so a press that arrives while begin_game runs is still ignored.
  start_in_progress_ = false;
}

void WaitingRoom::on_leave_pressed() {
  if (direct_connect) {
    if (lan_) {
      lan_->stop_lan_hosting();
      lan_->lan_room_active = false;
    }
    // With neither an active session nor a link, multiplayer_stopped may not be relied on, so the
    // else branch asks for browsing itself.
    if (network_.multiplayer_active || network_.link()) {
      // Its multiplayer_stopped brings the screen back to browsing.
      network_.stop_multiplayer();
      // If the signal has already led to leave_room_view, in_room_ is false and no second request
      // goes out.
      if (in_room_) Q_EMIT browse_requested({});
    } else {
      Q_EMIT browse_requested({});
    }
    return;
  }
  // An incoming challenge is refused, while without one any challenge this player sent is
  // withdrawn. This is done before the match is left, while the session is still in the room.
  if (challenge.pending && challenge.pending()) {
    if (challenge.decline) challenge.decline();
  } else if (challenge.cancel) {
    challenge.cancel();
  }
  // A request to watch that is still pending has to be ended in the same way as watching itself.
  if (network_.relay_spectating || network_.relay_spectate_pending)
    network_.end_spectate();
  else
    network_.leave_match();
  Q_EMIT browse_requested({});
}

void WaitingRoom::on_opponent_left() {
  if (!direct_connect) {
    // Settles an open relay challenge just as on_leave_pressed does, since its other party is
    // gone.
    if (challenge.pending && challenge.pending()) {
      if (challenge.decline) challenge.decline();
    } else if (challenge.cancel) {
      challenge.cancel();
    }
  }
  hide_challenge_controls();
  if (!in_room_) return;
  if (direct_connect) {
    // A host keeps the room open and waits for someone new, while a guest has no room left and
    // goes back to browsing.
    if (network_.is_host())
      update_lan_room_info();
    else
      Q_EMIT browse_requested({});
  } else if (network_.is_host()) {
    // The names are not edited here; the answer to this request redraws them and the buttons.
    network_.request_room_info(current_room_code_.toStdString());
  } else {
    Q_EMIT browse_requested({});
  }
}

void WaitingRoom::on_room_closed(const std::string& player_name) {
  // Done before the in_room_ test, because the dialogs lie on the screen and can be up without the
  // room view.
  hide_challenge_controls();
  if (!in_room_) return;
  Q_EMIT browse_requested(player_name.empty()
                              ? QString()
                              : "The room was closed by " + display_text(player_name) + ".");
}

// ---- Spectating ----

void WaitingRoom::on_spectate_declined(const std::string& reason) {
  // A refusal after pressing watch keeps the player in the room with an explanation. Without that
  // flag the view was opened just to spectate, so there is nothing to stay for and browsing is
  // requested.
  if (resume_spectate && in_room_ && !current_room_code_.isEmpty()) {
    if (reason == "not_in_game")
      Q_EMIT error_shown("That match hasn't started yet.");
    else if (reason == "finished")
      Q_EMIT error_shown("That match has already ended.");
    else
      Q_EMIT error_shown("Could not spectate that match.");
    watch_->setEnabled(true);
    // The fresh info runs update_room_roles, which decides anew whether watching is on offer.
    network_.request_room_info(current_room_code_.toStdString());
    return;
  }
  resume_spectate = false;
  Q_EMIT browse_requested({});
}

// Asks to watch from inside the room. The answer comes back as match data or as a refusal, and
// resume_spectate tells on_spectate_declined which case it is in.
void WaitingRoom::on_watch_pressed() {
  if (direct_connect || current_room_code_.isEmpty() || network_.relay_spectating) return;
  // An empty text clears an error left by an earlier try.
  Q_EMIT error_shown({});
  watch_->setEnabled(false);
  // Set before the request goes out, so that an immediate refusal is already seen as coming from
  // this button.
  resume_spectate = true;
  network_.request_spectate(make_socket ? make_socket() : nullptr, network_.player_name,
                            current_room_code_.toStdString());
}

void WaitingRoom::on_match_live_changed(bool live) {
  if (direct_connect || !in_room_) return;
  // A view opened for spectating asks again by itself once the match goes live. The pending test
  // stops a second request while one is under way; other views just get their buttons updated.
  if (live && !network_.relay_spectating && !network_.relay_spectate_pending &&
      !current_room_code_.isEmpty() && spectating_view_) {
    network_.request_spectate(make_socket ? make_socket() : nullptr, network_.player_name,
                              current_room_code_.toStdString());
    return;
  }
  update_room_roles(network_.relay_room_info);
}

// ---- Chat ----

QString WaitingRoom::chat_line_html(const std::string& name, const std::string& message,
                                    const std::string& color,
                                    const std::function<std::string(const std::string&)>& filter) {
  // The order matters: the words are filtered and prepared as plain text, and escaping comes last,
  // so a typed angle bracket shows as a bracket and opens no tag. The two-text form of arg() below
  // fills both places in one pass, so a percent sign in a name is not taken for a place.
  const QString shown_name = display_text(filter(name)).toHtmlEscaped();
  const QString shown_message = display_text(filter(message)).toHtmlEscaped();
  // Only six hexadecimal digits make a colour; anything else draws the name uncoloured.
  const QString name_html =
      net::Network::is_name_color(color)
          ? QString("<span style=\"color:#%1\">%2</span>").arg(QString::fromStdString(color), shown_name)
          : shown_name;
  return "&lt;" + name_html + "&gt; " + shown_message;
}

void WaitingRoom::add_chat_line(const std::string& name, const std::string& message,
                                const std::string& color) {
  // The lookup uses the name as received; the word filter is applied later and could change it.
  const std::string shown_color = color.empty() ? network_.relay_name_color(name) : color;
  chat_history_->append(chat_line_html(name, message, shown_color, word_filter));
}

// Rebuilds the box from the session's stored history, so a change to the history is shown by
// calling this again. Elements that are not dictionaries are skipped.
void WaitingRoom::redraw_chat_history() {
  chat_history_->clear();
  const engine::Array& history = network_.relay_room_chat_history;
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (!history[i].is_dictionary()) continue;
    const engine::Dictionary& line = history[i].as_dictionary();
    add_chat_line(text_of(line.get("name", {})), text_of(line.get("message", {})),
                  text_of(line.get("color", {})));
  }
  scroll_chat_to_end();
}

void WaitingRoom::scroll_chat_to_end() {
  // Two frames, so that the new line has been laid out.
  const QPointer<QTextEdit> view(chat_history_);
  // Passing `this` as context makes Qt drop the call if the view is destroyed first.
  QTimer::singleShot(32, this, [view] {
    if (view) view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  });
}

void WaitingRoom::send_chat() {
  const QString text = chat_edit_->text().trimmed();
  // Text of nothing but spaces is neither sent nor cleared from the field.
  if (text.isEmpty()) return;
  // The line is not drawn here; chat lines reach the box through room_chat_received or the
  // history.
  network_.send_room_chat(text.toStdString());
  chat_edit_->clear();
}

// ---- The code button ----

void WaitingRoom::set_code_text(bool copied) {
  code_button_->setText(room_code_prefix_ + current_room_code_ + (copied ? "  (copied!)" : ""));
}

void WaitingRoom::copy_code() {
  if (current_room_code_.isEmpty()) return;
  // The clipboard gets the bare code or address, without the "Room: " or "Address: " shown on the
  // button.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(current_room_code_);
  set_code_text(true);
  // Starting the timer again on a second press gives the "copied" text a full second more.
  copy_timer_->start();
}

// ---- Replay challenges ----

void WaitingRoom::on_replay_picked(const engine::Variant& match_data, const QString&) {
  // The opponent may have left or taken back the ready flag while the replay was being chosen, so
  // the conditions are tested again.
  if (!match_data.is_dictionary() || !can_challenge()) return;
  // The replay is kept as a duplicate until a side button sends it or close_side_picker clears it.
  pending_replay_ = match_data.as_dictionary().duplicate(true);
  show_side_picker();
}

void WaitingRoom::show_side_picker() {
  // pending_replay_ must hold a dictionary at this point; on_replay_picked has just stored one.
  const engine::Dictionary& data = pending_replay_.as_dictionary();
  const QString p1 = QString::fromStdString(lobby_side_name(data, 1));
  const QString p2 = QString::fromStdString(lobby_side_name(data, 2));
  side_label_->setText("Pick your side\n" + p1 + " vs " + p2);
  side1_->setText("P1 (" + p1 + ")");
  side2_->setText("P2 (" + p2 + ")");
  const engine::Variant mode = data.get("timer_mode", {});
  // When `timer_mode` is present it decides alone: "none" means no clock even if `chess_timer` is
  // set. Without it, `chess_timer` decides.
  const bool clock = data.has("timer_mode") ? !(mode.is_string() && mode.as_string() == "none")
                                            : data.get("chess_timer", {}).truthy();
  // Restoring needs both a clock and its saved state. The box starts ticked when offered, and is
  // hidden and unticked otherwise, so an earlier replay's choice does not linger.
  const bool restore = clock && data.has("chess_timer_state");
  restore_timers_->setVisible(restore);
  restore_timers_->setChecked(restore);
  side_picker_->show();
  side_picker_->raise();
}

void WaitingRoom::close_side_picker() {
  // Clearing the replay makes a later press on a side button send nothing.
  pending_replay_ = {};
  side_picker_->hide();
}

// The receiver gets the side the challenger did not take. Side 1 reads "They'd play P1" and "you'd
// play P2", each with that side's name from the replay; a value other than 1 is treated as side 2.
void WaitingRoom::on_challenge_received(const std::string& challenger_name,
                                        const engine::Dictionary& replay_data, std::int64_t challenger_side) {
  const QString p1 = QString::fromStdString(lobby_side_name(replay_data, 1));
  const QString p2 = QString::fromStdString(lobby_side_name(replay_data, 2));
  const bool first = challenger_side == 1;
  const int own_side = first ? 2 : 1;
  incoming_label_->setText(
      QString("%1 wants to replay-challenge you.\n%2 vs %3\nThey'd play P%4 (%5) \u2014 you'd "
              "play P%6 (%7).")
          .arg(QString::fromStdString(word_filter(challenger_name)), p1, p2)
          .arg(first ? 1 : 2)
          .arg(first ? p1 : p2)
          .arg(own_side)
          .arg(first ? p2 : p1));
  // The same dialog also shows notices, which hide accept and rename decline to "ok", so both have
  // to be put back.
  accept_->show();
  decline_->setText("decline");
  incoming_->show();
  incoming_->raise();
  // The dialog belongs to the screen and can open while the room view is hidden; the sound is kept
  // for when the view is visible.
  if (isVisible()) {
    ++challenge_sounds_;
    challenge_sound_->play();
  }
}

// What `detail` holds depends on the reason: a list for "missing_mods" and a single value for
// "version", while the other reasons ignore it. An unknown reason gets the general text.
void WaitingRoom::on_challenge_declined(const std::string& reason, const engine::Variant& detail) {
  QString text;
  if (reason == "missing_mods") {
    QStringList items;
    if (detail.is_array())
      for (std::size_t i = 0; i < detail.as_array().size(); ++i) {
        const engine::Variant& item = detail.as_array()[i];
        // An entry that is not a string is still listed, through its display text.
        items << QString::fromStdString(item.is_string() ? item.as_string() : item.to_display_string());
      }
    text = "Opponent is missing required mods:\n" + items.join(", ");
  } else if (reason == "version") {
    text = "Opponent is on a different game version (" +
           QString::fromStdString(detail.is_string() ? detail.as_string() : detail.to_display_string()) +
           ").";
  } else if (reason == "busy") {
    text = "Opponent is busy right now.";
  } else {
    text = "Replay challenge declined.";
  }
  show_challenge_notice(text);
}

// Reuses the incoming dialog with a single "ok" button. That button is still decline_, whose
// handler refuses a challenge just when one is pending.
void WaitingRoom::show_challenge_notice(const QString& text) {
  incoming_label_->setText(text);
  accept_->hide();
  decline_->setText("ok");
  incoming_->show();
  incoming_->raise();
}

// The challenger withdrew, so the question goes away without an answer being sent.
void WaitingRoom::on_challenge_cancelled() { incoming_->hide(); }

}  // namespace app
