// The lobby's packet layer on the stand-in store: addressing, the per-frame pump and its limits, the
// remote calls it carries, the session events, and a hostile member (or a stranger) who sends whatever
// it likes: nothing of it may reach a handling it is not heard for.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/MsgPack.h"
#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/StoreService.h"
#include "store/lobby/LobbyPackets.h"

namespace store {
namespace {

using engine::Array;
using engine::Bytes;
using engine::Dictionary;
using engine::Variant;

// The lobby as the player's machine knows it.
struct FakeSession : LobbyPacketSession {
  // Zero stands for none in each of these ids. A test sets just the roles it needs, and a session
  // left alone is in no lobby and has no opponent, nobody watched and no request pending.
  std::int64_t own = 0, lobby = 0, opponent = 0, owner = 0, challenging = 0, spectating = 0, requesting = 0;
  bool fighting = false;
  std::vector<std::int64_t> members;
  std::int64_t own_id() const override { return own; }
  std::int64_t lobby_id() const override { return lobby; }
  std::vector<std::int64_t> member_ids() const override { return members; }
  bool is_lobby_member(std::int64_t id) const override {
    return std::find(members.begin(), members.end(), id) != members.end();
  }
  std::int64_t opponent_id() const override { return opponent; }
  std::int64_t lobby_owner() const override { return owner; }
  std::int64_t challenging_id() const override { return challenging; }
  std::int64_t spectating_id() const override { return spectating; }
  std::int64_t requesting_to_spectate() const override { return requesting; }
  // The packet layer calls this itself once a pending spectate request is answered, so a test can
  // read requesting afterwards to see whether the request was taken as finished.
  void clear_requesting_to_spectate() override { requesting = 0; }
  bool is_fighting() const override { return fighting; }
};

// A process of the lobby: its adapter, its session and its packet layer, with a log of every handling.
struct Member {
  // The packet layer is built on the adapter and the session, so it is declared after both.
  // Members are destroyed in reverse order, which takes the layer down while the two it was given
  // still exist.
  std::unique_ptr<Steam> steam;
  std::int64_t id = 0;
  FakeSession session;
  std::unique_ptr<LobbyPackets> packets;
  // Three more forms are logged besides those listed: "handshake", "css:step" and
  // "disconnected:id". The order of entries is the order of handling, and several tests compare
  // the whole list, so a new callback that logs here changes their expected values.
  std::vector<std::string> handled;  // "key:sender", "rpc:func(n args)", "broadcast:func", "custom"
  std::vector<std::string> console;

