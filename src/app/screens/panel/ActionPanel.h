#pragma once
// The action panel of one side: the fighter's move buttons in category boxes, the selected move's data
// panel, the turn options (knockback steering "DI", reverse, feint, prediction) and the turn buttons
// (Auto, Undo, Reverse, Feint, Hold, lock-in). It is built once a match from the fighter's own
// declarations; each turn it shows exactly the moves the fighter's offered-move rule allows.
//
// Frames: the panel does its work in frame(), once a physics frame. Every change of the choice (a
// selection, a data change, a toggle) only queues a preview; a frame sends the last one, so however
// many changes a frame sees, it emits one action_clicked with the final state. A lock-in request
// waits two frames and for the frame after a preview, and is taken once however often it is asked.
//
// Every record the panel submits passes the fighter's action check first; a refused one is a defect
// of the panel: its reason goes to the log, nothing is submitted and the turn stays open.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QKeySequence>
#include <QWidget>

#include "engine/Variant.h"

class QAbstractButton;
class QKeyEvent;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace sim {
class CharacterState;
class Fighter;
class Game;
}  // namespace sim

namespace app {

class CategoryBox;
class MoveButton;
class PlayerExtra;
class PoseLibrary;
class XYPlot;

class ActionPanel : public QWidget {
  Q_OBJECT

 public:
  // Frames between a lock-in request and its submission at the earliest.
  static constexpr int LOCK_IN_WAIT_FRAMES = 2;

  explicit ActionPanel(int player_id, QWidget* parent = nullptr);

  // ---- Building ----
  // Builds the buttons, boxes and data panels for the side's fighter (hidden). poses draws the icons
  // (null: the standing body).
  void init(sim::Game* game, const PoseLibrary* poses = nullptr);
  void reset();
  void set_opponent(ActionPanel* other) { opponent_ = other; }
  // The open box of this panel whose lifted list holds the pointer (null: none).
  const CategoryBox* open_box_at(QPointF pointer) const;
  // One lifted list at a time: a box that opens closes every other, the other panel's too.
  void close_boxes_but(const CategoryBox* open, bool both_panels = true);
  // In single player both panels are the user's; otherwise only the own side's.
  bool user_facing = true;
  bool auto_fc = true;
  // A player's match online: the own panel says "YOU", the opponent's is drawn dimmed.
  bool online = false;
  static constexpr QRgb OPPONENT_TINT = 0xb3b3b3;
  // The colour the panel is drawn multiplied by (white: as it is).
  QColor tint() const;
  QLabel* you_label() const { return you_label_; }

  // ---- The turn ----
  void activate();
  void timeout();
  bool try_undo();
  void request_lock_in();
  // The lock-in key ("submit_action", first key bound): true when the event was it and a request
  // was made.
  bool handle_lock_in_key(const QKeyEvent* event);
  const QKeySequence& lock_in_shortcut() const { return lock_in_shortcut_; }
  // Queues a preview; without an action the current one.
  void send_ui_action(const std::optional<std::string>& action = std::nullopt);
  // The availability pass: shows the moves offered now; refresh selects Hold.
  void update_buttons(bool refresh);
  void select(MoveButton* button);
  engine::Dictionary get_extra() const;
  // Shows the predict toggles while the opponent may act freely, all released; prediction -1.
  void reset_prediction();
  PlayerExtra* fighter_extra() const { return fighter_extra_; }
  // False when it was not taken (the panel is closed, or the fighter's check refused it).
  bool on_action_submitted(const std::string& action, const engine::Variant& data = {},
                           const std::optional<engine::Variant>& extra = std::nullopt);
  void frame();

  // ---- Touch layout ----
  static constexpr int CATEGORY_HEIGHT_DEFAULT = 67;
  static constexpr int CATEGORY_HEIGHT_MOBILE = 86;
  // The desktop turn buttons give way to a bar of larger copies; the boxes shrink to strips of which
  // the focused one is wide.
  void adjust_ui(bool is_mobile);
  bool is_mobile() const { return mobile_; }
  void set_focused_container(CategoryBox* box);
  CategoryBox* focused_container() const { return focused_; }
  QWidget* mobile_turn_bar() const { return mobile_bar_; }
  // The bar's copies, in bar order.
  std::vector<QAbstractButton*> mobile_turn_buttons() const;

