/*
 * Runs the room screen of a store lobby: members, chat, running matches, match settings, and the
 * dialogs for challenges, replay challenges and spectating. The constructor builds everything
 * hidden and connects to the lobby; showing the screen starts the frame timer and runs init, where
 * a guest's first visit waits for the lobby's settings before finish_showing compares versions.
 * Buttons and lobby signals share the same dialogs, and a few flags record which answer is due.
 * Both lists are thrown away and rebuilt from a member snapshot, one event-loop turn after it
 * arrives and only while the screen is visible.
 */
#include "app/screens/lobby/room/LobbyRoom.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/chat/ChatWindow.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/lobby/LobbyFilterBar.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "app/screens/lobby/room/LobbyMatch.h"
#include "app/screens/lobby/room/LobbyUser.h"
#include "app/screens/lobby/room/RoomText.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "net/Network.h"
#include "sim/replay/Version.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

// This gives twenty passes a second. process_frame polls the loaded characters and the mods state,
// so a change there shows within about this time.
constexpr int FRAME_PASS_MS = 50;

// The dialogs' dimming cover with its centred panel, laid out top to bottom.
QWidget* make_cover(QWidget* parent, const char* name, QVBoxLayout** panel_layout) {
  const LobbyCover made = make_lobby_cover(parent, name, 170, 360);
  *panel_layout = new QVBoxLayout(made.panel);
  return made.cover;
}

// The trailing stretch keeps the rows at the top of the list. Rows must therefore be inserted
// before it, at count() - 1, and code that walks the layout has to expect one item without a
// widget.
QScrollArea* make_list(QWidget* parent, const char* scroll_name, const char* list_name, QWidget** list,
                       QVBoxLayout** rows) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(scroll_name);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  *list = new QWidget(scroll);
  (*list)->setObjectName(list_name);
  *rows = new QVBoxLayout(*list);
  (*rows)->setContentsMargins(1, 1, 1, 1);
  (*rows)->setSpacing(2);
  (*rows)->addStretch(1);
  scroll->setWidget(*list);
  return scroll;
}

// Replay fields and decline details can come from another player, so a value of another type
// becomes an empty string instead of reaching as_string().
std::string text_of(const engine::Variant& v) { return v.is_string() ? v.as_string() : std::string(); }

// The lobby's settings as the panel takes them: the custom-character switch is the lobby's, not a
// control of the panel.
engine::Dictionary panel_settings(const engine::Dictionary& settings) {
  // The erase works on a copy, so the lobby's own settings keep the switch.
  engine::Dictionary copy = settings.duplicate(true);
  copy.erase("charloader_enabled");
  return copy;
}

// The panel in a store lobby plays online; the lobby's owner hosts, and the lobby says whether custom
// fighters may be played.
GameSettingsPanelContainer::Online lobby_online(const store::SteamLobby& lobby, bool host) {
  GameSettingsPanelContainer::Online online;
  online.active = true;
  online.host = host;
  online.charloader_enabled = lobby.LOBBY_CHARLOADER_ENABLED;
  return online;
}

// Searching backwards from position 0 tests only the start of the name: "F-Knight" is custom,
// "MyF-Knight" is not.
bool is_custom_char(const std::string& name) { return name.rfind("F-", 0) == 0; }

// A replay keeps a per-player clock: its timer mode says so, or, written before there were modes, its
// chess-timer switch.
bool replay_has_clock(const engine::Dictionary& data) {
  // When a timer mode is present it decides alone: "none" means no clock even if chess_timer is
  // set, and any other value, including one that is not a string, counts as a clock.
  if (const engine::Variant* mode = data.find("timer_mode"))
    return !(mode->is_string() && mode->as_string() == "none");
  const engine::Variant* chess = data.find("chess_timer");
  return chess && chess->truthy();
}

}  // namespace

LobbyRoom::LobbyRoom(Global& global, store::SteamLobby& lobby, net::Network& session, UIManager* ui,
                     QWidget* parent)
    : QWidget(parent), global_(global), lobby_(lobby), session_(session) {
  // The widgets must exist before the lobby is connected, because the signal handlers use them
  // without null checks.
  build(ui);
  connect_lobby();
  hide();
  // The first list is built when the screen shows; this one only learns who is here.
  _on_retrieved_lobby_members(lobby_.LOBBY_MEMBERS);
}

LobbyRoom::~LobbyRoom() {
  // The lobby keeps the menu's state; the menu itself goes with the screen.
  lobby_.hide_lobby_user_popup();
}

