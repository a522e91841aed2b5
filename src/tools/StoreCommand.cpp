#include "tools/StoreCommand.h"

#include <charconv>
#include <csignal>

#include "net/ProfanityFilter.h"
#include "sim/replay/Version.h"
#include "store/StandInBackend.h"
#include "store/StoreService.h"

namespace tools {

namespace {
StoreOptions g_options;
store::StoreService* g_running = nullptr;

void stop_on_signal(int) {
  if (g_running) g_running->stop();
}
}  // namespace

engine::Expected<void> set_store_options(const std::optional<std::string>& address,
                                         const std::optional<std::string>& user) {
  // Filled in a local and copied to g_options once both values pass, so a refused option leaves
  // the earlier settings whole.
  StoreOptions options;
  if (address) {
    engine::Expected<int> port = store::parse_store_address(*address);
    if (!port) return engine::fail(port.error());
    options.port = *port;
  }
  if (user) {
    if (user->empty() || user->size() > 64) return engine::fail("--store-user needs a name of 1 to 64 bytes");
    if (!address) return engine::fail("--store-user needs --store");
    options.user = *user;
  }
  g_options = options;
  return {};
}

const StoreOptions& store_options() { return g_options; }

void StoreStack::process_frame(std::int64_t elapsed_ms) {
  kestro->process_frame();
  lobby->process_frame(elapsed_ms);
}

engine::Expected<std::unique_ptr<StoreStack>> open_store_stack(store::LobbyHooks hooks,
                                                               const std::vector<std::string>& args) {
  std::unique_ptr<store::StoreBackend> backend;
  // Without a port the backend stays null, and that is how the stack is built offline; the
  // function then has no failing path.
  if (g_options.port) {
    auto connected = store::StandInBackend::connect(*g_options.port, g_options.user);
    if (!connected) return engine::fail(connected.error());
    backend = std::move(connected).value();
  }
  auto stack = std::make_unique<StoreStack>();
  stack->steam = std::make_unique<store::Steam>(std::move(backend));
  // Later members are built on references to earlier ones. StoreStack declares them in this same
  // order, so destruction runs lobby, kestro, steam and no reference outlives its object.
  stack->kestro = std::make_unique<store::SteamKestro>(*stack->steam);
  stack->kestro->start();
  // Overwrites whatever the caller put in these two hooks; the others pass through untouched.
  hooks.filter = [](std::string_view text) { return net::ProfanityFilter::filter(text); };
  hooks.version = [] { return std::string(sim::VERSION); };
  stack->lobby = std::make_unique<store::SteamLobby>(*stack->steam, *stack->kestro, std::move(hooks));
  stack->lobby->start(args);
  return stack;
}

int run_store_command(const Args& args, std::ostream& out, std::ostream& err) {
  int port = -1;
  std::optional<std::string> workshop;
  if ((args.size() == 2 || (args.size() == 4 && args[2] == "--workshop")) && args[0] == "--port") {
    const std::string& text = args[1];
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // All bad input ends as -1: "80x" stops before the end of the text, "70000" parses but is out
    // of range, and an empty text gives an error code.
    if (ec != std::errc() || ptr != text.data() + text.size() || port < 0 || port > 65535) port = -1;
    if (args.size() == 4) workshop = args[3];
  }
  if (port < 0) {
    err << "store: usage: store --port P (0 to 65535) [--workshop DIR]\n";
    return 2;
  }
  store::StoreService service;
  if (workshop) {
    // Done before listening, so a bad folder ends the command with no port printed.
    engine::Expected<int> items = service.serve_workshop(*workshop);
    if (!items) {
      err << "store: " << items.error() << "\n";
      return 1;
    }
  }
  engine::Expected<int> bound = service.listen(port);
  if (!bound) {
    err << "store: " << bound.error() << "\n";
    return 1;
  }
  // std::endl flushes; without it a reader on a pipe could wait for the port while run() blocks.
  out << "{\"port\": " << *bound << "}" << std::endl;
  // Set before the handlers are installed, so they find the service. It is cleared after run()
  // because service is a local, and a later signal then does nothing.
  g_running = &service;
  std::signal(SIGTERM, stop_on_signal);
  std::signal(SIGINT, stop_on_signal);
  service.run();
  g_running = nullptr;
  return 0;
}

}  // namespace tools
