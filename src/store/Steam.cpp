/*
 * Passes the game's store calls to an optional backend and turns the backend's events into
 * signals. A call goes through a typed helper to _forward, which fits the arguments to the
 * backend's method table, and the helper then checks the type of what comes back. Events take the
 * opposite path: run_callbacks fetches a batch and relay checks each one against the signal table
 * before emitting. That table also decides which signals the constructor creates, so the two sides
 * agree on names. Apart from the signals, the state kept is the backend and the first successful
 * start-up record.
 */
#include "store/Steam.h"

#include <unistd.h>
#include <cstdlib>

#include "engine/Log.h"
#include "store/RelaySignals.h"

namespace store {

const std::map<std::string, int, std::less<>>& relay_signals() {
  // Built on the first call and shared afterwards; the returned reference stays valid until the
  // program's static objects are destroyed.
  static const std::map<std::string, int, std::less<>> table = [] {
    std::map<std::string, int, std::less<>> t;
    for (const RelaySignal& s : RELAY_SIGNAL_TABLE) t.emplace(s.name, s.args);
    return t;
  }();
  return table;
}

namespace {

// Without the store a web page opens in the system browser; the address goes as one argument, never
// through a shell.
void open_in_browser(const std::string& url) {
  const pid_t pid = ::fork();
  // The child turns into xdg-open. If that fails it must leave through _exit, because a normal
  // exit would run the game's exit handlers and flush its copied output buffers a second time.
  if (pid == 0) {
    ::execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Reports a failed fork only; a child that cannot start xdg-open just ends with code 127.
  if (pid < 0) engine::log_warning("Steam", "could not open the browser");
}

}  // namespace

Steam::Steam(std::unique_ptr<StoreBackend> backend) : _native(std::move(backend)) {
  // Signals are created in stub mode too, so listeners can connect without asking whether a store
  // exists. Each lives behind its own pointer, and the map is not changed later, so a StoreSignal*
  // stays valid as long as this object.
  for (const auto& [name, count] : relay_signals()) signals_.emplace(name, std::make_unique<StoreSignal>());
  if (_native)
    engine::log_info("Steam", "backend=native (" + _native->name() + ")");
  else
    engine::log_info("Steam", "backend=stub (no store binding loaded)");
}

StoreSignal* Steam::signal(std::string_view name) {
  const auto it = signals_.find(name);
  return it == signals_.end() ? nullptr : it->second.get();
}

// Gives padding of the exact type the parameter declares. Colour is opaque black rather than all
// zeros, and Other yields nil.
Variant Steam::_zero_value(ParamType argument_type) {
  switch (argument_type) {
    case ParamType::Bool:
      return false;
    case ParamType::Int:
      return std::int64_t{0};
    case ParamType::Real:
      return 0.0;
    case ParamType::Text:
      return std::string();
    case ParamType::Dictionary:
      return Dictionary();
    case ParamType::Array:
      return Array();
    case ParamType::Bytes:
      return engine::Bytes();
    case ParamType::Vector2:
      return engine::Vector2{};
    case ParamType::Color:
      return engine::Color{0, 0, 0, 1};
    case ParamType::Other:
      break;
  }
  return Variant();
}

// Without a backend, or for a method it does not offer, nothing is sent and the fallback is the
// answer. When the backend offers a method but has no description of it, the arguments pass
// unfitted.
Variant Steam::_forward(std::string_view method_name, const Array& args, const Variant& fallback) {
  if (!_native || !_native->has_method(method_name)) return fallback;
  Array copy = args.duplicate(false);
  if (const MethodInfo* info = _native->method_info(method_name)) {
    const std::size_t expected = info->params.size();
    // The clamp keeps the unsigned subtraction below from wrapping when a table claims more
    // optional parameters than it lists: 5 optional of 2 listed counts as 2, leaving 0 required.
    const std::size_t optional = std::min(info->optional, expected);
    const std::size_t required = expected - optional;
    // With 4 parameters, 1 of them optional, 6 arguments are cut to 4 and a single one is padded
    // to 3; the optional one is left for the backend. The current size is also the index of the
    // next missing parameter, which picks its type.
    if (copy.size() > expected) copy.resize(expected);
    while (copy.size() < required) copy.push_back(_zero_value(info->params[copy.size()]));
  }
  // Only a failed call takes the fallback here. A nil answer is passed on as a result, and the
  // typed helpers then replace it.
  std::optional<Variant> result = _native->call(method_name, copy);
  return result ? *result : fallback;
}

// No conversion takes place: a real 3.0 is not an int and gives the fallback. The other typed
// helpers are as strict, so a bool sent as 1 is also replaced.
std::int64_t Steam::forward_int(std::string_view method, const Array& args, std::int64_t fallback) {
  const Variant r = _forward(method, args, fallback);
  return r.is_int() ? r.as_int() : fallback;
}

bool Steam::forward_bool(std::string_view method, const Array& args, bool fallback) {
  const Variant r = _forward(method, args, fallback);
  return r.is_bool() ? r.as_bool() : fallback;
}

std::string Steam::forward_text(std::string_view method, const Array& args, const std::string& fallback) {
  const Variant r = _forward(method, args, fallback);
  return r.is_string() ? r.as_string() : fallback;
}

Dictionary Steam::forward_dict(std::string_view method, const Array& args, const Dictionary& fallback) {
  const Variant r = _forward(method, args, fallback);
  return r.is_dictionary() ? r.as_dictionary() : fallback;
}

void Steam::forward_void(std::string_view method, const Array& args) { (void)_forward(method, args); }

// Once a start has succeeded, later calls return the stored record and ignore their arguments.
Dictionary Steam::steamInit(bool retrieve_stats, std::int64_t app_id, bool embed_callbacks) {
  if (_init_result) return *_init_result;
  const Variant r = _forward("steamInit", Array{retrieve_stats, app_id, embed_callbacks});
  Dictionary record;
  // A backend may answer with a full record or a plain bool, and both become a record with
  // "status" and "verbal". Anything else, including the nil fallback of stub mode, becomes status
  // 2.
  if (r.is_dictionary())
    record = r.as_dictionary();
  else if (r.is_bool() && r.as_bool())
    record = Dictionary{{"status", 1}, {"verbal", "Steamworks active."}};
  else if (r.is_bool())
    record = Dictionary{{"status", 0}, {"verbal", "Steamworks failed to initialize."}};
  else
    record = Dictionary{{"status", 2}, {"verbal", "Dummy Steam"}};
  const Variant status = record.get("status", 0);
  // Only status 1 is remembered, so after a failure the next call asks the backend again. A record
  // without an integer status is returned but not stored.
  if (status.is_int() && status.as_int() == 1) _init_result = record;
  return record;
}

void Steam::activateGameOverlayToWebPage(const std::string& url, std::int64_t _mode) {
  // The system browser replaces the overlay in stub mode only; with a backend attached, a call
  // that fails opens nothing.
  if (!_native) {
    if (!url.empty()) open_in_browser(url);
    return;
  }
  forward_void("activateGameOverlayToWebPage", Array{url, _mode});
}

void Steam::run_callbacks() {
  if (!_native) return;
  // The batch is a separate vector, so a handler that calls back into this object does not disturb
  // the loop.
  for (const StoreEvent& event : _native->take_events()) relay(event);
}

void Steam::relay(const StoreEvent& event) {
  // The argument count must match exactly, so handlers can index their arguments without checking
  // the length.
  const auto count = relay_signals().find(event.signal);
  // An event we do not mirror, or with the wrong arity, reaches nobody.
  if (count == relay_signals().end() || static_cast<std::size_t>(count->second) != event.args.size()) {
    engine::log_warning("Steam", "dropped malformed event \"" + event.signal + "\"");
    return;
  }
  // The pointer cannot be null: the name was just found in the table from which the constructor
  // made the signals.
  signal(event.signal)->emit(event.args);
}

std::string Steam::getAchievementDisplayAttribute(const std::string& achievement_name,
                                                  const std::string& key) {
  // The nil fallback tells "no answer" apart from an empty text, which is returned as it is.
  // Without an answer, "name" echoes the identifier, "desc" builds a sentence from it, and other
  // keys give an empty text.
  const Variant r = _forward("getAchievementDisplayAttribute", Array{achievement_name, key});
  if (r.is_string()) return r.as_string();
  if (key == "name") return achievement_name;
  if (key == "desc") return "Achievement description for " + achievement_name;
  return "";
}

std::int64_t Steam::getAppID() { return forward_int("getAppID", Array{}, 0); }
std::int64_t Steam::getSteamID() { return forward_int("getSteamID", Array{}, 0); }
std::string Steam::getPersonaName() { return forward_text("getPersonaName", Array{}, "Player"); }
std::string Steam::getFriendPersonaName(std::int64_t steam_id) {
  return forward_text("getFriendPersonaName", Array{steam_id}, "Player");
}
// Returns nothing; the picture arrives later as an avatar_loaded event, which checked_avatar can
// validate.
void Steam::getPlayerAvatar(std::int64_t size, std::int64_t steam_id) {
  forward_void("getPlayerAvatar", Array{size, steam_id});
}
void Steam::activateGameOverlayToUser(const std::string& type, std::int64_t steam_id) {
  forward_void("activateGameOverlayToUser", Array{type, steam_id});
}
bool Steam::loggedOn() { return forward_bool("loggedOn", Array{}, false); }

// The backend's direct answer is discarded here, so callers learn of an outcome through signals
// raised by run_callbacks.
void Steam::createLobby(std::int64_t lobby_type, std::int64_t max_members) {
  forward_void("createLobby", Array{lobby_type, max_members});
}
void Steam::joinLobby(std::int64_t lobby_id) { forward_void("joinLobby", Array{lobby_id}); }
void Steam::leaveLobby(std::int64_t lobby_id) { forward_void("leaveLobby", Array{lobby_id}); }
void Steam::addRequestLobbyListDistanceFilter(std::int64_t distance_filter) {
  forward_void("addRequestLobbyListDistanceFilter", Array{distance_filter});
}
void Steam::addRequestLobbyListResultCountFilter(std::int64_t max_results) {
  forward_void("addRequestLobbyListResultCountFilter", Array{max_results});
}
void Steam::addRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                            std::int64_t comparison) {
  forward_void("addRequestLobbyListStringFilter", Array{key, value, comparison});
}
void Steam::requestLobbyList() { forward_void("requestLobbyList", Array{}); }
std::string Steam::getLobbyData(std::int64_t lobby_id, const std::string& key) {
  return forward_text("getLobbyData", Array{lobby_id, key}, "");
}
// The fallback is true, here and in the other setters, so true does not prove that the store took
// the value.
bool Steam::setLobbyData(std::int64_t lobby_id, const std::string& key, const std::string& value) {
  return forward_bool("setLobbyData", Array{lobby_id, key, value}, true);
}
bool Steam::setLobbyJoinable(std::int64_t lobby_id, bool joinable) {
  return forward_bool("setLobbyJoinable", Array{lobby_id, joinable}, true);
}
std::int64_t Steam::getLobbyOwner(std::int64_t lobby_id) {
  return forward_int("getLobbyOwner", Array{lobby_id}, 0);
}
bool Steam::setLobbyOwner(std::int64_t lobby_id, std::int64_t new_owner_id) {
  return forward_bool("setLobbyOwner", Array{lobby_id, new_owner_id}, true);
}
// The fallback of 0 lets a loop over getLobbyMemberByIndex simply not run.
std::int64_t Steam::getNumLobbyMembers(std::int64_t lobby_id) {
  return forward_int("getNumLobbyMembers", Array{lobby_id}, 0);
}
std::int64_t Steam::getLobbyMemberByIndex(std::int64_t lobby_id, std::int64_t index) {
  return forward_int("getLobbyMemberByIndex", Array{lobby_id, index}, 0);
}
std::int64_t Steam::getLobbyMemberLimit(std::int64_t lobby_id) {
  return forward_int("getLobbyMemberLimit", Array{lobby_id}, 0);
}
std::string Steam::getLobbyMemberData(std::int64_t lobby_id, std::int64_t steam_id, const std::string& key) {
  return forward_text("getLobbyMemberData", Array{lobby_id, steam_id, key}, "");
}
bool Steam::setLobbyMemberData(std::int64_t lobby_id, const std::string& key, const std::string& value) {
  return forward_bool("setLobbyMemberData", Array{lobby_id, key, value}, true);
}
bool Steam::sendLobbyChatMsg(std::int64_t lobby_id, const std::string& message) {
  return forward_bool("sendLobbyChatMsg", Array{lobby_id, message}, true);
}

bool Steam::sendP2PPacket(std::int64_t steam_id, const engine::Bytes& data, std::int64_t send_type,
                          std::int64_t channel) {
  return forward_bool("sendP2PPacket", Array{steam_id, data, send_type, channel}, true);
}
// A size of 0 also stands for a missing or failed backend, so a loop that reads while packets wait
// comes to an end.
std::int64_t Steam::getAvailableP2PPacketSize(std::int64_t channel) {
  return forward_int("getAvailableP2PPacketSize", Array{channel}, 0);
}
Dictionary Steam::readP2PPacket(std::int64_t packet_size, std::int64_t channel) {
  return forward_dict("readP2PPacket", Array{packet_size, channel}, Dictionary());
}
bool Steam::acceptP2PSessionWithUser(std::int64_t steam_id) {
  return forward_bool("acceptP2PSessionWithUser", Array{steam_id}, true);
}
bool Steam::closeP2PSessionWithUser(std::int64_t steam_id) {
  return forward_bool("closeP2PSessionWithUser", Array{steam_id}, true);
}
bool Steam::allowP2PPacketRelay(bool allow) {
  return forward_bool("allowP2PPacketRelay", Array{allow}, true);
}

// Arrays have no typed helper, so the type check is done in place.
Array Steam::getSubscribedItems() {
  const Variant r = _forward("getSubscribedItems", Array{}, Array());
  return r.is_array() ? r.as_array() : Array();
}
Dictionary Steam::getItemInstallInfo(std::int64_t item_id) {
  // This record replaces a missing answer as a whole; it does not fill in keys that a backend's
  // dictionary lacks.
  return forward_dict("getItemInstallInfo", Array{item_id},
                      Dictionary{{"ret", false}, {"size_on_disk", 0}, {"folder", ""}, {"timestamp", 0}});
}

bool Steam::requestCurrentStats() { return forward_bool("requestCurrentStats", Array{}, true); }
std::int64_t Steam::getStatInt(const std::string& stat_name) {
  return forward_int("getStatInt", Array{stat_name}, 0);
}
// In stub mode this reports success but stores nothing, so getStatInt still answers 0.
// Achievements behave alike: setting one gives true, while getAchievement keeps "achieved" false.
bool Steam::setStatInt(const std::string& stat_name, std::int64_t value) {
  return forward_bool("setStatInt", Array{stat_name, value}, true);
}
bool Steam::storeStats() { return forward_bool("storeStats", Array{}, true); }
bool Steam::setAchievement(const std::string& achievement_name) {
  return forward_bool("setAchievement", Array{achievement_name}, true);
}
Dictionary Steam::getAchievement(const std::string& achievement_name) {
  return forward_dict("getAchievement", Array{achievement_name},
                      Dictionary{{"ret", false}, {"achieved", false}});
}
bool Steam::clearAchievement(const std::string& achievement_name) {
  return forward_bool("clearAchievement", Array{achievement_name}, true);
}
std::int64_t Steam::getNumAchievements() { return forward_int("getNumAchievements", Array{}, 0); }

}  // namespace store
