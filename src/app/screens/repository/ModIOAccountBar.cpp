/*
 * Keeps one button in step with the sign-in service. The service's signals lead to refresh(),
 * which asks for the state again and picks the caption; login and logout are also passed on as the
 * bar's own signals. A press runs the other way, through on_toggle_pressed() to a logout, or over
 * a zero timer to show_auth_window(). The bar stores no sign-in flag, and without a service it
 * reads as signed out.
 */
#include "app/screens/repository/ModIOAccountBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "app/core/RepositoryServices.h"
#include "app/core/UIManager.h"
#include "app/screens/repository/ModIOAuthLayer.h"
#include "app/screens/repository/ModIOAuthWindow.h"
#include "engine/Log.h"
#include "repository/ModIOAuth.h"

namespace app {

ModIOAccountBar::ModIOAccountBar(QWidget* parent)
    : ModIOAccountBar(RepositoryServices::current().auth, RepositoryServices::current().modio, parent) {}

ModIOAccountBar::ModIOAccountBar(repository::ModIOAuth* auth, repository::ModIO* modio, QWidget* parent)
    : QWidget(parent), auth_(auth), modio_(modio) {
  setObjectName("AccountBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  toggle_ = new QPushButton(this);
  toggle_->setObjectName("Toggle");
  toggle_->setCursor(Qt::PointingHandCursor);
  row->addWidget(toggle_);
  connect(toggle_, &QPushButton::clicked, this, [this] { on_toggle_pressed(); });
  if (auth_) {
    // The caption changes before the bar's own signal goes out, so a listener that looks at the
    // bar finds it up to date.
    connect(auth_, &repository::ModIOAuth::login_success, this, [this] {
      refresh();
      Q_EMIT signed_in();
    });
    connect(auth_, &repository::ModIOAuth::logout_done, this, [this] {
      refresh();
      Q_EMIT signed_out();
    });
    connect(auth_, &repository::ModIOAuth::user_updated, this, [this] { refresh(); });
    connect(auth_, &repository::ModIOAuth::auth_status, this, [this] { refresh(); });
    connect(auth_, &repository::ModIOAuth::login_failed, this, [this] { refresh(); });
  }
  refresh();
  if (UIManager* ui = UIManager::instance()) ui->register_control(toggle_);
}

void ModIOAccountBar::set_compact(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  refresh();
}

bool ModIOAccountBar::is_signed_in() const { return auth_ && auth_->is_logged_in(); }

// A running sign-in shows in compact mode alone; the wide bar keeps "Sign in" until the login
// succeeds.
void ModIOAccountBar::refresh() {
  if (is_signed_in())
    toggle_->setText("Sign out");
  else if (compact_ && auth_ && auth_->is_busy())
    toggle_->setText("Signing in...");
  else
    toggle_->setText("Sign in");
}

QList<QWidget*> ModIOAccountBar::ui_elements() const { return {toggle_}; }

void ModIOAccountBar::on_toggle_pressed() {
  if (is_signed_in())
    auth_->logout();
  else
    open_auth_window();
}

void ModIOAccountBar::open_auth_window() {
  // The bar is the timer's context object, so the pending call is dropped if the bar is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { show_auth_window(); });
}

void ModIOAccountBar::show_auth_window() {
  if (!window_) {
    ModIOAuthLayer* layer = ModIOAuthLayer::find_for(this);
    if (!layer) {
      engine::log_warning("ModIOAccountBar", "no sign-in layer in this scene: the window cannot open");
      return;
    }
    // The layer owns the window as its parent. If it deletes the window, window_ turns null and
    // the next press makes a new one.
    window_ = new ModIOAuthWindow(auth_, modio_, layer);
  }
  window_->open();
}

}  // namespace app
