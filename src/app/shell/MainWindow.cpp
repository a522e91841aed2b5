#include "app/shell/MainWindow.h"

#include <QKeyEvent>

#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/ui/menus/BgCircle.h"
#include "app/ui/menus/BorderManager.h"
#include "app/ui/menus/CharacterSelect.h"
#include "app/ui/menus/MainMenu.h"
#include "app/ui/menus/MenuLayer.h"

namespace app {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) { build(); }

MainWindow::MainWindow(Global& global, Hotkeys* hotkeys, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(&global) {
  build();
  scene_ = new MainScene(global, *this, hotkeys);
  menus_ = new MenuLayer(global, *this, hotkeys, ui, this);
  CharacterSelect* select = menus_->character_select();
  connect(menus_, &MenuLayer::singleplayer_started, this, [this, select] {
    menus_->hide_main_menu(true);
    select->init(true);
  });
  connect(select, &CharacterSelect::match_ready, scene_, &MainScene::_on_match_ready);
  // The menus give way to a match.
  connect(scene_, &MainScene::game_started, this, [this] {
    menus_->hide_main_menu(true);
    menus_->background()->hide();
    if (CharacterSelect* s = menus_->character_select()) s->hide();
    show_match_art();
  });
  if (BorderManager* border = BorderManager::instance()) border->show_menu_art();
}

void MainWindow::build() {
  setObjectName("Main");
  setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setFocusPolicy(Qt::StrongFocus);
  // The screen's own colour under the menus (the match view paints over it).
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#Main { background-color: #191c24; }");
}

void MainWindow::detach_character_select(Global& global) {
  QWidget* kept = global.character_select_node.data();
  if (!kept) return;
  kept->hide();
  kept->setParent(nullptr);
}

void MainWindow::show_match_art() {
  BorderManager* border = BorderManager::instance();
  CharacterSelect* select = menus_ ? menus_->character_select() : nullptr;
  if (!border || !select || !global_) return;
  const engine::Variant chars = scene_->match_data().get("selected_characters");
  const engine::Variant styles = scene_->match_data().get("selected_styles");
  for (int side = 1; side <= 2; ++side) {
    std::string name;
    if (chars.is_dictionary()) {
      const engine::Variant entry = chars.as_dictionary().get(engine::Variant(side));
      if (entry.is_dictionary() && entry.as_dictionary().get("name").is_string())
        name = entry.as_dictionary().get("name").as_string();
    }
    const std::string path = name.rfind("res://", 0) == 0 ? name : global_->character_path(name);
    border->set_style_params(side, engine::Variant());
    border->set_background(side, QImage());
    border->set_portrait(side, path.empty() ? Portrait() : select->portrait_for(path));
    border->apply_style(
        side, styles.is_dictionary() ? styles.as_dictionary().get(engine::Variant(side)) : engine::Variant());
  }
  border->show_character_art();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (scene_ && scene_->handle_key(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
