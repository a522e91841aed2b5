#pragma once
// The credits panel. Its back button (and the platform's back gesture while it is shown) reloads the
// main scene, which brings the main menu back.

#include <QFrame>

class QPushButton;

namespace app {

class Global;
class UIManager;

class Credits : public QFrame {
  Q_OBJECT

 public:
  // `ui` may be null (no back gesture then).
  Credits(Global& global, UIManager* ui, QWidget* parent = nullptr);

  void _on_Button_pressed();
  QPushButton* back_button() const { return back_; }

 private:
  Global& global_;
  QPushButton* back_ = nullptr;
};

}  // namespace app
