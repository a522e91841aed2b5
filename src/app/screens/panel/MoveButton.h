#pragma once
// One move of the action panel: a small toggle with an icon of the fighter's skeleton in the move's
// characteristic pose (so no image files are needed), or, for Hold, a text button whose selection
// shows by colour only. It carries the move's data panel, if any, and relays its changes. A move that
// breaks guard carries a mark in its lower corner; the icon of a move that turns with the fighter
// faces the opponent each time the button shows.

#include <QToolButton>

#include <functional>

#include "engine/Variant.h"

namespace sim {
class CharacterState;
}

namespace app {

class CategoryBox;
class MoveDataPanel;
class PoseLibrary;

class MoveButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int ICON_SIZE = 22;

  // state null: the Hold button ("Continue", titled "Hold").
  MoveButton(const std::string& action_name, const std::string& title, const sim::CharacterState* state,
             QWidget* parent = nullptr);

  const std::string& action_name() const { return action_name_; }
  const std::string& action_title() const { return action_title_; }
  const sim::CharacterState* state() const { return state_; }
  bool is_hold() const { return state_ == nullptr; }
  // Without a state: never; with one: the state allows turning and is reversible.
  bool is_reversible() const;
  void set_data_node(MoveDataPanel* panel);
  MoveDataPanel* data_node() const { return data_node_; }
  // Data panels are made the first time their move is selected (most moves of a match never are).
  void set_data_factory(std::function<MoveDataPanel*()> make) { make_data_ = std::move(make); }
  bool has_data() const { return data_node_ || make_data_; }
  MoveDataPanel* ensure_data_node();
  engine::Variant get_data() const;
  CategoryBox* container = nullptr;
  void set_pressed_no_signal(bool on);
  // The initiative mark: shown while the fighter has the initiative and the move makes use of it.
  void set_initiative(bool initiative);
  bool has_initiative_effect = false;
  // Draws the icon: the skeleton posed as in the move, mirrored for side 2 unless the move keeps its
  // icon unflipped.
  void draw_icon(const PoseLibrary& poses, int side);
  // Copied from the move: one of its hitboxes breaks guard.
  bool is_guard_break = false;
  bool icon_mirrored() const { return icon_mirrored_; }
  // The mirroring of a move whose icon turns with the fighter: toward an opponent on the left, or,
  // while the opponent is held in a grab, the way the fighter faces.
  bool facing_mirrored() const;
  static QPixmap make_icon(const PoseLibrary& poses, const std::string& state_name, std::int64_t tick,
                           bool mirrored);
  // The icon made of a mod's button image for the move (FrameOverwrites), which replaces the drawn one.
  static QPixmap image_icon(const QImage& image, bool mirrored);

 Q_SIGNALS:
  void was_pressed(const std::string& action);
  void data_changed();
  void mouse_entered();
  void mouse_exited();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::string action_name_;
  std::string action_title_;
  const sim::CharacterState* state_ = nullptr;
  MoveDataPanel* data_node_ = nullptr;
  std::function<MoveDataPanel*()> make_data_;
  const PoseLibrary* poses_ = nullptr;
  bool icon_mirrored_ = false;
  void set_icon(bool mirrored);
};

}  // namespace app
