/*
 * Adapts the Steam wrapper and the start-up state to the WorkshopSubscriptions interface, holding
 * both by reference, so they must outlive the adapter.
 */
#pragma once
// The install store's view of the store's subscriptions (what its ensure_subscriptions needs), on the
// Steam wrapper and the store start-up.

#include "mods/repository/InstallStore.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/Workshop.h"

namespace repository {

class StoreSubscriptions : public mods::repository::WorkshopSubscriptions {
 public:
  StoreSubscriptions(store::Steam& steam, const store::SteamKestro& kestro,
                     std::int64_t app_id = store::WORKSHOP_APP_ID)
      : steam_(steam), kestro_(kestro), app_id_(app_id) {}

  bool store_started() const override { return kestro_.STARTED && steam_.is_native(); }
  std::int64_t running_app_id() const override { return steam_.getAppID(); }
  std::int64_t workshop_app_id() const override { return app_id_; }
  std::uint32_t item_state(std::uint64_t item_id) override {
    const std::int64_t state = steam_.getItemState(static_cast<std::int64_t>(item_id));
    // A negative answer or one above 0xFFFF becomes 0, meaning no flags. Cast straight to
    // unsigned, -1 would have every bit set and look like an installed item.
    return state < 0 || state > 0xFFFF ? 0 : static_cast<std::uint32_t>(state);
  }
  void subscribe_item(std::uint64_t item_id) override { steam_.subscribeItem(static_cast<std::int64_t>(item_id)); }

 private:
  store::Steam& steam_;
  const store::SteamKestro& kestro_;
  std::int64_t app_id_;
};

}  // namespace repository
