// The browser's description tooltips and its thumbnail queue, in the game's own window at both sizes
// with a real pointer, against the repository stand-in.
#include <gtest/gtest.h>

#include <QFrame>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <functional>

#include "app/PointerInput.h"
#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/images/ImageFixtures.h"
#include "app/screens/browser/images/ThumbnailLoader.h"
#include "engine/Files.h"

namespace app::test {
namespace {

using repository::RepositoryStandIn;

constexpr const char* MEDIA = "https://thumbs.trovix-media.net";

QJsonObject mod(int id, const QString& name, const QString& description, const QString& logo = {}) {
  QJsonObject record{
      {"id", id}, {"name", name}, {"summary", "Summary of " + name}, {"description_plaintext", description}};
  if (!logo.isEmpty()) record["logo"] = QJsonObject{{"thumb_320x180", logo}};
  return record;
}

QString numbered_lines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines << QString("line %1").arg(i);
  return lines.join('\n');
}

class TooltipFixture : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    // The run's user folder is shared by every test: no picture comes from another test's cache.
    std::error_code ignored;
    fs::remove_all(engine::user_data_dir() / "modio_cache", ignored);
  }
  // The stand-in's data: these mods, in this order, and the given collections.
  void use_mods(const QJsonArray& mods, const QJsonArray& collections = {}) {
    QJsonObject data = fixtures();
    data["mods"] = mods;
    data["collections"] = collections;
    const fs::path dir = root() / "standin";
    std::ofstream(dir / "fixtures.json", std::ios::trunc) << QJsonDocument(data).toJson().toStdString();
    ASSERT_TRUE(standin_.use_data_dir(dir));
  }
  // A client whose transfers give up after `ms` without data, so a stalled picture ends in a test's time.
  void use_read_timeout(int ms) {
    repository::RepositorySettings settings = modio_->settings();
    settings.read_timeout_ms = ms;
    modio_ = std::make_unique<repository::ModIO>(
        repository::ModIOConfig{7, "key", "https://trovix.io/g/stillframe", "steam", false}, settings);
  }
  void open() {
    ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
    ASSERT_TRUE(wait_loaded(view(0)));
    browser()->layout()->activate();
    frames(2);
  }
  ModIOBrowserRow* card(const QString& id) const { return view(0)->rows.value(id); }
  QFrame* panel() const { return browser()->_tooltip_panel; }
  QLabel* label() const { return browser()->_tooltip_label; }
  bool shown() const { return panel() && panel()->isVisible(); }
  double scale() const { return view_->canvas_scale(); }

  // The pointer onto a card's picture from outside it (the name label below), as a player's would come.
  void hover(ModIOBrowserRow* c, QPointF local = QPointF(10, 10)) {
    mouse_->move_to(c->name_label(), QPointF(4, 4));
    mouse_->move_to(c->thumbnail(), local);
  }
  // A finger's tap through the view's platform window, where the widget's point is drawn.
  void tap(const QWidget* widget, QPointF local) {
    QWindow* window = view_->windowHandle();
    const QPoint at = window->mapFromGlobal(widget->mapToGlobal(local)).toPoint();
    QTest::touchEvent(window, Touch::device()).press(0, at, window);
    QTest::touchEvent(window, Touch::device()).release(0, at, window);
    QCoreApplication::processEvents();
  }
  void right_press(ModIOBrowserRow* c) {
    mouse_->move_to(c->name_label(), QPointF(4, 4));
    mouse_->click(Qt::RightButton);
  }
};

class ModIOBrowserTooltipTest : public TooltipFixture {
 protected:
  void SetUp() override {
    TooltipFixture::SetUp();
    if (HasFatalFailure()) return;
    QJsonArray mods{mod(1001, "Night Stage", "Lanterns over the harbour, rain on the pier."),
                    mod(1002, "Retro Palette", "Eight colours, as they were."),
                    mod(1003, "Forty Lines", numbered_lines(40)),
                    mod(1004, "One Word", QString(120, 'W') + " tail")};
    for (int id = 1005; id <= 1012; ++id)
      mods.append(mod(id, QString("Stage %1").arg(id), numbered_lines(8)));
    ASSERT_NO_FATAL_FAILURE(use_mods(mods));
    ASSERT_NO_FATAL_FAILURE(open());
  }
};

