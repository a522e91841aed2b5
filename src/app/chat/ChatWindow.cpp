/*
 * Builds the chat window and shows lines from the direct link, the relay, the room and the store
 * lobby in two views, match and lobby, beside a list of users. A line usually arrives by signal:
 * the tabs are brought up to date, a category picks the view, a compose step escapes the text, and
 * append_line adds it and trims the view. Unread marks and scrolling follow. Both views can be
 * refilled from the kept records, which drops lines written only to a view. A timer refreshes the
 * users and so also notices a match that began without a signal.
 */
#include "app/chat/ChatWindow.h"

#include <algorithm>
#include <cstring>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chat/ChatInputLine.h"
#include "app/chat/StoreChat.h"
#include "app/kit/DisplayText.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "store/lobby/LobbyMember.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

// Colours are held without the "#", the form is_name_color is asked about; the markup and style
// sheets add it.
constexpr const char* SIDE1_COLOR = "1d8df5";
constexpr const char* SIDE2_COLOR = "ff333d";
// addTab numbers these from 0, so their order has to agree with TAB_MATCH, TAB_LOBBY and
// TAB_PLAYERS.
constexpr const char* TAB_TITLES[] = {"match", "lobby", "users"};
// compose_store_line writes this prefix before the sender's id and eventFilter cuts it off again:
// "sender:42" gives 42. Both ends have to use the same text.
constexpr const char* SENDER_LINK = "sender:";

// A text of another player's (or any text not the window's own): cleaned, masked, escaped, so it
// shows as typed and opens no tag. Long texts were refused or cut by their link already.
QString shown(const std::string& text) {
  // Escaping comes last, so the filter sees the text as it was typed and not its entities: "<b>"
  // reaches the view as "&lt;b&gt;".
  return display_text(net::ProfanityFilter::filter(text)).toHtmlEscaped();
}

// The text has to be escaped by the caller. A colour that is_name_color refuses leaves the text
// plain, since the value goes into a style attribute as it is. Both values are given to one arg
// call, so a "%1" inside a player's text is not taken for a placeholder.
QString colored(const QString& escaped, const std::string& hex) {
  if (!net::Network::is_name_color(hex)) return escaped;
  return QStringLiteral("<span style=\"color:#%1\">%2</span>").arg(QString::fromStdString(hex), escaped);
}

// Joins two pieces of finished markup and escapes nothing itself; both have to come through
// shown() first.
QString chat_line(const QString& name_html, const QString& message) { return name_html + " " + message; }

// Every side but 2 gets the colour of side 1, a side of 0 too.
std::string side_color(std::int64_t side) { return side == 2 ? SIDE2_COLOR : SIDE1_COLOR; }

// Reads a field of a history entry. An entry that is no dictionary, a missing key or a value of
// another type gives an empty text, so a malformed record still makes a line and stops no rebuild.
std::string text_in(const engine::Variant& entry, const char* key) {
  if (!entry.is_dictionary()) return std::string();
  const engine::Variant* v = entry.as_dictionary().find(key);
  return v && v->is_string() ? v->as_string() : std::string();
}

// The same for whole numbers, with 0 for whatever cannot be read; an id of 0 opens no user menu.
std::int64_t int_in(const engine::Variant& entry, const char* key) {
  if (!entry.is_dictionary()) return 0;
  const engine::Variant* v = entry.as_dictionary().find(key);
  return v && v->is_int() ? v->as_int() : 0;
}

}  // namespace

