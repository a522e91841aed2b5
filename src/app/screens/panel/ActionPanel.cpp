/*
 * Runs one player's move menu for a match: it builds the buttons, previews the choice and hands in
 * the final action. init fills the fixed frame of widgets from the fighter's moves, activate opens
 * a turn, and frame must then be called regularly, since it does the delayed work. Clicks and
 * option changes just queue a request; frame turns the newest into one action_clicked preview.
 * Lock-in is likewise a request that frame grants once previews have settled, and
 * on_action_submitted then checks the action, ends the turn and passes it to the fighter. The two
 * panels read each other's selection and category guess through opponent_.
 */
#include "app/screens/panel/ActionPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <string>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/screens/panel/XYPlot.h"
#include "app/view/PoseLibrary.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace app {

namespace {

constexpr std::string_view LOG = "panel";

// Without a focus policy a click leaves the keyboard focus where it was, so Space or Enter does
// not press one of these buttons later.
QPushButton* turn_button(QWidget* parent, const char* name, const QString& text, bool toggle) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setCheckable(toggle);
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumHeight(16);
  return b;
}

// Built on first use and shared by both panels; it stands in when init was given no pose library.
const PoseLibrary& standing_poses() {
  static const PoseLibrary poses;
  return poses;
}

// Multiplies what the panel draws by a colour, alpha kept, as a dimmed panel is drawn.
class TintEffect : public QGraphicsEffect {
 public:
  TintEffect(QColor tint, QObject* parent) : QGraphicsEffect(parent), tint_(tint) {}
  QColor tint() const { return tint_; }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    QPixmap source;
    if (sourceIsPixmap()) {
      source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    } else {
      // A device-coordinate pixmap already includes the painter's transform, so that transform is
      // cleared; otherwise position and scale would be applied twice.
      source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
      painter->setWorldTransform(QTransform());
    }
    // Colours here are premultiplied by alpha. Scaling them by at most 255/255 keeps each one no
    // larger than its alpha, so the pixel stays valid. A red of 200 under a tint of 128 becomes
    // 200 * 128 / 255 = 100.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r = tint_.red(), g = tint_.green(), b = tint_.blue();
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = line[x];
        line[x] = qRgba(qRed(c) * r / 255, qGreen(c) * g / 255, qBlue(c) * b / 255, qAlpha(c));
      }
    }
    // Drawing divides by this ratio: at a ratio of 2, a 200-pixel image covers 100 units, the size
    // of the widget it replaces.
    image.setDevicePixelRatio(source.devicePixelRatio());
    painter->drawImage(offset, image);
  }

 private:
  QColor tint_;
};

}  // namespace

