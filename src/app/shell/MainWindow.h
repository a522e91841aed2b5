#pragma once
// The main scene: the place of the menus and the match. Until the menus exist it says so, centred on
// the canvas; a match opened from the command line plays over it (MainScene drives it).

#include <QWidget>

class QLabel;

namespace app {

class Global;
class Hotkeys;
class MainScene;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* PLACEHOLDER_TEXT = "The menus are on their way.";

  explicit MainWindow(QWidget* parent = nullptr);
  MainWindow(Global& global, Hotkeys* hotkeys, QWidget* parent = nullptr);

  QLabel* message() const { return message_; }
  // Null for a window made without the services.
  MainScene* scene() const { return scene_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build();

  QLabel* message_ = nullptr;
  MainScene* scene_ = nullptr;
};

}  // namespace app
