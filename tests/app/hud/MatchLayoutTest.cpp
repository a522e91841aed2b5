// The match screen's layout in the game's own window at 1280x720 (drawn at twice the canvas) and at
// 640x360: every text of the HUD, the info panels, the match interface's labels, the move boxes and the
// ghost's readouts fits its own place (measured at the canvas size and at the window's scale, where
// glyphs take other widths) and covers no other; the info panels stand clear of the HUD's meters, and
// the fighters' own parts of them show whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "DrawnFighter.h"
#include "MatchScreen.h"
#include "app/hud/AirMovementDisplay.h"
#include "app/hud/BurstMeter.h"
#include "app/hud/ComboCounter.h"
#include "app/hud/FeintDisplay.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/XYPlot.h"
#include "app/view/MatchView.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

// One thing on the canvas: a text (the rectangle its glyphs take) or a box (a widget's rectangle).
struct Placed {
  QString name;
  QRectF rect;
  const QWidget* widget = nullptr;  // the widget it belongs to, if any
  bool text = false;
};

// Where a text's glyphs stand in its rectangle, at a scale (1: the canvas; 2: drawn twice as large),
// in canvas units.
QRectF text_rect(const QFont& font, const QRectF& rect, int flags, const QString& text, double scale) {
  QFont f = font;
  f.setPixelSize(qRound(QFontInfo(font).pixelSize() * scale));
  const QRectF scaled(rect.topLeft() * scale, rect.size() * scale);
  const QRectF r = QFontMetricsF(f).boundingRect(scaled, flags, text);
  return QRectF(r.topLeft() / scale, r.size() / scale);
}

QRectF rich_text_rect(const QFont& font, const QRectF& rect, Qt::Alignment align, const QString& html,
                      double scale) {
  QTextDocument doc;
  QFont f = font;
  f.setPixelSize(qRound(QFontInfo(font).pixelSize() * scale));
  doc.setDefaultFont(f);
  doc.setDocumentMargin(0);
  doc.setHtml(html);
  const QSizeF size(doc.idealWidth() / scale, doc.size().height() / scale);
  double x = rect.left();
  if (align & Qt::AlignRight) x = rect.right() - size.width();
  if (align & Qt::AlignHCenter) x = rect.center().x() - size.width() / 2;
  double y = rect.top();
  if (align & Qt::AlignBottom) y = rect.bottom() - size.height();
  if (align & Qt::AlignVCenter) y = rect.center().y() - size.height() / 2;
  return QRectF(QPointF(x, y), size);
}

bool is_ancestor(const QWidget* a, const QWidget* b) {
  for (const QWidget* w = b; w; w = w->parentWidget())
    if (w == a) return true;
  return false;
}