// Builds what stays for the panel's life: the top row, the scrolling box row, the turn buttons and
// their connections. Move buttons, boxes and the character's extra options come with init and go
// with reset. The panel starts hidden, and activate shows it.
ActionPanel::ActionPanel(int player_id, QWidget* parent) : QWidget(parent), player_id_(player_id) {
  setObjectName(player_id == 1 ? "P1ActionButtons" : "P2ActionButtons");
  setAttribute(Qt::WA_StyledBackground);
  // A palette rather than a style sheet: style sheets re-polish every child, and the panel makes a few
  // hundred of them each match.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(10, 10, 14, 200));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Button, QColor(40, 40, 48));
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(0, 120, 140));
  setPalette(palette);
  // A plain widget does not paint its Window colour unless this is set.
  setAutoFillBackground(true);
  QFont small = font();
  small.setPixelSize(9);
  setFont(small);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);

  top_row_ = new QWidget(this);
  top_row_->setObjectName("TopRow");
  top_row_layout_ = new QHBoxLayout(top_row_);
  top_row_layout_->setContentsMargins(0, 0, 0, 0);
  top_row_layout_->setSpacing(4);
  auto* top_data = new QWidget(top_row_);
  top_data_ = top_data;
  top_data->setObjectName("TopRowDataContainer");
  auto* top_data_layout = new QHBoxLayout(top_data);
  top_data_layout->setContentsMargins(0, 0, 0, 0);
  di_container_ = new QWidget(top_data);
  di_container_->setObjectName("DIContainer");
  auto* di_layout = new QVBoxLayout(di_container_);
  di_layout->setContentsMargins(0, 0, 0, 0);
  XYPlot::Settings di_settings;
  di_settings.snap = true;
  di_ = new XYPlot("DI", di_settings, di_container_);
  di_->setToolTip("Adjusts the angle and speed you are knocked back next time you are hit.");
  di_layout->addWidget(di_);
  top_data_layout->addWidget(di_container_);
  data_container_ = new QWidget(top_row_);
  data_container_->setObjectName("DataContainer");
  data_layout_ = new QHBoxLayout(data_container_);
  data_layout_->setContentsMargins(0, 0, 0, 0);
  auto* last_move = new QWidget(top_row_);
  last_move->setObjectName("LastMove");
  auto* last_layout = new QVBoxLayout(last_move);
  last_layout->setContentsMargins(0, 0, 0, 0);
  last_layout->setSpacing(0);
  last_move_texture_ = new QLabel(last_move);
  last_move_texture_->setObjectName("LastMoveTexture");
  last_move_label_ = new QLabel(last_move);
  last_move_label_->setObjectName("LastMoveLabel");
  last_move_data_ = new QLabel(last_move);
  last_move_data_->setObjectName("LastMoveData");
  last_layout->addWidget(last_move_texture_);
  last_layout->addWidget(last_move_label_);
  last_layout->addWidget(last_move_data_);
  you_label_ = new QLabel("YOU", top_row_);
  you_label_->setObjectName("YouLabel");
  you_label_->hide();
  // Side 2's panel is side 1's mirror image.
  std::vector<QWidget*> top = {top_data, data_container_, last_move, you_label_};
  if (player_id_ != 1) std::reverse(top.begin(), top.end());
  // The stretch takes the spare width on the outer side: before the widgets for side 1, after them
  // for side 2.
  if (player_id_ == 1) top_row_layout_->addStretch(1);
  for (QWidget* w : top) top_row_layout_->addWidget(w);
  if (player_id_ != 1) top_row_layout_->addStretch(1);
  root->addWidget(top_row_);

  auto* bottom_row = new QWidget(this);
  bottom_row->setObjectName("BottomRow");
  auto* bottom_layout = new QHBoxLayout(bottom_row);
  bottom_layout->setContentsMargins(0, 0, 0, 0);
  category_container_ = new QWidget(bottom_row);
  category_container_->setObjectName("CategoryContainer");
  category_container_->setMinimumHeight(67);
  auto* container_layout = new QHBoxLayout(category_container_);
  container_layout->setContentsMargins(0, 0, 0, 0);
  container_layout->setSpacing(1);
  // A fighter may have more boxes than the panel's width holds: they shrink to their least width, then
  // scroll sideways, and the turn buttons beside them keep their size.
  category_scroll_ = new QScrollArea(category_container_);
  category_scroll_->setObjectName("CategoryScroll");
  category_scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the row follow the viewport's width, so boxes give up spare width before any scrolling
  // starts.
  category_scroll_->setWidgetResizable(true);
  category_scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  category_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  category_scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Made without a parent; setWidget below takes ownership of it.
  auto* category_row = new QWidget;
  category_row->setObjectName("CategoryRow");
  category_layout_ = new QHBoxLayout(category_row);
  category_layout_->setContentsMargins(0, 0, 0, 0);
  category_layout_->setSpacing(1);
  // The boxes stand against the turn buttons, toward the middle of the screen.
  category_layout_->addStretch(1);
  category_scroll_->setWidget(category_row);
  // The panel's own background shows through.
  category_scroll_->viewport()->setAutoFillBackground(false);
  category_row->setAutoFillBackground(false);
  // The scroll bar, when there is one, takes its height below the boxes rather than from them, and
  // the row shows its end at the turn buttons (Movement first), side 1's being its right end.
  connect(category_scroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    fit_category_height();
    if (player_id_ == 1) category_scroll_->horizontalScrollBar()->setValue(max);
  });
  turn_buttons_ = new QWidget(category_container_);
  turn_buttons_->setObjectName("TurnButtons");
  turn_buttons_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* turn_layout = new QGridLayout(turn_buttons_);
  turn_layout->setContentsMargins(0, 0, 0, 0);
  turn_layout->setSpacing(1);
  auto_button_ = turn_button(turn_buttons_, "AutoButton", "Auto", true);
  auto_button_->setToolTip("Skips your turn when no actions are available.");
  undo_button_ = turn_button(turn_buttons_, "UndoButton", "Undo", false);
  reverse_button_ = turn_button(turn_buttons_, "ReverseButton", "Rev", true);
  reverse_button_->setToolTip("Reverse: perform the move facing away from the opponent.");
  feint_button_ = turn_button(turn_buttons_, "FeintButton", "Feint", true);
  select_button_ = turn_button(turn_buttons_, "SelectButton", "Lock In", false);
  turn_layout->addWidget(auto_button_, 0, 0);
  turn_layout->addWidget(undo_button_, 0, 1);
  turn_layout->addWidget(reverse_button_, 1, 0);
  turn_layout->addWidget(feint_button_, 1, 1);
  // Beside Hold rather than under it: three rows of turn buttons fit under the top row of a panel
  // of the game's height, four are cut at the bottom.
  turn_layout->addWidget(select_button_, 2, 1);
  bottom_layout->addWidget(category_container_);
  // The turn buttons go left of the boxes on side 2 and right of them on side 1; row() reports the
  // same order.
  if (player_id_ != 1) container_layout->addWidget(turn_buttons_);
  container_layout->addWidget(category_scroll_);
  if (player_id_ == 1) container_layout->addWidget(turn_buttons_);
  root->addWidget(bottom_row);

  // A click only asks for the lock-in, as the key and the timeout do; frame submits it later.
  connect(select_button_, &QPushButton::clicked, this, [this] { request_lock_in(); });
  // The lock-in key reaches every panel, visible or not, before the controls see it.
  if (qApp) qApp->installEventFilter(this);
  if (Hotkeys* hotkeys = Hotkeys::instance()) {
    connect(hotkeys, &Hotkeys::binding_changed, this, [this](const QString& action) {
      if (action == Hotkeys::LOCK_IN) rebuild_lock_in_shortcut();
    });
  }
  rebuild_lock_in_shortcut();
  connect(undo_button_, &QPushButton::clicked, this, [this] { on_action_submitted("Undo"); });
  // Listens to clicked, not toggled, so setChecked calls made by the panel itself, as in activate,
  // do not queue a preview.
  connect(reverse_button_, &QPushButton::clicked, this, [this] { send_ui_action(); });
  connect(feint_button_, &QPushButton::clicked, this, [this] { send_ui_action(); });
  connect(di_, &XYPlot::data_changed, this, [this] { send_ui_action(); });
  hide();
}

// ---- Building ----

MoveButton* ActionPanel::create_button(const std::string& name, const std::string& title,
                                       const std::string& category, std::int64_t category_int,
                                       const sim::CharacterState* state) {
  // Finds the category's box or makes it, then adds the button. A new box is a child of the
  // scrolled row but enters its layout only in sort_categories. A null state, as for Hold, gives a
  // button with no icon and no data panel.
  CategoryBox* container = box(category);
  if (!container) {
    container = new CategoryBox(category, category_int, player_id_, category_scroll_->widget());
    // Restores the column count that reset saved under this category name, so it lasts from one
    // match to the next.
    if (auto it = box_columns_.find(category); it != box_columns_.end()) container->set_columns(it->second);
    container->touch_layout = mobile_;
    // Lifted, its list stays over the panel, clear of the stage and the HUD.
    container->set_lift_limit(this);
    boxes_.push_back(container);
    // Opening one box closes the others, those of the opponent's panel too by default.
    connect(container, &CategoryBox::opened, this, [this, container] { close_boxes_but(container); });
    connect(container, &CategoryBox::prediction_selected, this,
            [this, container] { on_prediction_selected(container); });
    connect(container, &CategoryBox::request_focus, this,
            [this, container] { set_focused_container(container); });
  }
  auto* b = new MoveButton(name, title, state, container->button_container());
  buttons_.push_back(b);
  container->add_button(b);
  if (state) {
    b->draw_icon(poses_ ? *poses_ : standing_poses(), player_id_);
    if (!state->data_options.empty()) {
      // Builds the move's option panel when the button asks for it rather than for every move at
      // init. The panel is a child of data_container_, not of the button, so reset deletes it
      // separately.
      b->set_data_factory([this, state, name] {
        auto* data = new MoveDataPanel(state->data_options, state, data_container_);
        data->setObjectName(QString::fromStdString(name) + "Data");
        data->hide();
        data->set_facing(fighter_ ? fighter_->get_facing_int() : 1);
        data_layout_->addWidget(data);
        return data;
      });
    }
  }
  connect(b, &MoveButton::data_changed, this, [this] { send_ui_action(); });
  // Selects first, then focuses the box the move came from. Hold may have no box; the Movement box
  // is then looked up, and if that is missing too, no box has the focus.
  connect(b, &MoveButton::was_pressed, this, [this, b] {
    select(b);
    set_focused_container(b->container ? b->container : box("Movement"));
  });
  return b;
}

