#pragma once
// A box of move buttons of one category (Movement, Attack, Special, Super, Defense): its label names
// the category, or the hovered or selected move's title with a short readout (the move's first active
// frame and its super level) and cycling notes (guard break, initiative); it shows while one of its
// buttons is offered. A fixed-size clip area shows the bottom rows of its grid; while the pointer is
// over the box the grid is lifted out above the panel at full size, in more columns where the box's
// own would run past the top of the screen. The wheel scrolls the rows: those of the closed box, and
// those of a lifted list taller than the screen above it. The "..." mark of a
// box with more moves than it shows opens it. The predict toggle is the other player's guess that this
// side's next move is of this category.

#include <algorithm>
#include <string>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QTimer>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace app {

class MoveButton;

class CategoryBox : public QFrame {
  Q_OBJECT

 public:
  // Columns until the box is laid out; then as many as its width holds.
  static constexpr int COLUMNS = 4;
  // Rows of buttons the collapsed box shows.
  static constexpr int VISIBLE_ROWS = 2;
  static constexpr int UPDATE_MS = 120;
  static constexpr int CYCLE_MS = 1200;

  CategoryBox(const std::string& category, std::int64_t category_int, int player_id = 1,
              QWidget* parent = nullptr);
  ~CategoryBox() override;

  // The rank of a category in the row: Movement 0 .. Defense 4; others after them.
  static int rank(const std::string& category);
  // The readout of a move: its first active frame and its super level, as rich text.
  static std::string frame_display_text(const MoveButton* button);
  static std::int64_t button_super_level(const MoveButton* button);
  static QString abbreviation(const std::string& category);
  static inline const QString GUARD_BREAK_NOTE = QStringLiteral("Guard Break");
  static inline const QString INITIATIVE_NOTE = QStringLiteral("Initiative");

  const std::string& category_name() const { return category_; }
  std::int64_t category_int() const { return category_int_; }
  void add_button(MoveButton* button);
  // Buttons moved out of the grid (the Hold button) stay in the list but do not belong to the box.
  bool owns(const MoveButton* button) const;
  bool any_buttons_visible() const;
  // Packs the shown buttons to the front of the grid, in their order.
  void relayout();
  int get_num_available_moves() const;
  // Label and readout from the selection: the pressed button's title, else the category.
  void refresh();
  const std::vector<MoveButton*>& category_buttons() const { return buttons_; }
  int columns() const { return columns_; }
  // Before the first layout: the count a box of this category had last time saves laying it out twice.
  void set_columns(int columns) { columns_ = std::max(1, columns); }
  QLabel* label() const { return label_; }
  // The label's text, in the largest font up to the box's own that fits the room the row leaves it
  // (the predict toggle and the readout beside it), at the game's size and at twice it.
  void set_label_text(const QString& text);
  static constexpr int MIN_LABEL_PIXELS = 6;
  static bool label_fits(const QFont& font, const QString& text, int room);
  // The narrow strips of the touch layout name their category by its short form.
  void set_short_label(bool short_form);

  // ---- Readout and notes ----
  void on_button_mouse_entered(MoveButton* button);
  void on_button_mouse_exited();
  void update_frame_display(const MoveButton* button);
  // The readout's rich text as built (empty when nothing applies).
  const std::string& frame_text() const { return frame_text_; }
  const std::vector<QString>& shown_labels() const { return shown_labels_; }
  QLabel* frame_label();
  // The readout's line above the box (or above the lifted grid's note line); hidden while empty.
  static constexpr int FRAME_LINE_HEIGHT = 10;
  // The row of the label and the predict toggle: one height for every box, whatever its font, so the
  // grid below it stays inside the box.
  static constexpr int LABEL_ROW_HEIGHT = 12;
  // Whose top edge a lifted list and its lines stay below (the action panel, so they never cover the
  // stage, the fighters or the HUD); none: the top of the window.
  void set_lift_limit(QWidget* limit) { lift_limit_ = limit; }
  void place_frame_label();
  // The readout's line: the readout, led by the whole name while the row cannot hold it or the
  // lifted list covers the row.
  std::string frame_line_text() const;
  bool label_covered() const;
  bool label_overflow() const { return label_overflow_; }
  // The label's text before any shortening.
  const QString& full_label() const { return full_label_; }
  // The notes and the predict caption are made when first shown.
  QLabel* initiative_label();
  QLabel* guard_break_label();
  void cycle_labels() { ++shown_label_index_; }
  bool touch_layout = false;