QString describe(const QRectF& r) {
  return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The helpers of both suites below; Param is what a suite runs over.
template <class Param>
class MatchLayoutBase : public ::testing::TestWithParam<Param> {
 protected:
  // Every text of the HUD, each label it would show at once, with the longest texts it builds.
  void show_every_hud_label() {
    HudLayer* hud = screen_.scene()->hud();
    for (std::int64_t id : {1, 2}) {
      HudLayer::Side& s = hud->side(id);
      for (HudLayer::Label* label : {&s.counter_label, &s.guard_break_label, &s.brace_label, &s.advantage_label,
                                     &s.initiative_marker, &s.dmg_label, &s.hit_label, &s.hp_count,
                                     &s.sadness_label, &s.next_turn_ready_label, &s.next_turn_hit_label})
        label->visible = true;
      s.dmg_label.text = "12340 DMG";
      s.hp_count.text = "15000 / 15000";
      s.sadness_label.text = "SADNESS";
      s.next_turn_ready_label.text = "Ready in 10f";
      s.next_turn_hit_label.text = "Hit @ 14f";
      s.num_supers = 9;
    }
  }

  void add_text(const QString& name, const QRectF& rect, const QFont& font, int flags, const QString& text,
                const QWidget* widget) {
    // Glyphs must fit their place at both sizes; the rectangle kept is the larger of the two.
    QRectF glyphs;
    for (double scale : {1.0, screen_.scale()}) {
      const QRectF r = text_rect(font, rect, flags, text, scale);
      EXPECT_LE(r.width(), rect.width() + 0.5)
          << name.toStdString() << " \"" << text.toStdString() << "\" is cut at the sides at scale " << scale
          << ": needs " << r.width() << " of " << rect.width();
      // Upright, the glyphs themselves count: a line's leading may overhang a short label.
      QFont f = font;
      f.setPixelSize(qRound(QFontInfo(font).pixelSize() * scale));
      const double ink = QFontMetricsF(f).tightBoundingRect(text).height() / scale;
      EXPECT_LE(ink, rect.height() + 0.5)
          << name.toStdString() << " \"" << text.toStdString() << "\" is cut at the top or bottom at scale "
          << scale << ": needs " << ink << " of " << rect.height();
      glyphs = glyphs.isNull() ? r : glyphs.united(r);
    }
    placed_.push_back({name + " \"" + text + "\"", glyphs.intersected(rect), widget, true});
  }

  void add_label(const QLabel* label) {
    if (!label->isVisibleTo(screen_.canvas()) || label->text().isEmpty()) return;
    const_cast<QLabel*>(label)->ensurePolished();
    const QRect place = screen_.on_canvas(label);
    const QRect inner = label->contentsRect().translated(place.topLeft());
    const QString name = label->objectName().isEmpty() ? QString("label") : label->objectName();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) {
      add_text(name, inner, label->font(), static_cast<int>(label->alignment()), label->text(), label);
      return;
    }
    QRectF glyphs;
    for (double scale : {1.0, screen_.scale()}) {
      const QRectF r = rich_text_rect(label->font(), inner, label->alignment(), label->text(), scale);
      EXPECT_LE(r.width(), inner.width() + 0.5) << name.toStdString() << " is cut at the sides at scale " << scale;
      glyphs = glyphs.isNull() ? r : glyphs.united(r);
    }
    placed_.push_back({name, glyphs.intersected(inner), label, true});
  }

  void add_box(const QString& name, const QWidget* w) {
    if (!w || !w->isVisibleTo(screen_.canvas())) return;
    placed_.push_back({name, screen_.on_canvas(w), w, false});
  }

  void collect() {
    MainScene* scene = screen_.scene();
    HudLayer* hud = scene->hud();
    const QPoint hud_at = screen_.on_canvas(hud).topLeft();
    for (const HudLayer::DrawnText& t : hud->drawn_texts())
      add_text(t.name, t.rect.translated(hud_at), t.font, t.flags, t.text, hud);
    for (std::int64_t id : {1, 2}) {
      const QString p = QString("P%1").arg(id);
      add_box(p + "AirMovementDisplay", hud->air_movement_display(id));
      add_box(p + "FeintDisplay", hud->feint_display(id));
      add_box(p + "BurstMeter", hud->burst_meter(id));
      if (hud->combo_counter(id)->draws()) add_box(p + "ComboCounter", hud->combo_counter(id));
      if (PlayerInfo* info = hud->info_panel(id)) add_box(p + "Info", info);
    }
    for (QLabel* label : screen_.canvas()->findChildren<QLabel*>()) {
      // The HUD's, the match interface's and the panels' labels (the menus are hidden in a match).
      const bool hud_label = is_ancestor(hud, label);
      const bool layer_label = label->parentWidget() == scene->ui_layer();
      bool panel_label = false;
      for (std::int64_t id : {1, 2}) panel_label = panel_label || is_ancestor(scene->action_panel(id), label);
      const bool box_label = qobject_cast<CategoryBox*>(label->parentWidget()) != nullptr ||
                             label->objectName() == "FrameLabel";
      if (hud_label || layer_label || panel_label || box_label) add_label(label);
    }
    // An open box's list stands over the stage, with its note and readout lines above it.
    open_lines_.clear();
    for (CategoryBox* box : screen_.canvas()->findChildren<CategoryBox*>())
      if (box->mouse_over()) open_lines_.push_back(box->frame_label());
    for (const MatchView::Readout& r : scene->view()->readouts()) {
      const QPoint at = screen_.on_canvas(scene->view()).topLeft();
      add_text("Readout", r.box.translated(at), scene->view()->marks_font(),
               static_cast<int>(Qt::AlignHCenter | Qt::AlignBottom), r.text, scene->view());
    }
  }

  // No two things cover each other, but a widget and what it holds.
  void expect_no_overlap() const {
    for (std::size_t i = 0; i < placed_.size(); ++i) {
      for (std::size_t j = i + 1; j < placed_.size(); ++j) {
        const Placed& a = placed_[i];
        const Placed& b = placed_[j];
        // A box and what stands inside it (the burst meter's caption) belong together.
        const auto holds = [](const Placed& box, const Placed& part) {
          return !box.text && box.widget && part.widget && box.widget != part.widget &&
                 is_ancestor(box.widget, part.widget);
        };
        if (holds(a, b) || holds(b, a)) continue;
        // The stage under an open list is the list's to cover, the readout's line above it included.
        const auto under_list = [&](const Placed& stage, const Placed& other) {
          return stage.widget == screen_.scene()->view() &&
                 std::find(open_lines_.begin(), open_lines_.end(), other.widget) != open_lines_.end();
        };
        if (under_list(a, b) || under_list(b, a)) continue;
        const QRectF overlap = a.rect.adjusted(0.5, 0.5, -0.5, -0.5).intersected(b.rect.adjusted(0.5, 0.5, -0.5, -0.5));
        EXPECT_TRUE(overlap.isEmpty()) << a.name.toStdString() << " " << describe(a.rect).toStdString()
                                       << " covers " << b.name.toStdString() << " "
                                       << describe(b.rect).toStdString();
      }
    }
  }

  // Each visible part of an info panel lies whole inside the panel and inside everything that holds it.
  void expect_info_whole(std::int64_t id) const { expect_info_whole(screen_, id); }
  static void expect_info_whole(const MatchScreen& screen_, std::int64_t id) {
    PlayerInfo* info = screen_.scene()->hud()->info_panel(id);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->content(), nullptr) << "side " << id << " has no part of its own";
    const QRect panel = screen_.on_canvas(info);
    int parts = 0;
    for (QWidget* w : info->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(info) || w->size().isEmpty()) continue;
      QRect visible = screen_.on_canvas(w);
      const QRect whole = visible;
      for (QWidget* up = w->parentWidget(); up && up != info->parentWidget(); up = up->parentWidget())
        visible = visible.intersected(screen_.on_canvas(up));
      EXPECT_EQ(visible, whole) << w->objectName().toStdString() << " of side " << id << " shows "
                                << describe(visible).toStdString() << " of " << describe(whole).toStdString();
      EXPECT_TRUE(panel.contains(whole)) << w->objectName().toStdString() << " of side " << id;
      ++parts;
    }
    EXPECT_GT(parts, 0);
  }

  MatchScreen screen_;
  std::vector<Placed> placed_;
  std::vector<const QWidget*> open_lines_;
};

