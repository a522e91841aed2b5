/*
 * Builds a framed panel with a question and two buttons, and passes the player's choice out
 * through one callback. Both button slots end in answer(), which ignores calls while the panel is
 * hidden, calls the callback if one is set, and then hides the panel.
 */
#include "app/hud/ResimRequestScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ResimRequestScreen::ResimRequestScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("ResimRequestScreen");
  // A QWidget subclass does not paint the background and border of a style sheet by itself; this
  // attribute makes it do so.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ResimRequestScreen { background: rgba(17,19,25,230); border: 1px solid #414859; }");
  auto* layout = new QVBoxLayout(this);
  question_ = new QLabel(QStringLiteral("Your opponent asks to resync the match.\nResync now?"), this);
  question_->setObjectName("ResimQuestion");
  question_->setAlignment(Qt::AlignCenter);
  layout->addWidget(question_);
  auto* buttons = new QHBoxLayout;
  yes_ = new QPushButton(QStringLiteral("Yes"), this);
  yes_->setObjectName("ResimYes");
  no_ = new QPushButton(QStringLiteral("No"), this);
  no_->setObjectName("ResimNo");
  buttons->addWidget(yes_);
  buttons->addWidget(no_);
  layout->addLayout(buttons);
  connect(yes_, &QPushButton::clicked, this, &ResimRequestScreen::_on_ResimYes_pressed);
  connect(no_, &QPushButton::clicked, this, &ResimRequestScreen::_on_ResimNo_pressed);
  adjustSize();
  // An explicit hide keeps the panel from appearing along with its parent when that is shown.
  hide();
}

void ResimRequestScreen::_on_resim_requested() {
  show();
  raise();
}

void ResimRequestScreen::_on_ResimYes_pressed() { answer(true); }

void ResimRequestScreen::_on_ResimNo_pressed() { answer(false); }

void ResimRequestScreen::answer(bool accept) {
  // A prompt that is not up has nothing to answer (a stray second click).
  if (isHidden()) return;
  if (answer_resim_request) answer_resim_request(accept);
  hide();
}

}  // namespace app
