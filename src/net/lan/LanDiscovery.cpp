/*
 * Announces and finds rooms with UDP datagrams: one socket advertises the own room and answers
 * probes, another sends probes and gathers the rooms it hears. process() drives both sides.
 * Received datagrams pass through take_room() into rooms_, and get_rooms() drops the expired ones
 * and sorts the rest. rooms_changed fires when that list differs from the last one sent out, and
 * with an empty list when browsing stops. Starting to advertise ends browsing, but browsing may be
 * started again afterwards, and then the own room is left out by its id.
 */
#include "net/lan/LanDiscovery.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

#include "engine/Json.h"
#include "engine/Log.h"

namespace net {

namespace {

constexpr const char* LOG = "LanDiscovery";

// The start is fixed by the first call, which the constructor makes, so the default clock counts
// from the first LanDiscovery at the latest.
const std::chrono::steady_clock::time_point& program_start() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

std::int64_t since_start_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               program_start())
      .count();
}

// Searching backwards from position 0 can match only at the start of the text.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The four parts of a dotted quad, each 0..255; empty when the text is not one.
std::vector<int> quad_parts(const std::string& address) {
  std::vector<int> parts;
  std::size_t start = 0;
  // Up to five parts are read so that a surplus one shows: "1.2.3.4.5" ends with five and is
  // refused by the size test after the loop.
  while (parts.size() < 5) {
    // After the last dot find() returns npos, which min() turns into the end of the text.
    const std::size_t end = std::min(address.find('.', start), address.size());
    const std::string part = address.substr(start, end - start);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return {};
    // One to three digits are certain here, so stoi cannot throw; "256" gets this far and fails
    // the next test.
    const int value = std::stoi(part);
    if (value > 255) return {};
    parts.push_back(value);
    if (end == address.size()) break;
    start = end + 1;
  }
  return parts.size() == 4 ? parts : std::vector<int>{};
}

std::string network_prefix(const std::string& address) { return address.substr(0, address.rfind('.') + 1); }

// Only A to Z change, so the bytes of UTF-8 names stay intact and the order does not depend on the
// locale.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

}  // namespace

LanDiscovery::LanDiscovery(std::uint16_t port) : target_port(port), port_(port) {
  program_start();
  now_ms = [] { return since_start_us() / 1000; };
  addresses = [] { return system_addresses(); };
}

LanDiscovery::~LanDiscovery() = default;

// ---- Addresses ----

std::vector<std::string> LanDiscovery::system_addresses() {
  std::vector<std::string> out;
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) out.push_back(address.toString().toStdString());
  }
  return out;
}

std::vector<std::string> LanDiscovery::local_addresses(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  for (const std::string& address : all) {
    if (quad_parts(address).empty() || starts_with(address, "127.") || starts_with(address, "169.254."))
      continue;
    // The system order is kept because choose_lan_address() settles ties by it.
    if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
  }
  return out;
}

bool LanDiscovery::is_virtual_adapter(const std::string& address) {
  for (const char* prefix : {"192.168.56.", "192.168.137.", "192.168.99.", "172.17.", "172.18.", "172.19."})
    if (starts_with(address, prefix)) return true;
  return false;
}

std::vector<std::string> LanDiscovery::probe_targets(const std::vector<std::string>& local) {
  std::vector<std::string> out{"255.255.255.255", "127.0.0.1"};
  for (const std::string& address : local) {
    const std::string broadcast = network_prefix(address) + "255";
    if (std::find(out.begin(), out.end(), broadcast) == out.end()) out.push_back(broadcast);
  }
  return out;
}

std::vector<std::string> LanDiscovery::unicast_targets(const std::vector<std::string>& local) {
  std::vector<std::string> out;
  std::set<std::string> listed;
  for (const std::string& address : local) {
    if (is_virtual_adapter(address)) continue;
    const std::string prefix = network_prefix(address);
    for (int last = 1; last <= 254; ++last) {
      std::string target = prefix + std::to_string(last);
      if (target == address || !listed.insert(target).second) continue;
      out.push_back(std::move(target));
    }
  }
  return out;
}

