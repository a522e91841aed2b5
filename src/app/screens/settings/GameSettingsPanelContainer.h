#pragma once
// The match settings panel: the rules of the next match (stage, length, turn clock, starting
// positions, physics and damage modifiers, steering scaling, starting health and meter, rule toggles),
// the named game formats saved in the user folder, and the host's copy of the settings that an online
// guest receives.
//
// Its output, get_data(), is the 44 keys of SETTINGS in that order (decimal keys as decimal text) and
// nothing else; merge_into_match_data copies exactly those keys into a match record, so the panel can
// never replace the record's seed, characters, styles or mode. The record then goes through the
// match data checks like any other.
//
// Settings loaded from a format file or received from the other side are applied control by control:
// a key without a control is reported ("invalid setting: <key>") and skipped, a value of the wrong kind
// is ignored, numbers are held to the control's range.

#include <array>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/screens/settings/GameFormatFiles.h"
#include "engine/Variant.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace app {

class Global;
class SettingSlider;

class GameSettingsPanelContainer : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Toggle, Whole, Decimal, Menu };
  struct SettingRow {
    const char* key;
    const char* control;
    Kind kind;
  };
  static constexpr std::size_t SETTING_COUNT = 44;
  static const std::array<SettingRow, SETTING_COUNT>& SETTINGS();
  static constexpr std::array<const char*, 4> TIMER_MODES = {"default", "none", "chess", "increment"};
  // The decimal keys, which travel as decimal text.
  static const std::vector<std::string>& float_to_string();
  static constexpr const char* LOG = "GameSettings";

  // Whether an online match is on and this side hosts it, given to init by the character select.
  struct Online {
    bool active = false;
    bool host = true;
    // Custom characters allowed; travels with the published settings.
    bool charloader_enabled = false;
  };

  // Builds the screen at its starting values (scene_defaults), creates "default.gameformat" when the
  // folder holds no format, and brings back the format chosen last. `global` must outlive the panel.
  explicit GameSettingsPanelContainer(Global& global, QWidget* parent = nullptr);
  ~GameSettingsPanelContainer() override;

  bool singleplayer = true;
  // Every change is published (host of an online match).
  bool init_flag = false;
  std::vector<engine::Dictionary> loaded_formats;
  engine::Dictionary _received_settings;
  engine::Dictionary scene_defaults;

  // Opens the panel for the next match.
  void init(bool singleplayer, const Online& online);
  void init(bool singleplayer);
  engine::Dictionary get_data() const;
  engine::Dictionary get_data_overrides() const;
  // Sets the table's keys of `settings` in `match_data`, and only those.
  static void merge_into_match_data(engine::Dictionary& match_data, const engine::Dictionary& settings);
  void load_settings(const engine::Dictionary& settings);
  void enable();
  void disable();
  void update_lobby_data();
  void _on_received_match_settings(const engine::Variant& settings, bool force);
  void _on_relay_match_settings_received(const engine::Variant& settings);
  void update_menu();

  // Game formats.
  bool make_formats_folder() const { return files_.make_formats_folder(); }
  // The name used; empty when the name or the file system refused it (the menu is reloaded either way).
  std::string save_format(const engine::Dictionary& format, const std::string& format_name);
  std::vector<engine::Dictionary> load_all_formats() const { return files_.load_all_formats(); }
  void load_formats_to_menu();
  void _select_format_by_name(const std::string& name);
  void _apply_format(const engine::Dictionary& format);
  void _restore_last_format();
  void save_current_format();
  void _on_game_formats_item_selected(int index);
  void _on_LineEdit_text_entered();
  void _on_SaveButton_pressed();

  // Controls by node name.
  QWidget* control(const QString& name) const;
  QComboBox* game_formats() const { return formats_menu_; }
  QLineEdit* line_edit() const { return line_edit_; }
  QPushButton* save_button() const { return save_button_; }
  const GameFormatFiles& files() const { return files_; }

 Q_SIGNALS:
  // After any change of a setting, by the player or by a load.
  void settings_changed();
  // The host's settings for the guest, "charloader_enabled" included.
  void publish_match_settings(const engine::Dictionary& settings);
  // The host's custom-character switch arrived with its settings.
  void charloader_enabled_received(bool enabled);

 private:
  struct Control {
    const SettingRow* row = nullptr;
    QAbstractButton* toggle = nullptr;
    QSpinBox* spin = nullptr;
    SettingSlider* slider = nullptr;
    QComboBox* menu = nullptr;
    QLabel* value_label = nullptr;
    bool percent = false;
  };

  void build();
  Control* find_control(const QString& name);
  void _setting_value_changed(const QString& key);
  void refresh_value_label(const Control& control);
  void set_widgets_enabled(bool on);
  void remember_last_format(const std::string& name);
  void register_touch_scaling();

  Global& global_;
  GameFormatFiles files_;
  Online online_;
  std::vector<Control> controls_;
  QComboBox* formats_menu_ = nullptr;
  QLineEdit* line_edit_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QWidget* settings_container_ = nullptr;
  QWidget* column_ = nullptr;
  std::vector<QWidget*> rows_;
};

}  // namespace app