// Qt stacks later siblings above earlier ones, so the lists, chat and settings are made first and
// the dialogs and waiting covers after them. Each dialog is also raised when it is shown, since
// several can exist at once.
void LobbyRoom::build(UIManager* ui) {
  setObjectName("SteamLobbyScreen");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#SteamLobbyScreen { background-color: #191c24; }");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);

  back_ = make_lobby_button(this, "BackButton", "back");
  back_->setGeometry(6, 4, 50, 22);
  lobby_label_ = make_lobby_label(this, "LobbyLabel");
  lobby_label_->setGeometry(62, 4, 330, 22);
  lobby_label_->setStyleSheet("font-size: 14px; font-weight: bold; color: #f2a541;");
  room_code_ = make_lobby_label(this, "RoomCode");
  room_code_->setGeometry(400, 4, 234, 22);
  room_code_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  room_code_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The screen has three fixed columns, 6 pixels apart: members and chat at x 6 (210 wide),
  // matches at 222 (200 wide), settings at 428 (206 wide). Widening one means moving those to its
  // right.
  make_lobby_label(this, "MembersHeading", "members")->setGeometry(6, 30, 210, 14);
  make_list(this, "UserListScroll", "UserList", &user_list_, &user_rows_)->setGeometry(6, 44, 210, 156);
  chat_slot_ = new QWidget(this);
  chat_slot_->setObjectName("ChatSlot");
  chat_slot_->setGeometry(6, 204, 210, 132);
  auto* chat_box = new QVBoxLayout(chat_slot_);
  chat_box->setContentsMargins(0, 0, 0, 0);
  // The lobby's chat with its store half; join and leave notices are the window's, from the lobby.
  chat_ = new ChatWindow(session_, chat_slot_, &lobby_);
  chat_box->addWidget(chat_);
  // The match's chat starts closed; here it is part of the room.
  chat_->show();

  member_menu_ = new QMenu(this);
  member_menu_->setObjectName("MemberMenu");
  // A chosen item is handled after the menu hides; the close waits for it, so the choice still counts.
  connect(member_menu_, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] { lobby_.hide_lobby_user_popup(); });
  });

  make_lobby_label(this, "MatchesHeading", "matches")->setGeometry(222, 30, 200, 14);
  make_list(this, "MatchListScroll", "MatchList", &match_list_, &match_rows_)->setGeometry(222, 44, 200, 292);

  make_lobby_label(this, "SettingsHeading", "match settings")->setGeometry(428, 30, 206, 14);
  auto* settings_scroll = new QScrollArea(this);
  settings_scroll->setObjectName("SettingsScroll");
  settings_scroll->setWidgetResizable(true);
  settings_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  settings_scroll->setGeometry(428, 44, 206, 264);
  settings_ = new GameSettingsPanelContainer(global_, settings_scroll);
  settings_->setObjectName("GameSettingsPanelContainer");
  settings_scroll->setWidget(settings_);
  lock_button_ = make_lobby_button(this, "LockSettingsButton", "lock settings");
  lock_button_->setGeometry(428, 312, 206, 24);
  // The button appears only when _refresh_settings_panel_state finds the panel editable.
  lock_button_->hide();

  error_line_ = make_lobby_label(this, "ErrorLine");
  error_line_->setGeometry(6, 340, 628, 18);
  error_line_->setStyleSheet("color: #ff8866;");

  // ---- Dialogs ----
  QVBoxLayout* box = nullptr;
  lock_dialog_ = make_cover(this, "LockSettingsConfirmDialog", &box);
  auto* lock_text = make_lobby_label(lock_dialog_, "LockSettingsConfirmLabel",
                               "Lock the match settings? Nobody can change them again in this lobby.");
  lock_text->setWordWrap(true);
  box->addWidget(lock_text);
  auto* lock_row = new QHBoxLayout();
  lock_confirm_ = make_lobby_button(lock_dialog_, "LockConfirmButton", "lock");
  lock_cancel_ = make_lobby_button(lock_dialog_, "LockCancelButton", "cancel");
  lock_row->addWidget(lock_confirm_);
  lock_row->addWidget(lock_cancel_);
  box->addLayout(lock_row);

  send_dialog_ = make_cover(this, "SendChallengeDialogScreen", &box);
  box->addWidget(make_lobby_label(send_dialog_, "SendChallengeLabel", "Waiting for an answer..."));
  send_cancel_ = make_lobby_button(send_dialog_, "ChallengeCancelButton", "cancel");
  box->addWidget(send_cancel_);

  incoming_ = make_cover(this, "ChallengeDialogScreen", &box);
  incoming_label_ = make_lobby_label(incoming_, "ChallengeLabel");
  incoming_label_->setWordWrap(true);
  box->addWidget(incoming_label_);
  auto* answer_row = new QHBoxLayout();
  accept_ = make_lobby_button(incoming_, "ChallengeAcceptButton", "accept");
  decline_ = make_lobby_button(incoming_, "ChallengeDeclineButton", "decline");
  answer_row->addWidget(accept_);
  answer_row->addWidget(decline_);
  box->addLayout(answer_row);
  challenge_sound_ = new SoundPlayer(this);
  challenge_sound_->setObjectName("ChallengeSound");
  challenge_sound_->bus = Bus::UI;
  if (std::optional<Sound> sound = SoundBank::get("turn_ready")) challenge_sound_->stream = *sound;
  challenge_sound_->enter_tree();

  side_picker_ = make_cover(this, "SidePickerDialogScreen", &box);
  side_label_ = make_lobby_label(side_picker_, "SidePickerLabel");
  box->addWidget(side_label_);
  auto* side_row = new QHBoxLayout();
  side1_ = make_lobby_button(side_picker_, "SidePickerP1Button", "P1");
  side2_ = make_lobby_button(side_picker_, "SidePickerP2Button", "P2");
  side_row->addWidget(side1_);
  side_row->addWidget(side2_);
  box->addLayout(side_row);
  restore_timers_ = new QCheckBox("restore timers", side_picker_);
  restore_timers_->setObjectName("SidePickerRestoreTimers");
  box->addWidget(restore_timers_);
  side_cancel_ = make_lobby_button(side_picker_, "SidePickerCancelButton", "cancel");
  box->addWidget(side_cancel_);

  // ---- Overlays ----
  spectate_rect_ = make_cover(this, "LoadingSpectatorRect", &box);
  spectate_status_ = make_lobby_label(spectate_rect_, "SpectateStatusLabel");
  spectate_status_->setWordWrap(true);
  box->addWidget(spectate_status_);
  spectate_cancel_ = make_lobby_button(spectate_rect_, "SpectateCancelButton", "cancel");
  box->addWidget(spectate_cancel_);
  loading_lobby_ = make_cover(this, "LoadingLobbyRect", &box);
  box->addWidget(make_lobby_label(loading_lobby_, "LoadingLobbyLabel", "Loading lobby settings..."));
  loading_mods_ = make_cover(this, "LoadingModsRect", &box);
  box->addWidget(make_lobby_label(loading_mods_, "LoadingModsLabel", "Loading mods..."));
  // Mouse events pass through this cover, so the room under it stays usable while mods load.
  loading_mods_->setAttribute(Qt::WA_TransparentForMouseEvents);
  replay_loading_ = make_cover(this, "ReplayLoadingRect", &box);
  replay_loading_label_ = make_lobby_label(replay_loading_, "ReplayLoadingLabel");
  box->addWidget(replay_loading_label_);
  wrong_version_ = make_cover(this, "WrongVersionScreen", &box);
  wrong_version_label_ = make_lobby_label(wrong_version_, "WrongVersionLabel");
  wrong_version_label_->setWordWrap(true);
  box->addWidget(wrong_version_label_);
  wrong_version_quit_ = make_lobby_button(wrong_version_, "WrongVersionQuitButton", "leave lobby");
  box->addWidget(wrong_version_quit_);
  // Back and the error line stay above the waits, so a wait that never ends can be left and says why.
  back_->raise();
  error_line_->raise();

  // The timer is only prepared here; showEvent starts it and hideEvent stops it, so a hidden room
  // does no polling.
  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(FRAME_PASS_MS);
  connect(frame_timer_, &QTimer::timeout, this, &LobbyRoom::process_frame);

  connect(back_, &QPushButton::clicked, this, &LobbyRoom::leave);
  connect(wrong_version_quit_, &QPushButton::clicked, this, &LobbyRoom::leave);
  connect(lock_button_, &QPushButton::clicked, this, [this] {
    lock_dialog_->show();
    lock_dialog_->raise();
  });
  connect(lock_confirm_, &QPushButton::clicked, this, [this] {
    lobby_.lock_lobby_settings();
    lock_dialog_->hide();
    // Refreshing at once lets the panel and the lock button follow the lock without waiting for
    // the next lobby update.
    _refresh_settings_panel_state();
  });
  connect(lock_cancel_, &QPushButton::clicked, lock_dialog_, &QWidget::hide);
  connect(send_cancel_, &QPushButton::clicked, this, [this] {
    lobby_.cancel_challenge();
    send_dialog_->hide();
  });
  connect(accept_, &QPushButton::clicked, this, &LobbyRoom::on_accept);
  connect(decline_, &QPushButton::clicked, this, &LobbyRoom::on_decline);
  connect(side1_, &QPushButton::clicked, this, [this] { pick_side(1); });
  connect(side2_, &QPushButton::clicked, this, [this] { pick_side(2); });
  // Cancelling drops both halves of the pending replay challenge and also tells the lobby that the
  // pick is over. close_side_picker does only the first part, because after pick_side the
  // challenge may already be on its way.
  connect(side_cancel_, &QPushButton::clicked, this, [this] {
    pending_replay_challenge_member_.reset();
    pending_replay_match_data_.reset();
    lobby_.cancel_replay_challenge_pick();
    side_picker_->hide();
  });
  connect(spectate_cancel_, &QPushButton::clicked, this, [this] {
    lobby_.cancel_spectate_request();
    hide_spectate_overlay();
  });
  // Only the owner's panel publishes; the lobby writes the settings only when their text changed.
  connect(settings_, &GameSettingsPanelContainer::publish_match_settings, this,
          [this](const engine::Dictionary& settings) {
            // Ownership is checked at the moment of publishing, as it can pass to another member
            // while the panel is open.
            if (is_owner()) lobby_.update_match_settings(settings);
          });
  // A room made without a UIManager still works, but has no menu registration and no swipe back.
  if (ui) {
    ui->register_menu(this, {back_, lock_button_, lock_confirm_, lock_cancel_, send_cancel_, accept_,
                             decline_, side1_, side2_, side_cancel_, spectate_cancel_, wrong_version_quit_});
    connect(ui, &UIManager::swiped_back, this, &LobbyRoom::leave, Qt::UniqueConnection);
  }
}