// Puts the boxes in the row by rank, mirrored, so the lowest rank stands next to the turn buttons
// on both sides. The stable sort keeps boxes of equal rank in the order they were made.
void ActionPanel::sort_categories() {
  std::vector<CategoryBox*> sorted = boxes_;
  std::stable_sort(sorted.begin(), sorted.end(), [this](const CategoryBox* a, const CategoryBox* b) {
    const int ra = CategoryBox::rank(a->category_name());
    const int rb = CategoryBox::rank(b->category_name());
    return player_id_ == 1 ? ra > rb : ra < rb;
  });
  // All boxes leave the layout before the first goes back, so only the stretch remains and the
  // insert positions below hold.
  for (CategoryBox* b : sorted) category_layout_->removeWidget(b);
  // Side 1's stretch comes first, side 2's last.
  for (CategoryBox* b : sorted) {
    // The position is worked out anew for each box. On side 2 the row starts as the stretch alone:
    // count 1 gives position 0, and with one box in, count 2 gives position 1, after that box but
    // before the stretch.
    category_layout_->insertWidget(
        player_id_ == 1 ? category_layout_->count() : category_layout_->count() - 1, b, 0, Qt::AlignBottom);
  }
}

// Clears the last match and builds the buttons for this one. With no game, or no fighter for this
// side, the panel stays empty and hidden, and the methods that need a fighter return early.
void ActionPanel::init(sim::Game* game, const PoseLibrary* poses) {
  reset();
  game_ = game;
  poses_ = poses;
  fighter_ = game ? game->get_player(player_id_) : nullptr;
  if (!fighter_) return;
  // Queued so that it runs after this function has made Hold; built right now, the touch bar would
  // have no copy of it.
  if (mobile_)
    QMetaObject::invokeMethod(
        this, [this] { rebuild_mobile_turn_bar(); }, Qt::QueuedConnection);
  di_container_->setVisible(fighter_->di_enabled);
  if (!fighter_->extra_options.is_nil()) {
    fighter_extra_ = new PlayerExtra(top_data_);
    fighter_extra_->set_fighter(fighter_);
    auto* top_layout = static_cast<QHBoxLayout*>(top_data_->layout());
    // Side 1 asks for position 2, but the layout holds just the DI container, so min(2, 1) gives
    // 1, after it. Side 2 gets 0, before it.
    top_layout->insertWidget(std::min(player_id_ == 1 ? 2 : 0, top_layout->count()), fighter_extra_);
    fighter_extra_->hide();
    connect(fighter_extra_, &PlayerExtra::data_changed, this, [this] { extra_updated(); });
  }
  // One button per menu move, in the order the walk over the fighter's categories first meets it,
  // in the box of the move's own category.
  std::set<std::string> seen;
  // A move may be listed under several cancel categories, and the set keeps it to one button.
  // Entries that are not strings, not character states or not meant for the menu are passed over.
  for (const engine::Variant& category : fighter_->action_cancels.keys()) {
    const engine::Variant list = fighter_->action_cancels.get(category);
    if (!list.is_array()) continue;
    for (const engine::Variant& entry : list.as_array()) {
      if (!entry.is_string() || seen.count(entry.as_string())) continue;
      const auto* state = dynamic_cast<const sim::CharacterState*>(fighter_->get_state(entry.as_string()));
      if (!state || !state->show_in_menu) continue;
      seen.insert(entry.as_string());
      create_button(entry.as_string(), state->title.empty() ? entry.as_string() : state->title,
                    state->get_ui_category(), static_cast<std::int64_t>(state->type), state);
    }
  }
  // Sorted before Hold is made, so a Movement box created just for Hold never enters the row.
  sort_categories();
  apply_box_sizes();
  // Hold: made in the Movement box, then moved to the turn buttons; the box no longer owns it.
  hold_ = create_button("Continue", "Hold", "Movement", 0, nullptr);
  hold_->setObjectName("ContinueButton");
  // Adding it to the grid also makes turn_buttons_ its parent, so deleting the Movement box below
  // cannot delete Hold with it. The cell is the one left of Lock In.
  static_cast<QGridLayout*>(turn_buttons_->layout())->addWidget(hold_, 2, 0);
  // A size of 1 means Hold is the only button ever added to this box.
  if (CategoryBox* movement = box("Movement"); movement && movement->category_buttons().size() == 1) {
    // A box made only for Hold has no moves of its own.
    boxes_.erase(std::find(boxes_.begin(), boxes_.end(), movement));
    movement->deleteLater();
    // deleteLater waits for the event loop, so the box is hidden until then.
    movement->hide();
    // Pressing Hold reads this pointer, which must not lead to the deleted box.
    hold_->container = nullptr;
  }
  hide();
}

// Frees everything init made and returns the turn state to closed. The touch mode and the saved
// column counts are kept, and calling it on an empty panel does no harm.
void ActionPanel::reset() {
  // Hidden first: freeing and building children of a hidden panel skips the layout and paint work a
  // shown one does at every change; the opening shows it once, finished.
  hide();
  // The option panels are reached through their buttons, so they have to go first.
  for (MoveButton* b : buttons_)
    if (b->data_node()) delete b->data_node();
  // Buttons go before boxes: a box deletes its child buttons, and deleting them again from this
  // list would free them twice.
  for (MoveButton* b : buttons_) delete b;
  for (CategoryBox* b : boxes_) {
    box_columns_[b->category_name()] = b->columns();
    delete b;
  }
  delete fighter_extra_;
  fighter_extra_ = nullptr;
  buttons_.clear();
  boxes_.clear();
  hold_ = nullptr;
  focused_ = nullptr;
  current_button_ = nullptr;
  current_action_.reset();
  // A request queued in the last match must not preview a move in the next one.
  buffered_ui_actions_.clear();
  active_ = locked_in_ = lock_in_pressed_ = false;
  opening_frames_ = 0;
  fighter_ = nullptr;
  game_ = nullptr;
}

// Returns the first button with this action name, or null if there is none.
MoveButton* ActionPanel::button(const std::string& action) const {
  for (MoveButton* b : buttons_)
    if (b->action_name() == action) return b;
  return nullptr;
}

// Returns null when no move made a box for this category, so callers have to test the result.
CategoryBox* ActionPanel::box(const std::string& category) const {
  for (CategoryBox* b : boxes_)
    if (b->category_name() == category) return b;
  return nullptr;
}

