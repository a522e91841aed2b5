// The customization screen's list of saved styles: its rows kept in step with the style folder,
// their on/off toggles kept as named lists through the file window, and their order.

#include "app/screens/custom/CustomizationScreen.h"

#include <algorithm>
#include <system_error>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/core/UIManager.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/files/FileService.h"
#include "files/FileManager.h"
#include "sim/style/StyleFiles.h"

namespace app {

namespace fs = std::filesystem;

// ---- Style list ----

void CustomizationScreen::_load_styles() {
  // Every filesystem call here takes an error code, so an unreadable folder or entry ends or skips
  // the scan instead of throwing.
  std::error_code ec;
  // Rows of files removed outside the game go; the rest keep their state.
  std::vector<std::string> gone;
  // Names are gathered first because remove_style_row erases from the map this loop walks, which
  // would invalidate its iterator.
  for (const auto& [name, row] : styles) {
    std::error_code exists_ec;
    if (!fs::is_regular_file(row.path, exists_ec)) gone.push_back(name);
  }
  for (const std::string& name : gone) remove_style_row(name);
  fs::directory_iterator it(style_folder, ec);
  // With no readable folder the scan stops here, after the rows of vanished files have already
  // gone.
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    const std::string file = path.filename().string();
    if (file.empty() || file.front() == '.') continue;
    if (!it->is_regular_file(ec) || path.extension().string() != sim::STYLE_EXTENSION) continue;
    add_style_entry(path);
  }
  _sort_style_buttons();
}

void CustomizationScreen::add_style_entry(const fs::path& path) {
  const std::string name = path.stem().string();
  // The stem is the row's key, so a rescan leaves a known style's toggle, order and path
  // untouched.
  if (name.empty() || styles.count(name)) return;
  auto* row = new QWidget(style_list_container_);
  row->setObjectName(QString::fromStdString(name));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* button = new QPushButton(QString::fromStdString(name), row);
  button->setObjectName("StyleRowButton");
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet("text-align: left; color: white;");
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(18);
  auto* toggle = new QCheckBox(row);
  toggle->setObjectName("StyleRowToggle");
  // Set before the signal is connected below, so building a row does not write the selected list.
  toggle->setChecked(true);
  toggle->setVisible(style_manager_open);
  layout->addWidget(button, 1);
  layout->addWidget(toggle);
  // Inserting at count - 1 keeps the layout's last item behind the rows.
  style_list_layout_->insertWidget(style_list_layout_->count() - 1, row);
  // Order numbers are not reused: after rows 0, 1 and 2, removing 1 and adding another gives 3, so
  // a new row comes last in the saved lists.
  styles[name] = StyleRow{path, row, button, toggle, true, next_row_order_++};
  if (ui_) ui_->register_menu(row, {button, toggle});
  connect(button, &QPushButton::clicked, this, [this, name] { _on_style_button_pressed(name); });
  connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) { _on_style_toggle_pressed(on, name); });
}

void CustomizationScreen::_on_style_button_pressed(const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  // A failed load leaves the editor and the highlighted row as they were and puts the reason on
  // the save line.
  const sim::StyleResult loaded = sim::load_style_file(it->second.path);
  if (!loaded) {
    show_saved(QString::fromStdString("not loaded: " + loaded.error()));
    return;
  }
  load_style(loaded.value());
  _set_current_style_selection(name);
}

void CustomizationScreen::_set_current_style_selection(const std::string& name) {
  // The old row is reset before the new one is coloured, so picking the same style twice leaves it
  // highlighted. An empty or removed name matches no row.
  if (const auto it = styles.find(current_style_name); it != styles.end())
    it->second.button->setStyleSheet("text-align: left; color: white;");
  current_style_name = name;
  if (const auto it = styles.find(name); it != styles.end())
    it->second.button->setStyleSheet(QString("text-align: left; color: %1;").arg(ACTIVE_ROW_COLOR));
}

void CustomizationScreen::_on_style_toggle_pressed(bool on, const std::string& name) {
  _set_style_toggle_state(on, name);
  if (file_manager_) file_manager_->persist_selected_list();
}

// Changes the row without writing the list; callers that need it kept persist it themselves, once
// for however many rows they set.
void CustomizationScreen::_set_style_toggle_state(bool on, const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  it->second.active = on;
  // Without the blocker setChecked would emit toggled, and _on_style_toggle_pressed would persist
  // the list again for every changed row.
  const QSignalBlocker block(it->second.toggle);
  it->second.toggle->setChecked(on);
}

void CustomizationScreen::_on_style_all_toggled(bool on) {
  for (auto& [name, row] : styles) _set_style_toggle_state(on, name);
  _sort_style_buttons();
  if (file_manager_) file_manager_->persist_selected_list();
}