// Connections to the lobby go through lobby_signals_, which cuts them when the room is destroyed,
// because the lobby outlives the room. The session's error signal is handled differently at the
// end.
void LobbyRoom::connect_lobby() {
  lobby_signals_.add(lobby_.lobby_data_update, [this](std::int64_t, std::int64_t, std::int64_t) {
    _refresh_settings_panel_state();
    lobby_._get_Lobby_Members();
    // A new owner changes no member's data, so the member list alone would keep the old owner mark.
    if (isVisible() && lobby_.LOBBY_ID != 0 && lobby_.steam().getLobbyOwner(lobby_.LOBBY_ID) != rows_owner_)
      _on_retrieved_lobby_members(lobby_.LOBBY_MEMBERS);
  });
  lobby_signals_.add(lobby_.retrieved_lobby_members, [this](const std::vector<store::LobbyMember>& members) {
    _on_retrieved_lobby_members(members);
  });
  lobby_signals_.add(lobby_.received_challenge,
                     [this](std::int64_t challenger) { on_received_challenge(challenger); });
  lobby_signals_.add(lobby_.received_replay_challenge,
                     [this](std::int64_t challenger, const engine::Dictionary& replay, std::int64_t side) {
                       on_received_replay_challenge(challenger, replay, side);
                     });
  lobby_signals_.add(lobby_.replay_challenge_declined,
                     [this](const engine::Variant& reason, const engine::Variant& detail) {
                       on_replay_challenge_declined(reason, detail);
                     });
  // The signal does not say whose challenge was declined, so both the incoming and the outgoing
  // dialog close.
  lobby_signals_.add(lobby_.challenge_declined, [this] {
    incoming_->hide();
    send_dialog_->hide();
  });
  lobby_signals_.add(lobby_.challenger_cancelled, [this] {
    incoming_->hide();
    incoming_is_replay_challenge_ = false;
    // A player who is already in a match keeps the fighting status; anyone else goes back to idle
    // once the challenger has withdrawn.
    if (!lobby_.is_fighting()) lobby_.set_status(std::string(store::STATUS_IDLE));
  });
  lobby_signals_.add(lobby_.spectate_declined, [this] { hide_spectate_overlay(); });
  lobby_signals_.add(lobby_.received_match_settings, [this](const engine::Dictionary& settings) {
    // The owner's panel is where these settings come from, so only a guest's panel takes them in.
    if (!is_owner()) settings_->_on_received_match_settings(engine::Variant(panel_settings(settings)), false);
    // Only a guest's first visit waits here. The first settings to arrive take the loading cover
    // down and complete the showing that init broke off; handshake_made_ then lets later visits
    // skip the wait.
    if (!waiting_settings_) return;
    waiting_settings_ = false;
    loading_lobby_->hide();
    handshake_made_ = true;
    finish_showing();
  });
  // The lobby's and the session's errors (a wait that ran out, a refused spectate) on the error line.
  // The session can go before the room (the window's match holds it), so this one is never cut.
  const QPointer<LobbyRoom> self(this);
  // The QPointer becomes null when the room is deleted, so an error the session reports after that
  // does nothing.
  session_.game_error.connect([self](const std::string& text) {
    if (self) self->error_line_->setText(QString::fromStdString(text));
  });
}

