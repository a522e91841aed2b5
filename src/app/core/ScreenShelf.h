#pragma once
// Screens held aside while hidden. The canvas is drawn through the graphics view's proxy, and every
// paint of it first walks every widget under the canvas, shown or not (Qt hands each its pending move
// and resize events): the menus, the character select, the options and the lobbies, built up front,
// were most of that walk, at every frame of an open turn. A kept screen leaves its parent for a shelf
// (a widget never shown) once it has been hidden, and is back in its place among its siblings as it
// is shown again, so nothing shows otherwise. It waits for the event loop before it goes: code that
// hides a screen still finds it where it was until it returns.

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace app {

class ScreenShelf : public QObject {
 public:
  // The screens kept are children of home.
  explicit ScreenShelf(QWidget& home);
  ~ScreenShelf() override;

  // Keeps screen (a child of home, or one that will be) off the canvas while it is hidden.
  void keep(QWidget* screen);
  // Whether screen is on the shelf now.
  bool shelved(const QWidget* screen) const;
  // The screen of that object name on the shelf now, if any.
  QWidget* shelved_screen(const QString& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Kept {
    QPointer<QWidget> screen;
    // The siblings over it when it left, nearest first: it goes back under the first still there.
    std::vector<QPointer<QWidget>> above;
  };
  Kept* find(const QObject* screen);
  void shelve(Kept& kept);
  void bring_back(Kept& kept);

  QWidget& home_;
  std::unique_ptr<QWidget> shelf_;
  std::vector<Kept> kept_;
  bool moving_ = false;
};

}  // namespace app
