#pragma once
// The match screen as a player sees it: the game's own window (the scaled view, the main window with
// its main scene) at a real size, a local match of two fighters opened in it and run to its first
// turn, the theme on. Places are read on the 640x360 canvas; pointer events go to the window's
// viewport at the canvas point's place.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/characters/mutant/MutantPlayerInfo.h"
#include "app/characters/robo/RobotArt.h"
#include "app/characters/robo/RobotInfo.h"
#include "app/characters/stickman/NinjaArt.h"
#include "app/characters/stickman/NinjaPlayerInfo.h"
#include "app/characters/swordandgun/CowboyArt.h"
#include "app/characters/swordandgun/SwordGuyPlayerInfo.h"
#include "app/characters/wizard/WizardArt.h"
#include "app/characters/wizard/WizardPlayerInfo.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/kit/Theme.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "app/view/CharacterArt.h"

namespace app::test {

class MatchScreen {
 public:
  // p1, p2: registered names ("Robot"); more: further match fields as JSON members.
  void open(QSize size, const std::string& p1, const std::string& p2, const std::string& more = "") {
    ASSERT_TRUE(dir_.isValid());
    // The fighters' own info parts and art, as the application registers them.
    PlayerInfoRegistry& infos = PlayerInfoRegistry::instance();
    NinjaPlayerInfo::register_in(infos);
    WizardPlayerInfo::register_in(infos);
    RobotInfo::register_in(infos);
    SwordGuyPlayerInfo::register_in(infos);
    MutantPlayerInfo::register_in(infos);
    CharacterArtRegistry& arts = CharacterArtRegistry::instance();
    NinjaArt::register_in(arts);
    WizardArt::register_in(arts);
    RobotArt::register_in(arts);
    CowboyArt::register_in(arts);
    const std::filesystem::path root(dir_.path().toStdString());
    global_ = std::make_unique<Global>(root / "data");
    if (prepare) prepare(*global_);
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    view_ = std::make_unique<SceneView>(*global_);
    view_->resize(size);
    ASSERT_TRUE(Theme::apply(*view_->canvas()));
    main_ = new MainWindow(*global_, hotkeys_.get(), nullptr);
    view_->change_scene(main_);
    view_->show();
    QApplication::processEvents();
    const std::filesystem::path file = root / "match.json";
    std::ofstream(file) << R"({"selected_characters": {"1": {"name": ")" << p1 << R"("}, "2": {"name": ")"
                        << p2 << R"("}}, "seed": 5, "stage_width": 1100, "game_length": 3000)" << more << "}";
    ASSERT_TRUE(scene()->open_match_file(file));
    ASSERT_TRUE(run_until([&] {
      return scene()->action_panel(1)->active() && scene()->action_panel(2)->active() &&
             !scene()->action_panel(1)->isHidden();
    }));
    frames(4);
  }

  // Runs on the player's options before the window is built.
  std::function<void(Global&)> prepare;

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene()->physics_frame();
      scene()->render_frame(1.0 / 60.0);
      QApplication::processEvents();
    }
  }
  bool run_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  MainScene* scene() const { return main_->scene(); }
  SceneView* view() const { return view_.get(); }
  QWidget* canvas() const { return view_->canvas(); }
  Global& global() const { return *global_; }
  double scale() const { return view_->canvas_scale(); }
  // A widget's rectangle on the canvas.
  QRect on_canvas(const QWidget* w) const { return QRect(w->mapTo(canvas(), QPoint(0, 0)), w->size()); }
  // A canvas point in the window's viewport.
  QPoint in_window(QPointF canvas_point) const { return view_->mapFromScene(canvas_point); }
  // The pointer moves to a canvas point, as the window's own events bring it.
  void move_pointer(QPointF canvas_point) {
    QTest::mouseMove(view_->viewport(), in_window(canvas_point));
    QApplication::processEvents();
  }
  // A click on a widget of the canvas, at its centre, through the window.
  void click(const QWidget* w) {
    const QPoint at = in_window(QRectF(on_canvas(w)).center());
    QTest::mouseMove(view_->viewport(), at);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  // The window as it is drawn now, in window pixels.
  QImage grab() const { return view_->viewport()->grab().toImage(); }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<SceneView> view_;
  MainWindow* main_ = nullptr;
};

}  // namespace app::test
