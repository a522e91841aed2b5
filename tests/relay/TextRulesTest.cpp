// The relay's text rules: what a name, room name or chat line becomes, and which names are one.

#include "relay/RelayHub.h"
#include "relay/RelayTestSupport.h"
#include "relay/TextRules.h"

namespace relay_test {
namespace {

// The text before and after cleaning. max_chars counts code points and not bytes, and what names
// the case when it fails.
struct CleanCase {
  const char* what;
  std::string in;
  std::size_t max_chars;
  std::string out;
};

// The order of the steps decides several results. Trimming before the cut turns "   abcdef" with a
// limit of 3 into "abc", where cutting first would leave only spaces. Composing before the cut
// makes three pairs of e and accent into three letters, of which a limit of 2 keeps two. Line
// breaks become one space each and inner runs are not merged, so "\r\n" leaves two spaces. Of a
// terminal escape only the escape character goes, and its printable rest stays.
TEST(TextRulesTest, TextsAreCleanedNormalisedTrimmedAndCut) {
  const CleanCase cases[] = {
      {"plain text stays", "Alice", 32, "Alice"},
      {"spaces around are trimmed", "  Alice  ", 32, "Alice"},
      {"a leading no-break space is trimmed", "\u00a0Alice", 32, "Alice"},
      {"other Unicode spaces around are trimmed", "\u3000Alice\u2003", 32, "Alice"},
      {"a zero-width space is removed", "Al\u200bice", 32, "Alice"},
      {"a zero-width joiner, a direction mark and a byte-order mark are removed",
       "\ufeffA\u200dli\u200fce", 32, "Alice"},
      {"a single NUL is nothing", std::string(1, '\0'), 32, ""},
      {"only invisible characters is nothing", "\u200b\u200c\u2060\x01", 32, ""},
      {"a terminal escape loses its escape character", "\x1b[31mRed\x1b[0m", 32, "[31mRed[0m"},
      {"a bell and a delete are removed", "a\x07" "b\x7f" "c", 32, "abc"},
      {"tabs and line breaks become spaces", "one\ttwo\nthree\r\nfour", 32, "one two three  four"},
      {"line and paragraph separators become spaces", "a\u2028b\u2029c", 32, "a b c"},
      {"a combining accent is composed (NFC)", "Jose\u0301", 32, "Jos\u00e9"},
      {"a Hangul syllable typed in parts is composed", "\u1112\u1161\u11ab", 32, "\ud55c"},
      {"the cut counts code points", "\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9"},
      {"the cut comes after trimming", "   abcdef", 3, "abc"},
      {"the cut counts the composed letter once", "e\u0301e\u0301e\u0301", 2, "\u00e9\u00e9"},
      {"emoji stay", "Ann \U0001F525", 32, "Ann \U0001F525"},
  };
  for (const CleanCase& c : cases) {
    EXPECT_EQ(relay::clean_unicode_text(c.in, c.max_chars), c.out) << c.what;
    // What the hub keeps of a text is the same.
    EXPECT_EQ(relay::RelayHub::clean_text(engine::Variant(c.in), c.max_chars), c.out) << c.what;
  }
}

// Two names as typed, and whether a room must treat them as one.
struct SameCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(TextRulesTest, NamesAreOneWhenTheirCaseFoldingsAre) {
  const SameCase cases[] = {
      {"alice", "ALICE", true},          {"\u00c9\u00c9\u00c9", "\u00e9\u00e9\u00e9", true},
      {"\u0394\u03b9\u03ba", "\u03b4\u0399\u039a", true},  // Greek
      {"\u0416\u0443\u043a", "\u0436\u0423\u041a", true},  // Cyrillic
      {"STRASSE", "stra\u00dfe", true},  {"Jos\u00e9", "JOSE\u0301", true},
      {"Alice", "Alicia", false},        {"\u00e9", "e", false},
  };
  for (const SameCase& c : cases) {
    const std::string a = relay::name_key(relay::clean_unicode_text(c.a, 32));
    const std::string b = relay::name_key(relay::clean_unicode_text(c.b, 32));
    EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
  }
}

using RelayTextTest = RelayTest;

TEST_F(RelayTextTest, TwinNamesAreTakenAndInvisibleNamesAreNoNames) {
  auto host = client();
  // The host's own name takes the key that the first three tries run into: by its case folding, by
  // its composed form and after losing an invisible character.
  const std::string code = host_room(*host, "\u00c9\u00c9\u00c9");
  struct Try {
    std::string name;
    const char* answer;
  };
  const Try tries[] = {
      {"\u00e9\u00e9\u00e9", "That name is taken in this room."},
      {"E\u0301E\u0301E\u0301", "That name is taken in this room."},
      {"\u200b\u00c9\u00c9\u00c9", "That name is taken in this room."},
      {std::string(1, '\0'), "Enter a name."},
      {"\u200b\u200d", "Enter a name."},
  };
  // A fresh client for every try, so that each refusal is the answer to one join alone.
  for (const Try& t : tries) {
    auto guest = client();
    guest->call("player_join_game", {t.name, code, ""});
    EXPECT_EQ(guest->expect("room_join_deny").args, (engine::Array{t.answer})) << t.name;
  }
  auto guest = client();
  // This name passes, and the player list shows it as "Guest", without the no-break space in front
  // and the zero-width space behind.
  join(*host, *guest, code, "\u00a0Guest\u200b");
  host->call("fetch_room_info", {code});
  EXPECT_EQ(host->expect("receive_room_info").args[0].as_dictionary().get("players"),
            engine::Variant(engine::Array{"\u00c9\u00c9\u00c9", "Guest"}));
}

TEST_F(RelayTextTest, ChatAndRoomNamesReachOthersCleaned) {
  auto host = client();
  host->call("create_match", {"Host", true, "\x1b[2JRoom\u200b", "", true});
  host->expect("your_relay_id");
  const Call id = host->expect("receive_match_id");
  // Falls back to an empty code, so a reply without arguments fails in the join below instead of
  // being read past its end.
  const std::string code = id.args.empty() ? "" : id.args[0].as_string();
  auto guest = client();
  join(*host, *guest, code);
  guest->call("relay_room_chat", {"hi\x1b[31m\u202e there\x07"});
  // The escape character, the direction override and the bell are gone, while "[31m" stays as
  // harmless-looking text between "hi" and " there".
  EXPECT_EQ(host->expect("receive_room_chat").args, (engine::Array{"Guest", "hi[31m there", ""}));
  guest->call("relay_chat", {"\u200b\u200b"});  // nothing left: dropped
  guest->call("fetch_match_list");
  const Call list = guest->expect("receive_match_list");
  ASSERT_FALSE(list.args.empty());
  // The room list must hold exactly this one room before its first entry is read.
  ASSERT_EQ(list.args[0].as_array().size(), 1u);
  EXPECT_EQ(list.args[0].as_array()[0].as_dictionary().get("name"), engine::Variant("[2JRoom"));
  host->sync();
}

}  // namespace
}  // namespace relay_test
