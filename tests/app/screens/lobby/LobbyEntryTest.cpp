// The lobby rows of both browsers: names come through the word filter as plain text, counts are clamped
// whatever another machine sent, and the store's found lobbies get their row data, fullness and order.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/store/LobbyListing.h"
#include "net/ProfanityFilter.h"

namespace app::test {
namespace {

using engine::Dictionary;
using engine::Variant;

struct RowCase {
  const char* name;
  Variant players;
  Variant limit;
  const char* counts;
};

// Each row as the other machine's data gives it: the room list or the store's lobby data.
const RowCase ROW_CASES[] = {
    {"plain", 1, 2, "1/2"},
    {"negative", -5, -1, "0/0"},
    {"huge", std::int64_t{1} << 40, 1000000, "999/999"},
    {"wrong kinds", "7", Variant(), "0/0"},
};

class LobbyEntryRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(LobbyEntryRows, CountsAreClampedAndNamesMaskedAsPlainText) {
  const RowCase& c = GetParam();
  const std::string bad = net::ProfanityFilter::arr_bad().back();
  const std::string name = "<i>" + bad + "</i> & co";
  const Dictionary data{{"name", name},
                        {"version", "<b>1.11.1</b>"},
                        {"player_count", c.players},
                        {"max_players", c.limit},
                        {"charloader_enabled", true},
                        {"charloader_enabled_text", "Yes"},
                        {"id", 42}};

  LobbyEntry store_row(LobbyEntry::Look::Store);
  store_row.set_data(data);
  EXPECT_EQ(store_row.count_label()->text(), c.counts);
  LobbyEntry relay_row(LobbyEntry::Look::Relay);
  relay_row.set_data(data);
  EXPECT_TRUE(relay_row.info_label()->text().startsWith(QString(c.counts) + "  "))
      << relay_row.info_label()->text().toStdString();

  for (QLabel* label : {store_row.name_label(), relay_row.name_label()}) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const std::string shown = label->text().toStdString();
    EXPECT_EQ(shown.size(), name.size());
    EXPECT_EQ(shown.find(bad), std::string::npos);
    EXPECT_EQ(shown.rfind("<i>", 0), 0u);
    EXPECT_NE(shown.find("</i> & co"), std::string::npos);
  }
  EXPECT_EQ(store_row.version_label()->text(), "<b>1.11.1</b>");
  EXPECT_EQ(store_row.version_label()->textFormat(), Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(Cases, LobbyEntryRows, ::testing::ValuesIn(ROW_CASES),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST(StoreLobbyEntryTest, ARowThatMayNotBeChosenIsFadedWithAnArrowAndLosesItsSelection) {
  LobbyEntry row(LobbyEntry::Look::Store);
  row.set_data(store_lobby::row_data({7, "ann", "1.11.1", "maybe", 2, 2}));
  int selected = 0;
  QObject::connect(&row, &LobbyEntry::selected, [&] { ++selected; });
  row.select();
  EXPECT_TRUE(row.selected_flag);
  EXPECT_EQ(selected, 1);
  EXPECT_DOUBLE_EQ(row.label_opacity(), 1.0);
  EXPECT_EQ(row.button()->cursor().shape(), Qt::PointingHandCursor);

  row.set_enter_enabled(false);
  EXPECT_FALSE(row.selected_flag);
  EXPECT_FALSE(row.button()->isEnabled());
  EXPECT_EQ(row.button()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_DOUBLE_EQ(row.label_opacity(), LobbyEntry::DISABLED_OPACITY);
  // An unknown custom-characters value reads "N/A", in white.
  EXPECT_EQ(row.charloader_label()->text(), "N/A");
  EXPECT_TRUE(row.charloader_label()->styleSheet().contains("255, 255, 255"));
  EXPECT_EQ(row.lobby_id, 7);
  // The store browser never shows the spectate button.
  EXPECT_TRUE(row.spectate_button()->isHidden());
}

TEST(StoreLobbyListingTest, RowDataReadsTheCustomCharacterSettingAndFullness) {
  struct Case {
    const char* charloader;
    bool enabled;
    const char* text;
  };
  for (const Case c : {Case{"Yes", true, "Yes"}, Case{"No", false, "No"}, Case{"", false, "N/A"},
                       Case{"yes", false, "N/A"}}) {
    const Dictionary row = store_lobby::row_data({9, "n", "v", c.charloader, 1, 4});
    EXPECT_EQ(row.get("charloader_enabled"), Variant(c.enabled)) << c.charloader;
    EXPECT_EQ(row.get("charloader_enabled_text"), Variant(c.text)) << c.charloader;
    EXPECT_EQ(row.get("id"), Variant(9));
  }
  // A limit of 0 (the store did not know it) never counts as full.
  EXPECT_FALSE(store_lobby::is_full({1, "", "", "", 5, 0}));
  EXPECT_FALSE(store_lobby::is_full({1, "", "", "", 3, 4}));
  EXPECT_TRUE(store_lobby::is_full({1, "", "", "", 4, 4}));
  EXPECT_TRUE(store_lobby::is_full({1, "", "", "", 5, 4}));
}

std::vector<std::int64_t> ids_in_order(std::vector<store_lobby::ListedLobby> lobbies, int sort_entry) {
  store_lobby::sort_lobbies(lobbies, sort_entry);
  std::vector<std::int64_t> out;
  for (const auto& l : lobbies) out.push_back(l.id);
  return out;
}

TEST(StoreLobbyListingTest, BothOrdersAreDescendingAndCaseSensitive) {
  // Equal counts named by a lower-case b, a lower-case a and a capital B: that order under either sort.
  const std::vector<store_lobby::ListedLobby> same_count{
      {1, "B", "", "", 2, 4}, {2, "a", "", "", 2, 4}, {3, "b", "", "", 2, 4}};
  EXPECT_EQ(ids_in_order(same_count, 0), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(ids_in_order(same_count, 1), (std::vector<std::int64_t>{3, 2, 1}));
  // More members first; equal names by the greater id; a name that begins another is the smaller.
  const std::vector<store_lobby::ListedLobby> mixed{{10, "dojo", "", "", 1, 4},
                                                    {11, "dojo", "", "", 1, 4},
                                                    {12, "do", "", "", 3, 4},
                                                    {13, "zed", "", "", 0, 4}};
  EXPECT_EQ(ids_in_order(mixed, 0), (std::vector<std::int64_t>{12, 11, 10, 13}));
  EXPECT_EQ(ids_in_order(mixed, 1), (std::vector<std::int64_t>{13, 11, 10, 12}));
}

}  // namespace
}  // namespace app::test
