#pragma once
// The session's side of LAN rooms: the room this machine is in (hosting or joined), the hosted room
// remembered for the restart after a match, and the discovery node behind it, made on first use.
// The session (Network) has no Qt, so this lives beside it; its owner gives it the player's name and
// whether custom characters are allowed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "net/lan/LanDiscovery.h"

namespace net {

class LanSession {
 public:
  explicit LanSession(std::uint16_t discovery_port = LanDiscovery::DISCOVERY_PORT);

  LanDiscovery& _ensure_lan_discovery();
  LanDiscovery* lan_discovery() const { return lan_discovery_.get(); }
  std::string get_local_lan_address() const;

  void start_lan_hosting(const std::string& p_room_name, const std::string& p_address, std::int64_t p_port,
                         std::int64_t p_players = 1);
  void update_lan_hosting_players(std::int64_t count);
  void stop_lan_hosting();
  void start_lan_browsing();
  void stop_lan_browsing();
  void refresh_lan_rooms();
  engine::Array get_lan_rooms() const;
  // Once a frame.
  void process();

  std::function<std::string()> player_name = [] { return std::string("Me"); };
  std::function<bool()> charloader_enabled = [] { return true; };
  std::string version;

  bool lan_room_active = false;
  std::string lan_room_name;
  std::string lan_room_address;
  std::int64_t lan_room_port = 0;
  std::string _last_lan_room_name;
  std::string _last_lan_room_address;
  std::int64_t _last_lan_room_port = 0;

  engine::Signal<engine::Array> lan_rooms_changed;

 private:
  void _on_lan_rooms_changed(const engine::Array& rooms) { lan_rooms_changed.emit(rooms); }

  std::uint16_t discovery_port_;
  std::unique_ptr<LanDiscovery> lan_discovery_;
};

}  // namespace net