ChatWindow::ChatWindow(net::Network& network, QWidget* parent, store::SteamLobby* lobby)
    : QWidget(parent), network_(network) {
  setObjectName("ChatWindow");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ChatWindow { background-color: rgba(20, 22, 30, 200); }");
  clock_.start();

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  box->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("ChatTabs");
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  // The three titles fit the window's width without scroll arrows.
  tabs_->setUsesScrollButtons(false);
  tabs_->setStyleSheet("QTabBar::tab { padding: 1px 5px; }");
  // None of the tabs and buttons take the focus, so a click on them leaves the typing in the input
  // line.
  tabs_->setFocusPolicy(Qt::NoFocus);
  for (const char* title : TAB_TITLES) tabs_->addTab(title);
  tabs_->setCurrentIndex(TAB_LOBBY);
  top->addWidget(tabs_);
  strip_toggle_ = new QToolButton(this);
  strip_toggle_->setObjectName("ChatStripToggle");
  strip_toggle_->setCheckable(true);
  strip_toggle_->setText("-");
  strip_toggle_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(strip_toggle_);
  top->addStretch(1);
  mute_button_ = new QToolButton(this);
  mute_button_->setObjectName("ChatMuteButton");
  mute_button_->setCheckable(true);
  mute_button_->setText("mute");
  mute_button_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(mute_button_);
  hide_button_ = new QToolButton(this);
  hide_button_->setObjectName("ChatHideButton");
  hide_button_->setText("x");
  hide_button_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(hide_button_);
  box->addLayout(top);

  lobby_view_ = make_view("ChatLobbyView");
  match_view_ = make_view("ChatMatchView");
  box->addWidget(lobby_view_, 1);
  box->addWidget(match_view_, 1);
  auto* users_scroll = new QScrollArea(this);
  users_scroll->setObjectName("ChatUsersView");
  users_scroll->setWidgetResizable(true);
  users_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  users_scroll->setFocusPolicy(Qt::NoFocus);
  auto* users_inner = new QWidget(users_scroll);
  users_box_ = new QVBoxLayout(users_inner);
  users_box_->setContentsMargins(0, 0, 0, 0);
  users_box_->setSpacing(0);
  // The stretch stays the last item of this layout: it holds the entries at the top, and
  // _rebuild_player_list counts on it when it clears and inserts.
  users_box_->addStretch(1);
  users_scroll->setWidget(users_inner);
  users_view_ = users_scroll;
  box->addWidget(users_view_, 1);

  style_prompt_ = new QWidget(this);
  style_prompt_->setObjectName("StyleSavePrompt");
  auto* row = new QHBoxLayout(style_prompt_);
  row->setContentsMargins(0, 0, 0, 0);
  style_yes_ = new QPushButton("yes", style_prompt_);
  style_no_ = new QPushButton("no", style_prompt_);
  style_yes_->setStyleSheet(QStringLiteral("color: %1").arg(PROMPT_GREEN));
  style_no_->setStyleSheet(QStringLiteral("color: %1").arg(PROMPT_RED));
  for (QPushButton* b : {style_yes_, style_no_}) {
    b->setMinimumHeight(18);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b, 1);
  }
  connect(style_yes_, &QPushButton::clicked, this, [this] { answer_style_save(true); });
  connect(style_no_, &QPushButton::clicked, this, [this] { answer_style_save(false); });
  style_prompt_->hide();
  box->addWidget(style_prompt_);
  notice_ = new QLabel(this);
  notice_->setObjectName("ChatTooLong");
  notice_->setTextFormat(Qt::PlainText);
  notice_->hide();
  box->addWidget(notice_);
  auto* input_row = new QHBoxLayout;
  input_row->setContentsMargins(0, 0, 0, 0);
  input_ = new ChatInputLine(this);
  // The line holds what the offline chat shows; online the one limit refuses with a notice.
  input_->setMaxLength(999);
  input_row->addWidget(input_, 1);
  auto* send = new QPushButton("send", this);
  send->setObjectName("ChatSendButton");
  send->setFocusPolicy(Qt::NoFocus);
  input_row->addWidget(send);
  box->addLayout(input_row);
  // The button goes through the same queue as the send key, so the two together in one pass send
  // once.
  connect(send, &QPushButton::clicked, input_, &ChatInputLine::send_message);
  connect(input_, &ChatInputLine::message_ready, this, &ChatWindow::on_message_ready);

  user_menu_ = new QMenu(this);
  user_menu_->setObjectName("ChatUserMenu");
  // tabBarClicked comes from the user's press only, so the setCurrentIndex calls in this class do
  // not come back through here. The index is -1 for a press beside the tabs.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) set_current_tab(index);
  });
  connect(strip_toggle_, &QToolButton::toggled, this, [this] { _update_tabs_visibility(); });
  connect(hide_button_, &QToolButton::clicked, this, &ChatWindow::toggle);

  // These connections are not undone when the window goes, so each handler holds a guarded pointer
  // that turns null with the window and makes a late signal do nothing.
  const QPointer<ChatWindow> self(this);
  network_.chat_message_received.connect([self](std::int64_t pid, const std::string& message) {
    if (self) self->on_chat_message_received(pid, message);
  });
  network_.relay_chat_received.connect([self](const std::string& name, const std::string& message) {
    if (self) self->on_relay_chat_message_received(name, message);
  });
  network_.room_chat_received.connect([self](const std::string& name, const std::string& message) {
    if (self) self->on_room_chat_received(name, message);
  });
  // The history array itself is not used: the rebuild reads the network's own record.
  network_.room_chat_history_received.connect([self](const engine::Array&) {
    if (!self) return;
    self->_rebuild_lobby_container_from_history();
    self->scroll_to_end_later(self->lobby_view_);
  });
  network_.game_error.connect([self](const std::string& what) {
    if (self) self->on_game_error(what);
  });
  network_.style_save_request_received.connect([self](std::int64_t target, std::int64_t requester_id,
                                                      const std::string& requester,
                                                      const std::string& style) {
    if (self) self->on_style_save_request_received(target, requester_id, requester, style);
  });
  network_.style_save_response_received.connect(
      [self](std::int64_t target, std::int64_t requester_id, const std::string& requester, bool allowed) {
        if (self) self->on_style_save_response_received(target, requester_id, requester, allowed);
      });
  network_.match_ready.connect([self](const engine::Dictionary&) {
    if (self) self->on_match_ready();
  });

  // A match screen's window on a store session shows that session's lobby.
  if (!lobby) lobby = network_.steam_lobby;
  // This has to come after the widgets are built, because attaching replays the history into the
  // views and fills the user list.
  if (lobby) attach_lobby(*lobby);
  users_timer_ = new QTimer(this);
  users_timer_->setInterval(USERS_REFRESH_MS);
  connect(users_timer_, &QTimer::timeout, this, &ChatWindow::_rebuild_player_list);
  users_timer_->start();
  _update_tabs_visibility();
  _replay_chat_history();
  _rebuild_player_list();
  // The window starts hidden; toggle, a new line during a match (when opens_on_new_line is set) or
  // a style request shows it.
  hide();
}

