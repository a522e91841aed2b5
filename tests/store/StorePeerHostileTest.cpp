// Two headless peers play a match in a stand-in store lobby while a hostile member, a raw client of the
// stand-in's protocol, does its worst: request floods, a chat flood, a connection that never reads,
// an impostor's name. Whatever it does, both peers print the same lines to the match's end.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/MsgPack.h"
#include "store/StoreService.h"
#include "store/StoreWire.h"
#include "store/StorePeerFixture.h"
#include "tools/MatchCommandTestSupport.h"

namespace store {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using tools::test::ScratchFolder;
using tools::test::SimRun;

// The stand-in's protocol spoken by hand: hello, then one request and one answer at a time (or, for
// the non-reader, requests only).
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // The whole answer ({"ok", "result"} or {"ok": false, "error"}); empty when the stream failed.
  Dictionary ask(const std::string& op, Array args = {}) {
    if (!connected_ || !send(op, std::move(args))) return {};
    engine::Expected<Dictionary> answer = recv_frame(fd_, 10000);
    return answer ? *answer : Dictionary();
  }
  Variant call(const std::string& op, Array args = {}) { return ask(op, std::move(args)).get("result"); }
  bool send(const std::string& op, Array args = {}) {
    return send_frame(fd_, Dictionary{{"op", op}, {"args", std::move(args)}}).ok();
  }
  // The events of one pump: [signal, args] pairs.
  Array pump() {
    const Variant events = call("run_callbacks");
    return events.is_array() ? events.as_array() : Array();
  }
  void send_packet(std::int64_t to, const Dictionary& packet) {
    call("sendP2PPacket", Array{to, engine::encode_msgpack(Variant(packet)), std::int64_t{2}, std::int64_t{0}});
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A lobby member by hand: it finds the lobby by its code, joins it, answers every challenge busy (so
// the peers play each other), and reads what comes to it.
class HostileMember {
 public:
  HostileMember(int port, const std::string& name) : client(port) {
    const Variant hello = client.call("hello", Array{name});
    id = hello.is_dictionary() ? hello.as_dictionary().get("steam_id", 0).as_int() : 0;
  }
  bool join(const std::string& code) {
    client.call("addRequestLobbyListStringFilter", Array{"code", code, std::int64_t{0}});
    client.call("requestLobbyList");
    for (int i = 0; i < 500 && lobby == 0; ++i) {
      for (const Variant& e : client.pump()) {
        const Array& pair = e.as_array();
        if (pair[0].as_string() == "lobby_match_list" && !pair[1].as_array()[0].as_array().empty())
          lobby = pair[1].as_array()[0].as_array()[0].as_int();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (lobby == 0) return false;
    client.call("joinLobby", Array{lobby});
    return true;
  }
  // Reads its events and packets; a challenge is answered busy.
  void serve() {
    for (const Variant& e : client.pump()) {
      const Array& pair = e.as_array();
      if (pair[0].as_string() == "p2p_session_request")
        client.call("acceptP2PSessionWithUser", Array{pair[1].as_array()[0]});
    }
    for (int n = 0; n < 64; ++n) {
      const Variant size = client.call("getAvailableP2PPacketSize", Array{std::int64_t{0}});
      if (!size.is_int() || size.as_int() <= 0) break;
      const Variant record = client.call("readP2PPacket", Array{size, std::int64_t{0}});
      if (!record.is_dictionary()) break;
      const Variant data = record.as_dictionary().get("data");
      if (!data.is_bytes()) continue;
      const engine::DecodeResult packet = engine::decode_msgpack(data.as_bytes());
      if (packet && packet->is_dictionary() && packet->as_dictionary().has("challenge_from"))
        client.send_packet(record.as_dictionary().get("steam_id_remote").as_int(),
                           Dictionary{{"player_busy", Variant()}});
    }
  }
  std::string member_data(std::int64_t member, const std::string& key) {
    const Variant v = client.call("getLobbyMemberData", Array{lobby, member, key});
    return v.is_string() ? v.as_string() : std::string();
  }
  // The two fighters, once both have started their match.
  std::pair<std::int64_t, std::int64_t> fighters() {
    const Variant count = client.call("getNumLobbyMembers", Array{lobby});
    std::vector<std::int64_t> started;
    for (std::int64_t i = 0; count.is_int() && i < count.as_int(); ++i) {
      const Variant m = client.call("getLobbyMemberByIndex", Array{lobby, i});
      if (m.is_int() && m.as_int() != id && member_data(m.as_int(), "status") == "fighting" &&
          member_data(m.as_int(), "game_started") == "true")
        started.push_back(m.as_int());
    }
    if (started.size() != 2) return {0, 0};
    return {started[0], started[1]};
  }

  RawClient client;
  std::int64_t id = 0;
  std::int64_t lobby = 0;
};

struct Hostility {
  const char* name;
  // What the member does once the match runs (`port` and the creator's name for the impostor); a
  // connection it returns stays open until the match is over.
  std::function<std::unique_ptr<RawClient>(HostileMember& self, std::int64_t a, std::int64_t b, int port,
                                           const std::string& creator)>
      act;
};

const Hostility HOSTILITIES[] = {
    {"RequestFloods",
     [](HostileMember& self, std::int64_t a, std::int64_t b, int, const std::string&) {
       for (int i = 0; i < 400; ++i)
         for (const std::int64_t fighter : {a, b}) {
           self.client.send_packet(fighter, Dictionary{{"request_spectate", self.id}});
           self.client.send_packet(fighter, Dictionary{{"request_chat_history", self.id}});
           self.client.send_packet(fighter, Dictionary{{"request_match_history", self.id}, {"match_key", "x"}});
         }
       return std::unique_ptr<RawClient>();
     }},
    {"ChatFlood",
     [](HostileMember& self, std::int64_t, std::int64_t, int, const std::string&) {
       for (int i = 0; i < 3000; ++i) self.client.call("sendLobbyChatMsg", Array{self.lobby, "spam " + std::to_string(i)});
       return std::unique_ptr<RawClient>();
     }},
    {"NonReader",
     [](HostileMember&, std::int64_t, std::int64_t, int port, const std::string&) {
       // A second connection of its own that asks for large answers and never reads one.
       auto lingering = std::make_unique<RawClient>(port);
       lingering->ask("hello", Array{"sloth"});
       const std::string url(2000, 'u');
       for (int i = 0; i < 256; ++i) lingering->ask("activateGameOverlayToWebPage", Array{url, std::int64_t{0}});
       for (int i = 0; i < 100; ++i) lingering->send("_test_overlay_calls");
       return lingering;
     }},
    {"Impostor",
     [](HostileMember& self, std::int64_t a, std::int64_t b, int port, const std::string& creator) {
       // Under the creator's name it is refused; under its own, a quit it sends is nobody's opponent's.
       RawClient impostor(port);
       EXPECT_EQ(impostor.ask("hello", Array{creator}).get("ok"), Variant(false));
       for (const std::int64_t fighter : {a, b}) self.client.send_packet(fighter, Dictionary{{"match_quit", true}});
       return std::unique_ptr<RawClient>();
     }},
};

class StorePeerHostile : public testing::StorePeerTest, public ::testing::WithParamInterface<Hostility> {};

TEST_P(StorePeerHostile, BothPeersPrintTheSameLinesToTheEnd) {
  const Hostility& hostility = GetParam();
  const ScratchFolder a("store-hostile-a"), b("store-hostile-b");
  const std::string match = a.write("match.json", tools::test::base_match_json(900, 140, 11));
  const std::string random = " --random 11";
  const std::string err_file = (a.path() / "stderr.txt").string();
  const std::string creator = "ann";
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" + (a.path() / "user").string() +
                              "' " + store_args(creator) + "peer --create-lobby " + match + random + " 2>'" +
                              err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  const engine::JsonResult first = engine::parse_json(std::string(line));
  ASSERT_TRUE(first && first->is_dictionary() && first->as_dictionary().get("lobby").is_string()) << line;
  const std::string code = first->as_dictionary().get("lobby").as_string();

  // The hostile member comes first, so the creator's first challenge is answered busy by it.
  HostileMember hostile(port_, "mallory");
  ASSERT_NE(hostile.id, 0);
  ASSERT_TRUE(hostile.join(code));
  SimRun joined;
  std::thread joiner([&] { joined = b.run(store_args("ben") + "peer --join-lobby " + code + random); });
  std::pair<std::int64_t, std::int64_t> fighters{0, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (fighters.first == 0 && std::chrono::steady_clock::now() < deadline) {
    hostile.serve();
    fighters = hostile.fighters();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(fighters.first, 0) << "the match never started";
  std::unique_ptr<RawClient> kept;
  if (fighters.first != 0) kept = hostility.act(hostile, fighters.first, fighters.second, port_, creator);
  std::string out = line;
  std::thread reader([&] {
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  });
  // The hostile member goes on reading what comes to it while the match plays.
  std::atomic<bool> done{false};
  std::thread serving([&] {
    while (!done) {
      hostile.serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  reader.join();
  const int status = ::pclose(pipe);
  joiner.join();
  done = true;
  serving.join();
  const std::string creator_err = engine::read_file(err_file).value_or("");
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << creator_err << "--- joiner:\n" << joined.err;
  ASSERT_EQ(joined.code, 0) << creator_err << "--- joiner:\n" << joined.err;
  EXPECT_EQ(out.substr(out.find('\n') + 1), joined.out);
  ASSERT_FALSE(joined.lines().empty());
  EXPECT_EQ(joined.lines().back().get("end"), Variant(true));
}

INSTANTIATE_TEST_SUITE_P(Members, StorePeerHostile, ::testing::ValuesIn(HOSTILITIES),
                         [](const ::testing::TestParamInfo<Hostility>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace store
