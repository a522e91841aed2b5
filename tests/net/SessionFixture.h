#pragma once
// Two sessions joined by an in-memory link, each with its own pair of real fighters standing in an
// open turn: the host and the guest of one match, as two machines would hold it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "net/MemoryLink.h"
#include "net/Message.h"
#include "net/Network.h"
#include "sim/fighter/FighterFixture.h"

namespace net::test {

// One machine: its session and its own copy of the match's fighters.
struct Machine {
  Network network;
  sim::test::FighterPair fighters{{}, sim::test::add_basic_moves};
  // Actions that reached each side's fighter, by side.
  std::vector<std::string> received[3];
  std::vector<std::string> errors;
  // Chat lines as "side: line", for the fixtures that listen.
  std::vector<std::string> chat;

  Machine() {
    for (sim::Fighter* fighter : {fighters.p1, fighters.p2}) {
      fighter->state_interruptable = true;  // the turn is open
      const std::int64_t side = fighter == fighters.p1 ? 1 : 2;
      fighter->action_selected.connect(
          [this, side](const engine::Variant& action, const engine::Variant&, const engine::Variant&) {
            received[side].push_back(action.is_string() ? action.as_string() : "?");
          });
    }
    network.game_error.connect([this](const std::string& text) { errors.push_back(text); });
    network.chat_message_received.connect([this](std::int64_t side, const std::string& line) {
      chat.push_back(std::to_string(side) + ": " + line);
    });
  }
  void bind_fighters() { network.player_objects = {{1, fighters.p1}, {2, fighters.p2}}; }
  sim::Fighter& own_fighter() { return network.player_id == 1 ? *fighters.p1 : *fighters.p2; }
};

// Two machines connected, registered and with their sides, outside a test fixture.
struct MachinePair {
  MachinePair() {
    auto [a, b] = MemoryLink::make_pair();
    host.network.open_link(std::move(a), "Hana");
    guest.network.open_link(std::move(b), "Gil");
    pump();
    host.network.assign_players();
    pump();
  }
  void pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
  }
  Machine host, guest;
};

class Session : public ::testing::Test {
 protected:
  Session() { std::tie(host_link, guest_link) = MemoryLink::make_pair(); }

  // Connects the two, registers both and lets the host choose the sides.
  void connect_and_assign() {
    open();
    pump();
    host.network.assign_players();
    pump();
    ASSERT_TRUE(guest.network.ids_synced);
    host.bind_fighters();
    guest.bind_fighters();
  }
  void open() {
    raw_guest = guest_link.get();
    host.network.open_link(std::move(host_link), "Hana");
    guest.network.open_link(std::move(guest_link), "Gil");
  }
  void pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
  }
  // Both machines open the turn at tick.
  void open_turn(std::int64_t tick) {
    for (Machine* machine : {&host, &guest})
      machine->network.rpc_("end_turn_simulation", {tick, machine->network.player_id});
    pump();
  }
  // A packet as the guest's machine would put it on the wire, bypassing its session.
  void guest_sends(const std::string& method, const engine::Array& args) {
    raw_guest->send(encode_call(method, args));
    pump();
  }

  std::unique_ptr<MemoryLink> host_link, guest_link;
  MemoryLink* raw_guest = nullptr;
  Machine host, guest;
};

// Polls two machines on a real link until done() or the wait runs out.
template <typename Done>
bool pump_until(Machine& a, Machine& b, Done done, std::chrono::milliseconds wait = std::chrono::seconds(2)) {
  const auto limit = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < limit) {
    a.network.update(1);
    b.network.update(1);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace net::test
