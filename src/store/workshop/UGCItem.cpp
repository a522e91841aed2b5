/*
 * Drives one upload to the store through the shared Steam wrapper. Construction listens for update
 * answers; without an item id it also listens for a creation answer and requests a new item, and
 * with one it opens an update handle at once. After a creation the owner has to call start_update
 * with the new id before the setters, because on_created only stores and announces the id. The
 * setters and update pass the same handle on, and the outcome comes back through on_updated.
 */
#include "store/workshop/UGCItem.h"

#include "store/SteamKestro.h"
#include "store/workshop/SteamWorkshop.h"

namespace store {

namespace {

// The code as the store gives it, with what it means to a player for the codes the store answers with.
std::string result_text(std::int64_t result) {
  // Stays null for a code without a reason below, and the player then sees the bare number; 15
  // gives "15 (access denied: the item is not yours)".
  const char* reason = nullptr;
  switch (result) {
    case RESULT_FAIL:
      reason = "the store could not carry it out";
      break;
    case RESULT_FILE_NOT_FOUND:
      reason = "a file to upload is missing or cannot be read";
      break;
    case RESULT_ACCESS_DENIED:
      reason = "access denied: the item is not yours";
      break;
    default:
      break;
  }
  return std::to_string(result) + (reason ? std::string(" (") + reason + ")" : std::string());
}

}  // namespace

UGCItem::UGCItem(Steam& steam, const SteamKestro& kestro, std::int64_t item_id, std::int64_t file_type,
                 std::string community_origin)
    : steam_(steam), origin_(std::move(community_origin)), _app_id(kestro.APP_ID) {
  updated_ = steam_.signal("item_updated")->connect([this](const Array& a) { on_updated(a); });
  if (item_id == 0) {
    created_ = steam_.signal("item_created")->connect([this](const Array& a) { on_created(a); });
    steam_.createItem(_app_id, file_type);
  } else {
    _item_id = item_id;
    start_update(item_id);
  }
}

// The connected lambdas hold this object's address, so both connections must end before it does.
UGCItem::~UGCItem() {
  stop("item_created", created_);
  stop("item_updated", updated_);
}

// Clearing the id makes a repeated call harmless: the destructor calls this again for connections
// the handlers have already ended.
void UGCItem::stop(const char* signal, engine::ConnectionId& id) {
  if (id != engine::NO_CONNECTION) steam_.signal(signal)->disconnect(id);
  id = engine::NO_CONNECTION;
}

void UGCItem::start_update(std::int64_t item_id) { _update_handler = steam_.startItemUpdate(_app_id, item_id); }
void UGCItem::set_title(const std::string& title) { steam_.setItemTitle(_update_handler, title); }
void UGCItem::set_description(const std::string& description) {
  steam_.setItemDescription(_update_handler, description);
}
void UGCItem::set_update_language(const std::string& language) {
  steam_.setItemUpdateLanguage(_update_handler, language);
}
void UGCItem::set_visibility(std::int64_t visibility) { steam_.setItemVisibility(_update_handler, visibility); }
void UGCItem::set_tags(const Array& tags) { steam_.setItemTags(_update_handler, tags); }
void UGCItem::set_content(const std::string& folder) { steam_.setItemContent(_update_handler, folder); }
void UGCItem::set_preview(const std::string& preview_file) { steam_.setItemPreview(_update_handler, preview_file); }
void UGCItem::set_metadata(const std::string& metadata) { steam_.setItemMetadata(_update_handler, metadata); }
void UGCItem::update(const std::string& change_note) { steam_.submitItemUpdate(_update_handler, change_note); }

void UGCItem::on_created(const Array& args) {
  stop("item_created", created_);
  const std::int64_t result = args[0].is_int() ? args[0].as_int() : 0;
  const bool needs_agreement = args[2].is_bool() && args[2].as_bool();
  // A good result without a positive id counts as a failure too, since id 0 stands for "no item
  // yet" in this class.
  if (result == RESULT_OK && args[1].is_int() && args[1].as_int() > 0) {
    // Set before the signal goes out, so a listener can already call get_id, and on_updated stops
    // ignoring answers.
    _item_id = args[1].as_int();
    item_created.emit(_item_id);
  } else {
    item_creation_failed.emit("Failed creating workshop item. Error: " + result_text(result));
  }
  if (needs_agreement) SteamWorkshop::open_tos(steam_, origin_);
}

void UGCItem::on_updated(const Array& args) {
  // An update answer before this object knows its item belongs to another upload.
  if (_item_id == 0) return;
  // Comes after the id check, so an ignored answer leaves the connection in place for this item's
  // own.
  stop("item_updated", updated_);
  const std::int64_t result = args[0].is_int() ? args[0].as_int() : 0;
  const bool needs_agreement = args[1].is_bool() && args[1].as_bool();
  if (result == RESULT_OK) {
    const std::string link = std::string(STORE_LINK_SCHEME) + "://url/CommunityFilePage/" + std::to_string(_item_id);
    steam_.activateGameOverlayToWebPage(link);
    item_updated.emit(link);
  } else {
    item_update_failed.emit("Failed updated workshop item. Error: " + result_text(result));
  }
  if (needs_agreement) SteamWorkshop::open_tos(steam_, origin_);
}

}  // namespace store
