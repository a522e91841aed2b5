// A replay file's styles come from whoever made the file: reading it checks them.

#include <gtest/gtest.h>

#include "engine/MsgPack.h"
#include "sim/replay/ReplayFile.h"
#include "sim/style/StyleRecord.h"
#include "sim/style/StyleTestSupport.h"

namespace sim {
namespace {

using engine::Dictionary;
using engine::Variant;

TEST(ReplayStylesTest, AReplaysStylesAreCheckedOnReading) {
  Dictionary hostile = test::full_style("Spiky");
  // The amount is set deep inside the first aura, so the check has to reach nested settings and
  // not just the top level.
  hostile["auras"].as_array()[0].as_dictionary()["settings"].as_dictionary().set("amount", 1e12);
  Dictionary too_deep;
  // Each pass wraps the last dictionary in another, giving 40 levels under mod_data.
  for (int i = 0; i < 40; ++i) too_deep = Dictionary{{"d", too_deep}};
  Dictionary refused = test::full_style("Deep");
  refused.set("mod_data", too_deep);
  const Dictionary match{{"seed", 1}, {"selected_styles", Dictionary{{1, hostile}, {2, refused}}}};
  const Dictionary frames{{1, Dictionary{}}, {2, Dictionary{}}};
  // The styles are encoded as they stand, without going through parse_match_data, so any checking
  // seen below was done by parse_replay.
  const engine::Bytes bytes =
      engine::encode_msgpack(make_replay_dictionary(match, frames, "1", std::nullopt));

  const ReplayReadResult read = parse_replay(bytes, "test.replay");
  ASSERT_TRUE(read) << read.error();
  const Dictionary styles = read->match_data.get("selected_styles").as_dictionary();
  const StyleResult expected = sanitize_style(hostile);
  ASSERT_TRUE(expected);
  EXPECT_EQ(styles.get(1), Variant(style_to_variant(*expected)));
  // 1e12 is clamped to 32, the top of the range for amount.
  EXPECT_EQ((*expected->auras)[0].settings->number("amount"), 32);
  // The style nested too deeply becomes nil, while the replay as a whole still reads.
  EXPECT_TRUE(styles.get(2).is_nil());
}

}  // namespace
}  // namespace sim