// Lists the widgets from left to right as they stand. The stretch is a layout item without a
// widget and is skipped.
std::vector<QWidget*> ActionPanel::row() const {
  std::vector<QWidget*> out;
  for (int i = 0; i < category_layout_->count(); ++i)
    if (QWidget* w = category_layout_->itemAt(i)->widget()) out.push_back(w);
  out.insert(player_id_ == 1 ? out.end() : out.begin(), turn_buttons_);
  return out;
}

// ---- Availability ----

void ActionPanel::update_buttons(bool refresh) {
  // Shows the moves the fighter may use now. With refresh the selection goes back to Hold; without
  // it the selected move stays unless it is no longer offered.
  if (!fighter_) return;
  for (MoveButton* b : buttons_) {
    // The selected move's option panel stays open while the player works with it; those of the
    // other moves are hidden and turned to the fighter's present facing.
    if (b == hold_ || b == current_button_ || !b->data_node()) continue;
    b->data_node()->hide();
    b->data_node()->set_facing(fighter_->get_facing_int());
  }
  // The character's own options can carry these two flags, so changing an option can change which
  // moves are offered.
  const engine::Dictionary extra = get_extra();
  sim::MoveOfferOptions options;
  options.force_grounded = extra.get("input_grounded").to_bool();
  options.force_aerial = extra.get("input_aerial").to_bool();
  const std::vector<std::string> offered = sim::offered_moves(*fighter_, options);
  any_available_actions_ = false;
  const bool initiative = fighter_->check_initiative();
  for (MoveButton* b : buttons_) {
    if (b == hold_) continue;
    // The binary search relies on offered_moves returning its names in sorted order.
    const bool show = std::binary_search(offered.begin(), offered.end(), b->action_name());
    // Only what changes is shown or hidden: a turn opening touches few buttons.
    if (b->isHidden() == show) b->setVisible(show);
    if (!show) continue;
    b->set_initiative(initiative);
    // A coarse setting for now: select and send_preview set it again from the chosen move.
    reverse_button_->setEnabled(true);
    any_available_actions_ = true;
  }
  if (hold_) {
    hold_->show();
    // With no selection, or one that has just been hidden, the choice falls back to Hold, so a
    // turn is not left on a move that is not offered. select also queues a new preview.
    if (refresh || !current_button_ || current_button_->isHidden()) {
      hold_->set_pressed_no_signal(true);
      select(hold_);
    }
  }
  // Runs after the buttons are settled, because a box is shown only while it has a visible button.
  for (CategoryBox* box : boxes_) {
    box->relayout();
    const bool shown = box->any_buttons_visible();
    if (box->isHidden() == shown) box->setVisible(shown);
  }
}

// ---- Selection and previews ----

int ActionPanel::opponent_dir() const {
  // Gives 1 or -1, with 0 counted as 1. Reverse is read from the extras stored by the last
  // preview, not from the button, and flips the sign.
  if (!fighter_) return 1;
  const int dir = fighter_->get_opponent_dir() < 0 ? -1 : 1;
  const bool reverse = current_extra_.get("reverse").to_bool();
  return reverse ? -dir : dir;
}

// Makes button the one choice of the turn and opens its options. It does not submit anything: the
// preview is queued, and the action waits in current_action_ for the lock-in.
void ActionPanel::select(MoveButton* button) {
  if (!button) return;
  // Tells send_preview that a choice was made; while this is false, each preview is sent as
  // Continue.
  button_pressed_ = true;
  // Set without signals, or each change would come back here as another press.
  for (MoveButton* b : buttons_) b->set_pressed_no_signal(b == button);
  if (fighter_extra_) {
    fighter_extra_->selected_move_will_restart = !locked_in_;
    fighter_extra_->update_selected_move(button->state());
  }
  current_button_ = button;
  current_action_ = button->action_name();
  for (CategoryBox* box : boxes_) box->refresh();
  for (MoveButton* b : buttons_)
    if (b->data_node() && b != button) b->data_node()->hide();
  // Makes the option panel on first use and gives null for a move without options. It is updated
  // and told the opponent's chosen move before it is shown.
  if (MoveDataPanel* data = button->ensure_data_node()) {
    data->fighter_update();
    const MoveButton* theirs = opponent_ ? opponent_->current_button() : nullptr;
    data->on_button_selected(theirs ? theirs->state() : nullptr);
    data->show();
    data->set_facing(opponent_dir());
  }
  reverse_button_->setEnabled(button->is_reversible());
  // A feint needs both the move and the character's options to allow it. If the options forbid it,
  // the tick is removed as well, so it does not return when the button is enabled again.
  feint_button_->setEnabled(button->state() && button->state()->can_feint() && extra_can_feint());
  if (!extra_can_feint()) feint_button_->setChecked(false);
  send_ui_action();
}

// Does nothing when the tint is already as asked, so the effect is not rebuilt. Passing null makes
// Qt delete the old effect.
void ActionPanel::apply_tint(bool tinted) {
  if (tinted == (graphicsEffect() != nullptr)) return;
  setGraphicsEffect(tinted ? new TintEffect(QColor(OPPONENT_TINT), this) : nullptr);
}

// White stands for no tint, as multiplying by white changes nothing.
QColor ActionPanel::tint() const {
  const auto* effect = dynamic_cast<const TintEffect*>(graphicsEffect());
  return effect ? effect->tint() : QColor(Qt::white);
}

// A character without extra options does not restrict feints.
bool ActionPanel::extra_can_feint() const { return !fighter_extra_ || fighter_extra_->can_feint; }

// A changed character option can forbid the feint, so that is settled before the preview is
// queued.
void ActionPanel::extra_updated() {
  if (!fighter_extra_) return;
  fighter_extra_->selected_move_will_restart = !locked_in_;
  fighter_extra_->update_selected_move(current_button_ ? current_button_->state() : nullptr);
  if (!fighter_extra_->can_feint) {
    feint_button_->setChecked(false);
    feint_button_->setEnabled(false);
  }
  send_ui_action();
}

// Keeps at most one guess in the panel: the other boxes lose theirs, then the category of the
// guess still set is stored, or -1 if pressing took it back.
void ActionPanel::on_prediction_selected(CategoryBox* pressed) {
  for (CategoryBox* b : boxes_) {
    if (b == pressed) continue;
    b->reset_prediction();
    b->refresh();
  }
  current_prediction = -1;
  for (CategoryBox* b : boxes_) {
    // A guess in a hidden box does not count.
    if (b->get_prediction() && !b->isHidden()) {
      current_prediction = b->category_int();
      break;
    }
  }
  send_ui_action();
  // The guess made on this panel's boxes is read by the opponent's get_extra, so their preview
  // must be sent again too.
  if (opponent_) opponent_->send_ui_action();
}

