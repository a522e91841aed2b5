/*
 * Checks how the UI manager turns registered controls from the desktop layout to the mobile one
 * and back. A test builds widgets with exact size hints, hands them over with register_menu or
 * register_control, and flips the layout through the global options. The manager remembers each
 * control's own values when it first registers it, works out the mobile ones from those, and puts
 * them back when the layout or the registration ends. The later tests cover reading entries from
 * variants, the checkbox that forces a layout, hiding controls by device, and passing on scroll
 * drags.
 */
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "app/PointerInput.h"
#include "app/UiFixture.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"

namespace app {
namespace {

// A control whose content needs exactly `hint`, whatever the font.
template <class Base>
class Hinted : public Base {
 public:
  Hinted(QSize hint, QWidget* parent) : Base(parent), hint_(hint) {}
  // Both hints are fixed because the expected sizes below are worked out from them; a hint taken
  // from text would change with the font and style.
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return hint_; }

 private:
  QSize hint_;
};
using HintButton = Hinted<QPushButton>;
using HintLabel = Hinted<QLabel>;

class UIManagerTest : public test::UiFixture {
 protected:
  // A laid-out menu on the screen.
  QWidget* make_menu() {
    auto* menu = new QWidget(&screen_);
    menu->setGeometry(10, 10, 300, 300);
    new QVBoxLayout(menu);
    menu->show();
    return menu;
  }

  // own_min is the control's own minimum, set before registration so that it is the value the
  // manager remembers and restores.
  HintButton* add_button(QWidget* menu, QSize hint, QSize own_min = {0, 0}) {
    auto* button = new HintButton(hint, menu);
    button->setMinimumSize(own_min);
    menu->layout()->addWidget(button);
    return button;
  }

  void set_mobile(bool on) { global_->set_mobile_ui(on); }
};

TEST_F(UIManagerTest, ButtonsGrowToTouchTargetsInTheMobileLayout) {
  struct Case {
    QSize content;
    QSize own_min;
    QSize mobile_min;
  };
  // A button's height grows by a quarter but stays between 24 and 32: 20 becomes 25, 30 would be
  // 37.5 and stops at 32, 10 is lifted to 24. The width takes no quarter, only the floor of 24. A
  // control's own larger minimum wins, so 40 stays 40.
  const Case cases[] = {
      {{60, 20}, {0, 0}, {60, 25}},
      {{60, 30}, {0, 0}, {60, 32}},
      {{10, 10}, {0, 0}, {24, 24}},
      {{60, 20}, {0, 40}, {60, 40}},
  };
  QWidget* menu = make_menu();
  QList<UIManager::ElementEntry> elements;
  QList<HintButton*> buttons;
  for (const Case& c : cases) {
    buttons.push_back(add_button(menu, c.content, c.own_min));
    elements.push_back(buttons.back());
  }
  ui_->register_menu(menu, elements);
  // Registering in the desktop layout must change nothing yet.
  for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->minimumSize(), cases[i].own_min) << i;

  set_mobile(true);
  for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->minimumSize(), cases[i].mobile_min) << i;
  set_mobile(false);
  for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->minimumSize(), cases[i].own_min) << i;
}

TEST_F(UIManagerTest, WeightAndFactorScaleTheWholeStep) {
  set_mobile(true);
  QWidget* menu = make_menu();
  HintButton* half = add_button(menu, {60, 20});
  HintButton* from_own = add_button(menu, {60, 20}, {40, 20});
  auto* label = new HintLabel({50, 10}, menu);
  auto* wide = new HintLabel({50, 10}, menu);
  UIManager::ElementEntry half_entry(half);
  half_entry.weight = 0.5;
  UIManager::ElementEntry own_entry(from_own);
  own_entry.weight = 0.5;
  UIManager::ElementEntry wide_entry(wide);
  wide_entry.scale = QPointF(2, 1);
  ui_->register_menu(menu, {half_entry, own_entry, label, wide_entry});

  // Halfway from the remembered minimum: 30 x 12.5, whole pixels rounded half away from zero.
  EXPECT_EQ(half->minimumSize(), QSize(30, 13));
  // Halfway from its own 40 x 20 to the full 60 x 25 is 50 x 22.5, rounded to 50 x 23.
  EXPECT_EQ(from_own->minimumSize(), QSize(50, 23));
  // Not a touch target: a quarter more, without the height band.
  EXPECT_EQ(label->minimumSize(), QSize(63, 13));
  // The factor applies before rounding: 50 x 1.25 x 2 is 125, while doubling the rounded 63 would
  // give 126.
  EXPECT_EQ(wide->minimumSize(), QSize(125, 13));
}

