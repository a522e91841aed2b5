/*
 * Binds each control of the options window to an option in Global and carries the player's changes
 * back. The constructor finds controls by object name, shows the stored value under a signal
 * blocker, then connects the handler. Most handlers store and save at once; the name colour
 * sliders only update Global and the preview label, and a single-shot timer saves and publishes
 * once the dragging pauses. The mods switch bypasses Global's options and works on the gate file,
 * which it rereads when a write fails. Publishing the colour, passing on the player's name and
 * quitting go through callbacks that may be unset.
 */
#include "app/screens/menus/OptionsHandlers.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Global.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/settings/OptionsContainer.h"
#include "engine/Log.h"
#include "mods/ModLoader.h"
#include "mods/chars/CustomCharacters.h"

namespace app {

namespace {

constexpr const char* LOG = "Options";

// These four arrays share one index, the bus number 0 to 3, so their order must stay in step. Bus
// 1, for example, is FXSlider, stores fx_value and previews hit_heavy on Bus::Fx.
const char* const VOLUME_SLIDERS[4] = {"MasterSlider", "FXSlider", "UISlider", "MusicSlider"};
const char* const VOLUME_OPTIONS[4] = {"master_value", "fx_value", "ui_value", "music_value"};
// The preview of each slider and the bus it is heard on (the music slider's on the interface bus:
// the music itself plays on its own).
const char* const PREVIEW_SOUNDS[4] = {"menu_move", "hit_heavy", "menu_move", "menu_move"};
const Bus PREVIEW_BUSES[4] = {Bus::Master, Bus::Fx, Bus::UI, Bus::UI};

// Adding 0.5 before the truncating cast rounds to the nearest step, so a level saved from a slider
// returns to the same position. With 100 steps, 0.29 * 100 comes out just below 29 in floating
// point and would truncate to 28; with the 0.5 it gives 29.
int slider_position(double level) { return static_cast<int>(level * OptionsContainer::SLIDER_STEPS + 0.5); }
// The cast keeps the division in floating point; with whole numbers each position below the last
// would give 0.
double slider_level(int value) { return static_cast<double>(value) / OptionsContainer::SLIDER_STEPS; }

}  // namespace

// Each row is the object name of a control, then the option key that Global reads and saves. Both
// are looked up as text at run time, so a misspelt control name shows up only as a logged warning
// and an unbound toggle.
const char* const OptionsHandlers::GLOBAL_OPTION_CHECK_BUTTONS[][2] = {
    {"EnableStyleColorsButton", "enable_custom_colors"},
    {"EnableAurasButton", "enable_custom_particles"},
    {"EnableHitsparksButton", "enable_custom_hit_sparks"},
    {"ShowCommunityEventsButton", "show_community_events"},
    {"ShowSelectionArtButton", "show_selection_art"},
    {"EnableEmotes", "enable_emotes"},
    {"LastMoveIndicatorButton", "show_last_move_indicators"},
    {"ProjectileOwnersButton", "show_projectile_owners"},
    {"PlaybackHotkeysRequireWindowButton", "playback_hotkeys_require_window"},
    {"SpeedLinesButton", "speed_lines_enabled"},
    {"AutoFCButton", "auto_fc"},
    {"ExtraInfoButton", "show_extra_info"},
    {"TimerSoundButton", "enable_timer_sound"},
    {"ExtraFreezeFrames", "replay_extra_freeze_frames"},
    {"EnableReplayBackups", "enable_replay_backups"},
    {"XYPlotInvertSnapButton", "xyplot_invert_snap"},
    {"QuickCastHSliderButton", "quick_cast_hslider"},
    {"QuickCastXYPlotButton", "quick_cast_xyplot"},
    {"HealthCountButton", "show_health_count"},
    {"NextTurnHudButton", "show_next_turn_info_hud"},
    {"ShowNextTurnOnCharsButton", "show_next_turn_info_on_chars"},
    {"TouchReadoutButton", "touch_readout_enabled"},
};
// Derived from the table, so a new row is bound without touching a count. It has to stand after
// the table here, because the header declares the array without a size and sizeof needs the
// complete type.
const int OptionsHandlers::GLOBAL_OPTION_CHECK_BUTTON_COUNT =
    static_cast<int>(sizeof(GLOBAL_OPTION_CHECK_BUTTONS) / sizeof(GLOBAL_OPTION_CHECK_BUTTONS[0]));

// Looks through all descendants of the options window for a child with this object name and type.
// A control that exists under the name but is not a T also gives null. Callers check the result,
// so a layout lacking a control loses that one binding and the rest still work.
template <typename T>
T* OptionsHandlers::control(const char* name) const {
  T* found = options_.findChild<T*>(name);
  if (!found) engine::log_warning(LOG, std::string("the options window has no ") + name);
  return found;
}

OptionsHandlers::OptionsHandlers(Global& global, OptionsContainer& options, QObject* parent)
    : QObject(parent), global_(global), options_(options) {
  preview_ = new SoundPlayer(this);
  preview_->setObjectName("OptionsSoundPlayer");
  preview_->enter_tree();
  // QObject emits destroyed before it deletes its children, so the player still exists here and
  // can leave the tree first. The lambda holds its own copy of the pointer because the
  // OptionsHandlers part of this object is already gone by then.
  connect(this, &QObject::destroyed, preview_, [p = preview_] { p->exit_tree(); });

  for (int i = 0; i < GLOBAL_OPTION_CHECK_BUTTON_COUNT; ++i)
    bind_toggle(GLOBAL_OPTION_CHECK_BUTTONS[i][0], GLOBAL_OPTION_CHECK_BUTTONS[i][1]);

  if (auto* slider = control<QSlider>("TouchReadoutSizeSlider")) {
    const QSignalBlocker quiet(slider);
    slider->setValue(slider_position(global_.touch_readout_size));
    connect(slider, &QSlider::valueChanged, this, &OptionsHandlers::_on_touch_readout_size_changed);
  }
  // The null setter makes bind_setter show the state only. The connection is made separately, to a
  // handler that also saves the options after switching the music.
  bind_setter("MusicButton", global_.music_enabled, nullptr);
  if (auto* music = control<QAbstractButton>("MusicButton"))
    connect(music, &QAbstractButton::toggled, this, &OptionsHandlers::_on_music_button_toggled);
  // The blocker lives to the end of each pass, so setValue cannot reach the handler, which would
  // save the option and play a preview. The lambda copies bus, as the loop variable is gone when
  // the slider moves.
  for (int bus = 0; bus < 4; ++bus) {
    auto* slider = control<QSlider>(VOLUME_SLIDERS[bus]);
    if (!slider) continue;
    const QSignalBlocker quiet(slider);
    slider->setValue(slider_position(global_.get(VOLUME_OPTIONS[bus]).as_real()));
    connect(slider, &QSlider::valueChanged, this,
            [this, bus](int value) { _on_volume_slider_changed(bus, value); });
  }

  if (auto* name = control<QLineEdit>("CustomName")) {
    const QSignalBlocker quiet(name);
    name->setText(QString::fromStdString(global_.custom_name));
    connect(name, &QLineEdit::textChanged, this, &OptionsHandlers::_on_custom_name_changed);
  }
  if (auto* reset = control<QAbstractButton>("CustomNameReset"))
    connect(reset, &QAbstractButton::clicked, this, &OptionsHandlers::_on_custom_name_reset_pressed);

  // Set with the events blocked, so that a fresh installation keeps its name uncoloured.
  if (auto* hue = control<QSlider>("NameHueSlider")) {
    const QSignalBlocker quiet(hue);
    hue->setValue(slider_position(global_.name_hue));
    connect(hue, &QSlider::valueChanged, this, &OptionsHandlers::_on_name_hue_changed);
  }
  if (auto* saturation = control<QSlider>("NameSaturationSlider")) {
    const QSignalBlocker quiet(saturation);
    saturation->setValue(slider_position(global_.name_saturation));
    connect(saturation, &QSlider::valueChanged, this, &OptionsHandlers::_on_name_saturation_changed);
  }
  // The hue and saturation handlers use this timer without a null check. It is made after they are
  // connected, which works because their sliders were set with signals blocked. Each start()
  // begins the wait anew, so a drag that reports a change every 50 ms leads to one save and
  // publish, 250 ms after the last change.
  publish_timer_ = new QTimer(this);
  publish_timer_->setObjectName("NameColorPublishTimer");
  publish_timer_->setSingleShot(true);
  publish_timer_->setInterval(NAME_COLOR_PUBLISH_MS);
  connect(publish_timer_, &QTimer::timeout, this, &OptionsHandlers::_on_name_color_publish_due);
  if (auto* reset = control<QAbstractButton>("NameColorReset"))
    connect(reset, &QAbstractButton::clicked, this, &OptionsHandlers::_on_name_color_reset_pressed);
  // The blocked sliders announced nothing, so the label has to be drawn once by hand.
  _refresh_name_color_preview();

  bind_setter("FullscreenButton", global_.fullscreen, &Global::set_fullscreen);
  bind_setter("HitboxesButton", global_.show_hitboxes, &Global::set_hitboxes);
  bind_setter("CapFramerateButton", global_.cap_framerate, &Global::set_cap_framerate);
  bind_setter("VsyncButton", global_.vsync, &Global::set_vsync);
  bind_setter("PlaybackControls", global_.show_playback_controls, &Global::set_playback_controls);
  bind_mod_toggle();
  add_delete_cache_button();
}

// Only a JSON true counts as on; a number 1 or the text "true" reads as off.
bool OptionsHandlers::mods_switch_in_file() const {
  const std::optional<engine::Dictionary> read =
      mods::ModLoader::_parse_json_dict(global_.data_dir() / mods::GATE_FILE);
  if (!read) return false;
  const engine::Variant enabled = read->get("modsEnabled");
  return enabled.is_bool() && enabled.as_bool();
}

// The switch shows what the file holds for the next start, while the status label tells why mods
// are off in this run, so the two may differ. A missing status label still leaves the switch
// working.
void OptionsHandlers::bind_mod_toggle() {
  auto* toggle = control<QAbstractButton>("ModToggle");
  if (!toggle) return;
  toggle->setCheckable(true);
  {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(mods_switch_in_file());
  }
  connect(toggle, &QAbstractButton::toggled, this, &OptionsHandlers::_on_mod_toggle_toggled);
  auto* status = control<QLabel>("ModToggleStatus");
  if (!status) return;
  // The loader's own reasons, so the player reads here what the start-up screen said.
  std::string_view reason;
  // The crash reason wins if both flags are set. The view only points at text owned elsewhere,
  // which is enough because it is copied into the label right below, with its length given since a
  // view need not end in a null character.
  if (global_.mods_disabled_by_crash)
    reason = mods::REASON_CRASH;
  else if (global_.mods_disabled_by_version_transition)
    reason = mods::REASON_VERSION;
  else
    reason = global_.mods_off_reason;  // the warning has shown (and cleared the flags) already
  if (!reason.empty())
    status->setText(QStringLiteral("mods not loaded: ") +
                    QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
  // Visibility follows the text and not the reason, so a label that already had text stays visible
  // when there is no reason.
  status->setVisible(!status->text().isEmpty());
}

// Puts the button in the mods switch's place in its box layout, which moves the switch one
// further. Nothing is added without the switch, without a box layout, or when the container
// already has a DeleteCache child, so a second call makes no duplicate.
void OptionsHandlers::add_delete_cache_button() {
  auto* toggle = control<QAbstractButton>("ModToggle");
  QWidget* container = toggle ? toggle->parentWidget() : nullptr;
  if (!container || container->findChild<QPushButton*>("DeleteCache", Qt::FindDirectChildrenOnly)) return;
  auto* layout = qobject_cast<QBoxLayout*>(container->layout());
  if (!layout) return;
  auto* button = new QPushButton("delete character cache", container);
  button->setObjectName("DeleteCache");
  // In a dialog an auto-default button can be pressed by the Return key, which here would delete
  // the folders and end the program.
  button->setAutoDefault(false);
  // If the switch sits in a nested layout, indexOf gives -1, and insertWidget then appends the
  // button at the end.
  layout->insertWidget(layout->indexOf(toggle), button);
  connect(button, &QPushButton::clicked, this, &OptionsHandlers::_delete_char_cache);
}

// The packs held by custom_characters are dropped before their folders go. The error_code overload
// reports failures without throwing, and a folder that does not exist is no error. A failed
// deletion is logged, the other folder is still tried, and the program ends either way.
void OptionsHandlers::_delete_char_cache() {
  if (global_.custom_characters) global_.custom_characters->clear_charPackages();
  for (const char* folder : {"char_cache", "mod_temp_packs"}) {
    std::error_code error;
    std::filesystem::remove_all(global_.data_dir() / folder, error);
    if (error) engine::log_warning(LOG, std::string("cannot delete the folder ") + folder + ": " + error.message());
  }
  if (quit_program)
    quit_program();
  else
    QCoreApplication::quit();
}

void OptionsHandlers::_on_mod_toggle_toggled(bool on) {
  if (mods::ModLoader::write_mods_switch(global_.data_dir(), on)) return;
  engine::log_warning(LOG, "the mods switch could not be saved");
  if (auto* toggle = control<QAbstractButton>("ModToggle")) {
    // Without the blocker, setChecked would emit toggled and enter this handler again with the old
    // value, starting another write.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(mods_switch_in_file());
  }
  if (auto* status = control<QLabel>("ModToggleStatus")) {
    status->setText(QStringLiteral("could not save the mods switch: it is unchanged"));
    status->show();
  }
}

// Shows the option by its truthiness, so a stored number works as well as a bool. The blocker's
// scope closes before the connection is made. The option name is copied into the lambda, which
// hands it to the common handler that saves by name.
void OptionsHandlers::bind_toggle(const char* name, const char* option) {
  auto* toggle = control<QAbstractButton>(name);
  if (!toggle) return;
  toggle->setCheckable(true);
  {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(global_.get(option).truthy());
  }
  const QString param = QString::fromLatin1(option);
  connect(toggle, &QAbstractButton::toggled, this,
          [this, param](bool on) { _on_global_option_toggled(on, param); });
}

// For options whose change goes through a dedicated Global method instead of save_option. The
// caller passes the current value, as a setter alone cannot tell it. With a null setter the
// control is only initialised and the caller connects it.
void OptionsHandlers::bind_setter(const char* name, bool value, void (Global::*setter)(bool)) {
  auto* toggle = control<QAbstractButton>(name);
  if (!toggle) return;
  toggle->setCheckable(true);
  {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(value);
  }
  if (setter)
    connect(toggle, &QAbstractButton::toggled, this, [this, setter](bool on) { (global_.*setter)(on); });
}

void OptionsHandlers::_on_global_option_toggled(bool toggled, const QString& param) {
  global_.save_option(param.toStdString(), toggled);
  // This option also affects a character select that is already open or kept, so it is told at
  // once, after the new value is stored. Without one the cast gives null and nothing more happens.
  if (param == "show_selection_art") {
    if (auto* select = qobject_cast<CharacterSelect*>(global_.character_select_node.data()))
      select->apply_selection_art_setting();
  }
}

void OptionsHandlers::_on_touch_readout_size_changed(int value) {
  global_.set_touch_readout_size(slider_level(value));
}

void OptionsHandlers::_on_music_button_toggled(bool on) {
  global_.set_music_enabled(on);
  global_.save_options_after_change();
}

void OptionsHandlers::_on_volume_slider_changed(int bus, int value) {
  // The method is public and bus indexes four-entry arrays, so other values are dropped before
  // anything is stored.
  if (bus < 0 || bus >= 4) return;
  // Storing the level moves the bus (the sound settings follow Global's volume signal).
  global_.save_option(VOLUME_OPTIONS[bus], slider_level(value));
  // The level is stored first so that the preview is heard at the new volume. A sound the bank
  // lacks leaves the player's stream as it was.
  if (std::optional<Sound> sound = SoundBank::get(PREVIEW_SOUNDS[bus])) preview_->stream = *sound;
  preview_->bus = PREVIEW_BUSES[bus];
  preview_->play();
  ++previews_[bus];
}

void OptionsHandlers::_on_custom_name_changed(const QString& text) {
  global_.custom_name = text.toStdString();
  // An empty name is stored and saved but not passed on to the network, where the last non-empty
  // name stays.
  if (!text.isEmpty() && set_network_player_name) set_network_player_name(text);
  global_.save_options_after_change();
  _refresh_name_color_preview();
}

void OptionsHandlers::_on_custom_name_reset_pressed() {
  if (auto* name = control<QLineEdit>("CustomName")) {
    // Blocked so that clearing the field does not run the change handler, which would save the
    // options a second time. The steps below do its work, and they run even if the field is
    // missing.
    const QSignalBlocker quiet(name);
    name->clear();
  }
  global_.custom_name.clear();
  global_.save_options_after_change();
  _refresh_name_color_preview();
}

void OptionsHandlers::_on_name_hue_changed(int value) {
  global_.name_hue = slider_level(value);
  // Marks the colour as chosen by the player. That is why the constructor and the reset move the
  // sliders with signals blocked: otherwise this flag would be set without a choice. Nothing is
  // saved here; the timer does it when the slider rests.
  global_.name_color_customized = true;
  _refresh_name_color_preview();
  publish_timer_->start();
}

void OptionsHandlers::_on_name_saturation_changed(int value) {
  global_.name_saturation = slider_level(value);
  global_.name_color_customized = true;
  _refresh_name_color_preview();
  publish_timer_->start();
}

void OptionsHandlers::_on_name_color_publish_due() {
  // Runs once per pause in dragging, for hue and saturation together, since both handlers share
  // the timer.
  global_.save_options();
  if (publish_name_color) publish_name_color();
}

void OptionsHandlers::_on_name_color_reset_pressed() {
  // Blocked, as the change handlers would set name_color_customized again and restart the timer.
  // The defaults, hue 0.0 and saturation 0.5, are repeated in the fields below and must match.
  for (const auto& [name, value] :
       {std::pair{"NameHueSlider", 0.0}, std::pair{"NameSaturationSlider", 0.5}}) {
    if (auto* slider = control<QSlider>(name)) {
      const QSignalBlocker quiet(slider);
      slider->setValue(slider_position(value));
    }
  }
  // Drops a publish still pending from a drag; this method saves and publishes at once, so it
  // would only repeat the work.
  publish_timer_->stop();
  global_.name_hue = 0.0;
  global_.name_saturation = 0.5;
  global_.name_color_customized = false;
  global_.save_options();
  if (publish_name_color) publish_name_color();
  _refresh_name_color_preview();
}

void OptionsHandlers::_refresh_name_color_preview() {
  auto* preview = control<QLabel>("NameColorPreview");
  if (!preview) return;
  // The name as others will see it, in its colour; the word only while there is no name yet.
  const QString name = QString::fromStdString(global_.custom_name);
  preview->setText(name.isEmpty() ? QStringLiteral("preview") : name);
  if (global_.has_name_color()) {
    const engine::Color c = global_.get_name_color();
    // QColor::name() gives the #rrggbb form a style sheet takes, for example #ff0000 for (1, 0,
    // 0). The alpha is left out.
    preview->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgbF(c.r, c.g, c.b).name()));
  } else {
    // An empty style sheet removes an earlier colour, so the label returns to the look it
    // inherits.
    preview->setStyleSheet(QString());
  }
}

}  // namespace app
