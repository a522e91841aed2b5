#pragma once
// Hover and click sounds for the buttons of the containers it is given. A button is wired once,
// however often its container is added again.

#include <set>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/audio/Sound.h"

class QAbstractButton;
class QWidget;

namespace app {

class SoundPlayer;

class ButtonSoundPlayer : public QObject {
  Q_OBJECT

 public:
  static constexpr double HOVER_DB = -20.0;
  static constexpr double SELECT_DB = -8.0;

  explicit ButtonSoundPlayer(QObject* parent = nullptr);
  ~ButtonSoundPlayer() override;

  // Wires the direct button children of the listed containers, then forgets the list.
  void setup();
  void add_container(QWidget* container);

  bool click_sound = true;
  Sound hover_sound;
  Sound select_sound;
  double hover_db = HOVER_DB;
  double select_db = SELECT_DB;

  SoundPlayer* hover() const { return hover_; }
  SoundPlayer* select() const { return select_; }
  bool is_connected(const QAbstractButton* button) const;
  // How often each sound was asked for (what a player hears, for tests and the curious).
  int hovers_played() const { return hovers_; }
  int selects_played() const { return selects_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void play_hover();

  SoundPlayer* hover_ = nullptr;
  SoundPlayer* select_ = nullptr;
  std::vector<QPointer<QWidget>> button_containers_;
  std::set<const QObject*> connected_buttons_;
  int hovers_ = 0;
  int selects_ = 0;
};

}  // namespace app
