/*
 * Lets a player host on a port or join an address, and reports the pair's progress until the match
 * can be set up. Button handlers check the fields, change the controls and then call the session;
 * its signals, connected in the constructor, refresh the player list, restore the controls after a
 * failure or begin the match. Start is the host's step: it has sides assigned and emits game_begun
 * once the ids are synced, at once or later through `waiting_for_sides_`. A join emits joined
 * instead and leaves the rest to the host's data.
 */
#include "app/screens/lobby/NetworkLobby.h"

#include <algorithm>
#include <optional>

#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "net/Network.h"

namespace app {

namespace {

QPushButton* make_button(QWidget* parent, const char* name, const char* text, QRect geometry) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setGeometry(geometry);
  return button;
}

QLineEdit* make_edit(QWidget* parent, const char* name, const char* placeholder, QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setPlaceholderText(placeholder);
  edit->setGeometry(geometry);
  return edit;
}

// The port as typed: a whole number, else one no link accepts, so the session reports the failure.
std::int64_t port_of(const QString& text) {
  // Only the parse is checked: "abc" or an empty field gives -1, while a parsed number such as
  // 70000 goes through unchanged.
  bool ok = false;
  const qlonglong port = text.toLongLong(&ok);
  return ok ? port : -1;
}

}  // namespace

