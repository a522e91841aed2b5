#pragma once
// Several game processes in one test: each has its own adapter on the stand-in store service, its
// store start-up and its lobby service. Packets between the lobby services go through an in-memory mesh
// that stands in for the packet layer: it delivers a packet at the receiver's next frame, with the
// sender the mesh knows, drops what comes from non-members, and hands the session's own keys to the
// lobby's handlers.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"

namespace store::testing {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

struct SentPacket {
  std::int64_t from = 0;
  std::int64_t to = 0;  // 0: every other member
  Dictionary packet;
};

class PacketMesh;

class MeshPackets : public LobbyPacketLayer {
 public:
  MeshPackets(PacketMesh& mesh, SteamLobby& lobby) : mesh_(mesh), lobby_(lobby) {}
  void _read_All_P2P_Packets() override;
  void _send_P2P_Packet(std::int64_t target, const Dictionary& packet_data) override;
  void _make_P2P_Handshake() override { ++handshakes; }

  std::deque<std::pair<std::int64_t, Dictionary>> inbox;
  int handshakes = 0;

 private:
  PacketMesh& mesh_;
  SteamLobby& lobby_;
};

class PacketMesh {
 public:
  std::map<std::int64_t, MeshPackets*> by_id;
  std::vector<SentPacket> sent;

  // Packets with this key sent by `from` since the log was last cleared.
  std::vector<SentPacket> sent_with(const std::string& key, std::int64_t from = 0) const {
    std::vector<SentPacket> out;
    for (const SentPacket& p : sent)
      if (p.packet.has(key) && (from == 0 || p.from == from)) out.push_back(p);
    return out;
  }
  // As an account that may be no member at all would send it.
  void deliver(std::int64_t from, std::int64_t to, const Dictionary& packet) {
    if (auto it = by_id.find(to); it != by_id.end())
      it->second->inbox.emplace_back(from, packet.duplicate(true));
  }
};

inline void MeshPackets::_send_P2P_Packet(std::int64_t target, const Dictionary& packet_data) {
  const std::int64_t me = lobby_.own_id();
  mesh_.sent.push_back({me, target, packet_data.duplicate(true)});
  if (target != 0) {
    mesh_.deliver(me, target, packet_data);
    return;
  }
  for (const LobbyMember& m : lobby_.LOBBY_MEMBERS)
    if (m.steam_id != me) mesh_.deliver(me, m.steam_id, packet_data);
}

inline void MeshPackets::_read_All_P2P_Packets() {
  std::deque<std::pair<std::int64_t, Dictionary>> due = std::move(inbox);
  inbox.clear();
  for (auto& [sender, packet] : due) {
    if (!lobby_.is_lobby_member(sender)) continue;
    lobby_.p2p_packet_sender = sender;
    if (const Variant* v = packet.find("match_settings_updated"))
      lobby_._on_match_settings_updated(sender, *v);
    if (const Variant* v = packet.find("request_match_settings"))
      lobby_._on_request_match_settings(sender, *v);
    for (std::string_view key : SteamLobby::chat_keys())
      if (const Variant* v = packet.find(std::string(key))) lobby_._on_chat_packet(key, sender, *v, packet);
  }
}

// One process: adapter, start-up, lobby and what its signals said.
struct Game {
  std::unique_ptr<Steam> steam;
  std::unique_ptr<SteamKestro> kestro;
  std::unique_ptr<SteamLobby> lobby;
  std::unique_ptr<MeshPackets> packets;
  std::int64_t id = 0;
  bool busy_mode = false;
  std::vector<std::int64_t> disconnected;
  std::vector<std::string> errors;
  int joined = 0;
  std::vector<std::string> failures;
  std::vector<std::vector<LobbyMember>> announced;
  std::vector<Dictionary> settings_received;
  std::vector<Array> lists;
  std::vector<std::string> users_joined, users_left;
  // What the session was told (with the lobby's own packet layer, see `game`).
  struct Assigned {
    std::int64_t own_side = 0, side1 = 0, side2 = 0;
    Dictionary replay;  // a replay challenge's replay, empty for an ordinary match
    bool operator==(const Assigned&) const = default;
  };
  std::vector<Assigned> assigned;
  int reloads = 0;
  std::set<std::int64_t> blocked;
  int block_saves = 0;
  std::vector<std::string> console;
  std::optional<Dictionary> live_match;
  Dictionary frames;
};

class SessionTest : public StandInStoreTest {
 protected:
  void TearDown() override {
    games_.clear();
    StandInStoreTest::TearDown();
  }