// Forgets the guess and offers guessing only when the opponent is interruptable and not busy. With
// no fighter or no opponent the guess buttons are off.
void ActionPanel::reset_prediction() {
  current_prediction = -1;
  const sim::Fighter* opponent = fighter_ ? fighter_->opponent() : nullptr;
  const bool shown = opponent && opponent->state_interruptable && !opponent->busy_interrupt;
  for (CategoryBox* b : boxes_) {
    if (shown)
      b->enable_predict_button();
    else
      b->disable_predict_button();
    // Only a box whose guess is taken back shows anything new.
    const bool had = b->get_prediction();
    b->reset_prediction();
    if (had) b->refresh();
  }
}

// Queues a request for frame. An empty action stands for whatever is selected when the preview is
// sent. Several requests in one frame, say from a move press and an option change, give a single
// preview.
void ActionPanel::send_ui_action(const std::optional<std::string>& action) {
  buffered_ui_actions_.push_back(action);
}

// Collects the options sent along with an action, for previews and for the final record alike, so
// both are read from the same controls.
engine::Dictionary ActionPanel::get_extra() const {
  engine::Dictionary di{{"x", 0}, {"y", 0}};
  // A fighter with DI switched off sends 0, 0, whatever the hidden wheel holds.
  if (fighter_ && fighter_->di_enabled) di = di_->get_data().as_dictionary();
  // A toggle counts only while it is enabled, so a tick left on a button the move cannot use has
  // no effect. The prediction comes from the other panel, with -1 for none.
  engine::Dictionary extra{
      {"DI", di},
      {"reverse", reverse_button_->isChecked() && reverse_button_->isEnabled()},
      {"feint", feint_button_->isChecked() && feint_button_->isEnabled()},
      {"prediction", opponent_ ? opponent_->current_prediction : std::int64_t{-1}},
  };
  // The character's options after the common ones; a common key keeps its value.
  if (fighter_extra_)
    for (const auto& [key, value] : fighter_extra_->get_extra())
      if (!extra.has(key)) extra.set(key, value);
  return extra;
}

void ActionPanel::send_preview(const std::optional<std::string>& given) {
  // Stored first because opponent_dir, used below, reads the reverse flag from it.
  current_extra_ = get_extra();
  if (!game_ || !fighter_) return;
  std::optional<std::string> action = given ? given : current_action_;
  // Nothing has been pressed since the opening, so the preview is Continue whatever was asked for,
  // and a lock-in now would submit Continue as well.
  if (!button_pressed_) {
    action = "Continue";
    current_action_ = "Continue";
  }
  if (current_button_ && current_button_->data_node()) {
    MoveDataPanel* data = current_button_->data_node();
    const int dir = opponent_dir();
    // A facing of 0 is left alone; otherwise the options turn when Reverse or the opponent's side
    // has changed.
    if (data->get_facing() != 0 && data->get_facing() != dir) data->set_facing(dir);
  }
  if (action) {
    const engine::Variant data = current_button_ ? current_button_->get_data() : engine::Variant();
    Q_EMIT action_clicked(*action, data, get_extra());
  }
  // No lock-in during the frame after a preview: the record then matches what the ghost showed.
  preview_block_ = 2;
  update_select_button();
  // The options may have changed what is offered. If this hides the selected move, Hold is
  // selected and another preview is queued for a later frame.
  update_buttons(false);
  // Comes after update_buttons, which enables Reverse as soon as any move is offered; the selected
  // move has the last word.
  if (current_button_) {
    reverse_button_->setEnabled(current_button_->is_reversible());
    feint_button_->setEnabled(current_button_->state() && current_button_->state()->can_feint());
    if (feint_button_->isEnabled() && !extra_can_feint()) {
      feint_button_->setEnabled(false);
      feint_button_->setChecked(false);
    }
  }
}

void ActionPanel::update_select_button() { select_button_->setEnabled(user_facing && !locked_in_); }

// ---- The turn ----

void ActionPanel::refresh_last_move() {
  // Shows the player's last recorded action, or the fighter's current state when there is no
  // record or its name is not a character state.
  if (!fighter_ || !game_) return;
  const sim::CharacterState* move = nullptr;
  if (game_->replay_manager) {
    if (const auto last = game_->replay_manager->get_last_action(player_id_)) {
      const engine::Variant action = last->get("action");
      if (action.is_string())
        move = dynamic_cast<const sim::CharacterState*>(fighter_->get_state(action.as_string()));
    }
  }
  if (!move) move = dynamic_cast<const sim::CharacterState*>(fighter_->current_state());
  if (!move) return;
  const std::string name = move->get_name();
  // The icon is taken from the middle of the animation: a move 20 frames long shows frame 10.
  last_move_texture_->setPixmap(MoveButton::make_icon(poses_ ? *poses_ : standing_poses(), name,
                                                      move->anim_length / 2, player_id_ != 1));
  last_move_label_->setText(QString::fromStdString(move->title.empty() ? name : move->title));
  last_move_data_->setText(QString::fromStdString(move->get_last_action_text()));
  // Being hit is not a chosen move, so its name and details are hidden and just the picture stays.
  const bool hurt = move->type == sim::CharacterState::ActionType::Hurt;
  last_move_label_->setVisible(!hurt);
  last_move_data_->setVisible(!hurt);
}

