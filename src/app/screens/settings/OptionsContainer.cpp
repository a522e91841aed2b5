/*
 * Builds the options window, a scrolling column between a fixed row of jump buttons and a back
 * button, and keeps its toggles in step with Global. The widgets are tied to the tables by object
 * name, so build() has to run before the constructor attaches toggles or registers controls. A
 * click on an attached toggle goes through set_global_setting to Global::save_option, and
 * option_changed comes back through on_setting_changed with the toggle's signals blocked, so the
 * two never feed each other. Showing the window rereads the options and starts a timer that
 * follows the section in view; hiding it stops the timer.
 */
#include "app/screens/settings/OptionsContainer.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/UIManager.h"
#include "app/screens/settings/HotkeysTab.h"
#include "app/widgets/SliderClickJump.h"
#include "app/widgets/WheelFocus.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr const char* LOG = "OptionsContainer";
// Timer interval in milliseconds: 16 gives about 60 updates of the lit jump button per second.
constexpr int FRAME_MS = 16;

// name becomes the widget's object name, which findChild, OWN_TOGGLES and TOUCH_CONTROLS look up,
// so a rename has to be made in those places too. option is the key handed to Global.
struct ToggleRow {
  const char* name;
  const char* text;
  const char* option;
};

// In the order they stand in each section.
const ToggleRow DISPLAY_TOGGLES[] = {
    {"FullscreenButton", "fullscreen", "fullscreen"},
    {"CapFramerateButton", "cap framerate", "cap_framerate"},
    {"VsyncButton", "vsync", "vsync"},
    {"ShowBorderArtButton", "border art", "show_border_art"},
    {"ForceAltUIButton", "", "force_alt_ui"},
    {"ShowBootUIButton", "show start-up status", "show_boot_ui"},
    {"TouchReadoutButton", "touch readout", "touch_readout_enabled"},
};

// Kept apart from DISPLAY_TOGGLES because build() puts the touch readout slider between the two
// groups.
const ToggleRow DISPLAY_TOGGLES_AFTER_SLIDER[] = {
    {"ShowCommunityEventsButton", "community events", "show_community_events"},
    {"ShowSelectionArtButton", "character select art", "show_selection_art"},
    {"LoadModListButton", "load mod list while mods are off", "load_modlist_when_mods_disabled"},
};

const ToggleRow GAMEPLAY_TOGGLES[] = {
    {"HitboxesButton", "show hitboxes", "show_hitboxes"},
    {"ExtraInfoButton", "extra game info", "show_extra_info"},
    {"HealthCountButton", "health numbers", "show_health_count"},
    {"NextTurnHudButton", "next turn info on the hud", "show_next_turn_info_hud"},
    {"ShowNextTurnOnCharsButton", "next turn info on fighters", "show_next_turn_info_on_chars"},
    {"LastMoveIndicatorButton", "last move indicators", "show_last_move_indicators"},
    {"ProjectileOwnersButton", "projectile owners", "show_projectile_owners"},
    {"PlaybackControls", "playback controls", "show_playback_controls"},
    {"PlaybackHotkeysRequireWindowButton", "playback hotkeys need the playback window",
     "playback_hotkeys_require_window"},
    {"SpeedLinesButton", "speed lines", "speed_lines_enabled"},
    {"TimerSoundButton", "timer sound", "enable_timer_sound"},
    {"ExtraFreezeFrames", "extra freeze frames", "replay_extra_freeze_frames"},
    {"AutoClearParticlesButton", "clear particles every turn", "auto_clear_particles"},
    {"EnableEmotes", "emotes", "enable_emotes"},
    {"EnableStyleColorsButton", "style colors", "enable_custom_colors"},
    {"EnableAurasButton", "style auras", "enable_custom_particles"},
    {"EnableHitsparksButton", "style hit sparks", "enable_custom_hit_sparks"},
    {"EnableReplayBackups", "replay backups", "enable_replay_backups"},
    {"AutoFCButton", "pre-set feints", "auto_fc"},
    {"XYPlotInvertSnapButton", "invert xy plot snapping", "xyplot_invert_snap"},
    {"QuickCastHSliderButton", "quick cast sliders", "quick_cast_hslider"},
    {"QuickCastXYPlotButton", "quick cast xy plots", "quick_cast_xyplot"},
};

// The toggles this window binds itself; the menu layer binds the others.
const char* const OWN_TOGGLES[][2] = {
    {"ForceAltUIButton", "force_alt_ui"},
    {"ShowBootUIButton", "show_boot_ui"},
    {"LoadModListButton", "load_modlist_when_mods_disabled"},
    {"ShowBorderArtButton", "show_border_art"},
    {"AutoClearParticlesButton", "auto_clear_particles"},
};