void CustomizationScreen::_sort_style_buttons() {
  engine::Array items;
  for (const auto& [name, row] : styles) {
    engine::Dictionary item;
    item.set("name", name);
    item.set("active", row.active);
    item.set("path", row.path.string());
    items.push_back(item);
  }
  items = file_manager(global_).sort_items(items, cur_style_sort, cur_style_inverted);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto it = styles.find(items[i].as_dictionary().get("name").as_string());
    if (it == styles.end()) continue;
    // Positions before i are final. With A, B, C shown and C, A, B wanted, step 0 moves C to the
    // front and the later steps leave A and B in place.
    style_list_layout_->removeWidget(it->second.parent);
    style_list_layout_->insertWidget(static_cast<int>(i), it->second.parent);
  }
}

void CustomizationScreen::_on_style_sorter_pressed() {
  cur_style_sort = static_cast<int>(files::FileManager::next_sort_mode(cur_style_sort));
  sorter_->setText(QString::fromStdString(files::FileManager::sort_label(cur_style_sort)));
  _sort_style_buttons();
}

engine::Dictionary CustomizationScreen::get_current_style_list() const {
  std::vector<const std::pair<const std::string, StyleRow>*> rows;
  for (const auto& entry : styles) rows.push_back(&entry);
  // The map iterates by name; sorting on order restores the sequence in which rows were added,
  // whatever sorting the screen shows.
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->second.order < b->second.order; });
  engine::Array active;
  engine::Array inactive;
  for (const auto* entry : rows) (entry->second.active ? active : inactive).push_back(entry->first);
  engine::Dictionary out;
  out.set("active", active);
  out.set("inactive", inactive);
  return out;
}

void CustomizationScreen::apply_new_style_list(const engine::Dictionary& data) {
  const engine::Variant active = data.get("active");
  const engine::Variant inactive = data.get("inactive");
  // A missing or non-array entry counts as an empty list.
  const auto listed = [](const engine::Variant& list, const std::string& name) {
    return list.is_array() && list.as_array().has(engine::Variant(name));
  };
  // A row goes off only when it is in inactive and not in active. With active [A] and inactive
  // [B], a style C that the list has never heard of stays on.
  for (auto& [name, row] : styles)
    _set_style_toggle_state(listed(active, name) || !listed(inactive, name), name);
  _sort_style_buttons();
}

// Paths follow the list's own order, and names without a row are skipped. Unlike
// apply_new_style_list, a style in neither list is left out.
engine::Array CustomizationScreen::get_listed_styles(const engine::Dictionary& list) const {
  engine::Array paths;
  const engine::Variant active = list.get("active");
  if (!active.is_array()) return paths;
  for (const engine::Variant& name : active.as_array()) {
    if (!name.is_string()) continue;
    if (const auto it = styles.find(name.as_string()); it != styles.end())
      paths.push_back(it->second.path.string());
  }
  return paths;
}

void CustomizationScreen::_on_manage_styles_pressed(bool on) {
  // Files may have come or gone outside the game since the list was last shown.
  if (on) _load_styles();
  list_panel_->setVisible(on);
  panel_->setVisible(!on);
  if (!on && file_manager_button_->isChecked()) file_manager_button_->setChecked(false);
}

void CustomizationScreen::_open_file_manager(bool on) {
  // Remembered so that rows added while the file window is open get a visible toggle too.
  style_manager_open = on;
  if (on && !file_manager_->is_open()) file_manager_->_on_open_pressed();
  if (!on && file_manager_->is_open()) file_manager_->_on_close_pressed();
  fm_row_->setVisible(on);
  for (auto& [name, row] : styles) row.toggle->setVisible(on);
}

void CustomizationScreen::_on_fm_folder_updated(const QString& path) {
  if (!path.endsWith(QString::fromLatin1(sim::STYLE_EXTENSION.data()))) return;
  add_style_entry(fs::path(path.toStdString()));
  // Runs even when the name already had a row, so a rewritten file can change place.
  _sort_style_buttons();
}

void CustomizationScreen::_on_fm_file_deleted(const QString& path) {
  remove_style_row(fs::path(path.toStdString()).stem().string());
}

// The name must not refer to the map's own key, since it is still read after the erase.
void CustomizationScreen::remove_style_row(const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  // The button and toggle are children of this widget and go with it; deletion waits for the event
  // loop, so a signal handler still running on them can finish.
  it->second.parent->deleteLater();
  styles.erase(it);
  if (current_style_name == name) current_style_name.clear();
}

}  // namespace app
