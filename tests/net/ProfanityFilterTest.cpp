// The word filter over chat lines and names.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/ProfanityFilter.h"

namespace net {
namespace {

// An empty string counts as masked, because nothing outside the symbols is found in it. A caller
// must therefore check the length separately if an empty result would be wrong.
bool all_mask(std::string_view text) {
  return text.find_first_not_of(ProfanityFilter::MASK_SYMBOLS) == std::string_view::npos;
}

TEST(ProfanityFilter, MasksListedEntriesAndNothingElse) {
  struct Case {
    const char* what;
    std::string text;
    // Where masks stand in the result ('*'), the rest unchanged.
    std::string pattern;
  };
  // A match inside a word masks only the entry: "bitchy" keeps its "y". A two-word entry masks its
  // space too, so "screw you" becomes nine symbols, but it needs exactly one space to match.
  const Case cases[] = {
      {"empty", "", ""},
      {"clean", "good game, well played", "good game, well played"},
      {"lower case", "oh shit", "oh ****"},
      {"capitals and mixed case", "SHIT and ShIt", "**** and ****"},
      {"inside a longer word", "bitchy", "*****y"},
      {"two entries", "fuck this shit", "**** this ****"},
      {"a two-word entry", "screw you", "*********"},
      {"a two-word entry with two spaces", "screw  you", "screw  you"},
      {"a two-word entry run together", "screwyou", "screwyou"},
      {"markup and digits are left alone", "[color=#ff333d]p2[/color] cunt 42",
       "[color=#ff333d]p2[/color] **** 42"},
      {"text beyond ASCII around an entry", "caf\xc3\xa9 twat \xe2\x9c\x93", "caf\xc3\xa9 **** \xe2\x9c\x93"},
  };
  for (const Case& c : cases) {
    const std::string out = ProfanityFilter::filter(c.text);
    // An ASSERT because the loop below uses positions in the result to index the input and the
    // pattern. Sizes are in bytes, so the accented letter takes two places in both.
    ASSERT_EQ(out.size(), c.text.size()) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (c.pattern[i] == '*')
        EXPECT_TRUE(all_mask(out.substr(i, 1))) << c.what << " at " << i << ": " << out;
      else
        EXPECT_EQ(out[i], c.text[i]) << c.what << " at " << i << ": " << out;
    }
  }
}

TEST(ProfanityFilter, OneMaskAnEntryACallAndFreshMasksEachCall) {
  const std::string text = "shit, SHIT and shit";
  std::set<std::string> masks;
  for (int call = 0; call < 8; ++call) {
    const std::string out = ProfanityFilter::filter(text);
    const std::string first = out.substr(0, 4);
    // The three entries start at 0, 6 and 15, so the one mask drawn for a call must appear at
    // each, whatever the case of the word it covers.
    EXPECT_EQ(out.substr(6, 4), first);
    EXPECT_EQ(out.substr(15, 4), first);
    masks.insert(first);
  }
  // Eight draws of 7^4 masks all alike would mean the masks are not drawn afresh.
  EXPECT_GT(masks.size(), 1u);
}

TEST(ProfanityFilter, EveryEntryIsMaskedWhateverCameBefore) {
  for (const std::string& entry : ProfanityFilter::arr_bad()) {
    // An entry may contain a shorter one. If only the shorter were masked, letters would be left
    // over and this check would fail.
    EXPECT_TRUE(all_mask(ProfanityFilter::filter(entry))) << entry;
    std::string upper = entry;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(all_mask(ProfanityFilter::filter(upper))) << upper;
  }
}

}  // namespace
}  // namespace net