// Opens the turn. The order matters: the old choice is cleared, the panel shown, the moves updated
// with Hold selected, and only then are the automatic submissions tried.
void ActionPanel::activate() {
  if (!fighter_ || !game_) return;
  // Calling this again during an open turn changes nothing, so the player's choice is kept.
  if (!isHidden() && active_) return;
  active_ = true;
  locked_in_ = false;
  lock_in_pressed_ = false;
  forfeit_tried_ = false;
  // The steering wheel tells how strong steering is in the combo under way, and where it pointed last.
  const sim::Fighter* opponent = fighter_->opponent();
  QString di_label = "DI";
  // The scaling appears only during a combo; a scaling of 1.5 gives the label "DI x1.5".
  if (opponent && opponent->visible_combo_count > 0)
    di_label += QString::asprintf(" x%.1f", std::stod(fighter_->get_di_scaling(false, 1).to_string()));
  di_->set_label(di_label);
  if (game_->show_last_di_state)
    di_->set_last_di(engine::Dictionary{{"x", fighter_->current_di.x.to_int_round()},
                                        {"y", fighter_->current_di.y.to_int_round()}});
  else
    di_->set_last_di(engine::Variant());
  refresh_last_move();
  // At tick 0 there is no earlier turn to go back to.
  undo_button_->setEnabled(game_->current_tick != 0);
  reverse_button_->setEnabled(false);
  reverse_button_->setChecked(false);
  // Lit without a click for the side that is not user-facing, or with auto_fc, but only while the
  // fighter has feints left.
  feint_button_->setChecked((auto_fc || !user_facing) && fighter_->feints > 0);
  you_label_->setVisible(online && user_facing);
  apply_tint(online && !user_facing);
  // The choice of the last turn is dropped before update_buttons(true), which then selects Hold.
  current_action_.reset();
  current_button_ = nullptr;
  show();
  raise();
  update_select_button();
  // The other player's guess of this side's category, chosen afresh each turn.
  reset_prediction();
  if (fighter_extra_) fighter_extra_->hide();
  update_buttons(true);
  // The extra options are shown after the moves have been updated, and stay hidden while the
  // fighter is busy; reset runs either way.
  if (fighter_extra_) {
    if (!fighter_->busy_interrupt) {
      fighter_extra_->show();
      fighter_extra_->show_options();
    }
    fighter_extra_->reset();
  }
  // A dummy does not choose: its turn is handed in at once and the panel goes away again.
  if (fighter_->dummy) {
    on_action_submitted("ContinueAuto");
    hide();
  }
  // Marked as tried before submitting, so frame does not repeat the forfeit. As a dummy, the
  // fighter has its later turns handed in automatically.
  if (fighter_->will_forfeit) {
    forfeit_tried_ = true;
    on_action_submitted("Forfeit");
    fighter_->dummy = true;
  }
  // Auto skips the turn when update_buttons found no move besides Hold. If a submission above
  // already ended the turn, active_ is false and this one is turned away.
  if (user_facing && auto_button_->isChecked() && !any_available_actions_) {
    engine::log_info(LOG, "no available actions!");
    on_action_submitted("Continue");
    current_action_ = "Continue";
  }
  focus_first_visible_box();
  // The rest of the opening waits a frame, so that the Hold preview carries the settled options.
  opening_frames_ = 1;
}

// The stored code is a Qt key with its modifiers in one number, and 0 means no binding. The key is
// shown in the tip only while a turn is open and not locked in.
void ActionPanel::rebuild_lock_in_shortcut() {
  const Hotkeys* hotkeys = Hotkeys::instance();
  const int code = hotkeys ? hotkeys->get_bound_scancode(Hotkeys::LOCK_IN) : 0;
  lock_in_shortcut_ = code ? QKeySequence(QKeyCombination::fromCombined(code)) : QKeySequence();
  apply_lock_in_shortcut(!active_ || locked_in_ ? QKeySequence() : lock_in_shortcut_);
}

void ActionPanel::apply_lock_in_shortcut(const QKeySequence& keys) {
  // Shown, not registered as a shortcut: both panels share the key, and a shared shortcut is
  // ambiguous to Qt and fires neither. The key itself arrives through handle_lock_in_key.
  const QString tip = keys.isEmpty() ? QString("Lock In")
                                     : QString("Lock In (%1)").arg(keys.toString(QKeySequence::NativeText));
  if (select_button_->toolTip() != tip) select_button_->setToolTip(tip);
  // The touch copy of Lock In shows the same tip as its source.
  for (auto& [copy, source] : mobile_pairs_)
    if (source == select_button_ && copy->toolTip() != tip) copy->setToolTip(tip);
}

// Returns true when the press was taken as a lock-in request. Auto-repeat is ignored, so a key
// held down from the last turn does not lock in the next.
bool ActionPanel::handle_lock_in_key(const QKeyEvent* event) {
  const Hotkeys* hotkeys = Hotkeys::instance();
  if (!hotkeys || !event || event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
  if (!hotkeys->is_action(event, Hotkeys::LOCK_IN)) return false;
  // Online the opponent's panel only previews: the key must not choose the opponent's move.
  if (!user_facing) return false;
  // A key typed into a text field is text.
  if (QWidget* focus = QApplication::focusWidget();
      focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                qobject_cast<QPlainTextEdit*>(focus)))
    return false;
  request_lock_in();
  return true;
}

bool ActionPanel::eventFilter(QObject* watched, QEvent* event) {
  // A key press passes here at each step of its delivery; a request is taken once however often.
  if (event->type() == QEvent::KeyPress && watched) handle_lock_in_key(static_cast<QKeyEvent*>(event));
  // The key's result is not used to stop the event, so the focused control still gets the press;
  // frame clears the focus of the extra options for that reason.
  return QWidget::eventFilter(watched, event);
}

// Locks in whatever is selected when time runs out, by the same path as the button.
void ActionPanel::timeout() {
  if (active_) request_lock_in();
}

bool ActionPanel::try_undo() {
  // Undo by this path obeys the same limits as the button: an open turn, a panel on show and a
  // tick above 0.
  if (!active_ || isHidden() || !undo_button_->isEnabled() || undo_button_->isHidden()) return false;
  return on_action_submitted("Undo");
}

// Records the request once; repeats before it is granted, or after the lock-in, are dropped. frame
// counts down lock_in_wait_ before submitting.
void ActionPanel::request_lock_in() {
  if (lock_in_pressed_ || locked_in_) return;
  lock_in_pressed_ = true;
  lock_in_wait_ = LOCK_IN_WAIT_FRAMES;
}

// Hands in the selected action. On a refusal locked_in_ stays false, and since the request is
// already cleared, the player can choose and lock in again.
void ActionPanel::submit_lock_in() {
  const engine::Variant data = current_button_ ? current_button_->get_data() : engine::Variant();
  lock_in_pressed_ = false;
  if (current_action_ && !on_action_submitted(*current_action_, data)) return;
  locked_in_ = true;
}