  // Builds a new packet layer and hooks all its outlets to the two logs. The callbacks capture
  // this, so a Member must not move afterwards. Until listen has run, packets is null and frame
  // must not be called.
  void listen(const std::vector<std::string>& keys) {
    packets = std::make_unique<LobbyPackets>(*steam, session);
    packets->connect_store_signals();
    packets->console = [this](const std::string& line) { console.push_back(line); };
    for (const std::string& key : keys)
      packets->on_key(key, [this, key](std::int64_t sender, const Variant&, const Dictionary&) {
        // The sender logged is the one the layer passes in, not an id read from the packet, so a
        // forged field cannot make an entry look right.
        handled.push_back(key + ":" + std::to_string(sender));
      });
    // The number of arguments is logged, not their values: rpc_("f", 3) and rpc_("f", 4) both give
    // "rpc:f(1)".
    packets->rpc_received = [this](std::int64_t, const std::string& func, const Array& args) {
      handled.push_back("rpc:" + func + "(" + std::to_string(args.size()) + ")");
    };
    packets->broadcast_received = [this](std::int64_t, const std::string& func, const Array&) {
      handled.push_back("broadcast:" + func);
    };
    // The hook runs after the handlers of the keys, once for each packet that was let in, even if
    // none of its keys was heard. Tests therefore count "custom" to count packets, since one
    // packet can leave several entries.
    packets->_read_P2P_Packet_custom = [this](const Dictionary&) { handled.push_back("custom"); };
    packets->handshake_made.connect([this] { handled.push_back("handshake"); });
    packets->css_packet_received.connect(
        [this](const std::string& step) { handled.push_back("css:" + step); });
    packets->player_disconnected = [this](std::int64_t id) {
      handled.push_back("disconnected:" + std::to_string(id));
    };
  }
  // One frame: the store's pump, then the packet layer's.
  void frame() {
    // The callbacks run first so that a session request raised by a newcomer is answered before
    // the packets are read. That is how a newcomer's first packet can be handled in the same frame
    // as its request.
    steam->run_callbacks();
    packets->_read_All_P2P_Packets();
  }
  // Raw bytes, as a hostile client puts them on the store.
  void send_raw(std::int64_t to, const Bytes& bytes) {
    // Goes straight to the adapter, past the sender's own LobbyPackets, so none of the sending
    // checks apply and the receiver has to cope with whatever arrives.
    steam->sendP2PPacket(to, bytes, P2P_SEND_RELIABLE, 0);
  }
  // Encodes a well-formed frame but still skips the sending checks, which lets a test forge ids or
  // put a key in the hands of the wrong sender.
  void send(std::int64_t to, const Variant& frame) { send_raw(to, engine::encode_msgpack(frame)); }
};

// Remote calls, broadcasts and the handshake message are missing here because they come out
// through rpc_received, broadcast_received and handshake_made instead of a handler registered by
// key.
const std::vector<std::string> ALL_KEYS = {"challenge_from",
                                           "challenge_accepted",
                                           "replay_challenge_from",
                                           "replay_challenge_accepted",
                                           "replay_challenge_declined",
                                           "replay_mods_loaded",
                                           "match_quit",
                                           "match_settings_updated",
                                           "player_busy",
                                           "request_match_settings",
                                           "request_chat_history",
                                           "chat_history_response",
                                           "request_match_history",
                                           "match_history_response",
                                           "_packetName",
                                           "challenge_cancelled",
                                           "challenge_declined",
                                           "spectate_accept",
                                           "spectator_replay_update",
                                           "request_spectate",
                                           "spectate_ended",
                                           "spectate_declined",
                                           "spectator_sync_timers",
                                           "spectator_turn_ready",
                                           "spectator_tick_update",
                                           "spectator_player_forfeit"};

class LobbyPacketsTest : public testing::StandInStoreTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone. The wrapper stops this
    // one too, before it uses a port that may not be there.
    ASSERT_NO_FATAL_FAILURE(StandInStoreTest::SetUp());
    // The order of the names fixes the indices used by alice(), bob(), mallory(), carol() and
    // eve(). A new name belongs at the end.
    for (const char* name : {"alice", "bob", "mallory", "carol", "eve"}) {
      auto backend = StandInBackend::connect(port_, name);
      ASSERT_TRUE(backend) << backend.error();
      auto m = std::make_unique<Member>();
      m->steam = std::make_unique<Steam>(std::move(backend).value());
      m->id = m->steam->getSteamID();
      members_.push_back(std::move(m));
    }
    // Alice plays Bob, who owns the lobby; Mallory and Carol are members too; Eve is not in it.
    for (Member* m : {&alice(), &bob(), &mallory(), &carol()}) {
      // The session is filled in before listen, so the packet layer starts out with a complete
      // view of the lobby.
      m->session.own = m->id;
      m->session.lobby = FIRST_LOBBY_ID;
      m->session.owner = bob().id;
      m->session.members = {alice().id, bob().id, mallory().id, carol().id};
      m->listen(ALL_KEYS);
    }
    // Eve gets her own id and nothing else, so her lobby stays 0 and her member list empty. She
    // also listens, which lets tests call frame on all five alike.
    eve().session.own = eve().id;
    eve().listen(ALL_KEYS);
    // The pairing is set on both sides because each session answers for itself. Remote calls go to
    // the sender's opponent and are heard from the receiver's opponent, so a one-sided pairing
    // would lose them.
    alice().session.opponent = bob().id;
    bob().session.opponent = alice().id;
    // Every session accepted up front, so that a test sees only what it sends.
    for (auto& m : members_)
      for (auto& other : members_)
        if (m != other) m->steam->acceptP2PSessionWithUser(other->id);
  }
  void TearDown() override {
    // The adapters and packet layers go before the base fixture is torn down, while the store they
    // connected to is still set up.
    members_.clear();
    StandInStoreTest::TearDown();
  }
  Member& alice() { return *members_[0]; }
  Member& bob() { return *members_[1]; }
  Member& mallory() { return *members_[2]; }
  Member& carol() { return *members_[3]; }
  Member& eve() { return *members_[4]; }
  // Empties the logs and nothing else. Session fields and packets still waiting carry over into
  // the next case of a loop.
  void clear_logs() {
    for (auto& m : members_) {
      m->handled.clear();
      m->console.clear();
    }
  }

