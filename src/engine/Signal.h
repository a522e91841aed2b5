#pragma once
// A typed signal: callables connected to it run on emit, in connection order.
//
// Connecting or disconnecting from inside a callback is safe. A connection made during an emit first
// runs on the next emit; one removed during an emit is not called for the rest of it. Destroying the
// signal from inside one of its callbacks ends that emit after the running callback returns.
//
// Emitted values are passed to every callback as lvalues, so take them by value or by const reference.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

using ConnectionId = std::uint64_t;
// Never handed out by connect, so it can mean "not connected".
inline constexpr ConnectionId NO_CONNECTION = 0;

template <typename... Args>
class Signal {
 public:
  Signal() : state_(std::make_shared<State>()) { state_->owner = this; }
  ~Signal() { state_->destroyed = true; }
  // A signal's connections belong to it; copying one would silently double every callback.
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Connects fn; on emit it is called with the emitted values followed by the bound values (copied
  // now). Returns the id for disconnect.
  template <typename F, typename... Bound>
  ConnectionId connect(F&& fn, Bound&&... binds) {
    return add(false, std::forward<F>(fn), std::forward<Bound>(binds)...);
  }
  // As connect, but the connection removes itself just before its first call.
  template <typename F, typename... Bound>
  ConnectionId connect_once(F&& fn, Bound&&... binds) {
    return add(true, std::forward<F>(fn), std::forward<Bound>(binds)...);
  }

  // False when the id is not (or no longer) connected.
  bool disconnect(ConnectionId id) {
    Slot* slot = find(*state_, id);
    if (!slot || !slot->connected) return false;
    slot->connected = false;
    compact(*state_);
    return true;
  }
  void disconnect_all() {
    if (state_->first) state_->first->connected = false;
    for (const auto& slot : state_->slots) slot->connected = false;
    compact(*state_);
  }

  bool is_connected(ConnectionId id) const {
    const Slot* slot = find(*state_, id);
    return slot && slot->connected;
  }
  std::size_t connection_count() const {
    std::size_t n = state_->first && state_->first->connected ? 1 : 0;
    for (const auto& slot : state_->slots) n += slot->connected ? 1 : 0;
    return n;
  }

  void emit(Args... args) {
    // Keep the state alive even if a callback destroys this signal.
    const std::shared_ptr<State> state = state_;
    // Later connections wait for the next emit.
    const bool with_first = state->first.has_value();
    const std::size_t count = state->slots.size();
    ++state->emitting;
    if (with_first) invoke_slot(*state->first, args...);
    for (std::size_t i = 0; i < count && !state->destroyed; ++i) {
      const std::shared_ptr<Slot> slot = state->slots[i];
      invoke_slot(*slot, args...);
    }
    --state->emitting;
    compact(*state);
  }

  // A callable that emits this signal while it exists and does nothing once it is gone; for forwarding
  // one signal into another without tying their lifetimes together.
  std::function<void(Args...)> emitter() const {
    std::weak_ptr<State> weak = state_;
    return [weak](Args... args) {
      const std::shared_ptr<State> state = weak.lock();
      if (state && !state->destroyed) state->owner->emit(args...);
    };
  }

 private:
  struct Slot {
    ConnectionId id;
    bool once;
    bool connected = true;
    std::function<void(Args...)> fn;
  };
  struct State {
    // Most signals have one connection: it lives here, in the state (which an emit keeps alive), so
    // it costs no allocation of its own. It is used only while no other slot exists, so it always
    // comes first in connection order.
    std::optional<Slot> first;
    // The later ones: shared so that a slot outlives a reallocation of the list during its own call.
    std::vector<std::shared_ptr<Slot>> slots;
    ConnectionId next_id = 1;
    int emitting = 0;
    bool destroyed = false;
    Signal* owner = nullptr;
  };

  static Slot* find(State& state, ConnectionId id) {
    if (state.first && state.first->id == id) return &*state.first;
    for (const auto& slot : state.slots) {
      if (slot->id == id) return slot.get();
    }
    return nullptr;
  }

  static void invoke_slot(Slot& slot, Args&... args) {
    if (!slot.connected) return;
    if (slot.once) slot.connected = false;  // before the call, so a nested emit skips it
    slot.fn(args...);
  }

  template <typename F, typename... Bound>
  ConnectionId add(bool once, F&& fn, Bound&&... binds) {
    const ConnectionId id = state_->next_id++;
    std::function<void(Args...)> call;
    if constexpr (sizeof...(Bound) == 0) {
      call = std::forward<F>(fn);
    } else {
      call = [f = std::forward<F>(fn),
              bound = std::make_tuple(std::forward<Bound>(binds)...)](Args... args) mutable {
        std::apply([&](const auto&... b) { std::invoke(f, args..., b...); }, bound);
      };
    }
    if (!state_->first && state_->slots.empty()) {
      state_->first.emplace(Slot{id, once, true, std::move(call)});
    } else {
      state_->slots.push_back(std::make_shared<Slot>(Slot{id, once, true, std::move(call)}));
    }
    return id;
  }

  // Drops disconnected slots, but never while an emit is walking the list by index.
  static void compact(State& state) {
    if (state.emitting > 0) return;
    if (state.first && !state.first->connected) state.first.reset();
    std::erase_if(state.slots, [](const std::shared_ptr<Slot>& slot) { return !slot->connected; });
  }

  std::shared_ptr<State> state_;
};

}  // namespace engine
