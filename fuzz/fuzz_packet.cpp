// A peer's packets: whatever arrives must be refused or handled without a crash, in a session whose
// sides are known and whose turn is open, so that the handlers past the name check are reached.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Log.h"
#include "net/MemoryLink.h"
#include "net/Network.h"

namespace {

struct Pair {
  net::Network host, guest;
  net::MemoryLink* raw_guest = nullptr;

  Pair() {
    engine::set_log_handler([](const engine::LogLine&) {});
    auto [host_link, guest_link] = net::MemoryLink::make_pair();
    raw_guest = guest_link.get();
    host.open_link(std::move(host_link), "Hana");
    guest.open_link(std::move(guest_link), "Gil");
    pump();
    host.assign_players();
    pump();
  }
  void pump() {
    for (int i = 0; i < 4; ++i) {
      host.update(0);
      guest.update(0);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Pair* pair = new Pair();
  if (!pair->host.multiplayer_active) {
    delete pair;
    pair = new Pair();
  }
  net::Network& host = pair->host;
  host.reset_action_inputs();
  host.rpc_("end_turn_simulation", {7, host.player_id});
  host.submit_action("Continue", {}, {});
  pair->raw_guest->send(engine::Bytes(data, data + size));
  pair->pump();
  return 0;
}
