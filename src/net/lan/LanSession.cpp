/*
 * Keeps the record of the hosted room and passes hosting, browsing and polling on to one
 * LanDiscovery. Starting to host or browse, or updating the player count, creates it; stopping,
 * refreshing, listing and processing leave it absent if it was never made. Its room changes are
 * re-emitted through lan_rooms_changed.
 */
#include "net/lan/LanSession.h"

namespace net {

LanSession::LanSession(std::uint16_t discovery_port) : discovery_port_(discovery_port) {}

LanDiscovery& LanSession::_ensure_lan_discovery() {
  if (!lan_discovery_) {
    lan_discovery_ = std::make_unique<LanDiscovery>(discovery_port_);
    // Connected only in the creating branch, so repeated calls do not add a second listener and
    // emit each change twice.
    lan_discovery_->rooms_changed.connect(
        [this](const engine::Array& rooms) { _on_lan_rooms_changed(rooms); });
  }
  // Copied on every call, so a version set after the node was made reaches it at the next start or
  // count update.
  lan_discovery_->version = version;
  return *lan_discovery_;
}

std::string LanSession::get_local_lan_address() const {
  return LanDiscovery::choose_lan_address(lan_discovery_ ? lan_discovery_->addresses()
                                                         : LanDiscovery::system_addresses());
}

void LanSession::start_lan_hosting(const std::string& p_room_name, const std::string& p_address,
                                   std::int64_t p_port, std::int64_t p_players) {
  LanDiscovery& discovery = _ensure_lan_discovery();
  lan_room_active = true;
  lan_room_name = p_room_name;
  lan_room_address = p_address;
  lan_room_port = p_port;
  // A port that cannot be bound leaves the room hosted but unadvertised; the node says why.
  discovery.start_advertising(p_room_name, player_name(), p_port, p_players, charloader_enabled());
}

void LanSession::update_lan_hosting_players(std::int64_t count) {
  _ensure_lan_discovery().update_players(count);
}

void LanSession::stop_lan_hosting() {
  if (lan_discovery_) lan_discovery_->stop_advertising();
  // A second stop must not save the cleared fields: without this test the remembered room would
  // become an empty name and port 0.
  if (lan_room_active) {
    _last_lan_room_name = lan_room_name;
    _last_lan_room_address = lan_room_address;
    _last_lan_room_port = lan_room_port;
  }
  lan_room_active = false;
  lan_room_name.clear();
  lan_room_address.clear();
  lan_room_port = 0;
}

void LanSession::start_lan_browsing() { _ensure_lan_discovery().start_browsing(); }

void LanSession::stop_lan_browsing() {
  if (lan_discovery_) lan_discovery_->stop_browsing();
}

void LanSession::refresh_lan_rooms() {
  if (lan_discovery_) lan_discovery_->refresh();
}

engine::Array LanSession::get_lan_rooms() const {
  return lan_discovery_ ? lan_discovery_->get_rooms() : engine::Array();
}

void LanSession::process() {
  if (lan_discovery_) lan_discovery_->process();
}

}  // namespace net
