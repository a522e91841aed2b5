#pragma once
// The one door to the store. Every operation forwards to the backend when one is attached and answers a
// fixed fallback otherwise, so the game runs the same without the store. Events of the backend are
// raised as this adapter's signals, and only inside run_callbacks (the per-frame pump).
//
// The forwarders are the ones the game calls; each body is one _forward with its fallback. The
// backend's method table pads short argument lists with zero values and cuts long ones.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "store/StoreBackend.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Mirrored signal name to its number of arguments (0 to 5).
const std::map<std::string, int, std::less<>>& relay_signals();

// Mirrored constants the game reads.
inline constexpr std::int64_t P2P_SEND_RELIABLE = 2;
inline constexpr std::int64_t AVATAR_SMALL = 1;
inline constexpr std::int64_t AVATAR_MEDIUM = 2;
inline constexpr std::int64_t AVATAR_LARGE = 3;
inline constexpr std::int64_t RESULT_OK = 1;
inline constexpr std::int64_t RESULT_FAIL = 2;
inline constexpr std::int64_t USER_UGC_LIST_PUBLISHED = 0;
inline constexpr std::int64_t WORKSHOP_FILE_TYPE_COMMUNITY = 0;
inline constexpr std::int64_t USERUGCLISTSORTORDER_CREATIONORDERDESC = 0;
inline constexpr std::int64_t USER_UGC_LIST_SORT_ORDER_CREATION_ORDER_DESC = 0;
inline constexpr std::int64_t ITEM_STATISTIC_NUM_SUBSCRIPTIONS = 0;
inline constexpr std::int64_t ITEM_STATISTIC_NUM_FAVORITES = 1;
inline constexpr std::int64_t ITEM_STATISTIC_NUM_UNIQUE_WEBSITE_VIEWS = 6;
inline constexpr std::int64_t ITEM_STATISTIC_NUM_COMMENTS = 10;

using StoreSignal = engine::Signal<const Array&>;

class Steam {
 public:
  // No backend: stub mode for the whole run.
  explicit Steam(std::unique_ptr<StoreBackend> backend = nullptr);

  bool is_native() const { return _native != nullptr; }

  // Every mirrored name has a signal; an unknown name has none (nullptr).
  StoreSignal* signal(std::string_view name);
  bool has_signal(std::string_view name) const { return relay_signals().contains(name); }

  Dictionary steamInit(bool retrieve_stats = true, std::int64_t app_id = 0, bool embed_callbacks = false);
  void activateGameOverlayToWebPage(const std::string& url, std::int64_t _mode = 0);
  void run_callbacks();
  std::string getAchievementDisplayAttribute(const std::string& achievement_name, const std::string& key);

  // Start-up, identity, overlay.
  std::int64_t getAppID();
  std::int64_t getSteamID();
  std::string getPersonaName();
  std::string getFriendPersonaName(std::int64_t steam_id);
  void getPlayerAvatar(std::int64_t size = AVATAR_MEDIUM, std::int64_t steam_id = 0);
  void activateGameOverlayToUser(const std::string& type, std::int64_t steam_id);
  bool loggedOn();