  // ---- Hover expand ----
  // Once a frame, with the pointer in screen coordinates.
  void frame();
  // may_open false: the pointer is over another box's lifted list, so this box does not open under it.
  void frame_with_pointer(QPointF global_pointer, bool may_open = true);
  bool mouse_over() const { return mouse_over_; }
  // Its rectangle on screen, cut to what its parents show: where the pointer hovers it.
  QRect shown_rect() const;
  // While open: the box and its lifted list together, where the pointer keeps it open.
  QRectF open_rect() const;
  // Opens it at once, debounce or not (a press on "...").
  void open();
  // Closes it at once, debounce or not (another box opened: one lifted list at a time).
  void close();
  // Rows scrolled by the wheel: whole rows (positive: towards the first row).
  void scroll_rows(int rows);
  // Pixels by which the grid stands lower than its bottom-aligned place, to show rows above.
  int scroll_offset() const { return scroll_; }
  int max_scroll() const;
  bool can_update() const { return can_update_; }
  // The debounce ran out: the hover state may change again.
  void end_debounce() { can_update_ = true; }
  QTimer& update_timer() { return update_timer_; }
  QWidget* clip_area() const { return clip_; }
  QWidget* button_container() const { return grid_widget_; }
  QLabel* too_many_moves();

  // ---- Prediction ----
  QPushButton* predict_button() const { return predict_button_; }
  QLabel* predict_label();
  void enable_predict_button();
  void disable_predict_button();
  // Pressed and shown.
  bool get_prediction() const;
  void reset_prediction();

 Q_SIGNALS:
  void prediction_selected();
  void opened();
  void request_focus();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void set_label_colour(const QColor& colour);
  QString category_text() const;
  void fit_label();
  void style_label();
  void hide_notes();
  void place_too_many();
  void expand();
  void collapse();
  void place_grid();
  void place_lifted();
  // The bottom edge of the clip area in the lifted list's parent: the room above the panel.
  int lifted_room() const;
  int row_pixels() const;
  // The columns the grid is laid out in: the box's own, or the lifted list's while open.
  int laid_columns() const;
  void fit_lifted_columns();
  bool wheel(QWheelEvent* event);
  void start_update_timer();
  std::string category_;
  std::int64_t category_int_ = -1;
  int player_id_ = 1;
  std::vector<MoveButton*> buttons_;
  int columns_ = COLUMNS;
  std::vector<bool> laid_out_;
  int laid_out_columns_ = 0;
  int lifted_columns_ = 0;
  QPointer<QWidget> lift_limit_;
  QWidget* clip_ = nullptr;
  QWidget* grid_widget_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* frame_label_ = nullptr;
  QHBoxLayout* top_layout_ = nullptr;
  QLabel* initiative_label_ = nullptr;
  QLabel* guard_break_label_ = nullptr;
  QLabel* too_many_ = nullptr;
  QPushButton* predict_button_ = nullptr;
  QLabel* predict_label_ = nullptr;
  std::string frame_text_;
  // The label's whole text (the row may show it shortened) and whether it is shortened.
  QString full_label_;
  bool label_overflow_ = false;
  void show_frame_line();
  std::vector<QString> shown_labels_;
  std::size_t shown_label_index_ = 0;
  bool mouse_over_ = false;
  int scroll_ = 0;
  int wheel_remainder_ = 0;
  bool can_update_ = true;
  bool short_label_ = false;
  QColor label_colour_{255, 255, 255, 64};
  int label_pixels_ = 9;
  QTimer update_timer_;
  QTimer cycle_timer_;
};

}  // namespace app
