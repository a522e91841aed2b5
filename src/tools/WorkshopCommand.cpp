/*
 * Parses the workshop subcommands and runs them against a store stack opened just for that call.
 * Arguments are checked before with_store opens the stack, so a usage error returns 2 without
 * connecting. The repository functions receive a pump callback that advances the stack, and their
 * result becomes the exit code.
 */
#include "tools/WorkshopCommand.h"

#include <charconv>

#include "repository/health/HeadlessHealth.h"
#include "repository/workshop/HeadlessWorkshop.h"
#include "tools/StoreCommand.h"

namespace tools {

namespace {
constexpr const char* USAGE =
    "usage: stillframe-sim workshop list [--subscribed] [--sort KEY] [--offset N] [--search TEXT] [--tag TAG]\n"
    "       stillframe-sim workshop subscribe ID\n"
    "       stillframe-sim workshop issues\n";

// Accepts decimal digits filling the whole text: "12" passes, while "", "12x", "+5" and "-1" do
// not. value may already be overwritten when this returns false, so callers must test the result
// first.
bool whole(const std::string& text, std::int64_t& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

// The stack lives until run returns, so the callback may use it by reference but must not keep it.
// Being offline is no error here; a named service that cannot be opened returns 1.
int with_store(std::ostream& err, const std::function<int(StoreStack&)>& run) {
  engine::Expected<std::unique_ptr<StoreStack>> stack = open_store_stack();
  if (!stack) {
    err << "workshop: " << stack.error() << "\n";
    return 1;
  }
  return run(*stack.value());
}

int run_list(const Args& args, std::ostream& out, std::ostream& err) {
  repository::HeadlessWorkshopQuery query;
  // Starts at 1 because args[0] is still the subcommand.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--subscribed") {
      query.subscribed = true;
    } else if (args[i] == "--sort" && has_value) {
      query.sort = args[++i];
    } else if (args[i] == "--offset" && has_value && whole(args[i + 1], query.offset)) {
      ++i;
    } else if (args[i] == "--search" && has_value) {
      query.search = args[++i];
    } else if (args[i] == "--tag" && has_value) {
      query.tag = args[++i];
    } else {
      err << "workshop: bad argument \"" << args[i] << "\"\n" << USAGE;
      return 2;
    }
  }
  return with_store(err, [&](StoreStack& stack) {
    // Passes a fixed 16 ms to the lobby on each pump, whatever time has really passed.
    return repository::workshop_list(*stack.steam, *stack.kestro, [&] { stack.process_frame(16); }, query, out, err);
  });
}

int run_subscribe(const Args& args, std::ostream& out, std::ostream& err) {
  std::int64_t id = 0;
  // whole accepts 0, which suits an offset, so an id of 0 is refused separately. The size of 2
  // counts the subcommand itself.
  if (args.size() != 2 || !whole(args[1], id) || id == 0) {
    err << USAGE;
    return 2;
  }
  return with_store(err, [&](StoreStack& stack) {
    return repository::workshop_subscribe(*stack.steam, *stack.kestro, [&] { stack.process_frame(16); }, id, out, err);
  });
}
// The subscription health checker's records of both services, one JSON line each.
int run_issues(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << USAGE;
    return 2;
  }
  return with_store(err, [&](StoreStack& stack) {
    return repository::health::print_issues(*stack.steam, *stack.kestro, [&] { stack.process_frame(16); }, out, err);
  });
}
}  // namespace

int run_workshop_command(const Args& args, std::ostream& out, std::ostream& err) {
  // With no arguments this is empty, matches no subcommand and ends at the usage text with code 2.
  const std::string sub = args.empty() ? "" : args[0];
  if (sub == "list") return run_list(args, out, err);
  if (sub == "subscribe") return run_subscribe(args, out, err);
  if (sub == "issues") return run_issues(args, out, err);
  err << USAGE;
  return 2;
}

}  // namespace tools
