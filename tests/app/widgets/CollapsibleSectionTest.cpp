// The collapsible section under the game's theme: setup, opening and closing by real clicks on its
// header, the open header's lighter panel, and flat view.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "app/UiFixture.h"
#include "app/kit/Theme.h"
#include "app/widgets/CollapsibleSection.h"

namespace app {
namespace {

using test::Mouse;
using Level = CollapsibleSection::Level;

// A small form holding one section is built on the fixture's themed screen, then driven by
// simulated clicks or direct calls and checked through widget state and grabbed pixels. The theme
// is applied in SetUp, before a section exists, because the section takes its panel colour from
// it. Tests get their section from make(), which replaces the earlier form, so a pointer from a
// previous call is dead. Clicks end with the pointer off the header, since a hovered header could
// show a different colour from the one being compared.
class CollapsibleSectionTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(Theme::apply(screen_));
  }

  // A screen holding a section declared with three settings, the middle one hidden.
  CollapsibleSection* make(bool open_before = false) {
    // Deletes the form of an earlier call together with its section; on the first call the pointer
    // is null and the delete does nothing. The flat view test relies on this when it builds a new
    // section for each case.
    delete holder_;
    holder_ = new QWidget(&screen_);
    holder_->setObjectName("Form");
    holder_->setGeometry(20, 20, 300, 300);
    auto* column = new QVBoxLayout(holder_);
    auto* section = new CollapsibleSection("Emission", holder_);
    section->set_section_title("Emission");
    for (const char* name : {"Amount", "Lifetime", "Speed"}) {
      auto* setting = new QPushButton(name, section);
      // The object names serve both the findChild lookups and the order checks, so they have to
      // match the names the tests list.
      setting->setObjectName(name);
      section->settings_layout()->addWidget(setting);
    }
    // Hidden before the form is shown, so the tests can tell whether setup and later opening
    // respect a setting's own visibility.
    section->findChild<QWidget*>("Lifetime")->setVisible(false);
    // The order matters: this call comes before the form is shown, which is the case the
    // start-open test needs.
    if (open_before) section->set_expanded(true);
    column->addWidget(section);
    column->addStretch(1);
    holder_->show();
    // Pending events are handled before returning, so callers find the section set up and laid
    // out.
    QCoreApplication::processEvents();
    return section;
  }

  void click_header(CollapsibleSection* section) {
    QPushButton* header = section->header();
    mouse_.press(header, QPointF(header->width() / 2.0, header->height() / 2.0));
    mouse_.release(header, QPointF(header->width() / 2.0, header->height() / 2.0));
    // Off the header, so the look read next is "normal".
    mouse_.move(&screen_, QPointF(630, 350));
    QCoreApplication::processEvents();
  }

  // The header's panel, right of its text.
  static QColor panel(CollapsibleSection* section) {
    QPushButton* header = section->header();
    // Six pixels in from the right edge at half height, where a short title such as "Emission"
    // does not reach.
    return header->grab().toImage().pixelColor(header->width() - 6, header->height() / 2);
  }

  // Allows one step per channel for rounding when colours are painted: a wanted red of 43 accepts
  // 42 to 44.
  static void expect_near(const QColor& got, const QColor& want) {
    EXPECT_NEAR(got.red(), want.red(), 1) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), 1);
    EXPECT_NEAR(got.blue(), want.blue(), 1);
  }

  // A child of screen_, which frees the last form.
  QWidget* holder_ = nullptr;
  Mouse mouse_;
};

TEST_F(CollapsibleSectionTest, SetupPutsTheSettingsUnderAHeaderInTheirOrder) {
  CollapsibleSection* section = make();
  ASSERT_TRUE(section->is_set_up());
  std::vector<QString> children;
  for (int i = 0; i < section->layout()->count(); ++i)
    children.push_back(section->layout()->itemAt(i)->widget()->objectName());
  // The caption label keeps its place between header and content even while it is hidden.
  EXPECT_EQ(children, (std::vector<QString>{"Header", "HeaderLabel", "Content"}));
  std::vector<QString> settings;
  QLayout* inner = section->content()->layout();
  for (int i = 0; i < inner->count(); ++i) settings.push_back(inner->itemAt(i)->widget()->objectName());
  EXPECT_EQ(settings, (std::vector<QString>{"Amount", "Lifetime", "Speed"}));
  EXPECT_EQ(inner->spacing(), CollapsibleSection::CONTENT_GAP);
  // Found by name from the enclosing screen as before.
  for (const char* name : {"Amount", "Lifetime", "Speed"}) {
    // findChild searches all levels, so the settings are still found after setup has moved them
    // down into the content widget.
    QWidget* found = holder_->findChild<QWidget*>(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->parentWidget(), section->content());
  }
  EXPECT_EQ(section->header()->text(), "Emission");
  EXPECT_EQ(section->header()->focusPolicy(), Qt::NoFocus);
  EXPECT_GE(section->header()->height(), CollapsibleSection::HEADER_MIN_HEIGHT);
  EXPECT_FALSE(section->is_expanded());
  EXPECT_FALSE(section->content()->isVisible());
}

