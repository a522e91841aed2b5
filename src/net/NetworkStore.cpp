// The session over the store lobby's packets (net/store/StoreLink.h).

#include "net/Network.h"
#include "net/store/StoreLink.h"

namespace net {

void Network::start_steam_mp(std::unique_ptr<StoreLink> link, const std::string& new_player_name) {
  // Read before open_link takes the link, because the pointer is empty after the move.
  const bool challenger = link->is_server();
  open_link(std::move(link), new_player_name);
  direct_connect = false;
  steam = true;
  // A store match: the challenger hosts it.
  isSteamGame = true;
  steam_isHost = challenger;
}

bool Network::take_store_sides(std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
  const StoreLink* link = store_link();
  if (!link || (own_side != 1 && own_side != 2)) return false;
  // With own_side 2, side1 70 and side2 90, own is 90 and other is 70.
  const std::int64_t own = own_side == 1 ? side1 : side2;
  const std::int64_t other = own_side == 1 ? side2 : side1;
  // Both accounts must be the ones the link knows. Nothing is written before this check, so a
  // refusal leaves the sides unchanged.
  if (own != link->local_id() || other != link->opponent_account() || own == other) return false;
  player_id = own_side;
  network_ids = {{1, side1}, {2, side2}};
  return true;
}

StoreLink* Network::store_link() const { return dynamic_cast<StoreLink*>(peer_.get()); }

std::int64_t Network::server_network_id() const {
  // Any other kind of link, or none, falls back to HOST_ID.
  const StoreLink* link = store_link();
  return link ? link->server_id() : HOST_ID;
}

}  // namespace net