// ---- Showing ----

void LobbyRoom::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They must not run init again, which would set the status and reload the settings
  // panel.
  if (event->spontaneous()) return;
  raise();
  frame_timer_->start();
  init();
  // What arrived while hidden was not drawn.
  _on_retrieved_lobby_members(lobby_.LOBBY_MEMBERS);
  // This pass saves waiting for the timer's first tick before the mods cover is right.
  process_frame();
}

void LobbyRoom::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) {
    frame_timer_->stop();
    // Hiding an open menu fires aboutToHide, whose delayed handler tells the lobby that the popup
    // has closed.
    member_menu_->hide();
  }
}

// The owner is read from the store on each call, since ownership can move while the room is open.
// Without a lobby the answer is false.
bool LobbyRoom::is_owner() const {
  return lobby_.LOBBY_ID != 0 && lobby_.steam().getLobbyOwner(lobby_.LOBBY_ID) == lobby_.own_id();
}

// Runs on each non-spontaneous show, so also on the return from a match. It first settles the
// player's state (a pending rematch or the idle status), then brings up a waiting challenge, and
// last prepares the settings panel for an owner or a guest. Without a lobby it only hides the
// panel and the loading cover.
void LobbyRoom::init() {
  if (lobby_.LOBBY_ID == 0) {
    settings_->hide();
    loading_lobby_->hide();
    return;
  }
  store::Steam& steam = lobby_.steam();
  if (lobby_.REMATCHING_ID != 0) {
    // The flag is cleared before the rematch is set up, because rebuild_lists lists a pair as a
    // running match only while game_started is set.
    steam.setLobbyMemberData(lobby_.LOBBY_ID, "game_started", "false");
    lobby_._setup_game_vs(lobby_.REMATCHING_ID);
  } else if (lobby_.CHALLENGER_STEAM_ID == 0 && lobby_.CHALLENGING_STEAM_ID == 0) {
    // A return from a match keeps the player's busy choice; a challenge still out keeps its "busy".
    lobby_.set_status(lobby_._idle_status());
  }
  loading_lobby_->hide();
  // A challenge the lobby showed while there was no room (at start-up, during a reload) is still on
  // screen for it: it comes up here.
  if (lobby_.CHALLENGER_STEAM_ID != 0 && !incoming_->isVisible()) {
    // Stored replay data is what tells a waiting replay challenge from a plain one.
    if (lobby_.REPLAY_FULL_DATA.is_dictionary())
      on_received_replay_challenge(lobby_.CHALLENGER_STEAM_ID, lobby_.REPLAY_FULL_DATA.as_dictionary(),
                                   lobby_.REPLAY_CHALLENGER_SIDE);
    else
      on_received_challenge(lobby_.CHALLENGER_STEAM_ID);
  }
  const GameSettingsPanelContainer::Online online = lobby_online(lobby_, is_owner());
  if (!online.host) {
    lobby_.request_match_settings();
    lobby_label_->setText(room_text::shown(steam.getLobbyData(lobby_.LOBBY_ID, "name")));
    settings_->init(false, online);
    settings_->show();
    settings_->disable();
    // On a first visit init stops here with the loading cover up, and the received_match_settings
    // handler calls finish_showing later. On later visits the settings are requested again, but
    // the room opens without waiting for them.
    if (!handshake_made_) {
      loading_lobby_->show();
      loading_lobby_->raise();
      // Raising the cover put it above these two, so they are raised again; otherwise a wait
      // without an answer could not be left.
      back_->raise();
      error_line_->raise();
      waiting_settings_ = true;
      return;
    }
  } else {
    settings_->init(false, online);
    settings_->show();
    // The owner's panel is filled from the settings the lobby holds, so returning to the room does
    // not replace them with the panel's defaults.
    settings_->_on_received_match_settings(engine::Variant(panel_settings(lobby_.MATCH_SETTINGS)), true);
    settings_->update_lobby_data();
  }
  finish_showing();
}

