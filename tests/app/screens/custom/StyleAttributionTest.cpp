// Who stands in a style's credits: the saver of a changed style joins the chain once, the chain keeps
// the newest 2,000, ids decide over names, and claim and renounce change only one's own authorship.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/custom/StyleAttribution.h"

namespace app {
namespace {

const StyleUser A{"A", "100"};
const StyleUser B{"B", "200"};
const StyleUser B_NO_ID{"B", ""};
const StyleUser NOBODY{"", ""};

TEST(StyleAttributionTest, SamePersonRuleAsATable) {
  struct Case {
    StyleUser user;
    std::string name, id;
    bool same;
  } cases[] = {
      {A, "A", "100", true},           // both ids, equal
      {A, "other name", "100", true},  // ids decide over names
      {A, "A", "101", false},          // both ids, different
      {B_NO_ID, "B", "", true},        // no ids: names decide
      {B_NO_ID, "B", "200", false},    // a missing id never matches an id
      {B, "B", "", false},
      {NOBODY, "", "", false},  // nobody is nobody's match
  };
  for (const Case& c : cases)
    EXPECT_EQ(StyleAttribution::same_person(c.user, c.name, c.id), c.same) << c.user.name << "/" << c.name;
}

TEST(StyleAttributionTest, SavesBuildTheChainOncePerPerson) {
  StyleAttribution at;
  at.on_save(A, true);  // a new style: A is the creator, not a modifier
  EXPECT_EQ(at.creator, "A");
  EXPECT_EQ(at.creator_id, "100");
  EXPECT_TRUE(at.modifiers.empty());

  at.on_save(B, false);  // no edit: nothing added
  EXPECT_TRUE(at.modifiers.empty());
  at.on_save(B, true);
  at.on_save(B, true);  // B is already in it
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"B"}));
  at.on_save(B_NO_ID, true);  // same name, no id: another person
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"B", "B"}));
  EXPECT_EQ(at.modifier_ids, (std::vector<std::string>{"200", ""}));

  at.on_save(NOBODY, true);  // nobody to add
  EXPECT_EQ(at.modifiers.size(), 2u);
}

TEST(StyleAttributionTest, AFullChainDropsItsOldestForTheNewSaver) {
  sim::StyleRecord record;
  record.creator = "A";
  record.creator_id = "100";
  for (std::size_t i = 0; i < StyleAttribution::MAX_STYLE_MODIFIERS; ++i) {
    record.modifiers.push_back("m" + std::to_string(i));
    record.modifier_ids.push_back(std::to_string(1000 + i));
  }
  StyleAttribution at;
  at.on_load(record, NOBODY);
  at.on_save(B, true);
  ASSERT_EQ(at.modifiers.size(), StyleAttribution::MAX_STYLE_MODIFIERS);
  ASSERT_EQ(at.modifier_ids.size(), StyleAttribution::MAX_STYLE_MODIFIERS);
  EXPECT_EQ(at.modifiers.front(), "m1");
  EXPECT_EQ(at.modifier_ids.front(), "1001");
  EXPECT_EQ(at.modifiers.back(), "B");
  EXPECT_EQ(at.modifier_ids.back(), "200");
}

TEST(StyleAttributionTest, LoadPadsIdsMarksUnattributedAndRenamesTheUser) {
  sim::StyleRecord record;
  record.modifiers = {"old A", "C"};
  record.modifier_ids = {"100", "300", "extra"};
  StyleAttribution at;
  at.on_load(record, A);
  EXPECT_TRUE(at.creator_unknown);
  EXPECT_EQ(at.creator, StyleAttribution::UNKNOWN_CREATOR_NAME);
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"A", "C"}));  // A renamed by id
  EXPECT_EQ(at.modifier_ids, (std::vector<std::string>{"100", "300"}));

  sim::StyleRecord written;
  at.write(written);
  EXPECT_EQ(written.creator, "");  // unattributed is written as empty, never as "unknown"
  EXPECT_EQ(written.creator_id, "");

  record.modifier_ids = {};
  at.on_load(record, NOBODY);
  EXPECT_EQ(at.modifier_ids, (std::vector<std::string>{"", ""}));
}

TEST(StyleAttributionTest, ClaimAndRenounce) {
  StyleAttribution at;
  sim::StyleRecord unattributed;
  unattributed.modifiers = {"A", "C"};
  unattributed.modifier_ids = {"100", "300"};
  at.on_load(unattributed, A);

  EXPECT_FALSE(at.claim_or_renounce(NOBODY, false));  // no one to claim it
  ASSERT_TRUE(at.claim_or_renounce(A, false));        // claim: A leaves the chain, becomes creator
  EXPECT_FALSE(at.creator_unknown);
  EXPECT_EQ(at.creator, "A");
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"C"}));

  EXPECT_FALSE(at.claim_or_renounce(B, true));  // not B's to change
  EXPECT_EQ(at.creator, "A");

  ASSERT_TRUE(at.claim_or_renounce(A, false));  // renounce without edits: nothing of A is left
  EXPECT_TRUE(at.creator_unknown);
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"C"}));

  ASSERT_TRUE(at.claim_or_renounce(A, false));
  ASSERT_TRUE(at.claim_or_renounce(A, true));  // renounce after an edit: A stays as a modifier
  EXPECT_EQ(at.modifiers, (std::vector<std::string>{"C", "A"}));
}

}  // namespace
}  // namespace app
