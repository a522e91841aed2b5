#pragma once
// An online match in the game's window against a peer session over a memory link, at the window's
// real size: the peer ("Hana") hosts and this window ("Gil") joins. start_match sends the peer's match
// record and waits until the window's match is bound to the session; pump and step_until run both
// sessions (and the window's frames) until something holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/ScaledWindowFixture.h"
#include "app/screens/match/OnlineMatch.h"
#include "net/MemoryLink.h"
#include "net/Network.h"
#include "sim/match/Game.h"

namespace app::test {

class PeerMatchFixture : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    session_ = global_->online_session;
    ASSERT_NE(session_, nullptr);
    auto [peer_link, own_link] = net::MemoryLink::make_pair();
    peer_.open_link(std::move(peer_link), "Hana");
    session_->open_link(std::move(own_link), "Gil");
    pump();
    peer_.assign_players();
    pump();
    ASSERT_TRUE(session_->multiplayer_active);
  }
  void TearDown() override {
    if (session_) session_->stop_multiplayer();
    pump();
    ScaledWindowFixture::TearDown();
  }

  // The peer's match record starts the match here at once (no select is open).
  void start_match(const std::string& side1, const std::string& side2) {
    main_->online()->wait_for_host();
    const engine::Dictionary data{
        {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", side1}}},
                                                   {2, engine::Dictionary{{"name", side2}}}}},
        {"singleplayer", false},
        {"seed", std::int64_t{7}},
        {"stage_width", std::int64_t{1100}},
        {"game_length", std::int64_t{600}}};
    peer_.rpc_("send_match_data", {data});
    ASSERT_TRUE(step_until([&] {
      sim::Game* game = scene()->game();
      return game && main_->online()->bound_game() == game;
    }));
  }

  // Both sessions exchange what they sent, without a frame of the match.
  void pump() {
    for (int i = 0; i < 4; ++i) {
      peer_.update(0);
      if (session_) session_->update(0);
    }
  }
  // Frames of the window with its online match.
  bool step_until(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      pump();
      main_->online()->frame(1.0 / 60.0);
      frames(1);
    }
    return done();
  }

  net::Network peer_;
  std::shared_ptr<net::Network> session_;
};

}  // namespace app::test
