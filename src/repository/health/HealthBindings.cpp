/*
 * Ties the health checker to the live services by translating between its types and theirs. Calls
 * go out through small adapter objects; answers come back through stored callbacks for the
 * repository and through signal connections for the Workshop. Values cross between Qt's JSON types
 * and the engine's as JSON text. The Workshop connections hold the checker by reference, so the
 * checker must outlive the client that the factory returns.
 */
#include "repository/health/HealthBindings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/Json.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "store/Steam.h"

namespace repository::health {

namespace {

// A value that is neither array nor object becomes "{}", since toObject() then gives an empty
// object. Text the engine cannot parse gives a default Variant, which is why the callers test the
// type before they use the result.
engine::Variant to_variant(const QJsonValue& value) {
  const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  const engine::JsonResult parsed = engine::parse_json(text.toStdString());
  return parsed ? *parsed : engine::Variant();
}

// The way back from to_variant: text that does not parse to an object gives an empty QJsonObject.
QJsonObject to_object(const engine::Dictionary& dict) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(engine::to_json_text(dict))).object();
}

// Owns the WorkshopAPI, and with it the signal connections made in make_workshop_client, which end
// when it is destroyed.
class WorkshopBinding : public WorkshopClient {
 public:
  explicit WorkshopBinding(std::unique_ptr<WorkshopAPI> api) : api_(std::move(api)) {}
  void refresh_subscriptions() override { api_->refresh_subscriptions(); }
  void request_subscribed_page(std::int64_t offset, std::int64_t token) override {
    api_->request_subscribed("subscription", offset, token);
  }
  void install(const std::string& item_id, const engine::Dictionary& meta) override {
    // item_id must be a decimal number that fits a long long, as std::stoll throws otherwise. The
    // checker passes ids that went through valid_id.
    api_->install(std::stoll(item_id), to_object(meta));
  }
  void uninstall(const std::string& item_id) override { api_->uninstall(std::stoll(item_id)); }

 private:
  std::unique_ptr<WorkshopAPI> api_;
};

}  // namespace

ModIOAccess::ModIOAccess(ModIO& modio, ModIOAuth* auth) : modio_(modio), auth_(auth) {}
ModIOAccess::~ModIOAccess() = default;

bool ModIOAccess::is_configured() const { return modio_.is_configured(); }
// auth_ is a QPointer, so a null auth and one already destroyed both count as signed out: user id
// 0 and an empty token.
bool ModIOAccess::is_logged_in() const { return auth_ && auth_->is_logged_in(); }
std::int64_t ModIOAccess::user_id() const { return auth_ ? auth_->user_id() : 0; }
QString ModIOAccess::token() const { return auth_ ? auth_->get_access_token() : QString(); }

void ModIOAccess::request_subscribed(std::int64_t offset, std::int64_t limit, JsonAnswer answer) {
  // The token is read at each call, so one refreshed between two pages is used for the next page.
  // The lambda drops the client's third argument, which a JsonAnswer does not take.
  modio_.request_subscribed(token(), offset, limit,
                            {target_.get(), [answer](const QJsonValue& parsed, int code,
                                                     const QVariantList&) { answer(parsed, code); }});
}

void ModIOAccess::request_mod_files(std::int64_t mod_id, JsonAnswer answer) {
  modio_.request_mod_files(mod_id, {target_.get(), [answer](const QJsonValue& parsed, int code,
                                                            const QVariantList&) { answer(parsed, code); }});
}

void ModIOAccess::request_modfile_download_url(std::int64_t mod_id, std::int64_t file_id, JsonAnswer answer) {
  modio_.request_modfile_download_url(
      mod_id, file_id, {target_.get(), [answer](const QJsonValue& parsed, int code, const QVariantList&) {
                          answer(parsed, code);
                        }});
}

void ModIOAccess::download(const QString& url, const std::filesystem::path& dest, std::int64_t total_bytes,
                           DownloadAnswer answer) {
  // The payload is passed on as a message only on failure; on success the checker gets an empty
  // string.
  modio_.download(url, QString::fromStdString(dest.string()),
                  {target_.get(), [answer](bool ok, const QString& payload,
                                           const QVariantList&) { answer(ok, ok ? QString() : payload); }},
                  total_bytes);
}

