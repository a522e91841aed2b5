#include "store/StoreService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/MsgPack.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {
using P = ParamType;
constexpr std::size_t MAX_NAME_BYTES = 64;
// Bounds operation names as well as stat and achievement names.
constexpr std::size_t MAX_KEY_BYTES = 128;
constexpr std::size_t MAX_URL_BYTES = 2048;
constexpr std::size_t MAX_OVERLAY_RECORDS = 256;
constexpr std::size_t MAX_WAITING_EVENTS = 4096;
// The store's own bounds on lobby data and chat.
constexpr std::size_t MAX_LOBBY_KEY_BYTES = 255;
constexpr std::size_t MAX_LOBBY_VALUE_BYTES = 8192;
constexpr std::size_t MAX_LOBBY_KEYS = 256;
constexpr std::size_t MAX_CHAT_BYTES = 4096;
constexpr std::size_t MAX_STRING_FILTERS = 32;
constexpr std::int64_t MAX_LIST_RESULTS = 5000;
constexpr std::int64_t CHAT_ENTRY_MESSAGE = 1;

// Picks a value of the method's declared result type, so a caller that expects an integer still
// gets one. Types without a case, and methods without a result, give nil.
Variant failure_value(ParamType type) {
  switch (type) {
    case P::Bool:
      return false;
    case P::Int:
      return 0;
    case P::Text:
      return "";
    case P::Dictionary:
      return Dictionary();
    case P::Array:
      return Array();
    default:
      return Variant();
  }
}

// The limit counts bytes, not characters, so text outside ASCII reaches it sooner.
bool is_text(const Variant& v, std::size_t max) { return v.is_string() && v.as_string().size() <= max; }

// The values a decoder counts in `v`, itself included.
std::size_t element_count(const Variant& v) {
  // Containers and dictionary keys count too: {"a": [1, 2]} is 5, made of the dictionary, the key,
  // the array and its two numbers.
  std::size_t n = 1;
  if (v.is_array())
    for (const Variant& item : v.as_array()) n += element_count(item);
  if (v.is_dictionary())
    for (const auto& [key, value] : v.as_dictionary().entries()) n += element_count(key) + element_count(value);
  return n;
}
}  // namespace

// Serves twice: hello sends the table to the client, and answer checks argument counts against it.
// The optional count does not relax that check, so steamInit has to arrive with all three
// arguments although all three are optional.
const std::map<std::string, MethodInfo, std::less<>>& stand_in_methods() {
  // Built on first use and kept for the life of the process, so references and iterators into it
  // stay valid.
  static const std::map<std::string, MethodInfo, std::less<>> table = [] {
    std::map<std::string, MethodInfo, std::less<>> t = {
      {"steamInit", {{P::Bool, P::Int, P::Bool}, 3, P::Bool}},
      {"getAppID", {{}, 0, P::Int}},
      {"getSteamID", {{}, 0, P::Int}},
      {"loggedOn", {{}, 0, P::Bool}},
      {"getPersonaName", {{}, 0, P::Text}},
      {"getFriendPersonaName", {{P::Int}, 0, P::Text}},
      {"activateGameOverlayToWebPage", {{P::Text, P::Int}, 1, P::Other}},
      {"activateGameOverlayToUser", {{P::Text, P::Int}, 0, P::Other}},
      {"requestCurrentStats", {{}, 0, P::Bool}},
      {"getStatInt", {{P::Text}, 0, P::Int}},
      {"setStatInt", {{P::Text, P::Int}, 0, P::Bool}},
      {"storeStats", {{}, 0, P::Bool}},
      {"setAchievement", {{P::Text}, 0, P::Bool}},
      {"getAchievement", {{P::Text}, 0, P::Dictionary}},
      {"clearAchievement", {{P::Text}, 0, P::Bool}},
      {"createLobby", {{P::Int, P::Int}, 0, P::Other}},
      {"joinLobby", {{P::Int}, 0, P::Other}},
      {"leaveLobby", {{P::Int}, 0, P::Other}},
      {"addRequestLobbyListDistanceFilter", {{P::Int}, 0, P::Other}},
      {"addRequestLobbyListResultCountFilter", {{P::Int}, 0, P::Other}},
      {"addRequestLobbyListStringFilter", {{P::Text, P::Text, P::Int}, 0, P::Other}},
      {"requestLobbyList", {{}, 0, P::Other}},
      {"getLobbyData", {{P::Int, P::Text}, 0, P::Text}},
      {"setLobbyData", {{P::Int, P::Text, P::Text}, 0, P::Bool}},
      {"setLobbyJoinable", {{P::Int, P::Bool}, 0, P::Bool}},
      {"getLobbyOwner", {{P::Int}, 0, P::Int}},
      {"setLobbyOwner", {{P::Int, P::Int}, 0, P::Bool}},
      {"getNumLobbyMembers", {{P::Int}, 0, P::Int}},
      {"getLobbyMemberByIndex", {{P::Int, P::Int}, 0, P::Int}},
      {"getLobbyMemberLimit", {{P::Int}, 0, P::Int}},
      {"getLobbyMemberData", {{P::Int, P::Int, P::Text}, 0, P::Text}},
      {"setLobbyMemberData", {{P::Int, P::Text, P::Text}, 0, P::Bool}},
      {"sendLobbyChatMsg", {{P::Int, P::Text}, 0, P::Bool}},
      {"_test_fail_next", {{P::Text}, 0, P::Bool}},
      {"_test_overlay_calls", {{}, 0, P::Array}},
      {"_test_set_persona", {{P::Text}, 0, P::Bool}},
      {"sendP2PPacket", {{P::Int, P::Bytes, P::Int, P::Int}, 2, P::Bool}},
      {"getAvailableP2PPacketSize", {{P::Int}, 1, P::Int}},
      {"readP2PPacket", {{P::Int, P::Int}, 1, P::Dictionary}},
      {"acceptP2PSessionWithUser", {{P::Int}, 0, P::Bool}},
      {"closeP2PSessionWithUser", {{P::Int}, 0, P::Bool}},
      {"allowP2PPacketRelay", {{P::Bool}, 0, P::Bool}},
      {"_test_p2p_fault", {{P::Text, P::Int}, 0, P::Bool}},
      {"_test_kill_client", {{P::Int}, 0, P::Bool}},
    };
    // insert keeps an entry that is already there, so a name listed above wins over the same name
    // in the Workshop tables.
    t.insert(workshop_methods().begin(), workshop_methods().end());
    t.insert(workshop_publish_methods().begin(), workshop_publish_methods().end());
    return t;
  }();
  return table;
}

