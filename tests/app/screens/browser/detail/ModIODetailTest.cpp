// The detail page's texts: counts, sizes and dates, the meta lines of both kinds, comments, and the
// record test of show_mod.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include "app/screens/browser/detail/ModIODetail.h"

namespace app::test {
namespace {

// The page opened on a record of the one kind or the other.
void open_record(ModIODetail& page, bool workshop, QJsonObject record) {
  // The kind is set before the record is opened, because the meta line, description and summary
  // tested below all depend on it.
  page.set_workshop(workshop);
  // The record is a by-value copy, so adding an id here leaves the caller's case untouched.
  record["id"] = "7";
  page.open(record);
}

TEST(ModIODetailFormats, CountsSizesDatesAndMarkup) {
  // The unit is chosen from the raw count, before rounding: 999999 is still below a million, so it
  // is divided by 1000 and 999.999 rounds to "1000.0k".
  const std::pair<std::int64_t, const char*> counts[] = {
      {0, "0"}, {999, "999"}, {1500, "1.5k"}, {999999, "1000.0k"}, {1000000, "1.0M"}, {2500000, "2.5M"}};
  for (const auto& [value, shown] : counts) EXPECT_EQ(ModIODetail::_fmt_count(value), shown) << value;
  // Sizes step by 1024, not 1000: 1023 is the last value shown in plain bytes, and 3145728 is 3 *
  // 1024 * 1024.
  const std::pair<std::int64_t, const char*> sizes[] = {
      {512, "512 B"}, {1023, "1023 B"}, {2048, "2.0 KB"}, {3145728, "3.0 MB"}};
  for (const auto& [value, shown] : sizes) EXPECT_EQ(ModIODetail::_fmt_size(value), shown) << value;
  // This moment is 22:13 UTC, so the expected day holds for UTC but would be the 15th in a zone
  // two hours ahead. Zero is an ordinary date too, not a missing one.
  EXPECT_EQ(ModIODetail::_format_date(1700000000), "2023-11-14");
  EXPECT_EQ(ModIODetail::_format_date(0), "1970-01-01");
  // Tags go without a space in their place, so "a" and "b" join. Entities stay encoded, and a "<"
  // that is never closed is kept as text.
  EXPECT_EQ(ModIODetail::_strip_html("<p>a<br/>b</p> &amp; <c"), "ab &amp; <c");
}

TEST(ModIODetailMeta, BothKindsOfRecord) {
  struct Case {
    const char* what;
    bool workshop;
    QJsonObject record;
    QJsonObject state;
    QString meta;
  };
  // A repository mod prints zero counts, while a Workshop item leaves out zero or missing ones,
  // such as the favorites here. Votes of 3 up and 1 down give 3 / 4 = 75%. "update available"
  // follows from the item's update time, 200, being later than the installed copy's, 100.
  const Case cases[] = {
      {"a rated repository mod, updated, with its size, installed",
       false,
       {{"submitted_by", QJsonObject{{"username", "ada"}}},
        {"stats", QJsonObject{{"downloads_total", 1500},
                              {"subscribers_total", 12},
                              {"ratings_total", 3},
                              {"ratings_percentage_positive", 67}}},
        {"date_updated", 1700000000},
        {"modfile", QJsonObject{{"filesize", 2048}}}},
       {{"pending", false}},
       "by ada  |  1.5k downloads  |  12 subscribers  |  67% positive (3 ratings)  |  updated 2023-11-14  |  "
       "2.0 KB  |  installed"},
      {"wrongly typed parts of a repository mod count as missing",
       false,
       {{"submitted_by", "ada"}, {"stats", 5}, {"modfile", "big"}},
       {{"pending", true}},
       "by unknown  |  0 downloads  |  0 subscribers  |  Not rated yet  |  queued for next launch"},
      {"a Workshop item with votes, installed before its last update",
       true,
       {{"workshop_author", "bo"},
        {"workshop_votes_up", 3},
        {"workshop_votes_down", 1},
        {"workshop_time_updated", 200},
        {"stats", QJsonObject{{"subscribers_total", 2}, {"favorites", 0}, {"unique_visitors", 1000000}}},
        {"modfile", QJsonObject{{"filesize", 3145728}}}},
       {{"workshop_state", "installed"}, {"time_updated", 100}},
       "by bo  |  3.0 MB  |  2 subscribers  |  1.0M visitors  |  75% positive (4 votes)  |  installed  |  "
       "update "
       "available"},
      {"a bare Workshop item, pending",
       true,
       {},
       {{"workshop_state", "pending"}, {"time_updated", 0}},
       "by Steam user  |  queued for next launch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModIODetail page;
    open_record(page, c.workshop, c.record);
    // The state arrives after the page is open, and the text is read straight away, so this call
    // itself has to rebuild the meta line.
    page.set_install_state(c.state);
    EXPECT_EQ(page.meta->text(), c.meta);
  }
}

TEST(ModIODetailComments, HeadersNotesAndAnotherItemsRecord) {
  ModIODetail page;
  page.open(QJsonObject{{"id", 5}, {"name", "Five"}});
  // Only direct children count, in the order they were added. No events run between the calls, so
  // an old label merely queued for deletion under the same parent would still be listed.
  const auto texts = [&page] {
    QStringList out;
    for (QLabel* l : page.comments->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) out << l->text();
    return out;
  };
  EXPECT_EQ(texts(), QStringList{"Loading comments..."});
  page.set_comments({});
  EXPECT_EQ(texts(), QStringList{"No comments yet."});
  // Markup and outer spaces are stripped from the content. A user of the wrong type becomes
  // "unknown", a missing date drops its separator, and an entry that is no object is skipped.
  page.set_comments(QJsonArray{QJsonObject{{"user", QJsonObject{{"display_name", "Workshop fan"}}},
                                           {"date_added", 1700000000},
                                           {"content", " <b>great</b> "}},
                               QJsonObject{{"user", 3}, {"content", "no date"}}, "not a comment"});
  EXPECT_EQ(texts(), (QStringList{"Workshop fan  |  2023-11-14\ngreat", "unknown\nno date"}));
  page.set_comments_status("");
  EXPECT_TRUE(texts().isEmpty());

  // A record for another id leaves the open page alone.
  page.show_mod(QJsonObject{{"id", 6}, {"name", "Six"}});
  EXPECT_EQ(page.title->text(), "Five");
  // Ids match across JSON types: the string "5" is the number 5 the page was opened with.
  page.show_mod(QJsonObject{{"id", "5"}, {"name", "Five again"}});
  EXPECT_EQ(page.title->text(), "Five again");
  // A null name falls back to "Mod" instead of keeping the previous title.
  page.show_mod(QJsonObject{{"id", 5}, {"name", QJsonValue()}});
  EXPECT_EQ(page.title->text(), "Mod");
}

TEST(ModIODetailSummary, ShownOnceBesideTheDescription) {
  const QString long_text = QString("word ").repeated(60) + "\nend";
  struct Case {
    const char* what;
    bool workshop;
    QJsonObject record;
    QString description;
    bool summary_shown;
  };
  // A Workshop summary is hidden when the description starts with it, even if cut to 48 words plus
  // "..." . A repository summary stays despite such overlap, and is hidden only when it stands in
  // for a missing description.
  const Case cases[] = {
      {"a Workshop item's summary is its short description",
       true,
       {{"summary", "Dusk Arena, a stage."}, {"description_plaintext", "Dusk Arena, a stage."}},
       "Dusk Arena, a stage.",
       false},
      {"a long one is its description cut short on one line",
       true,
       {{"summary", QString("word ").repeated(48).trimmed() + "..."}, {"description_plaintext", long_text}},
       long_text.trimmed(),
       false},
      {"a Workshop item reads only its plain text",
       true,
       {{"summary", "S"}, {"description", "<b>markup</b>"}},
       "S",
       false},
      {"a repository mod's own summary stays",
       false,
       {{"summary", "Lights out"}, {"description", "<p>A stage at night</p>"}},
       "A stage at night",
       true},
      {"a repository mod's description may begin with its summary",
       false,
       {{"summary", "Lights out"}, {"description_plaintext", "Lights out. A stage at night."}},
       "Lights out. A stage at night.",
       true},
      {"without a description the summary shows once, as the description",
       false,
       {{"summary", "Lights out"}},
       "Lights out",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModIODetail page;
    open_record(page, c.workshop, c.record);
    EXPECT_EQ(page.description->text(), c.description);
    // The page is never shown, so isVisible() would be false for every child; isHidden() reports
    // only whether the label itself was hidden.
    EXPECT_EQ(!page.summary->isHidden(), c.summary_shown);
  }
}

}  // namespace
}  // namespace app::test
