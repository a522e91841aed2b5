#pragma once
// What every headless repository command runs on: a core application for its own length, the event
// loop until an answer came, and its answers as compact JSON lines.

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace repository {

class ModIO;

// A core application for the command's lifetime, unless one already runs (the tests).
std::unique_ptr<QCoreApplication> headless_core_application();

std::string json_line(const QJsonObject& object);
// Prints a page of mods as `{"id", "name", "summary"}` lines; a record whose id is no whole number is
// left out, since no command could name it.
void print_mod_lines(std::ostream& out, const QJsonValue& page);
// The error a headless read prints: the client's refusal of the answer, or that none came.
QString failure_text(const QString& refusal);

// The client on the user folder's modio.cfg and the headless options; null, with the message on err,
// when that names no game and key.
std::unique_ptr<ModIO> configured_client(const std::filesystem::path& user, std::ostream& err);

// Runs the event loop, `each_frame` (may be empty) called every `frame_ms`, until done() holds or
// `wait_ms` is up (a negative wait: until done() holds); done()'s last value.
bool run_until(const std::function<void()>& each_frame, const std::function<bool()>& done, int wait_ms,
               int frame_ms);

}  // namespace repository
