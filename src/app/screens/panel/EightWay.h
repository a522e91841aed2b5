#pragma once
// The eight-way direction selector: nine toggles (the compass directions and "Neutral"), one of
// them selected. Its flags name buttons as seen facing right; turning the facing mirrors the flags
// and the selection, so a choice made as "forward" stays forward, and emits nothing. The value is
// absolute: {"x", "y"} in screen terms, or the text "Neutral" when nothing is selected (every
// direction disabled: the selector then answers no direction and fallbacks change nothing).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/widgets/DataWidget.h"

class QPushButton;

namespace app {

class EightWay : public DataWidget {
  Q_OBJECT

 public:
  static constexpr std::array<std::string_view, 9> NAMES = {"NW", "N",  "NE", "W", "Neutral",
                                                            "E",  "SW", "S",  "SE"};
  static constexpr std::array<std::string_view, 9> DIRS = {"Neutral", "E", "NE", "SE", "N",
                                                           "S",       "W", "NW", "SW"};
  static constexpr std::array<std::string_view, 9> DIRS_LEFT = {"Neutral", "W", "NW", "SW", "N",
                                                                "S",       "E", "NE", "SE"};

  // flags: bit i enables NAMES[i] (facing right); the selector starts facing right and picks its
  // first enabled direction (that pick emits data_changed).
  explicit EightWay(const QString& name, std::uint16_t flags = 0x1ff, QWidget* parent = nullptr);

  bool consider_facing = true;
  bool force_neutral_when_invisible = true;

  engine::Variant get_data() const override;
  bool has_facing() const override { return true; }
  int facing() const override { return facing_; }
  void set_facing(int facing) override;

  // Facing-relative with consider_facing; none without a selection.
  std::optional<std::string> get_dir() const;
  // The selected button's own name; empty without a selection.
  std::string get_dir_name() const;
  void set_dir(std::string_view dir, bool force_absolute = false);
  void set_sensible_default(std::string_view attempted_dir, bool emit_signal = true);
  void set_dir_from_data(const engine::Variant& data);
  void set_flag(std::string_view dir, bool on);
  bool flag(std::string_view dir) const;
  void try_hide_sections();
  QPushButton* get_button(std::string_view dir) const;

  static std::optional<std::size_t> index_of(std::string_view dir);
  static std::string_view reverse_dir(std::string_view dir);
  static engine::Dictionary get_value(std::string_view dir);

 private:
  void pick(std::size_t index);
  void release_selection();
  std::string dir_to_facing(std::string_view dir) const;

  std::array<bool, 9> flags_{};
  std::array<QPushButton*, 9> buttons_{};
  std::array<QWidget*, 3> rows_{};
  int facing_ = 1;
  std::optional<std::size_t> selected_;
};

}  // namespace app