TEST_F(UIManagerTest, GapsGrowByAQuarterAndComeBack) {
  // Pairs of desktop and mobile spacing. A quarter more is rounded, so 2 becomes 2.5 and then 3,
  // and the result is at least 2, which is why 0 and 1 both end there.
  const std::pair<int, int> cases[] = {{4, 5}, {0, 2}, {1, 2}, {2, 3}};
  QWidget* menu = make_menu();
  QList<QWidget*> rows;
  QList<UIManager::ElementEntry> elements;
  for (const auto& [gap, grown] : cases) {
    auto* row = new QWidget(menu);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(gap);
    menu->layout()->addWidget(row);
    rows.push_back(row);
    // The row goes in without a kind; having a layout is enough for its spacing to be what grows.
    elements.push_back(row);
  }
  ui_->register_menu(menu, elements);
  set_mobile(true);
  for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->layout()->spacing(), cases[i].second) << i;
  set_mobile(false);
  for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->layout()->spacing(), cases[i].first) << i;
}

TEST_F(UIManagerTest, AFreelyPlacedControlNeverOutgrowsItsParent) {
  auto* panel = new QWidget(&screen_);
  panel->setGeometry(100, 100, 100, 50);
  auto* label = new HintLabel({96, 10}, panel);
  auto* wider = new HintLabel({96, 10}, panel);
  // The panel is 100 wide. The first label would want 96 x 1.25 = 120 and is cut to 100, but the
  // cap does not push a control below its own minimum, so this one keeps 110.
  wider->setMinimumWidth(110);
  panel->show();
  set_mobile(true);
  ui_->register_menu(panel, {label, wider});
  EXPECT_EQ(label->minimumSize(), QSize(100, 13));
  EXPECT_EQ(wider->minimumSize(), QSize(110, 13));
}

TEST_F(UIManagerTest, TheMobileLayoutComesAndGoesWithEverythingRemembered) {
  // Free-floating near the right edge: grows past it and is moved back inside.
  auto* edge = new HintLabel({40, 20}, &screen_);
  edge->setGeometry(600, 100, 40, 20);
  // With an imposed position in the mobile layout.
  auto* placed = new HintLabel({40, 20}, &screen_);
  placed->setGeometry(300, 300, 40, 20);
  // Inside a container: only its minimum size changes.
  QWidget* menu = make_menu();
  HintButton* inside = add_button(menu, {60, 20});
  // Lets the layout place the button first; otherwise the position compared at the end would be
  // the one from before any layout ran.
  QCoreApplication::processEvents();
  const QRect inside_geometry = inside->geometry();
  edge->show();
  placed->show();
  UIManager::ElementEntry placed_entry(placed);
  // The imposed position counts in the mobile layout only, so registering below leaves the label
  // at 300, 300.
  placed_entry.position = QPointF(10, 10);

  ui_->register_menu(menu, {inside, edge, placed_entry});
  EXPECT_EQ(edge->geometry(), QRect(600, 100, 40, 20));
  EXPECT_EQ(placed->pos(), QPoint(300, 300));

  set_mobile(true);
  // The label grows from 40 x 20 to 50 x 25. At x 600 it would reach 650 on a screen 640 wide, so
  // it moves left to 590 and is marked as nudged.
  EXPECT_EQ(edge->geometry(), QRect(590, 100, 50, 25));
  EXPECT_TRUE(ui_->is_nudged(edge));
  EXPECT_EQ(placed->pos(), QPoint(10, 10));
  EXPECT_EQ(inside->minimumSize(), QSize(60, 25));

  set_mobile(false);
  EXPECT_EQ(edge->geometry(), QRect(600, 100, 40, 20));
  EXPECT_FALSE(ui_->is_nudged(edge));
  EXPECT_EQ(placed->geometry(), QRect(300, 300, 40, 20));
  EXPECT_EQ(inside->minimumSize(), QSize(0, 0));
  // The restored minimum reaches the button's position only when the layout runs again.
  QCoreApplication::processEvents();
  EXPECT_EQ(inside->pos(), inside_geometry.topLeft());
}

