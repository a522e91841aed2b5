#pragma once
// The options window: one scrolling column with five sections (display, gameplay, audio, profile,
// hotkeys), a row of jump buttons that scroll to a section and light up the one in view, and the
// controls that edit Global's options, each named after the option it shows.
//
// The window itself binds the five toggles whose options it must follow (force_alt_ui, show_boot_ui,
// load_modlist_when_mods_disabled, show_border_art, auto_clear_particles); the menu layer binds the
// rest through attach_global_toggle and the controls' own signals.

#include <array>
#include <map>
#include <vector>

#include <QColor>
#include <QString>
#include <QVariant>

#include "app/core/Window.h"
#include "engine/Variant.h"

class QAbstractButton;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace app {

class Global;
class Hotkeys;
class HotkeysTab;

class OptionsContainer : public Window {
  Q_OBJECT

 public:
  static constexpr int SECTION_COUNT = 5;
  // Scroll line below the view's top edge that decides the section in view.
  static constexpr int JUMP_LOOKAHEAD = 12;
  // A jump leaves this much of the previous section above the header.
  static constexpr int JUMP_MARGIN = 8;
  static constexpr int BOTTOM_SLACK = 2;
  // Volume and name-colour sliders run over 0..SLIDER_STEPS for 0..1; the readout size slider over
  // 50..200 for 0.5..2.0.
  static constexpr int SLIDER_STEPS = 100;
  static QColor jump_idle_color();
  static QColor jump_active_color();

  // `global` and `hotkeys` must outlive the window.
  OptionsContainer(Global& global, Hotkeys& hotkeys, QWidget* parent = nullptr);
  ~OptionsContainer() override;

  // The toggle shows the option's current value without announcing it; each later toggling stores
  // the new value through set_global_setting.
  void attach_global_toggle(QAbstractButton* toggle, const QString& option);
  // Stores the value in the option (through its setter) and saves the options at the end of the
  // frame. False, with the toggles showing the option's real value again, when Global refuses it.
  bool set_global_setting(const engine::Variant& value, const QString& option);
  // Follows option_changed of Global: an attached toggle of that option shows the new value.
  void on_setting_changed(const QString& name, const QVariant& value);
  // Scrolls so that the section's header stands near the top; other indices are ignored.
  void _on_jump_pressed(int index);
  // The per-frame step that lights the jump button of the section in view.
  void update_active_jump();

  int active_jump() const { return active_jump_; }
  QColor jump_color(int index) const;
  QScrollArea* options_scroll() const { return scroll_; }
  HotkeysTab* hotkeys_tab() const { return hotkeys_tab_; }
  QWidget* section_header(int index) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  QWidget* add_section(QVBoxLayout* column, int index, const QString& name, const QString& title);
  QAbstractButton* add_toggle(QVBoxLayout* column, const QString& name, const QString& text,
                              const QString& option);
  void show_option(QAbstractButton* toggle, const QString& option);
  void set_jump_color(int index, const QColor& color);
  void register_with_touch_layer();

  Global& global_;
  Hotkeys& hotkeys_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  HotkeysTab* hotkeys_tab_ = nullptr;
  QTimer* frame_timer_ = nullptr;
  std::array<QWidget*, SECTION_COUNT> headers_{};
  std::array<QPushButton*, SECTION_COUNT> jumps_{};
  std::array<QColor, SECTION_COUNT> jump_colors_{};
  // Every toggle that shows an option, so a reopened window never shows a stale value.
  std::vector<std::pair<QAbstractButton*, QString>> option_toggles_;
  // Toggles attached by attach_global_toggle, by option.
  std::map<QString, QAbstractButton*> attached_;
  int active_jump_ = -1;
};

}  // namespace app