void ChatWindow::attach_lobby(store::SteamLobby& l) {
  // One lobby for the window's life: the first given stays.
  if (store_) return;
  store_ = std::make_unique<StoreChat>(l);
  // The signals of store_ may hold a plain "this", since the window owns store_. The lobby's
  // signals further down belong to an object that can outlive the window, so their ids are kept
  // for the destructor.
  store_->chat_message_received.connect(
      [this](std::int64_t id, const std::string& m, const std::string& scope, const std::string& key) {
        on_steam_chat_message_received(id, m, scope, key);
      });
  // Both views are rebuilt so that a silenced sender's earlier lines disappear, and come back from
  // the record when the silence is lifted.
  store_->user_block_state_changed.connect([this](std::int64_t) {
    _rebuild_player_list();
    _rebuild_lobby_container_from_history();
    _rebuild_match_container_from_history();
  });
  store_->chat_history_synced.connect([this] { _replay_chat_history(); });
  store_->chat_history_loading_changed.connect([this] {
    apply_loading_line(lobby_view_, store_->loading_lobby_history());
    apply_loading_line(match_view_, store_->loading_match_history());
  });
  const engine::ConnectionId data = l.lobby_data_update.connect(
      [this](std::int64_t, std::int64_t, std::int64_t) { on_lobby_data_update(); });
  const engine::ConnectionId joined =
      l.user_joined.connect([this](const std::string& name) { on_member_line(name, " joined."); });
  const engine::ConnectionId left =
      l.user_left.connect([this](const std::string& name) { on_member_line(name, " left."); });
  // Holds the lobby by reference and runs in the destructor, so the lobby has to live at least as
  // long as the window.
  disconnects_.push_back([&l, data, joined, left] {
    l.lobby_data_update.disconnect(data);
    l.user_joined.disconnect(joined);
    l.user_left.disconnect(left);
  });
  store_->chat_flood_muted.connect([this](std::int64_t id) {
    god_message(store_->name_of(id) + " was muted for flooding the chat.");
  });
  _update_tabs_visibility();
  _replay_chat_history();
  _rebuild_player_list();
}

ChatWindow::~ChatWindow() {
  // Without this the lobby would go on calling handlers that hold a pointer to a destroyed window.
  for (const auto& undo : disconnects_) undo();
  // The views go with the widget, after this window's own fields: their scroll bars must not reach
  // the view states on the way out.
  for (QTextEdit* view : {lobby_view_, match_view_}) view->verticalScrollBar()->disconnect(this);
}

QTextEdit* ChatWindow::make_view(const char* name) {
  auto* view = new QTextEdit(this);
  view->setObjectName(name);
  view->setReadOnly(true);
  view->setFocusPolicy(Qt::NoFocus);
  view->setLineWrapMode(QTextEdit::WidgetWidth);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  view->verticalScrollBar()->setStyleSheet(
      "QScrollBar::handle:vertical { min-height: 20px; margin: 10px 0; }");
  view->viewport()->installEventFilter(this);
  view->viewport()->setMouseTracking(true);
  QScrollBar* bar = view->verticalScrollBar();
  view_states_[view] = {};
  // Records at every scroll whether the reader is at the bottom, within SCROLL_STICK_PX. The page
  // step stands on both sides and cancels out: with a maximum of 500 and a margin of 10, a value
  // of 490 sticks and 489 does not. A view with nothing to scroll always counts as at the bottom.
  connect(bar, &QScrollBar::valueChanged, this, [this, view, bar] {
    const bool overflow = bar->maximum() > 0;
    state_of(view).stuck =
        !overflow || bar->value() + bar->pageStep() >= bar->maximum() + bar->pageStep() - SCROLL_STICK_PX;
  });
  return view;
}

// The index operator adds a default state for a view it does not know, so this never fails;
// make_view has already entered both views.
ChatWindow::ViewState& ChatWindow::state_of(QTextEdit* view) { return view_states_[view]; }

// ---- Where lines go ----

bool ChatWindow::on_store() const { return network_.steam || (store_ && store_->in_lobby()); }

bool ChatWindow::store_spectating() const {
  return store_ && store_->in_lobby() && store_->lobby().SPECTATING;
}

// Takes in spectators and a mere lobby stay, not just a running match. on_message_ready applies
// the length limit by it and send_message decides by it whether a text leaves this machine.
bool ChatWindow::online() const {
  return network_.multiplayer_active || network_.relay_spectating || (store_ && store_->in_lobby());
}

// Off the store the network's flags decide, and an active session counts only once its game
// exists. On the store the player's own lobby status decides, as that also covers spectating; with
// no lobby attached the network's flags serve again.
bool ChatWindow::_in_match() const {
  if (!on_store()) return network_.relay_spectating || (network_.multiplayer_active && network_.game);
  if (!store_) return network_.multiplayer_active && network_.game;
  const std::string status = store_->status_of(store_->own_id());
  return status == store::STATUS_FIGHTING || status == store::STATUS_SPECTATING;
}

// Names the place the user is looking at. Outside both a store lobby and a match it is "lobby"
// whatever tab is set; the match tab also counts as "lobby" until there is a match.
std::string ChatWindow::_active_category() const {
  const bool in_match = _in_match();
  if (!(store_ && store_->in_lobby()) && !in_match) return "lobby";
  switch (tabs_->currentIndex()) {
    case TAB_MATCH:
      return in_match ? "match" : "lobby";
    case TAB_PLAYERS:
      return "players";
    default:
      return "lobby";
  }
}