NetworkLobby::NetworkLobby(Global& global, net::Network& network, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(global), network_(network) {
  setObjectName("DirectConnectLobby");
  // Reads the session's flag at each call, not once here, and can be replaced from outside because
  // the member is public.
  rematch_menu = [this] { return network_.rematch_menu; };
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#DirectConnectLobby { background-color: #191c24; }");

  auto* title = new QLabel("direct connection", this);
  title->setObjectName("Title");
  title->setGeometry(20, 12, 300, 24);
  title->setStyleSheet("font-size: 16px; font-weight: bold; color: #f2a541;");

  nav_bar_ = new QWidget(this);
  nav_bar_->setObjectName("NavBar");
  nav_bar_->setGeometry(Global::RESOLUTION_WIDTH - 300, 10, 280, 26);
  auto* tabs = new QHBoxLayout(nav_bar_);
  tabs->setContentsMargins(0, 0, 0, 0);
  // The empty geometry does not matter: the row layout places and sizes the tabs.
  steam_tab_ = make_button(nav_bar_, "SteamButton", "store", {});
  relay_tab_ = make_button(nav_bar_, "CrossplayButton", "relay", {});
  lan_tab_ = make_button(nav_bar_, "DirectButton", "LAN / direct", {});
  // Not on phones, nor where a tool that breaks the store's lobbies runs.
  steam_tab_->setVisible(!global_.is_mobile_device && !global_.winws_detected);
  for (QPushButton* tab : {steam_tab_, relay_tab_, lan_tab_}) tabs->addWidget(tab);
  // Another screen takes over: the direct host or join made here ends first.
  const auto leave_for = [this](void (NetworkLobby::*requested)()) {
    // The inner lambda copies the signal's member pointer, because leave_for's own argument is
    // gone by the time a tab is clicked. The session stops before the signal goes out, so the next
    // screen does not open over a running one.
    return [this, requested] {
      if (network_.multiplayer_active) network_.stop_multiplayer();
      Q_EMIT(this->*requested)();
    };
  };
  connect(steam_tab_, &QPushButton::clicked, this, leave_for(&NetworkLobby::steam_lobbies_requested));
  connect(relay_tab_, &QPushButton::clicked, this, leave_for(&NetworkLobby::relay_lobbies_requested));
  connect(lan_tab_, &QPushButton::clicked, this, leave_for(&NetworkLobby::direct_lobbies_requested));

  name_edit_ = make_edit(this, "NameEdit", "username", {20, 44, 180, 24});
  name_edit_->setMaxLength(static_cast<int>(net::MAX_PLAYER_NAME_BYTES));

  connect_panel_ = new QWidget(this);
  connect_panel_->setObjectName("ConnectPanel");
  connect_panel_->setGeometry(20, 76, 260, 90);
  ip_edit_ = make_edit(connect_panel_, "IPEdit", "address", {0, 0, 150, 24});
  port_edit_ = make_edit(connect_panel_, "PortEdit", "port", {156, 0, 70, 24});
  port_edit_->setText(QString::number(net::DEFAULT_PORT));
  host_button_ = make_button(connect_panel_, "HostButton", "host", {0, 32, 110, 24});
  join_button_ = make_button(connect_panel_, "JoinButton", "join", {116, 32, 110, 24});
  // Join waits for an address; the textChanged handler below turns it on once the field holds more
  // than blanks.
  join_button_->setEnabled(false);

  start_button_ = make_button(this, "NetworkStartButton", "start", {20, 172, 110, 24});
  start_button_->hide();
  back_button_ = make_button(this, "BackButton", "back", {20, Global::RESOLUTION_HEIGHT - 36, 80, 24});

  player_list_ = new QListWidget(this);
  player_list_->setObjectName("PlayerList");
  player_list_->setGeometry(320, 44, 300, 200);

  connecting_label_ = new QLabel("connecting...", this);
  connecting_label_->setObjectName("ConnectingLabel");
  connecting_label_->setGeometry(320, 250, 300, 20);
  connecting_label_->hide();
  warning_label_ = new QLabel(
      "Direct connections need the host's port to be reachable: open or forward it on the host's network.",
      this);
  warning_label_->setObjectName("DirectConnectWarning");
  warning_label_->setWordWrap(true);
  warning_label_->setGeometry(20, 210, 280, 48);
  error_label_ = new QLabel(this);
  error_label_->setObjectName("NetworkErrorLabel");
  error_label_->setGeometry(20, 266, 600, 40);
  error_label_->setWordWrap(true);
  error_label_->setStyleSheet("color: #ff5a5a;");

  challenge_sound_ = new SoundPlayer(this);
  challenge_sound_->setObjectName("ChallengeSound");
  challenge_sound_->bus = Bus::UI;
  // The sound is optional: if the bank has none of that name, the player is left without a stream
  // and the screen still opens.
  if (std::optional<Sound> sound = SoundBank::get("turn_ready")) challenge_sound_->stream = *sound;
  challenge_sound_->enter_tree();

  connect(ip_edit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { join_button_->setEnabled(!text.trimmed().isEmpty()); });
  connect(host_button_, &QPushButton::clicked, this, &NetworkLobby::_on_host_pressed);
  connect(join_button_, &QPushButton::clicked, this, &NetworkLobby::_on_join_pressed);
  connect(start_button_, &QPushButton::clicked, this, &NetworkLobby::_on_start_pressed);
  connect(back_button_, &QPushButton::clicked, this, &NetworkLobby::_on_back_pressed);

  // Without a UI manager the screen has no menu registration and no swipe back, but its own
  // buttons work as usual.
  if (ui) {
    ui->register_menu(this, {name_edit_, connect_panel_, host_button_, join_button_, ip_edit_, port_edit_,
                             start_button_, back_button_, steam_tab_, relay_tab_, lan_tab_});
    connect(ui, &UIManager::swiped_back, this, &NetworkLobby::_on_back_pressed, Qt::UniqueConnection);
  }

  // The session may outlive the screen or go first: each handler checks that the screen is still there.
  const QPointer<NetworkLobby> self(this);
  network_.player_list_changed.connect([self] {
    if (self) self->refresh_player_list();
  });
  network_.connection_succeeded.connect([self] {
    if (self) self->refresh_player_list();
  });
  network_.connection_failed.connect([self] {
    if (!self) return;
    self->set_error("Connection failed.");
    // No link came up, whatever the session still says.
    self->restore_connect_controls(true);
  });
  network_.game_error.connect([self](const std::string& what) {
    if (self) self->on_game_error(what);
  });
  network_.player_ids_synced.connect([self] {
    if (self && self->waiting_for_sides_) {
      // Cleared before the signal goes out, so a later sync of the ids does not begin the match a
      // second time.
      self->waiting_for_sides_ = false;
      Q_EMIT self->game_begun();
    }
  });
  hide();
}

NetworkLobby::~NetworkLobby() = default;

// Works in two steps. Host and Join are always enabled again and the connecting text goes; the
// name field, the hidden buttons and the hiding of Start follow only when there is no session, or
// when the caller passes `no_link` because it knows the link failed while the session still counts
// as active.
void NetworkLobby::restore_connect_controls(bool no_link) {
  connecting_label_->hide();
  host_button_->setEnabled(true);
  join_button_->setEnabled(true);
  // Without a session there is nothing to start: the player may try again.
  if (network_.multiplayer_active && !no_link) return;
  name_edit_->setReadOnly(false);
  name_edit_->show();
  host_button_->show();
  join_button_->show();
  start_button_->hide();
}

void NetworkLobby::set_error(const QString& text) { error_label_->setText(text); }

std::string NetworkLobby::player_name() const { return name_filter(name_edit_->text().toStdString()); }

void NetworkLobby::show_lobby() {
  showing = true;
  const engine::Dictionary data = global_.get_player_data();
  if (data.has("username")) {
    // A stored value that is not a string is read as an empty name; with no "username" entry at
    // all, the field keeps its text.
    const engine::Variant stored = data.get("username");
    name_edit_->setText(
        QString::fromStdString(global_.get_display_name(stored.is_string() ? stored.as_string() : "")));
  }
  // An earlier host or join may have hidden or locked these, so every opening puts them back.
  name_edit_->show();
  name_edit_->setReadOnly(false);
  join_button_->show();
  host_button_->show();
  connect_panel_->show();
  warning_label_->show();
  show();
  raise();
}

// The controls are hidden before the session is called, so that a failure signalled during the
// call can bring them back. Hiding them afterwards would undo that recovery and leave the player
// without a Host button.
void NetworkLobby::_on_host_pressed() {
  if (name_edit_->text().isEmpty()) {
    set_error("Invalid username!");
    return;
  }
  start_button_->show();
  // Start is shown but off: refresh_player_list() turns it on when a second player is listed.
  start_button_->setEnabled(false);
  set_error({});
  name_edit_->setReadOnly(true);
  name_edit_->hide();
  join_button_->hide();
  host_button_->hide();
  network_.host_game_direct(player_name(), port_of(port_edit_->text()));
  refresh_player_list();
  save_name();
}

void NetworkLobby::_on_join_pressed() {
  if (name_edit_->text().isEmpty()) {
    set_error("Invalid username!");
    return;
  }
  set_error({});
  host_button_->setEnabled(false);
  join_button_->setEnabled(false);
  name_edit_->hide();
  const QString ip = ip_edit_->text();
  if (QHostAddress address; !address.setAddress(ip)) {
    set_error("Invalid IP address!");
    host_button_->setEnabled(true);
    join_button_->setEnabled(true);
    name_edit_->show();
    return;
  }
  connecting_label_->show();
  const int failed = network_.join_game_direct(ip.toStdString(), port_of(port_edit_->text()), player_name());
  save_name();
  // A nonzero result means the join did not start. Zero only means that it went out; whether a
  // link came up is told later by connection_succeeded or connection_failed.
  if (!failed) Q_EMIT joined();
}

void NetworkLobby::save_name() {
  std::string name = name_edit_->text().trimmed().toStdString();
  // The fallback comes before the word filter, so the stored name is the filtered form of
  // whichever text is used.
  if (name.empty()) name = "username";
  name = name_filter(name);
  global_.custom_name = name;
  global_.save_username(name);
}

// Redraws the list and decides whether Start is usable. It needs more than one name, and in direct
// mode the host's side: a host alone has it off, a host with one guest has it on, and a guest sees
// both names but keeps it off. Names are filtered here, as they are drawn.
void NetworkLobby::refresh_player_list() {
  connecting_label_->hide();
  std::vector<std::string> names = network_.get_player_list();
  std::sort(names.begin(), names.end());
  player_list_->clear();
  for (const std::string& name : names) player_list_->addItem(QString::fromStdString(name_filter(name)));
  // Read before the button changes, so the sound marks the step from off to on. Further refreshes
  // with both players present stay silent.
  const bool was_enabled = start_button_->isEnabled();
  const bool enabled = names.size() > 1 && !(network_.direct_connect && !network_.is_host());
  start_button_->setEnabled(enabled);
  if (enabled && !was_enabled) {
    ++challenge_sounds_;
    challenge_sound_->play();
  }
}

void NetworkLobby::_on_start_pressed() {
  hide();
  network_.assign_players();
  // Only the host's sides count; the guest waits for the host's match data.
  if (!network_.is_host()) return;
  // Ids that are already synced begin the match here. Otherwise the player_ids_synced handler
  // does, once the flag below is set; a sync signalled during assign_players() finds that flag
  // still off and is left to this check, so game_begun goes out once.
  if (network_.ids_synced) {
    Q_EMIT game_begun();
    return;
  }
  waiting_for_sides_ = true;
}

void NetworkLobby::_on_back_pressed() {
  // The swipe signal stays connected while the screen is hidden. Without this check, a swipe after
  // Start has hidden the lobby would end the session under the match.
  if (!isVisible()) return;
  network_.stop_multiplayer();
  global_.reload();
}

// A finished match with its rematch menu up comes first: the error then means leaving that menu,
// and the lobby's own controls stay untouched. Otherwise the text is shown and the controls are
// restored as far as the session's state allows.
void NetworkLobby::on_game_error(const std::string& what) {
  if (!showing) return;
  if (rematch_menu()) {
    Q_EMIT quit_on_rematch();
    return;
  }
  set_error(QString::fromStdString(what));
  restore_connect_controls();
  // Start hides the screen before a game exists. An error in that gap would be shown on a hidden
  // widget, so the whole scene is reloaded instead.
  if (!network_.game && !isVisible()) global_.reload();
}

}  // namespace app