void ModIOAccess::set_subscription(std::int64_t mod_id, bool subscribed, JsonAnswer answer) {
  modio_.set_subscription(token(), mod_id, subscribed,
                          {target_.get(), [answer](const QJsonValue& parsed, int code, const QVariantList&) {
                             answer(parsed, code);
                           }});
}

// Integer ids of zero or less are dropped here. Strings pass unchecked, and the checker filters
// them with valid_id.
std::vector<std::string> SteamItems::subscribed_items() {
  std::vector<std::string> ids;
  for (const engine::Variant& id : steam_.getSubscribedItems()) {
    if (id.is_int() && id.as_int() > 0) ids.push_back(std::to_string(id.as_int()));
    if (id.is_string()) ids.push_back(id.as_string());
  }
  return ids;
}

// An unusable id gives 0, no state bits at all, which the checker reads as not subscribed.
std::int64_t SteamItems::item_state(const std::string& item_id) {
  return mods::repository::InstallStore::valid_id(item_id) ? steam_.getItemState(std::stoll(item_id)) : 0;
}

// An empty string means the folder is not known. The checker raises no missing files for it, only
// for a named folder that does not exist.
std::string SteamItems::install_folder(const std::string& item_id) {
  if (!mods::repository::InstallStore::valid_id(item_id)) return {};
  const engine::Dictionary info = steam_.getItemInstallInfo(std::stoll(item_id));
  const engine::Variant ret = info.get("ret", engine::Variant());
  const engine::Variant folder = info.get("folder", engine::Variant());
  if (!ret.is_bool() || !ret.as_bool() || !folder.is_string()) return {};
  return folder.as_string();
}

std::unique_ptr<WorkshopClient> make_workshop_client(HealthChecker& checker, store::Steam& steam,
                                                     const store::SteamKestro* kestro,
                                                     mods::repository::InstallStore* install_store,
                                                     WorkshopSettings settings) {
  auto api = std::make_unique<WorkshopAPI>(steam, kestro, install_store, std::move(settings));
  // After a null result the checker has no Workshop client, and its ensure_workshop() calls the
  // factory again the next time one is needed.
  if (!api->is_available()) return nullptr;
  WorkshopAPI* client = api.get();
  const auto id = [](qint64 item_id) { return std::to_string(item_id); };
  // client is both sender and context object, so the connections end with it. The signal gives the
  // total before the token, while on_browse_loaded takes the token first and the total last.
  QObject::connect(client, &WorkshopAPI::browse_loaded, client,
                   [&checker](const QJsonArray& items, qint64 total, qint64 token) {
                     const engine::Variant list = to_variant(items);
                     checker.on_browse_loaded(token, list.is_array() ? list.as_array() : engine::Array(),
                                              total);
                   });
  QObject::connect(client, &WorkshopAPI::browse_failed, client,
                   [&checker](const QString& message, qint64 token) {
                     checker.on_browse_failed(token, message.toStdString());
                   });
  QObject::connect(client, &WorkshopAPI::install_started, client,
                   [&checker, id](qint64 item, const QString& title) {
                     checker.on_install_started(id(item), title.toStdString());
                   });
  QObject::connect(client, &WorkshopAPI::install_progress, client,
                   [&checker, id](qint64 item, qint64 downloaded, qint64 total) {
                     checker.on_install_progress(id(item), downloaded, total);
                   });
  QObject::connect(client, &WorkshopAPI::install_finished, client,
                   [&checker, id](qint64 item, const QJsonObject& entry) {
                     // An entry that does not convert to a dictionary is passed on as an empty
                     // one, so the finish is still reported.
                     const engine::Variant value = to_variant(entry);
                     checker.on_install_finished(
                         id(item), value.is_dictionary() ? value.as_dictionary() : engine::Dictionary());
                   });
  QObject::connect(client, &WorkshopAPI::install_failed, client,
                   [&checker, id](qint64 item, const QString& message) {
                     checker.on_install_failed(id(item), message.toStdString());
                   });
  QObject::connect(client, &WorkshopAPI::removed, client,
                   [&checker, id](qint64 item) { checker.on_removed(id(item)); });
  return std::make_unique<WorkshopBinding>(std::move(api));
}

}  // namespace repository::health