// Registration order of the touch layer, after the jump buttons.
const char* const TOUCH_CONTROLS[] = {
    "FullscreenButton",
    "ShowBootUIButton",
    "CapFramerateButton",
    "VsyncButton",
    "LoadModListButton",
    "HitboxesButton",
    "ExtraInfoButton",
    "HealthCountButton",
    "NextTurnHudButton",
    "ShowNextTurnOnCharsButton",
    "LastMoveIndicatorButton",
    "ProjectileOwnersButton",
    "PlaybackHotkeysRequireWindowButton",
    "SpeedLinesButton",
    "TimerSoundButton",
    "ExtraFreezeFrames",
    "AutoClearParticlesButton",
    "PlaybackControls",
    "EnableEmotes",
    "EnableStyleColorsButton",
    "EnableAurasButton",
    "EnableHitsparksButton",
    "ShowCommunityEventsButton",
    "ShowSelectionArtButton",
    "ShowBorderArtButton",
    "ForceAltUIButton",
    "TouchReadoutButton",
    "TouchReadoutSizeSlider",
    "MusicButton",
    "EnableReplayBackups",
    "AutoFCButton",
    "XYPlotInvertSnapButton",
    "QuickCastHSliderButton",
    "QuickCastXYPlotButton",
    "MasterSlider",
    "FXSlider",
    "UISlider",
    "MusicSlider",
    "CustomName",
    "CustomNameReset",
    "NameHueSlider",
    "NameSaturationSlider",
    "NameColorReset",
    "ModToggle",
    "OptionsBackButton",
};

// header and jump are object names; title is the text of both the jump button and the section's
// heading.
struct SectionInfo {
  const char* header;
  const char* jump;
  const char* title;
};

// The position in this table is the section index used by headers_, jumps_ and jump_colors_.
// build() and register_with_touch_layer() write these indices as plain numbers, so a new order
// here has to be carried over to them.
const SectionInfo SECTIONS[OptionsContainer::SECTION_COUNT] = {
    {"SectionDisplay", "DisplayJump", "display"}, {"SectionGameplay", "GameplayJump", "gameplay"},
    {"SectionAudio", "AudioJump", "audio"},       {"SectionProfile", "ProfileJump", "profile"},
    {"SectionHotkeys", "HotkeysJump", "hotkeys"},
};

QSlider* make_slider(QWidget* parent, const QString& name, int minimum, int maximum, double value,
                     double scale) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  // The range goes in before the value: a new QSlider ends at 99 and would cut a full setting of
  // 100 down to 99.
  slider->setRange(minimum, maximum);
  // Adding 0.5 rounds a non-negative value to the nearest step where the cast alone would cut it
  // off: 0.57 * 100 comes out just under 57 and would otherwise show as 56.
  slider->setValue(static_cast<int>(value * scale + 0.5));
  // The options scroll: a wheel passing over a slider scrolls on and leaves the setting alone.
  take_wheel_only_with_focus(slider);
  jump_to_click(slider);
  return slider;
}

}  // namespace

QColor OptionsContainer::jump_idle_color() { return QColor::fromRgbF(0.6f, 0.6f, 0.6f); }

// set_jump_color writes this into the style sheet as #65e6ff, and the idle grey as #999999.
QColor OptionsContainer::jump_active_color() { return QColor::fromRgbF(0.396078f, 0.901961f, 1.0f); }

OptionsContainer::OptionsContainer(Global& global, Hotkeys& hotkeys, QWidget* parent)
    : Window(parent), global_(global), hotkeys_(hotkeys) {
  setObjectName("OptionsContainer");
  setFrameShape(QFrame::StyledPanel);
  // Everything below uses widgets that build() creates, either through members or by object name.
  build();

  for (int i = 0; i < SECTION_COUNT; ++i) {
    connect(jumps_[i], &QPushButton::clicked, this, [this, i] { _on_jump_pressed(i); });
    set_jump_color(i, jump_idle_color());
  }
  // A name that matches no widget gives a null toggle, which attach_global_toggle logs and skips.
  for (const auto& [name, option] : OWN_TOGGLES) {
    attach_global_toggle(findChild<QAbstractButton*>(name), option);
  }
  connect(&global_, &Global::option_changed, this, &OptionsContainer::on_setting_changed);

  QScrollBar* bar = scroll_->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this] { update_active_jump(); });
  // The range changes when the content or the view is resized, which can move the bottom of the
  // scroll area without any scrolling.
  connect(bar, &QScrollBar::rangeChanged, this, [this] { update_active_jump(); });
  // The timer also catches headers that move inside the column while the scroll bar stays as it
  // is. It is only set up here; showEvent starts it.
  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(FRAME_MS);
  connect(frame_timer_, &QTimer::timeout, this, &OptionsContainer::update_active_jump);

  register_with_touch_layer();
  // The window starts closed, and an explicit hide also keeps it closed when its parent is shown.
  hide();
}

