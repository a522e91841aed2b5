#pragma once
// The run's repository services as the game makes them: the client configured from the resource
// tree's and the user folder's "modio.cfg", its cache folder, the sign-in service on the user folder,
// and where the service's pages open.

#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/RepositoryServices.h"
#include "app/kit/FolderOpener.h"
#include "repository/ModIO.h"

namespace engine {
class ResourceTree;
}
namespace store {
class Steam;
}

namespace app {

class ModIOServices {
 public:
  static constexpr const char* RES_CONFIG = "res://modloader/modio/modio.cfg";

  ModIOServices(const engine::ResourceTree& resources, const std::filesystem::path& user_dir,
                repository::RepositorySettings settings);
  ~ModIOServices();
  ModIOServices(const ModIOServices&) = delete;
  ModIOServices& operator=(const ModIOServices&) = delete;

  repository::ModIO& modio() { return *modio_; }
  repository::ModIOAuth& auth() { return *auth_; }
  RepositoryServices services() const { return {modio_.get(), auth_.get()}; }

 private:
  std::unique_ptr<repository::ModIO> modio_;
  std::unique_ptr<repository::ModIOAuth> auth_;
};

// The terms and privacy pages, and every page while the store client is not running, open in the
// system's web browser; other pages in the store client's overlay.
repository::ModIO::WebOpener web_opener(store::Steam* steam, UrlOpener system = platform_url_opener());
// The store's own pages (already checked by the caller) open the same way as the service's pages.
std::function<void(const QUrl&)> store_page_opener(store::Steam* steam,
                                                  UrlOpener system = platform_url_opener());

}  // namespace app