// The one way out of a turn, for lock-in, Undo, Forfeit and the automatic actions. Returns false
// if no turn is open or the check refuses the action, and the turn then goes on as it was. Extras
// not given are read from the controls.
bool ActionPanel::on_action_submitted(const std::string& action, const engine::Variant& data,
                                      const std::optional<engine::Variant>& given_extra) {
  if (!active_ || !fighter_) return false;
  const engine::Variant extra = given_extra ? *given_extra : engine::Variant(get_extra());
  const sim::ActionCheck check =
      sim::check_action(*fighter_, action, data, extra, sim::ActionSource::ActionPanel);
  if (!check) {
    // A defect of the panel: say why and keep the turn open rather than hand over a bad record.
    last_refusal_ = check.reason;
    engine::log_error(LOG, "P" + std::to_string(player_id_) + " action panel: \"" + action +
                               "\" was refused: " + check.reason);
    // Falls back to Hold so that the next lock-in does not repeat the refused move.
    if (hold_ && current_button_ != hold_) select(hold_);
    return false;
  }
  // Closed before the signals go out, so a slot that calls back into the panel cannot submit a
  // second action for this turn.
  active_ = false;
  select_button_->setEnabled(false);
  Q_EMIT turn_ended();
  apply_lock_in_shortcut(QKeySequence());
  Q_EMIT action_selected(action, data, extra);
  const sim::ActionCheck queued =
      fighter_->on_action_selected(action, data, extra, sim::ActionSource::ActionPanel);
  // By now the turn has ended and the signals are out, so a refusal here is logged and true is
  // still returned.
  if (!queued) engine::log_error(LOG, "the fighter refused \"" + action + "\": " + queued.reason);
  return true;
}

// Does the panel's delayed work, in a fixed order: limits and tips, a pending forfeit, the
// controls' own frames, the opening, the lock-in, and the queued preview last. A preview queued in
// this frame therefore goes out before the next lock-in attempt.
void ActionPanel::frame() {
  if (!game_ || !fighter_) return;
  // A preview sent in one frame sets this to 2. The next frame lowers it to 1 and lock-in stays
  // blocked; the one after reaches 0 and allows it.
  if (preview_block_ > 0) --preview_block_;
  can_lock_in_ = preview_block_ == 0;
  // White while feints are left; the colour of a feint that draws on the super meter otherwise.
  const QColor feint_tint = fighter_->feints > 0 ? QColor(Qt::white) : QColor(0xd4, 0x40, 0xb6);
  // Compared first, because setting a palette makes Qt repaint the button.
  if (feint_button_->palette().color(QPalette::ButtonText) != feint_tint) {
    QPalette p = feint_button_->palette();
    p.setColor(QPalette::ButtonText, feint_tint);
    feint_button_->setPalette(p);
  }
  // Lit by default on every attack (auto_fc): the tip says so and what the feint costs.
  const bool feint_on = feint_button_->isChecked() && feint_button_->isEnabled();
  const QString feint_cost = fighter_->feints > 0
                                 ? QStringLiteral("one of your %1 feints left").arg(fighter_->feints)
                                 : QStringLiteral("a bar of your super meter (no feints left)");
  const QString feint_tip = (feint_on ? QStringLiteral("Feint is on: this move spends ")
                                      : QStringLiteral("Feint is off; on, it spends ")) +
                            feint_cost;
  if (feint_button_->toolTip() != feint_tip) feint_button_->setToolTip(feint_tip);
  if (active_) {
    // Once a turn: a refused forfeit is logged once, not every frame.
    if (fighter_->will_forfeit && !forfeit_tried_) {
      forfeit_tried_ = true;
      on_action_submitted("Forfeit");
    }
    // Flashes while the fighter is busy and being hit: ticks 0 to 3 are on, 4 to 7 off, and so on.
    // The static_cast is reached only after the dynamic_cast has found a character state.
    di_->set_flash(fighter_->busy_interrupt &&
                   dynamic_cast<const sim::CharacterState*>(fighter_->current_state()) &&
                   static_cast<const sim::CharacterState*>(fighter_->current_state())->type ==
                       sim::CharacterState::ActionType::Hurt &&
                   (game_->current_tick / 4) % 2 == 0);
  }
  // A selected move that became hidden since the last frame gives way to Hold.
  if (current_button_ && current_button_->isHidden() && hold_) select(hold_);
  for (MoveButton* b : buttons_)
    if (b->data_node()) b->data_node()->frame();
  if (fighter_extra_) fighter_extra_->frame();
  di_->frame();
  // One pointer read a frame for all the boxes and both panels: each read is a round trip to the
  // display server.
  const QPoint pointer = Global::has_instance() ? Global::instance().frame_pointer() : QCursor::pos();
  // A lifted list may stand over other boxes, the other panel's too: those do not open under it.
  const CategoryBox* holder = open_box_at(pointer);
  // This panel's open box comes first; the opponent's is looked at only when none here is under
  // the pointer.
  if (!holder && opponent_) holder = opponent_->open_box_at(pointer);
  for (CategoryBox* box : boxes_) box->frame_with_pointer(pointer, !holder || holder == box);
  // activate sets this to 1, so the first frame after it lands here. The Continue request is
  // queued now and sent further down in the same frame.
  if (opening_frames_ > 0 && --opening_frames_ == 0) {
    button_pressed_ = false;
    send_ui_action("Continue");
  }
  apply_lock_in_shortcut(!active_ || locked_in_ ? QKeySequence() : lock_in_shortcut_);
  if (lock_in_pressed_ && fighter_extra_) {
    // The lock-in key must not also work an extra option that has the focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && fighter_extra_->isAncestorOf(focus))
      focus->clearFocus();
  }
  // Once the wait is over, submission needs an empty queue and no recent preview, so a change made
  // just before the key press is previewed before it is handed in. Until then the request stays
  // pending.
  if (lock_in_pressed_) {
    if (lock_in_wait_ > 0)
      --lock_in_wait_;
    else if (can_lock_in_ && buffered_ui_actions_.empty())
      submit_lock_in();
  }
  // Only the newest request is used, and the queue is cleared first, so requests that the preview
  // itself raises are kept for the next frame.
  if (!buffered_ui_actions_.empty()) {
    const std::optional<std::string> last = buffered_ui_actions_.back();
    buffered_ui_actions_.clear();
    send_preview(last);
  }
  // Runs after the preview, so the touch copies show the state it left behind.
  if (mobile_) sync_mobile_turn_bar();
  // While the match runs the panels are out of the way.
  if (!game_->is_waiting_on_player() && !isHidden()) hide();
}

}  // namespace app