std::string LanDiscovery::choose_lan_address(const std::vector<std::string>& all) {
  const auto score = [](const std::string& a) {
    if (is_virtual_adapter(a)) return 1;
    if (starts_with(a, "192.168.0.") || starts_with(a, "192.168.1.")) return 7;
    if (starts_with(a, "192.168.")) return 6;
    if (starts_with(a, "10.")) return 5;
    // The parts cannot be empty here, since local_addresses() has already dropped any text that is
    // not a dotted quad.
    const std::vector<int> parts = quad_parts(a);
    if (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31) return 3;
    return 0;
  };
  std::string best;
  // Starting below 0 lets an address outside the private ranges, which scores 0, still win over
  // the loopback fallback.
  int best_score = -1;
  for (const std::string& address : local_addresses(all)) {
    const int s = score(address);
    // Strictly greater, so the first of several equal addresses wins.
    if (s > best_score) {
      best = address;
      best_score = s;
    }
  }
  return best.empty() ? "127.0.0.1" : best;
}

std::vector<std::string> LanDiscovery::own_addresses() const { return local_addresses(addresses()); }

// ---- Hosting ----

int LanDiscovery::start_advertising(const std::string& p_room_name, const std::string& p_host_name,
                                    std::int64_t p_port, std::int64_t p_players, bool p_charloader) {
  // This also resets the room fields, so it has to come before they are filled.
  stop_advertising();
  stop_browsing();
  room_name = p_room_name;
  room_host = p_host_name;
  room_port = p_port;
  room_players = p_players;
  room_version = version;
  room_charloader = p_charloader;
  std::random_device device;
  // Browsers key rooms by this id, so a host heard through several of its addresses stays one
  // room, and a room opened anew gets its own entry.
  room_id = std::to_string(since_start_us()) + "-" + std::to_string(static_cast<std::uint32_t>(device()));
  advertise_socket_ = std::make_unique<QUdpSocket>();
  if (!advertise_socket_->bind(QHostAddress::AnyIPv4, port_)) {
    // Read before stop_advertising() destroys the socket.
    const int code = static_cast<int>(advertise_socket_->error());
    engine::log_warning(
        LOG, "could not listen on port " + std::to_string(port_) + " (" + std::to_string(code) + ")");
    // Nothing is advertised, so nothing may claim to be.
    stop_advertising();
    // Callers take 0 for success, so an error whose code is 0 is returned as -1.
    return code == 0 ? -1 : code;
  }
  advertising = true;
  // 0 means never sent, so the next process() announces at once.
  last_announce_ms_ = 0;
  update_processing();
  return 0;
}

void LanDiscovery::stop_advertising() {
  advertising = false;
  if (advertise_socket_) advertise_socket_->close();
  advertise_socket_.reset();
  room_name.clear();
  room_host.clear();
  room_port = 0;
  room_players = 1;
  room_version.clear();
  room_charloader = true;
  room_id.clear();
  update_processing();
}

// Nothing is sent here; the datagram is built afresh each frame, so the next announcement or probe
// answer carries the new count.
void LanDiscovery::update_players(std::int64_t count) { room_players = count; }

std::string LanDiscovery::room_datagram() const {
  engine::Dictionary room;
  room.set("magic", MAGIC_ROOM);
  room.set("id", room_id);
  room.set("name", room_name);
  room.set("host", room_host);
  room.set("port", room_port);
  room.set("players", room_players);
  room.set("version", room_version);
  room.set("charloader_enabled", room_charloader);
  return engine::to_json_text(room);
}

std::uint16_t LanDiscovery::advertise_port() const {
  return advertise_socket_ ? advertise_socket_->localPort() : 0;
}

// ---- Browsing ----

int LanDiscovery::start_browsing() {
  if (browsing) return 0;
  if (browse_socket_) browse_socket_->close();
  browse_socket_ = std::make_unique<QUdpSocket>();
  // Another host on this machine may hold the port: a free one still hears answers to our probes.
  if (!browse_socket_->bind(QHostAddress::AnyIPv4, port_) &&
      !browse_socket_->bind(QHostAddress::AnyIPv4, 0)) {
    const int code = static_cast<int>(browse_socket_->error());
    engine::log_warning(LOG, "could not open browse socket (" + std::to_string(code) + ")");
    browse_socket_->close();
    browse_socket_.reset();
    // As in start_advertising(), a failure never returns 0.
    return code == 0 ? -1 : code;
  }
  browsing = true;
  rooms_.clear();
  last_signature_.clear();
  last_probe_ms_ = 0;
  last_unicast_scan_ms_ = 0;
  update_processing();
  return 0;
}

