/*
 * Builds the sub-menu's widgets inside the pause panel and switches between two sets of controls
 * there. show_style_save_menu makes each switch, called by the two navigation buttons and, through
 * the event filter, by the panel's hiding. The side buttons lead to save, which hands the side to
 * the callback and puts the returned text on the panel's label. active_ and main_visibility_ carry
 * the state from entering to leaving.
 */
#include "app/hud/PauseStyleMenu.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace app {

PauseStyleMenu::PauseStyleMenu(QWidget& pause_panel) : QObject(&pause_panel), panel_(pause_panel) {
  setObjectName("PauseStyleMenu");
  save_styles_ = new QPushButton("save styles", &panel_);
  // MAIN_CONTROLS lists this name, so entering the sub-menu hides this button along with the
  // panel's own controls.
  save_styles_->setObjectName("SaveStylesButton");
  style_name_ = new QLineEdit(&panel_);
  style_name_->setObjectName("StyleName");
  style_name_->setPlaceholderText("style name");
  save_p1_ = new QPushButton("save p1 style", &panel_);
  save_p1_->setObjectName("SaveP1StyleButton");
  save_p2_ = new QPushButton("save p2 style", &panel_);
  save_p2_->setObjectName("SaveP2StyleButton");
  back_ = new QPushButton("back", &panel_);
  back_->setObjectName("StyleBackButton");
  if (auto* box = qobject_cast<QBoxLayout*>(panel_.layout())) {
    // Right under the replay's save button.
    const int at = box->indexOf(panel_.findChild<QWidget*>("SaveReplayButton"));
    // With the replay button at index 2 this goes in at 3; a negative index appends it instead.
    box->insertWidget(at < 0 ? box->count() : at + 1, save_styles_);
    for (QWidget* w : {static_cast<QWidget*>(style_name_), static_cast<QWidget*>(save_p1_),
                       static_cast<QWidget*>(save_p2_), static_cast<QWidget*>(back_)})
      box->addWidget(w);
  }
  for (QWidget* w : {static_cast<QWidget*>(style_name_), static_cast<QWidget*>(save_p1_),
                     static_cast<QWidget*>(save_p2_), static_cast<QWidget*>(back_)})
    w->hide();
  connect(save_styles_, &QPushButton::clicked, this, [this] { show_style_save_menu(true); });
  connect(back_, &QPushButton::clicked, this, [this] { show_style_save_menu(false); });
  connect(save_p1_, &QPushButton::clicked, this, [this] { save(1); });
  connect(save_p2_, &QPushButton::clicked, this, [this] { save(2); });
  panel_.installEventFilter(this);
}

void PauseStyleMenu::show_style_save_menu(bool shown) {
  // Entering twice would record the already hidden controls as hidden for good, and leaving twice
  // would find an empty map and show every main control.
  if (shown == active_) return;
  active_ = shown;
  if (shown) {
    main_visibility_.clear();
    for (const char* name : MAIN_CONTROLS)
      if (QWidget* control = panel_.findChild<QWidget*>(name)) {
        // isHidden reads the control's own flag, so the record is right even while the panel
        // itself is not on screen.
        main_visibility_[name] = !control->isHidden();
        control->hide();
      }
  } else {
    for (const char* name : MAIN_CONTROLS)
      if (QWidget* control = panel_.findChild<QWidget*>(name)) {
        const auto kept = main_visibility_.find(name);
        // A control with no record, such as one added to the panel after entering, is shown.
        control->setVisible(kept == main_visibility_.end() || kept->second);
      }
    main_visibility_.clear();
  }
  for (QWidget* w : {static_cast<QWidget*>(style_name_), static_cast<QWidget*>(save_p1_),
                     static_cast<QWidget*>(save_p2_), static_cast<QWidget*>(back_)})
    w->setVisible(shown);
}

void PauseStyleMenu::set_save_enabled(std::int64_t side, bool enabled) {
  if (QPushButton* button = save_button(side)) button->setEnabled(enabled);
}

std::string PauseStyleMenu::requested_name() const { return style_name_->text().trimmed().toStdString(); }

void PauseStyleMenu::save(std::int64_t side) {
  // Calling an empty std::function would throw, so the buttons do nothing until the callback is
  // set.
  if (!save_player_style) return;
  const QString text = save_player_style(side);
  if (text.isEmpty()) return;
  if (auto* label = panel_.findChild<QLabel*>("SaveReplayLabel")) label->setText(text);
}

bool PauseStyleMenu::eventFilter(QObject* watched, QEvent* event) {
  // The panel opens on its main controls next time.
  if (watched == &panel_ && event->type() == QEvent::Hide) show_style_save_menu(false);
  return QObject::eventFilter(watched, event);
}

}  // namespace app
