#pragma once
// The Workshop client as the headless tool drives it, behind plain types so the tool includes no Qt:
// each call runs a core application for its own length and pumps the store through `pump`.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace store {
class Steam;
class SteamKestro;
}  // namespace store

namespace repository {

struct HeadlessWorkshopQuery {
  std::string sort = "trend";
  std::int64_t offset = 0;
  std::string search, tag;
  bool subscribed = false;  // the user's subscriptions instead of every item
};

// One page: each item record as a JSON line, then {"total": N}. 1 when the Workshop fails or is not
// available.
int workshop_list(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                  const HeadlessWorkshopQuery& query, std::ostream& out, std::ostream& err);
// An install job to its end, each signal a JSON line ({"event": ...}); 0 once installed and recorded.
int workshop_subscribe(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                       std::int64_t item_id, std::ostream& out, std::ostream& err);

}  // namespace repository