// Every category but "match" lands in the lobby view, "players" too, since the user list holds no
// lines.
QTextEdit* ChatWindow::container_for(const std::string& category) const {
  return category == "match" ? match_view_ : lobby_view_;
}

QTextEdit* ChatWindow::active_view() const { return container_for(_active_category()); }

// Brings tabs and views in line with the match state. It is called before each incoming line and
// on every timer round, so it has to be cheap to repeat and must not undo the user's choice of tab
// while nothing has changed.
void ChatWindow::_update_tabs_visibility() {
  const bool in_match = _in_match();
  strip_toggle_->setVisible(in_match);
  tabs_->setVisible(in_match && !strip_toggle_->isChecked());
  // Only the step into a match picks the match tab. Without was_in_match_ each refresh would pull
  // a user back who had gone to the lobby tab.
  if (in_match && !was_in_match_) tabs_->setCurrentIndex(TAB_MATCH);
  if (!in_match) {
    match_view_->hide();
    users_view_->hide();
    lobby_view_->show();
    // The match tab is out of reach now, so its mark would otherwise wait there until the next
    // match.
    unread_match_ = false;
    if (tabs_->currentIndex() != TAB_LOBBY)
      tabs_->setCurrentIndex(TAB_LOBBY);
    else if (was_in_match_)
      scroll_to_end_later(lobby_view_);
  } else {
    const int tab = tabs_->currentIndex();
    lobby_view_->setVisible(tab == TAB_LOBBY);
    match_view_->setVisible(tab == TAB_MATCH);
    users_view_->setVisible(tab == TAB_PLAYERS);
  }
  was_in_match_ = in_match;
  refresh_titles();
}

// The marks are cleared before the update, because the update ends by writing the titles from
// them.
void ChatWindow::set_current_tab(int index) {
  tabs_->setCurrentIndex(index);
  if (index == TAB_MATCH) unread_match_ = false;
  if (index == TAB_LOBBY) unread_lobby_ = false;
  _update_tabs_visibility();
  if (index != TAB_PLAYERS) scroll_to_end_later(index == TAB_MATCH ? match_view_ : lobby_view_);
}

void ChatWindow::refresh_titles() {
  tabs_->setTabText(TAB_MATCH, unread_match_ ? "*match" : "match");
  tabs_->setTabText(TAB_LOBBY, unread_lobby_ ? "*lobby" : "lobby");
  tabs_->setTabText(TAB_PLAYERS, "users");
}

void ChatWindow::mark_unread(const std::string& category) {
  // A line in the place being looked at needs no mark, and the user list never gets one.
  if (category == _active_category() || category == "players") return;
  (category == "match" ? unread_match_ : unread_lobby_) = true;
  refresh_titles();
}

void ChatWindow::scroll_to_end_later(QTextEdit* view) {
  // Two frames on, the new lines' heights are known.
  const QPointer<QTextEdit> target(view);
  QTimer::singleShot(0, this, [target] {
    QTimer::singleShot(0, target, [target] {
      if (target) target->verticalScrollBar()->setValue(target->verticalScrollBar()->maximum());
    });
  });
}

