#pragma once
// The main scene: the place of the menus and the match. Until those exist it says so, centred on the
// canvas.

#include <QWidget>

class QLabel;

namespace app {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* PLACEHOLDER_TEXT = "The menus are on their way.";

  explicit MainWindow(QWidget* parent = nullptr);

  QLabel* message() const { return message_; }

 private:
  QLabel* message_ = nullptr;
};

}  // namespace app