class MatchLayoutTest : public MatchLayoutBase<QSize> {};

TEST_P(MatchLayoutTest, TheRobotAndTheCowboysMatchScreenHoldsEveryTextWholeAndApart) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  ASSERT_TRUE(screen_.run_until([&] { return !screen_.scene()->view()->readouts().empty(); }, 600))
      << "the ghost's readouts show over the fighters";
  show_every_hud_label();
  collect();
  expect_no_overlap();
  for (std::int64_t id : {1, 2}) expect_info_whole(id);
  // For a look at the screen: STILLFRAME_SHOTS=DIR keeps the window's picture there.
  if (const char* shots = std::getenv("STILLFRAME_SHOTS")) {
    screen_.frames(1);
    const QString file = QString("%1/match-%2x%3.png").arg(shots).arg(GetParam().width()).arg(GetParam().height());
    EXPECT_TRUE(screen_.grab().save(file)) << file.toStdString();
  }
}

TEST_P(MatchLayoutTest, TheOtherFightersInfoPartsShowWholeToo) {
  for (const auto& [p1, p2] : {std::pair<const char*, const char*>{"Ninja", "Wizard"}, {"Mutant", "Robot"}}) {
    SCOPED_TRACE(std::string(p1) + " v " + p2);
    MatchScreen screen;
    screen.open(GetParam(), p1, p2);
    for (std::int64_t id : {1, 2}) expect_info_whole(screen, id);
  }
}

TEST_P(MatchLayoutTest, EachInfoPanelStandsClearOfBothFighters) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  MainScene* scene = screen_.scene();
  MatchView* view = scene->view();
  for (std::int64_t id : {1, 2}) {
    const QRect panel = screen_.on_canvas(scene->hud()->info_panel(id));
    for (std::int64_t side : {1, 2}) {
      const QRectF body = drawn_body(*view, side);
      EXPECT_FALSE(QRectF(panel).intersects(body))
          << "side " << id << "'s info panel " << describe(panel).toStdString() << " covers side " << side
          << " " << describe(body).toStdString();
    }
  }
}

