// The adapter's Workshop forwarders, each with the fallback the game reads without the store.
#include "store/Steam.h"

namespace store {

// The fallback 0 reads as an item with no state flags set.
std::int64_t Steam::getItemState(std::int64_t item_id) { return forward_int("getItemState", Array{item_id}, 0); }
// The fallback is an empty dictionary, so a caller has to allow for keys that are not there.
Dictionary Steam::getItemDownloadInfo(std::int64_t item_id) {
  return forward_dict("getItemDownloadInfo", Array{item_id}, Dictionary());
}
void Steam::subscribeItem(std::int64_t item_id) { forward_void("subscribeItem", Array{item_id}); }
void Steam::unsubscribeItem(std::int64_t item_id) { forward_void("unsubscribeItem", Array{item_id}); }
// False covers both a refusal and a missing store; the caller cannot tell them apart from the
// result.
bool Steam::downloadItem(std::int64_t item_id, bool high_priority) {
  return forward_bool("downloadItem", Array{item_id, high_priority}, false);
}
// The arguments travel by position, so their order here has to match the order the backend
// expects. A returned 0 is the fallback and not a query to go on with.
std::int64_t Steam::createQueryAllUGCRequest(std::int64_t query_type, std::int64_t matching_type,
                                             std::int64_t creator_app_id, std::int64_t consumer_app_id,
                                             std::int64_t page) {
  return forward_int("createQueryAllUGCRequest",
                     Array{query_type, matching_type, creator_app_id, consumer_app_id, page}, 0);
}
// Seven integers in a row go out by position, and swapping two of them would still compile.
std::int64_t Steam::createQueryUserUGCRequest(std::int64_t account_id, std::int64_t list_type,
                                              std::int64_t matching_type, std::int64_t sort_order,
                                              std::int64_t creator_app_id, std::int64_t consumer_app_id,
                                              std::int64_t page) {
  return forward_int(
      "createQueryUserUGCRequest",
      Array{account_id, list_type, matching_type, sort_order, creator_app_id, consumer_app_id, page}, 0);
}
// The explicit Variant keeps the list as one argument: ids 5 and 7 travel as [[5, 7]], not as two
// separate arguments.
std::int64_t Steam::createQueryUGCDetailsRequest(const Array& item_ids) {
  return forward_int("createQueryUGCDetailsRequest", Array{Variant(item_ids)}, 0);
}
void Steam::setSearchText(std::int64_t handle, const std::string& search_text) {
  forward_void("setSearchText", Array{handle, search_text});
}
bool Steam::addRequiredTag(std::int64_t handle, const std::string& tag) {
  return forward_bool("addRequiredTag", Array{handle, tag}, false);
}
void Steam::setReturnOnlyIDs(std::int64_t handle, bool only_ids) {
  forward_void("setReturnOnlyIDs", Array{handle, only_ids});
}
// The fallback 0 stands for a request that was not sent.
std::int64_t Steam::sendQueryUGCRequest(std::int64_t handle) {
  return forward_int("sendQueryUGCRequest", Array{handle}, 0);
}
// Falls back to true, unlike addRequiredTag: with no store there is nothing to release, so
// clean-up reads as done.
bool Steam::releaseQueryUGCRequest(std::int64_t handle) {
  return forward_bool("releaseQueryUGCRequest", Array{handle}, true);
}
// An empty dictionary is the fallback here as well, so check for the expected keys before reading
// an entry.
Dictionary Steam::getQueryUGCResult(std::int64_t handle, std::int64_t index) {
  return forward_dict("getQueryUGCResult", Array{handle, index}, Dictionary());
}
std::string Steam::getQueryUGCPreviewURL(std::int64_t handle, std::int64_t index) {
  return forward_text("getQueryUGCPreviewURL", Array{handle, index}, "");
}
// With the fallback 0, a loop over the tags makes no passes and getQueryUGCTagDisplayName is not
// reached.
std::int64_t Steam::getQueryUGCNumTags(std::int64_t handle, std::int64_t index) {
  return forward_int("getQueryUGCNumTags", Array{handle, index}, 0);
}
std::string Steam::getQueryUGCTagDisplayName(std::int64_t handle, std::int64_t index, std::int64_t tag_index) {
  return forward_text("getQueryUGCTagDisplayName", Array{handle, index, tag_index}, "");
}
Dictionary Steam::getQueryUGCAdditionalPreview(std::int64_t handle, std::int64_t index, std::int64_t slot) {
  return forward_dict("getQueryUGCAdditionalPreview", Array{handle, index, slot}, Dictionary());
}
Dictionary Steam::getQueryUGCStatistic(std::int64_t handle, std::int64_t index, std::int64_t stat_type) {
  return forward_dict("getQueryUGCStatistic", Array{handle, index, stat_type}, Dictionary());
}
// Returns nothing, so the vote cannot be read from this call itself.
void Steam::getUserItemVote(std::int64_t item_id) { forward_void("getUserItemVote", Array{item_id}); }
bool Steam::setUserItemVote(std::int64_t item_id, bool vote_up) {
  return forward_bool("setUserItemVote", Array{item_id, vote_up}, false);
}
void Steam::deleteItem(std::int64_t item_id) { forward_void("deleteItem", Array{item_id}); }
std::int64_t Steam::createItem(std::int64_t app_id, std::int64_t file_type) {
  return forward_int("createItem", Array{app_id, file_type}, 0);
}
// The handle returned here is what the setItem calls and submitItemUpdate take as their first
// argument.
std::int64_t Steam::startItemUpdate(std::int64_t app_id, std::int64_t item_id) {
  return forward_int("startItemUpdate", Array{app_id, item_id}, 0);
}
// This setter and the ones after it fall back to true, so an update can be walked through without
// the store. True is therefore no proof that the value was taken.
bool Steam::setItemTitle(std::int64_t update_handle, const std::string& title) {
  return forward_bool("setItemTitle", Array{update_handle, title}, true);
}
bool Steam::setItemDescription(std::int64_t update_handle, const std::string& description) {
  return forward_bool("setItemDescription", Array{update_handle, description}, true);
}
bool Steam::setItemUpdateLanguage(std::int64_t update_handle, const std::string& language) {
  return forward_bool("setItemUpdateLanguage", Array{update_handle, language}, true);
}
bool Steam::setItemVisibility(std::int64_t update_handle, std::int64_t visibility) {
  return forward_bool("setItemVisibility", Array{update_handle, visibility}, true);
}
// Wrapped in a Variant for the same reason as the item ids: the tags must arrive as one array
// argument beside the handle.
bool Steam::setItemTags(std::int64_t update_handle, const Array& tags) {
  return forward_bool("setItemTags", Array{update_handle, Variant(tags)}, true);
}
bool Steam::setItemContent(std::int64_t update_handle, const std::string& folder) {
  return forward_bool("setItemContent", Array{update_handle, folder}, true);
}
bool Steam::setItemPreview(std::int64_t update_handle, const std::string& preview_file) {
  return forward_bool("setItemPreview", Array{update_handle, preview_file}, true);
}
bool Steam::setItemMetadata(std::int64_t update_handle, const std::string& metadata) {
  return forward_bool("setItemMetadata", Array{update_handle, metadata}, true);
}
void Steam::submitItemUpdate(std::int64_t update_handle, const std::string& change_note) {
  forward_void("submitItemUpdate", Array{update_handle, change_note});
}

}  // namespace store
