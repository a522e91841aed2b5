#pragma once
// The form that edits one particle settings dictionary: an aura's (the aura editor, `TrailSettings`)
// or one particle slot of the custom hit spark (`HitsparkParticles`, which has no triggers and no limb
// attach). Every numeric control is a SettingsSlider made from the row of the settings table, so the
// form can only set what the style check accepts, and a loaded value is clamped as the check would.
//
// The form holds no dictionary of its own: get_settings reads the controls each time. Loading is an
// overlay (a missing key leaves its control alone) except for the attach, emission and flip keys, which
// fall back to their defaults. Every set slider, picker or changed toggle raises settings_changed while
// loading; a host that does not want that ignores the signal until load_settings returns.

#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "engine/Variant.h"

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace app {

class CollapsibleSection;
class SettingsSlider;
class VarnColorPicker;

class ParticleSettingsForm : public QWidget {
  Q_OBJECT

 public:
  static inline const QString ATTACH_LIMB_NONE = "(none)";
  static inline const QStringList ATTACH_LIMB_OPTIONS = {
      "(none)", "Head", "LeftHand", "RightHand", "Hands", "LeftFoot", "RightFoot", "Feet", "Eyes"};
  static constexpr int FLIP_OPTION_NONE = 0;
  static constexpr int FLIP_OPTION_ALL = 1;
  static constexpr int FLIP_OPTION_RANDOM = 2;
  static constexpr double CIRCLE_RADIUS_RESET = 12.0;
  static constexpr double LINGER_MAX = 120.0;

  // Legacy limb names to their current ones (one step); the body parts mean no limb.
  static QString migrate_limb(const QString& limb);

  struct Switches {
    bool enable_triggers = true;
    bool enable_limb_attach = true;
  };

  // A form named "HitsparkParticles" turns both switches off whatever they say.
  ParticleSettingsForm(const QString& name, Switches switches, QWidget* parent = nullptr);
  explicit ParticleSettingsForm(const QString& name, QWidget* parent = nullptr);
  ~ParticleSettingsForm() override;

  void load_settings(const engine::Dictionary& settings);
  engine::Dictionary get_settings() const;
  void set_start_color(const QColor& color);
  void set_end_color(const QColor& color);

  bool enable_triggers() const { return switches_.enable_triggers; }
  bool enable_limb_attach() const { return switches_.enable_limb_attach; }
  // Settings key to the control that edits it (the flip list and attach toggles are not in it).
  const std::map<std::string, QWidget*>& nodes_map() const { return nodes_map_; }
  QWidget* node(const QString& name) const;
  const std::vector<CollapsibleSection*>& sections() const { return sections_; }

  QColor start_color = Qt::white;
  QColor end_color = Qt::white;

 Q_SIGNALS:
  void settings_changed(const engine::Dictionary& settings);

 private:
  struct Placed;
  QWidget* make_control(const QString& name, const std::string& key, QWidget* parent);
  SettingsSlider* make_slider(const QString& name, const std::string& key, const QString& caption,
                              QWidget* parent, double reset, double min, double max, double step);
  QCheckBox* make_toggle(const QString& name, const QString& text, QWidget* parent);
  QComboBox* make_list(const QString& name, const QStringList& items, QWidget* parent);
  QWidget* make_row(const QString& name, const QString& label, QWidget* control, QWidget* parent);
  void build_triggers(QVBoxLayout* box, QWidget* parent);
  void wire();

  void _setting_value_changed();
  void _on_trigger_toggled();
  void _update_framerate_visibility();
  void _update_custom_preprocess_visibility();
  void _update_emission_visibility();
  void _update_attach_visibility();
  void _update_trigger_visibility();
  QString _current_emission_shape() const;

  Switches switches_;
  std::map<std::string, QWidget*> nodes_map_;
  std::map<QWidget*, std::string> settings_map_;
  std::vector<CollapsibleSection*> sections_;
  QStringList shape_names_;
  QComboBox* flip_option_ = nullptr;
  QComboBox* attach_limb_ = nullptr;
  QWidget* attach_row_ = nullptr;
  QCheckBox* mirror_pair_ = nullptr;
  QCheckBox* position_only_ = nullptr;
  QCheckBox* consistent_side_ = nullptr;
};

}  // namespace app