OptionsContainer::~OptionsContainer() = default;

void OptionsContainer::build() {
  auto* outer = new QVBoxLayout(this);

  auto* jump_row = new QHBoxLayout();
  for (int i = 0; i < SECTION_COUNT; ++i) {
    jumps_[i] = new QPushButton(SECTIONS[i].title, this);
    jumps_[i]->setObjectName(SECTIONS[i].jump);
    jumps_[i]->setAutoDefault(false);
    jump_row->addWidget(jumps_[i]);
  }
  outer->addLayout(jump_row);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("OptionsScroll");
  // The column takes the width of the view, which matters because there is no horizontal scroll
  // bar to reach anything cut off.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget();
  content_->setObjectName("OptionsVBox");
  // The layout has to be in place before setWidget(), or the scroll area would not size the
  // content by it. setWidget() also takes ownership of content_, which is why it is created
  // without a parent.
  auto* column = new QVBoxLayout(content_);
  scroll_->setWidget(content_);
  outer->addWidget(scroll_, 1);

  // Display.
  add_section(column, 0, SECTIONS[0].header, SECTIONS[0].title);
  for (const ToggleRow& row : DISPLAY_TOGGLES) add_toggle(column, row.name, row.text, row.option);
  // The table leaves this caption empty because it depends on the device: "force desktop ui
  // layout" on a mobile device, "force mobile ui layout" elsewhere. The lookup relies on the row
  // just added from DISPLAY_TOGGLES.
  findChild<QAbstractButton*>("ForceAltUIButton")
      ->setText(QStringLiteral("force ") + (global_.is_mobile_device ? "desktop" : "mobile") + " ui layout");
  column->addWidget(new QLabel("touch readout size", content_));
  column->addWidget(make_slider(content_, "TouchReadoutSizeSlider", SLIDER_STEPS / 2, SLIDER_STEPS * 2,
                                global_.touch_readout_size, SLIDER_STEPS));
  for (const ToggleRow& row : DISPLAY_TOGGLES_AFTER_SLIDER)
    add_toggle(column, row.name, row.text, row.option);
  // Made directly and not through add_toggle, so it is not in option_toggles_ and showEvent does
  // not refresh it.
  auto* mods = new QCheckBox("mods on from the next start", content_);
  mods->setObjectName("ModToggle");
  column->addWidget(mods);
  // Why mods are off this run, or that the switch could not be saved; the menu layer fills it.
  auto* mods_status = new QLabel(content_);
  mods_status->setObjectName("ModToggleStatus");
  // Plain text shows any markup in the message literally, and wrapping stops a long message from
  // widening the column.
  mods_status->setTextFormat(Qt::PlainText);
  mods_status->setWordWrap(true);
  mods_status->hide();
  column->addWidget(mods_status);

  // Gameplay.
  add_section(column, 1, SECTIONS[1].header, SECTIONS[1].title);
  for (const ToggleRow& row : GAMEPLAY_TOGGLES) add_toggle(column, row.name, row.text, row.option);
  // The snap switch is stored and saved but means nothing while the hold-to-snap feature is off.
  findChild<QAbstractButton*>("XYPlotInvertSnapButton")->setVisible(Global::XY_SNAP_TOGGLE_ENABLED);

  // Audio.
  add_section(column, 2, SECTIONS[2].header, SECTIONS[2].title);
  add_toggle(column, "MusicButton", "music", "music_enabled");
  const struct {
    const char* name;
    const char* text;
    double value;
  } volumes[] = {{"MasterSlider", "master volume", global_.master_value},
                 {"FXSlider", "effects volume", global_.fx_value},
                 {"UISlider", "interface volume", global_.ui_value},
                 {"MusicSlider", "music volume", global_.music_value}};
  // The bound has to match the number of entries in volumes.
  for (int bus = 0; bus < 4; ++bus) {
    column->addWidget(new QLabel(volumes[bus].text, content_));
    column->addWidget(
        make_slider(content_, volumes[bus].name, 0, SLIDER_STEPS, volumes[bus].value, SLIDER_STEPS));
  }

  // Profile.
  add_section(column, 3, SECTIONS[3].header, SECTIONS[3].title);
  auto* name_row = new QHBoxLayout();
  auto* name = new QLineEdit(QString::fromStdString(global_.custom_name), content_);
  name->setObjectName("CustomName");
  name->setPlaceholderText("name");
  name_row->addWidget(name, 1);
  auto* name_reset = new QPushButton("reset", content_);
  name_reset->setObjectName("CustomNameReset");
  name_reset->setAutoDefault(false);
  name_row->addWidget(name_reset);
  column->addLayout(name_row);
  column->addWidget(new QLabel("name hue", content_));
  column->addWidget(make_slider(content_, "NameHueSlider", 0, SLIDER_STEPS, global_.name_hue, SLIDER_STEPS));
  column->addWidget(new QLabel("name saturation", content_));
  column->addWidget(
      make_slider(content_, "NameSaturationSlider", 0, SLIDER_STEPS, global_.name_saturation, SLIDER_STEPS));
  auto* color_row = new QHBoxLayout();
  auto* preview = new QLabel("preview", content_);
  preview->setObjectName("NameColorPreview");
  // It shows the typed name: as text, and never widening the column however long the name is.
  preview->setTextFormat(Qt::PlainText);
  preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  color_row->addWidget(preview, 1);
  auto* color_reset = new QPushButton("reset", content_);
  color_reset->setObjectName("NameColorReset");
  color_reset->setAutoDefault(false);
  color_row->addWidget(color_reset);
  column->addLayout(color_row);

  // Hotkeys.
  add_section(column, 4, SECTIONS[4].header, SECTIONS[4].title);
  hotkeys_tab_ = new HotkeysTab(global_, hotkeys_, content_);
  column->addWidget(hotkeys_tab_);
  // The stretch takes up spare height, so the rows stay packed at the top when the view is taller
  // than the content.
  column->addStretch(1);

  auto* back = new QPushButton("back", this);
  back->setObjectName("OptionsBackButton");
  back->setAutoDefault(false);
  // Back only hides the window, so its widgets and scroll position survive. The hide also reaches
  // the hotkeys tab, which drops a capture in progress.
  connect(back, &QPushButton::clicked, this, &QWidget::hide);
  outer->addWidget(back);
}