  // Held by pointer because the callbacks set in listen keep the address of their Member. A vector
  // of plain Members would move them when it grows.
  std::vector<std::unique_ptr<Member>> members_;
};

TEST_F(LobbyPacketsTest, APacketForEveryoneGoesOnceToEachOtherMemberAndToNobodyWhenAlone) {
  // The value names the sender because this key is refused when it names someone else. Any other
  // id would leave just "custom" in the logs.
  const Dictionary hello{{"request_chat_history", alice().id}};
  // With Alice as sole member, a send to 0 has no one to go to. The list is then restored and the
  // same packet sent again, so the single entry expected of each receiver covers both sends.
  alice().session.members = {alice().id};
  alice().packets->_send_P2P_Packet(0, hello);
  alice().session.members = {alice().id, bob().id, mallory().id, carol().id};
  alice().packets->_send_P2P_Packet(0, hello);
  for (Member* m : {&bob(), &mallory(), &carol()}) {
    m->frame();
    EXPECT_EQ(m->handled,
              (std::vector<std::string>{"request_chat_history:" + std::to_string(alice().id), "custom"}));
  }
  alice().frame();
  eve().frame();
  EXPECT_EQ(alice().handled, std::vector<std::string>{});
  EXPECT_EQ(eve().handled, std::vector<std::string>{});
  // A frame larger than the store's packet is not sent at all.
  alice().packets->_send_P2P_Packet(bob().id, Dictionary{{"request_chat_history", alice().id},
                                                         {"pad", std::string(MAX_LOBBY_PACKET_BYTES, 'x')}});
  // The pad alone is already as long as the limit, so the key and the encoding push the frame over
  // it. Bob's log is emptied first because it still holds the earlier hello.
  bob().handled.clear();
  bob().frame();
  EXPECT_EQ(bob().handled, std::vector<std::string>{});
  // The refusal happens on the sending side, so the message is on Alice's console and not on
  // Bob's.
  ASSERT_EQ(alice().console.size(), 1u);
  EXPECT_NE(alice().console[0].find("too large"), std::string::npos);
}

TEST_F(LobbyPacketsTest, RemoteCallsReachTheOpponentWithTheirArgumentsSpread) {
  struct Case {
    Variant arg;
    std::string heard;
  };
  // How the argument is spread: nil gives no arguments, an array gives one for each element, and
  // anything else, a dictionary included, is a single argument. Array{1, 2} thus arrives as f with
  // 2 arguments.
  const Case cases[] = {
      {Variant(), "rpc:f(0)"},
      {Variant(7), "rpc:f(1)"},
      {Variant(Dictionary{{"a", 1}}), "rpc:f(1)"},
      {Variant(Array{1, 2}), "rpc:f(2)"},
  };
  for (const Case& c : cases) alice().packets->rpc_("f", c.arg);
  bob().frame();
  std::vector<std::string> expected;
  // Each call is a packet of its own and is followed by its own "custom", so four calls make eight
  // entries, in the order sent.
  for (const Case& c : cases) {
    expected.push_back(c.heard);
    expected.push_back("custom");
  }
  EXPECT_EQ(bob().handled, expected);
  // Without an opponent nothing goes; a broadcast goes to every member, only for a broadcast call.
  alice().session.opponent = 0;
  // Three sends, of which one may arrive: the remote call has no opponent to go to,
  // end_turn_simulation is not a call that may be broadcast, and receive_style_save_request is.
  alice().packets->rpc_("f", Variant(1));
  alice().packets->broadcast_rpc("end_turn_simulation", Variant(Array{1, 2}));
  alice().packets->broadcast_rpc("receive_style_save_request", Variant(Array{1, "Alice", "Red"}));
  for (Member* m : {&bob(), &mallory(), &carol()}) {
    m->handled.clear();
    m->frame();
    EXPECT_EQ(m->handled, (std::vector<std::string>{"broadcast:receive_style_save_request", "custom"}));
  }
}

