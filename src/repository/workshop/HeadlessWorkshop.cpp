/*
 * Turns the signal-driven Workshop client into two blocking calls that print JSON lines and return
 * an exit code. Each call sets up the core application, an install store and its own client,
 * connects handlers that write to out or err, sends the request and then waits in a local event
 * loop. The wait pumps the store on a timer until a handler quits the loop or the time runs out.
 * Subscribing waits twice, first for the item's details and then for the install job.
 */
#include "repository/workshop/HeadlessWorkshop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <memory>

#include "engine/Files.h"
#include "mods/ModsFolder.h"
#include "mods/repository/InstallStore.h"
#include "repository/HeadlessRun.h"
#include "repository/workshop/WorkshopAPI.h"

namespace repository {

namespace {
// At 16 ms a pump, the 30000 ms wait below allows about 1875 pumps.
constexpr int FRAME_MS = 16;
// A headless command gives up on a store that never answers.
constexpr int ANSWER_WAIT_MS = 30000;

// Runs the loop with the store pumped every frame until done() is called or the wait runs out.
bool run_until(const std::function<void()>& pump, QEventLoop& loop, int wait_ms) {
  QTimer frame;
  frame.setInterval(FRAME_MS);
  QObject::connect(&frame, &QTimer::timeout, [&] { pump(); });
  frame.start();
  bool timed_out = false;
  QTimer::singleShot(wait_ms, &loop, [&] {
    timed_out = true;
    loop.quit();
  });
  loop.exec();
  // True means that a handler quit the loop, whether the answer was good or bad, so callers keep
  // the outcome in their own variables.
  return !timed_out;
}
}  // namespace

int workshop_list(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                  const HeadlessWorkshopQuery& query, std::ostream& out, std::ostream& err) {
  // Held until the call returns, because the event loops and timers below need a core application.
  const auto app = headless_core_application();
  mods::repository::InstallStore install(engine::user_data_dir(), mods::mods_folder());
  WorkshopAPI reader(steam, &kestro, &install);
  if (!reader.is_available()) {
    err << "workshop: Steam Workshop is not available.\n";
    return 1;
  }
  QEventLoop loop;
  // Only a loaded page clears this, so a failure and a timeout both return 1.
  int code = 1;
  QObject::connect(&reader, &WorkshopAPI::browse_loaded, [&](const QJsonArray& items, qint64 total, qint64) {
    for (const QJsonValue& item : items) out << json_line(item.toObject()) << "\n";
    // The total comes last and its endl flushes the item lines before it.
    out << json_line(QJsonObject{{"total", total}}) << std::endl;
    code = 0;
    loop.quit();
  });
  QObject::connect(&reader, &WorkshopAPI::browse_failed, [&](const QString& message, qint64) {
    err << "workshop: " << message.toStdString() << "\n";
    loop.quit();
  });
  const QString sort = QString::fromStdString(query.sort);
  if (query.subscribed)
    reader.request_subscribed(sort, query.offset, 1, QString::fromStdString(query.search),
                              QString::fromStdString(query.tag));
  else
    reader.request_browse(sort, query.offset, 1, QString::fromStdString(query.search), QString::fromStdString(query.tag));
  // A page delivered inside the request call has already set code to 0. Its quit() came before
  // exec() and has no effect on a later one, so waiting then would last the full 30 seconds.
  if (code != 0 && !run_until(pump, loop, ANSWER_WAIT_MS)) err << "workshop: the store did not answer\n";
  return code;
}

int workshop_subscribe(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                       std::int64_t item_id, std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  mods::repository::InstallStore install(engine::user_data_dir(), mods::mods_folder());
  WorkshopAPI api(steam, &kestro, &install);
  if (!api.is_available()) {
    err << "workshop: Steam Workshop is not available.\n";
    return 1;
  }
  api.refresh_subscriptions();
  QEventLoop loop;
  int code = 1;
  // Kept apart from code, which is 1 both before the job ends and after it fails.
  bool ended = false;
  QObject::connect(&api, &WorkshopAPI::install_started, [&](qint64 id, const QString& title) {
    // Flushed line by line, so that a program reading the pipe can follow the job while it runs.
    out << json_line(QJsonObject{{"event", "install_started"}, {"id", id}, {"title", title}}) << std::endl;
  });
  QObject::connect(&api, &WorkshopAPI::install_progress, [&](qint64 id, qint64 downloaded, qint64 total) {
    out << json_line(QJsonObject{
               {"event", "install_progress"}, {"id", id}, {"downloaded", downloaded}, {"total", total}})
        << std::endl;
  });
  QObject::connect(&api, &WorkshopAPI::install_finished, [&](qint64 id, const QJsonObject& entry) {
    out << json_line(QJsonObject{{"event", "install_finished"}, {"id", id}, {"entry", entry}}) << std::endl;
    code = 0;
    ended = true;
    loop.quit();
  });
  QObject::connect(&api, &WorkshopAPI::install_failed, [&](qint64 id, const QString& message) {
    out << json_line(QJsonObject{{"event", "install_failed"}, {"id", id}, {"message", message}}) << std::endl;
    ended = true;
    loop.quit();
  });
  // The item's own title, author and preview go into its install entry, as the browser's would.
  QJsonObject meta;
  bool found = false;
  // A loop of its own, so that the end of the details request and the end of the install job can't
  // be taken for each other.
  QEventLoop details;
  QObject::connect(&api, &WorkshopAPI::details_loaded, [&](qint64, const QJsonObject& record) {
    // A field the record lacks is left out of meta: without a logo, toObject() gives an empty
    // object and preview_url is not inserted.
    meta = QJsonObject{{"title", record.value("name")},
                       {"author", record.value("workshop_author")},
                       {"preview_url", record.value("logo").toObject().value("original")},
                       {"time_updated", record.value("workshop_time_updated")}};
    found = true;
    details.quit();
  });
  QObject::connect(&api, &WorkshopAPI::details_failed, [&](qint64, const QString& message) {
    err << "workshop: " << message.toStdString() << "\n";
    details.quit();
  });
  api.request_item_details(item_id);
  if (!run_until(pump, details, ANSWER_WAIT_MS)) err << "workshop: the store did not answer\n";
  // An item the store does not know would only wait for a subscription that never comes.
  if (!found) return 1;
  api.install(item_id, meta);
  // The job's own stall limit ends a download that never moves; this only bounds a dead store.
  if (!ended) run_until(pump, loop, api.settings().job_stall_timeout_ms + ANSWER_WAIT_MS);
  // A failed job also sets ended and has printed its install_failed line, so this is written only
  // when neither end was reported. Both cases return 1.
  if (!ended) err << "workshop: the install did not end\n";
  return code;
}

}  // namespace repository