StoreService::StoreService() = default;

StoreService::~StoreService() {
  // The sockets are closed by hand, as poll_once does when it drops a client.
  for (auto& c : clients_) ::close(c->fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

// Port 0 lets the system choose a free port. The return value is the port really bound, so a
// caller that passed 0 learns where to connect.
engine::Expected<int> StoreService::listen(int port) {
  if (port < 0 || port > 65535) return engine::fail("bad port " + std::to_string(port));
  // Non-blocking, because accept_clients keeps accepting until the call fails; a blocking socket
  // would hang there once the queue was empty.
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return engine::fail(std::string("socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0)
    return engine::fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  // Reads the address back from the socket, since with port 0 the number is known only after bind.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  return static_cast<int>(ntohs(addr.sin_port));
}

void StoreService::run() {
  while (!stop_) poll_once(50);
}

// One round of the loop. Slot 0 of the poll set is the listening socket and client i sits in slot
// i + 1, so clients_ must keep its order and size until the events have been handled.
void StoreService::poll_once(int timeout_ms) {
  std::vector<pollfd> fds;
  // At the descriptor limit the waiting connections stay waiting: polling them would wake at once.
  const bool accepting = std::chrono::steady_clock::now() >= accept_resumes_;
  // poll skips a negative descriptor, so the slot stays in place and the client offsets do not
  // shift while accepting is paused.
  fds.push_back({accepting ? listen_fd_ : -1, POLLIN, 0});
  for (const auto& c : clients_)
    fds.push_back({c->fd, static_cast<short>(POLLIN | (c->sent < c->backlog.size() ? POLLOUT : 0)), 0});
  if (!accepting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(accept_resumes_ -
                                                                            std::chrono::steady_clock::now());
    // Wakes in time to accept again. The cast cuts fractions, so 7.6 ms left becomes 7 and the
    // added 1 makes it 8; without it the loop could wake just too early. A pause that has ended
    // meanwhile gives at least 0.
    timeout_ms = std::clamp(static_cast<int>(left.count()) + 1, 0, std::max(timeout_ms, 0));
  }
  // Covers a timeout and a failed poll, such as one interrupted by a signal; the next round simply
  // polls again.
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  // Clients accepted just now were not polled; they are served next round.
  const std::size_t polled = fds.size() - 1;
  // Clients are only marked here. Removing one inside the loop would break the match between
  // clients_ and the poll slots.
  std::vector<bool> dropped(clients_.size(), false);
  for (std::size_t i = 0; i < polled; ++i) {
    const short revents = fds[i + 1].revents;
    if (revents == 0) continue;
    // Writing comes first, so old answers make room in the backlog before new requests add to it.
    if ((revents & POLLOUT) && !flush(*clients_[i])) dropped[i] = true;
    // Everything except POLLOUT leads to a read, including hang-up and error, because recv then
    // tells whether the connection is over.
    if (!dropped[i] && (revents & ~POLLOUT) && !serve(*clients_[i])) dropped[i] = true;
  }
  std::vector<std::unique_ptr<Client>> kept;
  // A set, so each account is handled once below even if two of its connections drop in the same
  // round.
  std::set<std::int64_t> gone;
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    if (dropped[i]) {
      ::close(clients_[i]->fd);
      gone.insert(clients_[i]->account);
    } else {
      kept.push_back(std::move(clients_[i]));
    }
  }
  clients_ = std::move(kept);
  // An account whose last process went away is disconnected from its lobbies.
  for (const auto& c : clients_) gone.erase(c->account);
  // Account 0 marks a connection that never got through hello and has no lobbies or packets to
  // clear.
  gone.erase(0);
  for (std::int64_t acc : gone) {
    p2p_gone(acc);
    // The lobby ids are collected first because leave erases a lobby that becomes empty, which
    // would invalidate the iterator of a loop over lobbies_.
    std::vector<std::int64_t> in;
    for (const auto& [id, l] : lobbies_)
      if (l.has(acc)) in.push_back(id);
    for (std::int64_t id : in) leave(id, acc, CHAT_MEMBER_DISCONNECTED);
  }
  // While accepting is paused the slot holds a negative descriptor and its revents is 0, so this
  // stays false.
  if (fds[0].revents & POLLIN) accept_clients();
}

// Takes all waiting connections in one go and stops at the first failure, normally the one that
// says the queue is empty. New clients start without an account.
void StoreService::accept_clients() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors or memory: the connection stays queued and would make poll return at
      // once, so accepting pauses for ACCEPT_RETRY_MS. Other errors end only this round.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        accept_resumes_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_RETRY_MS);
      return;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    clients_.push_back(std::move(client));
  }
}

// Returns false when the client is to be dropped. It reads at most 16384 bytes per round, so one
// busy client does not keep the others waiting; poll reports the remainder next time.
bool StoreService::serve(Client& client) {
  std::uint8_t buffer[16384];
  const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
  // Zero bytes means the other end has closed its side.
  if (n == 0) return false;
  // Nothing to read yet or an interrupted call is no reason to drop the client.
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  client.reader.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  // TCP keeps no message borders, so one read can complete several frames and each gets its own
  // answer, in order.
  while (auto frame = client.reader.next()) {
    if (!*frame) {
      engine::log_warning("StoreService", "refused a frame: " + frame->error());
      // The stream cannot be trusted after a bad frame: say why (as far as the socket takes it now)
      // and hang up.
      (void)queue_answer(client, Dictionary{{"ok", false}, {"error", frame->error()}});
      return false;
    }
    // A reply that cannot be queued ends the connection, and any frames still in the reader go
    // unanswered.
    if (!queue_answer(client, answer(client, frame->value()))) return false;
  }
  return true;
}

bool StoreService::queue_answer(Client& client, const Dictionary& reply) {
  engine::Bytes frame = encode_frame(reply);
  // The four bytes in front of the payload do not count towards the frame limit.
  if (frame.size() - 4 > MAX_FRAME_BYTES) {
    engine::log_warning("StoreService", "an answer too large for a frame: the client is dropped");
    return false;
  }
  // Counts the unsent bytes plus the new frame before anything is stored, so the backlog of unsent
  // data cannot pass the limit. Bytes already sent do not count against the client.
  if (client.backlog.size() - client.sent + frame.size() > MAX_CLIENT_BACKLOG_BYTES) {
    engine::log_warning("StoreService", "a client does not read its answers: it is dropped");
    return false;
  }
  // With everything sent, the new frame replaces the old buffer; otherwise it is appended, so
  // answers leave in the order they were made.
  if (client.sent == client.backlog.size()) {
    client.backlog = std::move(frame);
    client.sent = 0;
  } else {
    client.backlog.insert(client.backlog.end(), frame.begin(), frame.end());
  }
  // Sends right away, so a client that keeps up gets its answer without waiting for a POLLOUT
  // round.
  return flush(client);
}

// Sends until the backlog is empty or the socket takes no more. The rest stays for the next
// POLLOUT, which poll_once asks for only while unsent bytes remain. False means a real socket
// error.
bool StoreService::flush(Client& client) {
  while (client.sent < client.backlog.size()) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error; without it SIGPIPE could
    // end the whole process.
    const ssize_t r = ::send(client.fd, client.backlog.data() + client.sent, client.backlog.size() - client.sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    client.sent += static_cast<std::size_t>(r);
  }
  if (client.sent == client.backlog.size()) {
    client.backlog.clear();
    client.sent = 0;
  } else if (client.sent > (1u << 20) && client.sent * 2 > client.backlog.size()) {
    // What went out is let go now and then, not on every write.
    client.backlog.erase(client.backlog.begin(), client.backlog.begin() + static_cast<std::ptrdiff_t>(client.sent));
    // sent is an offset into backlog, so it must return to 0 once the front is cut off. With 3 MiB
    // sent of 5, the remaining 2 MiB move to the front; with 2 sent of 5, nothing moves yet.
    client.sent = 0;
  }
  return true;
}

// Looks for another live connection on the account. The asking client is skipped, so it cannot
// block itself.
bool StoreService::account_in_use(std::int64_t account, const Client& asking) const {
  for (const auto& c : clients_) {
    if (c.get() == &asking || c->account != account) continue;
    // A connection whose other end has already gone does not count, though the loop has not let it
    // go yet.
    std::uint8_t probe = 0;
    // Peeking leaves the byte in the socket for serve to read later.
    const ssize_t r = ::recv(c->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // Zero bytes or a hard error means the peer is gone. Waiting data, or simply none yet, means
    // it is alive.
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) continue;
    return true;
  }
  return false;
}

// Checks come in a fixed order: request shape, hello, introduction, run_callbacks, method name,
// argument count. A refusal is an ordinary reply with ok false and leaves the connection open;
// only a bad frame or a reply that cannot be queued closes it.
Dictionary StoreService::answer(Client& client, const Dictionary& request) {
  const Variant op = request.get("op");
  const Variant args = request.get("args", Array());
  if (!is_text(op, MAX_KEY_BYTES) || !args.is_array())
    return Dictionary{{"ok", false}, {"error", "a request needs a text \"op\" and an array \"args\""}};
  const std::string& name = op.as_string();
  if (name == "hello") {
    const Array& a = args.as_array();
    // The account is fixed for the life of the connection, so a client cannot change identity
    // halfway.
    if (client.account != 0) return Dictionary{{"ok", false}, {"error", "already introduced"}};
    if (a.size() != 1 || !is_text(a[0], MAX_NAME_BYTES) || a[0].as_string().empty())
      return Dictionary{{"ok", false}, {"error", "hello needs a user name of 1 to 64 bytes"}};
    // One live connection per name: a second would speak, and send packets, as that player.
    const std::int64_t named = account_named(a[0].as_string()).id;
    if (account_in_use(named, client))
      return Dictionary{{"ok", false}, {"error", a[0].as_string() + " is already connected"}};
    // Bound only after all checks have passed, so a refused client still has account 0 and may try
    // hello again.
    client.account = named;
    Dictionary methods;
    // Parameter types travel as the integer values of ParamType. Reordering that enum therefore
    // changes what a client reads from this table.
    for (const auto& [method, info] : stand_in_methods()) {
      Array params;
      for (ParamType t : info.params) params.push_back(static_cast<std::int64_t>(t));
      methods.set(method, Dictionary{{"params", params},
                                     {"optional", static_cast<std::int64_t>(info.optional)},
                                     {"result", static_cast<std::int64_t>(info.result)}});
    }
    return Dictionary{{"ok", true},
                      {"result", Dictionary{{"steam_id", client.account}, {"methods", methods}}}};
  }
  if (client.account == 0) return Dictionary{{"ok", false}, {"error", "say hello first"}};
  if (name == "run_callbacks") {
    // Both run before the events are gathered, so an event they add now can still go out in this
    // answer.
    p2p_pumped(client.account);
    workshop_pumped(client.account);
    // One answer holds what fits a frame the client can decode; the rest waits for its next pump.
    Array events;
    std::size_t bytes = 0, elements = 0, taken = 0;
    const engine::DecodeLimits limits = wire_limits();
    for (; taken < client.events.size(); ++taken) {
      const Variant& e = client.events[taken];
      const std::size_t b = engine::encode_msgpack(e).size();
      const std::size_t n = element_count(e);
      // The first event is taken whatever its size, since otherwise one large event would block
      // the queue for good. After that, half of each limit is the bound, which leaves room for the
      // reply around the events.
      if (taken > 0 && (bytes + b > MAX_FRAME_BYTES / 2 || elements + n > limits.max_total_elements / 2 ||
                        taken + 1 > limits.max_container_elements / 2))
        break;
      bytes += b;
      elements += n;
      events.push_back(e);
    }
    // The events not taken keep their order for the next pump.
    client.events = Array(std::vector<Variant>(client.events.begin() + static_cast<std::ptrdiff_t>(taken),
                                               client.events.end()));
    for (const Variant& e : events) {
      // Stats count as loaded once their answer has reached the client.
      if (e.as_array()[0].as_string() == "current_stats_received" &&
          e.as_array()[1].as_array()[1].as_int() == 1)
        client.stats_loaded = true;
    }
    return Dictionary{{"ok", true}, {"result", events}};
  }
  const auto method = stand_in_methods().find(name);
  // A separate flag instead of an error text lets the client tell an unknown method from a refused
  // call.
  if (method == stand_in_methods().end()) return Dictionary{{"ok", false}, {"unknown", true}};
  const Array& a = args.as_array();
  // From here on the handlers can index their arguments without checking the size. Types are not
  // checked here; each operation tests its own.
  if (a.size() != method->second.params.size())
    return Dictionary{
        {"ok", false},
        {"error", name + " takes " + std::to_string(method->second.params.size()) + " arguments"}};
  // Armed by _test_fail_next. An empty name fails whichever call comes next, otherwise only the
  // named one fails. Methods starting with _test_ are exempt, and hello and run_callbacks were
  // handled earlier, so none of these uses up the failure.
  if (client.fail_next && name.rfind("_test_", 0) != 0 &&
      (client.fail_next->empty() || *client.fail_next == name)) {
    // Cleared before answering, so one request arms one failure.
    client.fail_next.reset();
    // A failed stats request answers with a failure result, as the store does.
    if (name == "requestCurrentStats")
      push_event(client, "current_stats_received", Array{STAND_IN_APP_ID, std::int64_t{2}, client.account});
    // So do the lobby requests whose answer the caller waits for.
    if (name == "createLobby") push_event(client, "lobby_created", Array{std::int64_t{2}, std::int64_t{0}});
    // The event repeats the lobby id that was asked for, or 0 if it was not an integer, so the
    // caller can match the answer to its request.
    if (name == "joinLobby")
      push_event(client, "lobby_joined",
                 Array{a[0].is_int() ? a[0].as_int() : 0, std::int64_t{0}, false, JOIN_ERROR});
    // And the Workshop's item creation and update, whose answers say the failure.
    if (name == "createItem") push_event(client, "item_created", Array{std::int64_t{2}, std::int64_t{0}, false});
    if (name == "submitItemUpdate") push_event(client, "item_updated", Array{std::int64_t{2}, false});
    // A failed search also uses up the filters and the result limit, as a successful one does;
    // otherwise they would carry over into the next search.
    if (name == "requestLobbyList") {
      client.max_results = DEFAULT_LOBBY_LIST_RESULTS;
      client.string_filters.clear();
      push_event(client, "lobby_match_list", Array{Variant(Array())});
    }
    return Dictionary{{"ok", true}, {"result", failure_value(method->second.result)}};
  }
  return Dictionary{{"ok", true}, {"result", call(client, name, a)}};
}

// Tries the account and stats operations first, then the lobby, P2P, Workshop and publishing
// handlers, and the test hooks last.
Variant StoreService::call(Client& client, const std::string& op, const Array& a) {
  // Dereferenced without a check because answer turns away clients that have no account yet.
  Account& me = *account(client.account);
  if (op == "steamInit") return true;
  if (op == "getAppID") return STAND_IN_APP_ID;
  if (op == "getSteamID") return me.id;
  if (op == "loggedOn") return true;
  if (op == "getPersonaName") return me.name;
  if (op == "getFriendPersonaName") {
    if (!a[0].is_int()) return "";
    const Account* other = account(a[0].as_int());
    // An unknown account gives an empty name, not an error.
    return other ? other->name : "";
  }
  if (op == "activateGameOverlayToWebPage" || op == "activateGameOverlayToUser") {
    if (!is_text(a[0], MAX_URL_BYTES) || !a[1].is_int()) return Variant();
    // Calls beyond the limit are not recorded, and the caller is not told.
    if (client.overlay_calls.size() < MAX_OVERLAY_RECORDS)
      client.overlay_calls.push_back(Array{op, a[0], a[1]});
    return Variant();
  }
  if (op == "requestCurrentStats") {
    // Only the first request queues the answer; repeats return true without a second event. A
    // failure forced through _test_fail_next does not reach this point, so a retry after it still
    // gets the real answer.
    if (!client.stats_requested)
      push_event(client, "current_stats_received", Array{STAND_IN_APP_ID, 1, me.id});
    client.stats_requested = true;
    return true;
  }
  if (op == "getStatInt") {
    // Reads give 0 until the stats answer has gone out with a pump, even if the account has stored
    // totals. A client that adds to this 0 too early would lose them, which is why it has to wait.
    if (!client.stats_loaded || !is_text(a[0], MAX_KEY_BYTES)) return 0;
    const std::string& key = a[0].as_string();
    // The client's own unsaved value comes first, so it reads back what it has just set: with 7
    // stored and 8 set, it sees 8 before storeStats.
    if (auto it = client.unsaved_stats.find(key); it != client.unsaved_stats.end()) return it->second;
    auto it = me.stats.find(key);
    return it == me.stats.end() ? 0 : it->second;
  }
  if (op == "setStatInt") {
    if (!client.stats_loaded || !is_text(a[0], MAX_KEY_BYTES) || !a[1].is_int()) return false;
    // The cap of 256 applies to new names; a stat that is already waiting can still be changed
    // when the map is full.
    if (client.unsaved_stats.size() >= 256 && !client.unsaved_stats.contains(a[0].as_string())) return false;
    client.unsaved_stats[a[0].as_string()] = a[1].as_int();
    return true;
  }
  if (op == "setAchievement" || op == "clearAchievement") {
    if (!client.stats_loaded || !is_text(a[0], MAX_KEY_BYTES)) return false;
    if (op == "setAchievement") {
      if (client.unsaved_achievements.size() >= 256) return false;
      client.unsaved_achievements.insert(a[0].as_string());
    } else {
      // A clear acts on the account at once, while a set waits in the client for storeStats.
      client.unsaved_achievements.erase(a[0].as_string());
      me.achievements.erase(a[0].as_string());
    }
    return true;
  }
  if (op == "getAchievement") {
    if (!client.stats_loaded || !is_text(a[0], MAX_KEY_BYTES))
      return Dictionary{{"ret", false}, {"achieved", false}};
    const std::string& key = a[0].as_string();
    // Counts an achievement as achieved as soon as this client has set it, even before it is
    // stored.
    return Dictionary{
        {"ret", true},
        {"achieved", me.achievements.contains(key) || client.unsaved_achievements.contains(key)}};
  }
  if (op == "storeStats") {
    if (!client.stats_loaded) return false;
    // Merges into the account: names the client did not touch keep their totals. The unsaved maps
    // are emptied afterwards, so a later call does not write old values over newer ones.
    for (const auto& [k, v] : client.unsaved_stats) me.stats[k] = v;
    for (const std::string& k : client.unsaved_achievements) me.achievements.insert(k);
    client.unsaved_stats.clear();
    client.unsaved_achievements.clear();
    return true;
  }
  // Each handler returns nothing for an operation it does not know, which passes the call on. An
  // empty Variant is a real answer and ends the chain.
  if (std::optional<Variant> r = lobby_call(client, op, a)) return std::move(*r);
  if (std::optional<Variant> r = p2p_call(client, op, a)) return std::move(*r);
  if (std::optional<Variant> r = workshop_call(client, op, a)) return std::move(*r);
  if (std::optional<Variant> r = workshop_publish_call(client, op, a)) return std::move(*r);
  if (op == "_test_fail_next") {
    if (!is_text(a[0], MAX_KEY_BYTES)) return false;
    client.fail_next = a[0].as_string();
    return true;
  }
  // Returns a copy, so the answer does not share the live record.
  if (op == "_test_overlay_calls") return client.overlay_calls.duplicate();
  if (op == "_test_set_persona") {
    if (!is_text(a[0], MAX_NAME_BYTES) || a[0].as_string().empty()) return false;
    // account_named searches by this name, so a later hello has to use the new one to reach the
    // same account.
    me.name = a[0].as_string();
    for (auto& c : clients_)
      if (c->account != 0) push_event(*c, "persona_state_change", Array{me.id, 1});
    return true;
  }
  return Variant();
}

bool StoreService::Lobby::has(std::int64_t account) const {
  return std::find(members.begin(), members.end(), account) != members.end();
}

// Gives null for an argument that is not an integer as well as for an unknown id. The pointer is
// good until that lobby is erased.
StoreService::Lobby* StoreService::lobby(const Variant& id) {
  if (!id.is_int()) return nullptr;
  auto it = lobbies_.find(id.as_int());
  return it == lobbies_.end() ? nullptr : &it->second;
}

// Each member gets its own copy of the arguments, so the queued events do not share one array.
void StoreService::push_to_members(const Lobby& lobby, const std::string& signal, const Array& args) {
  for (auto& c : clients_)
    if (c->account != 0 && lobby.has(c->account)) push_event(*c, signal, args.duplicate());
}

// Shared by leaveLobby and by lost connections; state tells the remaining members which it was.
// Calls for an unknown lobby or a non-member do nothing.
void StoreService::leave(std::int64_t lobby_id, std::int64_t account, std::int64_t state) {
  Lobby* l = lobby(Variant(lobby_id));
  if (!l || !l->has(account)) return;
  l->members.erase(std::find(l->members.begin(), l->members.end(), account));
  l->member_data.erase(account);
  // The last member takes the lobby with it. This has to come before the owner hand-over, because
  // front on an empty list is undefined.
  if (l->members.empty()) {
    lobbies_.erase(lobby_id);
    return;
  }
  const bool owner_moved = l->owner == account;
  // Members are kept in joining order, so the longest-standing one takes over: when owner 1 leaves
  // [1, 2, 3], 2 becomes the owner.
  if (owner_moved) l->owner = l->members.front();
  // The leaver is already off the list and gets no event. The others hear of the departure first
  // and of the new owner second.
  push_to_members(*l, "lobby_chat_update", Array{lobby_id, account, account, state});
  if (owner_moved) push_to_members(*l, "lobby_data_update", Array{std::int64_t{1}, lobby_id, lobby_id});
}

// Nothing for ops that are not lobby ops; lobby ops answer their result (nil for those without one).
std::optional<Variant> StoreService::lobby_call(Client& client, const std::string& op, const Array& a) {
  const std::int64_t me = client.account;
  if (op == "createLobby") {
    const bool ok = a[0].is_int() && a[0].as_int() >= LOBBY_TYPE_PRIVATE &&
                    a[0].as_int() <= LOBBY_TYPE_INVISIBLE && a[1].is_int() && a[1].as_int() >= 1 &&
                    a[1].as_int() <= MAX_LOBBY_MEMBERS;
    // A bad type or limit is still answered with an event, result 2 and lobby id 0, so a caller
    // waiting for lobby_created does not wait forever.
    if (!ok) {
      push_event(client, "lobby_created", Array{std::int64_t{2}, std::int64_t{0}});
      return Variant();
    }
    Lobby& l = lobbies_[next_lobby_];
    // The counter moves on with each lobby, so the next one gets a new id even after this one has
    // closed.
    l.id = next_lobby_++;
    l.type = a[0].as_int();
    l.limit = a[1].as_int();
    l.owner = me;
    l.members.push_back(me);
    // The creator is already a member and gets both events, created before joined, without calling
    // joinLobby.
    push_event(client, "lobby_created", Array{std::int64_t{1}, l.id});
    push_event(client, "lobby_joined", Array{l.id, std::int64_t{0}, false, JOIN_SUCCESS});
    return Variant();
  }
  if (op == "joinLobby") {
    const std::int64_t id = a[0].is_int() ? a[0].as_int() : 0;
    // The order of the tests matters: a member who joins again succeeds even when the lobby is
    // closed or full. For others, a lobby with limit 2 and two members answers JOIN_FULL.
    Lobby* l = lobby(a[0]);
    std::int64_t response = JOIN_SUCCESS;
    if (!l)
      response = JOIN_DOES_NOT_EXIST;
    else if (l->has(me))
      response = JOIN_SUCCESS;
    else if (!l->joinable)
      response = JOIN_NOT_ALLOWED;
    else if (static_cast<std::int64_t>(l->members.size()) >= l->limit)
      response = JOIN_FULL;
    // The second test keeps a repeated join from listing the member twice and from announcing it
    // again.
    if (response == JOIN_SUCCESS && !l->has(me)) {
      l->members.push_back(me);
      for (auto& c : clients_)
        if (c->account != 0 && c->account != me && l->has(c->account))
          push_event(*c, "lobby_chat_update", Array{id, me, me, CHAT_MEMBER_ENTERED});
    }
    push_event(client, "lobby_joined", Array{id, std::int64_t{0}, false, response});
    return Variant();
  }
  if (op == "leaveLobby") {
    if (a[0].is_int()) leave(a[0].as_int(), me, CHAT_MEMBER_LEFT);
    return Variant();
  }
  if (op == "addRequestLobbyListDistanceFilter") {
    // Every client is on this machine, so any valid distance finds them all.
    if (!a[0].is_int() || a[0].as_int() < 0 || a[0].as_int() > LOBBY_DISTANCE_WORLDWIDE)
      engine::log_warning("StoreService", "refused a lobby distance filter");
    return Variant();
  }
  if (op == "addRequestLobbyListResultCountFilter") {
    if (a[0].is_int() && a[0].as_int() >= 1)
      client.max_results = std::min(a[0].as_int(), MAX_LIST_RESULTS);
    else
      engine::log_warning("StoreService", "refused a lobby result count filter");
    return Variant();
  }
  // Filters add up until the next search, at most MAX_STRING_FILTERS of them. A refused one is
  // only logged, so the search then runs without it.
  if (op == "addRequestLobbyListStringFilter") {
    const bool ok = is_text(a[0], MAX_LOBBY_KEY_BYTES) && !a[0].as_string().empty() &&
                    is_text(a[1], MAX_LOBBY_VALUE_BYTES) && a[2].is_int() &&
                    (a[2].as_int() == LOBBY_COMPARISON_EQUAL || a[2].as_int() == LOBBY_COMPARISON_NOT_EQUAL) &&
                    client.string_filters.size() < MAX_STRING_FILTERS;
    if (ok)
      client.string_filters.emplace_back(a[0].as_string(), a[1].as_string(), a[2].as_int());
    else
      engine::log_warning("StoreService", "refused a lobby string filter");
    return Variant();
  }
  if (op == "requestLobbyList") {
    Array found;
    for (const auto& [id, l] : lobbies_) {
      // Lobbies are visited in id order, so a small result limit keeps the lowest matching ids.
      if (static_cast<std::int64_t>(found.size()) >= client.max_results) break;
      if (l.type != LOBBY_TYPE_PUBLIC || !l.joinable ||
          static_cast<std::int64_t>(l.members.size()) >= l.limit)
        continue;
      bool match = true;
      for (const auto& [key, value, comparison] : client.string_filters) {
        const auto it = l.data.find(key);
        // A missing key compares as empty text, so a not-equal filter for "x" also matches lobbies
        // that never set the key.
        const bool equal = (it == l.data.end() ? std::string() : it->second) == value;
        // All filters have to agree; one mismatch rules the lobby out.
        if (equal != (comparison == LOBBY_COMPARISON_EQUAL)) match = false;
      }
      if (!match) continue;
      found.push_back(id);
      // Remembered for the client so that it may read this lobby's data, member count and limit
      // without joining.
      client.listed_lobbies.insert(id);
    }
    // Limit and filters apply to one search and then go back to their defaults.
    client.max_results = DEFAULT_LOBBY_LIST_RESULTS;
    client.string_filters.clear();
    push_event(client, "lobby_match_list", Array{Variant(found)});
    return Variant();
  }
  // Reads: members see their lobby, and anyone sees the public face of a lobby a search showed them.
  Lobby* l = lobby(a.empty() ? Variant() : a[0]);
  // l may be null from here on, so the code below tests member or visible before using it.
  const bool member = l && l->has(me);
  const bool visible = member || (l && client.listed_lobbies.contains(l->id));
  if (op == "getLobbyData") {
    if (!visible || !is_text(a[1], MAX_LOBBY_KEY_BYTES)) return "";
    const auto it = l->data.find(a[1].as_string());
    return it == l->data.end() ? "" : it->second;
  }
  if (op == "getNumLobbyMembers") return visible ? static_cast<std::int64_t>(l->members.size()) : 0;
  if (op == "getLobbyMemberLimit") return visible ? l->limit : 0;
  // Owner and member identities are for members only, while the counts above are also open to
  // clients that found the lobby in a search.
  if (op == "getLobbyOwner") return member ? l->owner : 0;
  if (op == "getLobbyMemberByIndex") {
    if (!member || !a[1].is_int() || a[1].as_int() < 0 ||
        a[1].as_int() >= static_cast<std::int64_t>(l->members.size()))
      return 0;
    return l->members[static_cast<std::size_t>(a[1].as_int())];
  }
  if (op == "getLobbyMemberData") {
    if (!member || !a[1].is_int() || !is_text(a[2], MAX_LOBBY_KEY_BYTES)) return "";
    const auto entry = l->member_data.find(a[1].as_int());
    if (entry == l->member_data.end()) return "";
    const auto it = entry->second.find(a[2].as_string());
    return it == entry->second.end() ? "" : it->second;
  }
  // A full map still accepts a new value for a key it already has; only a further key is refused.
  // Empty keys are refused, empty values are not.
  const auto fits = [](std::map<std::string, std::string>& data, const Variant& key, const Variant& value) {
    return is_text(key, MAX_LOBBY_KEY_BYTES) && !key.as_string().empty() &&
           is_text(value, MAX_LOBBY_VALUE_BYTES) &&
           (data.size() < MAX_LOBBY_KEYS || data.contains(key.as_string()));
  };
  if (op == "setLobbyData") {
    if (!member || l->owner != me || !fits(l->data, a[1], a[2])) return false;
    l->data[a[1].as_string()] = a[2].as_string();
    // Naming the lobby id twice means the lobby's own data changed; setLobbyMemberData puts the
    // member's id in the last place instead.
    push_to_members(*l, "lobby_data_update", Array{std::int64_t{1}, l->id, l->id});
    return true;
  }
  if (op == "setLobbyMemberData") {
    // Always the caller's own entry: the store takes the member from the connection.
    if (!member) return false;
    auto& mine = l->member_data[me];
    if (!fits(mine, a[1], a[2])) return false;
    mine[a[1].as_string()] = a[2].as_string();
    push_to_members(*l, "lobby_data_update", Array{std::int64_t{1}, l->id, me});
    return true;
  }
  // Closing a lobby hides it from searches and refuses new members, but those inside stay. No
  // event is sent for it.
  if (op == "setLobbyJoinable") {
    if (!member || l->owner != me || !a[1].is_bool()) return false;
    l->joinable = a[1].as_bool();
    return true;
  }
  if (op == "setLobbyOwner") {
    // The new owner must already be a member, so the lobby cannot end up owned by an account
    // outside it.
    if (!member || l->owner != me || !a[1].is_int() || !l->has(a[1].as_int())) return false;
    l->owner = a[1].as_int();
    push_to_members(*l, "lobby_data_update", Array{std::int64_t{1}, l->id, l->id});
    return true;
  }
  if (op == "sendLobbyChatMsg") {
    // Empty text is refused. The push after this goes to all members, so the sender also receives
    // its own message.
    if (!member || !is_text(a[1], MAX_CHAT_BYTES) || a[1].as_string().empty()) return false;
    // The sender is the connection's account, whatever the text claims.
    push_to_members(*l, "lobby_message", Array{l->id, me, a[1], CHAT_ENTRY_MESSAGE});
    return true;
  }
  return std::nullopt;
}

void StoreService::push_event(Client& client, std::string signal, Array args) {
  if (client.events.size() >= MAX_WAITING_EVENTS) return;  // a client that never pumps loses the rest
  // The shape is fixed as [signal, [arguments]]; run_callbacks relies on it when it looks for the
  // stats answer.
  client.events.push_back(Array{std::move(signal), std::move(args)});
}

StoreService::Account* StoreService::account(std::int64_t id) {
  auto it = accounts_.find(id);
  return it == accounts_.end() ? nullptr : &it->second;
}

// Finds the account by its current name or creates it, so a returning name gets its earlier stats
// back while the service runs. The caller checks the name, as an empty one would be accepted here.
StoreService::Account& StoreService::account_named(const std::string& name) {
  for (auto& [id, acc] : accounts_)
    if (acc.name == name) return acc;
  Account& acc = accounts_[next_account_];
  acc.id = next_account_++;
  acc.name = name;
  return acc;
}

}  // namespace store
