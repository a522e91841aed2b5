#pragma once
// Rooms on the local network: a host advertises its direct-link room over UDP and answers probes;
// a browser probes (broadcasts, the loopback, and one by one the addresses of its own /24 networks)
// and keeps the rooms it heard in the last few seconds. The owner calls process() once a frame while
// processing() holds; sockets are read without blocking, on the main thread only.
//
// Everything a datagram carries is untrusted: datagrams are size-capped, a room needs a port in
// 1..65535, its texts are length-capped and the list holds a bounded number of rooms.
//
// This part of the net layer uses Qt Network, so the headless tools, which need no Qt, leave it out.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"

class QUdpSocket;

namespace net {

class LanDiscovery {
 public:
  static constexpr const char* MAGIC_PROBE = "KESTRO_LAN_PROBE:1";
  static constexpr const char* MAGIC_ROOM = "KESTRO_LAN_ROOM:1";
  static constexpr std::uint16_t DISCOVERY_PORT = 52451;
  static constexpr std::int64_t ROOM_TTL_MS = 8000;
  static constexpr std::int64_t PROBE_INTERVAL_MS = 1200;
  static constexpr std::int64_t UNICAST_SCAN_INTERVAL_MS = 2500;
  static constexpr std::int64_t ANNOUNCE_INTERVAL_MS = 1500;
  // A room datagram is a small JSON object; anything larger is not one.
  static constexpr std::int64_t MAX_DATAGRAM_BYTES = 2048;
  // Room texts (id, name, host, version) longer than this make the datagram not a room.
  static constexpr std::size_t MAX_TEXT_BYTES = 128;
  // Rooms kept at once; further rooms are dropped until old ones expire.
  static constexpr std::size_t MAX_ROOMS = 64;

  // Binds to `port` (0 lets the system choose: tests). The clock gives milliseconds since start.
  explicit LanDiscovery(std::uint16_t port = DISCOVERY_PORT);
  ~LanDiscovery();
  LanDiscovery(const LanDiscovery&) = delete;
  LanDiscovery& operator=(const LanDiscovery&) = delete;

  // ---- Hosting ----
  // 0 on success, else the socket error code (the node is then idle, the room fields initial).
  int start_advertising(const std::string& p_room_name, const std::string& p_host_name, std::int64_t p_port,
                        std::int64_t p_players = 1, bool p_charloader = true);
  void stop_advertising();
  void update_players(std::int64_t count);

  // ---- Browsing ----
  int start_browsing();
  void stop_browsing();
  // The next frame probes and scans at once.
  void refresh();
  // The rooms heard within the last ROOM_TTL_MS, sorted by name (ignoring case), then address.
  engine::Array get_rooms();

  // ---- Frames ----
  bool processing() const { return processing_; }
  void process();

  // ---- Addresses ----
  // The machine's IPv4 addresses outside the loopback and link-local ranges, in system order.
  static std::vector<std::string> local_addresses(const std::vector<std::string>& all);
  static bool is_virtual_adapter(const std::string& address);
  // Limited broadcast, loopback, then each address's /24 broadcast, each once.
  static std::vector<std::string> probe_targets(const std::vector<std::string>& local);
  // Each non-virtual address's /24 neighbours (1..254), without the address itself or repeats.
  static std::vector<std::string> unicast_targets(const std::vector<std::string>& local);
  // The address to show for a hosted room; the loopback address when there is none.
  static std::string choose_lan_address(const std::vector<std::string>& all);
  // Every IPv4 address of this machine's interfaces, as the system lists them.
  static std::vector<std::string> system_addresses();

  bool advertising = false;
  bool browsing = false;
  std::string room_name;
  std::string room_host;
  std::int64_t room_port = 0;
  std::int64_t room_players = 1;
  std::string room_version;
  bool room_charloader = true;
  std::string room_id;
  // The game version advertised (the owner sets it once).
  std::string version;

  // Milliseconds since start; tests move it by hand.
  std::function<std::int64_t()> now_ms;
  // The machine's addresses (system_addresses); tests give their own.
  std::function<std::vector<std::string>()> addresses;
  // The limited broadcast target; tests that must stay on this machine turn it off.
  bool limited_broadcast = true;
  // Where probes and announcements go (the discovery port); tests point them at their own port.
  std::uint16_t target_port;

  engine::Signal<engine::Array> rooms_changed;

  // The bound ports (0 while closed), for tests on system-chosen ports.
  std::uint16_t advertise_port() const;
  std::uint16_t browse_port() const;
  // The room datagram this node sends.
  std::string room_datagram() const;

 private:
  struct Room {
    std::string ip;
    std::int64_t port = 0;
    std::string name, host, version;
    std::int64_t players = 1;
    bool charloader_enabled = true;
    std::int64_t seen = 0;
  };
  void process_advertising(std::int64_t now);
  void process_browsing(std::int64_t now);
  void take_room(const std::string& text, const std::string& ip, std::int64_t now);
  void send_to(QUdpSocket& socket, const std::string& text, const std::vector<std::string>& targets);
  void update_processing();
  std::vector<std::string> own_addresses() const;

  std::uint16_t port_;
  std::unique_ptr<QUdpSocket> advertise_socket_;
  std::unique_ptr<QUdpSocket> browse_socket_;
  std::map<std::string, Room> rooms_;
  std::int64_t last_probe_ms_ = 0;
  std::int64_t last_unicast_scan_ms_ = 0;
  std::int64_t last_announce_ms_ = 0;
  std::string last_signature_;
  bool processing_ = false;
};

}  // namespace net