// Adds a bold heading and records it in headers_. Each index from 0 to SECTION_COUNT - 1 has to be
// filled, because update_active_jump reads all headers without a null check.
QWidget* OptionsContainer::add_section(QVBoxLayout* column, int index, const QString& name,
                                       const QString& title) {
  auto* header = new QLabel(title, content_);
  header->setObjectName(name);
  QFont font = header->font();
  font.setBold(true);
  header->setFont(font);
  column->addWidget(header);
  headers_[index] = header;
  return header;
}

// Creates the checkbox, shows the option's value and remembers the pair for later refreshes. It
// connects nothing: clicks are stored only once the toggle is attached.
QAbstractButton* OptionsContainer::add_toggle(QVBoxLayout* column, const QString& name, const QString& text,
                                              const QString& option) {
  auto* toggle = new QCheckBox(text, content_);
  toggle->setObjectName(name);
  show_option(toggle, option);
  option_toggles_.emplace_back(toggle, option);
  column->addWidget(toggle);
  return toggle;
}

// An option whose value is not a bool shows as unchecked.
void OptionsContainer::show_option(QAbstractButton* toggle, const QString& option) {
  const engine::Variant value = global_.get(option.toStdString());
  // Without the blocker, setChecked would emit toggled like a user's click and an attached toggle
  // would save the value it had just read.
  const QSignalBlocker quiet(toggle);
  toggle->setChecked(value.is_bool() && value.as_bool());
}

void OptionsContainer::attach_global_toggle(QAbstractButton* toggle, const QString& option) {
  if (toggle == nullptr || !Global::is_option(option.toStdString())) {
    engine::log_error(LOG, "cannot attach a toggle to \"" + option.toStdString() + "\"");
    return;
  }
  // A button that is not checkable ignores setChecked, so this has to come before show_option.
  toggle->setCheckable(true);
  show_option(toggle, option);
  // One toggle per option follows option_changed: attaching a second one to the same option
  // replaces the first in this map.
  attached_[option] = toggle;
  connect(toggle, &QAbstractButton::toggled, this,
          [this, option](bool on) { set_global_setting(on, option); });
}

