/*
 * Runs the store lobby screen, where lobbies are created, searched, listed and joined. The widgets
 * are built at once, but the store services come later through attach; until they are there and
 * active, the controls stay disabled and requests return early. A request is answered by a signal,
 * whose ids are read, sorted and built into rows. Pressing a row checks version and room, then
 * starts the join; a failed join brings the list back. selected_lobby carries the last tried lobby
 * from one list to the next.
 */
#include "app/screens/lobby/store/SteamLobbyList.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/LobbyFilterBar.h"
#include "app/screens/lobby/LobbyScreenParts.h"
#include "app/screens/lobby/store/LobbyListing.h"
#include "net/Network.h"
#include "sim/replay/Version.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"

namespace app {

SteamLobbyList::SteamLobbyList(Global& global, net::Network& network, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(global), network_(network) {
  setObjectName("SteamLobbyList");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#SteamLobbyList { background-color: #191c24; }");
  // The widgets must exist before register_menu, which is given their pointers, and before
  // apply_store_state, which enables or hides them.
  build_controls();
  if (ui) {
    ui->register_menu(this, {nav_bar_,
                             steam_tab_,
                             crossplay_tab_,
                             direct_tab_,
                             lobby_name_,
                             create_button_,
                             public_button_,
                             charloader_button_,
                             replay_challenge_button_,
                             lobby_size_,
                             exclamation_button_,
                             refresh_button_,
                             filter_incompatible_,
                             filter_full_,
                             sort_,
                             custom_on_,
                             custom_off_,
                             code_search_,
                             search_button_,
                             back_button_});
    connect(ui, &UIManager::swiped_back, this, &SteamLobbyList::_on_back_pressed, Qt::UniqueConnection);
  }
  // No lobby is attached yet, so this first call disables the form and the filter bar and shows
  // the not running text.
  apply_store_state();
  hide();
}

SteamLobbyList::~SteamLobbyList() {
  // Without attach there is nothing to disconnect. Otherwise lobby_ is a plain pointer used here,
  // so the lobby must outlive this screen.
  if (!lobby_) return;
  lobby_->lobby_match_list_received.disconnect(list_connection_);
  lobby_->join_lobby_failed.disconnect(failed_connection_);
}

void SteamLobbyList::build_controls() {
  title_ = make_lobby_label(this, "Title", "store lobbies");
  title_->setGeometry(20, 12, 200, 24);
  title_->setStyleSheet("font-size: 16px; font-weight: bold; color: #f2a541;");

  const LobbyNavBar nav = make_lobby_nav_bar(this, global_);
  nav_bar_ = nav.bar;
  steam_tab_ = nav.store;
  crossplay_tab_ = nav.relay;
  direct_tab_ = nav.direct;
  // This screen's own tab.
  steam_tab_->setEnabled(false);

  // The creation form.
  form_ = new QWidget(this);
  form_->setObjectName("CreateLobbyForm");
  form_->setGeometry(20, 44, 200, 200);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  lobby_name_ = new QLineEdit(form_);
  lobby_name_->setObjectName("LobbyName");
  lobby_name_->setPlaceholderText("lobby name");
  lobby_name_->setMaxLength(MAX_LOBBY_NAME_CHARS);
  public_button_ = make_lobby_button(form_, "PublicButton", "public", true);
  // Only public lobbies can be found by others.
  public_button_->setChecked(true);
  auto* custom_row = new QHBoxLayout();
  charloader_button_ = make_lobby_button(form_, "CharloaderButton", "custom characters", true);
  exclamation_button_ = make_lobby_button(form_, "ExclamationButton", "!");
  exclamation_button_->setFixedWidth(24);
  exclamation_button_->setVisible(!global_.seen_custom_character_nag);
  custom_row->addWidget(charloader_button_, 1);
  custom_row->addWidget(exclamation_button_);
  replay_challenge_button_ = make_lobby_button(form_, "ReplayChallengeButton", "replay challenges", true);
  replay_challenge_button_->setChecked(true);
  auto* size_row = new QHBoxLayout();
  auto* size_caption = make_lobby_label(form_, "LobbySizeLabel", "size");
  lobby_size_ = new QSlider(Qt::Horizontal, form_);
  lobby_size_->setObjectName("LobbySize");
  // The range comes before the value, because a slider clamps setValue to the range it has at that
  // moment.
  lobby_size_->setRange(MIN_LOBBY_SIZE, MAX_LOBBY_SIZE);
  lobby_size_->setValue(DEFAULT_LOBBY_SIZE);
  lobby_size_count_ = make_lobby_label(form_, "LobbySizeLabelCount");
  lobby_size_count_->setFixedWidth(24);
  size_row->addWidget(size_caption);
  size_row->addWidget(lobby_size_, 1);
  size_row->addWidget(lobby_size_count_);
  create_button_ = make_lobby_button(form_, "CreateLobbyButton", "create lobby");
  column->addWidget(lobby_name_);
  column->addWidget(public_button_);
  column->addLayout(custom_row);
  column->addWidget(replay_challenge_button_);
  column->addLayout(size_row);
  column->addWidget(create_button_);
  column->addStretch(1);
  // valueChanged is connected only further down, so the first count has to be written by hand.
  refresh_size_count();

  notice_window_ = new QWidget(this);
  notice_window_->setObjectName("LobbySettingsChangedWindow");
  notice_window_->setAttribute(Qt::WA_StyledBackground);
  notice_window_->setStyleSheet(
      "#LobbySettingsChangedWindow { background-color: #222632; border: 1px solid #f2a541; }");
  notice_window_->setGeometry(140, 90, 360, 150);
  auto* notice = new QVBoxLayout(notice_window_);
  auto* notice_text = make_lobby_label(
      notice_window_, "NoticeLabel",
      "Lobby settings: a lobby that allows custom characters lets its members play characters from their "
      "mods, and both players of a match need the same ones. Custom characters can be allowed only while "
      "mods are active. Lobbies without them list apart; the custom and vanilla filters pick which you see.");
  notice_text->setWordWrap(true);
  auto* notice_close = make_lobby_button(notice_window_, "CloseButton", "close");
  notice->addWidget(notice_text, 1);
  notice->addWidget(notice_close, 0, Qt::AlignRight);
  notice_window_->hide();

  // The filter bar.
  const LobbyFilterBar filters =
      make_lobby_filter_bar(this, "full lobbies", "lobby code", static_cast<int>(store::LOBBY_CODE_SIZE));
  filter_bar_ = filters.bar;
  refresh_button_ = filters.refresh;
  filter_incompatible_ = filters.filter_incompatible;
  filter_full_ = filters.filter_full;
  sort_ = filters.sort;
  custom_on_ = filters.custom_on;
  custom_off_ = filters.custom_off;
  code_search_ = filters.code_search;
  search_button_ = filters.search;

  // The list area.
  auto* scroll = new QScrollArea(this);
  list_panel_ = scroll;
  list_panel_->setObjectName("LobbyList");
  list_panel_->setGeometry(236, 100, Global::RESOLUTION_WIDTH - 256, 196);
  // Made without a parent, since setWidget below hands it to the scroll area, which then owns it.
  list_container_ = new QWidget();
  list_container_->setObjectName("LobbyListContainer");
  list_rows_ = new QVBoxLayout(list_container_);
  list_rows_->setContentsMargins(0, 0, 0, 0);
  list_rows_->setSpacing(2);
  // The stretch stays the last item and holds the rows at the top; new rows are inserted before
  // it.
  list_rows_->addStretch(1);
  scroll->setWidget(list_container_);
  scroll->setWidgetResizable(true);
  connecting_label_ = make_lobby_label(this, "ConnectingLabel", "looking for lobbies...");
  connecting_label_->setGeometry(236, 300, 384, 18);
  connecting_label_->hide();
  lobby_connecting_label_ = make_lobby_label(this, "LobbyConnectingLabel", "joining the lobby...");
  lobby_connecting_label_->setGeometry(236, 100, 384, 24);
  lobby_connecting_label_->hide();
  not_running_label_ = make_lobby_label(this, "NotRunningLabel", NOT_RUNNING_TEXT);
  not_running_label_->setWordWrap(true);
  not_running_label_->setGeometry(236, 100, 384, 48);
  not_running_label_->setStyleSheet("color: #f2a541;");
  not_running_label_->hide();
  error_label_ = make_lobby_label(this, "ErrorLabel");
  error_label_->setWordWrap(true);
  error_label_->setGeometry(110, Global::RESOLUTION_HEIGHT - 38, 510, 30);
  error_label_->setStyleSheet("color: #ff5a5a;");
  back_button_ = make_lobby_button(this, "BackButton", "back");
  back_button_->setGeometry(20, Global::RESOLUTION_HEIGHT - 36, 80, 24);

  connect(lobby_size_, &QSlider::valueChanged, this, [this] { refresh_size_count(); });
  connect(create_button_, &QPushButton::clicked, this, &SteamLobbyList::_on_create_pressed);
  connect(lobby_name_, &QLineEdit::returnPressed, this, &SteamLobbyList::_on_create_pressed);
  connect(back_button_, &QPushButton::clicked, this, &SteamLobbyList::_on_back_pressed);
  connect(crossplay_tab_, &QPushButton::clicked, this, &SteamLobbyList::relay_lobbies_requested);
  connect(direct_tab_, &QPushButton::clicked, this, &SteamLobbyList::direct_lobbies_requested);
  connect(exclamation_button_, &QPushButton::clicked, this, [this] {
    // The notice is raised because widgets created after it, such as the list, would otherwise
    // cover it.
    notice_window_->show();
    notice_window_->raise();
    exclamation_button_->hide();
    // Saved with the next save of the options.
    global_.seen_custom_character_nag = true;
  });
  connect(notice_close, &QPushButton::clicked, notice_window_, &QWidget::hide);
  // Refresh and the sort selector ask without the typed code, while the version filter and the
  // search pass it on. A new sort order needs a new request because sorting happens only when a
  // list arrives.
  connect(refresh_button_, &QPushButton::clicked, this, [this] { request_lobby_list(); });
  connect(sort_, &QComboBox::currentIndexChanged, this, [this] { request_lobby_list(); });
  connect(filter_incompatible_, &QPushButton::toggled, this,
          [this] { request_lobby_list(code_search_->text()); });
  connect(search_button_, &QPushButton::clicked, this, [this] { request_lobby_list(code_search_->text()); });
  connect(code_search_, &QLineEdit::returnPressed, this,
          [this] { request_lobby_list(code_search_->text()); });
  // The full filter takes effect with the next list.
  connect(custom_on_, &QPushButton::clicked, this, [this] { on_custom_toggled(); });
  connect(custom_off_, &QPushButton::clicked, this, [this] { on_custom_toggled(); });
}

void SteamLobbyList::attach(store::Steam& steam, store::SteamKestro& kestro, store::SteamLobby& lobby) {
  // Only the first call counts; a second one would connect the handlers twice and lose the first
  // connections, which the destructor needs.
  if (lobby_) return;
  steam_ = &steam;
  kestro_ = &kestro;
  lobby_ = &lobby;
  // The lobby's signals are not Qt signals and do not drop their handlers when this widget is
  // deleted, so each handler checks this pointer first.
  const QPointer<SteamLobbyList> self(this);
  // After the frame's processing, so that a list never rebuilds the rows inside another handler.
  list_connection_ = lobby.lobby_match_list_received.connect([self](const engine::Array& ids) {
    if (!self) return;
    // The timer has the screen as its context and is dropped with it. The ids are captured by
    // value, since the signal's array may be gone by the time it fires.
    QTimer::singleShot(0, self.data(), [self, ids] {
      if (self) self->_on_lobby_match_list_received(ids);
    });
  });
  failed_connection_ = lobby.join_lobby_failed.connect([self](const std::string& reason) {
    if (self) self->on_join_failed(reason);
  });
  // The constructor's call ran without a store, so the controls have to be set again now.
  apply_store_state();
}

bool SteamLobbyList::store_running() const {
  // The stub starts too, into offline mode: only an active store serves lobbies.
  return lobby_ && kestro_ && kestro_->STARTED && kestro_->LAST_INIT_STATUS == 1;
}

// The store's state is read, not signalled, so the controls are only as fresh as the last call,
// made on construction, on attach and each time the screen is shown.
void SteamLobbyList::apply_store_state() {
  const bool running = store_running();
  form_->setEnabled(running);
  filter_bar_->setEnabled(running);
  not_running_label_->setVisible(!running);
  if (!running) {
    connecting_label_->hide();
    lobby_connecting_label_->hide();
  }
  // This comes after the form is enabled, because the button needs active mods as well as a
  // running store.
  charloader_button_->setEnabled(running && mods_active());
}

std::string SteamLobbyList::own_version() const {
  // The version the lobby service writes into the lobbies it makes.
  if (lobby_) return lobby_->hooks().version();
  return std::string(sim::VERSION);
}

void SteamLobbyList::refresh_size_count() {
  lobby_size_count_->setText(QString::number(lobby_size_->value()));
}

// ---- Showing and listing ----

void SteamLobbyList::show_screen() {
  show();
  raise();
  // The store or the mods may have changed while the screen was hidden.
  apply_store_state();
  refresh_size_count();
  clear_lobby_list();
  // Without a store the screen stays up with an empty list and the not running text.
  if (!store_running()) return;
  connecting_label_->show();
  request_lobby_list();
}

void SteamLobbyList::request_lobby_list(const QString& code) {
  if (!store_running()) return;
  connecting_label_->show();
  // An empty version stands for no version filter. The call returns no lobbies itself; they come
  // later with lobby_match_list_received.
  const std::string version = filter_incompatible_->isChecked() ? own_version() : std::string();
  lobby_->request_lobby_list(code.trimmed().toStdString(), version, show_custom_character_lobbies,
                             show_vanilla_lobbies);
}

std::string SteamLobbyList::get_lobby_name() const {
  // A name of spaces counts as empty and falls back to the store name, so a user called Ann gets
  // "Ann's Lobby".
  const std::string typed = lobby_name_->text().trimmed().toStdString();
  if (!typed.empty()) return typed;
  return (kestro_ ? kestro_->STEAM_NAME : std::string()) + "'s Lobby";
}

std::vector<LobbyEntry*> SteamLobbyList::rows() const { return lobby_list_rows<LobbyEntry>(list_container_); }

void SteamLobbyList::clear_lobby_list() { remove_lobby_list_rows<LobbyEntry>(list_container_); }

void SteamLobbyList::error(const QString& text) { error_label_->setText(text); }

void SteamLobbyList::_on_lobby_match_list_received(const engine::Array& ids) {
  // The handler runs from a timer, so the store is checked again: it may have stopped since the
  // signal.
  if (!store_running()) return;
  lobbies.clear();
  // Entries that are not positive integers are dropped, so the lookups below see only ids above 0.
  for (const engine::Variant& id : ids)
    if (id.is_int() && id.as_int() > 0) lobbies.push_back(id.as_int());
  connecting_label_->hide();
  clear_lobby_list();
  std::vector<store_lobby::ListedLobby> listed;
  listed.reserve(lobbies.size());
  for (std::int64_t id : lobbies) {
    store_lobby::ListedLobby entry;
    entry.id = id;
    entry.name = steam_->getLobbyData(id, "name");
    entry.version = steam_->getLobbyData(id, "version");
    entry.charloader = steam_->getLobbyData(id, "charloader");
    // Negative counts and limits become 0, and a limit of 0 is never full, so a lobby with an
    // unknown limit stays open to choose.
    entry.player_count = std::max<std::int64_t>(0, steam_->getNumLobbyMembers(id));
    entry.max_players = std::max<std::int64_t>(0, steam_->getLobbyMemberLimit(id));
    listed.push_back(std::move(entry));
  }
  store_lobby::sort_lobbies(listed, sort_->currentIndex());
  LobbyEntry* reselect = nullptr;
  for (const store_lobby::ListedLobby& entry : listed) {
    const bool full = store_lobby::is_full(entry);
    // Full lobbies are listed only while the button is checked, and then as rows that cannot be
    // entered.
    if (full && !filter_full_->isChecked()) continue;
    auto* row = new LobbyEntry(LobbyEntry::Look::Store, list_container_);
    // The stretch is the last item: with three rows the layout holds four items, and the new row
    // goes in at index 3, just before it.
    list_rows_->insertWidget(list_rows_->count() - 1, row);
    // The handler holds a guarded pointer because the row is deleted when the list is cleared.
    const QPointer<LobbyEntry> guarded(row);
    connect(row, &LobbyEntry::selected, this, [this, guarded] {
      if (guarded) _on_lobby_clicked(guarded);
    });
    row->set_data(store_lobby::row_data(entry));
    row->set_enter_enabled(!full);
    // Only remembered here: select emits selected, which runs _on_lobby_clicked and can start a
    // join, so it waits until all rows are built. A lobby that has become full is not tried again.
    if (entry.id == selected_lobby && !full) reselect = row;
  }
  // The lobby last tried is chosen again, as a press of its row would.
  if (reselect) reselect->select();
}

void SteamLobbyList::_on_lobby_clicked(LobbyEntry* row) {
  // While already in a lobby a press changes nothing, which also stops the automatic choice after
  // a new list from joining a second one.
  if (!lobby_ || lobby_->LOBBY_ID != 0) return;
  // Rows do not know of each other, so the old highlight is removed here. It happens before the
  // checks, so a refused row still ends up as the only one highlighted.
  for (LobbyEntry* other : rows())
    if (other != row) other->deselect();
  const engine::Variant version = row->lobby_data.get("version", {});
  const std::string theirs = version.is_string() ? version.as_string() : std::string();
  // Both sides are reduced by base_version before comparing, so the full version strings need not
  // be equal. A missing version counts as empty text.
  if (sim::base_version(theirs) != sim::base_version(own_version())) {
    error(MISMATCHED_VERSIONS_TEXT);
    return;
  }
  const engine::Variant count = row->lobby_data.get("player_count", {});
  const engine::Variant limit = row->lobby_data.get("max_players", {});
  // Only the two counts are filled, as is_full reads nothing else. A row showing 8 of 8 is
  // refused; a missing limit becomes 0 and lets the join go ahead.
  store_lobby::ListedLobby shown;
  shown.player_count = count.is_int() ? count.as_int() : 0;
  shown.max_players = limit.is_int() ? limit.as_int() : 0;
  if (store_lobby::is_full(shown)) {
    error(LOBBY_FULL_TEXT);
    return;
  }
  selected_lobby = row->lobby_id;
  // Tells on_join_failed that this list started the join and has to be brought back if it fails.
  joining_ = true;
  lobby_->join_lobby(selected_lobby);
  list_panel_->hide();
  lobby_connecting_label_->show();
}

void SteamLobbyList::on_join_failed(const std::string& reason) {
  // A refused join leaves the joining label up for good otherwise: the reason shows and the list is
  // back. The lobby is forgotten, so that the next list does not try it again at once.
  if (!isVisible()) return;
  error(QString::fromStdString(reason));
  // A failure without a join begun from this list shows its reason but leaves the list and the
  // chosen lobby alone.
  if (!joining_) return;
  joining_ = false;
  selected_lobby = 0;
  lobby_connecting_label_->hide();
  list_panel_->show();
  request_lobby_list();
}

void SteamLobbyList::on_custom_toggled() {
  // The filter is read before the request, which passes both show flags to the store.
  read_custom_filter(custom_on_, custom_off_, show_custom_character_lobbies, show_vanilla_lobbies);
  request_lobby_list();
}

// ---- Creating and leaving ----

void SteamLobbyList::_on_create_pressed() {
  // Enter in the name field leads here as well as the button, so the store is tested again before
  // lobby_ is used.
  if (!store_running()) return;
  const store::LOBBY_AVAILABILITY availability =
      public_button_->isChecked() ? store::LOBBY_AVAILABILITY::PUBLIC : store::LOBBY_AVAILABILITY::FRIENDS;
  // create_lobby is given only availability and size; name, custom characters and replay
  // challenges are set as fields of the lobby, so they must be written before the call.
  lobby_->LOBBY_NAME = get_lobby_name();
  // A disabled button can still be checked, so the mods are tested again at this point.
  lobby_->LOBBY_CHARLOADER_ENABLED = charloader_button_->isChecked() && mods_active();
  lobby_->LOBBY_REPLAY_CHALLENGE_ENABLED = replay_challenge_button_->isChecked();
  // The room screen opens when the store reports the lobby entered.
  lobby_->create_lobby(availability, lobby_size_->value());
}

void SteamLobbyList::_on_back_pressed() {
  // swiped_back comes from the UI manager and can arrive while another screen is up; a hidden list
  // must not stop that screen's session.
  if (!isVisible()) return;
  network_.stop_multiplayer();
  global_.reload();
}

}  // namespace app