void LanDiscovery::stop_browsing() {
  if (browse_socket_) browse_socket_->close();
  browse_socket_.reset();
  // Only a running browse clears the list and emits, so stopping twice does not notify listeners
  // again.
  if (browsing) {
    browsing = false;
    rooms_.clear();
    last_signature_.clear();
    rooms_changed.emit(engine::Array());
  }
  update_processing();
}

void LanDiscovery::refresh() {
  // Both timers are cleared because process_browsing() considers the unicast scan only when a
  // probe is due.
  last_probe_ms_ = 0;
  last_unicast_scan_ms_ = 0;
}

std::uint16_t LanDiscovery::browse_port() const { return browse_socket_ ? browse_socket_->localPort() : 0; }

engine::Array LanDiscovery::get_rooms() {
  const std::int64_t now = now_ms();
  // A room last heard exactly 8000 ms ago stays and one at 8001 ms goes. Since process_browsing()
  // calls this each frame, an expiry changes the list even when no datagram arrives.
  std::erase_if(rooms_, [&](const auto& entry) { return now - entry.second.seen > ROOM_TTL_MS; });
  std::vector<const Room*> sorted;
  // The pointers stay valid because rooms_ is not changed again before the list is built.
  for (const auto& [key, room] : rooms_) sorted.push_back(&room);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Room* a, const Room* b) {
    const std::string an = lower(a->name), bn = lower(b->name);
    return an != bn ? an < bn : a->ip < b->ip;
  });
  engine::Array out;
  for (const Room* room : sorted) {
    out.push_back(engine::Dictionary{{"ip", room->ip},
                                     {"port", room->port},
                                     {"name", room->name},
                                     {"host", room->host},
                                     {"version", room->version},
                                     {"players", room->players},
                                     {"charloader_enabled", room->charloader_enabled}});
  }
  return out;
}

// ---- Frames ----

void LanDiscovery::update_processing() { processing_ = advertising || browsing; }

void LanDiscovery::send_to(QUdpSocket& socket, const std::string& text,
                           const std::vector<std::string>& targets) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  for (const std::string& target : targets) {
    if (!limited_broadcast && target == "255.255.255.255") continue;
    socket.writeDatagram(bytes, QHostAddress(QString::fromStdString(target)), target_port);
  }
}

void LanDiscovery::process() {
  if (!processing_) return;
  const std::int64_t now = now_ms();
  if (advertising) process_advertising(now);
  if (browsing) process_browsing(now);
  update_processing();
}

void LanDiscovery::process_advertising(std::int64_t now) {
  const std::string datagram = room_datagram();
  const QByteArray bytes(datagram.data(), static_cast<qsizetype>(datagram.size()));
  while (advertise_socket_->hasPendingDatagrams()) {
    const QNetworkDatagram probe = advertise_socket_->receiveDatagram(MAX_DATAGRAM_BYTES);
    // Only the exact probe text is answered, so room announcements arriving on this port, the own
    // ones included, draw no reply.
    if (!probe.isValid() || probe.data() != QByteArray(MAGIC_PROBE)) continue;
    // Replying to the sender's port, not to target_port, is what reaches a browser that had to
    // bind to a free port.
    advertise_socket_->writeDatagram(bytes, probe.senderAddress(), static_cast<quint16>(probe.senderPort()));
  }
  if (last_announce_ms_ == 0 || now - last_announce_ms_ >= ANNOUNCE_INTERVAL_MS) {
    last_announce_ms_ = now;
    send_to(*advertise_socket_, datagram, probe_targets(own_addresses()));
  }
}