// This is the last step of showing, reached straight from init or, on a guest's first visit, from
// the first settings received. It needs an open lobby, because the code and the version are read
// from it.
void LobbyRoom::finish_showing() {
  const std::string code = lobby_.get_lobby_code();
  room_code_->setText(room_text::shown(code));
  // The code's six characters are hexadecimal digits: they are its colour too.
  if (const std::optional<QColor> tint = room_text::checked_color(code))
    room_code_->setStyleSheet(QString("color: %1; font-weight: bold;").arg(tint->name()));
  else
    room_code_->setStyleSheet("font-weight: bold;");
  _refresh_settings_panel_state();
  const std::string theirs = lobby_.steam().getLobbyData(lobby_.LOBBY_ID, "version");
  const std::string ours(sim::VERSION);
  // Only the base versions are compared, so two version texts with the same base may play
  // together.
  if (sim::base_version(theirs) != sim::base_version(ours)) {
    wrong_version_label_->setText(
        QString(WRONG_VERSION_TEXT).arg(QString::fromStdString(ours), room_text::shown(theirs)));
    wrong_version_->show();
    // This cover is raised above the back button, which is why it has a leave button of its own,
    // connected to the same leave().
    wrong_version_->raise();
  } else {
    wrong_version_->hide();
  }
}

// ---- Settings panel ----

void LobbyRoom::_refresh_settings_panel_state() {
  const bool owner = is_owner();
  // This is true only on the pass that first sees the ownership. _was_owner is updated right away,
  // so later passes do not load the lobby's settings over what the owner is editing.
  const bool just_owner = owner && !_was_owner;
  _was_owner = owner;
  const bool locked = lobby_.is_lobby_settings_locked();
  const bool sync_pending = !lobby_.lobby_data_synced;
  if (just_owner) {
    // A new owner publishes the settings the lobby already had, not what its panel held.
    const GameSettingsPanelContainer::Online online = lobby_online(lobby_, true);
    if (!lobby_.MATCH_SETTINGS.empty()) settings_->load_settings(panel_settings(lobby_.MATCH_SETTINGS));
    // A hidden room skips this step, since init sets the panel up for the owner at the next show.
    if (isVisible()) {
      settings_->init(false, online);
      settings_->show();
    }
  }
  // An owner whose lobby data is not yet synced, or whose settings are locked, gets the same
  // disabled panel as a guest. The lock button follows the same condition, so it disappears once
  // the lock takes effect.
  const bool editable = owner && !locked && !sync_pending;
  if (editable) {
    settings_->enable();
    settings_->update_lobby_data();
  } else {
    settings_->disable();
  }
  lock_button_->setVisible(editable);
}

// ---- Lists ----

void LobbyRoom::_on_retrieved_lobby_members(const std::vector<store::LobbyMember>& members) {
  // Handled after the frame's work, as the store's other answers of the frame may change what shows.
  QTimer::singleShot(0, this, [this, members] {
    // The list is captured by value, as the signal's vector may be gone when this runs. Visibility
    // is tested now and not when the call was queued, so a room hidden in between builds nothing;
    // showEvent asks for the lists again.
    if (isVisible()) rebuild_lists(members);
  });
}

