/*
 * Sets up the repository client and its sign-in service in the order they depend on each other,
 * and makes the functions that open web pages. The two config texts are read with a size limit and
 * handed over as optionals, so a source that gives no text does not stop the set-up.
 */
#include "app/screens/repository/ModIOServices.h"

#include <QUrl>

#include <optional>
#include <string>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "repository/ModIOAuth.h"
#include "store/Steam.h"

namespace app {

namespace {

constexpr const char* LOG = "ModIO";
constexpr std::size_t MAX_CONFIG_BYTES = 64 * 1024;

// The limit is inclusive: 65536 bytes pass, one more counts as no config at all, not as a
// shortened one.
std::optional<QByteArray> resource_text(const engine::ResourceTree& resources) {
  const engine::ResourceData data = resources.read(ModIOServices::RES_CONFIG);
  if (!data || data.value().size() > MAX_CONFIG_BYTES) return std::nullopt;
  return QByteArray::fromStdString(data.value());
}

std::optional<QByteArray> user_text(const std::filesystem::path& path) {
  const std::optional<std::string> text = engine::read_file(path, MAX_CONFIG_BYTES);
  if (!text) return std::nullopt;
  return QByteArray::fromStdString(*text);
}

}  // namespace

ModIOServices::ModIOServices(const engine::ResourceTree& resources, const std::filesystem::path& user_dir,
                             repository::RepositorySettings settings) {
  modio_ = std::make_unique<repository::ModIO>(
      repository::read_config(resource_text(resources), user_text(user_dir / "modio.cfg"), settings),
      settings);
  const std::filesystem::path cache = user_dir / "modio_cache";
  std::error_code error;
  std::filesystem::create_directories(cache, error);
  // A cache folder that cannot be made costs a warning and no more; the client still gets the path
  // and the sign-in service is still built.
  if (error) engine::log_warning(LOG, "could not make " + cache.string() + ": " + error.message());
  modio_->set_cache_dir(cache);
  auth_ = std::make_unique<repository::ModIOAuth>(*modio_, user_dir);
}

// The sign-in service leans on the client: it goes first.
ModIOServices::~ModIOServices() { auth_.reset(); }

// The overlay needs three things: the caller did not ask for the system browser, there is a store
// object, and its app ID is not 0. Otherwise the system opener is used, and if that is empty
// nothing opens. The returned function holds the bare store pointer, so the store object must
// outlive it.
repository::ModIO::WebOpener web_opener(store::Steam* steam, UrlOpener system) {
  return [steam, system = std::move(system)](const QUrl& url, bool system_browser) {
    if (!system_browser && steam && steam->getAppID() != 0) {
      steam->activateGameOverlayToWebPage(url.toString(QUrl::FullyEncoded).toStdString());
      return;
    }
    if (system && !system(url)) engine::log_warning(LOG, "the system's web browser did not open the page");
  };
}

std::function<void(const QUrl&)> store_page_opener(store::Steam* steam, UrlOpener system) {
  return [open = web_opener(steam, std::move(system))](const QUrl& url) { open(url, false); };
}

}  // namespace app
