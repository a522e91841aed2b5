#include "app/shell/MainWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/Global.h"
#include "app/shell/MainScene.h"

namespace app {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) { build(); }

MainWindow::MainWindow(Global& global, Hotkeys* hotkeys, QWidget* parent) : QWidget(parent) {
  build();
  scene_ = new MainScene(global, *this, hotkeys);
  // The menu notice gives way to a match.
  connect(scene_, &MainScene::game_started, message_, &QLabel::hide);
}

void MainWindow::build() {
  setObjectName("Main");
  setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(PLACEHOLDER_TEXT, this);
  message_->setObjectName("Message");
  message_->setAlignment(Qt::AlignCenter);
  layout->addWidget(message_, 0, Qt::AlignCenter);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (scene_ && scene_->handle_key(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
