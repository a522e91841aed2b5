#pragma once
// The system's go-back request (the back key or back gesture of a mobile device, or the back button of
// a mouse) becomes one swiped_back signal per request. Screens connect to it to close or go back; the
// request itself is left to reach the controls as before.

#include <QObject>

class QEvent;

namespace app {

class SwipeBack : public QObject {
  Q_OBJECT

 public:
  explicit SwipeBack(QObject* parent = nullptr);
  ~SwipeBack() override;

  // Whether the event, as it arrives at a native window, is a go-back request.
  static bool is_back_request(const QEvent* event);

 Q_SIGNALS:
  void swiped_back();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