  // Lobbies.
  void createLobby(std::int64_t lobby_type, std::int64_t max_members);
  void joinLobby(std::int64_t lobby_id);
  void leaveLobby(std::int64_t lobby_id);
  void addRequestLobbyListDistanceFilter(std::int64_t distance_filter);
  void addRequestLobbyListResultCountFilter(std::int64_t max_results);
  void addRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                       std::int64_t comparison);
  void requestLobbyList();
  std::string getLobbyData(std::int64_t lobby_id, const std::string& key);
  bool setLobbyData(std::int64_t lobby_id, const std::string& key, const std::string& value);
  bool setLobbyJoinable(std::int64_t lobby_id, bool joinable);
  std::int64_t getLobbyOwner(std::int64_t lobby_id);
  bool setLobbyOwner(std::int64_t lobby_id, std::int64_t new_owner_id);
  std::int64_t getNumLobbyMembers(std::int64_t lobby_id);
  std::int64_t getLobbyMemberByIndex(std::int64_t lobby_id, std::int64_t index);
  std::int64_t getLobbyMemberLimit(std::int64_t lobby_id);
  std::string getLobbyMemberData(std::int64_t lobby_id, std::int64_t steam_id, const std::string& key);
  bool setLobbyMemberData(std::int64_t lobby_id, const std::string& key, const std::string& value);
  bool sendLobbyChatMsg(std::int64_t lobby_id, const std::string& message);

  // Peer-to-peer packets.
  bool sendP2PPacket(std::int64_t steam_id, const engine::Bytes& data, std::int64_t send_type = 0,
                     std::int64_t channel = 0);
  std::int64_t getAvailableP2PPacketSize(std::int64_t channel = 0);
  Dictionary readP2PPacket(std::int64_t packet_size, std::int64_t channel = 0);
  bool acceptP2PSessionWithUser(std::int64_t steam_id);
  bool closeP2PSessionWithUser(std::int64_t steam_id);
  bool allowP2PPacketRelay(bool allow);

  // Workshop: what the game reads without a store.
  Array getSubscribedItems();
  Dictionary getItemInstallInfo(std::int64_t item_id);
  // Workshop items, queries, subscriptions, downloads and votes (SteamWorkshopCalls.cpp).
  std::int64_t getItemState(std::int64_t item_id);
  Dictionary getItemDownloadInfo(std::int64_t item_id);
  void subscribeItem(std::int64_t item_id);
  void unsubscribeItem(std::int64_t item_id);
  bool downloadItem(std::int64_t item_id, bool high_priority);
  std::int64_t createQueryAllUGCRequest(std::int64_t query_type, std::int64_t matching_type,
                                        std::int64_t creator_app_id, std::int64_t consumer_app_id,
                                        std::int64_t page);
  std::int64_t createQueryUserUGCRequest(std::int64_t account_id, std::int64_t list_type,
                                         std::int64_t matching_type, std::int64_t sort_order,
                                         std::int64_t creator_app_id, std::int64_t consumer_app_id,
                                         std::int64_t page);
  std::int64_t createQueryUGCDetailsRequest(const Array& item_ids);
  void setSearchText(std::int64_t handle, const std::string& search_text);
  bool addRequiredTag(std::int64_t handle, const std::string& tag);
  void setReturnOnlyIDs(std::int64_t handle, bool only_ids);
  std::int64_t sendQueryUGCRequest(std::int64_t handle);
  bool releaseQueryUGCRequest(std::int64_t handle);
  Dictionary getQueryUGCResult(std::int64_t handle, std::int64_t index);
  std::string getQueryUGCPreviewURL(std::int64_t handle, std::int64_t index);
  std::int64_t getQueryUGCNumTags(std::int64_t handle, std::int64_t index);
  std::string getQueryUGCTagDisplayName(std::int64_t handle, std::int64_t index, std::int64_t tag_index);
  Dictionary getQueryUGCAdditionalPreview(std::int64_t handle, std::int64_t index, std::int64_t slot);
  Dictionary getQueryUGCStatistic(std::int64_t handle, std::int64_t index, std::int64_t stat_type);
  void getUserItemVote(std::int64_t item_id);
  bool setUserItemVote(std::int64_t item_id, bool vote_up);
  void deleteItem(std::int64_t item_id);
  std::int64_t createItem(std::int64_t app_id, std::int64_t file_type);
  std::int64_t startItemUpdate(std::int64_t app_id, std::int64_t item_id);
  bool setItemTitle(std::int64_t update_handle, const std::string& title);
  bool setItemDescription(std::int64_t update_handle, const std::string& description);
  bool setItemUpdateLanguage(std::int64_t update_handle, const std::string& language);
  bool setItemVisibility(std::int64_t update_handle, std::int64_t visibility);
  bool setItemTags(std::int64_t update_handle, const Array& tags);
  bool setItemContent(std::int64_t update_handle, const std::string& folder);
  bool setItemPreview(std::int64_t update_handle, const std::string& preview_file);
  bool setItemMetadata(std::int64_t update_handle, const std::string& metadata);
  void submitItemUpdate(std::int64_t update_handle, const std::string& change_note);
  // Whether the backend offers an operation (the Workshop client's binding test).
  bool binding_has(std::string_view method) const { return _native && _native->has_method(method); }

  // Stats and achievements.
  bool requestCurrentStats();
  std::int64_t getStatInt(const std::string& stat_name);
  bool setStatInt(const std::string& stat_name, std::int64_t value);
  bool storeStats();
  bool setAchievement(const std::string& achievement_name);
  Dictionary getAchievement(const std::string& achievement_name);
  bool clearAchievement(const std::string& achievement_name);
  std::int64_t getNumAchievements();

  // Internal, public for tests of the argument fitting.
  Variant _forward(std::string_view method_name, const Array& args, const Variant& fallback = Variant());
  static Variant _zero_value(ParamType argument_type);

 private:
  // Typed reads of a forwarded result: a result of the wrong type counts as the fallback.
  std::int64_t forward_int(std::string_view method, const Array& args, std::int64_t fallback);
  bool forward_bool(std::string_view method, const Array& args, bool fallback);
  std::string forward_text(std::string_view method, const Array& args, const std::string& fallback);
  Dictionary forward_dict(std::string_view method, const Array& args, const Dictionary& fallback);
  void forward_void(std::string_view method, const Array& args);
  void relay(const StoreEvent& event);

  std::unique_ptr<StoreBackend> _native;
  std::optional<Dictionary> _init_result;
  std::map<std::string, std::unique_ptr<StoreSignal>, std::less<>> signals_;
};

}  // namespace store