  // ---- Access ----
  int player_id() const { return player_id_; }
  sim::Fighter* fighter() const { return fighter_; }
  const std::vector<MoveButton*>& buttons() const { return buttons_; }
  MoveButton* hold_button() const { return hold_; }
  MoveButton* button(const std::string& action) const;
  CategoryBox* box(const std::string& category) const;
  // The boxes and the turn buttons in row order, first to last.
  std::vector<QWidget*> row() const;
  MoveButton* current_button() const { return current_button_; }
  const std::optional<std::string>& current_action() const { return current_action_; }
  bool active() const { return active_; }
  bool locked_in() const { return locked_in_; }
  bool lock_in_pressed() const { return lock_in_pressed_; }
  bool any_available_actions() const { return any_available_actions_; }
  std::int64_t current_prediction = -1;
  XYPlot* di() const { return di_; }
  QPushButton* reverse_button() const { return reverse_button_; }
  QPushButton* feint_button() const { return feint_button_; }
  QPushButton* select_button() const { return select_button_; }
  QPushButton* auto_button() const { return auto_button_; }
  QPushButton* undo_button() const { return undo_button_; }
  // The last refusal by the fighter's check (empty when none).
  const std::string& last_refusal() const { return last_refusal_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void action_clicked(const std::string& action, const engine::Variant& data, const engine::Variant& extra);
  void turn_ended();
  void action_selected(const std::string& action, const engine::Variant& data, const engine::Variant& extra);

 private:
  MoveButton* create_button(const std::string& name, const std::string& title, const std::string& category,
                            std::int64_t category_int, const sim::CharacterState* state);
  void sort_categories();
  void on_prediction_selected(CategoryBox* pressed);
  void extra_updated();
  bool extra_can_feint() const;
  void send_preview(const std::optional<std::string>& action);
  void submit_lock_in();
  void update_select_button();
  void refresh_last_move();
  void rebuild_mobile_turn_bar();
  void rebuild_lock_in_shortcut();
  void apply_lock_in_shortcut(const QKeySequence& keys);
  void sync_mobile_turn_bar();
  void apply_box_sizes();
  void fit_category_height();
  void focus_first_visible_box();
  int opponent_dir() const;

  int player_id_ = 1;
  sim::Game* game_ = nullptr;
  sim::Fighter* fighter_ = nullptr;
  ActionPanel* opponent_ = nullptr;
  std::vector<MoveButton*> buttons_;
  MoveButton* hold_ = nullptr;
  std::vector<CategoryBox*> boxes_;  // creation order
  std::map<std::string, int> box_columns_;
  MoveButton* current_button_ = nullptr;
  std::optional<std::string> current_action_;
  engine::Dictionary current_extra_;
  bool button_pressed_ = false;
  bool any_available_actions_ = false;
  bool active_ = false;
  bool locked_in_ = false;
  bool lock_in_pressed_ = false;
  int lock_in_wait_ = 0;
  bool can_lock_in_ = true;
  int preview_block_ = 0;
  int opening_frames_ = 0;
  bool forfeit_tried_ = false;
  std::vector<std::optional<std::string>> buffered_ui_actions_;
  std::string last_refusal_;

  QWidget* top_row_ = nullptr;
  QWidget* top_data_ = nullptr;
  PlayerExtra* fighter_extra_ = nullptr;
  QHBoxLayout* top_row_layout_ = nullptr;
  QWidget* data_container_ = nullptr;
  QHBoxLayout* data_layout_ = nullptr;
  QWidget* category_container_ = nullptr;
  // The boxes' row (category_layout_) scrolls inside it; the turn buttons stand beside it.
  QScrollArea* category_scroll_ = nullptr;
  QHBoxLayout* category_layout_ = nullptr;
  QWidget* turn_buttons_ = nullptr;
  QWidget* di_container_ = nullptr;
  XYPlot* di_ = nullptr;
  QPushButton* auto_button_ = nullptr;
  QPushButton* undo_button_ = nullptr;
  QPushButton* reverse_button_ = nullptr;
  QPushButton* feint_button_ = nullptr;
  QPushButton* select_button_ = nullptr;
  QLabel* last_move_texture_ = nullptr;
  QLabel* last_move_label_ = nullptr;
  QLabel* last_move_data_ = nullptr;
  QLabel* you_label_ = nullptr;
  void apply_tint(bool tinted);
  const PoseLibrary* poses_ = nullptr;
  bool mobile_ = false;
  CategoryBox* focused_ = nullptr;
  QWidget* mobile_bar_ = nullptr;
  // Copy and source, in bar order.
  std::vector<std::pair<QAbstractButton*, QAbstractButton*>> mobile_pairs_;
  bool relaying_ = false;
  QKeySequence lock_in_shortcut_;
};

}  // namespace app