TEST_F(LobbyPacketsTest, FortyWaitingPacketsAreHandledThirtyTwoThenEightAndNoneOutsideALobby) {
  // Bob is Alice's opponent, so his packets may fill a whole frame's limit. Those of another
  // member would stop at SENDER_QUOTA.
  for (int i = 0; i < 40; ++i) bob().packets->rpc_("f", Variant(i));
  // Outside a lobby the frame handles nothing, yet the packets are not lost: all 40 turn up once
  // the lobby is set again, 32 in one frame and 8 in the next.
  alice().session.lobby = 0;
  alice().frame();
  EXPECT_EQ(alice().handled.size(), 0u);
  alice().session.lobby = FIRST_LOBBY_ID;
  alice().frame();
  EXPECT_EQ(std::count(alice().handled.begin(), alice().handled.end(), "custom"), PACKET_READ_LIMIT);
  alice().handled.clear();
  alice().frame();
  EXPECT_EQ(std::count(alice().handled.begin(), alice().handled.end(), "custom"), 8);
  // What waits here for one lobby is not handled in the next.
  for (int i = 0; i < 40; ++i) bob().packets->rpc_("f", Variant(i));
  // One frame in the old lobby handles 32 and leaves 8 waiting in the layer. Those 8 must be gone
  // after the change of lobby, and without this frame the test would not show that packets already
  // taken in are dropped too.
  alice().frame();
  alice().handled.clear();
  alice().session.lobby = FIRST_LOBBY_ID + 1;
  alice().frame();
  EXPECT_EQ(alice().handled.size(), 0u);
}

TEST_F(LobbyPacketsTest, AFlooderGetsItsQuotaAndLosesItsExcessWhileTheOpponentIsServedFirst) {
  // Names Mallory truthfully, so each packet is one that would be heard. What holds the flood back
  // is the limits, not the check of the sender.
  const Bytes flood = engine::encode_msgpack(Variant(Dictionary{{"request_spectate", mallory().id}}));
  // The flood is sent first, then Bob's five calls, then Carol's packet. In plain order of arrival
  // the 200 would use up the frame before either of them was reached.
  for (int i = 0; i < 200; ++i) mallory().send_raw(alice().id, flood);
  for (int i = 0; i < 5; ++i) bob().packets->rpc_("f", Variant(i));
  carol().packets->_send_P2P_Packet(alice().id, Dictionary{{"request_chat_history", carol().id}});
  alice().frame();
  const auto count = [&](const std::string& entry) {
    return std::count(alice().handled.begin(), alice().handled.end(), entry);
  };
  // All five calls carry one number and so log the same entry, which is why one string counts them
  // all.
  EXPECT_EQ(count("rpc:f(1)"), 5);
  // Bob's packets arrived after 200 of Mallory's and are still handled first, so the order of
  // service follows the role of the sender and not the time of arrival.
  EXPECT_EQ(alice().handled.front(), "rpc:f(1)");
  EXPECT_EQ(count("request_spectate:" + std::to_string(mallory().id)), static_cast<long>(SENDER_QUOTA));
  EXPECT_EQ(count("request_chat_history:" + std::to_string(carol().id)), 1);
  EXPECT_LE(alice().packets->waiting(mallory().id), MEMBER_QUEUE_LIMIT);
  // One line for the flood, not one for each packet of it.
  EXPECT_EQ(alice().console, std::vector<std::string>{"WARNING: dropping packets of " +
                                                      std::to_string(mallory().id) + ": too many waiting"});
  // What was kept of the flood drains at the quota, frame by frame.
  for (int frame = 0; frame < 20; ++frame) {
    // The count lambda reads the live log by reference, so clearing it makes each pass count a
    // single frame. Twenty frames have to be enough to empty a full queue at SENDER_QUOTA a frame;
    // a larger queue limit or a smaller quota may need more.
    alice().handled.clear();
    alice().frame();
    EXPECT_LE(count("request_spectate:" + std::to_string(mallory().id)), static_cast<long>(SENDER_QUOTA));
  }
  EXPECT_EQ(alice().packets->waiting(mallory().id), 0u);
}

