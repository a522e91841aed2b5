#pragma once
// Creates one new Workshop item or updates an existing one: the fields go on an update handle, then a
// submission with a change note. The store's creation and update answers are signals of the wrapper
// for every request of the program, and the update answer names no item; so an object answers at most
// one creation and, once it knows its item, one update, and then stops listening. The objects of an
// earlier upload never react to a later one.

#include <cstdint>
#include <string>

#include "engine/Signal.h"
#include "store/Steam.h"
#include "store/workshop/Workshop.h"

namespace store {

class SteamKestro;

class UGCItem {
 public:
  UGCItem(Steam& steam, const SteamKestro& kestro, std::int64_t item_id = 0,
          std::int64_t file_type = WORKSHOP_FILE_TYPE_COMMUNITY, std::string community_origin = COMMUNITY_ORIGIN);
  ~UGCItem();
  UGCItem(const UGCItem&) = delete;
  UGCItem& operator=(const UGCItem&) = delete;

  void start_update(std::int64_t item_id);
  void set_title(const std::string& title);
  void set_description(const std::string& description = "");
  void set_update_language(const std::string& language);
  void set_visibility(std::int64_t visibility = 2);
  void set_tags(const Array& tags = {});
  void set_content(const std::string& folder);
  void set_preview(const std::string& preview_file = "");
  void set_metadata(const std::string& metadata = "");
  void update(const std::string& change_note = "Initial commit");
  std::int64_t get_id() const { return _item_id; }

  engine::Signal<std::int64_t> item_created;
  engine::Signal<std::string> item_updated;  // the item's page link
  engine::Signal<std::string> item_creation_failed;
  engine::Signal<std::string> item_update_failed;

 private:
  void on_created(const Array& args);
  void on_updated(const Array& args);
  void stop(const char* signal, engine::ConnectionId& id);

  Steam& steam_;
  std::string origin_;
  std::int64_t _app_id = 0;
  std::int64_t _item_id = 0;
  std::int64_t _update_handler = 0;
  engine::ConnectionId created_ = engine::NO_CONNECTION;
  engine::ConnectionId updated_ = engine::NO_CONNECTION;
};

}  // namespace store
