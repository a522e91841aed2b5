#pragma once
// The stand-in store service: a small loopback server that gives each client process an identity and
// answers the store calls the game makes, as the store publishes them. Each connection is one client
// (one running game or headless peer); its events wait on the connection until it pumps.
//
// It holds identities and personas, stats and achievements (refused until the client asked for them
// and the answer was pumped), overlay calls (recorded only), and lobbies: members in join order, the
// owner's lobby data, each member's own member data, search with one-shot filters, and lobby chat with
// the sender stamped here. Any client may call any op; membership and ownership are checked per op.
// Peer-to-peer packets (StoreServiceP2P.cpp) go from account to account, members or not, reliable and
// in order per sender, stamped here with the sending account; a receiver reads them once it has
// accepted the sender's session. The Workshop (StoreServiceWorkshop.cpp) serves items from folders,
// with per-account subscriptions, downloads, votes and deletion of an account's own items.
//
// For tests a client can ask the service to fail its own next call ("_test_fail_next", with an op name or
// "" for any), read what its
// overlay calls were ("_test_overlay_calls") and change its persona ("_test_set_persona"); drop,
// duplicate or delay its next packets ("_test_p2p_fault") and cut every connection of an account
// ("_test_kill_client"); stall its downloads of an item ("_test_workshop_stall") and give an item a newer
// version ("_test_workshop_update").

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "store/StoreBackend.h"
#include "store/StoreWire.h"

namespace store {

inline constexpr std::int64_t STAND_IN_APP_ID = 7001;
inline constexpr std::int64_t FIRST_ACCOUNT_ID = 1001;
inline constexpr std::int64_t FIRST_LOBBY_ID = 109775240000000001;

// Lobby types, member state changes and join answers, as the store numbers them.
inline constexpr std::int64_t LOBBY_TYPE_PRIVATE = 0;
inline constexpr std::int64_t LOBBY_TYPE_FRIENDS_ONLY = 1;
inline constexpr std::int64_t LOBBY_TYPE_PUBLIC = 2;
inline constexpr std::int64_t LOBBY_TYPE_INVISIBLE = 3;
inline constexpr std::int64_t MAX_LOBBY_MEMBERS = 250;
inline constexpr std::int64_t CHAT_MEMBER_ENTERED = 1;
inline constexpr std::int64_t CHAT_MEMBER_LEFT = 2;
inline constexpr std::int64_t CHAT_MEMBER_DISCONNECTED = 4;
inline constexpr std::int64_t JOIN_SUCCESS = 1;
inline constexpr std::int64_t JOIN_DOES_NOT_EXIST = 2;
inline constexpr std::int64_t JOIN_NOT_ALLOWED = 3;
inline constexpr std::int64_t JOIN_FULL = 4;
inline constexpr std::int64_t JOIN_ERROR = 5;
inline constexpr std::int64_t LOBBY_COMPARISON_EQUAL = 0;
inline constexpr std::int64_t LOBBY_COMPARISON_NOT_EQUAL = 3;
inline constexpr std::int64_t LOBBY_DISTANCE_WORLDWIDE = 3;
inline constexpr std::int64_t DEFAULT_LOBBY_LIST_RESULTS = 50;
// Peer-to-peer packets: the largest reliable packet, what one sender may have waiting for one account, and
// the session errors the store reports.
inline constexpr std::size_t P2P_MAX_RELIABLE_BYTES = MAX_FRAME_BYTES - 1024;
inline constexpr std::size_t P2P_MAX_WAITING_PACKETS = 4096;
inline constexpr std::size_t P2P_MAX_WAITING_BYTES = 64u << 20;
inline constexpr std::int64_t P2P_SEND_UNRELIABLE_NO_DELAY = 1;
inline constexpr std::int64_t P2P_SEND_RELIABLE_WITH_BUFFERING = 3;
inline constexpr std::int64_t P2P_MAX_CHANNEL = 255;
inline constexpr std::int64_t P2P_SESSION_ERROR_NOT_RUNNING_APP = 1;
inline constexpr std::int64_t P2P_SESSION_ERROR_DESTINATION_NOT_LOGGED_IN = 3;
inline constexpr std::int64_t P2P_SESSION_ERROR_TIMEOUT = 4;
// Answers waiting for a client that does not read them: past this the client is dropped, so one
// connection that never reads cannot hold up the others.
inline constexpr std::size_t MAX_CLIENT_BACKLOG_BYTES = 4u << 20;
// While the service cannot take a new connection (at its descriptor limit), it does not look at the
// waiting ones again for this long.
inline constexpr int ACCEPT_RETRY_MS = 200;

// The methods the service answers, with their parameters; clients fit their arguments to it.
const std::map<std::string, MethodInfo, std::less<>>& stand_in_methods();
// The Workshop's part of that table (StoreServiceWorkshop.cpp).
const std::map<std::string, MethodInfo, std::less<>>& workshop_methods();
// Its publishing part (StoreServiceWorkshopPublish.cpp).
const std::map<std::string, MethodInfo, std::less<>>& workshop_publish_methods();

// The metadata file of a Workshop item folder served by the stand-in.
inline constexpr const char* WORKSHOP_ITEM_FILE = "item.json";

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
  // Serves the Workshop items of `items_dir` (one folder per item, named by its id, with its files and
  // WORKSHOP_ITEM_FILE); downloads install into `install_dir` (default items_dir/".installed"). Gives
  // the number of items served; an item whose folder or metadata is refused is left out with a warning.
  engine::Expected<int> serve_workshop(const std::filesystem::path& items_dir,
                                       const std::filesystem::path& install_dir = {});