TEST_P(MatchLayoutTest, InAReplayEachInfoPanelStandsWhereTheTurnHadItClearOfBothFighters) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  MainScene* scene = screen_.scene();
  MatchView* view = scene->view();
  const QRect live[] = {screen_.on_canvas(scene->hud()->info_panel(1)), screen_.on_canvas(scene->hud()->info_panel(2))};
  // Both back off to the stage's ends, where the camera takes them to the screen's sides.
  sim::Game* game = scene->game();
  for (int turn = 0; turn < 6; ++turn) {
    ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
    game->p1()->on_action_selected("DashBackward", {}, {});
    game->p2()->on_action_selected("DashBackward", {}, {});
    screen_.frames(2);
  }
  ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
  scene->request_playback();
  screen_.frames(2);
  ASSERT_TRUE(scene->replays().playback);
  int checked = 0;
  for (int frame = 0; frame < 2000 && scene->replays().playback; ++frame, screen_.frames(1)) {
    for (std::int64_t id : {1, 2}) {
      PlayerInfo* info = scene->hud()->info_panel(id);
      if (!info || !info->isVisibleTo(screen_.canvas())) continue;
      const QRect panel = screen_.on_canvas(info);
      EXPECT_EQ(describe(panel).toStdString(), describe(live[id - 1]).toStdString()) << "side " << id << "'s panel moved at frame " << frame;
      for (std::int64_t side : {1, 2}) {
        const QRectF body = drawn_body(*view, side);
        ASSERT_FALSE(QRectF(panel).intersects(body))
            << "side " << id << "'s info panel " << describe(panel).toStdString() << " covers side " << side
            << " " << describe(body).toStdString() << " at frame " << frame;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100) << "the panels show through the replay";
}

TEST_P(MatchLayoutTest, TheGhostsReadoutsStayApartWhenTheFightersStandClose) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  MainScene* scene = screen_.scene();
  MatchView* view = scene->view();
  sim::Game* game = scene->game();
  const auto apart = [&] {
    return std::abs(view->world_to_screen(view->fighter_draw_position(1)).x -
                    view->world_to_screen(view->fighter_draw_position(2)).x);
  };
  // Both walk in until they stand closer than a readout is wide.
  for (int turn = 0; turn < 12 && apart() > 30.0; ++turn) {
    ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
    game->p1()->on_action_selected("DashForward", {}, {});
    game->p2()->on_action_selected("DashForward", {}, {});
    screen_.frames(2);
    ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
  }
  ASSERT_LE(apart(), 30.0) << "the fighters met";
  ASSERT_TRUE(screen_.run_until([&] { return view->readouts().size() == 2; }, 600)) << "both readouts show";
  for (const MatchView::Readout& r : view->readouts()) {
    const QPoint at = screen_.on_canvas(view).topLeft();
    add_text("Readout", r.box.translated(at), view->marks_font(),
             static_cast<int>(Qt::AlignHCenter | Qt::AlignBottom), r.text, view);
  }
  ASSERT_EQ(placed_.size(), 2u);
  expect_no_overlap();
}

TEST_P(MatchLayoutTest, AHoveredMoveShowsItsWholeNameAndItsReadoutApart) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  int hovered = 0;
  for (std::int64_t side : {1, 2}) {
    for (MoveButton* button : screen_.scene()->action_panel(side)->buttons()) {
      CategoryBox* box = button->container;
      if (!box || !button->isVisibleTo(screen_.canvas()) || CategoryBox::frame_display_text(button).empty())
        continue;
      SCOPED_TRACE(button->action_name());
      screen_.move_pointer(QRectF(screen_.on_canvas(button)).center());
      screen_.frames(1);
      if (box->full_label().toStdString() != button->action_title()) continue;  // under another box's grid
      ASSERT_NE(box->frame_label(), nullptr);
      EXPECT_TRUE(box->frame_label()->isVisibleTo(screen_.canvas())) << "the readout shows";
      // The name is whole in its row, or whole on the readout's line when the row cannot hold it.
      const QString line = box->frame_label()->text();
      if (box->label()->text() != box->full_label()) {
        EXPECT_TRUE(line.contains(box->full_label().toHtmlEscaped())) << line.toStdString();
        // For a look: STILLFRAME_SHOTS=DIR keeps a long name's hover there.
        if (const char* shots = std::getenv("STILLFRAME_SHOTS"))
          screen_.grab().save(QString("%1/hover-%2x%3.png").arg(shots).arg(GetParam().width()).arg(GetParam().height()));
      }
      placed_.clear();
      collect();
      expect_no_overlap();
      ++hovered;
    }
  }
  EXPECT_GT(hovered, 4) << "moves with a readout were hovered";
}