void LobbyRoom::open_member_menu(std::int64_t steam_id, const QPoint& global) {
  // The player's own row has no menu, and an id of zero names nobody.
  if (steam_id == 0 || steam_id == lobby_.own_id()) return;
  const std::vector<store::SteamLobby::PopupItem> items = lobby_.show_lobby_user_popup(steam_id);
  member_menu_->clear();
  for (const store::SteamLobby::PopupItem& item : items) {
    // A negative id marks a separator; other ids go back to the lobby when chosen.
    if (item.id < 0) {
      member_menu_->addSeparator();
      continue;
    }
    // popup() returns while the menu is still open, so the action needs its own copy of the id:
    // `items` no longer exists when it fires.
    const std::int64_t action = item.id;
    member_menu_->addAction(room_text::caption(item.text), this,
                            [this, action] { lobby_.lobby_user_popup_chosen(action); });
  }
  member_menu_->popup(global);
}

// Replaces all rows with new ones made from the snapshot, then pairs up the fighters for the match
// list. Pointers to old rows are dead afterwards. rows_owner_ remembers whose owner mark was
// drawn, and connect_lobby compares it to notice a change of owner.
void LobbyRoom::rebuild_lists(const std::vector<store::LobbyMember>& members) {
  rows_owner_ = lobby_.LOBBY_ID == 0 ? 0 : lobby_.steam().getLobbyOwner(lobby_.LOBBY_ID);
  lobby_label_->setText(room_text::shown(
      lobby_.LOBBY_ID == 0 ? std::string() : lobby_.steam().getLobbyData(lobby_.LOBBY_ID, "name")));
  // user_rows() returns its own vector of pointers, so deleting a row, which also takes it out of
  // the layout, does not disturb the loop.
  for (LobbyUser* row : user_rows()) delete row;
  for (LobbyMatch* row : match_rows()) delete row;
  matches_.clear();
  std::vector<std::int64_t> order;
  for (const store::LobbyMember& member : members) {
    auto* row = new LobbyUser(lobby_, global_, user_list_);
    // The index count() - 1 is that of the trailing stretch, so each row lands after the earlier
    // ones and above the stretch.
    user_rows_->insertWidget(user_rows_->count() - 1, row);
    row->init(member);
    row->show();
    connect(row, &LobbyUser::challenge_pressed, this, [this] {
      send_dialog_->show();
      send_dialog_->raise();
    });
    connect(row, &LobbyUser::replay_challenge_pressed, this, &LobbyRoom::on_replay_challenge_pressed);
    connect(row, &LobbyUser::member_menu_requested, this, &LobbyRoom::open_member_menu);
    // A member starts a match only when fighting, with a side, a named opponent and the game
    // started. The last test skips the second half of a pair that was stored under the other
    // member's id.
    if (member.status != store::STATUS_FIGHTING || member.opponent_id == 0 || member.player_id == 0 ||
        !member.game_started || matches_.contains(member.opponent_id))
      continue;
    const auto opponent = std::find_if(members.begin(), members.end(), [&](const store::LobbyMember& m) {
      return m.steam_id == member.opponent_id;
    });
    // A pair only when each names the other: one member's data alone (stale, or written by a hostile
    // client) lists no match, and a member naming itself is no pair.
    if (opponent == members.end() || opponent->steam_id == member.steam_id ||
        opponent->opponent_id != member.steam_id || opponent->player_id == 0)
      continue;
    // The fighter with player_id 1 goes first. If member 10 plays side 2 against member 20 on side
    // 1, reaching member 10 stores matches_[10] = (20, 10); member 20 comes later and is skipped,
    // because key 10 already exists.
    const bool opponent_first = opponent->player_id == 1;
    matches_[member.steam_id] =
        opponent_first ? std::make_pair(*opponent, member) : std::make_pair(member, *opponent);
    order.push_back(member.steam_id);
  }
  // Each running match once, in member order.
  for (const std::int64_t key : order) {
    auto* row = new LobbyMatch(lobby_, global_, match_list_);
    match_rows_->insertWidget(match_rows_->count() - 1, row);
    connect(row, &LobbyMatch::spectate_requested, this, &LobbyRoom::on_spectate_requested);
    row->init(matches_[key].first, matches_[key].second);
    row->show();
  }
  for (LobbyUser* row : user_rows()) row->update_avatar();
  _refresh_settings_panel_state();
  // New match rows get their spectate button state now, so a match with a character that is not
  // loaded is not offered until the next tick.
  process_frame();
}

// The stretch item has no widget, so its cast gives null and it is left out.
std::vector<LobbyUser*> LobbyRoom::user_rows() const {
  std::vector<LobbyUser*> rows;
  for (int i = 0; i < user_rows_->count(); ++i)
    if (auto* row = qobject_cast<LobbyUser*>(user_rows_->itemAt(i)->widget())) rows.push_back(row);
  return rows;
}

std::vector<LobbyMatch*> LobbyRoom::match_rows() const {
  std::vector<LobbyMatch*> rows;
  for (int i = 0; i < match_rows_->count(); ++i)
    if (auto* row = qobject_cast<LobbyMatch*>(match_rows_->itemAt(i)->widget())) rows.push_back(row);
  return rows;
}

// Returns null when the member has no row. The pointer holds only until the next rebuild_lists, so
// it must not be stored.
LobbyUser* LobbyRoom::user_row(std::int64_t steam_id) const {
  for (LobbyUser* row : user_rows())
    if (row->member().steam_id == steam_id) return row;
  return nullptr;
}

// ---- Challenges ----