TEST_P(ModIOBrowserTooltipTest, HoverShowsTheHoverTextBesideThePointerUntilThePictureIsLeft) {
  ModIOBrowserRow* night = card("1001");
  ASSERT_NE(night, nullptr);
  EXPECT_FALSE(shown());
  ASSERT_NO_FATAL_FAILURE(hover(night));
  ASSERT_TRUE(shown());
  EXPECT_EQ(browser()->_tooltip_mod_id, "1001");
  EXPECT_FALSE(browser()->_tooltip_pinned);
  EXPECT_EQ(label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(label()->text(), browser()->_wrap_tooltip_text(night->tooltip_text()));
  EXPECT_TRUE(label()->text().startsWith("Night Stage\n"));
  EXPECT_TRUE(label()->text().endsWith("Lanterns over the harbour, rain on the pier."));
  // Beside the window, in its parent; the text's width and the margins on every side.
  EXPECT_EQ(panel()->parentWidget(), browser()->parentWidget());
  EXPECT_EQ(label()->geometry().topLeft(), QPoint(ModIOBrowser::TOOLTIP_PAD, ModIOBrowser::TOOLTIP_PAD));
  EXPECT_EQ(label()->width(), ModIOBrowser::TOOLTIP_WIDTH);
  EXPECT_EQ(panel()->size(), QSize(316, label()->height() + 16));
  EXPECT_GE(label()->height(), 4 * label()->fontMetrics().lineSpacing());
  // 14 canvas pixels right of and below the pointer, which is 28 window pixels at 1280x720.
  const QPointF pointer = mouse_->position();
  const QRectF on_screen = Global::screen_rect(panel());
  EXPECT_NEAR(on_screen.left(), pointer.x() + 14 * scale(), scale());
  EXPECT_NEAR(on_screen.top(), pointer.y() + 14 * scale(), scale());
  EXPECT_NEAR(on_screen.width(), 316 * scale(), 0.01);
  screenshot("tooltip");

  // Moving over the same picture leaves the panel where it opened.
  const QPoint opened_at = panel()->pos();
  mouse_->move_to(night->thumbnail(), QPointF(40, 30));
  mouse_->move_to(night->thumbnail(), QPointF(60, 50));
  EXPECT_TRUE(shown());
  EXPECT_EQ(panel()->pos(), opened_at);

  // The pointer on the panel's spot never reaches it: the card under it still takes the press.
  EXPECT_TRUE(panel()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Resting on the picture, the platform's hover text (the window's name) never covers the panel.
  QToolTip::hideText();
  const QPointF resting = mouse_->position();
  QHelpEvent help(QEvent::ToolTip, view_->viewport()->mapFromGlobal(resting.toPoint()), resting.toPoint());
  QApplication::sendEvent(view_->viewport(), &help);
  EXPECT_FALSE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 300)) << QToolTip::text().toStdString();
  QToolTip::hideText();

  // Leaving the picture hides it; another picture shows its own.
  mouse_->move_to(night->name_label(), QPointF(4, 4));
  EXPECT_FALSE(shown());
  EXPECT_EQ(browser()->_tooltip_mod_id, "");
  ASSERT_NO_FATAL_FAILURE(hover(card("1002")));
  EXPECT_TRUE(shown());
  EXPECT_TRUE(label()->text().startsWith("Retro Palette\n"));
}

