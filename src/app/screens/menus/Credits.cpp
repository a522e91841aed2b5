#include "app/screens/menus/Credits.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"

namespace app {

Credits::Credits(Global& global, UIManager* ui, QWidget* parent) : QFrame(parent), global_(global) {
  setObjectName("Credits");
  // A panel of the theme: its own dark ground under the theme's light text.
  setProperty("role", "panel");
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Stillframe", this);
  title->setObjectName("Label");
  title->setProperty("role", "title");
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* body =
      new QLabel("A turn-based fighting game.\nDesign, code, art and sound: the Stillframe team.", this);
  body->setObjectName("Label3");
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  layout->addWidget(body, 1);
  back_ = new QPushButton("back", this);
  back_->setObjectName("BackButton");
  layout->addWidget(back_);
  connect(back_, &QPushButton::clicked, this, &Credits::_on_Button_pressed);
  // Exactly one connection, with this panel as the receiver: it goes when the panel goes.
  if (ui) connect(ui, &UIManager::swiped_back, this, &Credits::_on_Button_pressed, Qt::UniqueConnection);
}

void Credits::_on_Button_pressed() {
  if (!isVisible()) return;
  global_.reload();
}

}  // namespace app