TEST_F(UIManagerTest, RegisteringTwiceKeepsTheFirstRememberedValues) {
  set_mobile(true);
  QWidget* menu = make_menu();
  HintButton* button = add_button(menu, {60, 20});
  ui_->register_menu(menu, {button});
  ASSERT_EQ(button->minimumSize(), QSize(60, 25));
  UIManager::ElementEntry again(button);
  again.weight = 0.5;
  // The second registration replaces the entry's weight but not the remembered minimum. Had 60 x
  // 25 been remembered instead, half the way would still be 60 x 25, and leaving the mobile layout
  // could not bring back 0 x 0.
  ui_->register_control(button, {again});
  // Half of the way from the first remembered 0 x 0, not from the grown size.
  EXPECT_EQ(button->minimumSize(), QSize(30, 13));
  EXPECT_EQ(ui_->element_count(), 1);
  set_mobile(false);
  EXPECT_EQ(button->minimumSize(), QSize(0, 0));
}

TEST_F(UIManagerTest, ACentredDialogStaysCentredAsItGrows) {
  auto* dialog = new HintLabel({200, 100}, &screen_);
  dialog->setProperty(UIManager::ANCHOR_CENTER_PROPERTY, true);
  dialog->setGeometry(220, 130, 200, 100);
  dialog->show();
  ui_->register_menu(dialog, {dialog});
  set_mobile(true);
  // The centre stays at 320, 180: 50 more in width moves x by 25 to 195, and 25 more in height
  // moves y by 12.5 to 117.5, rounded to 118. Keeping the centre does not count as a nudge.
  EXPECT_EQ(dialog->geometry(), QRect(195, 118, 250, 125));
  EXPECT_FALSE(ui_->is_nudged(dialog));
}

TEST_F(UIManagerTest, ASpinBoxBringsItsTextFieldUnlessAKindIsGiven) {
  QWidget* menu = make_menu();
  auto* by_type = new QSpinBox(menu);
  auto* explicit_kind = new QSpinBox(menu);
  UIManager::ElementEntry min_entry(explicit_kind);
  min_entry.kind = "min";
  ui_->register_menu(menu, {by_type, min_entry});
  EXPECT_TRUE(ui_->is_registered(by_type->findChild<QLineEdit*>()));
  EXPECT_TRUE(ui_->is_registered(explicit_kind));
  // With the kind given, the entry stands for the spin box alone and its inner text field is left
  // out.
  EXPECT_FALSE(ui_->is_registered(explicit_kind->findChild<QLineEdit*>()));
}

TEST_F(UIManagerTest, MenusFollowTheirControls) {
  QWidget* menu = make_menu();
  HintButton* first = add_button(menu, {60, 20});
  HintButton* second = add_button(menu, {60, 20});
  ui_->register_menu(menu, {first, second});
  EXPECT_TRUE(ui_->is_menu(menu));
  EXPECT_EQ(ui_->menu_of(first), menu);

  set_mobile(true);
  // A new menu weight is applied at once to the controls already registered: half of 60 x 25 is 30
  // x 12.5, rounded to 30 x 13.
  ui_->set_menu_weight(menu, 0.5);
  EXPECT_EQ(first->minimumSize(), QSize(30, 13));

  // A deleted control takes its record with it.
  delete second;
  EXPECT_EQ(ui_->element_count(), 1);

  ui_->unregister_menu(menu);
  EXPECT_FALSE(ui_->is_menu(menu));
  EXPECT_FALSE(ui_->is_registered(first));
  // Unregistering restores the remembered minimum even though the mobile layout is still on.
  EXPECT_EQ(first->minimumSize(), QSize(0, 0));

  ui_->register_menu(menu, {first});
  // The remaining button is a child of the menu and dies with it, so both the menu's record and
  // the control's must go.
  delete menu;
  EXPECT_FALSE(ui_->is_menu(menu));
  EXPECT_EQ(ui_->element_count(), 0);
}

