#pragma once
// The stand-in store service: a small loopback server that gives each client process an identity and
// answers the store calls the game makes, as the store publishes them. Each connection is one client
// (one running game or headless peer); its events wait on the connection until it pumps.
//
// This slice holds identities and personas, stats and achievements (refused until the client asked
// for them and the answer was pumped) and overlay calls (recorded only). Lobbies, lobby chat and
// peer-to-peer packets slot in as more ops on the same table and more state beside the accounts.
//
// For tests a client can ask the service to fail its own next call ("_test_fail_next", with an op name or
// "" for any), read what its
// overlay calls were ("_test_overlay_calls") and change its persona ("_test_set_persona").

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "store/StoreBackend.h"
#include "store/StoreWire.h"

namespace store {

inline constexpr std::int64_t STAND_IN_APP_ID = 7001;
inline constexpr std::int64_t FIRST_ACCOUNT_ID = 1001;

// The methods the service answers, with their parameters; clients fit their arguments to it.
const std::map<std::string, MethodInfo, std::less<>>& stand_in_methods();

class StoreService {
 public:
  StoreService();
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // Binds 127.0.0.1:port (0 picks a free one) and returns the port.
  engine::Expected<int> listen(int port);
  // Serves until stop() (from any thread).
  void run();
  void stop() { stop_ = true; }
  // One round of the loop: waits at most timeout_ms for traffic.
  void poll_once(int timeout_ms);

 private:
  struct Account {
    std::int64_t id = 0;
    std::string name;
    std::map<std::string, std::int64_t> stats;  // stored totals
    std::set<std::string> achievements;
  };
  struct Client {
    int fd = -1;
    FrameReader reader;
    std::int64_t account = 0;  // 0 until hello
    bool stats_requested = false;
    bool stats_loaded = false;
    std::optional<std::string> fail_next;  // the op to fail, "" for whichever comes next
    std::map<std::string, std::int64_t> unsaved_stats;
    std::set<std::string> unsaved_achievements;
    engine::Array overlay_calls;
    engine::Array events;  // [signal, args] pairs waiting for the pump
  };

  void accept_clients();
  // False when the client is to be dropped.
  bool serve(Client& client);
  engine::Dictionary answer(Client& client, const engine::Dictionary& request);
  engine::Variant call(Client& client, const std::string& op, const engine::Array& args);
  void push_event(Client& client, std::string signal, engine::Array args);
  Account* account(std::int64_t id);
  Account& account_named(const std::string& name);

  int listen_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<Client>> clients_;
  std::map<std::int64_t, Account> accounts_;
  std::int64_t next_account_ = FIRST_ACCOUNT_ID;
};

}  // namespace store
