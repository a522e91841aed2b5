#pragma once
// A small scrolling column for window contents: a scroll area around one vertical list, named "Items".

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace app {

class WindowColumn : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* LIST_NAME = "Items";

  explicit WindowColumn(QWidget* parent = nullptr);

  // Appends the widget to the list (the list takes it over).
  void add_item(QWidget* node);
  // The list's widgets in order.
  QList<QWidget*> get_items() const;
  QWidget* list() const { return list_; }

 private:
  QWidget* list_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
};

}  // namespace app
