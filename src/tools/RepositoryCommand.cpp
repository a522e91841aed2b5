/*
 * Turns the words of the repository commands into calls to the repository library and hands the
 * library's result back as the exit code. No network work happens here: arguments are only parsed
 * and matched. Arguments that fit no accepted form print a message or usage to err and return 2
 * before the library is called.
 */
#include "tools/RepositoryCommand.h"

#include <iostream>

#include "repository/HeadlessRepository.h"

namespace tools {

engine::Expected<void> set_repository_options(const std::optional<std::string>& address,
                                              const std::optional<std::string>& ca_file) {
  return repository::set_headless_options(address, ca_file);
}

int run_repository_standin_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::optional<int> port;
  std::optional<std::string> data;
  std::string hostile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      try {
        port = std::stoi(args[++i]);
      } catch (const std::exception&) {
        // Text that is no number, or one too large for int, makes stoi throw; -1 then fails the
        // range check below, so "--port abc" ends in the usage text.
        port = -1;
      }
    } else if (args[i] == "--data" && i + 1 < args.size()) {
      data = args[++i];
    } else if (args[i] == "--hostile" && i + 1 < args.size()) {
      hostile = args[++i];
    } else {
      // An option given last, without its value, fails the size test above and lands here too.
      err << "repository-standin: unknown argument \"" << args[i] << "\"\n";
      return 2;
    }
  }
  if (!port || *port < 0 || *port > 65535 || !data) {
    err << "usage: stillframe-sim repository-standin --port P --data DIR [--hostile MODE]\n";
    return 2;
  }
  return repository::run_standin(*port, *data, hostile, out, err);
}

// Each form is matched by its exact argument count as well as its word, so "list" and "list
// --subscribed" cannot be confused and "download" without an ID falls through to the usage.
int run_repository_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 4 && args[0] == "upload-mod")
    return repository::upload_mod(args[1], args[2], args[3], out, err);
  if (args.size() == 3 && args[0] == "upload-file")
    return repository::upload_file(args[1], args[2], out, err);
  if (args.size() == 2 && args[0] == "signin") return repository::sign_in(args[1], std::cin, out, err);
  if (args.size() == 1 && args[0] == "signout") return repository::sign_out(out, err);
  if (args.size() == 2 && args[0] == "list" && args[1] == "--subscribed")
    return repository::list_subscribed(out, err);
  if (args.size() == 1 && args[0] == "list") return repository::list_mods(out, err);
  if (args.size() == 2 && args[0] == "download") return repository::download_mod(args[1], out, err);
  err << "usage: stillframe-sim repository list [--subscribed] | signin EMAIL | signout\n"
         "       stillframe-sim [--user-dir DIR] [--mods DIR] repository download ID\n"
         "       stillframe-sim repository upload-mod NAME LOGO.png FILE.zip | upload-file ID FILE.zip\n";
  return 2;
}

}  // namespace tools