 private:
  struct WorkshopItem {
    std::int64_t id = 0;
    std::string title, description, preview_url;
    std::vector<std::string> tags, previews;
    std::int64_t owner = 0;
    std::int64_t time_created = 0, time_updated = 0;
    std::int64_t votes_up = 0, votes_down = 0, favorites = 0, views = 0, comments = 0;
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;  // relative to folder, regular files only
    std::int64_t file_size = 0;
    bool deleted = false;
  };
  struct WorkshopQuery {
    enum Kind { All, User, Details } kind = All;
    std::int64_t sort = 0, list = 0, account = 0, page = 1;
    std::vector<std::int64_t> ids;
    std::string search;
    std::vector<std::string> required_tags;
    bool sent = false;
    std::vector<std::int64_t> rows;  // after the send: the page's item ids (0: not found)
  };
  struct WorkshopInstall {
    std::int64_t timestamp = 0, size = 0;
    std::filesystem::path folder;
  };
  struct WorkshopDownload {
    std::int64_t downloaded = 0, total = 0;
    bool pending = true;
  };
  // One account's side of the Workshop.
  struct WorkshopUser {
    std::vector<std::int64_t> subscribed;  // subscription order
    std::map<std::int64_t, WorkshopInstall> installed;
    std::map<std::int64_t, WorkshopDownload> downloads;
    std::map<std::int64_t, bool> votes;  // up or down
    std::set<std::int64_t> stalled;      // test: downloads that never move
  };

  struct Account {
    std::int64_t id = 0;
    std::string name;
    std::map<std::string, std::int64_t> stats;  // stored totals
    std::set<std::string> achievements;
  };
  struct Client {
    int fd = -1;
    FrameReader reader;
    // Encoded answers not yet taken by the socket, from `sent` on.
    engine::Bytes backlog;
    std::size_t sent = 0;
    std::int64_t account = 0;  // 0 until hello
    bool stats_requested = false;
    bool stats_loaded = false;
    std::optional<std::string> fail_next;  // the op to fail, "" for whichever comes next
    std::map<std::string, std::int64_t> unsaved_stats;
    std::set<std::string> unsaved_achievements;
    engine::Array overlay_calls;
    engine::Array events;  // [signal, args] pairs waiting for the pump
    // Filters added since the last list request; that request uses and clears them.
    std::int64_t max_results = DEFAULT_LOBBY_LIST_RESULTS;
    std::vector<std::tuple<std::string, std::string, std::int64_t>> string_filters;
    std::set<std::int64_t> listed_lobbies;  // seen in a list answer: their data may be read
    // Test faults on this client's next packets: "drop", "duplicate" or "delay", and how many.
    std::string p2p_fault;
    std::int64_t p2p_fault_count = 0;
    // Workshop queries by handle; handles are never reused.
    std::map<std::int64_t, WorkshopQuery> ugc_queries;
    std::int64_t next_ugc_query = 1;
  };
  struct P2PPacket {
    std::int64_t from = 0;
    std::int64_t channel = 0;
    engine::Bytes data;
    int held = 0;  // delayed: the receiver's pumps until it is readable
  };
  // An account's side of its peer-to-peer sessions.
  struct P2PState {
    std::vector<P2PPacket> inbox;      // arrival order
    std::set<std::int64_t> accepted;   // senders whose packets may be read
    std::set<std::int64_t> requested;  // a session request was raised and not answered
    // Waiting packets and bytes by sender: each sender has its own share of the store's buffer.
    std::map<std::int64_t, std::pair<std::size_t, std::size_t>> waiting;
    // Senders that went while packets of theirs still waited here: those stay readable, and the
    // session's failure is reported once the last of them is read.
    std::set<std::int64_t> gone;
  };
  struct Lobby {
    std::int64_t id = 0;
    std::int64_t type = LOBBY_TYPE_PUBLIC;
    std::int64_t limit = 0;
    std::int64_t owner = 0;
    bool joinable = true;
    std::vector<std::int64_t> members;  // join order: the next owner is the first remaining
    std::map<std::string, std::string> data;
    std::map<std::int64_t, std::map<std::string, std::string>> member_data;
    bool has(std::int64_t account) const;
  };

