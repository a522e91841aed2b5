#pragma once
// The repository sign-in window: the two steps of the e-mail code sign-in (the address, then the code
// the service mailed), the sign-in service's progress and error texts, and the service's terms and
// privacy pages; signed in, the account and a sign-out button. It holds no sign-in state of its own:
// it calls the sign-in service and follows its signals. Every text from the service is shown as plain
// text.

#include <QPointer>
#include <QString>

#include "app/core/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace repository {
class ModIO;
class ModIOAuth;
}  // namespace repository

namespace app {

class ModIOAuthWindow : public Window {
  Q_OBJECT

 public:
  static constexpr int SIGNED_IN_HEIGHT = 88;
  static constexpr int SIGNED_OUT_HEIGHT = 150;
  static constexpr double DESKTOP_WIDTH = 520.0;
  static constexpr double MOBILE_SCREEN_MARGIN = 8.0;
  // The service's own terms-of-use and privacy pages (settings).
  static inline QString TERMS_URL = "https://trovix.io/terms";
  static inline QString PRIVACY_URL = "https://trovix.io/privacy";

  // The run's services (RepositoryServices) unless given; without a sign-in service every action is
  // a no-op and the window reads as signed out.
  explicit ModIOAuthWindow(QWidget* parent = nullptr);
  ModIOAuthWindow(repository::ModIOAuth* auth, repository::ModIO* modio, QWidget* parent = nullptr);
  ~ModIOAuthWindow() override;

  // Shows and raises the window and brings it up to date; signed out with no step running, it starts
  // again at the first step with empty fields. A step under way is kept.
  void open();
  void refresh();
  // Applies the size again for the mobile interface on or off.
  void adjust_ui(bool mobile);

  // The width the window takes on a viewport of this width.
  static int width_for(bool mobile, double viewport_width);

 private:
  void reset_steps();
  void show_first_step();
  void set_account_label();
  void apply_size();
  bool signed_in() const;

  QPointer<repository::ModIOAuth> auth_;
  repository::ModIO* modio_ = nullptr;
  bool mobile_ = false;

  QLabel* title_ = nullptr;
  QPushButton* close_ = nullptr;
  QWidget* account_row_ = nullptr;
  QLabel* account_label_ = nullptr;
  QPushButton* sign_out_ = nullptr;
  QWidget* email_panel_ = nullptr;
  QWidget* step1_ = nullptr;
  QLineEdit* email_edit_ = nullptr;
  QPushButton* email_send_ = nullptr;
  QWidget* step2_ = nullptr;
  QLineEdit* code_edit_ = nullptr;
  QPushButton* code_verify_ = nullptr;
  QPushButton* email_back_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* terms_ = nullptr;
  QWidget* links_ = nullptr;
  QPushButton* terms_btn_ = nullptr;
  QPushButton* privacy_btn_ = nullptr;
};

}  // namespace app
