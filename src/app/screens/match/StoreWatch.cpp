#include "app/screens/match/StoreWatch.h"

#include <utility>

#include <QTimer>

#include "app/screens/match/WatchedMatch.h"
#include "engine/Variant.h"
#include "net/Network.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

// The relay's words for a watched match whose players stopped.
constexpr const char* MATCH_ENDED = "That match has already ended.";

}  // namespace

StoreWatch::StoreWatch(store::SteamLobby& lobby, WatchedMatch& watched, net::Network& session, QObject* parent)
    : QObject(parent), lobby_(lobby), watched_(&watched), session_(session) {
  setObjectName("StoreWatch");
  net::Network& s = session_;
  lobby_signals_.add(lobby_.received_spectator_match_data, [this, &s](const engine::Dictionary& data) {
    s.received_spectator_match_data.emit(data);
    timer_->start(CHECK_MS);
  });
  lobby_signals_.add(lobby_.sync_timer_request,
                     [&s](std::int64_t side, double time) { s.sync_timer_request.emit(side, engine::Variant(time)); });
  lobby_signals_.add(lobby_.player_turn_ready, [&s](std::int64_t side) { s.player_turn_ready.emit(side); });
  lobby_signals_.add(lobby_.player_forfeit, [&s](std::int64_t side) { s.spectator_forfeit.emit(side); });
  // Only while the lobby still spectates: a relay watch's end is not the lobby's to send.
  connect(&watched, &WatchedMatch::watch_left, this, [this] {
    if (lobby_.SPECTATING) lobby_.end_spectate();
    lobby_watching_ = false;
  });
  // Idle until a spectate's match data arrives: nothing to look at before.
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &StoreWatch::check);
}

StoreWatch::~StoreWatch() = default;

void StoreWatch::check() {
  if (!watched_ || !watched_->watching()) {
    lobby_watching_ = false;
    if (!lobby_.SPECTATING) timer_->stop();
    return;
  }
  if (lobby_.SPECTATING) {
    lobby_watching_ = true;
  } else if (std::exchange(lobby_watching_, false)) {
    watched_->end_watch(MATCH_ENDED);
  }
}

bool StoreWatch::checking() const { return timer_->isActive(); }

}  // namespace app