void LobbyRoom::play_challenge_sound() {
  // A hidden room neither plays nor counts the sound.
  if (!isVisible()) return;
  ++challenge_sounds_;
  challenge_sound_->play();
}

// The incoming dialog is shared with replay challenges and decline notices, so what they may have
// left is reset first: the flag, the hidden accept button and the "ok" caption.
void LobbyRoom::on_received_challenge(std::int64_t challenger) {
  incoming_is_replay_challenge_ = false;
  accept_->show();
  decline_->setText("decline");
  incoming_label_->setText(room_text::shown(lobby_.steam().getFriendPersonaName(challenger)) +
                           " has challenged you.");
  incoming_->show();
  incoming_->raise();
  play_challenge_sound();
}

// Reads the names for sides 1 and 2 from the replay and returns the custom ones this game has not
// loaded. With "F-Knight" not loaded on side 1 and a built-in character on side 2, the result is
// just "F-Knight". Entries of an unexpected type are skipped, so malformed data counts as nothing
// missing.
std::vector<std::string> LobbyRoom::_missing_chars_for_replay(const engine::Dictionary& replay) const {
  std::vector<std::string> missing;
  const engine::Variant chars = replay.get("selected_characters", {});
  if (!chars.is_dictionary()) return missing;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const engine::Variant entry = chars.as_dictionary().get(engine::Variant(side), {});
    if (!entry.is_dictionary()) continue;
    const std::string name = text_of(entry.as_dictionary().get("name", {}));
    if (name.empty() || !is_custom_char(name) || global_.has_character(name)) continue;
    missing.push_back(name);
  }
  return missing;
}

void LobbyRoom::on_received_replay_challenge(std::int64_t challenger, const engine::Dictionary& replay,
                                             std::int64_t side) {
  const std::vector<std::string> missing = _missing_chars_for_replay(replay);
  // A replay that cannot be played here is declined without opening the dialog. The missing names
  // go back as the detail, which the challenger's on_replay_challenge_declined lists.
  if (!missing.empty()) {
    engine::Array names;
    for (const std::string& name : missing) names.push_back(name);
    lobby_.decline_replay_challenge_with_reason("missing_mods", engine::Variant(names));
    return;
  }
  const std::string p1 = lobby_side_name(replay, 1);
  const std::string p2 = lobby_side_name(replay, 2);
  // Any side other than 1 is read as 2, so both numbers stay valid whatever was sent: side 1 gives
  // theirs 1 and mine 2, while side 7 gives theirs 2 and mine 1.
  const std::int64_t theirs = side == 1 ? 1 : 2;
  const std::int64_t mine = theirs == 1 ? 2 : 1;
  incoming_is_replay_challenge_ = true;
  accept_->show();
  decline_->setText("decline");
  incoming_label_->setText(
      QString("%1 wants to replay-challenge you.\n%2 vs %3\nThey'd play P%4 (%5) — you'd "
              "play P%6 (%7).")
          .arg(room_text::shown(lobby_.steam().getFriendPersonaName(challenger)), room_text::shown(p1),
               room_text::shown(p2))
          .arg(theirs)
          .arg(room_text::shown(theirs == 1 ? p1 : p2))
          .arg(mine)
          .arg(room_text::shown(mine == 1 ? p1 : p2)));
  incoming_->show();
  incoming_->raise();
  play_challenge_sound();
}

// Turns the incoming dialog into a notice: accept is hidden and decline reads "ok". A nil reason
// shows nothing, and a reason other than "missing_mods" keeps the general text.
void LobbyRoom::on_replay_challenge_declined(const engine::Variant& reason, const engine::Variant& detail) {
  if (reason.is_nil()) return;
  QString text = "Replay challenge declined.";
  if (reason.is_string() && reason.as_string() == "missing_mods") {
    QStringList names;
    if (detail.is_array())
      for (std::size_t i = 0; i < detail.as_array().size(); ++i)
        names << room_text::shown(Global::character_display_name(text_of(detail.as_array()[i])));
    text = "Opponent is missing required mods:\n" + names.join(", ");
  }
  incoming_label_->setText(text);
  incoming_is_replay_challenge_ = false;
  accept_->hide();
  decline_->setText("ok");
  incoming_->show();
  incoming_->raise();
}

void LobbyRoom::on_accept() {
  // std::exchange chooses the branch and clears the flag in one step, so the next challenge does
  // not inherit this one's kind.
  if (std::exchange(incoming_is_replay_challenge_, false))
    lobby_.accept_replay_challenge();
  else
    lobby_.accept_challenge();
  incoming_->hide();
}

void LobbyRoom::on_decline() {
  // The dialog goes first: the lobby shows the next waiting challenge in it at once.
  incoming_->hide();
  // The flag has to be cleared before the lobby is called: a waiting challenge shown during that
  // call sets the flag for itself, and clearing it afterwards would wipe that.
  if (std::exchange(incoming_is_replay_challenge_, false))
    lobby_.decline_replay_challenge();
  else
    lobby_.decline_challenge();
}

