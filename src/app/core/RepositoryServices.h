#pragma once
// The run's repository client and sign-in service, for the screens that talk to the repository
// service, and the Workshop client on the run's store with the install store it records into.
// Application makes them before the first scene and keeps them for the whole run; a test installs its
// own for its length with a Use. Any may be null: no service, which screens read as not configured,
// not signed in, or no Workshop.

#include <functional>

class QUrl;

namespace repository {
class ModIO;
class ModIOAuth;
class WorkshopAPI;
}  // namespace repository
namespace mods::repository {
class InstallStore;
}

namespace app {

struct RepositoryServices {
  repository::ModIO* modio = nullptr;
  repository::ModIOAuth* auth = nullptr;
  repository::WorkshopAPI* workshop = nullptr;
  mods::repository::InstallStore* install_store = nullptr;
  // Opens a store page (its address already checked): the store's overlay while the store client
  // runs, else the system's web browser. None: store pages are not opened.
  std::function<void(const QUrl&)> open_store_page = nullptr;

  // The services in use now.
  static const RepositoryServices& current() { return slot(); }

  // Installs services for its own lifetime and puts back what was there before.
  class Use;

 private:
  static RepositoryServices& slot() {
    static RepositoryServices services;
    return services;
  }
};

class RepositoryServices::Use {
 public:
  explicit Use(RepositoryServices services) : previous_(slot()) { slot() = services; }
  ~Use() { slot() = previous_; }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  RepositoryServices previous_;
};

}  // namespace app
