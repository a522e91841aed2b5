/*
 * Builds a three by three grid of direction buttons of which one is picked, and converts the pick
 * between index, name and x/y pair. Buttons, flags and names share one index, row * 3 + column, so
 * their orders must agree. The pick is held in screen directions; get_dir and set_dir translate it
 * by facing when consider_facing is on, while the x/y data stays absolute.
 */
#include "app/screens/panel/EightWay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/Log.h"

namespace app {

namespace {
constexpr std::string_view LOG = "panel";
}

EightWay::EightWay(const QString& name, std::uint16_t flags, QWidget* parent) : DataWidget(parent) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  auto* label = new QLabel(name, this);
  label->setObjectName("Label");
  layout->addWidget(label);
  static constexpr const char* ROW_NAMES[3] = {"Top", "Middle", "Bottom"};
  for (std::size_t r = 0; r < 3; ++r) {
    auto* row = new QWidget(this);
    row->setObjectName(ROW_NAMES[r]);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(1);
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t i = r * 3 + c;
      auto* button = new QPushButton(row);
      button->setObjectName(QString::fromUtf8(NAMES[i].data(), static_cast<int>(NAMES[i].size())));
      button->setCheckable(true);
      button->setFixedSize(14, 14);
      button->setFocusPolicy(Qt::NoFocus);
      connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
      row_layout->addWidget(button);
      buttons_[i] = button;
    }
    layout->addWidget(row);
    rows_[r] = row;
  }
  for (std::size_t i = 0; i < 9; ++i) {
    // Bit i of the mask enables button i: a mask of 40 (bits 3 and 5) enables the left and right
    // buttons of the middle row.
    flags_[i] = (flags >> i) & 1u;
    buttons_[i]->setEnabled(flags_[i]);
  }
  // The first enabled entry in the order of DIRS becomes the starting pick. With an empty mask
  // nothing is picked here.
  for (std::string_view dir : DIRS) {
    const std::size_t i = *index_of(dir);
    if (flags_[i]) {
      pick(i);
      break;
    }
  }
  try_hide_sections();
}

std::optional<std::size_t> EightWay::index_of(std::string_view dir) {
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    if (NAMES[i] == dir) return i;
  return std::nullopt;
}

std::string_view EightWay::reverse_dir(std::string_view dir) {
  if (dir == "NW") return "NE";
  if (dir == "NE") return "NW";
  if (dir == "W") return "E";
  if (dir == "E") return "W";
  if (dir == "SW") return "SE";
  if (dir == "SE") return "SW";
  return dir;
}

engine::Dictionary EightWay::get_value(std::string_view dir) {
  const std::size_t i = index_of(dir).value_or(4);
  // The cast comes before the subtraction because the index is unsigned and 0 - 1 would wrap.
  // Index 5 gives x 1, y 0; an unknown name falls back to index 4, the centre, giving 0, 0.
  return engine::Dictionary{{"x", static_cast<std::int64_t>(i % 3) - 1},
                            {"y", static_cast<std::int64_t>(i / 3) - 1}};
}

std::string EightWay::dir_to_facing(std::string_view dir) const {
  return std::string(facing_ > 0 ? dir : reverse_dir(dir));
}

engine::Variant EightWay::get_data() const {
  if (!selected_) return engine::Variant("Neutral");
  // isVisible is also false when a parent is hidden, so a hidden row or panel yields the zero pair
  // too.
  if (force_neutral_when_invisible && !buttons_[*selected_]->isVisible())
    return engine::Dictionary{{"x", 0}, {"y", 0}};
  return get_value(NAMES[*selected_]);
}

void EightWay::pick(std::size_t index) {
  Q_EMIT data_changed();
  // A click toggles a checkable button, so clicking the picked one again would release it; this
  // loop presses it back in.
  for (std::size_t i = 0; i < 9; ++i) buttons_[i]->setChecked(i == index);
  selected_ = index;
}

void EightWay::release_selection() {
  // Leaves selected_ as it was; callers store the new index straight afterwards.
  if (selected_) buttons_[*selected_]->setChecked(false);
}