namespace app {

// ---- Touch layout ----

void ActionPanel::close_boxes_but(const CategoryBox* open, bool both_panels) {
  // Closes each box here except open, then does the same once for the opponent. That call passes
  // false, which stops the two panels from calling each other without end.
  for (CategoryBox* box : boxes_)
    if (box != open) box->close();
  if (both_panels && opponent_) opponent_->close_boxes_but(open, false);
}

const CategoryBox* ActionPanel::open_box_at(QPointF pointer) const {
  // Gives the box whose open area is under the pointer, or null. frame uses it to keep other boxes
  // from opening beneath a raised list.
  for (const CategoryBox* box : boxes_)
    if (box->mouse_over() && Global::contains_point(box->open_rect(), pointer)) return box;
  return nullptr;
}

// Switches between the desktop and touch layouts, at any time. The real turn buttons are only
// hidden in touch mode: they still hold the state, and the touch bar mirrors them.
void ActionPanel::adjust_ui(bool is_mobile) {
  mobile_ = is_mobile;
  turn_buttons_->setVisible(!is_mobile);
  fit_category_height();
  apply_box_sizes();
  if (is_mobile)
    rebuild_mobile_turn_bar();
  else if (mobile_bar_)
    mobile_bar_->hide();
}

// Adds the scroll bar's height while there is something to scroll; a bar 15 high makes the
// container 15 taller than the boxes need.
void ActionPanel::fit_category_height() {
  const QScrollBar* bar = category_scroll_->horizontalScrollBar();
  const int boxes = mobile_ ? CATEGORY_HEIGHT_MOBILE : CATEGORY_HEIGHT_DEFAULT;
  category_container_->setMinimumHeight(boxes +
                                        (bar->maximum() > bar->minimum() ? bar->sizeHint().height() : 0));
}

void ActionPanel::apply_box_sizes() {
  for (CategoryBox* b : boxes_) {
    b->touch_layout = mobile_;
    // On the desktop every box gets 52 by 67. In touch mode the focused box gets 166 by 86, and
    // the others shrink to 35 by 86 with a short label.
    const QSize size = !mobile_ ? QSize(52, 67) : b == focused_ ? QSize(166, 86) : QSize(35, 86);
    b->setMinimumSize(size);
    b->set_short_label(mobile_ && b != focused_);
    if (!mobile_ || b == focused_) b->refresh();
  }
}

// Null is allowed and leaves no box focused, which in touch mode makes all of them narrow.
void ActionPanel::set_focused_container(CategoryBox* box) {
  focused_ = box;
  apply_box_sizes();
}

void ActionPanel::focus_first_visible_box() {
  // The box is looked up in the list before it is used, since one taken out of boxes_ may already
  // be deleted. A focus that is still on show is kept.
  if (focused_ && std::find(boxes_.begin(), boxes_.end(), focused_) != boxes_.end() && !focused_->isHidden())
    return;
  // Otherwise the first category in this order with a box on show gets the focus; if none has one,
  // the focus is unchanged.
  for (const char* category : {"Movement", "Attack", "Special", "Super", "Defense"}) {
    CategoryBox* b = box(category);
    if (b && !b->isHidden()) {
      set_focused_container(b);
      return;
    }
  }
}

// Builds the touch bar anew, with one copy for each turn button. It has to run again after init,
// because Hold is a new button in each match.
void ActionPanel::rebuild_mobile_turn_bar() {
  // Deleting the bar deletes the copies in it, so the pairs that point to them are cleared next.
  delete mobile_bar_;
  mobile_pairs_.clear();
  mobile_bar_ = new QWidget(this);
  mobile_bar_->setObjectName("MobileTurnBar");
  auto* bar = new QHBoxLayout(mobile_bar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(2);
  struct Source {
    QAbstractButton* button;
    bool toggle;
  };
  std::vector<Source> sources = {{auto_button_, true},  {undo_button_, false}, {reverse_button_, true},
                                 {feint_button_, true}, {hold_, true},         {select_button_, false}};
  if (player_id_ != 1) std::reverse(sources.begin(), sources.end());
  for (const Source& source : sources) {
    // Hold is null until a match is set up, and is then left out.
    if (!source.button) continue;
    QAbstractButton* copy = nullptr;
    if (source.toggle && source.button != hold_) {
      copy = new QCheckBox(source.button->text(), mobile_bar_);
    } else {
      copy = new QPushButton(source.button->text(), mobile_bar_);
      copy->setCheckable(source.toggle);
    }
    copy->setObjectName(source.button->objectName() + "Copy");
    copy->setMinimumHeight(20);
    copy->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(copy, 1);
    // Hold can be deleted while this copy still exists; the guarded pointer then turns null and
    // the slots do nothing.
    QPointer<QAbstractButton> src(source.button);
    if (source.toggle) {
      connect(copy, &QAbstractButton::toggled, this, [this, src](bool on) {
        // While the panel itself is changing the buttons this flag is set, so a copy's change is
        // not taken for a press.
        if (relaying_ || !src) return;
        relaying_ = true;
        // Hold is selected by its click; the other toggles take the copy's state and queue a preview.
        if (src == hold_) {
          Q_EMIT hold_->was_pressed(hold_->action_name());
        } else {
          // setChecked does not emit clicked, which is what the panel listens to, so clicked is
          // sent by hand.
          src->setChecked(on);
          Q_EMIT src->clicked(on);
        }
        relaying_ = false;
      });
    } else {
      connect(copy, &QAbstractButton::clicked, this, [src] {
        // A signal sent by hand passes even a disabled button, so the enabled state is tested
        // here.
        if (src && src->isEnabled()) Q_EMIT src->clicked();
      });
    }
    mobile_pairs_.emplace_back(copy, source.button);
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(mobile_bar_);
  mobile_bar_->setVisible(mobile_);
  sync_mobile_turn_bar();
}

// Copies visibility, enabled state, text and tick from the real buttons to the touch bar, never
// the other way. Pressing a Hold that is already on unticks its copy, and the next sync ticks it
// again.
void ActionPanel::sync_mobile_turn_bar() {
  if (!mobile_bar_) return;
  relaying_ = true;
  for (auto& [copy, source] : mobile_pairs_) {
    // isHidden tells whether the button itself was hidden. isVisible would be false for them all
    // in touch mode, since their container is hidden.
    copy->setVisible(!source->isHidden());
    copy->setEnabled(source->isEnabled());
    copy->setText(source->text());
    // Blocked so that the new tick does not emit toggled and come back as a press; the earlier
    // blocking state is then restored.
    const bool blocked = copy->blockSignals(true);
    copy->setChecked(source->isChecked());
    copy->blockSignals(blocked);
  }
  relaying_ = false;
}

// Gives the copies in the order they stand in the bar, which is reversed for side 2; empty until
// the bar has been built.
std::vector<QAbstractButton*> ActionPanel::mobile_turn_buttons() const {
  std::vector<QAbstractButton*> out;
  for (const auto& pair : mobile_pairs_) out.push_back(pair.first);
  return out;
}

}  // namespace app
