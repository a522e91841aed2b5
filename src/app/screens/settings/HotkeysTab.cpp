#include "app/screens/settings/HotkeysTab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/UIManager.h"
#include "engine/Log.h"

namespace app {

namespace {
constexpr const char* LOG = "HotkeysTab";
}  // namespace

const QList<int> HotkeysTab::MODIFIER_KEYS = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta};

HotkeysTab::HotkeysTab(Global& global, Hotkeys& hotkeys, QWidget* parent)
    : QWidget(parent), global_(global), hotkeys_(hotkeys) {
  setObjectName("HotkeysTab");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  list_ = new QWidget(this);
  list_->setObjectName("HotkeysList");
  list_layout_ = new QVBoxLayout(list_);
  list_layout_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(list_);

  confirm_dialog_ = new QMessageBox(QMessageBox::Question, CONFIRM_TITLE, CONFIRM_TEXT,
                                    QMessageBox::Ok | QMessageBox::Cancel, this);
  confirm_dialog_->setObjectName("ConfirmDialog");
  connect(confirm_dialog_, &QDialog::accepted, this, [this] { hotkeys_.reset_to_defaults(); });

  build_list();
  connect(&hotkeys_, &Hotkeys::binding_changed, this, &HotkeysTab::_refresh_button);
  connect(&global_, &Global::mobile_ui_changed, this, [this](bool) { build_list(); });
}

HotkeysTab::~HotkeysTab() { set_capturing({}); }

void HotkeysTab::build_list() {
  // Deleted at once rather than later, so the old rows never linger beside the new ones.
  while (QLayoutItem* item = list_layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  rebind_buttons_.clear();
  reset_button_ = nullptr;

  const bool mobile = global_.mobile_ui;
  QList<UIManager::ElementEntry> elements;
  for (const auto& [action, label] : Hotkeys::REBINDABLE) {
    if (!Hotkeys::is_action_enabled(action)) continue;
    auto* row = new QWidget(list_);
    row->setObjectName(action + "Row");
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, row);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row_layout->addWidget(name, 1);
    auto* button = new QPushButton(_button_text_for(action), row);
    button->setObjectName(action);
    button->setMinimumSize(BUTTON_WIDTH, mobile ? MOBILE_BUTTON_HEIGHT : 0);
    // Keys typed while capturing go to the capture; a focused button must not also react to them.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action = action] { _start_rebind(action); });
    row_layout->addWidget(button);
    list_layout_->addWidget(row);
    rebind_buttons_[action] = button;
    elements.push_back(row);
  }

  reset_button_ = new QPushButton(RESET_TEXT, list_);
  reset_button_->setObjectName("ResetHotkeysButton");
  reset_button_->setAutoDefault(false);
  connect(reset_button_, &QPushButton::clicked, this, [this] { confirm_dialog_->open(); });
  list_layout_->addWidget(reset_button_);
  elements.push_back(reset_button_);

  if (UIManager* ui = UIManager::instance()) ui->register_menu(this, elements);
}

void HotkeysTab::_start_rebind(const QString& action) {
  pending_modifier_ = 0;
  const QString previous = rebinding_action_;
  set_capturing(previous == action ? QString() : action);
  if (!previous.isEmpty() && previous != action) _refresh_button(previous);
  _refresh_button(action);
}

void HotkeysTab::_finish_rebind(int base_key, int code) {
  const QString action = rebinding_action_;
  set_capturing({});
  pending_modifier_ = 0;
  if (action.isEmpty()) return;
  if ((base_key & Hotkeys::KEY_CODE_MASK) == Qt::Key_Escape) {
    hotkeys_.clear_binding(action);
  } else if (!hotkeys_.rebind(action, code)) {
    engine::log_info(LOG, "kept the binding of " + action.toStdString());
  }
  // binding_changed already refreshed it after a change; a refused key needs its old text back.
  _refresh_button(action);
}

QString HotkeysTab::_button_text_for(const QString& action) const {
  if (action == rebinding_action_) return CAPTURE_TEXT;
  const QString name = hotkeys_.get_display_name(action);
  return name.isEmpty() ? UNBOUND_TEXT : name;
}

void HotkeysTab::_refresh_button(const QString& action) {
  const auto it = rebind_buttons_.find(action);
  if (it != rebind_buttons_.end()) it->second->setText(_button_text_for(action));
}

void HotkeysTab::set_capturing(const QString& action) {
  rebinding_action_ = action;
  // The capture listens application-wide, so the key counts wherever the focus is.
  const bool want = !action.isEmpty();
  if (want == filtering_ || qApp == nullptr) return;
  filtering_ = want;
  if (want)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool HotkeysTab::eventFilter(QObject* watched, QEvent* event) {
  if (rebinding_action_.isEmpty()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Claim every key press for the capture so that no shortcut fires on it.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat() || Hotkeys::base_key_of(key) == 0) return false;
      event->accept();
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return capture_key(static_cast<QKeyEvent*>(event));
    default:
      return QWidget::eventFilter(watched, event);
  }
}

bool HotkeysTab::capture_key(QKeyEvent* event) {
  if (event->isAutoRepeat()) return false;
  const int base = Hotkeys::base_key_of(event);
  // A key with no code of its own cannot be stored or shown; the capture waits for another.
  if (base == 0) return false;
  const bool modifier = MODIFIER_KEYS.contains(base);
  if (event->type() == QEvent::KeyPress) {
    if (modifier) {
      pending_modifier_ = base;
      return false;
    }
    _finish_rebind(base, Hotkeys::key_code_of(event));
    event->accept();
    return true;
  }
  if (modifier && base == pending_modifier_) {
    // A modifier pressed and released alone binds the modifier key itself.
    _finish_rebind(base, base);
    event->accept();
    return true;
  }
  return false;
}

void HotkeysTab::hideEvent(QHideEvent* event) {
  // A capture must not outlive the list that shows it, or the next key typed in a match would rebind.
  if (!rebinding_action_.isEmpty()) {
    const QString action = rebinding_action_;
    set_capturing({});
    pending_modifier_ = 0;
    _refresh_button(action);
  }
  QWidget::hideEvent(event);
}

}  // namespace app
