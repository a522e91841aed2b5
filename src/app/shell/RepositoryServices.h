#pragma once
// The run's repository client and sign-in service, for the screens that talk to the repository
// service. Application makes both before the first scene and keeps them for the whole run; a test
// installs its own for its length with a Use. Either may be null: no service, which screens read as
// not configured and not signed in.

namespace repository {
class ModIO;
class ModIOAuth;
}  // namespace repository

namespace app {

struct RepositoryServices {
  repository::ModIO* modio = nullptr;
  repository::ModIOAuth* auth = nullptr;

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
