#pragma once
// A box of move buttons of one category (Movement, Attack, Special, Super, Defense): its label names
// the category, or the selected move's title; it holds the grid of its buttons and shows while one of
// them is offered.

#include <string>
#include <vector>

#include <QFrame>

class QGridLayout;
class QLabel;

namespace app {

class MoveButton;

class CategoryBox : public QFrame {
  Q_OBJECT

 public:
  static constexpr int COLUMNS = 4;

  CategoryBox(const std::string& category, std::int64_t category_int, QWidget* parent = nullptr);

  // The rank of a category in the row: Movement 0 .. Defense 4; others after them.
  static int rank(const std::string& category);

  const std::string& category_name() const { return category_; }
  std::int64_t category_int() const { return category_int_; }
  void add_button(MoveButton* button);
  // Buttons moved out of the grid (the Hold button) stay in the list but do not belong to the box.
  bool owns(const MoveButton* button) const;
  bool any_buttons_visible() const;
  // Packs the shown buttons to the front of the grid, in their order.
  void relayout();
  int get_num_available_moves() const;
  // Label from the selection: the pressed button's title, else the category.
  void refresh();
  const std::vector<MoveButton*>& category_buttons() const { return buttons_; }
  QLabel* label() const { return label_; }

 private:
  void set_label_colour(const QColor& colour);
  std::string category_;
  std::int64_t category_int_ = -1;
  std::vector<MoveButton*> buttons_;
  QWidget* grid_widget_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* label_ = nullptr;
};

}  // namespace app
