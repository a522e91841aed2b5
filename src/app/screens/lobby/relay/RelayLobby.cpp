/*
 * Runs two screens from one class, chosen at construction: the relay's online rooms, or LAN and
 * direct play. Lists from the relay or the LAN session are turned into `match_list` and drawn by
 * rebuild_rows(); picking a row fills the fields and continues as a press of Join.
 * `show_match_list` is the shared switch: it is on while browsing and goes off when a host, join
 * or spectate starts, so late lists and timer ticks are ignored. The WaitingRoom then takes over,
 * and _return_to_lobby_browse() is the way back to the list in both modes.
 */
#include "app/screens/lobby/relay/RelayLobby.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/net/QtRelaySocket.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/LobbyFilterBar.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "app/screens/lobby/relay/RelayBrowser.h"
#include "app/screens/lobby/relay/RoomList.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "engine/Json.h"
#include "net/Network.h"
#include "net/lan/LanSession.h"
#include "sim/replay/Version.h"

namespace app {

namespace {

// About 62 polls a second for the browsing connection and the LAN session.
constexpr int FRAME_MS = 16;
constexpr int FLASH_MS = 120;

QLineEdit* make_edit(QWidget* parent, const char* name, const char* placeholder) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setPlaceholderText(placeholder);
  return edit;
}

}  // namespace

// The order matters: the controls are built first, since the room's signals and the menu
// registration use them, and the session is connected last, when everything its handlers touch
// exists. `lan` and `ui` may be null.
RelayLobby::RelayLobby(Global& global, net::Network& network, net::LanSession* lan, UIManager* ui,
                       bool direct_connect_, QWidget* parent)
    : QWidget(parent), direct_connect(direct_connect_), global_(global), network_(network), lan_(lan) {
  setObjectName(direct_connect ? "LanLobby" : "Lobby");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QString("#%1 { background-color: #191c24; }").arg(objectName()));
  rematch_menu = [this] { return network_.rematch_menu; };
  // The address is read when a socket is made, so a change of `relay_url` counts from the next
  // connection on.
  make_socket = [this]() -> std::unique_ptr<net::RelaySocket> {
    return std::make_unique<QtRelaySocket>(QString::fromStdString(global_.relay_url));
  };
  // A version text containing "unstable" switches matchmaking off: no list is requested when the
  // relay opens, and rooms are not hosted as public.
  experimental_mode = std::string_view(sim::VERSION).find("unstable") != std::string_view::npos;
  // Goes through the member at each call instead of copying it, so a `make_socket` replaced after
  // construction is used here as well as in the waiting room.
  browser_ = std::make_unique<RelayBrowser>(network_, [this] { return make_socket(); });
  browser_->opened = [this] { on_browser_opened(); };
  browser_->failed = [this] {
    // The browsing connection no longer matters once a room is being entered, so its loss then
    // shows no error.
    if (!show_match_list) return;
    connecting_label_->hide();
    on_connection_failed();
  };

  build_controls();
  room_ = new WaitingRoom(network_, lan_, ui, this);
  room_->direct_connect = direct_connect;
  room_->setGeometry(20, 44, Global::RESOLUTION_WIDTH - 40, Global::RESOLUTION_HEIGHT - 100);
  room_->make_socket = [this] { return make_socket(); };
  room_->word_filter = [this](const std::string& text) { return name_filter(text); };
  connect(room_, &WaitingRoom::browse_requested, this, [this](const QString& message) {
    // The return comes before the message: reopening the browser can fail at once and write
    // "Connection failed.", which would otherwise replace the reason given by the room.
    _return_to_lobby_browse();
    if (!message.isEmpty()) set_error(message);
  });
  connect(room_, &WaitingRoom::error_shown, this, &RelayLobby::set_error);
  connect(room_, &WaitingRoom::entered, this, [this] {
    show_match_list = false;
    refresh_timer_->stop();
    hide_browse_controls();
  });
  connect(room_, &WaitingRoom::match_starting, this, [this] {
    hide_lobby();
    Q_EMIT match_starting();
  });

  refresh_timer_ = new QTimer(this);
  refresh_timer_->setObjectName("RefreshTimer");
  refresh_timer_->setInterval(REFRESH_MS);
  connect(refresh_timer_, &QTimer::timeout, this, [this] {
    // Host and Join leave browsing without stopping this timer themselves; the next tick sees that
    // and stops it.
    if (!show_match_list) {
      refresh_timer_->stop();
      return;
    }
    refresh();
  });
  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(FRAME_MS);
  connect(frame_timer_, &QTimer::timeout, this, &RelayLobby::frame);
  flash_timer_ = new QTimer(this);
  flash_timer_->setInterval(FLASH_MS);
  connect(flash_timer_, &QTimer::timeout, this, [this] {
    // Red and white in turn, three times each.
    ++flash_steps_;
    // Red is set before the first tick, so steps 1, 3 and 5 turn the name white and 2 and 4 red.
    // At step 6 the timer stops and white stays, 720 ms after the start.
    name_edit_->setStyleSheet(flash_steps_ % 2 == 1 && flash_steps_ < 6 ? "color: #ffffff;"
                                                                        : "color: #ff4040;");
    if (flash_steps_ >= 6) {
      flash_timer_->stop();
      name_edit_->setStyleSheet("color: #ffffff;");
    }
  });

  if (ui) {
    ui->register_menu(this, {name_edit_, connect_panel_, host_button_, join_button_, spectate_button_,
                             refresh_button_, back_button_, steam_tab_, crossplay_tab_, direct_tab_});
    connect(ui, &UIManager::swiped_back, this, &RelayLobby::_on_back_pressed, Qt::UniqueConnection);
  }
  connect_session();
  hide();
}