// 500 refused packets of one member are one console line an interval, the next one counting those held
// back; another member's refusal has its own line.
TEST_F(LobbyPacketsTest, RefusedPacketsAreLoggedAtABoundedRatePerSenderWithACount) {
  // The clock stands still unless the test moves it, so the log interval cannot run out on a slow
  // machine.
  std::int64_t now = 1000;
  alice().packets->now_ms = [&now] { return now; };
  const std::vector<Bytes> refused = {
      Bytes{0xc1},                                    // not readable
      engine::encode_msgpack(Variant()),              // null
      engine::encode_msgpack(Variant(7)),             // not a dictionary
      engine::encode_msgpack(Variant(Dictionary())),  // empty
  };
  // Ten batches of 50, with frames in between to drain them. The count of 499 at the end comes out
  // only if every packet is read and refused, so none may be lost to a full queue on the way.
  for (int i = 0; i < 500; i += 50) {
    // The index runs through the four kinds in turn and starts at 0, so the first refusal, the one
    // that gets printed, is the unreadable packet.
    for (int j = 0; j < 50; ++j) mallory().send_raw(alice().id, refused[static_cast<std::size_t>(i + j) % 4]);
    for (int f = 0; f < 10; ++f) alice().frame();
  }
  // The clock has not moved since Mallory's line, so Carol's line shows that the interval is kept
  // for each sender separately.
  carol().send_raw(alice().id, refused[2]);
  for (int f = 0; f < 4; ++f) alice().frame();
  // Matches up to the id without a closing bracket, because a line that carries a count goes on
  // with "; 499 more" after the id.
  const auto lines_of = [&](std::int64_t sender) {
    std::vector<std::string> out;
    for (const std::string& line : alice().console)
      if (line.find("(from " + std::to_string(sender)) != std::string::npos) out.push_back(line);
    return out;
  };
  ASSERT_EQ(lines_of(mallory().id).size(), 1u) << ::testing::PrintToString(alice().console);
  // The reason is taken from the decoder itself, so rewording its error does not break the test.
  EXPECT_EQ(lines_of(mallory().id)[0], "ERROR: packet data is not readable: " +
                                           engine::decode_msgpack(refused[0]).error() + " (from " +
                                           std::to_string(mallory().id) + ")");
  EXPECT_EQ(lines_of(carol().id).size(), 1u);
  // Moves the clock by exactly one interval, which must already be enough for a new line.
  now += REFUSAL_LOG_INTERVAL_MS;
  mallory().send_raw(alice().id, refused[1]);
  for (int f = 0; f < 4; ++f) alice().frame();
  ASSERT_EQ(lines_of(mallory().id).size(), 2u);
  // Of Mallory's 500 refusals one was printed and 499 held back. The packet that triggers this
  // line is described by it and not counted, and Carol's refusal is not in the number either.
  EXPECT_EQ(lines_of(mallory().id)[1], "ERROR: packet data is null! (from " + std::to_string(mallory().id) +
                                           "; 499 more refused since the last line)");
}

TEST_F(LobbyPacketsTest, AMemberMayKeepOnlyItsShareOfBytesWaiting) {
  // The pad is 900 * 1024 = 921600 bytes, so a few packets reach the limit in bytes long before
  // their number matters.
  const Bytes big = engine::encode_msgpack(
      Variant(Dictionary{{"request_spectate", mallory().id}, {"pad", std::string(900u << 10, 'x')}}));
  for (int i = 0; i < 10; ++i) mallory().send_raw(alice().id, big);
  alice().frame();
  // Whole packets are kept, so the division rounds down: a packet that would pass the limit is
  // dropped entirely, not cut.
  const long kept = static_cast<long>(MEMBER_QUEUE_BYTES / big.size());
  // Over its key's cap, each one kept reaches only the extension hook.
  EXPECT_EQ(std::count(alice().handled.begin(), alice().handled.end(), "custom"), kept);
  EXPECT_EQ(std::count_if(
                alice().console.begin(), alice().console.end(),
                [](const std::string& line) { return line.find("dropping packets") != std::string::npos; }),
            1);
  // The second frame finds nothing, which shows that the excess was thrown away and not put off.
  alice().handled.clear();
  alice().frame();
  EXPECT_EQ(alice().handled, std::vector<std::string>{});
}

