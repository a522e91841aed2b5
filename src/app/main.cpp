// The game. Options: --user-dir DIR (the per-user data folder), --mods DIR (the mods folder instead of
// the one beside the executable), --quit-after SECONDS (run that long,
// save what is due and exit 0; for smoke runs), and the developer switches --match MATCH.json (a
// hot-seat local match) and --replay FILE (a replay played on screen); --feed https://... is the
// announcements feed's address (unset: no feed is fetched); --store 127.0.0.1:P and --store-user NAME
// name the stand-in store service and this game's identity there (unset: the store is offline);
// --repository https://127.0.0.1:P and --repository-ca FILE point the repository client at a local
// stand-in and trust its certificate (unset: only the service's own domains are contacted).
// The store's lobby join request "+connect_lobby ID" is taken when it comes first; a bad ID joins
// nothing.
// Anything else is refused with exit code 2 before any window opens. A match or replay that its checks refuse shows why in the
// window and on stderr; the game keeps running.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include "app/core/Global.h"
#include "app/screens/menus/CommunityEvents.h"
#include "app/shell/Application.h"
#include "engine/Files.h"
#include "engine/NumberLocale.h"
#include "mods/ModsFolder.h"
#include "repository/RepositoryOptions.h"
#include "store/StandInBackend.h"

namespace {

constexpr int EXIT_USAGE = 2;

void print_usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: stillframe [--user-dir DIR] [--mods DIR] [--quit-after SECONDS]\n"
      "                  [--match MATCH.json | --replay FILE]\n"
      "                  [--relay ws://HOST:PORT] [--feed https://HOST[:PORT]/PATH]\n"
      "                  [--store 127.0.0.1:PORT [--store-user NAME]]\n"
      "                  [--repository https://127.0.0.1:PORT [--repository-ca FILE]]\n"
      "  --user-dir DIR        keep the player data in DIR instead of the user's data folder\n"
      "  --mods DIR            load mods from DIR instead of the mods folder beside the game\n"
      "  --quit-after SECONDS  quit after that many seconds, saving first\n"
      "  --match MATCH.json    open a hot-seat local match from match data\n"
      "  --replay FILE         play a replay file on screen\n"
      "  --relay URL           the relay server the online lobby uses (ws://HOST:PORT)\n"
      "  --feed URL            the main menu's announcements feed (https://; none when not given)\n"
      "  --store ADDRESS       the stand-in store service (none: the store is offline)\n"
      "  --store-user NAME     this game's identity at the stand-in store service\n"
      "  --repository URL      the stand-in repository service to use (https://127.0.0.1:PORT)\n"
      "  --repository-ca FILE  trust the stand-in repository service's certificate in FILE\n");
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "stillframe: %s\n", message.c_str());
  print_usage(stderr);
  return EXIT_USAGE;
}

