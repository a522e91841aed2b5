/*
 * Builds the sign-in form once, with the signed-in and signed-out parts side by side, and
 * afterwards only shows, hides and fills them. Presses go to the sign-in service, and its answers
 * come back as signals that change the form. refresh() is the central step: it reads the service's
 * state, sets what is visible, sizes the window and clears the status line, so a status text has
 * to be set after it. The two e-mail rows are switched apart from that, by the service's code-sent
 * signal, the back button and reset_steps().
 */
#include "app/screens/repository/ModIOAuthWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/core/Global.h"
#include "app/core/RepositoryServices.h"
#include "app/core/UIManager.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"

namespace app {

namespace {

QLabel* plain_label(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Service texts are never markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Without margins of their own, the nested rows line up with the window's column, which sets the
// outer margins.
QHBoxLayout* row_layout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  return layout;
}

}  // namespace

ModIOAuthWindow::ModIOAuthWindow(QWidget* parent)
    : ModIOAuthWindow(RepositoryServices::current().auth, RepositoryServices::current().modio, parent) {}

ModIOAuthWindow::ModIOAuthWindow(repository::ModIOAuth* auth, repository::ModIO* modio, QWidget* parent)
    : Window(parent), auth_(auth), modio_(modio) {
  setObjectName("ModIOAuthWindow");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 4, 6, 6);
  column->setSpacing(4);

  auto* title_row = new QHBoxLayout;
  title_ = plain_label("Title", this);
  title_->setProperty("role", "title");
  title_row->addWidget(title_, 1);
  close_ = button("Close", "Close", this);
  close_->setFlat(true);
  title_row->addWidget(close_);
  column->addLayout(title_row);

  account_row_ = new QWidget(this);
  account_row_->setObjectName("AccountRow");
  QHBoxLayout* account = row_layout(account_row_);
  account_label_ = plain_label("AccountLabel", account_row_);
  account->addWidget(account_label_, 1);
  sign_out_ = button("SignOut", "Sign out", account_row_);
  account->addWidget(sign_out_);
  column->addWidget(account_row_);

  email_panel_ = new QWidget(this);
  email_panel_->setObjectName("EmailPanel");
  auto* panel = new QVBoxLayout(email_panel_);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  step1_ = new QWidget(email_panel_);
  step1_->setObjectName("EmailStep1");
  QHBoxLayout* first = row_layout(step1_);
  email_edit_ = new QLineEdit(step1_);
  email_edit_->setObjectName("EmailEdit");
  email_edit_->setPlaceholderText("E-mail address");
  email_edit_->setMaxLength(320);
  first->addWidget(email_edit_, 1);
  email_send_ = button("EmailSend", "Send code", step1_);
  first->addWidget(email_send_);
  panel->addWidget(step1_);
  step2_ = new QWidget(email_panel_);
  step2_->setObjectName("EmailStep2");
  QHBoxLayout* second = row_layout(step2_);
  code_edit_ = new QLineEdit(step2_);
  code_edit_->setObjectName("CodeEdit");
  code_edit_->setPlaceholderText("Security code");
  code_edit_->setMaxLength(64);
  second->addWidget(code_edit_, 1);
  code_verify_ = button("CodeVerify", "Verify", step2_);
  second->addWidget(code_verify_);
  email_back_ = button("EmailBack", "Back", step2_);
  second->addWidget(email_back_);
  panel->addWidget(step2_);
  // An explicitly hidden child stays hidden when its parent is shown, so showing email_panel_
  // later does not bring up the second row.
  step2_->hide();
  column->addWidget(email_panel_);

  status_ = plain_label("Status", this);
  status_->setWordWrap(true);
  column->addWidget(status_);
  terms_ = plain_label("Terms", this);
  terms_->setWordWrap(true);
  terms_->setText("Signing in means you accept the Trovix terms of use and privacy policy.");
  column->addWidget(terms_);
  links_ = new QWidget(this);
  links_->setObjectName("Links");
  QHBoxLayout* links = row_layout(links_);
  terms_btn_ = button("TermsBtn", "Terms of use", links_);
  terms_btn_->setFlat(true);
  links->addWidget(terms_btn_);
  privacy_btn_ = button("PrivacyBtn", "Privacy policy", links_);
  privacy_btn_->setFlat(true);
  links->addWidget(privacy_btn_);
  links->addStretch(1);
  column->addWidget(links_);
  column->addStretch(1);

  connect(close_, &QPushButton::clicked, this, [this] { hide(); });
  connect(sign_out_, &QPushButton::clicked, this, [this] {
    if (auth_) auth_->logout();
  });
  // The button and the Return key share this one action. The address is read at the press and
  // passed on as typed, with no check here.
  auto send = [this] {
    if (auth_) auth_->request_email_code(email_edit_->text());
  };
  connect(email_send_, &QPushButton::clicked, this, send);
  connect(email_edit_, &QLineEdit::returnPressed, this, send);
  auto verify = [this] {
    if (auth_) auth_->submit_email_code(code_edit_->text());
  };
  connect(code_verify_, &QPushButton::clicked, this, verify);
  connect(code_edit_, &QLineEdit::returnPressed, this, verify);
  // Going back is local to the window and makes no call to the service. The address stays in its
  // field, so it can be corrected or sent again, while the code and the old status text go.
  connect(email_back_, &QPushButton::clicked, this, [this] {
    show_first_step();
    code_edit_->clear();
    status_->clear();
  });
  // The address is read at the press, not when the window is built, so a changed TERMS_URL also
  // holds for windows that already exist.
  connect(terms_btn_, &QPushButton::clicked, this, [this] {
    if (modio_) modio_->open_web_url(TERMS_URL);
  });
  connect(privacy_btn_, &QPushButton::clicked, this, [this] {
    if (modio_) modio_->open_web_url(PRIVACY_URL);
  });

