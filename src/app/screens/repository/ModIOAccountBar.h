#pragma once
// The repository account bar that the browser and the upload form carry: one button, "Sign in" or
// "Sign out", which signs out or opens the bar's own sign-in window. The window is made on first use,
// on the next idle moment, in the "ModIOAuthLayer" of the scene the bar is in, and reused after.

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace repository {
class ModIO;
class ModIOAuth;
}  // namespace repository

namespace app {

class ModIOAuthWindow;

class ModIOAccountBar : public QWidget {
  Q_OBJECT

 public:
  // The run's services (RepositoryServices) unless given.
  explicit ModIOAccountBar(QWidget* parent = nullptr);
  ModIOAccountBar(repository::ModIOAuth* auth, repository::ModIO* modio, QWidget* parent = nullptr);

  // Compact wording (the browser follows the mobile interface with it).
  void set_compact(bool compact);
  bool compact() const { return compact_; }
  void refresh();
  bool is_signed_in() const;
  // The controls to scale for touch screens: the button alone.
  QList<QWidget*> ui_elements() const;
  // Opens the sign-in window on the next idle moment.
  void open_auth_window();

  QPushButton* toggle() const { return toggle_; }
  ModIOAuthWindow* auth_window() const { return window_; }

 Q_SIGNALS:
  void signed_in();
  void signed_out();

 private:
  void on_toggle_pressed();
  void show_auth_window();

  QPointer<repository::ModIOAuth> auth_;
  repository::ModIO* modio_ = nullptr;
  QPushButton* toggle_ = nullptr;
  bool compact_ = false;
  QPointer<ModIOAuthWindow> window_;
};

}  // namespace app
