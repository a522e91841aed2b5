#pragma once
// The main scene's layer of repository sign-in windows ("ModIOAuthLayer"): it lies over everything
// the main window holds, yet takes input only where one of its windows is shown, and shows itself
// only while one is. The account bars find it by name among their ancestors' children.

#include <QWidget>

namespace app {

class ModIOAuthLayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* NAME = "ModIOAuthLayer";

  // Fills `parent` and follows its size.
  explicit ModIOAuthLayer(QWidget* parent);

  // The layer nearest to `widget`: a direct child of the widget itself or of one of its ancestors.
  static ModIOAuthLayer* find_for(QWidget* widget);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shown, on top and masked to its shown windows while there are any; hidden otherwise.
  void follow_children();
};

}  // namespace app