  if (UIManager* ui = UIManager::instance()) {
    ui->register_menu(this, {close_, sign_out_, email_edit_, email_send_, code_edit_, code_verify_,
                             email_back_, terms_btn_, privacy_btn_});
  }
  if (auth_) {
    connect(auth_, &repository::ModIOAuth::login_success, this, [this] { refresh(); });
    connect(auth_, &repository::ModIOAuth::login_failed, this,
            [this](const QString& message) { status_->setText(message); });
    connect(auth_, &repository::ModIOAuth::auth_status, this,
            [this](const QString& message) { status_->setText(message); });
    // The second step appears on the service's signal, not on the press, so a request that fails
    // leaves the player at the address field.
    connect(auth_, &repository::ModIOAuth::email_code_sent, this, [this] {
      step1_->hide();
      step2_->show();
      code_edit_->setFocus(Qt::OtherFocusReason);
    });
    // The order matters: refresh() clears the status line, so the farewell text would be lost if
    // it were set first. reset_steps() then empties the fields, so the next sign-in does not start
    // with the last address or code.
    connect(auth_, &repository::ModIOAuth::logout_done, this, [this] {
      refresh();
      reset_steps();
      status_->setText("Signed out of Trovix.");
    });
    // The user's data can arrive apart from the login itself, so the label is written again here.
    // Signed out, the signal is ignored and the label stays empty.
    connect(auth_, &repository::ModIOAuth::user_updated, this, [this] {
      if (signed_in()) set_account_label();
    });
  }
  if (Global::has_instance()) {
    Global& global = Global::instance();
    // The first value is taken directly because the signal reports later changes only. It must be
    // set before refresh() below, which uses mobile_ for the width.
    mobile_ = global.mobile_ui;
    connect(&global, &Global::mobile_ui_changed, this, [this](bool mobile) { adjust_ui(mobile); });
  }
  refresh();
  // Hidden explicitly, the window does not appear along with its parent; it waits until open()
  // shows it.
  hide();
}

// The window was registered under its own pointer, which must not stay with the UI manager once
// the window is gone.
ModIOAuthWindow::~ModIOAuthWindow() {
  if (UIManager* ui = UIManager::instance()) ui->unregister_menu(this);
}

bool ModIOAuthWindow::signed_in() const { return auth_ && auth_->is_logged_in(); }

void ModIOAuthWindow::open() {
  show();
  raise();
  refresh();
  // refresh() leaves the steps alone, so the reset is decided here. While the service is busy the
  // fields and the current row stay, and reopening the window does not disturb a request in
  // progress.
  if (!signed_in() && !(auth_ && auth_->is_busy())) reset_steps();
}

// Safe to repeat, as the state is read anew and nothing is toggled. The height depends on that
// same state, so apply_size() belongs here: signing in shrinks the window from 150 to 88.
void ModIOAuthWindow::refresh() {
  const bool in = signed_in();
  title_->setText(in ? "Trovix Account" : "Sign in to Trovix");
  account_row_->setVisible(in);
  email_panel_->setVisible(!in);
  terms_->setVisible(!in);
  links_->setVisible(!in);
  status_->setVisible(!in);
  if (in)
    set_account_label();
  else
    account_label_->clear();
  apply_size();
  status_->clear();
}

// Goes straight to apply_size() and not through refresh(), so a status text on show survives the
// switch.
void ModIOAuthWindow::adjust_ui(bool mobile) {
  mobile_ = mobile;
  apply_size();
}

// On desktop the width is 520 whatever the viewport. On mobile it leaves 8 on both sides and stays
// between 1 and 520: a viewport of 400 gives 384, one of 1000 gives 520, and one of 10 would give
// -6 and so becomes 1.
int ModIOAuthWindow::width_for(bool mobile, double viewport_width) {
  double width = DESKTOP_WIDTH;
  if (mobile) width = std::max(1.0, std::min(DESKTOP_WIDTH, viewport_width - 2.0 * MOBILE_SCREEN_MARGIN));
  return static_cast<int>(std::lround(width));
}

void ModIOAuthWindow::reset_steps() {
  show_first_step();
  email_edit_->clear();
  code_edit_->clear();
}

// Leaves the texts in both fields alone; reset_steps() is the variant that also empties them.
void ModIOAuthWindow::show_first_step() {
  step2_->hide();
  step1_->show();
}

// An empty user name drops the ending: "Signed in to Trovix" alone, against "Signed in to Trovix
// as kite" for the name "kite".
void ModIOAuthWindow::set_account_label() {
  QString text = "Signed in to Trovix";
  const QString name = auth_ ? auth_->username() : QString();
  if (!name.isEmpty()) text += " as " + name;
  account_label_->setText(text);
}

void ModIOAuthWindow::apply_size() {
  QWidget* viewport = parentWidget();
  // Without a parent the UI manager's viewport stands in. With neither, the desktop width is
  // assumed and the window is not centred.
  if (!viewport && UIManager::instance()) viewport = UIManager::instance()->viewport();
  const double viewport_width = viewport ? viewport->width() : DESKTOP_WIDTH;
  const QSize size(width_for(mobile_, viewport_width), signed_in() ? SIGNED_IN_HEIGHT : SIGNED_OUT_HEIGHT);
  setFixedSize(size);
  // Centred on the viewport until the player puts it somewhere (the base keeps that place).
  if (!_user_origin && viewport)
    move((viewport->width() - size.width()) / 2, (viewport->height() - size.height()) / 2);
  if (parentWidget()) snap_to_boundaries();
}

}  // namespace app
