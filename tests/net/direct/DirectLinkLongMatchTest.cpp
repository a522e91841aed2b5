// A long match's resynchronisation over the real direct link on loopback: the asker's record of a
// 12,000-tick match is far larger than one packet of the link, and must still arrive whole.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/MsgPack.h"
#include "net/MatchSessionFixture.h"
#include "net/direct/DirectLink.h"
#include "sim/replay/ReplayFrames.h"

namespace net::test {
namespace {

// A record this large takes longer to cross than the session's usual messages.
template <typename Done>
bool pump_long(Machine& a, Machine& b, Done done) {
  return pump_until(a, b, done, std::chrono::seconds(10));
}

engine::Dictionary action(const std::string& name, std::int64_t tick) {
  // Varied data, so that the record does not pack down to almost nothing.
  return engine::Dictionary{
      {"action", name},
      {"data", engine::Dictionary{{"x", tick % 97}, {"y", (tick * 7) % 31}}},
      {"extra", engine::Dictionary{{"DI", engine::Dictionary{{"x", tick % 13}, {"y", 0}}}}}};
}

class DirectLongMatch : public MatchSession {
 protected:
  void connect_direct() {
    ASSERT_EQ(host.network.host_game_direct("Hana", 0), 0);
    const std::uint16_t port = static_cast<DirectLink*>(host.network.link())->port();
    ASSERT_EQ(guest.network.join_game_direct("127.0.0.1", port, "Gil"), 0);
    ASSERT_TRUE(pump_long(host, guest, [&] { return host.network.players.size() == 2; }));
    host.network.assign_players();
    ASSERT_TRUE(pump_long(host, guest, [&] { return guest.network.ids_synced; }));
    for (auto [machine, match] : {std::pair{&host, host_match.get()}, std::pair{&guest, guest_match.get()}}) {
      machine->bind_fighters();
      match->world.start_ok();
      machine->network.replay_manager = &match->replays;
      machine->network.game = &match->game();
    }
  }
};

TEST_F(DirectLongMatch, ResyncOfATwelveThousandTickMatchArrivesInParts) {
  connect_direct();
  for (LocalMatch* match : {host_match.get(), guest_match.get()})
    for (int side : {1, 2})
      for (std::int64_t tick = 0; tick < 12000; ++tick)
        match->replays.record_action(side, tick, action(side == 1 ? "Jab" : "Walk", tick));
  ASSERT_GT(engine::encode_msgpack(guest_match->replays.frames()).size(), 4 * MAX_PACKET_BYTES);

  bool asked = false;
  host.network.resim_requested.connect([&] { asked = true; });
  guest.network.request_softlock_fix();
  ASSERT_TRUE(pump_long(host, guest, [&] { return asked; }));
  host.network.answer_resim_request(true);
  ASSERT_TRUE(pump_long(
      host, guest,
      [&] { return host.network.resim_target_tick == 11999 && guest.network.resim_target_tick == 11999; }))
      << "host " << host.network.resim_target_tick << ", guest " << guest.network.resim_target_tick;
  EXPECT_EQ(host.errors, std::vector<std::string>{});
  EXPECT_EQ(guest.errors, std::vector<std::string>{});
  for (int side : {1, 2})
    EXPECT_EQ(*sim::side_actions(host_match->replays.frames(), side),
              *sim::side_actions(guest_match->replays.frames(), side));
}

}  // namespace
}  // namespace net::test