// Pixels of a window picture inside a canvas rectangle that stand out from the dark backdrop.
int bright_pixels(const QImage& image, const QRect& window_rect) {
  int n = 0;
  const QRect r = window_rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixelColor(x, y).lightness() > 110) ++n;
  return n;
}

TEST_P(MatchLayoutTest, TheRobotsAndTheCowboysIndicatorsDrawWhereTheyStand) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  PlayerInfo* robot = screen_.scene()->hud()->info_panel(1);
  PlayerInfo* cowboy = screen_.scene()->hud()->info_panel(2);
  ASSERT_TRUE(robot && robot->content() && cowboy && cowboy->content());
  const QImage image = screen_.grab();
  const auto in_window = [&](const QWidget* w) {
    const QRect r = screen_.on_canvas(w);
    return QRect(screen_.in_window(r.topLeft()), screen_.in_window(r.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
  };
  // At the start the armor pip is in and the meter shows; the ground pound is not earned yet (faint).
  for (const char* name : {"ArmorIndicator", "LOICMeter"}) {
    const QWidget* part = robot->content()->findChild<QWidget*>(name);
    ASSERT_NE(part, nullptr) << name;
    EXPECT_GT(bright_pixels(image, in_window(part)), in_window(part).width()) << name << " is drawn elsewhere";
  }
  const QWidget* cylinder = cowboy->content()->findChild<QWidget*>("Cylinder");
  ASSERT_NE(cylinder, nullptr);
  EXPECT_GT(bright_pixels(image, in_window(cylinder)), in_window(cylinder).width() * 2);
}

TEST_P(MatchLayoutTest, MoveIconsFillTheirButtons) {
  screen_.open(GetParam(), "Robot", "Cowboy");
  const QImage image = screen_.grab();
  int icons = 0;
  for (MoveButton* button : screen_.scene()->action_panel(1)->buttons()) {
    if (button->is_hold() || !button->isVisibleTo(screen_.canvas())) continue;
    const QRect r = screen_.on_canvas(button);
    // Only buttons the box's window shows whole.
    QRect shown = r;
    for (const QWidget* up = button->parentWidget(); up && up != screen_.canvas(); up = up->parentWidget())
      shown = shown.intersected(screen_.on_canvas(up));
    if (shown != r) continue;
    // Inside the button's frame.
    const QRect window = QRect(screen_.in_window(r.topLeft()), screen_.in_window(r.bottomRight() + QPoint(1, 1)) - QPoint(1, 1))
                             .adjusted(3, 3, -3, -3);
    if (!image.rect().contains(window)) continue;
    // The figure's light pixels: how tall they stand in the button.
    int top = window.bottom(), bottom = window.top();
    for (int y = window.top(); y <= window.bottom(); ++y)
      for (int x = window.left(); x <= window.right(); ++x)
        if (image.pixelColor(x, y).lightness() > 120) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_GE(bottom - top + 1, window.height() * 7 / 10)
        << button->action_name() << ": the figure stands " << (bottom - top + 1) << " of " << window.height()
        << " window pixels";
    ++icons;
  }
  EXPECT_GT(icons, 3);
}

// ---- Texts over texts, fighters and the HUD's bars, as a player meets them ----

struct OverlapCase {
  QSize size;
  const char* p1;
  const char* p2;
  // The playback window open (the player's option), as a box that texts stand clear of.
  bool playback = false;
};

class MatchOverlapTest : public MatchLayoutBase<OverlapCase> {
 protected:
  // What a text must stand clear of besides the other texts: the fighters as drawn, the HUD's bars and
  // meters, and the buttons of the match interface (their own captions aside).
  void add_fighters_and_bars() {
    MainScene* scene = screen_.scene();
    HudLayer* hud = scene->hud();
    const QPoint hud_at = screen_.on_canvas(hud).topLeft();
    const QPoint view_at = screen_.on_canvas(scene->view()).topLeft();
    for (std::int64_t id : {1, 2}) {
      const QString p = QString("P%1").arg(id);
      placed_.push_back({p + " fighter", drawn_body(*scene->view(), id).translated(view_at), nullptr, false});
      // The health bar with the ghost's thin bar under it.
      placed_.push_back({p + "HealthBar", QRectF(HudLayer::health_bar_rect(id).adjusted(0, 0, 0, 5)).translated(hud_at), hud, false});
      placed_.push_back({p + "SuperMeter", QRectF(HudLayer::super_meter_rect(id)).translated(hud_at), hud, false});
    }
    // Each DI plot's x readout at its widest value, where the plot draws it (cut to the plot).
    for (XYPlot* plot : screen_.canvas()->findChildren<XYPlot*>()) {
      if (!plot->isVisibleTo(screen_.canvas())) continue;
      const QRect at = screen_.on_canvas(plot);
      add_text("DI x readout", plot->x_readout_rect().translated(at.topLeft()).intersected(QRectF(at)),
               plot->readout_font(), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), "-0.64", plot);
    }
    add_box("ReplayControls", scene->replay_controls());
    for (QAbstractButton* button : screen_.canvas()->findChildren<QAbstractButton*>()) {
      if (button->text().isEmpty() || !button->isVisibleTo(screen_.canvas())) continue;
      if (qobject_cast<MoveButton*>(button)) continue;
      placed_.push_back({"button \"" + button->text() + "\"", screen_.on_canvas(button), button, false});
    }
  }

  // Every pair that has a text in it and covers each other, as table rows.
  std::vector<std::string> overlaps() const {
    std::vector<std::string> rows;
    const auto holds = [](const Placed& box, const Placed& part) {
      return !box.text && box.widget && part.widget && (box.widget == part.widget || is_ancestor(box.widget, part.widget));
    };
    for (std::size_t i = 0; i < placed_.size(); ++i) {
      for (std::size_t j = i + 1; j < placed_.size(); ++j) {
        const Placed& a = placed_[i];
        const Placed& b = placed_[j];
        if (!a.text && !b.text) continue;
        if (holds(a, b) || holds(b, a)) continue;
        // The playback window is the player's to drag: where the fighters meet under it, their readouts go
        // under it too. What it must stand clear of is everything that stays in place.
        const QWidget* playback = screen_.scene()->replay_controls();
        const auto readout_under_playback = [&](const Placed& readout, const Placed& other) {
          return readout.name.startsWith("Readout") && other.widget && is_ancestor(playback, other.widget);
        };
        if (readout_under_playback(a, b) || readout_under_playback(b, a)) continue;
        const QRectF overlap =
            a.rect.adjusted(0.5, 0.5, -0.5, -0.5).intersected(b.rect.adjusted(0.5, 0.5, -0.5, -0.5));
        if (overlap.isEmpty()) continue;
        rows.push_back(a.name.toStdString() + " " + describe(a.rect).toStdString() + " | " + b.name.toStdString() +
                       " " + describe(b.rect).toStdString());
      }
    }
    return rows;
  }

  // Collects the screen as it is now and adds what covers what to the table, under a heading.
  void check(const std::string& moment) {
    placed_.clear();
    collect();
    add_fighters_and_bars();
    for (const std::string& row : overlaps()) table_.push_back(moment + " | " + row);
    // The boxes and an open list show whole in the window.
    const QRect window(QPoint(0, 0), screen_.canvas()->size());
    for (std::int64_t side : {1, 2})
      for (CategoryBox* box : screen_.canvas()->findChildren<CategoryBox*>()) {
        if (!box->isVisibleTo(screen_.canvas()) || !screen_.scene()->action_panel(side)->isAncestorOf(box)) continue;
        // Sideways the row scrolls; up and down nothing brings a cut edge back.
        const QRect r = screen_.on_canvas(box);
        if (r.top() < window.top() || r.bottom() > window.bottom())
          table_.push_back(moment + " | " + box->objectName().toStdString() + " box " + describe(r).toStdString() +
                           " | the window's edge");
        if (box->mouse_over() && !window.contains(screen_.on_canvas(box->button_container())))
          table_.push_back(moment + " | " + box->objectName().toStdString() + " list " +
                           describe(screen_.on_canvas(box->button_container())).toStdString() + " | the window's edge");
      }
  }

  std::vector<std::string> table_;
};