void LanDiscovery::process_browsing(std::int64_t now) {
  if (last_probe_ms_ == 0 || now - last_probe_ms_ >= PROBE_INTERVAL_MS) {
    last_probe_ms_ = now;
    const std::vector<std::string> local = own_addresses();
    send_to(*browse_socket_, MAGIC_PROBE, probe_targets(local));
    // Nested in the probe step, the scan waits for the next probe after its interval: with probes
    // at 1200, 2400 and 3600 ms after the last scan, the 2500 ms are first seen to have passed at
    // 3600.
    if (last_unicast_scan_ms_ == 0 || now - last_unicast_scan_ms_ >= UNICAST_SCAN_INTERVAL_MS) {
      last_unicast_scan_ms_ = now;
      send_to(*browse_socket_, MAGIC_PROBE, unicast_targets(local));
    }
  }
  while (browse_socket_->hasPendingDatagrams()) {
    // One byte over the cap shows a datagram too large to be a room.
    const QNetworkDatagram datagram = browse_socket_->receiveDatagram(MAX_DATAGRAM_BYTES + 1);
    if (!datagram.isValid() || datagram.data().size() > MAX_DATAGRAM_BYTES) continue;
    QHostAddress sender = datagram.senderAddress();
    // Heard on a dual-stack socket, an IPv4 sender may come as a mapped IPv6 address.
    bool ok = false;
    const quint32 v4 = sender.toIPv4Address(&ok);
    if (ok) sender = QHostAddress(v4);
    const QByteArray& data = datagram.data();
    take_room(std::string(data.constData(), static_cast<std::size_t>(data.size())),
              sender.toString().toStdString(), now);
  }
  engine::Array rooms = get_rooms();
  // The time a room was last heard is not part of the list, so repeated announcements of an
  // unchanged room leave the signature equal.
  std::string signature = engine::to_json_text(rooms);
  if (signature != last_signature_) {
    // Stored before the signal, so that a listener calling stop_browsing() leaves the signature
    // cleared.
    last_signature_ = std::move(signature);
    rooms_changed.emit(rooms);
  }
}

void LanDiscovery::take_room(const std::string& text, const std::string& ip, std::int64_t now) {
  const engine::JsonResult parsed = engine::parse_json(text, MAX_DATAGRAM_BYTES, 2);
  if (!parsed || !parsed->is_dictionary()) return;
  const engine::Dictionary& d = parsed->as_dictionary();
  if (d.get("magic") != engine::Variant(MAGIC_ROOM)) return;
  const engine::Variant port = d.get("port");
  // The range test comes before the room is built, so a stored port always fits 16 bits.
  if (!port.is_int() || port.as_int() < 1 || port.as_int() > 65535) return;
  // Texts: "" when absent or not a text; a text over the cap makes the datagram no room at all.
  bool oversized = false;
  const auto text_of = [&](const char* key) {
    const engine::Variant v = d.get(key);
    if (!v.is_string()) return std::string();
    if (v.as_string().size() > MAX_TEXT_BYTES) oversized = true;
    return v.as_string();
  };
  const std::string id = text_of("id");
  Room room;
  room.ip = ip;
  room.port = port.as_int();
  room.name = text_of("name");
  room.host = text_of("host");
  room.version = text_of("version");
  // text_of() only raises the flag, so this test has to follow the last text read.
  if (oversized) return;
  // Broadcasts and the loopback bring the own announcement back; the id tells it from other hosts'
  // rooms.
  if (advertising && !id.empty() && id == room_id) return;
  const engine::Variant players = d.get("players");
  // A missing or mistyped player count or charloader flag takes its default and does not reject
  // the room.
  room.players = players.is_int() ? players.as_int() : 1;
  const engine::Variant charloader = d.get("charloader_enabled");
  room.charloader_enabled = charloader.is_bool() ? charloader.as_bool() : true;
  room.seen = now;
  // Without an id a room is known by where it plays.
  const std::string key = id.empty() ? ip + ":" + std::to_string(room.port) : id;
  // A room already listed is refreshed even when the list is full; only a new key has to find a
  // place.
  if (!rooms_.contains(key) && rooms_.size() >= MAX_ROOMS) {
    // Expired rooms make way before a new one is turned away.
    std::erase_if(rooms_, [&](const auto& entry) { return now - entry.second.seen > ROOM_TTL_MS; });
    if (rooms_.size() >= MAX_ROOMS) return;
  }
  // The whole entry is replaced, so the address, the player count and the time heard follow the
  // latest datagram.
  rooms_[key] = std::move(room);
}

}  // namespace net