// Wraps the number 1 in the given count of arrays: nested(2) is [[1]]. As the value of a key it
// sits one level deeper, inside the dictionary of the frame.
Variant nested(int depth) {
  Variant v = 1;
  for (int i = 0; i < depth; ++i) v = Variant(Array{v});
  return v;
}

// One hostile packet each: what Alice (playing Bob; Bob owns the lobby) must make of it. Mallory and
// Carol are members, Eve is not.
TEST_F(LobbyPacketsTest, AHostileMemberOrAStrangerChangesNothingItIsNotHeardFor) {
  const std::int64_t a = alice().id, b = bob().id, m = mallory().id, e = eve().id;
  const std::string ms = std::to_string(m), bs = std::to_string(b);
  // An empty raw decides that frame is encoded and sent. The case for null needs raw bytes for the
  // same reason as the broken ones: a nil frame is the mark for looking at raw.
  struct Case {
    std::string what;
    Member* from;
    Variant frame;  // nil: raw bytes below
    Bytes raw;
    std::vector<std::string> heard;
  };
  // Long enough to pass the size cap of a quit while the frame stays well within what a packet may
  // hold, so the key is refused but the hook still runs.
  const std::string pad(2000, 'x');
  // Two kinds of refusal differ in heard. {"custom"} means the packet was let in but no key of it
  // was heard, through a wrong sender, role, type or size. An empty list means the whole packet
  // was turned away: a stranger's, or one that is unreadable, null, empty or no dictionary. In the
  // case with two valid keys the quit is expected before the settings although the packet names
  // the settings first.
  const std::vector<Case> cases = {
      {"a key that names another sender",
       &mallory(),
       Dictionary{{"request_match_settings", b}},
       {},
       {"custom"}},
      {"the array form of a challenge naming another",
       &mallory(),
       Dictionary{{"challenge_from", Array{b}}},
       {},
       {"custom"}},
      {"the array form of a challenge naming the sender",
       &mallory(),
       Dictionary{{"challenge_from", Array{m, "mods"}}},
       {},
       {"challenge_from:" + ms, "custom"}},
      {"a handshake from someone else",
       &mallory(),
       Dictionary{{"message", "handshake"}, {"from", b}},
       {},
       {"custom"}},
      {"a challenge answer for someone else",
       &mallory(),
       Dictionary{{"challenge_accepted", a}},
       {},
       {"custom"}},
      {"a remote call from a member who is not the opponent",
       &mallory(),
       Dictionary{{"rpc_data", Dictionary{{"func", "end_turn_simulation"}, {"arg", Array{5, 2}}}}},
       {},
       {"custom"}},
      {"a broadcast of a match call",
       &mallory(),
       Dictionary{{"rpc_broadcast", Dictionary{{"func", "player_emote"}, {"arg", Array{2, "gg"}}}}},
       {},
       {"custom"}},
      {"a broadcast of a style-save request",
       &mallory(),
       Dictionary{{"rpc_broadcast",
                   Dictionary{{"func", "receive_style_save_request"}, {"arg", Array{2, "M", "S"}}}}},
       {},
       {"broadcast:receive_style_save_request", "custom"}},
      {"settings from a member who does not own the lobby",
       &mallory(),
       Dictionary{{"match_settings_updated", Dictionary{{"stock", 9}}}},
       {},
       {"custom"}},
      {"a quit from a member who is not the opponent",
       &mallory(),
       Dictionary{{"match_quit", true}},
       {},
       {"custom"}},
      {"spectator data from a member not watched",
       &mallory(),
       Dictionary{{"spectator_tick_update", 50}},
       {},
       {"custom"}},
      {"a stranger asking for the chat record", &eve(), Dictionary{{"request_chat_history", e}}, {}, {}},
      {"a request for the chat record naming another",
       &mallory(),
       Dictionary{{"request_chat_history", b}},
       {},
       {"custom"}},
      {"a chat record from a member who does not own the lobby",
       &mallory(),
       Dictionary{{"chat_history_response", Dictionary{{"lobby", Array{}}, {"match", Dictionary{}}}}},
       {},
       {"custom"}},
      {"the owner's chat record of the wrong form",
       &bob(),
       Dictionary{{"chat_history_response", Dictionary{{"lobby", "all of it"}, {"match", Dictionary{}}}}},
       {},
       {"custom"}},
      {"the owner's chat record",
       &bob(),
       Dictionary{{"chat_history_response", Dictionary{{"lobby", Array{}}, {"match", Dictionary{}}}}},
       {},
       {"chat_history_response:" + bs, "custom"}},
      {"a match's chat record from a member not watched",
       &mallory(),
       Dictionary{{"match_history_response", Dictionary{{"match_key", "1_2"}, {"entries", Array{}}}}},
       {},
       {"custom"}},
      {"a request for a match's chat record without its key",
       &mallory(),
       Dictionary{{"request_match_history", m}},
       {},
       {"custom"}},
      {"a stranger's remote call",
       &eve(),
       Dictionary{{"rpc_data", Dictionary{{"func", "f"}, {"arg", Variant()}}}},
       {},
       {}},
      {"a stranger's handshake", &eve(), Dictionary{{"message", "handshake"}, {"from", e}}, {}, {}},
      {"a quit padded past its cap", &bob(), Dictionary{{"match_quit", true}, {"pad", pad}}, {}, {"custom"}},
      {"a quit of the wrong type", &bob(), Dictionary{{"match_quit", "yes"}}, {}, {"custom"}},
      {"a remote call without a name",
       &bob(),
       Dictionary{{"rpc_data", Dictionary{{"arg", 1}}}},
       {},
       {"custom"}},
      {"a remote call with a number for a name",
       &bob(),
       Dictionary{{"rpc_data", Dictionary{{"func", 7}}}},
       {},
       {"custom"}},
      {"a remote call with a long name",
       &bob(),
       Dictionary{{"rpc_data", Dictionary{{"func", std::string(100, 'f')}}}},
       {},
       {"custom"}},
      {"a side that is no side", &bob(), Dictionary{{"_packetName", "go_button_exploded"}}, {}, {"custom"}},
      {"a list instead of a dictionary", &bob(), Array{1, 2}, {}, {}},
      {"an empty dictionary", &bob(), Dictionary{}, {}, {}},
      {"null", &bob(), Variant(), engine::encode_msgpack(Variant()), {}},
      {"a frame nested too deep", &bob(), Dictionary{{"match_quit", nested(40)}}, {}, {}},
      {"bytes that are no frame", &bob(), Variant(), Bytes{0xc1, 0xff, 0x00}, {}},
      {"a header that claims more than it holds", &bob(), Variant(), Bytes{0xdd, 0xff, 0xff, 0xff, 0xff}, {}},
      {"a quit and the settings from the opponent who owns the lobby",
       &bob(),
       Dictionary{{"match_settings_updated", Dictionary{{"stock", 3}}}, {"match_quit", true}},
       {},
       {"match_quit:" + bs, "match_settings_updated:" + bs, "custom"}},
      {"the opponent's step of the character select",
       &bob(),
       Dictionary{{"_packetName", "go_button_pressed"}},
       {},
       {"css:go_button_pressed", "_packetName:" + bs, "custom"}},
      {"unknown keys only", &mallory(), Dictionary{{"character_list", Array{}}}, {}, {"custom"}},
  };
  for (const Case& c : cases) {
    clear_logs();
    if (c.raw.empty())
      c.from->send(a, c.frame);
    else
      c.from->send_raw(a, c.raw);
    // Alice comes first in the list, so anything she sent on or answered during her frame would be
    // read by the others in this same pass and show up in their logs.
    for (auto& member : members_) member->frame();
    EXPECT_EQ(alice().handled, c.heard) << c.what;
    for (Member* other : {&bob(), &mallory(), &carol(), &eve()})
      EXPECT_EQ(other->handled, std::vector<std::string>{}) << c.what << ": on " << other->id;
  }
}