// Adds one line as a block of its own at the end, then drops the oldest lines past the limit. The
// html has to be composed from escaped parts, as nothing is escaped here.
void ChatWindow::append_line(QTextEdit* view, const QString& html) {
  QTextDocument* doc = view->document();
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  // An empty document already has one block, which the first line uses. Plain formats keep the
  // colour or link of the line before from running on into the new one.
  if (!doc->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  // As markup always: the composed line escapes every text it holds.
  end.insertHtml(html);
  // Every line counts, a store line or one rebuilt from a record too: a flood cannot grow a view.
  const int keep = MAX_LINES + (state_of(view).loading_line ? 1 : 0);
  while (doc->blockCount() > keep) {
    QTextBlock victim = doc->firstBlock();
    // The loading line is the first block, so the oldest chat line is the second.
    if (state_of(view).loading_line) victim = victim.next();
    QTextCursor cut(victim);
    // The cut runs to the start of the next block and takes the line break along. The block count
    // falls by one each time, which ends the loop.
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
  }
}

void ChatWindow::clear_view(QTextEdit* view) {
  view->clear();
  // The flag has to go with the text; left set, append_line would take the first chat line for the
  // loading line and never trim it.
  state_of(view).loading_line = false;
}

// Puts the loading line at the top of a view or takes it away. The flag in the view's state, not
// the text, tells whether it is there, so a repeated call leaves one loading line and not two.
void ChatWindow::apply_loading_line(QTextEdit* view, bool loading) {
  ViewState& state = state_of(view);
  QTextDocument* doc = view->document();
  if (state.loading_line) {
    // Taken out; put back at the top below while loading goes on.
    QTextCursor first(doc->firstBlock());
    first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    // With a single block there is no next one to move to, so the selection is stretched to the
    // end of the text.
    if (doc->blockCount() == 1) first.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    first.removeSelectedText();
    state.loading_line = false;
  }
  if (!loading) return;
  QTextCursor top(doc);
  top.movePosition(QTextCursor::Start);
  // Asked before the insert, after which the document is never empty. Only a view that held lines
  // needs a break after the loading line.
  const bool empty = doc->isEmpty();
  top.insertHtml(colored(QString::fromLatin1(LOADING_LINE), "888888"));
  if (!empty) top.insertBlock();
  state.loading_line = true;
}

QString ChatWindow::plain_text(const QTextEdit* view) { return view->toPlainText(); }

QString ChatWindow::plain_text() const {
  return plain_text(match_view_->isHidden() ? lobby_view_ : match_view_);
}

// ---- Composing ----

std::string ChatWindow::name_color_for(const std::string& name) const {
  const std::string relay = network_.relay_name_color(name);
  if (net::Network::is_name_color(relay)) return relay;
  for (std::int64_t side : {1, 2})
    if (!name.empty() && network_.pid_to_username(side) == name) return network_.player_name_color(side);
  if (name == network_.player_name && net::Network::is_name_color(network_.local_name_color()))
    return network_.local_name_color();
  return "999999";
}

// Needs store_. A colour the member published goes first; without one a spectator is grey, lighter
// for the local player, and anyone else gets the colour of their side.
std::string ChatWindow::store_name_color(std::int64_t steam_id) const {
  const std::string published = store_->name_color_of(steam_id);
  if (!published.empty()) return published;
  if (store_->status_of(steam_id) == store::STATUS_SPECTATING)
    return steam_id == store_->own_id() ? "DDDDDD" : "999999";
  return side_color(store_->side_of(steam_id));
}

// Needs store_. The name becomes a link that carries the sender's id, which is how a click on it
// finds the right user even when two share a name.
QString ChatWindow::compose_store_line(std::int64_t steam_id, const std::string& message) const {
  const QString name = "&lt;" + shown(store_->name_of(steam_id)) + "&gt;";
  std::string color = store_name_color(steam_id);
  if (!net::Network::is_name_color(color)) color = SIDE1_COLOR;
  // Colour and name go in by one arg call, so a name that contains "%4" stays as it is.
  const QString link = QStringLiteral("<a href=\"%1%2\" style=\"color:#%3; text-decoration:none\">%4</a>")
                           .arg(SENDER_LINK)
                           .arg(steam_id)
                           .arg(QString::fromStdString(color), name);
  return chat_line(link, shown(message));
}

QString ChatWindow::compose_relay_line(const std::string& name, const std::string& message,
                                       const std::string& color) const {
  // A record can carry the colour a sender had; live lines pass an empty one, and then the name
  // decides.
  const std::string c = net::Network::is_name_color(color) ? color : name_color_for(name);
  return chat_line(colored("&lt;" + shown(name) + "&gt;", c), shown(message));
}

// ---- Lines by source ----

void ChatWindow::on_chat_message_received(std::int64_t player_id, const std::string& message) {
  // A match can begin without a signal here (direct and relay links): the tabs follow first.
  _update_tabs_visibility();
  const std::string category = _in_match() ? "match" : "lobby";
  QTextEdit* view = container_for(category);
  // Taken before the line goes in, which can move the scroll range. Only a reader already at the
  // bottom is taken along; one who scrolled up keeps the place.
  const bool stuck = state_of(view).stuck;
  std::string name = network_.pid_to_username(player_id);
  // Offline no session may have given the side a name, so the local player's stands in.
  if (name.empty() && !online()) name = network_.player_name;
  append_line(view,
              chat_line(colored("&lt;" + shown(name) + "&gt;", network_.player_name_color(player_id)),
                        shown(message)));
  // One's own line makes no sound online, but does offline, where it is shown straight from the
  // input.
  if (player_id != network_.player_id || !online()) tell_player();
  mark_unread(category);
  if (stuck) scroll_to_end_later(view);
}

void ChatWindow::on_relay_chat_message_received(const std::string& sender_name, const std::string& message) {
  _update_tabs_visibility();
  const bool match = network_.relay_spectating || (network_.multiplayer_active && network_.game);
  const std::string category = match ? "match" : "lobby";
  QTextEdit* view = container_for(category);
  const bool stuck = state_of(view).stuck;
  append_line(view, compose_relay_line(sender_name, message, ""));
  // Unlike a direct link's line, a relay line sounds only when its category is the one in view;
  // elsewhere the unread mark has to do.
  if (category == _active_category() && sender_name != network_.player_name) tell_player();
  mark_unread(category);
  if (stuck) scroll_to_end_later(view);
}

// Room chat belongs to the lobby view even while a match is on, so a player in a match sees only
// the mark on the tab.
void ChatWindow::on_room_chat_received(const std::string& sender_name, const std::string& message) {
  _update_tabs_visibility();
  const bool stuck = state_of(lobby_view_).stuck;
  append_line(lobby_view_, compose_relay_line(sender_name, message, ""));
  if (_active_category() == "lobby" && sender_name != network_.player_name) tell_player();
  mark_unread("lobby");
  if (stuck) scroll_to_end_later(lobby_view_);
}

// Sorts a message that came without a known scope by its sender's status: idle or busy means
// lobby, any other status means match. An empty result tells the caller to drop the line, as the
// sender is in a match this window does not follow.
std::string ChatWindow::_categorize_message(std::int64_t steam_id) const {
  const std::string status =
      steam_id == store_->own_id() ? store_->lobby().get_status() : store_->status_of(steam_id);
  if (status == store::STATUS_IDLE || status == store::STATUS_BUSY) return "lobby";
  return store_->can_get_messages_from_user(steam_id) ? "match" : "";
}

void ChatWindow::on_steam_chat_message_received(std::int64_t steam_id, const std::string& message,
                                                const std::string& scope, const std::string& match_key) {
  if (!store_) return;
  _update_tabs_visibility();
  const bool own = steam_id == store_->own_id();
  // Silenced senders are dropped before anything is shown, sounded or marked; one's own lines
  // always pass.
  if (!own && store_->is_silenced(steam_id)) return;
  std::string category;
  if (scope == "lobby") {
    category = "lobby";
  } else if (scope == "match") {
    // The match key lets in lines of the match followed here even when the sender's status no
    // longer says so, for example just after it ended. An empty key never matches, or it would
    // equal the empty keys held outside a match.
    if (own || store_->can_get_messages_from_user(steam_id) ||
        (!match_key.empty() && (match_key == last_match_key_ || match_key == known_spectators_key_)))
      category = "match";
  } else {
    category = _categorize_message(steam_id);
  }
  if (category.empty()) return;
  QTextEdit* view = container_for(category);
  const bool active = category == _active_category();
  const bool stuck = state_of(active_view()).stuck;
  append_line(view, compose_store_line(steam_id, message));
  if (active && !own) tell_player();
  mark_unread(category);
  if (active && stuck) scroll_to_end_later(active_view());
}

// Writes a notice of the window's own into whichever view is active. It goes to the view only, so
// the next rebuild from the records drops it.
void ChatWindow::god_message(const std::string& text) {
  _update_tabs_visibility();
  QTextEdit* view = active_view();
  const bool stuck = state_of(view).stuck;
  append_line(view, ":: " + shown(text));
  tell_player();
  if (stuck) scroll_to_end_later(view);
}

void ChatWindow::on_member_line(const std::string& name, const char* what) {
  // The text is escaped as a whole in god_message, so the name is passed on raw here; escaping it
  // first would show entities.
  god_message(name + what);
  _rebuild_player_list();
}

void ChatWindow::on_game_error(const std::string& what) {
  _update_tabs_visibility();
  // Errors outside a match are not shown in the chat.
  if (!_in_match()) return;
  append_line(active_view(), colored(":: " + shown(what), ERROR_COLOR));
}

void ChatWindow::tell_player() {
  // Showing comes before the sound, because is_muted asks whether the window is visible: a window
  // opened by this very line is no longer muted for being hidden.
  if (opens_on_new_line && isHidden() && _in_match()) {
    show();
    raise();
  }
  play_chat_sound();
}

void ChatWindow::play_chat_sound() {
  if (!is_muted()) ++chat_sounds_;
}

bool ChatWindow::is_muted() const {
  return mute_button_->isChecked() || (!isVisible() && force_mute_on_hide_);
}

void ChatWindow::toggle() { setVisible(!isVisible()); }

// ---- Rebuilding from the records ----

void ChatWindow::_rebuild_lobby_container_from_history() {
  clear_view(lobby_view_);
  if (store_ && store_->in_lobby()) {
    for (const engine::Variant& entry : store_->lobby_history()) {
      const std::int64_t id = int_in(entry, "steam_id");
      if (id != store_->own_id() && store_->is_silenced(id)) continue;
      append_line(lobby_view_, compose_store_line(id, text_in(entry, "message")));
    }
  }
  if (!on_store())
    for (const engine::Variant& entry : network_.relay_room_chat_history)
      append_line(
          lobby_view_,
          compose_relay_line(text_in(entry, "name"), text_in(entry, "message"), text_in(entry, "color")));
  // clear_view dropped the loading line with the rest, so it is put back at the top if loading
  // still goes on.
  if (store_) apply_loading_line(lobby_view_, store_->loading_lobby_history());
}

void ChatWindow::_rebuild_match_container_from_history() {
  clear_view(match_view_);
  if (store_ && store_->in_lobby()) {
    // A null pointer stands for a match without a record and leaves the view empty.
    if (const engine::Array* entries = store_->match_history(store_->current_match_key()))
      for (const engine::Variant& entry : *entries) {
        const std::int64_t id = int_in(entry, "steam_id");
        if (id != store_->own_id() && store_->is_silenced(id)) continue;
        append_line(match_view_, compose_store_line(id, text_in(entry, "message")));
      }
  }
  if (!on_store())
    for (const engine::Variant& entry : network_.relay_match_chat_history)
      append_line(
          match_view_,
          compose_relay_line(text_in(entry, "name"), text_in(entry, "message"), text_in(entry, "color")));
  if (store_) apply_loading_line(match_view_, store_->loading_match_history());
}

void ChatWindow::_replay_chat_history() {
  _rebuild_lobby_container_from_history();
  _rebuild_match_container_from_history();
  // Noting the key here keeps the next lobby update from rebuilding the same match view again.
  last_match_key_ = store_ ? store_->current_match_key() : std::string();
  scroll_to_end_later(lobby_view_);
  scroll_to_end_later(match_view_);
}

// A style request from the last match is dropped without an answer, since it was about a match
// that is over. The view is refilled before the tabs switch to it.
void ChatWindow::on_match_ready() {
  pending_style_request_ = false;
  style_prompt_->hide();
  _rebuild_match_container_from_history();
  _update_tabs_visibility();
  // The tabs count as visible only when the whole window is shown and the strip is not folded;
  // otherwise the update above has done what is needed.
  if (tabs_->isVisible()) set_current_tab(TAB_MATCH);
}

// store_ is not checked, as this is connected only once attach_lobby has set it. Lobby data
// changes often, so the match view is rebuilt only when the key names another match.
void ChatWindow::on_lobby_data_update() {
  const std::string key = store_->current_match_key();
  if (key != last_match_key_) {
    last_match_key_ = key;
    _rebuild_match_container_from_history();
  }
  _update_tabs_visibility();
  _rebuild_player_list();
}

// ---- Users ----

void ChatWindow::_rebuild_player_list() {
  _update_tabs_visibility();
  // Stops at one item, the stretch at the end.
  while (users_box_->count() > 1) {
    QLayoutItem* item = users_box_->takeAt(0);
    // Later, since a press on an entry can be what asked for the rebuild; hidden at once.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // takeAt gives the layout item to the caller, and deleting it leaves its widget alone.
    delete item;
  }
  auto add_entry = [this](const QString& text, const std::string& color, std::int64_t steam_id) {
    auto* entry = new QPushButton(users_view_);
    entry->setObjectName("ChatUserEntry");
    entry->setFlat(true);
    // A button reads "&" as its mnemonic: a name shows as it is spelt.
    entry->setText(QString(text).replace('&', "&&"));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFocusPolicy(Qt::NoFocus);
    const std::string c = net::Network::is_name_color(color) ? color : "ffffff";
    entry->setStyleSheet(QStringLiteral("text-align: left; color: #%1").arg(QString::fromStdString(c)));
    // Relay users have no store id and pass 0: their entries open no menu.
    if (steam_id != 0)
      connect(entry, &QPushButton::clicked, this, [this, entry, steam_id] {
        open_user_menu(steam_id, entry->mapToGlobal(entry->rect().bottomLeft()));
      });
    // Inserts just above the stretch, so entries appear in the order they are added.
    users_box_->insertWidget(users_box_->count() - 1, entry);
  };
  if (!on_store()) {
    if (!network_.relay_spectating && !network_.relay_link()) return;
    std::vector<std::string> names;
    // Keeps the first place of each name: a player who is also listed as a spectator appears once,
    // among the players.
    auto add = [&names](const std::string& name) {
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    auto add_list = [&](const char* key) {
      const engine::Variant list = network_.relay_room_info.get(key, {});
      if (list.is_array())
        for (const engine::Variant& n : list.as_array())
          if (n.is_string()) add(n.as_string());
    };
    if (network_.relay_spectating || network_.game) {
      add(network_.pid_to_username(1));
      add(network_.pid_to_username(2));
    } else {
      add_list("players");
    }
    add_list("spectators");
    for (const std::string& name : names) add_entry(display_text(name), name_color_for(name), 0);
    return;
  }
  if (!store_ || !store_->in_lobby()) {
    known_spectators_.clear();
    known_spectators_key_.clear();
    return;
  }
  store::SteamLobby& lobby = store_->lobby();
  // The pointers lead into the lobby's own member list and are good only for this call, while that
  // list does not change.
  std::vector<const store::LobbyMember*> kept;
  for (const store::LobbyMember& m : lobby.LOBBY_MEMBERS)
    if (store_->can_get_messages_from_user(m.steam_id)) kept.push_back(&m);
  const std::int64_t side1 = lobby.steam_id_for_match_side(1);
  const std::int64_t side2 = lobby.steam_id_for_match_side(2);
  const std::int64_t me = store_->own_id();
  // Side 1 comes first, then side 2, then the local player, then the rest. The first match counts:
  // with side 2 and the local player both 22, member 22 ranks 1 and not 2. A side of 0 has no
  // player and is passed over.
  auto rank = [&](const store::LobbyMember* m) {
    if (side1 != 0 && m->steam_id == side1) return 0;
    if (side2 != 0 && m->steam_id == side2) return 1;
    if (m->steam_id == me) return 2;
    return 3;
  };
  // A stable sort keeps members of equal rank in the lobby's order, so entries do not jump about
  // between refreshes.
  std::stable_sort(kept.begin(), kept.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
  for (const store::LobbyMember* m : kept) {
    const QString prefix = store_->is_blocked(m->steam_id) ? "[X] "
                           : store_->is_muted(m->steam_id) ? "[M] "
                                                           : "";
    const std::string color = store_->status_of(m->steam_id) == store::STATUS_FIGHTING
                                  ? side_color(store_->side_of(m->steam_id))
                                  : store_->name_color_of(m->steam_id);
    add_entry(prefix + display_text(store_->name_of(m->steam_id)), color, m->steam_id);
  }
  _refresh_match_spectators();
}

// Compares the spectators of the current match with those seen last time and writes a line for
// each change. With 5 and 7 known and 7 and 9 there now, 9 is shown as come and 5 as gone. The map
// keeps names, so someone who has left can still be named.
void ChatWindow::_refresh_match_spectators() {
  const std::string key = store_->current_match_key();
  if (key.empty()) {
    known_spectators_.clear();
    known_spectators_key_.clear();
    return;
  }
  std::map<std::int64_t, std::string> now;
  for (const store::LobbyMember& m : store_->lobby().LOBBY_MEMBERS)
    if (m.steam_id != store_->own_id() && store_->status_of(m.steam_id) == store::STATUS_SPECTATING &&
        store_->match_key_for_user(m.steam_id) == key)
      now[m.steam_id] = store_->name_of(m.steam_id);
  // The first look at a match only takes note of who is there; otherwise everyone already watching
  // would be announced as new.
  if (key != known_spectators_key_) {
    known_spectators_ = std::move(now);
    known_spectators_key_ = key;
    return;
  }
  for (const auto& [id, name] : now)
    if (!known_spectators_.contains(id)) {
      append_line(match_view_, colored("--&gt; " + shown(name), "aaaaaa"));
      if (tabs_->currentIndex() != TAB_MATCH) mark_unread("match");
    }
  for (const auto& [id, name] : known_spectators_)
    if (!now.contains(id)) {
      append_line(match_view_, colored("&lt;-- " + shown(name), "777777"));
      if (tabs_->currentIndex() != TAB_MATCH) mark_unread("match");
    }
  known_spectators_ = std::move(now);
}

void ChatWindow::open_user_menu(std::int64_t steam_id, const QPoint& global) {
  // The store's actions need another user's id, so nothing opens for oneself or off the store.
  if (!store_ || !on_store() || steam_id == 0 || steam_id == store_->own_id()) return;
  menu_target_ = steam_id;
  user_menu_->clear();
  user_menu_->addAction("Open Steam Profile", this, [this, steam_id] { store_->open_profile(steam_id); });
  // The states are read once and held by the entries, so a click does what its label said even if
  // the state changed while the menu was open. A blocked user gets no mute entry.
  const bool blocked = store_->is_blocked(steam_id);
  if (!blocked) {
    const bool muted = store_->is_muted(steam_id);
    user_menu_->addAction(muted ? "Unmute" : "Mute", this,
                          [this, steam_id, muted] { store_->set_muted(steam_id, !muted); });
  }
  user_menu_->addAction(blocked ? "Unblock" : "Block", this,
                        [this, steam_id, blocked] { store_->set_blocked(steam_id, !blocked); });
  user_menu_->popup(global);
}

bool ChatWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool view_port = watched == lobby_view_->viewport() || watched == match_view_->viewport();
  if (!view_port || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove))
    return QWidget::eventFilter(watched, event);
  auto* view = watched == lobby_view_->viewport() ? lobby_view_ : match_view_;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QString anchor = view->anchorAt(mouse->position().toPoint());
  const bool sender = anchor.startsWith(SENDER_LINK);
  if (event->type() == QEvent::MouseMove) {
    // Moves come in without a button held because make_view turned mouse tracking on. Returning
    // false leaves the event to the view as well.
    view->viewport()->setCursor(sender ? Qt::PointingHandCursor : Qt::IBeamCursor);
    return false;
  }
  if (!sender || mouse->button() != Qt::LeftButton) return false;
  bool ok = false;
  // Everything after the prefix has to be a whole number; a failed parse or 0 opens nothing.
  const std::int64_t id = anchor.mid(static_cast<int>(std::strlen(SENDER_LINK))).toLongLong(&ok);
  if (ok && id != 0) open_user_menu(id, mouse->globalPosition().toPoint());
  // A left press on a sender's name is used up here even when no menu opens, as on one's own name.
  return true;
}

// ---- Style-save permission ----

void ChatWindow::on_style_save_request_received(std::int64_t target_player_id, std::int64_t requester_id,
                                                const std::string& requester_name,
                                                const std::string& style_name) {
  // Only the player asked answers, and spectators never do. While one request waits, further ones
  // are ignored, so the fields below still describe the request the buttons answer.
  if (store_spectating() || target_player_id != network_.player_id || network_.relay_spectating ||
      pending_style_request_)
    return;
  pending_style_request_ = true;
  style_target_ = target_player_id;
  style_requester_id_ = requester_id;
  style_requester_ = requester_name;
  // The window opens whatever opens_on_new_line says, as the request needs an answer.
  show();
  raise();
  const QString style = style_name.empty() ? QStringLiteral("your style") : shown(style_name);
  QTextEdit* view = active_view();
  append_line(view, ":: " + shown(requester_name) + " wants to save your style, &quot;" + style + "&quot;");
  style_prompt_->show();
  play_chat_sound();
  scroll_to_end_later(view);
}

void ChatWindow::answer_style_save(bool allowed) {
  // Each request is answered once: the flag falls before the answer goes out, so a second press
  // ends here.
  if (!pending_style_request_) return;
  pending_style_request_ = false;
  style_prompt_->hide();
  network_.answer_style_save(style_target_, style_requester_id_, style_requester_, allowed);
  god_message((allowed ? "granted save permission to " : "denied save permission to ") + style_requester_ +
              ".");
}

// Takes the prompt away without sending an answer to the one who asked.
void ChatWindow::clear_style_request() {
  pending_style_request_ = false;
  style_prompt_->hide();
}

void ChatWindow::on_style_save_response_received(std::int64_t target_player_id, std::int64_t requester_id,
                                                 const std::string& requester_name, bool allowed) {
  // With a store attached the id decides and 0 is nobody's; elsewhere there is only the name to go
  // by. Responses meant for others are ignored.
  const bool mine = on_store() && store_ ? requester_id != 0 && requester_id == store_->own_id()
                                         : requester_name == network_.player_name;
  if (!mine) return;
  // The number is the player who answered, so side 2 agreeing reads "p2 granted save permission."
  god_message("p" + std::to_string(target_player_id) +
              (allowed ? " granted save permission." : " denied save permission."));
}

void ChatWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  // The input gives up the focus before the window hides, so Qt has no focused child here whose
  // focus it would pass on to another widget.
  input_->clearFocus();
  hide();
  event->accept();
}

}  // namespace app
