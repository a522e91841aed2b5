/*
 * Hover sounds come through an event filter and click sounds through the pressed signal, both
 * wired by setup(). connected_buttons_ holds the wired buttons by address and drops each one as it
 * is destroyed. Sounds and volumes set on the public fields reach the two players when setup()
 * next runs.
 */
#include "app/screens/menus/ButtonSoundPlayer.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"

namespace app {

ButtonSoundPlayer::ButtonSoundPlayer(QObject* parent) : QObject(parent) {
  setObjectName("ButtonSoundPlayer");
  hover_ = new SoundPlayer(this);
  hover_->setObjectName("Hover");
  select_ = new SoundPlayer(this);
  select_->setObjectName("Select");
  for (SoundPlayer* player : {hover_, select_}) {
    player->bus = Bus::UI;
    player->enter_tree();
  }
  if (std::optional<Sound> s = SoundBank::get("menu_move")) hover_->stream = *s;
  if (std::optional<Sound> s = SoundBank::get("menu_select")) select_->stream = *s;
}

ButtonSoundPlayer::~ButtonSoundPlayer() {
  // The players are children that QObject's destructor deletes later, so they are still alive
  // here.
  hover_->exit_tree();
  select_->exit_tree();
}

bool ButtonSoundPlayer::is_connected(const QAbstractButton* button) const {
  return connected_buttons_.count(button) != 0;
}

void ButtonSoundPlayer::add_container(QWidget* container) {
  button_containers_.emplace_back(container);
  setup();
}

void ButtonSoundPlayer::setup() {
  if (!hover_sound.is_null()) hover_->stream = hover_sound;
  if (!select_sound.is_null()) select_->stream = select_sound;
  hover_->volume_db = hover_db;
  select_->volume_db = select_db;
  for (const QPointer<QWidget>& container : button_containers_) {
    if (!container) continue;
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
      if (!connected_buttons_.insert(button).second) continue;
      button->installEventFilter(this);
      // The address must go with the button: a new button allocated at the same place would
      // otherwise count as wired and stay silent.
      connect(button, &QObject::destroyed, this, [this](QObject* gone) { connected_buttons_.erase(gone); });
      // Read at wiring time, so a later change affects only buttons wired afterwards.
      if (click_sound) {
        connect(button, &QAbstractButton::pressed, this, [this] {
          ++selects_;
          select_->play();
        });
      }
    }
  }
  button_containers_.clear();
}

bool ButtonSoundPlayer::eventFilter(QObject* watched, QEvent* event) {
  // FocusIn gives keyboard navigation the same sound as the mouse.
  if ((event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) &&
      connected_buttons_.count(watched))
    play_hover();
  return QObject::eventFilter(watched, event);
}

void ButtonSoundPlayer::play_hover() {
  ++hovers_;
  hover_->play();
}

}  // namespace app