// First step of an outgoing replay challenge: the picker opens here, on_replay_picked stores the
// replay and shows the side picker, and pick_side sends both to the lobby. With no picker set
// nothing begins, so the lobby is not left believing that a pick is under way.
void LobbyRoom::on_replay_challenge_pressed(const store::LobbyMember& member) {
  if (!open_replay_picker) return;
  lobby_.begin_replay_challenge_pick();
  // The member is kept as a copy, because a list rebuild can delete its row while the picker is
  // open.
  pending_replay_challenge_member_ = member;
  // This is set before the picker opens, because an answer that arrives while it is false is
  // ignored.
  picking_replay_ = true;
  open_replay_picker(lobby_.steam().getFriendPersonaName(member.steam_id));
}

void LobbyRoom::open_on_lobby_join(std::function<void()> open) {
  // The connection belongs to the room, so `open` is dropped together with it.
  lobby_signals_.add(lobby_.join_lobby_success, std::move(open));
}

void LobbyRoom::on_replay_picked(const engine::Dictionary& match_data) {
  // Each pick takes one answer. A second one, or one that comes when no pick was started from this
  // room, is dropped before it can touch the pending state.
  if (!std::exchange(picking_replay_, false)) return;
  pending_replay_match_data_ = match_data.duplicate(true);
  show_side_picker();
}

void LobbyRoom::on_replay_pick_cancelled() {
  if (!std::exchange(picking_replay_, false)) return;
  pending_replay_challenge_member_.reset();
  lobby_.cancel_replay_challenge_pick();
}

void LobbyRoom::show_side_picker() {
  // The replay must already be stored, as the optional is read without a check; on_replay_picked
  // sets it just before calling this.
  const engine::Dictionary& data = *pending_replay_match_data_;
  const QString p1 = room_text::shown(lobby_side_name(data, 1));
  const QString p2 = room_text::shown(lobby_side_name(data, 2));
  side_label_->setText(QString("Pick your side\n%1 vs %2").arg(p1, p2));
  // A single '&' in a button's text marks a shortcut key, so it is doubled: "A&B" becomes "A&&B"
  // and appears as "A&B".
  side1_->setText(QString("P1 (%1)").arg(p1).replace('&', "&&"));
  side2_->setText(QString("P2 (%1)").arg(p2).replace('&', "&&"));
  // Restoring is offered, and ticked at first, only when the replay both played with a clock and
  // carries a saved clock state.
  const bool restore = replay_has_clock(data) && data.find("chess_timer_state") != nullptr;
  restore_timers_->setVisible(restore);
  restore_timers_->setChecked(restore);
  side_picker_->show();
  side_picker_->raise();
}

void LobbyRoom::pick_side(std::int64_t side) {
  // Both halves must be present. Once the picker has closed they are empty, so a repeated press
  // sends nothing.
  if (pending_replay_challenge_member_ && pending_replay_match_data_) {
    engine::Dictionary data = *pending_replay_match_data_;
    // isHidden() looks at the box's own flag, not at whether the dialog around it is on screen. A
    // box that was not offered therefore always gives false.
    data.set("restore_timers", !restore_timers_->isHidden() && restore_timers_->isChecked());
    lobby_.replay_challenge_user(*pending_replay_challenge_member_, data, side);
  }
  close_side_picker();
}

void LobbyRoom::close_side_picker() {
  pending_replay_challenge_member_.reset();
  pending_replay_match_data_.reset();
  side_picker_->hide();
}

// ---- Spectating ----

void LobbyRoom::on_spectate_requested(const store::LobbyMember& player) {
  spectate_status_->setText("Requesting to spectate...");
  spectate_rect_->show();
  spectate_cancel_->show();
  spectate_rect_->raise();
  // The lobby repeats an unanswered request and gives it up after a while (spectate_declined).
  lobby_.request_spectate(player.steam_id);
}

// This only takes the cover down. Withdrawing the request is the caller's job, as the cancel
// button's handler does.
void LobbyRoom::hide_spectate_overlay() {
  spectate_rect_->hide();
  spectate_cancel_->hide();
}

// ---- Per frame and leaving ----

void LobbyRoom::process_frame() {
  if (!isVisible()) return;
  // Characters are looked up again on each pass because custom ones can finish loading while the
  // row is shown. One missing custom fighter is enough to disable spectating, and the button comes
  // back once both are available.
  for (LobbyMatch* row : match_rows()) {
    bool watchable = true;
    for (int side = 1; side <= 2; ++side) {
      const std::string& character = side == 1 ? row->p1().character : row->p2().character;
      row->character_label(side)->setText(room_text::character(global_, character));
      if (is_custom_char(character) && !global_.has_character(character)) watchable = false;
    }
    row->spectate_button()->setEnabled(watchable);
  }
  // The mods cover waits until the settings cover is gone, so the two do not lie over each other.
  const bool mods_waiting =
      !global_.mods_loaded && global_.character_select_node && loading_lobby_->isHidden();
  loading_mods_->setVisible(mods_waiting);
}

void LobbyRoom::leave() {
  // Swiping back reaches this even while the room is hidden, and must not end a match or leave the
  // lobby from there.
  if (!isVisible()) return;
  hide_spectate_overlay();
  session_.stop_multiplayer();
  lobby_.leave_Lobby();
  Q_EMIT left();
  // The reload comes last, because screens live only until the main scene reloads; code after it
  // could not rely on this object.
  global_.reload();
}

}  // namespace app
