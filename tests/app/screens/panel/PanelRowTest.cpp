// The panel's row in a real match on the main scene of a 1280x720 window: a fighter with a box for
// every category (the cowboy, with bars for its supers) still gets turn buttons of their full size, and its boxes scroll
// sideways instead; a box scrolled out of view takes no hover.
#include <gtest/gtest.h>

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/shell/MainScene.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* COWBOYS =
    R"({"selected_characters": {"1": {"name": "res://characters/swordandgun/SwordGuy"},
  "2": {"name": "res://characters/swordandgun/SwordGuy"}}, "seed": 3, "stage_width": 1100, "game_length": 600,
  "char_distance": 40, "starting_meter": 2})";

constexpr const char* TURN_BUTTONS[] = {"AutoButton",  "UndoButton",   "ReverseButton",
                                        "FeintButton", "SelectButton", "ContinueButton"};

TEST(PanelRowTest, FiveBoxesLeaveTheTurnButtonsTheirSizeAndScroll) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root(dir.path().toStdString());
  Global global(root / "data");
  QWidget window;
  window.setFixedSize(1280, 720);
  auto* scene = new MainScene(global, window, nullptr, root / "user");
  const fs::path file = root / "match.json";
  std::ofstream(file) << COWBOYS;
  ASSERT_TRUE(scene->open_match_file(file));
  window.show();
  ActionPanel* panels[] = {scene->action_panel(1), scene->action_panel(2)};
  for (int i = 0; i < 3000 && !(panels[0]->active() && panels[1]->active() && !panels[0]->isHidden()); ++i) {
    scene->physics_frame();
    scene->render_frame(1.0 / 60.0);
  }
  ASSERT_TRUE(panels[0]->active() && panels[1]->active());

  for (ActionPanel* panel : panels) {
    SCOPED_TRACE(panel->objectName().toStdString());
    for (const char* category : {"Movement", "Attack", "Special", "Super", "Defense"}) {
      CategoryBox* box = panel->box(category);
      ASSERT_NE(box, nullptr) << category;
      EXPECT_TRUE(box->isVisible()) << category;
    }
    for (int i = 0; i < 3; ++i) panel->frame();
    panel->layout()->activate();
    for (const char* name : TURN_BUTTONS) {
      const auto* button = panel->findChild<QWidget*>(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_GE(button->width(), button->sizeHint().width()) << name;
      EXPECT_GE(button->height(), button->sizeHint().height()) << name;
    }
    auto* scroll = panel->findChild<QScrollArea*>("CategoryScroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "five boxes are wider than the panel holds";
    // The row opens at its end by the turn buttons: Movement in view.
    const QRect movement = panel->box("Movement")->shown_rect();
    EXPECT_EQ(movement.size(), panel->box("Movement")->size());
    // Each box at least its least width, and a box out of view takes no hover.
    for (const char* category : {"Movement", "Defense"}) {
      CategoryBox* box = panel->box(category);
      EXPECT_GE(box->width(), box->minimumWidth()) << category;
    }
    for (int end : {bar->minimum(), bar->maximum()}) {
      bar->setValue(end);
      for (CategoryBox* box : {panel->box("Movement"), panel->box("Defense")}) {
        const QRect shown = box->shown_rect();
        const QRect viewport(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
        EXPECT_TRUE(viewport.contains(shown) || shown.isEmpty()) << box->category_name();
      }
    }
  }
}

}  // namespace
}  // namespace app