TEST_P(ModIOBrowserTooltipTest, LongTextsAreWrappedInTheLabelsFontAndCut) {
  const QFontMetrics metrics = label()->fontMetrics();
  const QString long_word(120, 'W');
  ASSERT_GT(metrics.horizontalAdvance(long_word), ModIOBrowser::TOOLTIP_WIDTH);
  // Words that fill a line: as many as fit in 300 pixels of the label's font.
  QString filler;
  QStringList words;
  while (metrics.horizontalAdvance((words + QStringList{"word"}).join(' ')) <= ModIOBrowser::TOOLTIP_WIDTH)
    words << "word";
  filler = words.join(' ');
  struct Case {
    const char* name;
    QString text;
    QStringList lines;
  };
  const Case cases[] = {
      {"short lines stay", "one\ntwo", {"one", "two"}},
      {"blank runs and empty lines", "  a   b  \n\n   \nc", {"a b", "", "", "c"}},
      {"a full line then the next word", filler + " next", {filler, "next"}},
      {"a long word stands alone, unbroken",
       "before " + long_word + " after",
       {"before", long_word, "after"}},
      {"a long word first on its line", long_word, {long_word}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(browser()->_wrap_tooltip_text(c.text).split('\n'), c.lines);
  }

  // Forty short lines show eighteen, the last ending in "...".
  const QStringList cut = browser()->_wrap_tooltip_text(numbered_lines(40)).split('\n');
  ASSERT_EQ(cut.size(), ModIOBrowser::TOOLTIP_MAX_LINES);
  EXPECT_EQ(cut[16], "line 17");
  EXPECT_EQ(cut[17], "line 18...");
  const QStringList exact = browser()->_wrap_tooltip_text(numbered_lines(18)).split('\n');
  ASSERT_EQ(exact.size(), 18);
  EXPECT_EQ(exact[17], "line 18");

  // Through the card: its name, meta line and an empty line come first, and the panel is as tall
  // as the eighteen lines.
  ASSERT_NO_FATAL_FAILURE(hover(card("1003")));
  ASSERT_TRUE(shown());
  const QStringList shown_lines = label()->text().split('\n');
  ASSERT_EQ(shown_lines.size(), 18);
  EXPECT_EQ(shown_lines[0], "Forty Lines");
  EXPECT_EQ(shown_lines[17], "line 15...");
  EXPECT_GE(panel()->height(), 18 * metrics.lineSpacing() + 16);
  for (const QString& line : shown_lines)
    EXPECT_LE(metrics.horizontalAdvance(line), ModIOBrowser::TOOLTIP_WIDTH);

  ASSERT_NO_FATAL_FAILURE(hover(card("1004")));
  EXPECT_TRUE(label()->text().contains("\n" + long_word + "\ntail"));
}

TEST_P(ModIOBrowserTooltipTest, ThePanelStaysInsideTheScreenNearItsEdges) {
  // The picture drawn farthest right and lowest of those in sight, and the first one.
  ModIOBrowserRow* corner = nullptr;
  QRectF corner_rect;
  for (ModIOBrowserRow* each : view(0)->rows) {
    const QRectF r = Global::shown_screen_rect(each->thumbnail());
    if (r.isEmpty()) continue;
    if (!corner || r.right() + r.bottom() > corner_rect.right() + corner_rect.bottom()) {
      corner = each;
      corner_rect = r;
    }
  }
  ASSERT_NE(corner, nullptr);
  const QRectF area = Global::screen_rect(panel()->parentWidget());
  struct Case {
    const char* name;
    ModIOBrowserRow* card;
    QPointF pointer;  // on screen
  };
  const QRectF first = Global::shown_screen_rect(card("1001")->thumbnail());
  const Case cases[] = {
      {"top left: beside the pointer", card("1001"), first.topLeft() + QPointF(4, 4) * scale()},
      {"bottom right: moved up and left", corner, corner_rect.bottomRight() - QPointF(2, 2) * scale()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mouse_->move_to(c.card->name_label(), QPointF(4, 4));
    mouse_->move_to(c.pointer);
    ASSERT_TRUE(shown());
    const QRectF r = Global::screen_rect(panel());
    const QPointF wanted = mouse_->position() + QPointF(14, 14) * scale();
    // Clamped exactly where the panel beside the pointer would leave the screen.
    const bool over_right = wanted.x() + r.width() > area.right();
    const bool over_bottom = wanted.y() + r.height() > area.bottom();
    EXPECT_NEAR(r.left(), over_right ? area.right() - r.width() : wanted.x(), scale());
    EXPECT_NEAR(r.top(), over_bottom ? area.bottom() - r.height() : wanted.y(), scale());
    EXPECT_GE(r.left(), area.left());
    EXPECT_GE(r.top(), area.top());
    EXPECT_LE(r.right(), area.right() + 0.01);
    EXPECT_LE(r.bottom(), area.bottom() + 0.01);
    if (c.card == corner) {
      EXPECT_TRUE(over_right && over_bottom) << "the corner case needs a picture near the corner";
      screenshot("tooltip-corner");
    } else {
      EXPECT_FALSE(over_right || over_bottom);
    }
    mouse_->move_to(c.card->name_label(), QPointF(4, 4));
  }
}

TEST_P(ModIOBrowserTooltipTest, ARightPressPinsUntilPressedAgain) {
  ModIOBrowserRow* night = card("1001");
  ModIOBrowserRow* retro = card("1002");
  struct Step {
    const char* name;
    std::function<void()> act;
    bool shown;
    const char* mod_id;
    bool pinned;
  };
  const Step steps[] = {
      {"right press pins", [&] { right_press(night); }, true, "1001", true},
      {"hovering the same picture keeps it pinned", [&] { hover(night); }, true, "1001", true},
      {"leaving the picture keeps it", [&] { mouse_->move_to(night->name_label(), QPointF(4, 4)); }, true,
       "1001", true},
      {"a second press hides it", [&] { right_press(night); }, false, "", false},
      {"a press pins again", [&] { right_press(night); }, true, "1001", true},
      {"a press on another card pins that one", [&] { right_press(retro); }, true, "1002", true},
      {"hovering another picture replaces it, unpinned", [&] { hover(night); }, true, "1001", false},
      {"and leaving hides it", [&] { mouse_->move_to(night->name_label(), QPointF(4, 4)); }, false, "",
       false},
      {"a press over a shown hover pins it",
       [&] {
         hover(retro);
         mouse_->click(Qt::RightButton);
       },
       true, "1002", true},
      {"a left press on the window hides it",
       [&] { mouse_->click_at(browser(), QPointF(2, browser()->height() / 2.0)); }, false, "", false},
      {"pinned once more", [&] { right_press(night); }, true, "1001", true},
      {"a touch on the window hides it", [&] { tap(browser(), QPointF(2, browser()->height() / 2.0)); },
       false, "", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(shown(), s.shown);
    EXPECT_EQ(browser()->_tooltip_mod_id, s.mod_id);
    EXPECT_EQ(browser()->_tooltip_pinned, s.pinned);
    if (s.shown) {
      EXPECT_TRUE(label()->text().startsWith(browser()->_mod_cache.value(s.mod_id).value("name").toString()));
    }
  }
}

TEST_P(ModIOBrowserTooltipTest, WhatChangesTheViewHidesAPinnedTooltip) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a tab switch", [&] { browser()->_select_tab(ModIOBrowser::TAB_GUIDES); }},
      {"a search",
       [&] {
         view(0)->search_edit->setText("Night");
         QTest::keyClick(view(0)->search_edit, Qt::Key_Return);
       }},
      {"a drag-to-scroll", [&] { Q_EMIT ui_->scroll_drag_started(); }},
      {"the back gesture", [&] { Q_EMIT ui_->swiped_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!browser()->isVisible()) browser()->open();
    browser()->_select_tab(ModIOBrowser::TAB_MODS);
    view(0)->search_edit->clear();
    browser()->_reload_tab(ModIOBrowser::TAB_MODS);
    ASSERT_TRUE(wait_loaded(view(0)));
    ASSERT_TRUE(wait([&] { return card("1001") && card("1001")->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(right_press(card("1001")));
    ASSERT_TRUE(shown());
    c.act();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(browser()->_tooltip_pinned);
  }
  // Closing the window never leaves the panel over what comes next.
  browser()->open();
  ASSERT_TRUE(wait([&] { return card("1001") && card("1001")->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(right_press(card("1001")));
  ASSERT_TRUE(shown());
  ASSERT_NO_FATAL_FAILURE(click(browser()->close_button()));
  EXPECT_FALSE(browser()->isVisible());
  EXPECT_FALSE(shown());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserTooltipTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

// A description that repeats the summary shows only what follows it, cut where the summary's words
// end: not mid-word, and without the stop that closed the summary.
class BrowserTooltipSummaryTest : public TooltipFixture {};

TEST_P(BrowserTooltipSummaryTest, TheSummarysPrefixIsCutAtAWordsEnd) {
  struct Case {
    const char* summary;
    const char* description;
    const char* shown;
  };
  const Case cases[] = {
      {"A place to fight", "A place to fight. Made for the tour, number 1.", "Made for the tour, number 1."},
      {"New colours", "New colours: eight of them", "eight of them"},
      {"Hello", "Hello world", "world"},
      {"A place", "A placement of lanterns.", "A placement of lanterns."},
  };
  QJsonArray mods;
  int id = 1001;
  for (const Case& c : cases) {
    QJsonObject record = mod(id, QString("Mod %1").arg(id), c.description);
    record["summary"] = c.summary;
    mods.append(record);
    ++id;
  }
  ASSERT_NO_FATAL_FAILURE(use_mods(mods));
  ASSERT_NO_FATAL_FAILURE(open());
  id = 1001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ModIOBrowserRow* hovered = card(QString::number(id++));
    ASSERT_NE(hovered, nullptr);
    ASSERT_NO_FATAL_FAILURE(hover(hovered));
    ASSERT_TRUE(shown());
    EXPECT_TRUE(label()->text().endsWith(QString("\n\n") + c.shown)) << label()->text().toStdString();
    mouse_->move_to(hovered->name_label(), QPointF(4, 4));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BrowserTooltipSummaryTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

// The thumbnail queue seen from the cards.
class BrowserThumbnailQueueTest : public TooltipFixture {
 protected:
  bool shows_picture(ModIOBrowserRow* c) const { return c && !c->thumbnail()->texture().is_null(); }
};

TEST_P(BrowserThumbnailQueueTest, ARefusedAddressIsSkippedAtOnceAndTwoCardsOfOneItemShareOneDownload) {
  // The first picture's host is not an image host; the second stalls until the client gives up on it.
  // The last item, on the second page, is also a collection's: both its cards live at once (the tab's
  // stays, hidden, under the collection).
  QJsonArray mods{mod(1001, "Elsewhere", "x", "https://elsewhere.example/logos/1001.png"),
                  mod(1002, "Slow Stage", "x", QString(MEDIA) + "/logos/1002.png")};
  for (int id = 2001; id <= 2046; ++id) mods.append(mod(id, QString("Plain %1").arg(id), "x"));
  mods.append(mod(1003, "Shared Palette", "x", QString(MEDIA) + "/logos/1003.png"));
  ASSERT_NO_FATAL_FAILURE(
      use_mods(mods, {QJsonObject{{"id", 201}, {"name", "Starter set"}, {"mods", QJsonArray{1003}}}}));
  standin_.set_override("/logos/1002.png", RepositoryStandIn::Override(200, {}, {}, 0, true));
  standin_.set_override("/logos/1003.png", RepositoryStandIn::Override(200, png_of(320, 180, Qt::green)));
  // Long enough for the steps below on a loaded machine.
  ASSERT_NO_FATAL_FAILURE(use_read_timeout(9000));
  ASSERT_NO_FATAL_FAILURE(open());
  ThumbnailLoader* loader = browser()->thumbnails();
  // The refused one is dropped without a request and the stalled one runs; nothing waits behind it.
  ASSERT_TRUE(wait([&] { return loader->decoding() == 0 && standin_.requests("/logos/1002.png") == 1; }));
  EXPECT_TRUE(loader->is_busy());
  EXPECT_EQ(loader->queued(), 0);
  EXPECT_EQ(standin_.requests("/logos/1001.png"), 0);

  // The last item's card, on the next page, gets its picture while the stall still runs.
  ASSERT_NO_FATAL_FAILURE(click(view(0)->next_btn));
  ASSERT_TRUE(wait([&] { return shows_picture(card("1003")); }));
  EXPECT_TRUE(loader->is_busy()) << "the stall ended before the next page's picture came";

  // The same item's card in the collection takes the kept picture: no second download.
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_COLLECTIONS]));
  ModIOTabView* collections = view(ModIOBrowser::TAB_COLLECTIONS);
  ModIORows* row = nullptr;
  ASSERT_TRUE(wait([&] {
    for (const QPointer<QWidget>& entry : collections->entries())
      if (auto* r = qobject_cast<ModIORows*>(entry.data()); r && r->isVisible()) row = r;
    // The row shows before its set-up has laid out its buttons.
    return row != nullptr && row->mods_button()->isVisible();
  }));
  ASSERT_NO_FATAL_FAILURE(click(row->mods_button()));
  BrowserCollections* panels = browser()->collections();
  ASSERT_TRUE(wait([&] { return shows_picture(panels->collection_detail_rows.value("1003")); }));
  ModIOBrowserRow* in_tab = card("1003");
  EXPECT_EQ(standin_.requests("/logos/1003.png"), 1);
  EXPECT_EQ(in_tab->thumbnail()->texture().image().pixelColor(2, 2), QColor(Qt::green));
  // The refused and the stalled pictures leave their cards as they were.
  EXPECT_TRUE(loader->texture("1001").is_null());
  EXPECT_TRUE(loader->texture("1002").is_null());
}

TEST_P(BrowserThumbnailQueueTest, ACardMadeLaterShowsTheKeptPictureAtOnce) {
  ASSERT_NO_FATAL_FAILURE(use_mods(
      {mod(1001, "Night Stage", "x", QString(MEDIA) + "/logos/1001.png"), mod(1002, "Retro Palette", "x")}));
  standin_.set_override("/logos/1001.png", RepositoryStandIn::Override(200, png_of(320, 180, Qt::blue)));
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(wait([&] { return shows_picture(card("1001")); }));

  // A search makes the item's card anew.
  ASSERT_NO_FATAL_FAILURE(type_search(view(0), "Night"));
  QTest::keyClick(view(0)->search_edit, Qt::Key_Return);
  ASSERT_TRUE(wait_loaded(view(0)));
  ASSERT_TRUE(wait([&] { return view(0)->rows.size() == 1 && card("1001"); }));
  EXPECT_TRUE(shows_picture(card("1001"))) << "made with the picture the browser holds";
  EXPECT_EQ(card("1001")->thumbnail()->texture().image().pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(standin_.requests("/logos/1001.png"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BrowserThumbnailQueueTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
