// The summary a Workshop item's description gives: one line, at most 240 characters and "...".
#include <gtest/gtest.h>

#include "repository/workshop/WorkshopRecords.h"

namespace repository {
namespace {

TEST(WorkshopRecordsTest, SummariesCountCharactersNotUtf16Units) {
  const QString face = QString::fromUcs4(U"\U0001F600");
  EXPECT_EQ(summary_of(face.repeated(240)), face.repeated(240));
  EXPECT_EQ(summary_of(face.repeated(241)), face.repeated(240) + "...");
  EXPECT_EQ(summary_of("a\r\nb"), "a  b");
}

}  // namespace
}  // namespace repository