TEST_F(LobbyPacketsTest, ASpectateAnswerIsHeardOnlyFromTheMemberAskedAndEndsTheRequest) {
  const std::int64_t m = mallory().id, c = carol().id;
  // Sets up a request already pending with Carol, without sending one, since the layer asks the
  // session whom it is waiting for.
  alice().session.requesting = c;
  // Mallory names herself correctly here, so the check of the sender's id passes and the answer
  // fails solely because Carol was the one asked.
  const Dictionary accept{
      {"spectate_accept", m}, {"match_data", Dictionary{}}, {"replay", Dictionary{}}, {"match_key", "1_2"}};
  mallory().send(alice().id, accept);
  alice().frame();
  EXPECT_EQ(alice().handled, std::vector<std::string>{"custom"});
  // The wrong answer must also leave the request open, or Mallory could cancel it and Carol's real
  // answer would go unheard.
  EXPECT_EQ(alice().session.requesting, c);
  // Works on a copy and changes just the id, so the two packets differ in nothing but who answers.
  Dictionary from_carol = accept.duplicate();
  from_carol.set("spectate_accept", c);
  carol().send(alice().id, from_carol);
  alice().handled.clear();
  alice().frame();
  EXPECT_EQ(alice().handled, (std::vector<std::string>{"spectate_accept:" + std::to_string(c), "custom"}));
  EXPECT_EQ(alice().session.requesting, 0);
}

