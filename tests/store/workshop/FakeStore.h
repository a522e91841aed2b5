// A store backend whose answers a test writes, and a wrapper on it that runs as the game's Workshop
// application with the store started.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreBackend.h"
#include "store/workshop/Workshop.h"

namespace workshop_testing {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// A store backend whose answers the test writes.
class FakeBackend : public store::StoreBackend {
 public:
  std::map<std::string, std::function<Variant(const Array&)>, std::less<>> answers;
  std::vector<store::StoreEvent> events;

  std::string name() const override { return "fake store"; }
  bool has_method(std::string_view method) const override { return answers.contains(method); }
  const store::MethodInfo* method_info(std::string_view) const override { return nullptr; }
  std::optional<Variant> call(std::string_view method, const Array& args) override {
    return answers.find(method)->second(args);
  }
  std::vector<store::StoreEvent> take_events() override { return std::exchange(events, {}); }
};

// Query handle 5 for every all-items query; no install information.
struct FakeStore {
  FakeBackend* fake = nullptr;
  std::unique_ptr<store::Steam> steam;
  std::unique_ptr<store::SteamKestro> kestro;

  FakeStore() {
    auto backend = std::make_unique<FakeBackend>();
    fake = backend.get();
    fake->answers["getAppID"] = [](const Array&) { return Variant(store::WORKSHOP_APP_ID); };
    fake->answers["createQueryAllUGCRequest"] = [](const Array&) { return Variant(5); };
    fake->answers["getItemState"] = [](const Array&) { return Variant(0); };
    fake->answers["getItemInstallInfo"] = [](const Array&) { return Variant(Dictionary()); };
    steam = std::make_unique<store::Steam>(std::move(backend));
    kestro = std::make_unique<store::SteamKestro>(*steam);
    kestro->STARTED = true;
    kestro->APP_ID = store::WORKSHOP_APP_ID;
  }
};

}  // namespace workshop_testing
