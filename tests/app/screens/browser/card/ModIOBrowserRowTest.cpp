/*
 * Checks the browser card widget from its text rules up to the pixels it draws. Records go in as
 * JSON through setup(), setters then change sign-in, subscription, Workshop, install and layout
 * state, and the tests read back labels, tooltips, signals and sizes. The plain tests work on
 * widgets directly, while the parameterized ones put cards in a scaled window, drive them with a
 * simulated mouse and repeat for each window size. Signal spies are attached before the action
 * that emits, and window tests let frames pass after a geometry or picture change, because layout
 * and painting follow later.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

#include "app/PointerInput.h"
#include "app/ScaledWindowFixture.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/images/ImageFixtures.h"

namespace app {
namespace {

// Text that does not parse, or whose top level is not an object, yields an empty object. A typo in
// a record therefore acts like "{}" and shows up as default texts, not as a parse error.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(ModIOBrowserRowFormats, CountsAndSizes) {
  const std::pair<std::int64_t, const char*> counts[] = {
      {0, "0"}, {999, "999"}, {1000, "1.0k"}, {1500, "1.5k"}, {999999, "1000.0k"}, {1000000, "1.0M"}, {2300000, "2.3M"}};
  for (const auto& [value, text] : counts) EXPECT_EQ(ModIOBrowserRow::format_count(value), text) << value;
  const std::pair<std::int64_t, const char*> sizes[] = {
      {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}};
  for (const auto& [value, text] : sizes) EXPECT_EQ(ModIOBrowserRow::format_size(value), text) << value;
}

// One row of the meta line table. record and installed are JSON texts handed to setup() and
// set_install_state(), workshop selects which set of fields the line is built from, and meta is
// the full expected text including its separators. name only labels a failure.
struct MetaCase {
  const char* name;
  const char* record;
  bool workshop;
  const char* installed;
  const char* meta;
};

TEST(ModIOBrowserRowMeta, MetaLines) {
  // Only the first two tags count, and blank ones are dropped after that choice: "a", "", "c"
  // gives "a", not "a, c". Tags may be objects with a name or plain strings. An update is offered
  // when the newest file id differs from the installed one, here 7 against 5; without a newest id
  // the line just says installed. Workshop items compare times instead, 20 against 10.
  const MetaCase cases[] = {
      {"bare repository record", R"({"id": 1})", false, "{}", "by unknown  |  0 downloads"},
      {"author, downloads, ratings 3 of 4",
       R"({"id": 1, "submitted_by": {"username": "ann"}, "stats": {"downloads_total": 1500, "ratings_total": 4, "ratings_positive": 3}})",
       false, "{}", "by ann  |  1.5k downloads  |  75% positive"},
      {"display name first, 2 of 3 rounds up",
       R"({"submitted_by": {"display_name": "Ann", "username": "ann"}, "stats": {"ratings_total": 3, "ratings_positive": 2}})",
       false, "{}", "by Ann  |  0 downloads  |  67% positive"},
      {"an empty second tag is not replaced by the third",
       R"({"tags": [{"name": "a"}, {"name": ""}, {"name": "c"}]})", false, "{}", "by unknown  |  0 downloads  |  a"},
      {"plain tags", R"({"tags": ["x", "y", "z"]})", false, "{}", "by unknown  |  0 downloads  |  x, y"},
      {"pending install never offers an update", R"({"modfile": {"id": 7}})", false,
       R"({"file_id": 5, "pending": true})", "by unknown  |  0 downloads  |  queued for next launch"},
      {"installed older file", R"({"modfile": {"id": 7}})", false, R"({"file_id": 5})",
       "by unknown  |  0 downloads  |  installed (update available)"},
      {"installed, no newest file", R"({})", false, R"({"file_id": 5})", "by unknown  |  0 downloads  |  installed"},
      {"Workshop without author", R"({})", true, "{}", "by Steam user"},
      {"Workshop full",
       R"({"workshop_author": "Bo", "modfile": {"filesize": 2048}, "workshop_votes_up": 1, "workshop_votes_down": 1, "tags": [" p ", "", "q"], "workshop_time_updated": 20})",
       true, R"({"workshop_state": "installed", "time_updated": 10})",
       "by Bo  |  2.0 KB  |  50% positive  |  p  |  installed (update available)"},
      {"Workshop pending", R"({})", true, R"({"workshop_state": "pending"})", "by Steam user  |  queued for next launch"},
      {"Workshop other state", R"({})", true, R"({"workshop_state": "none"})", "by Steam user"},
  };
  // Each case gets a new card, so no state leaks from one to the next. The Workshop flag and
  // install state arrive after setup(), which means both setters have to rebuild the line that
  // setup() already wrote.
  for (const MetaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModIOBrowserRow card;
    card.setup(json(c.record));
    card.set_workshop(c.workshop);
    card.set_install_state(json(c.installed));
    EXPECT_EQ(card.meta_label()->text(), c.meta);
  }
}

// All widths are measured with the label's own font, so the test holds whatever font the machine
// provides.
TEST(ModIOBrowserRowMeta, MetaLineBreaksOnlyBetweenFieldsAndElidesAFieldTooWide) {
  ModIOMetaLabel label;
  label.setText("by someone  |  3.0k downloads  |  Stage, Night");
  const QFontMetrics fm = label.fontMetrics();
  const int two = fm.horizontalAdvance("by someone  |  3.0k downloads");
  const int widest = fm.horizontalAdvance(label.text());
  // The widths sit on both sides of each limit. A line takes as many fields as fit, and an exact
  // fit counts: at the width of the first two fields they stay together, one pixel less moves the
  // second down. The separator at a break is dropped, not carried to either line.
  const struct {
    int width;
    QStringList lines;  // empty: elided, checked below
  } cases[] = {
      {widest + 10, {"by someone  |  3.0k downloads  |  Stage, Night"}},
      {widest - 1, {"by someone  |  3.0k downloads", "Stage, Night"}},
      {two, {"by someone  |  3.0k downloads", "Stage, Night"}},
      {two - 1, {"by someone", "3.0k downloads", "Stage, Night"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label.lines_for(c.width), c.lines) << c.width;
    // The height has to follow the same breaking as lines_for(), otherwise a layout would reserve
    // too few or too many lines.
    EXPECT_EQ(label.heightForWidth(c.width), c.lines.size() * fm.lineSpacing()) << c.width;
  }
  // Narrower than a field: that field is shortened on its own line, never split over two.
  const int narrow = fm.horizontalAdvance("3.0k down");
  const QStringList lines = label.lines_for(narrow);
  // Stops the test here if the count is off, since the next checks index into the list.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1], fm.elidedText("3.0k downloads", Qt::ElideRight, narrow));
  EXPECT_NE(lines[1], "3.0k downloads");
  for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), narrow) << line.toStdString();
}

// The tooltip is a function of three flags, and each setter must refresh it at once. The steps
// build on one another: the card stays signed in throughout, and switching to Workshop while
// subscribed has to reword the unsubscribe text as well as the later subscribe text.
TEST(ModIOBrowserRowMeta, SubscribeIconTooltips) {
  ModIOBrowserRow card;
  card.setup(json(R"({"id": 3})"));
  EXPECT_EQ(card.subscribe_button()->toolTip(), "Sign in to Trovix to subscribe");
  card.set_signed_in(true);
  EXPECT_EQ(card.subscribe_button()->toolTip(), "Subscribe and download the mod (installs on next launch)");
  card.set_subscribed(true);
  EXPECT_EQ(card.subscribe_button()->toolTip(), "Unsubscribe and delete the mod on next launch");
  card.set_workshop(true);
  EXPECT_EQ(card.subscribe_button()->toolTip(), "Unsubscribe and remove this workshop item on next launch");
  EXPECT_EQ(card.page_button()->toolTip(), "Open this item on Steam");
  EXPECT_EQ(card.collections_button()->toolTip(), "Add or remove this item from your collections");
  card.set_subscribed(false);
  EXPECT_EQ(card.subscribe_button()->toolTip(), "Subscribe and install this workshop item (installs on next launch)");
  card.set_busy(true);
  EXPECT_FALSE(card.subscribe_button()->isEnabled());
}

TEST(ModIOBrowserRowText, DescriptionAndHoverText) {
  ModIOBrowserRow card;
  // Markup removed, the summary's prefix cut off.
  card.setup(json(R"({"id": 1, "name": "Arena", "summary": "Hello", "description": "<p>Hello</p> <b>world</b>"})"));
  EXPECT_EQ(card.description, "world");
  // The hover text is the name, the meta line, a blank line and the description. In card layout
  // the summary is not part of it, which is why "Hello" is absent here.
  EXPECT_EQ(card.tooltip_text(), "Arena\nby unknown  |  0 downloads\n\nworld");

  // A description equal to the summary becomes the summary: in card layout the hover text has neither,
  // in compact layout the summary once.
  card.setup(json(R"({"id": 1, "name": "Arena", "summary": "Same", "description_plaintext": " Same "})"));
  EXPECT_EQ(card.description, "Same");
  EXPECT_EQ(card.tooltip_text(), "Arena\nby unknown  |  0 downloads");
  card.set_compact(true);
  EXPECT_EQ(card.tooltip_text(), "Arena\nby unknown  |  0 downloads\nSame");

  // 86400 seconds is exactly one day after the epoch, hence 1970-01-02, and 1024 bytes reads 1.0
  // KB. Unlike the description field above, description_plaintext is not stripped of tags, so the
  // script text comes through literally.
  ModIOBrowserRow dated;
  dated.setup(json(R"({"name": "<b>Raw</b>", "date_updated": 86400, "modfile": {"filesize": 1024},
                       "description_plaintext": "<script>x</script>"})"));
  EXPECT_EQ(dated.tooltip_text(),
            "<b>Raw</b>\nby unknown  |  0 downloads\nUpdated 1970-01-02  |  1.0 KB\n\n<script>x</script>");
  // Service texts stay plain: markup shows as written, never rendered.
  EXPECT_EQ(dated.name_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dated.name_label()->text(), "<b>Raw</b>");
  EXPECT_EQ(dated.meta_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dated.summary_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dated.status_label()->textFormat(), Qt::PlainText);

  // An empty record must still give a usable card: a placeholder name, file id 0 and an empty
  // profile address stand for absent values.
  ModIOBrowserRow unnamed;
  unnamed.setup(json("{}"));
  EXPECT_EQ(unnamed.name_label()->text(), "Unknown");
  EXPECT_EQ(unnamed.latest_file_id(), 0);
  EXPECT_EQ(unnamed.profile_url(), "");
}

TEST(ModIOBrowserRowText, ThumbnailRequestsAndStatus) {
  struct Case {
    const char* record;
    const char* url;  // nullptr: no request
  };
  // The small thumbnail is preferred and the original is the fallback, both when the small one is
  // absent and when it is an empty string. A logo that is not an object counts as no logo.
  const Case cases[] = {
      {R"({"id": 4})", nullptr},
      {R"({"id": 4, "logo": "not a dictionary"})", nullptr},
      {R"({"id": 4, "logo": {"original": "https://m/o.png"}})", "https://m/o.png"},
      {R"({"id": 4, "logo": {"thumb_320x180": "https://m/t.png", "original": "https://m/o.png"}})", "https://m/t.png"},
      {R"({"id": 4, "logo": {"thumb_320x180": "", "original": "https://m/o.png"}})", "https://m/o.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    ModIOBrowserRow card;
    // The request is emitted from within setup(), so the spy has to be connected first. The
    // address is the signal's second argument.
    QSignalSpy asked(&card, &ModIOBrowserRow::thumbnail_requested);
    card.setup(json(c.record));
    // The count is asserted, not just expected, because asked[0] below does not exist when nothing
    // was emitted.
    ASSERT_EQ(asked.count(), c.url ? 1 : 0);
    if (c.url) {
      EXPECT_EQ(asked[0][1].toString(), c.url);
    }
  }
  ModIOBrowserRow card;
  card.setup(json(R"({"id": 8, "modfile": {"id": 12}, "profile_url": "https://p"})"));
  EXPECT_EQ(card.mod_id, "8");
  EXPECT_EQ(card.latest_file_id(), 12);
  EXPECT_EQ(card.profile_url(), "https://p");
  ModIOTexture picture = ModIOImage::texture_from_bytes(test::png_of(30, 20));
  card.set_thumbnail(picture);
  // An empty texture leaves the earlier picture in place: the size read back is still 30 x 20.
  // Code that wants to blank a card cannot do it this way.
  card.set_thumbnail({});
  EXPECT_EQ(card.thumbnail()->texture().image().size(), QSize(30, 20));
  card.set_status("Downloading");
  // isHidden() reads the label's own flag. isVisible() would be false in both states, because this
  // card is never shown.
  EXPECT_FALSE(card.status_label()->isHidden());
  card.set_status("");
  EXPECT_TRUE(card.status_label()->isHidden());
}

TEST(ModIOCardThumbTest, KeptScaledPicturesStayWithinTheirBudget) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const ModIOTexture texture = ModIOImage::texture_from_bytes(test::encoded(picture, "png"));
  // 16 MiB a picture at 2048 x 2048: two fit the budget, a third pushes the least recent out.
  ModIOCardThumb thumbs[3];
  // Grabbing paints the widget, and painting is what creates the scaled copy, so the draw order is
  // also the order of use. At 4 bytes a pixel a copy takes 2048 * 2048 * 4 bytes, or 16 MiB.
  for (ModIOCardThumb& thumb : thumbs) {
    thumb.resize(2048, 2048);
    thumb.set_texture(texture);
    EXPECT_EQ(thumb.grab().toImage().pixelColor(1024, 1024), QColor(Qt::blue));
  }
  // After drawing 0, 1, 2 the copies of 1 and 2 remain. Drawing 0 again below makes 1 the least
  // recent, so 1 goes and 2 and 0 remain. Losing a copy costs only a new scaling, never the
  // picture.
  EXPECT_TRUE(thumbs[0].scaled().isNull());
  EXPECT_FALSE(thumbs[1].scaled().isNull());
  EXPECT_FALSE(thumbs[2].scaled().isNull());
  // Drawn again, it is scaled again.
  EXPECT_EQ(thumbs[0].grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_FALSE(thumbs[0].scaled().isNull());
  EXPECT_TRUE(thumbs[1].scaled().isNull());
  // Thumb 2 still holds its copy at this point, so the null result comes from the change of
  // texture and not from the budget.
  thumbs[2].set_texture({});
  EXPECT_TRUE(thumbs[2].scaled().isNull()) << "a new picture drops the old one's";
}

// Compact and square are independent flags. Compact halves the thumbnail, 128 x 86 to 64 x 43;
// square makes the height equal the width. Leaving compact keeps square, hence 128 x 128 at the
// end and not 128 x 86. The summary label shows only in compact layout.
TEST(ModIOBrowserRowText, LayoutFollowsTheFlags) {
  ModIOBrowserRow card;
  card.setup(json(R"({"id": 1, "summary": "Short"})"));
  EXPECT_TRUE(card.summary_label()->isHidden());
  EXPECT_EQ(card.thumbnail()->minimumSize(), QSize(128, 86));
  card.set_compact(true);
  EXPECT_FALSE(card.summary_label()->isHidden());
  EXPECT_EQ(card.thumbnail()->minimumSize(), QSize(64, 43));
  card.set_square_thumb(true);
  EXPECT_EQ(card.thumbnail()->minimumSize(), QSize(64, 64));
  card.set_compact(false);
  EXPECT_EQ(card.thumbnail()->minimumSize(), QSize(128, 128));
  EXPECT_GE(card.minimumWidth(), 128);
}

// Touch on a plain screen: the platform's touch events, with their derived mouse events.
TEST(ModIOBrowserRowTouch, TapOpensOnceAndOtherFingersAreIgnored) {
  QWidget screen;
  test::show_screen(screen);
  // The card belongs to its parent screen, which deletes it; the test must not.
  auto* card = new ModIOBrowserRow(&screen);
  card->setup(json(R"({"id": 5, "name": "Tap"})"));
  card->setGeometry(20, 20, 200, 200);
  card->show();
  QSignalSpy opened(card, &ModIOBrowserRow::open_pressed);
  test::Touch touch(&screen);
  touch.press(0, card, QPoint(50, 150));
  touch.release(0, card, QPoint(52, 150));
  // Handles events still queued before counting, so that a touch followed by its derived mouse
  // event would show up as a second opening.
  QCoreApplication::processEvents();
  EXPECT_EQ(opened.count(), 1);

  // A second finger's lift does not end the first finger's press.
  touch.press(0, card, QPoint(50, 150));
  touch.press(1, card, QPoint(90, 150));
  EXPECT_EQ(card->touch_index(), 1);  // the newer finger took the press over
  // Finger 1 holds the press, so its lift opens the card and the count goes from 1 to 2. Finger 0
  // lost the press when finger 1 came down, so its later lift adds nothing.
  touch.release(1, card, QPoint(90, 150));
  EXPECT_EQ(opened.count(), 2);
  touch.release(0, card, QPoint(50, 150));
  EXPECT_EQ(opened.count(), 2);

  // A drag beyond 12 pixels is a scroll, not a tap.
  touch.press(0, card, QPoint(50, 150));
  touch.move(0, card, QPoint(50, 130));
  // The 20 pixel move cancels the press at once, not at the release, so the card stops looking
  // pressed while the user scrolls.
  EXPECT_FALSE(card->is_pressed());
  touch.release(0, card, QPoint(50, 130));
  EXPECT_EQ(opened.count(), 2);
}

// Adds card placement to the scaled window fixture. Cards are children of main_, so they are
// deleted with it and tests keep plain pointers.
class ModIOBrowserRowWindowTest : public test::ScaledWindowFixture {
 protected:
  ModIOBrowserRow* place_card(const char* record) {
    auto* card = new ModIOBrowserRow(main_);
    card->setup(json(record));
    card->setGeometry(40, 40, 220, 240);
    card->show();
    // A new card starts at the same place as earlier ones, so it is raised to be on top and
    // receive the mouse. The frames that follow let layout and painting settle before a test
    // measures or clicks.
    card->raise();
    frames(2);
    return card;
  }
};

TEST_P(ModIOBrowserRowWindowTest, PressesOpenOnlyWithinTheDragDistance) {
  ModIOBrowserRow* card = place_card(R"({"id": 11, "name": "Card", "summary": "Sum", "description_plaintext": "Long text"})");
  card->set_thumbnail(ModIOImage::texture_from_bytes(test::png_of(320, 180)));
  QSignalSpy opened(card, &ModIOBrowserRow::open_pressed);
  const QWidget* name = card->name_label();
  struct Case {
    double distance;
    bool opens;
  };
  // The limit is inclusive: 12 still opens, 13 does not. Only x changes, so the offset is the
  // whole distance. The press lands on the name label, which shows that the label passes it on to
  // the card.
  for (const Case& c : {Case{0, true}, Case{12.0, true}, Case{13.0, false}}) {
    SCOPED_TRACE(c.distance);
    opened.clear();
    mouse_->move_to(name, QPointF(10, 5));
    mouse_->press();
    mouse_->move_to(name, QPointF(10 + c.distance, 5));
    mouse_->release();
    EXPECT_EQ(opened.count(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(opened[0][0].toString(), "11");
    }
  }

  QSignalSpy subscribe(card, &ModIOBrowserRow::subscribe_pressed);
  QSignalSpy page(card, &ModIOBrowserRow::page_pressed);
  QSignalSpy collections(card, &ModIOBrowserRow::collections_pressed);
  // From here the spy counts only the button clicks. A button lies inside the card, so its click
  // must not also reach the card and open it.
  opened.clear();
  mouse_->click_at(card->subscribe_button(), QPointF(card->subscribe_button()->rect().center()));
  mouse_->click_at(card->page_button(), QPointF(card->page_button()->rect().center()));
  mouse_->click_at(card->collections_button(), QPointF(card->collections_button()->rect().center()));
  EXPECT_EQ(subscribe.count(), 1);  // not signed in: still told, the browser asks for the sign-in
  EXPECT_EQ(page.count(), 1);
  EXPECT_EQ(collections.count(), 1);
  EXPECT_EQ(opened.count(), 0);
}

TEST_P(ModIOBrowserRowWindowTest, HoverAndRightPressCarryTheHoverText) {
  ModIOBrowserRow* card = place_card(R"({"id": 12, "name": "Hover", "description_plaintext": "About it"})");
  QSignalSpy hovered(card, &ModIOBrowserRow::description_hovered);
  QSignalSpy clicked(card, &ModIOBrowserRow::description_clicked);
  QSignalSpy left(card, &ModIOBrowserRow::description_left);
  const QWidget* thumb = card->thumbnail();
  // Starts beside the thumbnail so the next move is a real entry into it. The hover signal belongs
  // to the thumbnail, not to the whole card.
  mouse_->move_to(card->name_label(), QPointF(5, 5));
  mouse_->move_to(thumb, QPointF(20, 20));
  ASSERT_GE(hovered.count(), 1);
  EXPECT_EQ(hovered.last()[0].toString(), "12");
  EXPECT_EQ(hovered.last()[1].toString(), card->tooltip_text());
  EXPECT_EQ(hovered.last()[2].toPoint(), mouse_->position().toPoint());
  // Moving inside the thumbnail reports again, which lets a hover text follow the pointer.
  mouse_->move_to(thumb, QPointF(30, 22));
  EXPECT_GE(hovered.count(), 2);
  mouse_->move_to(card->name_label(), QPointF(5, 5));
  EXPECT_EQ(left.count(), 1);
  // The pointer is back on the name label here, so a right press anywhere checked outside the
  // thumbnail still carries the same text.
  mouse_->click(Qt::RightButton);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked[0][1].toString(), "Hover\nby unknown  |  0 downloads\n\nAbout it");
}

TEST_P(ModIOBrowserRowWindowTest, CompactRowFitsTheWindow) {
  // Positions are mapped to the card before they are compared, because a part may sit in a nested
  // container and its own pos() would then be relative to that.
  ModIOBrowserRow* card = place_card(R"({"id": 13, "name": "Row", "summary": "A short line"})");
  // Card layout: one column, the thumbnail over the information over the icons.
  EXPECT_LT(card->thumbnail()->mapTo(card, QPoint(0, 0)).y(), card->name_label()->mapTo(card, QPoint(0, 0)).y());
  EXPECT_LT(card->name_label()->mapTo(card, QPoint(0, 0)).y(), card->subscribe_button()->mapTo(card, QPoint(0, 0)).y());
  card->set_compact(true);
  card->setGeometry(10, 10, 400, 60);
  // Layout runs after the switch, so positions read before these frames could still be those of
  // the card layout.
  frames(2);
  const QRect inside = card->rect();
  for (const QWidget* part : {static_cast<const QWidget*>(card->thumbnail()), static_cast<const QWidget*>(card->name_label()),
                              static_cast<const QWidget*>(card->subscribe_button())}) {
    const QRect at(part->mapTo(card, QPoint(0, 0)), part->size());
    EXPECT_TRUE(inside.contains(at)) << part->objectName().toStdString();
  }
  // Side by side: thumbnail, then the information, then the icons.
  EXPECT_LT(card->thumbnail()->mapTo(card, QPoint(0, 0)).x(), card->name_label()->mapTo(card, QPoint(0, 0)).x());
  EXPECT_LT(card->name_label()->mapTo(card, QPoint(0, 0)).x(), card->subscribe_button()->mapTo(card, QPoint(0, 0)).x());
}

TEST_P(ModIOBrowserRowWindowTest, CardsShowTheirPicture) {
  ModIOBrowserRow* card = place_card(
      R"({"id": 14, "name": "Sunset Arena", "submitted_by": {"username": "mara"}, "stats": {"downloads_total": 23100,
          "ratings_total": 40, "ratings_positive": 37}, "tags": [{"name": "Stage"}, {"name": "Night"}]})");
  card->set_signed_in(true);
  card->set_subscribed(true);
  card->set_install_state(json(R"({"file_id": 1})"));
  card->set_status("Downloading 40%");
  // All three start at the place place_card() gives them. Once moved they do not overlap: the
  // first spans x 40 to 260, the second starts at 280, and the row starts at y 300, where the
  // second one ends.
  ModIOBrowserRow* square = place_card(R"({"id": 15, "name": "Workshop item", "workshop_author": "Kit"})");
  square->setGeometry(280, 40, 160, 260);
  square->set_workshop(true);
  square->set_square_thumb(true);
  ModIOBrowserRow* row = place_card(R"({"id": 16, "name": "A compact row", "summary": "Its one-line summary"})");
  row->set_compact(true);
  row->setGeometry(40, 300, 420, 52);
  // One flat colour survives any scaling unchanged, so the centre pixel can be compared exactly
  // for the covering and the fitting layouts alike.
  QImage picture(320, 180, QImage::Format_RGB32);
  picture.fill(QColor(230, 120, 40));
  const ModIOTexture texture = ModIOImage::texture_from_bytes(test::encoded(picture, "png"), ModIOImage::THUMB_SIZE);
  for (ModIOBrowserRow* each : {card, square, row}) each->set_thumbnail(texture);
  frames(2);
  for (ModIOBrowserRow* each : {card, square, row}) {
    const QImage shown = each->thumbnail()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(230, 120, 40)) << each->mod_id.toStdString();
  }
  // 37 of 40 is 92.5 percent and rounds up to 93. The record names no newest file, so the state is
  // plain installed.
  EXPECT_EQ(card->meta_label()->text(), "by mara  |  23.1k downloads  |  93% positive  |  Stage, Night  |  installed");
  // For a look at the screen: STILLFRAME_SHOTS=DIR keeps the window's picture there.
  if (const char* shots = std::getenv("STILLFRAME_SHOTS")) {
    // The window size is part of the file name, so runs for different sizes do not overwrite each
    // other.
    const QString file = QString("%1/cards-%2x%3.png").arg(shots).arg(GetParam().width()).arg(GetParam().height());
    EXPECT_TRUE(view_->grab().save(file)) << file.toStdString();
  }
}

// A picture with detail everywhere, so a scaling or placing error shows in its pixels.
QImage gradient(int seed) {
  QImage image(320, 180, QImage::Format_RGB32);
  // Red climbs by 3 a column and wraps: 255 at x = 85, then 2 at x = 86 with seed 0. The seed
  // shifts red and blue, so two seeds give clearly different pictures of the same size.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((3 * x + seed) % 256, (5 * y) % 256, (x * y + seed) % 256));
  return image;
}

// Largest difference of any channel between two pictures of the same size (256 for different sizes).
int largest_difference(const QImage& a, const QImage& b) {
  // A channel can differ by 255 at most, so 256 exceeds any tolerance and also keeps the loop from
  // reading outside the smaller picture.
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

TEST_P(ModIOBrowserRowWindowTest, TheWindowShowsThePictureAsDrawnAtItsOwnPixels) {
  ModIOBrowserRow* card = place_card(R"({"id": 21, "name": "Gradient"})");
  // Fetched once and used to the end, also after the switch to compact, so the layout change has
  // to keep the same thumbnail widget.
  const ModIOCardThumb* thumb = card->thumbnail();
  const double scale = view_->canvas_scale();
  // The picture drawn straight at the window's pixels: the area filled, the picture covering (card)
  // or fitting (compact row) it, centred, smoothly scaled.
  const auto drawn = [&](const QImage& picture, bool cover) {
    // Rounded the same way as the cut-out in shown(); otherwise the sizes could differ by a pixel
    // and the comparison would return 256.
    const QSize pixels = (QSizeF(thumb->size()) * scale).toSize();
    QImage out(pixels, QImage::Format_RGB32);
    QPainter p(&out);
    p.scale(scale, scale);
    p.fillRect(thumb->rect(), QColor("#1b1f29"));
    QSizeF size = picture.size();
    // For a 320 x 180 picture in a 128 x 86 area, covering gives about 152.9 x 86, with some 12.4
    // cut off at each side. Fitting gives 128 x 72, with 7 units of background above and below.
    size.scale(QSizeF(thumb->size()), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    p.setClipRect(thumb->rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF((thumb->width() - size.width()) / 2.0, (thumb->height() - size.height()) / 2.0), size),
                picture);
    return out;
  };
  const auto shown = [&] {
    frames(2);
    // Goes from the thumbnail to the canvas and then through the view's own transform, so the
    // cut-out starts where the window really draws it.
    const QPoint corner = view_->mapFromScene(QPointF(thumb->mapTo(view_->canvas(), QPoint(0, 0))));
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
        QRect(corner, (QSizeF(thumb->size()) * scale).toSize()));
  };

  // The reference uses first.image(), not the gradient itself, so whatever decoding to THUMB_SIZE
  // does is in both pictures and only drawing is compared.
  const ModIOTexture first = ModIOImage::texture_from_bytes(test::encoded(gradient(0), "png"), ModIOImage::THUMB_SIZE);
  card->set_thumbnail(first);
  // A difference of one step per channel is allowed for rounding between the two ways of painting.
  EXPECT_LE(largest_difference(shown(), drawn(first.image(), true)), 1);
  // Shown again (a scroll frame) from what was kept: still the same.
  EXPECT_LE(largest_difference(shown(), drawn(first.image(), true)), 1);

  // A new picture shows at once, not the one kept.
  const ModIOTexture second = ModIOImage::texture_from_bytes(test::encoded(gradient(90), "png"), ModIOImage::THUMB_SIZE);
  card->set_thumbnail(second);
  EXPECT_LE(largest_difference(shown(), drawn(second.image(), true)), 1);

  // A new size (the compact row fits its picture in a smaller area) too.
  card->set_compact(true);
  card->setGeometry(40, 300, 420, 52);
  EXPECT_LE(largest_difference(shown(), drawn(second.image(), false)), 1);
}

// Runs every TEST_P of the window suite once per entry in WINDOW_SIZES; without it none of them
// would run.
INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserRowWindowTest, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

}  // namespace
}  // namespace app