void EightWay::set_facing(int facing) {
  const int previous = facing_;
  facing_ = facing;
  if (!consider_facing || facing == previous) return;
  // Swaps the flags of each west and east pair, saving the west one before it is overwritten. Both
  // sit in the same row, so row visibility need not be recomputed.
  for (std::string_view dir : {"NW", "W", "SW"}) {
    const bool west = flag(dir);
    set_flag(dir, flag(reverse_dir(dir)));
    set_flag(reverse_dir(dir), west);
  }
  // The pick moves to its mirror image without data_changed, since setChecked does not raise
  // clicked. The direction relative to the facing stays the same: E at facing 1 becomes W at
  // facing -1, which get_dir still reports as E.
  if (selected_) {
    const std::size_t mirrored = *index_of(reverse_dir(NAMES[*selected_]));
    buttons_[*selected_]->setChecked(false);
    buttons_[mirrored]->setChecked(true);
    selected_ = mirrored;
  }
}

std::optional<std::string> EightWay::get_dir() const {
  if (!selected_) return std::nullopt;
  if (consider_facing) return dir_to_facing(NAMES[*selected_]);
  return std::string(NAMES[*selected_]);
}

std::string EightWay::get_dir_name() const {
  return selected_ ? std::string(NAMES[*selected_]) : std::string();
}

void EightWay::set_dir(std::string_view dir, bool force_absolute) {
  if (!index_of(dir)) {
    engine::log_error(LOG, "attempt to set 8Way dir to unknown value '" + std::string(dir) + "'");
    return;
  }
  // Mirroring is its own inverse, so the function that makes a direction relative also turns it
  // back into a screen direction.
  const std::string target = consider_facing && !force_absolute ? dir_to_facing(dir) : std::string(dir);
  const std::size_t i = *index_of(target);
  if (selected_ == i) return;
  if (!buttons_[i]->isEnabled()) {
    set_sensible_default(target);
    return;
  }
  release_selection();
  pick(i);
}

void EightWay::set_sensible_default(std::string_view attempted_dir, bool emit_signal) {
  const bool has_w = attempted_dir.find('W') != std::string_view::npos;
  const bool has_e = attempted_dir.find('E') != std::string_view::npos;
  // The side named in the attempt wins; without one, as for S, the facing decides. The search is
  // for capitals, so "Neutral" counts as neither side.
  const bool left = has_w || (consider_facing && facing_ == -1 && !has_e);
  for (std::string_view dir : left ? DIRS_LEFT : DIRS) {
    const std::size_t i = *index_of(dir);
    if (!buttons_[i]->isEnabled()) continue;
    release_selection();
    if (emit_signal) {
      pick(i);
    } else {
      // The same selection as pick makes, but without the signal.
      buttons_[i]->setChecked(true);
      selected_ = i;
    }
    return;
  }
  engine::log_warning(LOG, "trying to update a completely disabled 8Way");
}

void EightWay::set_dir_from_data(const engine::Variant& data) {
  std::int64_t x = 0, y = 0;
  if (data.is_dictionary()) {
    x = data.as_dictionary().get("x").to_int();
    y = data.as_dictionary().get("y").to_int();
  }
  // Only the signs count: x -3, y 2 becomes "SW". Data that is no dictionary, such as the
  // "Neutral" string from get_data, stays at 0, 0 and selects Neutral.
  const std::string_view ys = y > 0 ? "S" : y < 0 ? "N" : "";
  std::string name;
  if (x == 0)
    name = ys.empty() ? "Neutral" : std::string(ys);
  else
    name = std::string(ys) + (x > 0 ? "E" : "W");
  // Absolute, because get_data writes screen directions; mirroring here would flip them for a
  // player facing left.
  set_dir(name, true);
}

void EightWay::set_flag(std::string_view dir, bool on) {
  const auto i = index_of(dir);
  if (!i) return;
  flags_[*i] = on;
  buttons_[*i]->setEnabled(on);
}

bool EightWay::flag(std::string_view dir) const {
  const auto i = index_of(dir);
  return i && flags_[*i];
}

void EightWay::try_hide_sections() {
  // A row shows while at least one of its three flags is set. set_flag does not call this, so it
  // must be run again after flags change a row from empty to used or back.
  for (std::size_t r = 0; r < 3; ++r)
    rows_[r]->setVisible(flags_[r * 3] || flags_[r * 3 + 1] || flags_[r * 3 + 2]);
}

QPushButton* EightWay::get_button(std::string_view dir) const {
  const auto i = index_of(dir);
  return i ? buttons_[*i] : nullptr;
}

}  // namespace app
