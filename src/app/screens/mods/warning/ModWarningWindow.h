#pragma once
// The mod warning window. When the loader turned mods off for this run (the first start on a version
// that turns them off, or a previous start that never finished), it shows why, and its OK button stays
// locked while a countdown runs, so that the player reads it. It also lists the subscriptions that need
// care, one row each with Update and Unsubscribe, and the two buttons for all of them; it does no work
// on them itself: it emits the player's requests and shows whatever records it is given.
//
// Issue records are dictionaries; the window reads "title", "source_label", "author", "status", "busy"
// and "resolved", and keys them by their text keys.

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/core/Window.h"
#include "engine/Variant.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace app {

class ModWarningWindow : public Window {
  Q_OBJECT

 public:
  static constexpr int DEFAULT_TIMER_MS = 5000;
  // How long OK stays locked; the window's own setting, read at each start.
  static inline int timer_ms = DEFAULT_TIMER_MS;
  static constexpr int FRAME_MS = 16;

  explicit ModWarningWindow(QWidget* parent = nullptr);

  // Shows the warning with OK locked until the countdown ends.
  void start();
  // Shows the crash text in place of the version text (or back).
  void show_crash_text(bool crash);
  // Replaces the listed issues by these (key -> issue record), keeping the rows of keys that stay.
  void set_issues(const engine::Dictionary& issues);

  bool warning_showing() const { return warning_; }
  QStringList keys() const;
  // Seconds left on the countdown, rounded up; 0 when none runs.
  int seconds_left() const;

 Q_SIGNALS:
  void update_requested(const QString& key);
  void unsubscribe_requested(const QString& key);
  // OK closed the window while rows were listed: every key, in row order.
  void issues_dismissed(const QStringList& keys);

 private:
  struct Row {
    QWidget* container = nullptr;
    QLabel* title = nullptr;
    QLabel* info = nullptr;
    QLabel* status = nullptr;
    QPushButton* update = nullptr;
    QPushButton* unsubscribe = nullptr;
  };

  Row make_row(const QString& key);
  static void fill_row(Row& row, const engine::Dictionary& issue);
  void frame();
  void on_timer_timeout();
  void on_ok_pressed();
  void stop_countdown();
  void place();

  QTimer* timer_ = nullptr;
  QTimer* frames_ = nullptr;
  QLabel* timer_label_ = nullptr;
  QPushButton* ok_button_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* warning_container_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* crash_ = nullptr;
  QWidget* subscription_section_ = nullptr;
  QWidget* subscription_rows_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  QPushButton* update_all_ = nullptr;
  QPushButton* unsubscribe_all_ = nullptr;
  // In the order the keys first arrived.
  std::vector<std::pair<QString, Row>> rows_;
  bool warning_ = false;
};

}  // namespace app
