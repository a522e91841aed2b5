#include "tools/PeerCommand.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/ModFingerprint.h"
#include "mods/ModSession.h"
#include "mods/chars/HeadlessCharacters.h"
#include "net/Network.h"
#include "net/chars/ModLists.h"
#include "net/chars/RegistryBinding.h"
#include "net/chars/StoreChallengeLists.h"
#include "net/direct/DirectLink.h"
#include "net/relay/BeastRelaySocket.h"
#include "net/relay/RelayLink.h"
#include "net/store/StoreLink.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/GhostPreview.h"
#include "sim/replay/ReplayMods.h"
#include "sim/replay/Version.h"
#include "sim/style/StyleFiles.h"
#include "store/lobby/LobbyPackets.h"
#include "tools/MatchScript.h"
#include "tools/StoreCommand.h"

namespace tools {

namespace {

constexpr const char* USAGE =
    "usage: stillframe-sim peer --host PORT MATCH.json [--actions ACTIONS.json | --random SEED]\n"
    "                           [--save-replay NAME]\n"
    "       stillframe-sim peer --join HOST:PORT [--actions ACTIONS.json | --random SEED]\n"
    "                           [--save-replay NAME]\n"
    "       stillframe-sim peer --relay URL --create MATCH.json [--actions ACTIONS.json | --random SEED]\n"
    "       stillframe-sim peer --relay URL --room CODE [--actions ACTIONS.json | --random SEED]\n"
    "       stillframe-sim peer --relay URL --spectate CODE\n"
    "       stillframe-sim --store 127.0.0.1:P --store-user NAME peer --create-lobby MATCH.json [...]\n"
    "       stillframe-sim --store 127.0.0.1:P --store-user NAME peer --join-lobby CODE [...]\n"
    "       stillframe-sim --store 127.0.0.1:P --store-user NAME peer --spectate-lobby CODE\n"
    "  --resync-at TICK  at its first turn from TICK on, this peer asks for a resync (the other peer\n"
    "                agrees) before it plays the turn; both rebuild the match and play on\n"
    "  PORT          the direct link's port (0: any free one, printed on stderr)\n"
    "  URL           a relay server, ws://HOST:PORT; --create opens a room and prints {\"room\": CODE}\n"
    "                first, --room joins the room with that code, --spectate watches its match and\n"
    "                prints the same lines once it has ended\n"
    "  ACTIONS.json  as for run, naming both sides; this peer plays the side the session gives it\n"
    "  --create-lobby opens a store lobby, prints {\"lobby\": CODE} first and challenges the first member\n"
    "                to come; --join-lobby joins the lobby with that code and takes the first challenge;\n"
    "                --spectate-lobby asks a fighter there to watch its match and prints the same lines\n"
    "                once it has ended\n"
    "  --replay-challenge SIDE  --create-lobby's file is a saved replay instead: its first member is\n"
    "                challenged to resume it from its last turn, this peer playing SIDE (1 or 2)\n"
    "  --random SEED this peer's side picks at random once its list has run out\n"
    "  --preview     before each of its turns this peer plays the ghost preview of its pick to its end,\n"
    "                as the game does while a player chooses (mods' hooks run in it too)\n"
    "  --style FILE  this peer's side wears the style of a style file (the guest sends it with its\n"
    "                pick, the host puts both sides' styles into the match it sends)\n"
    "  --mods DIR    (before or after peer) this peer runs the mods of DIR: it registers with them and\n"
    "                their character packages, and plays their custom fighters by fighter id when both\n"
    "                peers hold the same package (else neither starts the match)\n";

// How long a peer is waited for: to join, to send the match, to answer in a turn.
constexpr auto PEER_WAIT = std::chrono::seconds(30);

// The store's pump while a peer plays over a store lobby: the lobby's packets carry the session.
std::function<void(std::int64_t)> g_store_pump;
// When the store opponent quit or went in the middle of the match: a wait for it ends once what it
// sent before has had OPPONENT_GONE_GRACE to land, not after the whole PEER_WAIT. A peer that holds
// every input it needs still plays its match to the end.
std::optional<std::chrono::steady_clock::time_point> g_opponent_gone;
constexpr auto OPPONENT_GONE_GRACE = std::chrono::seconds(2);
// Store spectators get the frames at a turn start at most this often (and from the lobby's own timer).
constexpr auto SPECTATOR_TURN_UPDATE_PACE = std::chrono::milliseconds(1000);
// A game window plays the ticks after the last turn in real time, this many a second; a peer at its
// end stays in the session that long, and END_GRACE more, unless the other side leaves first.
constexpr std::int64_t WINDOW_TICKS_PER_SECOND = 60;
constexpr auto END_GRACE = std::chrono::milliseconds(500);

// Polls the session until done() holds, the session ends or the wait runs out; the reason on failure.
template <typename Done>
std::optional<std::string> wait_for(net::Network& network, const std::string& what, Done done) {
  const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  auto last = std::chrono::steady_clock::now();
  for (int idle = 0;; ++idle) {
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    if (g_store_pump) g_store_pump(elapsed);
    network.update(elapsed);
    last = now;
    if (done()) return std::nullopt;
    if (!network.multiplayer_active) return "the session ended while waiting for " + what;
    if (g_opponent_gone && now > *g_opponent_gone + OPPONENT_GONE_GRACE)
      return "the other peer left the match while waiting for " + what;
    if (now > limit) return "no answer from the other peer while waiting for " + what;
    // Spin briefly first: a turn's answer on loopback comes within microseconds.
    if (idle > 200) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Ends the session; a relay link still pacing out its last calls sends them before the peer exits,
// since the other side may be waiting on them.
void end_session(net::Network& network) {
  network.end_game();
  const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  for (net::RelayLink* link = network.relay_link();
       link && link->draining() && std::chrono::steady_clock::now() < limit;) {
    link->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// With --mods the session registers with the mods' record and this machine's package lists, and asks
// the custom fighter registry which fighters both machines hold; the online load is the registry's.
void bind_custom_fighters(HeadlessMatch& match, net::Network& network) {
  mods::ModSession* session = match.mod_session();
  mods::chars::HeadlessCharacters* custom = match.custom_characters();
  if (!session || !custom) return;
  mods::chars::CustomCharacters& registry = custom->registry();
  const net::chars::ModLists lists = net::chars::own_mod_lists(registry, session->loader().active_mods);

  const mods::ModFingerprint fingerprint(session->loader().active_mods);
  const std::string version = network.version.is_string() ? network.version.as_string() : std::string(sim::VERSION);
  engine::Dictionary payload = fingerprint.registration_payload(version, network.charloader_enabled);
  net::chars::write_mod_lists(payload, lists);
  network.version = payload;
  network.match_mods = net::chars::match_mods_without_fighters(fingerprint.match_mods(), lists);

  net::chars::bind_registry(network, registry);
  network.character_display_name = [](const std::string& name) {
    return mods::chars::isCustomChar(name) ? mods::chars::getCharName(name)
                                           : sim::CharacterRegistry::character_display_name(name);
  };
  network.load_match_characters = [custom](const engine::Dictionary& match_data) {
    std::vector<std::string> missing;
    if (engine::Expected<void> loaded = custom->load_for_match(match_data); !loaded) {
      engine::log_warning("Peer", loaded.error());
      const engine::Variant selected = match_data.get("selected_characters", {});
      for (const std::int64_t side : {1, 2}) {
        const engine::Variant pick = selected.is_dictionary() ? selected.as_dictionary().get(side, {}) : engine::Variant();
        const engine::Variant name = pick.is_dictionary() ? pick.as_dictionary().get("name", {}) : engine::Variant();
        if (!name.is_string() || !mods::chars::isCustomChar(name.as_string())) continue;
        const auto& loaded_ids = custom->registry().loadedChars;
        if (std::find(loaded_ids.begin(), loaded_ids.end(), name.as_string()) == loaded_ids.end())
          missing.push_back(mods::chars::getCharName(name.as_string()));
      }
    }
    return missing;
  };
}

struct PeerOptions {
  bool host = false;
  bool spectate = false;
  bool store = false;
  std::string relay_url, room_code;
  std::string address;
  std::int64_t port = 0;
  std::string match_path, actions_path, replay_name, style_path;
  std::optional<std::int64_t> seed;
  std::optional<std::int64_t> resync_at;
  bool preview = false;
  // A replay challenge: the side the challenger plays.
  std::optional<std::int64_t> replay_side;
};

int parse(const Args& args, PeerOptions& options, std::ostream& err) {
  bool side_given = false;
  bool relay_form = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool valued = arg == "--host" || arg == "--join" || arg == "--actions" || arg == "--random" ||
                        arg == "--save-replay" || arg == "--relay" || arg == "--create" || arg == "--room" ||
                        arg == "--spectate" || arg == "--resync-at" || arg == "--style" ||
                        arg == "--create-lobby" || arg == "--join-lobby" || arg == "--spectate-lobby" ||
                        arg == "--replay-challenge";
    if (valued && i + 1 == args.size()) return usage_error(err, "peer", arg + " needs a value", USAGE);
    if (arg == "--host" || arg == "--join") {
      if (side_given) return usage_error(err, "peer", "give one of --host and --join", USAGE);
      side_given = true;
      options.host = arg == "--host";
      std::string value = args[++i];
      if (!options.host) {
        const std::size_t colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
          return usage_error(err, "peer", "--join needs HOST:PORT", USAGE);
        options.address = value.substr(0, colon);
        value = value.substr(colon + 1);
      }
      const std::optional<std::int64_t> port = parse_seed(value);
      if (!port || *port < (options.host ? 0 : 1) || *port > 65535)
        return usage_error(err, "peer", "the port \"" + value + "\" is not one of 1..65535", USAGE);
      options.port = *port;
    } else if (arg == "--relay") {
      options.relay_url = args[++i];
    } else if (arg == "--create" || arg == "--room" || arg == "--spectate") {
      if (side_given) return usage_error(err, "peer", "give one of --create, --room and --spectate", USAGE);
      side_given = true;
      options.host = arg == "--create";
      options.spectate = arg == "--spectate";
      relay_form = true;
      (options.host ? options.match_path : options.room_code) = args[++i];
    } else if (arg == "--create-lobby" || arg == "--join-lobby" || arg == "--spectate-lobby") {
      if (side_given)
        return usage_error(err, "peer", "give one of --create-lobby, --join-lobby and --spectate-lobby",
                           USAGE);
      side_given = true;
      options.host = arg == "--create-lobby";
      options.spectate = arg == "--spectate-lobby";
      options.store = true;
      (options.host ? options.match_path : options.room_code) = args[++i];
    } else if (arg == "--actions") {
      options.actions_path = args[++i];
    } else if (arg == "--save-replay") {
      options.replay_name = args[++i];
    } else if (arg == "--style") {
      options.style_path = args[++i];
    } else if (arg == "--preview") {
      options.preview = true;
    } else if (arg == "--resync-at") {
      options.resync_at = parse_seed(args[++i]);
      if (!options.resync_at || *options.resync_at < 0)
        return usage_error(err, "peer", "the tick \"" + args[i] + "\" is no whole number from 0", USAGE);
    } else if (arg == "--replay-challenge") {
      options.replay_side = parse_seed(args[++i]);
      if (!options.replay_side || (*options.replay_side != 1 && *options.replay_side != 2))
        return usage_error(err, "peer", "the side \"" + args[i] + "\" is not 1 or 2", USAGE);
    } else if (arg == "--random") {
      options.seed = parse_seed(args[++i]);
      if (!options.seed)
        return usage_error(err, "peer", "the seed \"" + args[i] + "\" is no whole number", USAGE);
    } else if (arg.rfind("-", 0) == 0) {
      return usage_error(err, "peer", "unknown option \"" + arg + "\"", USAGE);
    } else if (options.match_path.empty()) {
      options.match_path = arg;
    } else {
      return usage_error(err, "peer", "unexpected argument \"" + arg + "\"", USAGE);
    }
  }
  if (!side_given) return usage_error(err, "peer", "give --host PORT or --join HOST:PORT", USAGE);
  if (options.store && !store_options().port)
    return usage_error(err, "peer", "a store lobby needs --store 127.0.0.1:P before peer", USAGE);
  if (!options.relay_url.empty() != relay_form)
    return usage_error(err, "peer", "--relay URL goes with --create MATCH.json or --room CODE", USAGE);
  if (options.host && options.match_path.empty())
    return usage_error(err, "peer", "missing MATCH.json", USAGE);
  if (!options.host && !options.match_path.empty())
    return usage_error(err, "peer", "the host sends the match; a joining peer takes no MATCH.json", USAGE);
  if (options.spectate && (!options.actions_path.empty() || options.seed || !options.replay_name.empty() ||
                           options.resync_at || !options.style_path.empty()))
    return usage_error(err, "peer", "a spectator plays nothing: --spectate takes no actions", USAGE);
  if (options.replay_side && !(options.store && options.host))
    return usage_error(err, "peer", "--replay-challenge goes with --create-lobby REPLAY", USAGE);
  if (options.replay_side && !options.actions_path.empty())
    return usage_error(err, "peer", "a replay challenge plays on with --random, not --actions", USAGE);
  if (!options.actions_path.empty() && options.seed)
    return usage_error(err, "peer", "give one of --actions and --random", USAGE);
  return 0;
}

// Polls a spectating session (which sends nothing of its own) until done(), or until the wait runs out.
// Once the match is being watched, the wait runs only while the relay is gone: a match is watched for
// as long as it lasts, however long the players think.
template <typename Done>
bool watch_until(net::Network& network, Done done) {
  auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  auto last = std::chrono::steady_clock::now();
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (network.relay_spectating && network.relay_connected()) limit = now + PEER_WAIT;
    if (now > limit) return false;
    network.update(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Watches the room's match through the relay until it has ended, then plays its frames back.
int spectate(const PeerOptions& options, std::ostream& out, std::ostream& err) {
  net::Network network;
  std::string last_error, declined;
  bool failed = false, closed = false;
  std::optional<engine::Dictionary> watched;
  network.game_error.connect([&](const std::string& text) { last_error = text; });
  network.connection_failed.connect([&] { failed = true; });
  network.spectate_declined.connect(
      [&](const std::string& reason) { declined = reason.empty() ? "closed" : reason; });
  network.room_closed.connect([&](const std::string&, const std::string&) { closed = true; });
  network.received_spectator_match_data.connect([&](const engine::Dictionary& data) { watched = data; });
  const auto fail = [&](const std::string& why) {
    err << "peer: " << (last_error.empty() ? why : last_error) << "\n";
    end_session(network);
    return EXIT_RUN_FAILED;
  };
  // A room whose second player has not come yet is asked again until the wait runs out.
  const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  while (!watched) {
    std::unique_ptr<net::BeastRelaySocket> socket = net::BeastRelaySocket::open(options.relay_url);
    if (!socket) {
      err << "peer: the relay URL \"" << options.relay_url << "\" is not ws://HOST:PORT\n";
      return EXIT_BAD_INPUT;
    }
    declined.clear();
    network.request_spectate(std::move(socket), "Spectator", options.room_code);
    if (!watch_until(network, [&] { return watched || !declined.empty() || failed; }) || failed)
      return fail("could not watch room " + options.room_code + " on " + options.relay_url);
    if (watched) break;
    if (declined != "not_in_game" || std::chrono::steady_clock::now() > limit)
      return fail("the room " + options.room_code + " declined the spectator (" + declined + ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto finished = [&] {
    const engine::Variant* f = network.relay_spectator_frames.find("finished");
    return f && f->is_bool() && f->as_bool();
  };
  if (!watch_until(network, [&] { return finished() || closed || failed; }) || !finished())
    return fail("the match did not end while watched");
  network.end_spectate();
  network.end_game();

  HeadlessMatch match;
  if (engine::Expected<void> kept = match.replays().replace_frames(network.relay_spectator_frames); !kept)
    return fail("the watched frames were refused: " + kept.error());
  engine::Dictionary record = watched->duplicate(true);
  record.set("replay", true);
  if (const sim::GameStartResult started = match.start(record); !started)
    return fail("the watched match could not start: " + started.error());
  sim::GameTurnLoop loop;
  return play_match(match, loop, PlayOptions{}, out, err);
}

// Pumps the store until done() holds; the reason when the wait runs out or `failure` is set.
template <typename Done>
std::optional<std::string> wait_store(StoreStack& stack, const std::string& what, const std::string& failure,
                                      Done done) {
  const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  auto last = std::chrono::steady_clock::now();
  while (!done()) {
    if (!failure.empty()) return failure;
    const auto now = std::chrono::steady_clock::now();
    if (now > limit) return "no answer while waiting for " + what;
    stack.process_frame(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// Finds the lobby with that code and joins it.
std::optional<std::string> join_store_lobby(StoreStack& stack, const std::string& code,
                                            const std::string& failure) {
  store::SteamLobby& lobby = *stack.lobby;
  engine::Array found;
  bool listed = false;
  const auto listening = lobby.lobby_match_list_received.connect([&](const engine::Array& ids) {
    found = ids;
    listed = true;
  });
  lobby.request_lobby_list(code);
  std::optional<std::string> why = wait_store(stack, "the lobby search", failure, [&] { return listed; });
  lobby.lobby_match_list_received.disconnect(listening);
  if (why) return why;
  if (found.empty()) return "no store lobby has the code " + code;
  lobby.join_lobby(found[0].as_int());
  return wait_store(stack, "the lobby", failure, [&] { return lobby.connected(); });
}

// Joins the store lobby with that code, asks a fighter there to watch its match until the match has
// ended, then plays the frames back. A fighter still in its character select is asked again.
int spectate_store(const PeerOptions& options, std::ostream& out, std::ostream& err) {
  store::LobbyHooks hooks;
  engine::Dictionary frames;
  std::string failure;
  hooks.set_replay_frames = [&](const engine::Dictionary& f) { frames = f.duplicate(true); };
  hooks.reset_replay_frames = [&] { frames = engine::Dictionary(); };
  hooks.game_error = [&](const std::string& text) { failure = text; };
  // A spectator takes no challenge: it answers busy.
  hooks.lobby_busy_mode = [] { return true; };
  engine::Expected<std::unique_ptr<StoreStack>> opened = open_store_stack(std::move(hooks));
  if (!opened) {
    err << "peer: the store is not reachable: " << opened.error() << "\n";
    return EXIT_RUN_FAILED;
  }
  StoreStack& stack = **opened;
  store::SteamLobby& lobby = *stack.lobby;
  lobby.lobby_data_update.connect(
      [&lobby](std::int64_t, std::int64_t, std::int64_t) { lobby._get_Lobby_Members(); });
  const auto fail = [&](const std::string& why) {
    err << "peer: " << why << "\n";
    lobby.leave_spectate();
    lobby.leave_Lobby();
    return EXIT_RUN_FAILED;
  };
  lobby.join_lobby_failed.connect([&](const std::string& why) { failure = why; });
  if (auto why = join_store_lobby(stack, options.room_code, failure)) return fail(*why);
  std::optional<engine::Dictionary> watched;
  bool declined = false;
  lobby.received_spectator_match_data.connect([&](const engine::Dictionary& data) { watched = data; });
  lobby.spectate_declined.connect([&] { declined = true; });
  const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
  while (!watched) {
    if (std::chrono::steady_clock::now() > limit)
      return fail("no match to watch in lobby " + options.room_code);
    std::int64_t fighter = 0;
    for (const store::LobbyMember& m : lobby.LOBBY_MEMBERS)
      if (m.status == store::STATUS_FIGHTING && fighter == 0) fighter = m.steam_id;
    if (fighter == 0) {
      // Nobody fights yet.
      stack.process_frame(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (lobby.REQUESTING_TO_SPECTATE == 0) {
      declined = false;
      failure.clear();
      lobby.request_spectate(fighter);
    }
    (void)wait_store(stack, "the fighter", "", [&] { return watched || declined; });
    if (!watched) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The watch lasts as long as the match; it ends with the last frames or with the fighter's match.
  const auto finished = [&] { return frames.get("finished", false).to_bool(false); };
  while (!finished() && lobby.SPECTATING)
    stack.process_frame(1), std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!finished()) return fail("the match did not end while watched");
  lobby.end_spectate();
  stack.process_frame(0);

  HeadlessMatch match;
  if (engine::Expected<void> kept = match.replays().replace_frames(frames); !kept)
    return fail("the watched frames were refused: " + kept.error());
  engine::Dictionary record = watched->duplicate(true);
  record.erase("replay");
  record.set("replay", true);
  if (const sim::GameStartResult started = match.start(record); !started)
    return fail("the watched match could not start: " + started.error());
  sim::GameTurnLoop loop;
  return play_match(match, loop, PlayOptions{}, out, err);
}

}  // namespace

int run_peer_command(const Args& args, std::ostream& out, std::ostream& err) {
  PeerOptions options;
  if (const int code = parse(args, options, err); code != 0) return code;
  if (options.spectate)
    return options.store ? spectate_store(options, out, err) : spectate(options, out, err);

  // The match lives as long as the session: a replay challenge resumes into its replay manager.
  HeadlessMatch match;
  engine::Dictionary record;
  ActionScript script;
  // A replay challenge's challenger sends the saved replay: its match data and its frames.
  engine::Dictionary challenge_frames;
  if (options.replay_side) {
    sim::ReplayReadResult loaded = match.replays().load_replay(options.match_path);
    if (!loaded) {
      err << "peer: " << options.match_path << ": " << loaded.error() << "\n";
      return EXIT_BAD_INPUT;
    }
    record = loaded->match_data;
    challenge_frames = match.replays().frames().duplicate(true);
    match.replays().init();
  } else if (options.host &&
             !read_match_inputs("peer", options.match_path, options.actions_path, record, script, err)) {
    return EXIT_BAD_INPUT;
  }
  if (!options.host && !options.actions_path.empty()) {
    const JsonFileResult actions = read_json_object(options.actions_path);
    engine::Expected<ActionScript> parsed =
        actions ? ActionScript::from_json(*actions)
                : engine::Expected<ActionScript>(engine::fail(actions.error()));
    if (!parsed) {
      err << "peer: " << options.actions_path << ": " << parsed.error() << "\n";
      return EXIT_BAD_INPUT;
    }
    script = std::move(*parsed);
  }

  // This side's look: the style file passes the same check as any style from elsewhere.
  engine::Variant own_style;
  if (!options.style_path.empty()) {
    const sim::StyleResult style = sim::load_style_file(options.style_path);
    if (!style) {
      err << "peer: " << options.style_path << ": " << style.error() << "\n";
      return EXIT_BAD_INPUT;
    }
    own_style = sim::style_to_variant(*style);
  }

  net::Network network;
  bind_custom_fighters(match, network);
  std::string last_error;
  network.game_error.connect([&](const std::string& text) {
    // The first error is the reason: the disconnect that follows a refused join says less.
    if (last_error.empty()) last_error = text;
    // Before a match is bound an error refuses the session (another build, other mods, a taken
    // name): the waits end now, not when the other side gives up.
    if (!network.game && network.multiplayer_active) network.stop_multiplayer();
  });
  const auto fail = [&](const std::string& why) {
    err << "peer: " << (last_error.empty() ? why : last_error) << "\n";
    end_session(network);
    return EXIT_RUN_FAILED;
  };

  std::optional<engine::Dictionary> received;
  network.match_locked_in.connect([&](const engine::Dictionary& data) { received = data; });
  // The guest's pick with its style, checked. A headless guest names no character (it plays what the
  // host sends); a player's pick names the fighter it chose, and its side plays that.
  bool guest_picked = false;
  engine::Variant guest_character, guest_style;
  network.character_selected.connect(
      [&](std::int64_t side, const engine::Variant& character, const engine::Variant& style) {
        if (!options.host || side == network.player_id) return;
        guest_picked = true;
        guest_character = character;
        guest_style = style;
      });
  const bool relay = !options.relay_url.empty();
  std::unique_ptr<net::BeastRelaySocket> socket;
  if (relay && !(socket = net::BeastRelaySocket::open(options.relay_url))) {
    err << "peer: the relay URL \"" << options.relay_url << "\" is not ws://HOST:PORT\n";
    return EXIT_BAD_INPUT;
  }
  sim::Game* live_game = nullptr;
  engine::Dictionary live_record;
  // The replay an accepted replay challenge resumes, and (own side, side 1's account, side 2's).
  std::optional<engine::Dictionary> hooks_fired_replay;
  std::array<std::int64_t, 3> replay_sides{};
  // A store lobby: the accepted challenge gives the sides, and the session's link opens on the lobby's
  // packets against the member it names.
  std::unique_ptr<StoreStack> stack;
  struct PumpReset {
    ~PumpReset() {
      g_store_pump = nullptr;
      g_opponent_gone.reset();
    }
  } pump_reset;
  if (options.store) {
    store::LobbyHooks hooks;
    hooks.assign_players = [&](std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
      auto* layer = dynamic_cast<store::SteamLobbyPackets*>(stack->lobby->packet_layer());
      if (!layer) return;
      network.start_steam_mp(std::make_unique<net::StoreLink>(layer->packets(), stack->lobby->own_id(),
                                                              own_side == 1 ? side2 : side1, own_side == 1),
                             options.host ? "Host" : "Guest");
    };
    // A replay challenge: both sides open the link the same way and resume the replay once both are
    // registered.
    hooks.assign_players_for_replay_challenge = [&](const engine::Dictionary& replay, std::int64_t own_side,
                                                    std::int64_t side1, std::int64_t side2) {
      hooks_fired_replay = replay.duplicate(true);
      replay_sides = {own_side, side1, side2};
      stack->lobby->hooks().assign_players(own_side, side1, side2);
      // The opponent may resume and send its first turn before this side's wait below ends.
      network.take_store_sides(own_side, side1, side2);
    };
    hooks.game_error = [&](const std::string& text) { last_error = text; };
    // The opponent quit or its process went in the middle of the match: it ends now, not after a wait.
    hooks.player_disconnected = [&](std::int64_t) {
      if (live_game && !live_game->game_finished && !g_opponent_gone) g_opponent_gone = std::chrono::steady_clock::now();
    };
    net::chars::bind_challenge_lists(hooks, network);
    // A spectator is let in once the match plays, and is sent the whole frames.
    hooks.live_match_data = [&]() -> std::optional<engine::Dictionary> {
      if (!live_game) return std::nullopt;
      return live_record;
    };
    hooks.replay_frames = [&] {
      return live_game ? engine::Dictionary(live_game->replay_frames).duplicate(true)
                       : challenge_frames.duplicate(true);
    };
    engine::Expected<std::unique_ptr<StoreStack>> opened = open_store_stack(std::move(hooks));
    if (!opened) return fail("the store is not reachable: " + opened.error());
    stack = std::move(opened).value();
    store::SteamLobby& lobby = *stack->lobby;
    // What the room screen does on every data update.
    lobby.lobby_data_update.connect(
        [&lobby](std::int64_t, std::int64_t, std::int64_t) { lobby._get_Lobby_Members(); });
    g_store_pump = [&](std::int64_t ms) { stack->process_frame(ms); };
    std::string failure;
    lobby.join_lobby_failed.connect([&](const std::string& why) { failure = why; });
    const auto wait_store = [&](const std::string& what, auto done) -> std::optional<std::string> {
      const auto limit = std::chrono::steady_clock::now() + PEER_WAIT;
      auto last = std::chrono::steady_clock::now();
      while (!done()) {
        if (!failure.empty()) return failure;
        const auto now = std::chrono::steady_clock::now();
        if (now > limit) return "no answer while waiting for " + what;
        g_store_pump(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return std::nullopt;
    };
    bool declined = false;
    lobby.challenge_declined.connect([&] { declined = true; });
    if (options.host) {
      lobby.create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
      if (auto why =
              wait_store("the lobby", [&] { return lobby.connected() && !lobby.get_lobby_code().empty(); }))
        return fail(*why);
      out << "{\"lobby\":" << engine::to_json_text(engine::Variant(lobby.get_lobby_code())) << "}\n";
      out.flush();
      // Members come in any order, and one that answers busy (a spectator) is passed over.
      std::set<std::int64_t> asked;
      while (!network.multiplayer_active) {
        std::int64_t rival = 0;
        if (auto why = wait_store("a member to play", [&] {
              for (const store::LobbyMember& m : lobby.LOBBY_MEMBERS)
                if (m.steam_id != lobby.own_id() && !asked.contains(m.steam_id) && rival == 0)
                  rival = m.steam_id;
              return rival != 0;
            }))
          return fail(*why);
        asked.insert(rival);
        declined = false;
        if (options.replay_side)
          lobby.replay_challenge_user(*lobby.get_lobby_member(rival), record, *options.replay_side);
        else
          lobby.challenge_user(*lobby.get_lobby_member(rival));
        if (auto why =
                wait_store("the challenge's answer", [&] { return network.multiplayer_active || declined; }))
          return fail(*why);
      }
    } else {
      engine::Array found;
      bool listed = false;
      lobby.lobby_match_list_received.connect([&](const engine::Array& ids) {
        found = ids;
        listed = true;
      });
      lobby.request_lobby_list(options.room_code);
      if (auto why = wait_store("the lobby search", [&] { return listed; })) return fail(*why);
      if (found.empty()) return fail("no store lobby has the code " + options.room_code);
      lobby.join_lobby(found[0].as_int());
      if (auto why = wait_store("the lobby", [&] { return lobby.connected(); })) return fail(*why);
      if (auto why = wait_store("a challenge", [&] { return lobby.CHALLENGER_STEAM_ID != 0; }))
        return fail(*why);
      if (lobby.REPLAY_FULL_DATA.is_dictionary())
        lobby.accept_replay_challenge();
      else
        lobby.accept_challenge();
      if (!network.multiplayer_active) return fail("the challenge could not be taken");
    }
  }
  // In a relay room each side readies once the other is in: a flag sent before then reaches nobody.
  network.player_list_changed.connect([&] {
    if (relay && network.players.size() == 2 && !network.relay_ready) {
      network.set_ready(true);
      network.request_ready_state();
    }
  });
  if (options.host && relay) {
    std::string code;
    network.match_code_received.connect([&](const std::string& c) { code = c; });
    network.host_game_relay(std::move(socket), "Host");
    if (auto why = wait_for(network, "the relay's room", [&] { return !code.empty(); })) return fail(*why);
    out << "{\"room\":" << engine::to_json_text(engine::Variant(code)) << "}\n";
    out.flush();
  } else if (options.host && !options.store) {
    if (network.host_game_direct("Host", options.port) != 0) return fail("");
    err << "peer: hosting on port " << static_cast<net::DirectLink*>(network.link())->port() << "\n";
    err.flush();
  }
  // The start of a locked-in match, as the game makes it (below).
  std::string refused;
  int refusals = 0;
  bool activated = false, pressed = false;
  network.match_refused.connect([&](const std::string& why) {
    if (refused.empty()) refused = why;
    ++refusals;
  });
  network.start_activated.connect([&] { activated = true; });
  network.start_pressed.connect([&] { pressed = true; });
  if (hooks_fired_replay) {
    // Both sides know the sides and the replay; each resumes it once the other is registered.
    if (auto why = wait_for(network, "the other peer", [&] { return network.players.size() == 2; }))
      return fail(*why);
    std::optional<engine::Dictionary> resumed;
    network.match_ready.connect([&](const engine::Dictionary& data) { resumed = data; });
    network.player_id = replay_sides[0];
    network.network_ids = {{1, replay_sides[1]}, {2, replay_sides[2]}};
    network.replay_manager = &match.replays();
    network.assign_players_for_replay_challenge(*hooks_fired_replay);
    if (!resumed) return fail("the replay challenge's replay could not be resumed");
    record = *resumed;
  } else if (options.host) {
    // A relay room starts as its waiting room starts it: both players ready (readied above), then
    // the host assigns the sides and opens the character select on both machines.
    if (auto why = wait_for(network, relay ? "a peer to join and ready" : "a peer to join", [&] {
          return network.players.size() == 2 && (!relay || network.peer_ready);
        }))
      return fail(*why);
    network.assign_players();
    if (auto why = wait_for(network, "the sides", [&] { return network.ids_synced; })) return fail(*why);
    if (relay) {
      network.clear_ready();
      network.begin_game();
    }
    if (auto why = wait_for(network, "the other peer's pick", [&] { return guest_picked; }))
      return fail(*why);
    // The guest's side plays the fighter its player chose, as the game's select sends it: the guest
    // refuses a match without its own pick.
    if (guest_character.as_dictionary().get("name") != engine::Variant("")) {
      const engine::Variant chars = record.get("selected_characters");
      engine::Dictionary picks = chars.is_dictionary() ? chars.as_dictionary().duplicate(true) : engine::Dictionary{};
      picks.set(net::Network::opponent_player_id(network.player_id), guest_character);
      record.set("selected_characters", picks);
    }
    // Each side wears its own style where it gave one; the rest of the match file stands.
    const engine::Variant given = record.get("selected_styles");
    engine::Dictionary styles =
        given.is_dictionary() ? given.as_dictionary().duplicate(true) : engine::Dictionary{{1, {}}, {2, {}}};
    if (!own_style.is_nil()) styles.set(network.player_id, own_style);
    if (!guest_style.is_nil()) styles.set(net::Network::opponent_player_id(network.player_id), guest_style);
    if (!own_style.is_nil() || !guest_style.is_nil()) record.set("selected_styles", styles);
    // The match carries the host's mods, as the game's does.
    if (match.mod_session()) record.set(std::string(sim::MATCH_MODS_KEY), network.match_mods.duplicate(true));
    network.rpc_("send_match_data", {record});
  } else {
    bool failed = false;
    network.connection_failed.connect([&] { failed = true; });
    if (options.store) {
      // The link opened with the accept.
    } else if (relay) {
      // In the room this side readies as a player would (readied above), and picks once the host
      // opens the select.
      network.join_game_relay(std::move(socket), "Guest", options.room_code);
    } else if (network.join_game_direct(options.address, options.port, "Guest") != 0) {
      return fail("");
    }
    bool select_opened = false;
    network.start_game.connect([&] { select_opened = true; });
    network.character_select_open = true;
    if (auto why = wait_for(network, "the sides", [&] { return network.ids_synced || failed; }))
      return fail(*why);
    if (relay && !failed)
      if (auto why = wait_for(network, "the host's character select", [&] { return select_opened || failed; }))
        return fail(*why);
    if (!failed) network.select_character(engine::Dictionary{{"name", ""}}, own_style);
    if (auto why = wait_for(network, "the match data", [&] { return received.has_value() || failed; }))
      return fail(*why);
    if (failed && relay) return fail("could not join room " + options.room_code + " on " + options.relay_url);
    if (failed) return fail("could not reach " + options.address + ":" + std::to_string(options.port));
    network.character_select_open = false;
    record = *received;
  }
  if (!hooks_fired_replay) {
    // Each machine loads and checks the locked-in match (its mods, both picks' availability, its
    // fighters); the guest reports it has, and only then does the host's start start both. A machine
    // that lacks a fighter tells both instead, and neither plays.
    network.ready_locked_in_match(record);
    if (options.host) {
      if (auto why = wait_for(network, "the other peer to load the match",
                              [&] { return activated || !refused.empty(); }))
        return fail(*why);
      if (refused.empty()) network.press_start();
    } else if (auto why = wait_for(network, "the host's start", [&] { return pressed || !refused.empty(); })) {
      return fail(*why);
    }
    if (!refused.empty()) {
      // The other peer is told too, or tells this one: the session ends once both know (or the
      // other has gone), so that neither is left waiting.
      (void)wait_for(network, "the other peer's refusal", [&] { return refusals >= 2; });
      err << "peer: " << refused << "\n";
      end_session(network);
      return EXIT_RUN_FAILED;
    }
  }

  if (const sim::GameStartResult started = match.start(record); !started) {
    return fail("the match could not start: " + started.error());
  }
  // In a store lobby the members list the match from its fighters' data, as the game's window writes it.
  if (stack && stack->lobby) {
    store::SteamLobby& lobby = *stack->lobby;
    if (lobby.LOBBY_ID != 0 && lobby.OPPONENT_ID != 0 && !lobby.SPECTATING && lobby.is_fighting()) {
      const engine::Variant chars = record.get("selected_characters", {});
      if (chars.is_dictionary()) {
        const engine::Variant own = chars.as_dictionary().get(engine::Variant(lobby.PLAYER_SIDE), {});
        if (own.is_dictionary() && own.as_dictionary().get("name", {}).is_string())
          lobby.steam().setLobbyMemberData(lobby.LOBBY_ID, "character", own.as_dictionary().get("name").as_string());
      }
      lobby.on_match_started();
    }
  }
  // A resync replaces the match: always the current one.
  sim::Game* game = &match.game();
  // The resync's rebuild, as the main scene makes it: the match asks for its playback.
  bool rebuild = false;
  const auto watch_playback = [&] { game->playback_requested.connect([&] { rebuild = true; }); };
  watch_playback();
  // A headless peer has no player to ask: it agrees to every resync.
  network.resim_requested.connect([&] { network.answer_resim_request(true); });
  bool resync_asked = false;
  network.game = game;
  network.notify_match_live();
  live_record = record.duplicate(true);
  live_game = game;
  const std::int64_t own = network.player_id;
  const std::int64_t opponent = net::Network::opponent_player_id(own);
  std::optional<RandomPlay> random;
  if (options.seed) random.emplace(*options.seed);
  bool released = false;
  network.simulation_released.connect([&] { released = true; });

  sim::GameTurnLoop loop;
  auto next_spectator_update = std::chrono::steady_clock::now();
  std::int64_t last_line_tick = game->current_tick - 1;
  std::int64_t last_turn_tick = game->current_tick;
  bool submitted = true;
  for (std::int64_t frame = 0; frame < match.frame_limit(); ++frame) {
    if (rebuild) {
      rebuild = false;
      if (const sim::GameStartResult rebuilt = match.rebuild(); !rebuilt)
        return fail("the match could not be rebuilt for the resync: " + rebuilt.error());
      game = &match.game();
      watch_playback();
      network.game = game;
      live_game = game;
      network.undo_finished();
      network.auto_ = false;
      // The turn the resync took back opens again and is reported again, as after an undo.
      last_line_tick = -1;
      submitted = true;
      continue;
    }
    match.frame(loop);
    if (game->game_finished) {
      out << end_line(*game) << "\n";
      game->simulate_one_tick();
      if (stack && !stack->lobby->SPECTATORS.empty()) {
        // The last frames go to the store spectators, who leave once they have them.
        engine::Dictionary frames = engine::Dictionary(game->replay_frames).duplicate(true);
        frames.set("finished", true);
        stack->lobby->update_spectators(frames);
        (void)wait_store(*stack, "the spectators", "", [&] { return stack->lobby->SPECTATORS.empty(); });
      }
      if (!network.relay_spectators.empty()) {
        // The end goes to the spectators before the room closes: the count's answer comes after it.
        network.push_spectator_updates();
        bool counted = false;
        network.player_count_received.connect([&](std::int64_t) { counted = true; });
        network.request_player_count();
        // The other player may close the room first; its own end went out the same way.
        (void)wait_for(network, "the relay", [&] { return counted; });
      }
      // Leaving at once would end a window's match before it has played to this end.
      const auto until = std::chrono::steady_clock::now() + END_GRACE +
                         std::chrono::milliseconds((game->current_tick - last_turn_tick) * 1000 /
                                                   WINDOW_TICKS_PER_SECOND);
      (void)wait_for(network, "the other side's end", [&] {
        return network.players.size() < 2 || std::chrono::steady_clock::now() > until;
      });
      end_session(network);
      if (options.replay_name.empty()) return 0;
      game->push_replay_frames();
      const sim::ReplaySaveResult saved = match.replays().save_replay(game->match_data, options.replay_name);
      if (!saved) {
        err << "peer: the replay was not written: " << saved.error() << "\n";
        return EXIT_RUN_FAILED;
      }
      out << "{\"saved\":" << engine::to_json_text(engine::Variant(saved.file_name)) << "}\n";
      return 0;
    }
    // A rebuilt match replays its record first; its turns open once it plays live again.
    if (match.replays().playback) continue;
    if (loop.is_waiting_on_player(*game) && game->current_tick != last_line_tick) {
      last_line_tick = last_turn_tick = game->current_tick;
      out << turn_line(*game) << "\n";
      network.push_spectator_updates();
      // Spectators get the frames as they stand, at a pace they can take (a headless turn takes
      // microseconds, the frames of a long match a megabyte); with none nothing is copied.
      if (stack && !stack->lobby->SPECTATORS.empty() &&
          std::chrono::steady_clock::now() >= next_spectator_update) {
        next_spectator_update = std::chrono::steady_clock::now() + SPECTATOR_TURN_UPDATE_PACE;
        stack->lobby->update_spectators(engine::Dictionary(game->replay_frames).duplicate(true));
      }
      submitted = false;
    }
    if (submitted || !match.both_turns_open()) continue;
    submitted = true;

    network.player_objects = {{1, game->get_player(1)}, {2, game->get_player(2)}};
    if (options.resync_at && !resync_asked && game->current_tick >= *options.resync_at) {
      // Both sides rebuild to the last turn both recorded and play on from there.
      resync_asked = true;
      network.request_softlock_fix();
      if (auto why = wait_for(network, "the resync", [&] { return rebuild; })) return fail(*why);
      continue;
    }
    // One turn: agree on the tick, lock in our side, and take the other's from its reveal.
    network.rpc_("end_turn_simulation", {game->current_tick, own});
    engine::Dictionary mine = script.has_next(own) || !random ? script.next(own) : random->pick(*game, own);
    if (options.preview && sim::GhostPreview::may_preview(*game)) {
      std::array<std::optional<sim::GhostChoice>, 2> choices;
      choices[own == 2 ? 1 : 0] =
          sim::GhostChoice{mine.get("action").as_string(), mine.get("data"), mine.get("extra")};
      sim::GhostPreview ghost(*game, match.tree().get_root(), choices);
      ghost.run_to_end(&match.tree());
    }
    if (!match.submit(own, mine, out)) mine = continue_record();
    network.submit_action(mine.get("action").as_string(), mine.get("data"), mine.get("extra"));
    if (auto why = wait_for(network, "the other side's action",
                            [&] { return network.action_inputs[opponent].set || rebuild; }))
      return fail(*why);
    if (rebuild) continue;
    // Cleared before the release goes out, so nothing of the next turn can arrive first.
    released = false;
    network.reset_action_inputs();
    network.sync_tick();
    if (auto why = wait_for(network, "the other side to go on", [&] { return released || rebuild; }))
      return fail(*why);
  }
  return fail("the match stopped advancing at tick " + std::to_string(game->current_tick));
}

}  // namespace tools
