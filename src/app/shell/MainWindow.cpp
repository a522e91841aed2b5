#include "app/shell/MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/Global.h"

namespace app {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("Main");
  setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(PLACEHOLDER_TEXT, this);
  message_->setObjectName("Message");
  message_->setAlignment(Qt::AlignCenter);
  layout->addWidget(message_, 0, Qt::AlignCenter);
}

}  // namespace app
