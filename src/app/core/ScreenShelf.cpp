/*
 * Moves hidden screens out of their parent widget and puts them back when they are shown. keep
 * registers a screen and watches its show and hide events; eventFilter answers them with
 * bring_back at once or with shelve on a later turn of the event loop.
 */
#include "app/core/ScreenShelf.h"

#include <QEvent>
#include <QTimer>

namespace app {

ScreenShelf::ScreenShelf(QWidget& home) : QObject(&home), home_(home), shelf_(std::make_unique<QWidget>()) {
  shelf_->setObjectName("ScreenShelf");
  shelf_->setAttribute(Qt::WA_DontShowOnScreen);
}

// The shelf goes with the home's other children: what is on it belongs to the home.
ScreenShelf::~ScreenShelf() = default;

void ScreenShelf::keep(QWidget* screen) {
  if (!screen || find(screen)) return;
  kept_.push_back({screen, {}});
  screen->installEventFilter(this);
  // A screen that is hidden already sends no new hide event, so it is shelved directly.
  if (screen->parentWidget() == &home_ && screen->isHidden()) shelve(kept_.back());
}

bool ScreenShelf::shelved(const QWidget* screen) const {
  return screen && shelf_ && screen->parentWidget() == shelf_.get();
}

QWidget* ScreenShelf::shelved_screen(const QString& name) const {
  return shelf_ ? shelf_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

ScreenShelf::Kept* ScreenShelf::find(const QObject* screen) {
  for (Kept& k : kept_)
    if (k.screen == screen) return &k;
  return nullptr;
}

bool ScreenShelf::eventFilter(QObject* watched, QEvent* event) {
  // Reparenting and showing a screen can send these same events; moving_ keeps the filter from
  // reacting to its own moves.
  if (moving_ || (event->type() != QEvent::ShowToParent && event->type() != QEvent::HideToParent))
    return false;
  Kept* kept = find(watched);
  if (!kept) return false;
  if (event->type() == QEvent::ShowToParent) {
    if (shelved(kept->screen)) bring_back(*kept);
    return false;
  }
  // Hidden: off the canvas once control is back in the event loop, if it is hidden still.
  const QPointer<QWidget> screen = kept->screen;
  QTimer::singleShot(0, this, [this, screen] {
    Kept* k = find(screen);
    if (k && screen->isHidden() && screen->parentWidget() == &home_) shelve(*k);
  });
  return false;
}

// Children are listed from bottom to top, so widgets after the screen lie over it: with A, screen,
// B, C the list becomes B, C.
void ScreenShelf::shelve(Kept& kept) {
  QWidget* screen = kept.screen;
  kept.above.clear();
  bool over = false;
  for (QObject* child : home_.children()) {
    if (child == screen)
      over = true;
    else if (over && child->isWidgetType())
      kept.above.emplace_back(static_cast<QWidget*>(child));
  }
  moving_ = true;
  screen->setParent(shelf_.get());
  moving_ = false;
}

void ScreenShelf::bring_back(Kept& kept) {
  QWidget* screen = kept.screen;
  moving_ = true;
  // setParent puts the screen on top and leaves it hidden, hence the restacking and the show
  // below. With B, C noted and B gone, it goes under C; with neither left, it stays on top.
  screen->setParent(&home_);
  for (const QPointer<QWidget>& sibling : kept.above) {
    if (sibling && sibling->parentWidget() == &home_) {
      screen->stackUnder(sibling);
      break;
    }
  }
  screen->show();
  moving_ = false;
}

}  // namespace app
