// The session over the store lobby's packets (net/store/StoreLink.h).

#include "net/Network.h"
#include "net/store/StoreLink.h"

namespace net {

void Network::start_steam_mp(std::unique_ptr<StoreLink> link, const std::string& new_player_name) {
  const bool challenger = link->is_server();
  open_link(std::move(link), new_player_name);
  direct_connect = false;
  steam = true;
  // A store match: the challenger hosts it.
  isSteamGame = true;
  steam_isHost = challenger;
}

StoreLink* Network::store_link() const { return dynamic_cast<StoreLink*>(peer_.get()); }

std::int64_t Network::server_network_id() const {
  const StoreLink* link = store_link();
  return link ? link->server_id() : HOST_ID;
}

}  // namespace net