TEST_F(CollapsibleSectionTest, TheHeaderOpensAndClosesAndEachSettingKeepsItsVisibility) {
  CollapsibleSection* section = make();
  click_header(section);
  EXPECT_TRUE(section->is_expanded());
  EXPECT_TRUE(section->content()->isVisible());
  EXPECT_TRUE(holder_->findChild<QWidget*>("Amount")->isVisible());
  // Checked while the section is open. When it is closed, isVisible() is false for each setting
  // because the parent is hidden, and would say nothing about this one's own flag.
  EXPECT_FALSE(holder_->findChild<QWidget*>("Lifetime")->isVisible());
  click_header(section);
  EXPECT_FALSE(section->is_expanded());
  EXPECT_FALSE(section->content()->isVisible());
  click_header(section);
  // The second opening catches a section that hides its settings one by one on closing and shows
  // them all again on opening.
  EXPECT_FALSE(holder_->findChild<QWidget*>("Lifetime")->isVisible());
  EXPECT_TRUE(holder_->findChild<QWidget*>("Speed")->isVisible());
}

TEST_F(CollapsibleSectionTest, OpeningBeforeSetupStartsOpen) {
  CollapsibleSection* section = make(true);
  EXPECT_TRUE(section->start_expanded());
  EXPECT_TRUE(section->is_expanded());
  EXPECT_TRUE(section->content()->isVisible());
}

TEST_F(CollapsibleSectionTest, AnOpenHeaderIsLighterByTheSameShareEveryTime) {
  CollapsibleSection* section = make();
  const QColor closed = panel(section);
  expect_near(closed, QColor("#2b303c"));
  // The expected colour is worked out once from the closed one. If each opening lightened the
  // current colour instead, the second round would come out too light and fail.
  const QColor open = CollapsibleSection::lightened(QColor("#2b303c"), CollapsibleSection::PANEL_LIGHTEN);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    click_header(section);
    ASSERT_TRUE(section->is_expanded());
    expect_near(panel(section), open);
    // Refreshes while open change nothing.
    section->set_section_title("Emission");
    section->set_level(Level::TOP);
    expect_near(panel(section), open);
    click_header(section);
    expect_near(panel(section), closed);
  }
  // Guards the loop: if lightening had no effect, the comparisons above would pass with a single
  // colour.
  EXPECT_NE(open.name(), closed.name());
}

TEST_F(CollapsibleSectionTest, APanelThatIsNoPlainColourIsNeverLightened) {
  // A theme whose header panel is a gradient, and so gives no plain colour.
  screen_.setStyleSheet(
      "QPushButton { border: none; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #202020, "
      "stop:1 #405060); }");
  CollapsibleSection* section = make();
  EXPECT_FALSE(section->header()->panel_normal.isValid());
  const QColor closed = panel(section);
  click_header(section);
  ASSERT_TRUE(section->is_expanded());
  // Compared exactly, without the one-step tolerance, because the same pixel of an unchanged panel
  // is read twice.
  EXPECT_EQ(panel(section), closed);
}

TEST_F(CollapsibleSectionTest, FlatViewShowsTheContentUnderACaptionForTopSectionsOnly) {
  struct Case {
    const char* name;
    Level level;
    bool open;
    bool caption;
  };
  // All four pairs of level and state. The caption depends on the level alone, while the content
  // is expected to show in flat view even for a closed section.
  const Case cases[] = {
      {"top, closed", Level::TOP, false, true},
      {"top, open", Level::TOP, true, true},
      {"sub, closed", Level::SUB, false, false},
      {"sub, open", Level::SUB, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CollapsibleSection* section = make();
    section->set_level(c.level);
    section->set_expanded(c.open);
    section->set_flat_mode(true);
    EXPECT_FALSE(section->header()->isVisible());
    EXPECT_EQ(section->header_label()->isVisible(), c.caption);
    EXPECT_TRUE(section->content()->isVisible());
    EXPECT_EQ(section->header_label()->text(), "Emission");
    const QColor colour = c.level == Level::TOP ? CollapsibleSection::COLOR_TOP : CollapsibleSection::COLOR_SUB;
    EXPECT_EQ(section->header_label()->palette().color(QPalette::WindowText).name(), colour.name());
    // Back from flat view, each section is as it was.
    section->set_flat_mode(false);
    EXPECT_TRUE(section->header()->isVisible());
    EXPECT_FALSE(section->header_label()->isVisible());
    // Flat view showed the content in every case, so a closed section must hide it again here.
    // That works only if flat view leaves the expanded state untouched.
    EXPECT_EQ(section->content()->isVisible(), c.open);
    EXPECT_EQ(section->is_expanded(), c.open);
  }
}

TEST_F(CollapsibleSectionTest, TheHeaderTextTakesTheLevelsColour) {
  CollapsibleSection* section = make();
  EXPECT_EQ(section->header()->palette().color(QPalette::ButtonText).name(), CollapsibleSection::COLOR_TOP.name());
  // Changed after setup, so the new colour has to reach a header that is already built.
  section->set_level(Level::SUB);
  EXPECT_EQ(section->header()->palette().color(QPalette::ButtonText).name(), CollapsibleSection::COLOR_SUB.name());
  section->set_section_title("Trail");
  EXPECT_EQ(section->header()->text(), "Trail");
  // Header and caption each hold the title, so a new title must reach both, including the caption
  // that is hidden at this point.
  EXPECT_EQ(section->header_label()->text(), "Trail");
}

}  // namespace
}  // namespace app
