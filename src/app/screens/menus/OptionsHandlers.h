#pragma once
// The options window's controls, bound to Global's options when the menu layer starts: the on/off
// toggles, the touch readout size, music and the four volume sliders (each with a preview sound on
// its bus), the player's name and name colour, and the display and replay toggles. Every control is
// first set from its option without announcing it and only then connected, so that starting the
// layer saves nothing and plays nothing.

#include <functional>

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;

namespace app {

class Global;
class OptionsContainer;
class SoundPlayer;

class OptionsHandlers : public QObject {
  Q_OBJECT

 public:
  static constexpr int NAME_COLOR_PUBLISH_MS = 250;
  // The toggles bound one to one to an option: control name, option name.
  static const char* const GLOBAL_OPTION_CHECK_BUTTONS[][2];
  static const int GLOBAL_OPTION_CHECK_BUTTON_COUNT;

  OptionsHandlers(Global& global, OptionsContainer& options, QObject* parent = nullptr);

  void _on_global_option_toggled(bool toggled, const QString& param);
  void _on_touch_readout_size_changed(int value);
  void _on_music_button_toggled(bool on);
  // Slider positions 0..OptionsContainer::SLIDER_STEPS for a level of 0..1; bus 0..3.
  void _on_volume_slider_changed(int bus, int value);
  void _on_custom_name_changed(const QString& text);
  void _on_custom_name_reset_pressed();
  void _on_name_hue_changed(int value);
  void _on_name_saturation_changed(int value);
  void _on_name_color_publish_due();
  void _on_name_color_reset_pressed();
  void _refresh_name_color_preview();
  // The mods switch: saves `modsEnabled` in the gate file for the next start. A write that fails
  // puts the switch back to what the file holds and says so under it.
  void _on_mod_toggle_toggled(bool on);
  // Forgets the custom fighters' cache packs, deletes the "char_cache" and "mod_temp_packs" folders
  // of the user data folder and ends the program.
  void _delete_char_cache();

  // Writes the name colour where other players read it (a lobby); outside one there is none.
  std::function<void()> publish_name_color;
  // The name other players see in direct matches, when online play exists.
  std::function<void(const QString&)> set_network_player_name;
  // The program's way out (the menu layer's quit).
  std::function<void()> quit_program;

  SoundPlayer* preview_player() const { return preview_; }
  QTimer* publish_timer() const { return publish_timer_; }
  // Preview sounds played, by bus (for tests and the curious).
  int previews_played(int bus) const { return bus >= 0 && bus < 4 ? previews_[bus] : 0; }

 private:
  template <typename T>
  T* control(const char* name) const;
  void bind_toggle(const char* name, const char* option);
  void bind_setter(const char* name, bool value, void (Global::*setter)(bool));
  void bind_mod_toggle();
  void add_delete_cache_button();
  // `modsEnabled` as the gate file holds it; a missing or unreadable file counts as off, as the
  // loader reads it.
  bool mods_switch_in_file() const;

  Global& global_;
  OptionsContainer& options_;
  SoundPlayer* preview_ = nullptr;
  QTimer* publish_timer_ = nullptr;
  int previews_[4] = {0, 0, 0, 0};
};

}  // namespace app
