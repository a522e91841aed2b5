#pragma once
// Connections of a screen or row to the lobby service's signals, cut when the owner goes: the service
// lives for the whole run, the screens only until the next reload of the main scene.

#include <functional>
#include <utility>
#include <vector>

#include "engine/Signal.h"

namespace app {

class LobbyConnections {
 public:
  LobbyConnections() = default;
  LobbyConnections(const LobbyConnections&) = delete;
  LobbyConnections& operator=(const LobbyConnections&) = delete;
  ~LobbyConnections() { clear(); }

  template <class... Args, class F>
  void add(engine::Signal<Args...>& signal, F&& fn) {
    const engine::ConnectionId id = signal.connect(std::forward<F>(fn));
    drops_.push_back([&signal, id] { signal.disconnect(id); });
  }
  void clear() {
    for (const std::function<void()>& drop : drops_) drop();
    drops_.clear();
  }

 private:
  std::vector<std::function<void()>> drops_;
};

}  // namespace app