  // A game on the stand-in (or offline with online = false). With store_packets the lobby uses its own
  // packet layer over the stand-in's peer-to-peer packets instead of the mesh.
  Game& game(const std::string& user, const std::vector<std::string>& args = {}, bool online = true,
             bool store_packets = false) {
    auto g = std::make_unique<Game>();
    std::unique_ptr<StoreBackend> backend;
    if (online) {
      auto connected = StandInBackend::connect(port_, user);
      EXPECT_TRUE(connected) << connected.error();
      if (connected) backend = std::move(connected).value();
    }
    g->steam = std::make_unique<Steam>(std::move(backend));
    g->kestro = std::make_unique<SteamKestro>(*g->steam);
    g->kestro->start();
    Game* raw = g.get();
    LobbyHooks hooks;
    hooks.lobby_busy_mode = [raw] { return raw->busy_mode; };
    hooks.set_lobby_busy_mode = [raw](bool on) { raw->busy_mode = on; };
    hooks.version = [] { return std::string("1.4 Modded"); };
    hooks.filter = [](std::string_view text) {
      std::string out(text);
      for (std::size_t at = out.find("darn"); at != std::string::npos; at = out.find("darn"))
        out.replace(at, 4, "####");
      return out;
    };
    hooks.player_disconnected = [raw](std::int64_t id) { raw->disconnected.push_back(id); };
    hooks.game_error = [raw](const std::string& text) { raw->errors.push_back(text); };
    hooks.reload = [raw] { ++raw->reloads; };
    hooks.is_blocked = [raw](std::int64_t id) { return raw->blocked.contains(id); };
    hooks.blocked_users = [raw] {
      std::vector<std::string> list;
      for (std::int64_t id : raw->blocked) list.push_back(std::to_string(id));
      return list;
    };
    hooks.save_blocked_users = [raw](const std::vector<std::string>& list) {
      raw->blocked.clear();
      for (const std::string& id : list) raw->blocked.insert(std::stoll(id));
      ++raw->block_saves;
    };
    hooks.console = [raw](const std::string& line) { raw->console.push_back(line); };
    hooks.assign_players = [raw](std::int64_t own, std::int64_t s1, std::int64_t s2) {
      raw->assigned.push_back({own, s1, s2, {}});
    };
    hooks.assign_players_for_replay_challenge = [raw](const Dictionary& replay, std::int64_t own,
                                                      std::int64_t s1, std::int64_t s2) {
      raw->assigned.push_back({own, s1, s2, replay.duplicate(true)});
    };
    hooks.live_match_data = [raw] { return raw->live_match; };
    hooks.replay_frames = [raw] { return raw->frames.duplicate(true); };
    hooks.set_replay_frames = [raw](const Dictionary& f) { raw->frames = f.duplicate(true); };
    hooks.reset_replay_frames = [raw] { raw->frames = Dictionary(); };
    g->lobby = std::make_unique<SteamLobby>(*g->steam, *g->kestro, std::move(hooks));
    g->id = g->kestro->STEAM_ID;
    if (!store_packets) {
      g->packets = std::make_unique<MeshPackets>(mesh_, *g->lobby);
      g->lobby->set_packet_layer(g->packets.get());
      if (g->id != 0) mesh_.by_id[g->id] = g->packets.get();
    }
    SteamLobby& l = *g->lobby;
    l.join_lobby_success.connect([raw] { ++raw->joined; });
    l.join_lobby_failed.connect([raw](const std::string& why) { raw->failures.push_back(why); });
    l.retrieved_lobby_members.connect(
        [raw](const std::vector<LobbyMember>& m) { raw->announced.push_back(m); });
    l.received_match_settings.connect([raw](const Dictionary& s) { raw->settings_received.push_back(s); });
    l.lobby_match_list_received.connect([raw](const Array& a) { raw->lists.push_back(a); });
    l.user_joined.connect([raw](const std::string& n) { raw->users_joined.push_back(n); });
    l.user_left.connect([raw](const std::string& n) { raw->users_left.push_back(n); });
    // What the room screen does on every data update.
    l.lobby_data_update.connect([&l](std::int64_t, std::int64_t, std::int64_t) { l._get_Lobby_Members(); });
    l.start(args);
    games_.push_back(std::move(g));
    return *games_.back();
  }

  static void frame(Game& g, std::int64_t elapsed_ms = 16) {
    g.kestro->process_frame();
    g.lobby->process_frame(elapsed_ms);
  }
  // A few frames on every game, so that what one wrote reaches the others.
  void settle(int frames = 3) {
    for (int i = 0; i < frames; ++i)
      for (auto& g : games_) frame(*g);
  }
  // `owner` creates a public lobby and enters it.
  std::int64_t open_lobby(Game& owner, std::int64_t size = 4) {
    owner.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, size);
    settle();
    EXPECT_NE(owner.lobby->LOBBY_ID, 0);
    return owner.lobby->LOBBY_ID;
  }
  void enter(Game& g, std::int64_t lobby_id) {
    const int before = g.joined;
    g.lobby->join_lobby(lobby_id);
    settle();
    EXPECT_EQ(g.joined, before + 1);
    EXPECT_EQ(g.lobby->LOBBY_ID, lobby_id);
  }

  PacketMesh mesh_;
  std::vector<std::unique_ptr<Game>> games_;
};

}  // namespace store::testing