std::optional<double> parse_seconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 || value > 1.0e6)
    return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<double> quit_after;
  app::Application::StartMatch start_match;
  std::string relay_url;
  std::string feed_url;
  std::optional<int> store_port;
  std::optional<std::string> store_user;
  std::vector<std::string> lobby_args;
  std::optional<std::string> repository_address;
  std::optional<std::string> repository_ca;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i == 1 && arg == "+connect_lobby") {
      lobby_args.emplace_back(arg);
      if (i + 1 < argc) lobby_args.emplace_back(argv[++i]);
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      print_usage(stdout);
      return 0;
    }
    if (arg == "--user-dir") {
      ++i;  // its value is checked and applied below
      continue;
    }
    if (arg.rfind("--user-dir=", 0) == 0) continue;
    if (arg == "--mods") {
      ++i;  // its value is checked and applied below
      continue;
    }
    if (arg.rfind("--mods=", 0) == 0) continue;
    if (arg == "--match" || arg == "--replay") {
      if (i + 1 >= argc) return usage_error(std::string(arg) + " needs a file");
      (arg == "--match" ? start_match.match_file : start_match.replay_file) = argv[++i];
      continue;
    }
    if (arg == "--relay") {
      if (i + 1 >= argc) return usage_error("--relay needs a ws:// address");
      relay_url = argv[++i];
      if (relay_url.rfind("ws://", 0) != 0 || relay_url.size() <= 5)
        return usage_error("--relay needs a ws:// address, not \"" + relay_url + "\"");
      continue;
    }
    if (arg == "--feed") {
      if (i + 1 >= argc) return usage_error("--feed needs an https:// address");
      feed_url = argv[++i];
      if (!app::CommunityEvents::is_acceptable_feed_url(QUrl(QString::fromStdString(feed_url), QUrl::StrictMode)))
        return usage_error("--feed needs an https:// address, not \"" + feed_url + "\"");
      continue;
    }
    if (arg == "--store") {
      if (i + 1 >= argc) return usage_error("--store needs 127.0.0.1:PORT");
      const engine::Expected<int> port = store::parse_store_address(argv[++i]);
      if (!port) return usage_error(port.error());
      store_port = *port;
      continue;
    }
    if (arg == "--store-user") {
      if (i + 1 >= argc) return usage_error("--store-user needs a name");
      store_user = argv[++i];
      if (store_user->empty() || store_user->size() > 64)
        return usage_error("--store-user needs a name of 1 to 64 bytes");
      continue;
    }
    if (arg == "--repository" || arg == "--repository-ca") {
      if (i + 1 >= argc)
        return usage_error(std::string(arg) +
                           (arg == "--repository" ? " needs https://127.0.0.1:PORT" : " needs a file"));
      (arg == "--repository" ? repository_address : repository_ca) = argv[++i];
      continue;
    }
    std::string value;
    if (arg == "--quit-after") {
      if (i + 1 >= argc) return usage_error("--quit-after needs a number of seconds");
      value = argv[++i];
    } else if (arg.rfind("--quit-after=", 0) == 0) {
      value = std::string(arg.substr(13));
    } else {
      return usage_error("unknown option \"" + std::string(arg) + "\"");
    }
    quit_after = parse_seconds(value);
    if (!quit_after) return usage_error("--quit-after needs a number of seconds, not \"" + value + "\"");
  }
  if (!start_match.match_file.empty() && !start_match.replay_file.empty())
    return usage_error("--match and --replay cannot be used together");
  if (store_user && !store_port) return usage_error("--store-user needs --store");
  if (const engine::Expected<void> applied = engine::apply_user_dir_option(argc, argv); !applied)
    return usage_error(applied.error());
  if (const engine::Expected<void> applied = mods::apply_mods_dir_option(argc, argv); !applied)
    return usage_error(applied.error());

  // Qt sees none of our options: a folder name must never be read as one of its own.
  int qt_argc = 1;
  QApplication qt(qt_argc, argv);
  engine::use_point_for_numbers();
  // Reading a certificate starts the TLS backend, which needs the application to exist.
  repository::RepositorySettings repository_settings;
  if (const engine::Expected<void> applied =
          repository::apply_repository_options(repository_settings, repository_address, repository_ca);
      !applied)
    return usage_error(applied.error());
  app::Application game;
  game.set_start_match(start_match);
  game.set_store(store_port, store_user.value_or("Player"));
  game.set_lobby_arguments(lobby_args);
  game.set_repository_settings(std::move(repository_settings));
  if (!relay_url.empty()) game.global().relay_url = relay_url;
  if (!feed_url.empty()) app::CommunityEvents::set_feed_url(QUrl(QString::fromStdString(feed_url), QUrl::StrictMode));
  QObject::connect(&qt, &QCoreApplication::aboutToQuit, &game, &app::Application::shutdown);
  game.start();
  if (quit_after) {
    QTimer::singleShot(static_cast<int>(std::lround(*quit_after * 1000.0)), &qt, [&game] {
      game.shutdown();
      QCoreApplication::exit(0);
    });
  }
  return qt.exec();
}
