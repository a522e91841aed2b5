#pragma once
// The rebind list of the options window: one row per rebindable action with a button that shows its
// key and, once pressed, captures the next key (or key combination) as the action's new binding.
// Escape never becomes a binding: pressed while capturing, it clears the captured action's binding.

#include <map>

#include <QList>
#include <QString>
#include <QWidget>

class QEvent;
class QKeyEvent;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace app {

class Global;
class Hotkeys;

class HotkeysTab : public QWidget {
  Q_OBJECT

 public:
  // Base keys that may still be the prefix of a combination while capturing.
  static const QList<int> MODIFIER_KEYS;
  static constexpr int BUTTON_WIDTH = 80;
  static constexpr int MOBILE_BUTTON_HEIGHT = 26;
  static inline const QString CAPTURE_TEXT = QStringLiteral("press a key...");
  static inline const QString UNBOUND_TEXT = QStringLiteral("(unbound)");
  static inline const QString RESET_TEXT = QStringLiteral("reset to defaults");
  static inline const QString CONFIRM_TITLE = QStringLiteral("reset hotkeys");
  static inline const QString CONFIRM_TEXT = QStringLiteral("reset all hotkeys to defaults?");

  // `global` and `hotkeys` must outlive the tab.
  HotkeysTab(Global& global, Hotkeys& hotkeys, QWidget* parent = nullptr);
  ~HotkeysTab() override;

  // Rebuilds the rows of every enabled rebindable action, then the reset button.
  void build_list();
  // Starts capturing for the action, or stops when it is the one already being captured.
  void _start_rebind(const QString& action);
  // Ends a capture: Escape (with any modifiers) clears the binding, any other key rebinds to `code`.
  void _finish_rebind(int base_key, int code);
  QString _button_text_for(const QString& action) const;
  void _refresh_button(const QString& action);

  const QString& rebinding_action() const { return rebinding_action_; }
  int pending_modifier() const { return pending_modifier_; }
  const std::map<QString, QPushButton*>& rebind_buttons() const { return rebind_buttons_; }
  QPushButton* reset_button() const { return reset_button_; }
  QMessageBox* confirm_dialog() const { return confirm_dialog_; }
  QWidget* hotkeys_list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Returns true when the event was used up by the capture.
  bool capture_key(QKeyEvent* event);
  void set_capturing(const QString& action);

  Global& global_;
  Hotkeys& hotkeys_;
  QWidget* list_ = nullptr;
  QVBoxLayout* list_layout_ = nullptr;
  QPushButton* reset_button_ = nullptr;
  QMessageBox* confirm_dialog_ = nullptr;
  std::map<QString, QPushButton*> rebind_buttons_;
  QString rebinding_action_;
  int pending_modifier_ = 0;
  bool filtering_ = false;
};

}  // namespace app