TEST_F(LobbyPacketsTest, SessionFailuresEndTheMatchOnlyWhenTheFightingOpponentIsGone) {
  struct Case {
    std::int64_t code;
    bool opponent;
    bool fighting;
    std::string reason;
    bool disconnects;
  };
  // A disconnect needs all three at once: code 3 or 4, the opponent as the user, and a fight going
  // on. The rows after the first two each take away one of these. The warning is printed in every
  // case, and a code without a text of its own gives "unknown error 7".
  const Case cases[] = {
      {4, true, true, "connection timed out", true},
      {3, true, true, "target user isn't connected to Steam", true},
      {4, false, true, "connection timed out", false},
      {4, true, false, "connection timed out", false},
      {1, true, true, "target user not running the same game", false},
      {7, true, true, "unknown error 7", false},
  };
  for (const Case& c : cases) {
    clear_logs();
    alice().session.fighting = c.fighting;
    const std::int64_t who = c.opponent ? bob().id : mallory().id;
    // Called directly with the code, so the failure does not have to be provoked on the store.
    alice().packets->_on_P2P_Session_Connect_Fail(who, c.code);
    EXPECT_EQ(alice().console, std::vector<std::string>{"WARNING: Session failure with " +
                                                        std::to_string(who) + " [" + c.reason + "]."});
    EXPECT_EQ(alice().handled, c.disconnects ? std::vector<std::string>{"disconnected:" + std::to_string(who)}
                                             : std::vector<std::string>{});
  }
}

TEST_F(LobbyPacketsTest, EverySessionIsAcceptedButOnlyAMembersIsGreeted) {
  // Fresh processes for Dave (a stranger) and for Carol, whose sessions Alice has not accepted yet.
  auto backend = StandInBackend::connect(port_, "dave");
  ASSERT_TRUE(backend);
  // Dave just sends: listen is not called for him, so his packets stays null and he has no frame
  // to run.
  Member dave;
  dave.steam = std::make_unique<Steam>(std::move(backend).value());
  dave.id = dave.steam->getSteamID();
  dave.send(alice().id, Dictionary{{"request_chat_history", dave.id}});
  alice().frame();
  // An empty console means that Dave's session was accepted without a greeting, and also that
  // turning away a stranger's packet prints no line.
  EXPECT_EQ(alice().console, std::vector<std::string>{});
  alice().session.members.push_back(dave.id);
  bob().session.members.push_back(dave.id);
  // The first frame already accepted Dave's session, and an open session raises no new request.
  // Closing it makes his next packet ask again, now that he is a member.
  ASSERT_TRUE(alice().steam->closeP2PSessionWithUser(dave.id));
  dave.send(alice().id, Dictionary{{"request_chat_history", dave.id}});
  alice().frame();
  EXPECT_EQ(alice().console, std::vector<std::string>{"Sending P2P handshake to the lobby"});
  // One entry for two packets sent: the one from before he was a member is not handled late.
  EXPECT_EQ(alice().handled,
            (std::vector<std::string>{"request_chat_history:" + std::to_string(dave.id), "custom"}));
  // Dave's session request went to Alice alone, yet Bob hears the handshake, because the greeting
  // goes to the whole lobby.
  bob().frame();
  EXPECT_EQ(bob().handled, (std::vector<std::string>{"handshake", "custom"}));
}

}  // namespace
}  // namespace store