  void accept_clients();
  // False when the client is to be dropped.
  bool serve(Client& client);
  // Queues an answer and writes what the socket takes without waiting; false when the client is to be
  // dropped (its socket failed, or its answers piled up past MAX_CLIENT_BACKLOG_BYTES).
  bool queue_answer(Client& client, const engine::Dictionary& reply);
  bool flush(Client& client);
  // Another live connection already speaks for that account.
  bool account_in_use(std::int64_t account, const Client& asking) const;
  engine::Dictionary answer(Client& client, const engine::Dictionary& request);
  engine::Variant call(Client& client, const std::string& op, const engine::Array& args);
  void push_event(Client& client, std::string signal, engine::Array args);
  std::optional<engine::Variant> lobby_call(Client& client, const std::string& op, const engine::Array& args);
  // Every client of each member of the lobby.
  void push_to_members(const Lobby& lobby, const std::string& signal, const engine::Array& args);
  void leave(std::int64_t lobby_id, std::int64_t account, std::int64_t state);
  Lobby* lobby(const engine::Variant& id);
  Account* account(std::int64_t id);
  Account& account_named(const std::string& name);
  // Peer-to-peer ops (StoreServiceP2P.cpp): nothing for other ops.
  std::optional<engine::Variant> p2p_call(Client& client, const std::string& op, const engine::Array& args);
  // The receiver pumped: what was delayed for it comes a pump closer.
  void p2p_pumped(std::int64_t account);
  // The account's last process went away: its sessions fail on the other side.
  void p2p_gone(std::int64_t account);
  void push_to_account(std::int64_t account, const std::string& signal, const engine::Array& args);
  bool connected(std::int64_t account) const;
  const P2PPacket* next_readable(std::int64_t account, std::int64_t channel);
  // Workshop ops (StoreServiceWorkshop.cpp): nothing for other ops.
  std::optional<engine::Variant> workshop_call(Client& client, const std::string& op, const engine::Array& args);
  // The account pumped: its downloads move on.
  void workshop_pumped(std::int64_t account);
  std::optional<WorkshopItem> read_workshop_item(const std::filesystem::path& folder, std::string& why);
  void finish_download(std::int64_t account, std::int64_t item_id);
  std::int64_t item_state(const WorkshopUser& user, std::int64_t item_id) const;
  const WorkshopItem* workshop_item(const engine::Variant& id) const;
  // Publishing ops (StoreServiceWorkshopPublish.cpp): item creation, its update and its submission.
  std::optional<engine::Variant> workshop_publish_call(Client& client, const std::string& op,
                                                       const engine::Array& args);
  struct WorkshopUpdate {
    std::int64_t account = 0, item = 0;
    std::optional<std::string> title, description, content, preview;
    std::optional<std::vector<std::string>> tags;
    std::int64_t visibility = 2;
  };

  int listen_fd_ = -1;
  // Set when accept ran out of descriptors: the listening socket rests until then.
  std::chrono::steady_clock::time_point accept_resumes_{};
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<Client>> clients_;
  std::map<std::int64_t, Account> accounts_;
  std::int64_t next_account_ = FIRST_ACCOUNT_ID;
  std::map<std::int64_t, Lobby> lobbies_;
  std::int64_t next_lobby_ = FIRST_LOBBY_ID;
  std::map<std::int64_t, P2PState> p2p_;
  std::map<std::int64_t, WorkshopItem> workshop_items_;
  std::map<std::int64_t, WorkshopUser> workshop_users_;
  std::filesystem::path workshop_install_dir_;
  std::filesystem::path workshop_items_dir_;
  std::map<std::int64_t, WorkshopUpdate> workshop_updates_;  // by update handle, never reused
  std::int64_t next_workshop_update_ = 1;
};

}  // namespace store