TEST_P(MatchOverlapTest, NoTextCoversAnotherTextAFighterOrAHudBar) {
  const OverlapCase& c = GetParam();
  screen_.prepare = [&](Global& global) { global.show_playback_controls = c.playback; };
  screen_.open(c.size, c.p1, c.p2);
  MainScene* scene = screen_.scene();
  ASSERT_EQ(scene->replay_controls()->isVisible(), c.playback);
  ASSERT_TRUE(screen_.run_until([&] { return !scene->view()->readouts().empty(); }, 600));
  check("turn open");
  if (const char* shots = std::getenv("STILLFRAME_SHOTS"))
    screen_.grab().save(QString("%1/turn-%2v%3-%4%5.png").arg(shots, c.p1, c.p2).arg(c.size.width())
                            .arg(c.playback ? "-playback" : ""));
  // Each box open, and each move of it hovered.
  for (std::int64_t side : {1, 2}) {
    for (CategoryBox* box : screen_.canvas()->findChildren<CategoryBox*>()) {
      if (!box->isVisibleTo(screen_.canvas()) || !scene->action_panel(side)->isAncestorOf(box)) continue;
      const std::string name = "P" + std::to_string(side) + " " + box->objectName().toStdString();
      screen_.move_pointer(QRectF(screen_.on_canvas(box)).center());
      ASSERT_TRUE(screen_.run_until([&] { return box->mouse_over(); }, 60)) << name << " opens";
      check(name + " open");
      // For a look: STILLFRAME_SHOTS=DIR keeps each open box's picture there.
      if (const char* shots = std::getenv("STILLFRAME_SHOTS"))
        screen_.grab().save(QString("%1/open-%2v%3-%4-P%5%6.png").arg(shots, c.p1, c.p2).arg(c.size.width())
                                .arg(side).arg(box->objectName()));
      std::vector<MoveButton*> moves;
      for (MoveButton* b : box->category_buttons())
        if (box->owns(b) && b->isVisibleTo(screen_.canvas())) moves.push_back(b);
      for (MoveButton* b : moves) {
        screen_.move_pointer(QRectF(screen_.on_canvas(b)).center());
        screen_.frames(1);
        if (!box->mouse_over()) continue;
        check(name + " on " + b->action_title());
      }
      // Away, so the next box opens on its own (past the hover's debounce).
      box->end_debounce();
      screen_.move_pointer(QPointF(320, 150));
      ASSERT_TRUE(screen_.run_until([&] { return !box->mouse_over(); }, 60));
      box->end_debounce();
    }
  }
  // The fighters meet in the middle, where the labels over the stage stand.
  sim::Game* game = scene->game();
  for (int turn = 0; turn < 6; ++turn) {
    ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
    game->p1()->on_action_selected("DashForward", {}, {});
    game->p2()->on_action_selected("DashForward", {}, {});
    screen_.frames(2);
    ASSERT_TRUE(screen_.run_until([&] { return game->p1_turn && game->p2_turn; }));
    screen_.frames(30);
    check("after " + std::to_string(turn + 1) + " dashes in");
  }
  std::string shown;
  for (std::string row : table_) {
    std::replace(row.begin(), row.end(), '\n', ' ');
    shown += "  " + row + "\n";
  }
  std::cout << "overlaps at " << c.size.width() << "x" << c.size.height() << ", " << c.p1 << " v " << c.p2 << ": "
            << table_.size() << "\n" << shown;
  EXPECT_TRUE(table_.empty()) << table_.size() << " overlaps:\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Matches, MatchOverlapTest,
    ::testing::Values(OverlapCase{QSize(1280, 720), "Ninja", "Cowboy"}, OverlapCase{QSize(640, 360), "Ninja", "Cowboy"},
                      OverlapCase{QSize(1280, 720), "Wizard", "Robot"}, OverlapCase{QSize(640, 360), "Wizard", "Robot"},
                      OverlapCase{QSize(1280, 720), "Mutant", "Ninja"}, OverlapCase{QSize(640, 360), "Cowboy", "Mutant"},
                      OverlapCase{QSize(1280, 720), "Ninja", "Cowboy", true},
                      OverlapCase{QSize(640, 360), "Robot", "Wizard", true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) {
      return std::string(info.param.p1) + "v" + info.param.p2 + "_" + std::to_string(info.param.size.width()) + "x" +
             std::to_string(info.param.size.height()) + (info.param.playback ? "_playback" : "");
    });

INSTANTIATE_TEST_SUITE_P(WindowSizes, MatchLayoutTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace app::test