bool OptionsContainer::set_global_setting(const engine::Variant& value, const QString& option) {
  if (global_.save_option(option.toStdString(), value)) return true;
  // The clicked box has already flipped by now, so after a refusal it is set back from Global,
  // along with any other listed toggle of that option.
  for (const auto& [toggle, name] : option_toggles_)
    if (name == option) show_option(toggle, option);
  return false;
}

void OptionsContainer::on_setting_changed(const QString& name, const QVariant& value) {
  const auto it = attached_.find(name);
  if (it == attached_.end()) return;
  // The change came from Global, so passing it on as a click would save it a second time.
  const QSignalBlocker quiet(it->second);
  it->second->setChecked(value.toBool());
}

QWidget* OptionsContainer::section_header(int index) const {
  return index >= 0 && index < SECTION_COUNT ? headers_[index] : nullptr;
}

void OptionsContainer::_on_jump_pressed(int index) {
  QWidget* header = section_header(index);
  if (header == nullptr) return;
  // Measured within the content, so the result does not depend on the current scroll position.
  const int top = header->mapTo(content_, QPoint(0, 0)).y();
  // A header at 300 scrolls to 292, and one at 5 to 0 instead of -3. The scroll bar stops at its
  // maximum, so a late section may end up lower in the view.
  scroll_->verticalScrollBar()->setValue(std::max(0, top - JUMP_MARGIN));
}

void OptionsContainer::update_active_jump() {
  const int offset = scroll_->verticalScrollBar()->value();
  const int view_height = scroll_->viewport()->height();
  std::array<int, SECTION_COUNT> tops{};
  for (int i = 0; i < SECTION_COUNT; ++i) tops[i] = headers_[i]->mapTo(content_, QPoint(0, 0)).y();

  // Starting at 0 lights the first section even when its header is still below the line.
  int in_view = 0;
  const int line = offset + JUMP_LOOKAHEAD;
  for (int i = 0; i < SECTION_COUNT; ++i)
    if (tops[i] <= line) in_view = i;
  // At the very bottom a short last section never reaches the line; anything inside the view counts.
  if (offset >= content_->height() - view_height - BOTTOM_SLACK) {
    // With content 1000 high and a view of 400, this applies from offset 598. At 600 a last header
    // at 980 lies above the view's end at 1000 and wins.
    for (int i = 0; i < SECTION_COUNT; ++i)
      if (tops[i] < offset + view_height) in_view = i;
  }

  // This runs every frame while the window is open, so the style sheets are touched only on a
  // change.
  if (in_view == active_jump_) return;
  // active_jump_ is -1 until the first update, when there is no button to dim yet.
  if (active_jump_ >= 0) set_jump_color(active_jump_, jump_idle_color());
  active_jump_ = in_view;
  set_jump_color(active_jump_, jump_active_color());
}

QColor OptionsContainer::jump_color(int index) const {
  return index >= 0 && index < SECTION_COUNT ? jump_colors_[index] : QColor();
}

// The index is not checked here, unlike in jump_color(). The colour is stored as well, so
// jump_color() can return it without parsing the style sheet.
void OptionsContainer::set_jump_color(int index, const QColor& color) {
  jump_colors_[index] = color;
  jumps_[index]->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void OptionsContainer::showEvent(QShowEvent* event) {
  Window::showEvent(event);
  // Hotkeys and other windows change some of these (show_playback_controls above all) while the
  // window is closed.
  for (const auto& [toggle, option] : option_toggles_) show_option(toggle, option);
  // Lights the right button at once instead of waiting for the first timer tick.
  update_active_jump();
  frame_timer_->start();
}

void OptionsContainer::hideEvent(QHideEvent* event) {
  frame_timer_->stop();
  Window::hideEvent(event);
}

void OptionsContainer::register_with_touch_layer() {
  UIManager* ui = UIManager::instance();
  // Without a UIManager the window simply goes unregistered.
  if (ui == nullptr) return;
  QList<UIManager::ElementEntry> elements;
  // Jump buttons in the touch layer's own order: display, gameplay, audio, hotkeys, profile.
  for (int i : {0, 1, 2, 4, 3}) elements.push_back(jumps_[i]);
  for (const char* name : TOUCH_CONTROLS) {
    // Names without a widget are skipped, but hidden controls are still found and registered. The
    // hotkey rows are not listed because HotkeysTab registers them itself whenever it rebuilds its
    // list.
    if (QWidget* control = findChild<QWidget*>(name)) elements.push_back(control);
  }
  ui->register_menu(this, elements);
}

}  // namespace app