TEST_F(UIManagerTest, ElementEntriesFromVariants) {
  QPushButton button;
  QVariantMap map{{"node", QVariant::fromValue(static_cast<QObject*>(&button))},
                  {"kind", "gap"},
                  {"weight", 0.5},
                  {"position", QVariantList{3, 4}},
                  {"rect_scale", 2}};
  UIManager::ElementEntry entry = UIManager::ElementEntry::from_variant(map);
  EXPECT_EQ(entry.node, &button);
  EXPECT_EQ(entry.kind, "gap");
  EXPECT_EQ(entry.weight, 0.5);
  EXPECT_EQ(entry.position, QPointF(3, 4));
  // A single number sets the factor for both axes.
  EXPECT_EQ(entry.scale, QPointF(2, 2));

  // "scale" wins over "rect_scale"; values of the wrong shape count as absent.
  map["scale"] = QSizeF(1.5, 1);
  // A position must come as a list or point; text is not parsed, even when it looks like one. The
  // unreadable weight falls back to 1.
  map["position"] = "3,4";
  map["weight"] = "heavy";
  entry = UIManager::ElementEntry::from_variant(map);
  EXPECT_EQ(entry.scale, QPointF(1.5, 1));
  EXPECT_FALSE(entry.position);
  EXPECT_EQ(entry.weight, 1.0);

  EXPECT_EQ(UIManager::ElementEntry::from_variant(QVariant::fromValue(static_cast<QWidget*>(&button))).node,
            &button);
  EXPECT_EQ(UIManager::ElementEntry::from_variant(QVariant(42)).node, nullptr);
  EXPECT_EQ(UIManager::ElementEntry::from_variant(QVariantMap{{"kind", "min"}}).node, nullptr);
  // Nothing to register: ignored without a trace.
  ui_->register_menu(nullptr, {UIManager::ElementEntry()});
  ui_->register_control(nullptr, {UIManager::ElementEntry::from_variant(QVariant("text"))});
  EXPECT_EQ(ui_->element_count(), 0);
}

TEST_F(UIManagerTest, TheForceButtonNamesTheOtherLayout) {
  auto* button = new QCheckBox(&screen_);
  button->setObjectName(UIManager::FORCE_BUTTON_NAME);
  QCoreApplication::processEvents();  // the search runs at the end of the start-up frame
  ASSERT_EQ(ui_->force_button(), button);
  QSignalSpy toggled(button, &QCheckBox::toggled);

  struct Case {
    bool mobile_device;
    bool force;
    const char* text;
  };
  // The device alone decides the wording, which names the layout the device does not use by
  // default. The force option decides only whether the box is checked.
  const Case cases[] = {
      {false, false, "force mobile ui layout"},
      {false, true, "force mobile ui layout"},
      {true, false, "force desktop ui layout"},
      {true, true, "force desktop ui layout"},
  };
  for (const Case& c : cases) {
    global_->is_mobile_device = c.mobile_device;
    global_->set_force_alt_ui(c.force);
    EXPECT_EQ(button->text(), c.text);
    EXPECT_EQ(button->isChecked(), c.force);
  }
  // A QCheckBox emits toggled whenever its state changes, and the cases flip it several times. A
  // count of zero means the manager's own updates stay silent and cannot be taken for a click by
  // the user.
  EXPECT_EQ(toggled.count(), 0);
}

TEST_F(UIManagerTest, AForceButtonBuiltLaterIsFoundWhenItAppears) {
  // Lets the start-up search run and find nothing, so that the manager is left waiting.
  QCoreApplication::processEvents();
  ASSERT_TRUE(ui_->is_waiting_for_force_button());
  auto* button = new QCheckBox(&screen_);
  button->setObjectName(UIManager::FORCE_BUTTON_NAME);
  button->show();
  // No events are processed in between: showing the button is enough for it to be found.
  EXPECT_EQ(ui_->force_button(), button);
  EXPECT_FALSE(ui_->is_waiting_for_force_button());
  EXPECT_EQ(button->text(), "force mobile ui layout");
}

TEST_F(UIManagerTest, HidesControlsOnMobileDevicesOnly) {
  for (bool device : {false, true}) {
    global_->is_mobile_device = device;
    // Built on the stack inside the loop, the label leaves its parent at the end of each pass, so
    // the screen never deletes it.
    QLabel label("store", &screen_);
    label.show();
    ui_->hide_on_device(&label);
    // isHidden reports the label's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_EQ(label.isHidden(), device);
  }
}

TEST_F(UIManagerTest, PassesOnTheScrollOfItsInputLayer) {
  auto* list = new QScrollArea(&screen_);
  list->setGeometry(20, 20, 200, 200);
  auto* content = new QWidget;
  // Content taller than the 200 pixel view gives the drag something to scroll.
  content->resize(180, 1000);
  list->setWidget(content);
  list->show();
  QSignalSpy started(ui_.get(), &UIManager::scroll_drag_started);
  test::Mouse mouse;
  mouse.press(&screen_, {100, 150});
  // The pointer moves 20 pixels up inside the list, enough to turn the press into a scroll, which
  // lasts until the release.
  mouse.move(&screen_, {100, 130});
  EXPECT_TRUE(ui_->is_scroll_dragging());
  mouse.release(&screen_, {100, 130});
  EXPECT_EQ(started.count(), 1);
  EXPECT_FALSE(ui_->is_scroll_dragging());
}

}  // namespace
}  // namespace app