RelayLobby::~RelayLobby() = default;

void RelayLobby::build_controls() {
  lobby_label_ = new QLabel(direct_connect ? "LAN and direct" : "online rooms", this);
  lobby_label_->setObjectName("LobbyLabel");
  lobby_label_->setGeometry(20, 12, 200, 24);
  lobby_label_->setStyleSheet("font-size: 16px; font-weight: bold; color: #f2a541;");

  const LobbyNavBar nav = make_lobby_nav_bar(this, global_);
  nav_bar_ = nav.bar;
  steam_tab_ = nav.store;
  crossplay_tab_ = nav.relay;
  direct_tab_ = nav.direct;
  // The tab of the screen already open is disabled, so only the other screens can be chosen.
  crossplay_tab_->setEnabled(direct_connect);
  direct_tab_->setEnabled(!direct_connect);

  name_edit_ = make_edit(this, "NameEdit", "username");
  name_edit_->setGeometry(20, 44, 200, 24);
  name_edit_->setMaxLength(static_cast<int>(net::MAX_RELAY_NAME_CHARS));

  connect_panel_ = new QWidget(this);
  connect_panel_->setObjectName("ConnectPanel");
  connect_panel_->setGeometry(20, 72, 200, 200);
  auto* column = new QVBoxLayout(connect_panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  room_name_edit_ = make_edit(connect_panel_, "RoomNameEdit", "room name");
  room_name_edit_->setMaxLength(static_cast<int>(net::MAX_RELAY_NAME_CHARS));
  room_code_edit_ = make_edit(connect_panel_, "RoomCodeEdit", "room code");
  room_code_edit_->setMaxLength(static_cast<int>(net::MAX_RELAY_NAME_CHARS));
  auto* address_row = new QHBoxLayout();
  ip_edit_ = make_edit(connect_panel_, "IPEdit", "address");
  port_edit_ = make_edit(connect_panel_, "PortEdit", "port");
  port_edit_->setText(QString::number(LAN_DEFAULT_PORT));
  address_row->addWidget(ip_edit_, 3);
  address_row->addWidget(port_edit_, 1);
  auto* toggles = new QHBoxLayout();
  public_button_ = make_lobby_button(connect_panel_, "PublicButton", "public", true);
  public_button_->setChecked(true);
  charloader_button_ = make_lobby_button(connect_panel_, "CharloaderButton", "custom characters", true);
  toggles->addWidget(public_button_);
  toggles->addWidget(charloader_button_);
  auto* buttons = new QHBoxLayout();
  host_button_ = make_lobby_button(connect_panel_, "HostButton", "host");
  join_button_ = make_lobby_button(connect_panel_, "JoinButton", "join");
  join_button_->setEnabled(false);
  buttons->addWidget(host_button_);
  buttons->addWidget(join_button_);
  spectate_header_ = new QLabel("spectate a room by its code", connect_panel_);
  spectate_header_->setObjectName("SpectateHeader");
  spectate_button_ = make_lobby_button(connect_panel_, "SpectateButton", "spectate");
  spectate_button_->setEnabled(false);
  column->addWidget(room_name_edit_);
  column->addWidget(room_code_edit_);
  column->addLayout(address_row);
  column->addLayout(toggles);
  column->addLayout(buttons);
  column->addWidget(spectate_header_);
  column->addWidget(spectate_button_);
  column->addStretch(1);

  const LobbyFilterBar filters = make_lobby_filter_bar(
      this, "full rooms", direct_connect ? "search by ip" : "search by code", direct_connect ? 21 : 6);
  filter_bar_ = filters.bar;
  refresh_button_ = filters.refresh;
  filter_incompatible_ = filters.filter_incompatible;
  filter_full_ = filters.filter_full;
  sort_ = filters.sort;
  custom_on_ = filters.custom_on;
  custom_off_ = filters.custom_off;
  code_search_ = filters.code_search;
  search_button_ = filters.search;

  list_panel_ = new QScrollArea(this);
  list_panel_->setObjectName("MatchListPanel");
  list_panel_->setGeometry(236, 100, Global::RESOLUTION_WIDTH - 256, 180);
  list_container_ = new QWidget();
  list_container_->setObjectName("MatchListContainer");
  list_rows_ = new QVBoxLayout(list_container_);
  list_rows_->setContentsMargins(0, 0, 0, 0);
  list_rows_->setSpacing(2);
  // The stretch stays last in the layout and pushes the rows to the top; rebuild_rows() counts on
  // it being there.
  list_rows_->addStretch(1);
  auto* scroll = static_cast<QScrollArea*>(list_panel_);
  // The scroll area takes ownership of the container, which was made without a parent. Its layout
  // has to be set before this call, or the container would not show.
  scroll->setWidget(list_container_);
  scroll->setWidgetResizable(true);

  active_players_ = new QLabel(this);
  active_players_->setObjectName("ActivePlayers");
  active_players_->setGeometry(236, 284, 250, 20);
  connecting_label_ = new QLabel("connecting to the relay server...", this);
  connecting_label_->setObjectName("ConnectingLabel");
  connecting_label_->setGeometry(236, 284, 300, 20);
  connecting_label_->hide();
  warning_label_ = new QLabel(
      "host on the same Wi-Fi network, or type an IP and port to join. If no rooms appear, allow the game "
      "through your firewall.",
      this);
  warning_label_->setObjectName("DirectConnectWarning");
  warning_label_->setWordWrap(true);
  warning_label_->setGeometry(236, 284, 384, 36);
  warning_label_->hide();
  disabled_label_ = new QLabel("Matchmaking is off in this test build.", this);
  disabled_label_->setObjectName("MatchmakingDisabledLabel");
  disabled_label_->setGeometry(20, Global::RESOLUTION_HEIGHT - 56, 300, 18);
  disabled_label_->setVisible(experimental_mode);
  error_label_ = new QLabel(this);
  error_label_->setObjectName("NetworkErrorLabel");
  error_label_->setTextFormat(Qt::PlainText);
  error_label_->setWordWrap(true);
  error_label_->setGeometry(110, Global::RESOLUTION_HEIGHT - 38, 510, 30);
  error_label_->setStyleSheet("color: #ff5a5a;");
  back_button_ = make_lobby_button(this, "BackButton", "back");
  back_button_->setGeometry(20, Global::RESOLUTION_HEIGHT - 36, 80, 24);

  spectate_header_->setVisible(!direct_connect);
  // Custom characters can be offered only while mods are active.
  charloader_button_->setEnabled(mods_active());

  // textEdited reports typing and not setText(), so on_row_selected() can put a full room's code
  // in the field without Join being enabled again. The address field uses textChanged, because a
  // picked LAN row fills it through setText().
  connect(room_code_edit_, &QLineEdit::textEdited, this, [this] { set_join_from_fields(); });
  connect(ip_edit_, &QLineEdit::textChanged, this, [this] { set_join_from_fields(); });
  connect(host_button_, &QPushButton::clicked, this, &RelayLobby::_on_host_pressed);
  connect(join_button_, &QPushButton::clicked, this, &RelayLobby::_on_join_pressed);
  connect(spectate_button_, &QPushButton::clicked, this,
          [this] { _on_spectate_pressed(room_code_edit_->text().trimmed()); });
  connect(back_button_, &QPushButton::clicked, this, &RelayLobby::_on_back_pressed);
  // After asking for news, the LAN rooms already known are drawn at once, without waiting for
  // answers.
  connect(refresh_button_, &QPushButton::clicked, this, [this] {
    refresh();
    if (direct_connect && show_match_list && lan_) on_lan_rooms(lan_->get_lan_rooms());
  });
  // These filters work on the list already held, so changing one redraws the rows without a
  // request to the server.
  for (QPushButton* b : {filter_incompatible_, filter_full_})
    connect(b, &QPushButton::toggled, this, [this] {
      if (show_match_list) rebuild_rows();
    });
  connect(sort_, &QComboBox::currentIndexChanged, this, [this] {
    if (show_match_list) rebuild_rows();
  });
  // clicked and not toggled: read_custom_filter() may switch vanilla back on itself, and that
  // change must not call the handler again.
  connect(custom_on_, &QPushButton::clicked, this, [this] { on_custom_toggled(); });
  connect(custom_off_, &QPushButton::clicked, this, [this] { on_custom_toggled(); });
  // The search applies on Enter or its button, not with each letter typed.
  connect(code_search_, &QLineEdit::returnPressed, this, [this] {
    if (show_match_list) rebuild_rows();
  });
  connect(search_button_, &QPushButton::clicked, this, [this] {
    if (show_match_list) rebuild_rows();
  });
  connect(steam_tab_, &QPushButton::clicked, this, &RelayLobby::steam_lobbies_requested);
  connect(crossplay_tab_, &QPushButton::clicked, this, &RelayLobby::relay_lobbies_requested);
  connect(direct_tab_, &QPushButton::clicked, this, &RelayLobby::direct_lobbies_requested);
}

// The relay and the LAN screen subscribe to different list signals, so neither can draw the
// other's rooms. The remaining handlers are shared and check `showing` or a pending flag, as the
// same session also reports events that other screens caused.
void RelayLobby::connect_session() {
  // The session may outlive the screen: each handler checks that the screen is still there.
  const QPointer<RelayLobby> self(this);
  network_.connection_succeeded.connect([self] {
    if (!self) return;
    if (self->direct_connect) self->room_->refresh_lobby();
  });
  network_.connection_failed.connect([self] {
    if (self && self->showing) self->on_connection_failed();
  });
  network_.game_error.connect([self](const std::string& what) {
    if (self) self->on_game_error(what);
  });
  if (!direct_connect) {
    network_.match_list_received.connect([self](const engine::Array& list) {
      if (self) self->on_match_list(list);
    });
    network_.player_count_received.connect([self](std::int64_t count) {
      if (self) self->on_player_count(count);
    });
    network_.match_code_received.connect([self](const std::string& code) {
      // The flag is set by Host, so a code arriving at another time opens no room. It is cleared
      // first, which makes a repeated signal harmless, and the code held by the session wins over
      // the one in the signal.
      if (!self || !self->awaiting_code_) return;
      self->awaiting_code_ = false;
      self->room_->enter_room_view(QString::fromStdString(
          self->network_.relay_room_code.empty() ? code : self->network_.relay_room_code));
    });
    network_.relay_match_joined.connect([self] {
      if (!self || !self->showing || self->pending_join_code_.isEmpty()) return;
      // Taking the code out and emptying the member in one step means that a second joined signal
      // finds nothing to enter.
      const QString code = std::exchange(self->pending_join_code_, QString());
      self->room_->enter_room_view(code);
    });
  } else if (lan_) {
    lan_->lan_rooms_changed.connect([self](const engine::Array& rooms) {
      if (self && self->show_match_list) self->on_lan_rooms(rooms);
    });
  }
  // The opponent left while the room view was not up (a character select): back to this screen.
  network_.opponent_left.connect([self](const std::string&, const std::string&) {
    // While the room view is up this handler stays out of it; it acts when the character select is
    // open.
    if (!self || !self->showing || self->room_->in_room_view()) return;
    if (!self->global_.css_open) return;
    // Both flags are set before reload(), so that they are in place when the scene is built again.
    self->global_.return_to_multiplayer = true;
    self->global_.return_to_multiplayer_direct = self->direct_connect;
    self->network_.stop_multiplayer();
    self->global_.reload();
  });
}

// ---- Opening, hiding, browsing ----

void RelayLobby::show_lobby() {
  // An error belongs to the visit it happened in: the screen opens anew without it.
  set_error({});
  showing = true;
  room_->showing = true;
  // An answer lost in an earlier visit would leave this flag set and block every later request.
  // The signature is cleared along with it, so that an unchanged list is still drawn.
  match_list_request_in_flight = false;
  _last_match_list_signature.clear();
  code_search_->clear();
  show();
  raise();
  // A LAN room still active from before is entered again directly, skipping the browsing setup
  // below.
  if (direct_connect && lan_ && lan_->lan_room_active) {
    enter_lan_room_view();
    return;
  }
  // A room that was only watched does not count as kept: with `relay_spectating` set, the screen
  // goes on to the list.
  if (!direct_connect && !network_.relay_room_code.empty() && !network_.relay_spectating) {
    // Back after a match whose room was kept: straight into it, on the same connection.
    show_match_list = false;
    refresh_timer_->stop();
    hide_browse_controls();
    room_->enter_room_view(QString::fromStdString(network_.relay_room_code));
    return;
  }
  room_->leave_room_view();
  pending_lan_room_name.clear();
  filter_bar_->show();
  nav_bar_->show();
  list_panel_->show();
  // The stored name fills the field only when it is blank, so a name typed earlier in this screen
  // survives.
  if (name_edit_->text().trimmed().isEmpty()) {
    const engine::Dictionary data = global_.get_player_data();
    const engine::Variant stored = data.get("username", {});
    name_edit_->setText(
        QString::fromStdString(global_.get_display_name(stored.is_string() ? stored.as_string() : "")));
  }
  show_browse_controls();
  if (!direct_connect) {
    // Whatever session is left over ends before the browsing connection opens.
    network_.stop_multiplayer();
    open_browser();
    // Test builds force the choice to private and lock it, since matchmaking is off there.
    public_button_->setChecked(!experimental_mode);
    public_button_->setEnabled(!experimental_mode);
  } else {
    // Set before on_lan_rooms() below, because rebuild_rows() hides the list container while this
    // is off.
    show_match_list = true;
    active_players_->clear();
    set_join_from_fields();
    if (lan_) lan_->start_lan_browsing();
    refresh_timer_->start();
    if (lan_) on_lan_rooms(lan_->get_lan_rooms());
  }
  frame_timer_->start();
}

// The error label is left out on purpose of use: a failure message stays readable when the
// browsing controls go.
void RelayLobby::hide_browse_controls() {
  for (QWidget* w : std::initializer_list<QWidget*>{lobby_label_, name_edit_, connect_panel_, filter_bar_,
                                                    list_panel_, nav_bar_, back_button_, connecting_label_,
                                                    warning_label_, active_players_})
    w->hide();
  name_edit_->setReadOnly(true);
}

// Shows the controls common to both modes first, then sets those that belong to one: address, port
// and the firewall hint for LAN; room code, spectating, public and the player count for the relay.
// A control hidden by Host or Join and missing here would stay hidden after a return.
void RelayLobby::show_browse_controls() {
  lobby_label_->show();
  name_edit_->show();
  name_edit_->setReadOnly(false);
  connect_panel_->show();
  host_button_->show();
  join_button_->show();
  charloader_button_->show();
  room_name_edit_->show();
  back_button_->show();
  list_panel_->show();
  filter_bar_->show();
  nav_bar_->show();
  ip_edit_->setVisible(direct_connect);
  port_edit_->setVisible(direct_connect);
  room_code_edit_->setVisible(!direct_connect);
  spectate_button_->setVisible(!direct_connect);
  spectate_header_->setVisible(!direct_connect);
  public_button_->setVisible(!direct_connect && !experimental_mode);
  warning_label_->setVisible(direct_connect);
  connecting_label_->hide();
  active_players_->setVisible(!direct_connect);
}

void RelayLobby::open_browser() {
  // On before the connection is tried, as the browser's failed callback is ignored while this is
  // off and open() can fail immediately.
  show_match_list = true;
  host_button_->setEnabled(false);
  join_button_->setEnabled(false);
  // A session that still has its relay link answers the list requests itself, so no second
  // connection is opened.
  if (network_.relay_connected()) {
    on_browser_opened();
    return;
  }
  connecting_label_->show();
  browser_->open();
}

void RelayLobby::on_browser_opened() {
  connecting_label_->hide();
  refresh_timer_->start();
  // Only Host is enabled here; Join depends on a code being typed.
  host_button_->setEnabled(true);
  if (!experimental_mode) request_match_list();
  warning_label_->hide();
}

// Hides the screen for a match but leaves `showing` set, so session events such as a departed
// opponent are still handled.
void RelayLobby::hide_lobby() {
  room_->stop_room_info_timer();
  room_->hide_challenge_controls();
  room_->ready_button()->hide();
  room_->watch_button()->hide();
  room_->hide();
  if (direct_connect && lan_) lan_->stop_lan_browsing();
  hide();
}

// Unlike hide_lobby() alone, this also clears `showing` for the screen and its room: the session's
// errors then belong to the screen that took over.
void RelayLobby::hide_for_other_screen() {
  hide_lobby();
  showing = false;
  room_->showing = false;
}

// Drives both connections, which move only when called from here. Nothing in this class stops the
// timer once it runs, so a hosted LAN room is still served after browsing ends.
void RelayLobby::frame() {
  browser_->poll();
  if (lan_) lan_->process();
}

void RelayLobby::refresh() {
  if (!show_match_list) return;
  if (direct_connect) {
    if (lan_) lan_->refresh_lan_rooms();
  } else {
    request_match_list();
  }
}

// Keeps one request outstanding at a time. The flag is set only when a request really goes out, so
// a refresh without a link does not block the next one. The browsing connection is preferred, then
// the session's own link.
void RelayLobby::request_match_list() {
  if (match_list_request_in_flight) return;
  if (browser_->connected()) {
    match_list_request_in_flight = true;
    browser_->fetch_match_list();
    browser_->fetch_player_count();
  } else if (network_.relay_connected()) {
    match_list_request_in_flight = true;
    network_.request_match_list();
    network_.request_player_count();
  }
}

void RelayLobby::on_match_list(const engine::Array& list) {
  // Cleared even when the answer comes too late to be shown; otherwise it would block requests
  // after a return to the list.
  match_list_request_in_flight = false;
  if (!show_match_list) return;
  // The whole list is compared as JSON text. An unchanged answer keeps the present rows, and with
  // them the player's selection, instead of rebuilding them at every refresh.
  const std::string signature = engine::to_json_text(engine::Variant(list));
  if (signature == _last_match_list_signature) return;
  _last_match_list_signature = signature;
  match_list = room_list::from_relay_list(list);
  rebuild_rows();
}

// LAN lists carry no such comparison: each call replaces the records and redraws.
void RelayLobby::on_lan_rooms(const engine::Array& rooms) {
  match_list = room_list::from_lan_rooms(rooms);
  rebuild_rows();
}

void RelayLobby::on_player_count(std::int64_t count) {
  if (!show_match_list) return;
  active_players_->setText(QString("Connected players: %1").arg(count));
  active_players_->setStyleSheet(
      QString("color: %1;").arg(QString::fromStdString(room_list::player_count_color(count))));
}

std::vector<LobbyEntry*> RelayLobby::rows() const { return lobby_list_rows<LobbyEntry>(list_container_); }

void RelayLobby::remove_rows() { remove_lobby_list_rows<LobbyEntry>(list_container_); }

// Throws the rows away and builds them anew from `match_list` and the filter controls. The records
// themselves are not changed, so loosening a filter brings rooms back without a new list.
void RelayLobby::rebuild_rows() {
  remove_rows();
  room_list::Filter filter;
  filter.include_full = filter_full_->isChecked();
  // A checked button asks for rooms of the same version, although its name speaks of incompatible
  // ones.
  filter.same_version = filter_incompatible_->isChecked();
  filter.show_custom = show_custom_character_lobbies;
  filter.show_vanilla = show_vanilla_lobbies;
  filter.search = code_search_->text().toStdString();
  filter.game_version = std::string(sim::VERSION);
  filter.by_name = sort_->currentIndex() == 1;
  const std::vector<engine::Dictionary> shown = room_list::filter_and_sort(match_list, filter);
  list_container_->setVisible(show_match_list && !shown.empty());
  for (const engine::Dictionary& entry : shown) {
    auto* row = new LobbyEntry(LobbyEntry::Look::Relay, list_container_);
    row->set_data(room_list::row_data(entry));
    row->set_spectate_enabled(!direct_connect);
    row->set_enter_enabled(!room_list::is_full(entry));
    // count() - 1 is the place of the trailing stretch. With the stretch alone the first row goes
    // in at 0, the next at 1, and so on, which keeps the sorted order.
    list_rows_->insertWidget(list_rows_->count() - 1, row);
    // Rows are replaced at each rebuild, so the handlers hold a guarded pointer that turns null
    // when its row is deleted.
    const QPointer<LobbyEntry> guarded(row);
    connect(row, &LobbyEntry::selected, this, [this, guarded] {
      if (guarded) on_row_selected(guarded);
    });
    connect(row, &LobbyEntry::spectate_requested, this, [this, guarded] {
      if (guarded && !direct_connect && show_match_list) _on_spectate_pressed(guarded->code());
    });
  }
}

// Turns a click on a row into a join: the fields are filled as if typed and _on_join_pressed()
// does the rest, with the same checks. Full rooms stop before that.
void RelayLobby::on_row_selected(LobbyEntry* row) {
  if (!show_match_list) return;
  for (LobbyEntry* other : rows())
    if (other != row) other->deselect();
  const QString code = row->code();
  // The row knows only its code, so fullness and name come from the record. A code no longer in
  // the list counts as not full, and the join is tried.
  const auto found = std::find_if(match_list.begin(), match_list.end(), [&](const engine::Dictionary& e) {
    const engine::Variant c = e.get("code", {});
    return c.is_string() && QString::fromStdString(c.as_string()) == code;
  });
  const bool full = found != match_list.end() && room_list::is_full(*found);
  if (full) {
    if (!direct_connect) {
      // The code is left in the field although Join goes off, so that a full room can still be
      // picked for watching.
      room_code_edit_->setText(code);
      join_button_->setEnabled(false);
    }
    return;
  }
  if (direct_connect) {
    const QStringList parts = code.split(':');
    if (parts.size() < 2) return;
    // Emptied first, so that a row without a usable name does not inherit the name of one picked
    // before.
    pending_lan_room_name.clear();
    if (found != match_list.end()) {
      const engine::Variant name = found->get("name", {});
      if (name.is_string()) pending_lan_room_name = QString::fromStdString(name.as_string());
    }
    ip_edit_->setText(parts[0]);
    port_edit_->setText(parts[1]);
  } else {
    room_code_edit_->setText(code);
  }
  _on_join_pressed();
}

void RelayLobby::on_custom_toggled() {
  read_custom_filter(custom_on_, custom_off_, show_custom_character_lobbies, show_vanilla_lobbies);
  if (show_match_list) rebuild_rows();
}

// ---- Hosting, joining, spectating ----

std::string RelayLobby::trimmed_name() const { return name_edit_->text().trimmed().toStdString(); }

void RelayLobby::flash_invalid_name() {
  set_error("Invalid username!");
  // A second press during the flashing starts it over from red instead of adding to the running
  // count.
  flash_timer_->stop();
  flash_steps_ = 0;
  name_edit_->setStyleSheet("color: #ff4040;");
  flash_timer_->start();
}

bool RelayLobby::flashing() const { return flash_timer_->isActive(); }

void RelayLobby::set_error(const QString& text) { error_label_->setText(text); }

void RelayLobby::enable_host_join() {
  host_button_->setEnabled(true);
  join_button_->setEnabled(true);
}

// Blanks count as empty. In direct mode the address alone decides and the port is checked at the
// press; on the relay one code serves both Join and Spectate.
void RelayLobby::set_join_from_fields() {
  if (direct_connect) {
    join_button_->setEnabled(!ip_edit_->text().trimmed().isEmpty());
  } else {
    const bool has_code = !room_code_edit_->text().trimmed().isEmpty();
    join_button_->setEnabled(has_code);
    spectate_button_->setEnabled(has_code);
  }
}

// Hosts in the screen's mode. Direct play knows its result at once and enters the room here; the
// relay answers later, so the room view waits for match_code_received.
void RelayLobby::_on_host_pressed() {
  // A name of blanks is no name.
  if (trimmed_name().empty()) {
    flash_invalid_name();
    return;
  }
  set_error({});
  if (!direct_connect) connect_panel_->hide();
  name_edit_->setReadOnly(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{name_edit_, join_button_, host_button_, charloader_button_,
                                       room_code_edit_, room_name_edit_, filter_bar_})
    w->hide();
  // Both names are filtered before they are handed to the session or announced, as other players
  // will see them.
  const std::string name = name_filter(trimmed_name());
  const std::string room_name = name_filter(room_name_edit_->text().trimmed().toStdString());
  if (direct_connect) {
    bool ok = false;
    std::int64_t port = port_edit_->text().trimmed().toLongLong(&ok);
    // Hosting falls back to the default port for an empty, non-numeric or out-of-range entry such
    // as 70000, where joining refuses it, since a guest must hit the host's exact port.
    if (!ok || port < 1 || port > 65535) port = LAN_DEFAULT_PORT;
    // With no room name, a host called Ann announces "Ann's room".
    const std::string lan_name = room_name.empty() ? name + "'s room" : room_name;
    const std::string address = lan_ ? lan_->get_local_lan_address() : std::string("127.0.0.1");
    // The room is announced on the network only after hosting has succeeded, so no one is shown a
    // room that cannot be joined. A failure brings the hidden controls back.
    if (network_.host_game_direct(name, port) != 0) {
      _return_to_lobby_browse();
      return;
    }
    if (lan_) lan_->start_lan_hosting(lan_name, address, port, 1);
    show_match_list = false;
    enter_lan_room_view();
    room_->refresh_lobby(true);
  } else {
    // The browsing connection ends first: the session opens a socket of its own for the room.
    browser_->close();
    // Set before the session is called, since on_connection_failed() uses it to see that a hidden
    // browsing screen must be restored.
    awaiting_code_ = true;
    show_match_list = false;
    room_->refresh_lobby(true);
    save_name();
    // A failure comes back as game_error and connection_failed, which return to browsing.
    network_.host_game_relay(make_socket(), name, public_button_->isChecked(), room_name);
    return;
  }
  save_name();
}

// Joins by address or by relay code. Refusals found here undo the disabled and hidden controls
// through `restore`; a direct join that does not start goes through _return_to_lobby_browse(), and
// a relay failure arrives as a signal.
void RelayLobby::_on_join_pressed() {
  if (trimmed_name().empty()) {
    flash_invalid_name();
    return;
  }
  set_error({});
  host_button_->setEnabled(false);
  join_button_->setEnabled(false);
  name_edit_->hide();
  room_name_edit_->hide();
  charloader_button_->hide();
  const std::string name = name_filter(trimmed_name());
  const auto restore = [this] {
    enable_host_join();
    name_edit_->show();
    room_name_edit_->show();
    charloader_button_->show();
  };
  if (direct_connect) {
    const QString address = ip_edit_->text().trimmed();
    const QString port_text = port_edit_->text().trimmed();
    // Numeric addresses only; a host name is refused, as nothing here resolves it.
    if (QHostAddress parsed; !parsed.setAddress(address)) {
      set_error("Invalid IP address!");
      restore();
      return;
    }
    bool ok = false;
    const qlonglong port = port_text.toLongLong(&ok);
    if (!ok || port < 1 || port > 65535) {
      set_error("Invalid port!");
      restore();
      return;
    }
    if (network_.join_game_direct(address.toStdString(), port, name) != 0) {
      _return_to_lobby_browse();
      return;
    }
    if (lan_) {
      // Recorded so that show_lobby() finds the room active and reopens it. The name comes from
      // the row picked in the list and is empty for an address typed by hand.
      lan_->lan_room_active = true;
      lan_->lan_room_name = pending_lan_room_name.toStdString();
      lan_->lan_room_address = address.toStdString();
      lan_->lan_room_port = port;
    }
    pending_lan_room_name.clear();
    show_match_list = false;
    enter_lan_room_view();
    list_container_->hide();
    filter_bar_->hide();
    save_name();
  } else {
    // Codes are sent in upper case: " ab12cd " becomes "AB12CD".
    const QString code = room_code_edit_->text().trimmed().toUpper();
    // Kept until relay_match_joined opens the room with it. If the join fails instead, a code
    // still pending tells on_connection_failed() to go back to browsing.
    pending_join_code_ = code;
    browser_->close();
    show_match_list = false;
    list_container_->hide();
    filter_bar_->hide();
    save_name();
    network_.join_game_relay(make_socket(), name, code.toStdString());
  }
}

// Starts watching a room, from the field or from a row's button. Unlike a join, the room view
// opens at once, marked as spectating, without waiting for the server's answer.
void RelayLobby::_on_spectate_pressed(const QString& typed) {
  if (direct_connect || typed.trimmed().isEmpty()) return;
  const QString code = typed.trimmed().toUpper();
  if (trimmed_name().empty()) {
    flash_invalid_name();
    return;
  }
  set_error({});
  browser_->close();
  show_match_list = false;
  refresh_timer_->stop();
  hide_browse_controls();
  network_.request_spectate(make_socket(), name_filter(trimmed_name()), code.toStdString());
  room_->enter_room_view(code, true);
  save_name();
}

// Common way into a LAN room for host, guest and return from a match. It stops browsing and
// forgets the list, so that the next visit starts from fresh records.
void RelayLobby::enter_lan_room_view() {
  show_match_list = false;
  if (lan_) lan_->stop_lan_browsing();
  match_list.clear();
  _last_match_list_signature.clear();
  remove_rows();
  refresh_timer_->stop();
  hide_browse_controls();
  room_->enter_lan_room_view();
}

void RelayLobby::save_name() {
  std::string name = trimmed_name();
  if (name.empty()) {
    name_edit_->setText("username");
    name = "username";
  }
  name = name_filter(name);
  global_.custom_name = name;
  global_.save_username(name);
}

// ---- Leaving ----

void RelayLobby::_on_back_pressed() {
  // A swipe back reaches this handler while the screen is hidden too, and must not end the session
  // of a running match.
  if (!isVisible()) return;
  network_.end_spectate();
  network_.stop_multiplayer();
  browser_->close();
  if (direct_connect && lan_) lan_->stop_lan_browsing();
  // Back has two levels: from a room it leads to the list, and from the list it leaves the screen
  // by reloading.
  if (room_->in_room_view()) {
    _return_to_lobby_browse();
    return;
  }
  global_.reload();
}

// Resets everything a host, join or spectate may have left behind and starts browsing again. It
// serves failures as well as a normal leave, so each step has to tolerate a room that was never
// entered.
void RelayLobby::_return_to_lobby_browse() {
  if (network_.relay_spectate_pending) network_.end_spectate();
  room_->leave_room_view();
  pending_lan_room_name.clear();
  // These are cleared before open_browser(): a browser that fails at once calls
  // on_connection_failed(), which would come back here again while either was still set.
  pending_join_code_.clear();
  awaiting_code_ = false;
  code_search_->clear();
  // A leftover code would make show_lobby() reopen the old room, and would be preferred over the
  // code of the next room hosted.
  network_.relay_room_code.clear();
  network_.relay_room_info = {};
  match_list_request_in_flight = false;
  _last_match_list_signature.clear();
  show_browse_controls();
  enable_host_join();
  if (direct_connect) {
    if (lan_) {
      // Ends the announcement too, so that other machines are not offered a room that has closed.
      lan_->stop_lan_hosting();
      lan_->lan_room_active = false;
    }
    // Must be on before on_lan_rooms() redraws, or the list container would stay hidden.
    show_match_list = true;
    set_join_from_fields();
    if (lan_) lan_->start_lan_browsing();
    refresh_timer_->start();
    if (lan_) on_lan_rooms(lan_->get_lan_rooms());
  } else {
    set_join_from_fields();
    // Back from a room view ends the session's relay link: the browsing connection comes back.
    if (network_.relay_connected()) {
      show_match_list = true;
      refresh_timer_->start();
      request_match_list();
    } else {
      open_browser();
      // A failed host or join keeps the player's chance to try again at once.
      enable_host_join();
      set_join_from_fields();
    }
  }
  frame_timer_->start();
}

// ---- Session events ----

void RelayLobby::on_connection_failed() {
  // Comes first, as returning to browsing below sets Join anew from its field.
  enable_host_join();
  // A relay host or join that failed before its room came: the controls it hid come back, so the
  // player can try again.
  if (!direct_connect && !room_->in_room_view() && (awaiting_code_ || !pending_join_code_.isEmpty()))
    _return_to_lobby_browse();
  if (direct_connect && lan_) {
    // The guest's room was marked active when the join went out. Left set, it would make the next
    // show_lobby() open a room without a connection.
    lan_->lan_room_active = false;
    lan_->lan_room_name.clear();
    lan_->lan_room_address.clear();
    lan_->lan_room_port = 0;
    network_.stop_multiplayer();
  }
  // A relay's refusal came just before as game_error, in its own words: those stay.
  if (direct_connect || error_label_->text().isEmpty()) set_error("Connection failed.");
}

// Handles an error in order of weight: a rematch menu is left, otherwise the text is shown and the
// controls come back. On the relay it then checks whether the error has also ended the room.
void RelayLobby::on_game_error(const std::string& what) {
  if (!showing) return;
  if (rematch_menu && rematch_menu()) {
    Q_EMIT quit_on_rematch();
    return;
  }
  set_error(QString::fromStdString(what));
  enable_host_join();
  if (direct_connect) room_->refresh_lobby();
  if (!direct_connect && room_->in_room_view() && !network_.relay_spectating &&
      !network_.relay_spectate_pending) {
    // The host's leaving ends the guest's room as a departure of the server. The session clears its
    // room after this signal; once it has, the room view is left.
    const std::string host = network_.is_host() ? std::string() : room_->opponent_name();
    const QPointer<RelayLobby> self(this);
    // A zero timer runs after the present signal has been fully handled. If the session still has
    // a room code by then, the room is still held and the player stays in it.
    QTimer::singleShot(0, this, [self, host, what] {
      if (!self || !self->room_->in_room_view() || !self->network_.relay_room_code.empty()) return;
      self->_return_to_lobby_browse();
      self->set_error(host.empty() ? QString::fromStdString(what)
                                   : "The room was closed by " + QString::fromStdString(host) + ".");
    });
  }
  // With the screen hidden and no game running, there is nowhere to show the error, so the scene
  // starts over.
  if (!network_.game && !isVisible()) global_.reload();
}

}  // namespace app
